// Split-view rules: detail bands, the split viewport's aspect, which views
// hide a team's marker, and where a world point lands on a viewport.
#include "qstl/game/navi_rules.h"
#include "vesper/mtx/mtx.h"

extern "C" {

// Stateless helpers for drawing split views: each result depends only on the arguments. The detail
// band goes from 0 for the largest sizes to 2 for the smallest, and a size equal to a threshold
// takes the higher number. The marker mask uses bit 16 for the first view and 32 for the second.
int t2_lod_band(float size, float near_threshold, float far_threshold) {
  if (size > near_threshold) return 0;
  if (size > far_threshold) return 1;
  return 2;
}

float t2_split_aspect(int width, int height, float widescreen_factor) {
  const float half = static_cast<float>(height) * 0.5f;
  // Either zero would give a useless ratio or a division by zero, so a neutral 1 is returned.
  if (half == 0.0f || width == 0) return 1.0f;
  return static_cast<float>(width) / half * widescreen_factor;
}

int t2_ghost_views(int views, const std::uint8_t active[], const int shown[], int team) {
  if (views <= 0) return 0;
  int bits = 0;
  if (active[0] == 1 && shown[0] >= 0 && shown[0] != team) bits |= 16;
  // The second entries are read only when there is more than one view, so one-element arrays are
  // enough for a single view.
  if (views == 1 || active[1] != 1) return bits;
  if (shown[1] >= 0 && shown[1] != team) bits |= 32;
  return bits;
}

bool t2_project_to_view(const float view[3][4], float fov_degrees, float aspect, float near_z, float far_z,
                        const float point[3], float vp_x, float vp_y, float vp_width, float vp_height,
                        float* screen_x, float* screen_y) {
  float p[4];
  for (int row = 0; row < 3; ++row) {
    p[row] = view[row][0] * point[0] + view[row][1] * point[1] + view[row][2] * point[2] + view[row][3];
  }
  p[3] = 1.0f;
  float proj[4][4];
  vesper::mtx::perspective(proj, fov_degrees, aspect, near_z, far_z);
  const auto dot = [&](int row) {
    return proj[row][0] * p[0] + proj[row][1] * p[1] + proj[row][2] * p[2] + proj[row][3] * p[3];
  };
  const float w = dot(3);
  // Written as a negation so that a NaN is rejected along with points behind the camera, before
  // the divisions by w.
  if (!(w > 0.0001f)) return false;
  const float x = dot(0) / w;
  const float y = dot(1) / w;
  // Points exactly on the edge are kept. On false the two outputs stay unwritten.
  if (x > 1.0f || x < -1.0f || y > 1.0f || y < -1.0f) return false;
  *screen_x = (x + 1.0f) * 0.5f * vp_width + vp_x;
  *screen_y = (1.0f - y) * 0.5f * vp_height + vp_y;
  return true;
}

}  // extern "C"
