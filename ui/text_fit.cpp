/*
 * Fits a line of the 8x8 font into a pixel width by lowering its scale, breaking it into lines, or
 * cutting it short with "..". FitScale and ShortenToFit measure with UiRenderer::MeasureText,
 * while WrapText counts characters against a width of 8 pixels a glyph at the given scale. FitLine
 * chains the two: it first picks a scale, then shortens at that scale.
 */
#include "ui/text_fit.h"

#include <algorithm>
#include <cmath>

#include "render/ui_renderer.h"

namespace menu {

namespace {

float Width(const std::string& text, float scale)
{
    return render::UiRenderer::MeasureText(text.c_str(), scale);
}

}  // namespace

float FitScale(const char* text, float scale, float room, float smallest)
{
    // With scale 1.5 and smallest 1.0 it tries 1.5, 1.25 and 1.0; a gap that is not a multiple of
    // 0.25 never lands on smallest itself.
    for (float s = scale; s >= smallest; s -= 0.25f) {
        if (render::UiRenderer::MeasureText(text, s) <= room) return s;
    }
    return smallest;
}

std::vector<std::string> WrapText(const std::string& text, float scale, float room)
{
    // At least one glyph a line, however narrow the room.
    const auto perLine = size_t(std::max(1.0f, std::floor(room / (8.0f * scale))));
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        // With no further space, find returns npos and the word runs to the end of the text.
        const size_t end = std::min(text.find(' ', start), text.size());
        std::string word = text.substr(start, end - start);
        start = end + 1;
        // Leading, trailing or doubled spaces give empty words, which are skipped rather than
        // making blank lines.
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() <= perLine) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        // For example, room 100 at scale 1.25 allows floor(100 / 10) = 10 glyphs, so a 23-letter
        // word gives two lines of 10, and its last 3 letters start the next line.
        while (word.size() > perLine) {
            lines.push_back(word.substr(0, perLine));
            word.erase(0, perLine);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string ShortenToFit(const std::string& text, float scale, float room)
{
    if (Width(text, scale) <= room) return text;
    std::string cut = text;
    while (!cut.empty() && Width(cut + "..", scale) > room) cut.pop_back();
    return cut + "..";
}

FittedLine FitLine(const std::string& text, float scale, float room, float smallest)
{
    const float fitted = FitScale(text.c_str(), scale, room, smallest);
    // The text is only cut when even the smallest scale is too wide.
    return {ShortenToFit(text, fitted, room), fitted};
}

}  // namespace menu
