// The split views: the game's own two views.
#include "qstl/session/split_view.h"

namespace qstl::harness {
float projection_factor(float aspect_factor) { return aspect_factor; }
}  // namespace qstl::harness

float t2_split_view_aspect(Camera*, float aspect) { return aspect; }

int t2_camera_count() { return 2; }
