#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the UI batch drew, box by box, for tests that check a layout against the window: each
// filled or outlined rectangle, each line of text and each sheet cell with its box in window
// pixels. The batch appends here only while a record is attached, so a game frame pays nothing.
namespace render {

enum class UiBoxKind : uint8_t { Rect, Outline, Text, Cell };

struct UiBox {
    UiBoxKind kind = UiBoxKind::Rect;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    uint32_t colour = 0;
    std::string text;  // a text line without its leading and trailing spaces; empty for the others
};

using UiBoxRecord = std::vector<UiBox>;

}  // namespace render
