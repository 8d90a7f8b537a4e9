#pragma once

#include <cstdint>

namespace ui {

// Where a press of the mouse's button was made, in the units of the input's mouse position, and,
// when it was let go before its frame was read, where that was: a press acts where it was made,
// wherever the pointer is when a frame reads it.
struct PressPoint {
    uint8_t placed = 0;  // 0: where it was made is not known; it is judged at the pointer
    float x = 0.0f, y = 0.0f;
    uint8_t released = 0;
    float releaseX = 0.0f, releaseY = 0.0f;
};

}  // namespace ui
