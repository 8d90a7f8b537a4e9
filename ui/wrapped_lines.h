#pragma once
// A sentence broken into lines that fit a width at a text scale of the bitmap font: at spaces,
// and inside a word only when the word alone is wider than the line.
#include <string>
#include <vector>

namespace ui {

std::vector<std::string> WrapLines(const std::string& text, float scale, float width);

}  // namespace ui
