#pragma once
// The molten surface at the bottom of the vault's pit: its texture, made in code like the rest of
// the room, and how it flows. The texture repeats every few metres across the shaft and drifts
// with the clock, so the lava reads as moving even while nothing falls in.
#include <glm/vec2.hpp>

#include "render/model_image.h"

namespace vault {

constexpr int kLavaImageSide = 128;
constexpr float kLavaTileMetres = 4.0f;  // one repeat of the texture across the surface
// Texture repeats per second: mostly along x, where the crust's copies lie, a little along z.
constexpr float kLavaFlowU = 0.04f;
constexpr float kLavaFlowV = 0.012f;

// The lava's picture in sRGB bytes, seamless on every side: bright molten seams between darker,
// cooling cells. The same bytes every call. The material's colours multiply it: its emission makes
// the seams glow.
render::DecodedImage BuildLavaImage();

// The texture offset of the lava at clock time `now` (seconds): the flow times the time, kept
// within one repeat (the texture wraps, so the picture moves on smoothly).
glm::vec2 LavaTextureOffset(float now);

}  // namespace vault
