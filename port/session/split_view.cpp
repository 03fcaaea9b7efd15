// The split views: the game's own two views.
#include "qstl/session/split_view.h"

#include "qstl/game/nplayer.h"

namespace qstl::harness {
float projection_factor(float aspect_factor) { return aspect_factor; }
}  // namespace qstl::harness

float t2_split_view_aspect(Camera* camera, float aspect) { return qstl::nplayer::aspect_hook(camera, aspect); }

int t2_camera_count() { return 2; }
