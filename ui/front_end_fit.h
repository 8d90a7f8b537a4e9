#pragma once

#include <cstdint>

// The front end is laid out for windows of at least the smallest size. A window made smaller
// anyway (a window manager that ignores the limit, or none) gets the front end laid out at a
// larger size of the same shape and drawn scaled down, so every screen stays whole.
namespace ui {

struct FrontEndFit {
    int32_t width = 0;   // the size the screens are laid out for
    int32_t height = 0;
    float pixelsPerUnit = 1.0f;  // framebuffer pixels per layout unit: 1, or less in a small window
};

FrontEndFit FitFrontEnd(int32_t framebufferWidth, int32_t framebufferHeight);

}  // namespace ui
