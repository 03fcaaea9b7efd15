// The widescreen scale, the 2D coordinate mapping and the HUD anchors.
#include "qstl/runtime/widescreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/widescreen_testing.h"
#include "vesper/vi/vi.h"

namespace qstl::widescreen {
namespace {

// 608/448 as a single-precision value: the console frame's shape.
constexpr float kConsoleAspect = 1.3571428f;
// Works out how much wider the output is than the console frame and maps 2D layout positions to
// match. update() derives the scale from the framebuffer size, the mode and the holds, and the
// mapping functions read the stored result, so a new mode or hold shows after the next update().
// Suspension and HUD layout 2 act at once, because effective_scale() tests them on each call. The
// shared state has no lock and belongs to the game thread.
constexpr float kCentre = 304.0f;
constexpr float kFrameWidth = 608.0f;

// Game-thread state.
struct State {
  float scale = 1.0f;
  bool stretch = false;
  int hud_layout = 1;
  float max_hud_aspect = 16.0f / 9.0f;
  int suspend_count = 0;
  int hold_count = 0;
  bool notified_hold = false;
  std::function<void()> hold_callback;
};

State& state() {
  static State* s = new State();  // lives until exit
  return *s;
}

}  // namespace

// For 1920x1080 the ratio 1.778 / 1.357 gives a scale of about 1.31. A zero size, as before an
// output exists, gives 1 and avoids the division.
float scale_for_output(uint32_t width, uint32_t height, bool is_held, bool stretch) {
  if (is_held || width == 0 || height == 0 || stretch) return 1.0f;
  const float e = (static_cast<float>(width) / static_cast<float>(height)) / kConsoleAspect;
  // Outputs narrower than the console frame, or within 0.2% of it, count as unscaled, so the exact
  // comparisons with 1.0f elsewhere hold.
  if (e < 1.002f) return 1.0f;
  return std::min(e, 3.6f);
}

void update() {
  State& s = state();
  const bool is_held = s.hold_count > 0;
  if (is_held != s.notified_hold) {
    // Recorded before the call, so an update() made from inside the callback does not notify
    // again. The callback runs on changes between held and not held, not on each nested hold.
    s.notified_hold = is_held;
    if (s.hold_callback) s.hold_callback();
  }
  uint32_t width = 0, height = 0;
  vesper::get_framebuffer_size(&width, &height);
  s.scale = scale_for_output(width, height, is_held, s.stretch);
}

void set_mode(bool stretch, int hud_layout, float max_hud_aspect) {
  State& s = state();
  s.stretch = stretch;
  s.hud_layout = hud_layout;
  s.max_hud_aspect = max_hud_aspect;
}

void set_hold_callback(std::function<void()> callback) { state().hold_callback = std::move(callback); }

void hold(bool on) {
  State& s = state();
  if (on) {
    ++s.hold_count;
  } else if (s.hold_count > 0) {
    // An unmatched release is ignored; otherwise the count would go negative and swallow a later
    // hold.
    --s.hold_count;
  }
}

bool held() { return state().hold_count > 0; }

void suspend() { ++state().suspend_count; }

void resume() {
  if (state().suspend_count > 0) --state().suspend_count;
}

float scale() { return state().scale; }

float effective_scale() {
  const State& s = state();
  return s.hud_layout == 2 || s.suspend_count > 0 ? 1.0f : s.scale;
}

float to_screen_x(float x) {
  const float s = effective_scale();
  // Squeezes x towards the centre: at scale 1.25, x 0 becomes -304 / 1.25 + 304 = 60.8 and x 304
  // stays.
  return s == 1.0f ? x : (x - kCentre) / s + kCentre;
}

// The layout x that to_screen_x() maps to 0; at scale 1.25 it is -76, and right_edge() is 684,
// which maps to 608.
float left_edge() { return (1.0f - effective_scale()) * kCentre; }
float right_edge() { return (1.0f + effective_scale()) * kCentre; }
// Uses the raw scale, so suspension does not change it, and it stays at 1 up to a scale of 1.45.
float effect_width() { return std::max(1.0f, scale() / 1.45f); }

Scissor map_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (effective_scale() == 1.0f) return Scissor{x, y, width, height};
  // A scissor that touches a frame edge keeps that edge, so full-width drawing still reaches the
  // output's borders.
  const float left = x == 0 ? 0.0f : to_screen_x(static_cast<float>(x));
  const float right_layout = static_cast<float>(x) + static_cast<float>(width);
  const float right = right_layout >= kFrameWidth ? right_layout : to_screen_x(right_layout);
  // Rounds outwards so that no partly covered column is cut. At scale 1.25, x 100 and width 200
  // map to 140.8 and 300.8, giving x 140 and width 161.
  const float x0 = std::floor(std::max(0.0f, left));
  const float r = std::ceil(right);
  const uint32_t mapped_width = r < x0 ? 0 : static_cast<uint32_t>(r - x0);
  return Scissor{static_cast<uint32_t>(x0), y, mapped_width, height};
}

int anchor_kind(const char* screen_file) {
  if (screen_file == nullptr) return 0;
  const std::string_view name(screen_file);
  if (const char* overrides = std::getenv("QSTL_HUD_ANCHORS"); overrides != nullptr) {
    std::string_view list(overrides);
    while (!list.empty()) {
      const size_t comma = list.find(',');
      const std::string_view entry = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      // An entry is the exact file name, a colon and one letter. The first match wins, and another
      // letter gives 0, which overrides the built-in table as well.
      if (entry.size() == name.size() + 2 && entry.substr(0, name.size()) == name &&
          entry[name.size()] == ':') {
        switch (entry.back()) {
          case 'L': case 'l': return -1;
          case 'R': case 'r': return 1;
          case 'S': case 's': return 2;
          default: return 0;
        }
      }
    }
  }
  static constexpr std::pair<std::string_view, int> kBuiltIn[] = {
      {"vesk.blo", -1},        {"doping.blo", -1},       {"gr_tufflet.blo", 1},
      {"cave_tufflet.blo", 1}, {"sensor.blo", 1},        {"sun_meter.blo", 2},
      {"grand_cave_poko.blo", 0}, {"2P_challenge_poko.blo", 2},
  };
  for (const auto& [file, kind] : kBuiltIn) {
    if (file == name) return kind;
  }
  return 0;
}

float anchor_offset(int kind) {
  const State& s = state();
  // Kinds 0 and 2 get no shift here, and neither does any kind outside HUD layout 1.
  if ((kind != 1 && kind >= 0) || s.hud_layout != 1) return 0.0f;
  float h = effective_scale();
  // Caps how far the HUD spreads: with a limit of 16:9, a scale of 1.75 is cut to 1.31 and the
  // offset is about 94 units. A limit of zero or less means no cap.
  if (s.max_hud_aspect > 0.0f) h = std::min(h, s.max_hud_aspect / kConsoleAspect);
  h = std::max(h, 1.0f);
  if (h == 1.0f) return 0.0f;
  const float offset = (h - 1.0f) * kCentre;
  return kind < 0 ? -offset : offset;
}

float right_anchor_offset() { return anchor_offset(1); }

}  // namespace qstl::widescreen

namespace qstl::widescreen::testing {

void set_scale(float scale) { state().scale = scale; }

}  // namespace qstl::widescreen::testing
