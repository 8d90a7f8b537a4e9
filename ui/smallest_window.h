#pragma once

#include <cstdint>

// The smallest framebuffer every front-end screen is laid out for: below it panels no longer fit
// without overlapping, so the window cannot be made smaller.
namespace ui {

constexpr int32_t kSmallestWindowWidth = 1280;
constexpr int32_t kSmallestWindowHeight = 720;

}  // namespace ui
