// File: sysVTU/LayoutView.h
//
// What a viewport's camera sees through the side planes of the viewport's
// own layout aspect (4:3 for one full view; 1 for an empty rectangle),
// never widened by the window's widescreen scale: the visibility the
// simulation may ask, alike in every window. Game thread only.
#pragma once

class Viewport;

namespace Sys {
struct Sphere;
}  // namespace Sys

// The viewport is visible and has a camera that sees the sphere so.
bool seesAtLayoutAspect(Viewport& viewport, const Sys::Sphere& sphere);
