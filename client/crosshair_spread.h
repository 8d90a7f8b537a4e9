#pragma once
// How far the crosshair's arms open for the weapon held: the screen radius, in pixels, of the cone
// its pellets leave in.

// `spreadDegrees` is the weapon row's spread (the angle from the aim to the widest pellet),
// `fieldOfViewDegrees` the camera's vertical field of view, `framebufferHeight` the frame's height.
float CrosshairSpreadPixels(float spreadDegrees, float fieldOfViewDegrees, int framebufferHeight);
