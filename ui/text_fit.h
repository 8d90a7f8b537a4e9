#pragma once

#include <string>
#include <vector>

// Fitting a line of the 8x8 font into a given width: a smaller size, broken lines or a shortened
// line, for texts whose length the screen does not choose (labels by state, reasons, addresses).
namespace menu {

// The largest scale from `scale` down in steps of 0.25, but not below `smallest`, at which `text`
// is at most `room` pixels wide; `smallest` when none is.
float FitScale(const char* text, float scale, float room, float smallest);

// `text` broken at its spaces into lines at most `room` pixels wide at `scale`; a word wider than
// that on its own is broken where it must be. An empty text gives no line.
std::vector<std::string> WrapText(const std::string& text, float scale, float room);

// `text` as it stands when it fits in `room` pixels at `scale`, else its longest beginning that
// fits followed by "..".
std::string ShortenToFit(const std::string& text, float scale, float room);

// One line that must fit `room`: at the largest scale from `scale` down to `smallest` at which it
// fits (as FitScale), and cut short with ".." when even `smallest` is too wide.
struct FittedLine {
    std::string text;
    float scale = 1.0f;
};
FittedLine FitLine(const std::string& text, float scale, float room, float smallest);

}  // namespace menu
