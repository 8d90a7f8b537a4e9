/*
 * Breaks text into lines of at most a fixed number of characters, derived from the width of "M" at
 * the given scale. Runs of spaces collapse into single separators, and words too long for a line
 * are cut into full-length pieces.
 */
#include "ui/wrapped_lines.h"

#include <algorithm>

#include "render/ui_renderer.h"

namespace ui {

std::vector<std::string> WrapLines(const std::string& text, float scale, float width)
{
    // Every glyph of the font is as wide as the next: the line holds a number of characters.
    const float glyph = render::UiRenderer::MeasureText("M", scale);
    // Width 100 with an 8-unit glyph gives 12 characters; a zero glyph width lets the whole text
    // fit on one line.
    const size_t fits = glyph > 0.0f ? size_t(std::max(1.0f, width / glyph)) : text.size();
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end;
        // A 30-character word with fits 12 flushes the pending line, emits two 12-character lines,
        // and keeps 6 characters as an ordinary word.
        while (word.size() > fits) {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.push_back(word.substr(0, fits));
            word.erase(0, fits);
        }
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= fits) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line = word;
        }
    }
    // Empty or all-space text yields no lines.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace ui
