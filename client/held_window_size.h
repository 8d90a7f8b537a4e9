#pragma once
// The window size that `--size` asks for, held between the smallest window the front end is laid
// out for and the screen the window opens on, with one line that says which side was changed.
#include <cstdint>
#include <string>

struct HeldWindowSize {
    int32_t width = 0;
    int32_t height = 0;
    std::string line;  // empty when the size was taken as asked
};

// `width` x `height` is the size asked for (a side not given already holds its default). The
// smallest window wins over a screen smaller than it; a screen side of 0 or less is not known and
// holds nothing.
HeldWindowSize HoldWindowSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);
