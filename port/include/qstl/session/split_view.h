// File: qstl/session/split_view.h
//
// The split views of more than two captains, as the game's viewports and
// cameras ask for them. Until the multi-captain views exist the game runs
// with its own two views: the projection factor and the split-view aspect
// return what they are given and the camera count is 2. Game thread only.
#pragma once

class Camera;

namespace qstl::harness {
// The projection's aspect factor for a widescreen scale.
float projection_factor(float aspect_factor);
}  // namespace qstl::harness

// The projection aspect of a camera that is one of the split views.
float t2_split_view_aspect(Camera* camera, float aspect);
// The number of cameras the viewports serve: 2, up to 4 with more captains.
int t2_camera_count();
