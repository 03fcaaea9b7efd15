// The hooks of the kit's 2D drawing: scissors, the widening bracket and
// its projection correction, the anchored section, full-width fills and
// pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "qstl/runtime/widescreen.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"

namespace qstl::widescreen {
namespace {

// Applies the widescreen mapping to the graphics state around 2D drawing. The widening bracket
// enlarges the viewport and shrinks the projection by the same factor, so drawn things keep their
// place while the side areas open up. Fills and pictures have brackets of their own, which decline
// when another widening is active. The brackets share one record of saved state, so begin and end
// calls must pair up, and the viewport must not be restored out of order.
constexpr float kCentre = 304.0f;
constexpr float kFrameWidth = 608.0f;

// Game-thread state of the hooks.
struct Hooks {
  // Counts open widen_begin() calls, including those that changed nothing; applied tells whether
  // there is state to restore.
  int depth = 0;
  bool applied = false;
  std::array<float, 6> saved_viewport{};
  std::array<float, 7> saved_projection{};
  // The correction load_projection() gives to projections loaded inside the bracket: new clip x =
  // x_scale * old + x_offset.
  float x_scale = 1.0f;
  float x_offset = 0.0f;
  bool fill_widened = false;
  std::array<float, 6> fill_viewport{};
  bool picture_widened = false;
  int particle_depth = 0;
  bool particle_applied = false;
  std::array<float, 6> particle_viewport{};
};

Hooks& hooks() {
  static Hooks* h = new Hooks();  // lives until exit
  return *h;
}

std::array<float, 6> viewport() {
  std::array<float, 6> v{};
  vesper::vx::get_viewportv(v.data());
  return v;
}

void set_viewport(const std::array<float, 6>& v) {
  vesper::vx::set_viewport(v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::array<float, 7> projection() {
  std::array<float, 7> p{};
  vesper::vx::get_projectionv(p.data());
  return p;
}

// The first element holds the projection kind, and zero means perspective, where w is -z.
bool perspective(const std::array<float, 7>& p) { return p[0] == 0.0f; }

// The projection's x in clip space (divided by w) of a point at layout x
// `x` and view depth `z`.
float clip_x(const std::array<float, 7>& p, float x, float z) {
  // Dividing by -z turns the p[2] term into a plain -p[2], so its sign is opposite to the
  // orthographic case. view_x_at() and widen_begin() depend on this.
  if (perspective(p)) return (p[1] * x + p[2] * z) / -z;
  return p[1] * x + p[2];
}

// The view x at which the projection puts clip x `c` at depth `z`.
float view_x_at(const std::array<float, 7>& p, float c, float z) {
  if (perspective(p)) return -z * (c + p[2]) / p[1];
  return (c - p[2]) / p[1];
}

// Clamped before the cast, because converting an out-of-range float to an integer is undefined.
int16_t to_s16(float v) {
  return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
}

// The s coordinate at `x` along an edge from (left, s0) to (right, s1).
int16_t extend(int16_t s0, int16_t s1, float left, float right, float x) {
  // Also extrapolates: for s 0 to 256 over x 0 to 608, x -76 gives -32. The edge must have a width
  // other than zero.
  return to_s16(static_cast<float>(s0) +
                (static_cast<float>(s1) - static_cast<float>(s0)) * (x - left) / (right - left));
}

}  // namespace

void adjust_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  const Scissor s = map_scissor(x, y, width, height);
  vesper::vx::set_scissor(s.x, s.y, s.width, s.height);
}

bool widening() { return hooks().depth > 0 && effective_scale() != 1.0f; }

// Recomputes the correction for a sub-viewport that spans left to right in the layout. At scale
// 1.25, 0 to 304 has its middle at 152, which maps to 182.4, so the offset is 30.4 * 2 / 304 =
// 0.2. An empty span leaves no correction.
void context_widen(float left, float right) {
  Hooks& h = hooks();
  h.x_scale = 1.0f;
  h.x_offset = 0.0f;
  const float s = effective_scale();
  if (right > left && s != 1.0f) {
    const float m = (left + right) / 2.0f;
    h.x_scale = 1.0f / s;
    h.x_offset = (to_screen_x(m) - m) * 2.0f / (right - left);
  }
}

void load_projection(const float projection[4][4], uint32_t kind) {
  const Hooks& h = hooks();
  if (!widening() || (h.x_scale == 1.0f && h.x_offset == 0.0f)) {
    vesper::vx::set_projection(projection, kind);
    return;
  }
  float m[4][4];
  std::memcpy(m, projection, sizeof m);
  for (int column = 0; column < 4; ++column) {
    // Row 3 produces w, so adding it times the offset moves x by that offset after the divide, for
    // both projection kinds.
    m[0][column] = h.x_scale * projection[0][column] + h.x_offset * projection[3][column];
  }
  vesper::vx::set_projection(m, kind);
}

void widen_begin() {
  Hooks& h = hooks();
  // Just the outermost call changes state. The depth rises even if a check below declines, so each
  // begin needs its widen_end().
  if (h.depth++ > 0) return;
  h.x_scale = 1.0f;
  h.x_offset = 0.0f;
  h.applied = false;
  const float s = effective_scale();
  if (s == 1.0f) return;
  const std::array<float, 6> v = viewport();
  if (v[2] <= 0.0f) return;
  const float c = v[0] + v[2] / 2.0f;
  // Undoes to_screen_x() for the viewport. At scale 1.25, one at 60.8 with width 243.2 has centre
  // 182.4, which moves to 152, and the width becomes 304, so it starts at 0.
  const float widened_c = (c - kCentre) * s + kCentre;
  const float width = v[2] * s;
  const float left = widened_c - width / 2.0f;
  // A viewport that would leave the frame, such as one already 608 wide, is left alone; half a
  // unit allows for rounding.
  if (left < -0.5f || left + width > kFrameWidth + 0.5f) return;
  const std::array<float, 7> p = projection();
  h.saved_viewport = v;
  h.saved_projection = p;
  h.x_scale = 1.0f / s;
  // Puts content back where it was: the centre moved from 182.4 to 152, so clip x shifts by 30.4 *
  // 2 / 304 = 0.2.
  h.x_offset = (c - widened_c) * 2.0f / width;
  std::array<float, 7> widened = p;
  widened[1] = p[1] / s;
  // The perspective divide negates the p[2] term, so the shift goes in with the opposite sign.
  widened[2] = p[2] / s + (perspective(p) ? -h.x_offset : h.x_offset);
  vesper::vx::set_projectionv(widened.data());
  vesper::vx::set_viewport(left, v[1], width, v[3], v[4], v[5]);
  h.applied = true;
}

void begin_2d_particles() {
  Hooks& h = hooks();
  if (h.particle_depth++ > 0) return;
  h.particle_applied = false;
  // Takes the raw scale, so HUD layout 2 and suspension do not turn this off.
  const float s = scale();
  if (s == 1.0f) return;
  const std::array<float, 6> v = viewport();
  if (v[2] <= 0.0f) return;
  const float c = v[0] + v[2] / 2.0f;
  // The reverse of widen_begin(): at scale 1.25 a full 608 viewport becomes 486.4 wide from 60.8.
  // The projection stays, so the content is squeezed with it.
  const float narrowed_c = (c - kCentre) / s + kCentre;
  const float width = v[2] / s;
  const float left = narrowed_c - width / 2.0f;
  if (left < -0.5f || left + width > kFrameWidth + 0.5f) return;
  h.particle_viewport = v;
  vesper::vx::set_viewport(left, v[1], width, v[3], v[4], v[5]);
  h.particle_applied = true;
}

void end_2d_particles() {
  Hooks& h = hooks();
  if (h.particle_depth == 0) return;
  if (--h.particle_depth > 0) return;
  if (h.particle_applied) set_viewport(h.particle_viewport);
  h.particle_applied = false;
}

void widen_end() {
  Hooks& h = hooks();
  if (h.depth == 0) return;
  if (--h.depth > 0) return;
  if (h.applied) {
    vesper::vx::set_projectionv(h.saved_projection.data());
    set_viewport(h.saved_viewport);
  }
  h.applied = false;
  h.x_scale = 1.0f;
  h.x_offset = 0.0f;
}

// Stretches the viewport to the whole frame for a fill that covers the full layout width. It
// returns true if it changed the viewport, and fill_end() does nothing otherwise.
bool fill_begin(float left, float right) {
  Hooks& h = hooks();
  if (effective_scale() == 1.0f || left > 0.0f || right < kFrameWidth || widening() ||
      h.fill_widened) {
    return false;
  }
  const std::array<float, 6> v = viewport();
  // The viewport must be the mapped frame, 60.8 to 547.2 at scale 1.25; a smaller window must not
  // spill out to the borders.
  if (std::fabs(v[0] - to_screen_x(0.0f)) > 0.5f ||
      std::fabs(v[0] + v[2] - to_screen_x(kFrameWidth)) > 0.5f) {
    return false;
  }
  h.fill_viewport = v;
  vesper::vx::set_viewport(0.0f, v[1], kFrameWidth, v[3], v[4], v[5]);
  h.fill_widened = true;
  return true;
}

void fill_end() {
  Hooks& h = hooks();
  if (!h.fill_widened) return;
  set_viewport(h.fill_viewport);
  h.fill_widened = false;
}

bool picture_begin(const float matrix[3][4], float* left, float* right, int16_t* s_top_left,
                   int16_t* s_top_right, int16_t* s_bottom_left, int16_t* s_bottom_right,
                   uint16_t texture_width, uint8_t wrap_mode) {
  Hooks& h = hooks();
  const float s = effective_scale();
  if (s == 1.0f || widening() || h.fill_widened || h.picture_widened || *left >= *right) {
    return false;
  }
  // Axis-aligned with a positive x scale: nothing rotates or shears x.
  constexpr float kFlat = 1e-4f;
  // Written as a negated test so that a NaN scale is refused too.
  if (!(matrix[0][0] > 0.0f) || std::fabs(matrix[0][1]) > kFlat || std::fabs(matrix[0][2]) > kFlat ||
      std::fabs(matrix[1][0]) > kFlat || std::fabs(matrix[2][0]) > kFlat) {
    return false;
  }
  // Read before widen_begin() changes it; the border positions further down are worked out in this
  // original projection.
  const std::array<float, 7> p = projection();
  if (p[1] == 0.0f) return false;
  const float z = matrix[2][3];
  // The perspective formulas divide by -z, so the picture must lie clearly in front of the eye.
  if (perspective(p) && !(z < -1.0f)) return false;
  const auto view_x = [&](float x) { return matrix[0][0] * x + matrix[0][3]; };
  // The picture must reach within 3% of both clip edges, so small pictures keep their size.
  if (!(clip_x(p, view_x(*left), z) <= -0.97f) || !(clip_x(p, view_x(*right), z) >= 0.97f)) {
    return false;
  }
  const std::array<float, 6> v = viewport();
  const float centre = v[0] + v[2] / 2.0f;
  if (std::fabs((centre - kCentre) * s) > 1.0f ||
      std::fabs(v[2] * s - kFrameWidth) > 1.0f) {
    return false;
  }
  widen_begin();
  if (!h.applied) {
    // The begin still raised the depth, so it has to be closed even though nothing was applied.
    widen_end();
    return false;
  }
  // These pictures are extended to the borders with s continued past the edges. Others keep their
  // corners and coordinates, and just the viewport around them is widened.
  if (texture_width <= 64 || wrap_mode == 1 || wrap_mode == 2) {
    // The widened output's borders before widening: clip x -s and +s.
    const float old_left = *left, old_right = *right;
    // With an orthographic projection of 0 to 608 and scale 1.25, clip -1.25 and +1.25 lie at x
    // -76 and 684. The min and max keep an edge that already reaches further.
    const float new_left = std::min(old_left, (view_x_at(p, -s, z) - matrix[0][3]) / matrix[0][0]);
    const float new_right = std::max(old_right, (view_x_at(p, s, z) - matrix[0][3]) / matrix[0][0]);
    // Copied first, since the outputs are overwritten one by one while both old ends are still
    // needed.
    const int16_t tl = *s_top_left, tr = *s_top_right, bl = *s_bottom_left, br = *s_bottom_right;
    *s_top_left = extend(tl, tr, old_left, old_right, new_left);
    *s_top_right = extend(tl, tr, old_left, old_right, new_right);
    *s_bottom_left = extend(bl, br, old_left, old_right, new_left);
    *s_bottom_right = extend(bl, br, old_left, old_right, new_right);
    *left = new_left;
    *right = new_right;
  }
  h.picture_widened = true;
  return true;
}

void picture_end() {
  Hooks& h = hooks();
  if (!h.picture_widened) return;
  // The widening bracket opened by picture_begin() is still open and closes here, which restores
  // the projection and viewport.
  h.picture_widened = false;
  widen_end();
}

}  // namespace qstl::widescreen
