/*
 * Chooses the layout size and the scale for the front end. A framebuffer below the smallest window
 * size gets a larger layout of the same shape, drawn scaled down.
 */
#include "ui/front_end_fit.h"

#include <algorithm>
#include <cmath>

#include "ui/smallest_window.h"

namespace ui {

FrontEndFit FitFrontEnd(int32_t framebufferWidth, int32_t framebufferHeight)
{
    FrontEndFit fit{framebufferWidth, framebufferHeight, 1.0f};
    // Non-positive sizes are returned as given, at scale 1.
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return fit;
    if (framebufferWidth >= kSmallestWindowWidth && framebufferHeight >= kSmallestWindowHeight) return fit;
    // The larger factor brings both sides up to the minimum. At half the smallest width and three
    // quarters of its height, grow is 2 and pixelsPerUnit is 0.5.
    const float grow = std::max(float(kSmallestWindowWidth) / float(framebufferWidth),
                                float(kSmallestWindowHeight) / float(framebufferHeight));
    fit.width = std::max(kSmallestWindowWidth, int32_t(std::ceil(float(framebufferWidth) * grow)));
    fit.height = std::max(kSmallestWindowHeight, int32_t(std::ceil(float(framebufferHeight) * grow)));
    fit.pixelsPerUnit = 1.0f / grow;
    return fit;
}

}  // namespace ui
