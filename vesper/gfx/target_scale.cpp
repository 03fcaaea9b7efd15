// Viewport, scissor and copy rectangles scaled to the render target.
#include "gfx/target_scale.h"

#include <algorithm>
#include <cmath>

#include "gfx/renderer.h"
#include "vesper/vi/vi.h"
#include "vx/state.h"

namespace vesper::gfx {
namespace {

// Keeps two sets of rectangles in the VX state: the game's own values and the effective ones last
// handed to the renderer. The game setters store their input, scale it and go on through
// set_viewport or set_scissor, which store the effective set. Scale factors are worked out afresh
// on each call, so a change of target leaves the effective set as it was until something scales
// the game values again. scaled_viewport and scaled_scissor do that from the stored values and
// write nothing.
constexpr uint32_t kUnscaledViewportMode = 2;

struct Scale {
  bool active = false;
  float x = 1, y = 1;
  uint32_t target_width = 0, target_height = 0;
};

// A 640x480 frame on a 1280x960 target gives factors of 2. In an offscreen pass both sizes are the
// target's, so the factors are 1 but scaling stays active and rectangles are still clamped.
Scale current_scale() {
  Scale s;
  uint32_t fw, fh;
  logical_framebuffer_size(fw, fh);
  current_target_size(s.target_width, s.target_height);
  // The zero checks also keep the divisions below from producing infinities.
  if (vx::state().viewport_mode == kUnscaledViewportMode || fw == 0 || fh == 0 ||
      s.target_width == 0 || s.target_height == 0) {
    return s;
  }
  s.active = true;
  s.x = static_cast<float>(s.target_width) / static_cast<float>(fw);
  s.y = static_cast<float>(s.target_height) / static_cast<float>(fh);
  return s;
}

bool size_changed(const float* a, const float* b) {
  return a[0] != b[0] || a[2] != b[2] || a[3] != b[3];
}

}  // namespace

void logical_framebuffer_size(uint32_t& width, uint32_t& height) {
  if (offscreen_active()) {
    current_target_size(width, height);
  } else {
    vi::get_video_size(width, height);
  }
}

void set_game_viewport(float left, float top, float width, float height, float near_z,
                       float far_z) {
  vx::VxState& s = vx::state();
  const float v[6] = {left, top, width, height, near_z, far_z};
  // Compared before the copy, which overwrites the previous values.
  if (size_changed(v, s.game_viewport)) s.dirty |= vx::kDirtyUniforms;
  std::copy(v, v + 6, s.game_viewport);
  float effective[6] = {left, top, width, height, near_z, far_z};
  const Scale scale = current_scale();
  // The depth range in elements 4 and 5 is never scaled.
  if (scale.active) {
    effective[0] *= scale.x;
    effective[2] *= scale.x;
    effective[1] *= scale.y;
    effective[3] *= scale.y;
  }
  set_viewport(effective);
}

std::array<float, 6> scaled_viewport() {
  const vx::VxState& s = vx::state();
  std::array<float, 6> v;
  std::copy(s.game_viewport, s.game_viewport + 6, v.begin());
  const Scale scale = current_scale();
  if (scale.active) {
    v[0] *= scale.x;
    v[2] *= scale.x;
    v[1] *= scale.y;
    v[3] *= scale.y;
  }
  return v;
}

std::array<int32_t, 4> scaled_scissor() {
  const vx::VxState& s = vx::state();
  return copy_rect_to_target(s.game_scissor[0], s.game_scissor[1], s.game_scissor[2],
                             s.game_scissor[3]);
}

void set_viewport(const float viewport[6]) {
  vx::VxState& s = vx::state();
  if (size_changed(viewport, s.effective_viewport)) s.dirty |= vx::kDirtyUniforms;
  std::copy(viewport, viewport + 6, s.effective_viewport);
  renderer().set_viewport(viewport);
}

std::array<int32_t, 4> copy_rect_to_target(int32_t left, int32_t top, int32_t width,
                                           int32_t height) {
  const Scale scale = current_scale();
  // Without scaling the rectangle comes back as given, not clamped.
  if (!scale.active) return {left, top, width, height};
  // Products in f32 like the console's scale factors; the conversion to
  // integers is clamped first, so stream values cannot overflow it.
  auto to_int = [](float v, uint32_t hi) {
    return static_cast<int32_t>(std::clamp(static_cast<double>(v), -1.0, static_cast<double>(hi)));
  };
  const auto tw = static_cast<int32_t>(scale.target_width);
  const auto th = static_cast<int32_t>(scale.target_height);
  // Summed in 64 bits because left + width can exceed int32_t.
  const float right = static_cast<float>(static_cast<int64_t>(left) + width);
  const float bottom = static_cast<float>(static_cast<int64_t>(top) + height);
  // Near edges round down and far edges up, so partly covered pixels are included: at scale 1.5,
  // left 3 and width 2 span 4.5 to 7.5, giving left 4 and width 4.
  const int32_t l = std::clamp(to_int(std::floor(static_cast<float>(left) * scale.x), tw), 0, tw);
  const int32_t t = std::clamp(to_int(std::floor(static_cast<float>(top) * scale.y), th), 0, th);
  // The lower bound l turns a negative width into an empty rectangle.
  const int32_t r = std::clamp(to_int(std::ceil(right * scale.x), tw), l, tw);
  const int32_t b = std::clamp(to_int(std::ceil(bottom * scale.y), th), t, th);
  return {l, t, r - l, b - t};
}

void set_game_scissor(int32_t left, int32_t top, int32_t width, int32_t height) {
  vx::VxState& s = vx::state();
  s.game_scissor[0] = left;
  s.game_scissor[1] = top;
  s.game_scissor[2] = width;
  s.game_scissor[3] = height;
  const std::array<int32_t, 4> effective = copy_rect_to_target(left, top, width, height);
  set_scissor(effective.data());
}

void set_scissor(const int32_t scissor[4]) {
  std::copy(scissor, scissor + 4, vx::state().effective_scissor);
  renderer().set_scissor(scissor);
}

}  // namespace vesper::gfx
