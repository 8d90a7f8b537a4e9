/*
 * Turns a weapon's spread angle into a pixel radius on screen, using a perspective projection.
 */
#include "client/crosshair_spread.h"

#include <cmath>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

float CrosshairSpreadPixels(float spreadDegrees, float fieldOfViewDegrees, int framebufferHeight)
{
    if (!(spreadDegrees > 0.0f) || framebufferHeight <= 0) return 0.0f;
    const float halfView = std::tan(fieldOfViewDegrees * 0.5f * kDegreesToRadians);
    if (!(halfView > 0.0f)) return 0.0f;
    // E.g. 5 degrees, a 90-degree view and 1080 rows: tan 5° is 0.0875, over tan 45° is 1, times
    // 540 gives about 47 pixels.
    return std::tan(spreadDegrees * kDegreesToRadians) / halfView * (float(framebufferHeight) * 0.5f);
}
