// The video module.
#include "qstl/video/video.h"

#include <SDL3/SDL_video.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "qstl/runtime/widescreen.h"
#include "qstl/settings/settings.h"
#include "vesper/vesper.h"
#include "vesper/vi/vi.h"
#include "vesper/window.h"
#include "video/video_testing.h"

namespace qstl::video {
namespace {

// 608/448 scaled: auto below this window aspect shows the console frame.
constexpr float kNarrowAspect = 1.3323333f;
// Above this the output is limited to 2188:448.
constexpr float kWidestAspect = 4.885714f;

// Main-thread state of the module.
struct State {
  bool initialized = false;
  SDL_Window* window = nullptr;
  float refresh = 0.0f;
  // Goes up in init and whenever refresh_display finds another rate, so a caller can compare
  // numbers to notice a change.
  uint32_t generation = 0;
  // Zero until a usable window size has been seen.
  float window_aspect = 0.0f;
  bool start_menu_active = false;
  // The applied values are what the graphics runtime is taken to be using. Comparing against them
  // keeps unchanged settings from being sent again.
  bool applied_vsync = true;
  int32_t applied_anisotropy = 1;
  int32_t applied_samples = 1;
  // Holds the change subscriptions made by init; clearing the list disconnects them.
  std::vector<skellan::config::Connection> connections;
};

// The state is never deleted, so no destructor disconnects the settings while other static objects
// are being torn down.
State& state() {
  static State* s = new State();  // lives until exit
  return *s;
}

// Gives the rate in hertz, or 0 when it isn't known. A non-empty environment value wins outright:
// "120" gives 120, and text that isn't a number gives 0 without asking the display.
float read_refresh_rate() {
  if (const char* forced = std::getenv("QSTL_TEST_REFRESH"); forced != nullptr && forced[0] != '\0') {
    const float rate = std::strtof(forced, nullptr);
    return rate > 0.0f ? rate : 0.0f;
  }
  SDL_Window* window = state().window;
  if (window == nullptr) return 0.0f;
  const SDL_DisplayID display = SDL_GetDisplayForWindow(window);
  if (display == 0) return 0.0f;
  const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(display);
  if (mode == nullptr) return 0.0f;
  // The fraction is preferred because it is exact: 60000/1001 is about 59.94. The plain float
  // serves when either part is missing.
  const float rate = mode->refresh_rate_numerator > 0 && mode->refresh_rate_denominator > 0
                         ? static_cast<float>(mode->refresh_rate_numerator) /
                               static_cast<float>(mode->refresh_rate_denominator)
                         : mode->refresh_rate;
  return rate > 0.0f ? rate : 0.0f;
}

// Reduces a requested count to one of two: 0 to 3 give 1, and 4 or more give 4, so 2 becomes 1 and
// 8 becomes 4.
int sample_count_for(int32_t count) { return count < 4 ? 1 : 4; }

}  // namespace

// Picks the output shape by priority: the start menu first, then a widescreen hold, then the
// setting. An empty result means no limit, which apply_aspect recognises by its zero width.
// Stretch is the one setting a hold doesn't override.
Aspect choose_aspect(uint8_t aspect_setting, float window_aspect, bool start_menu_active,
                     bool widescreen_held) {
  const auto setting = static_cast<AspectRatio>(aspect_setting);
  if (start_menu_active) return {};
  if (widescreen_held && setting != AspectRatio::stretch) return {608, 448};
  switch (setting) {
    case AspectRatio::automatic:
      // The test above zero keeps a window of unknown size from counting as narrow. A 1280x1024
      // window (1.25) gets 608:448, 1920x1080 (1.78) is left unlimited, and 3840x720 (5.33) is
      // held to 2188:448.
      if (window_aspect > 0.0f && window_aspect < kNarrowAspect) return {608, 448};
      if (window_aspect > kWidestAspect) return {2188, 448};
      return {};
    case AspectRatio::original: return {608, 448};
    case AspectRatio::wide_16_10: return {16, 10};
    case AspectRatio::wide_16_9: return {16, 9};
    case AspectRatio::wide_21_9: return {64, 27};
    case AspectRatio::stretch: return {};
  }
  // Reached when the raw byte matches none of the enumerators.
  return {};
}

// Runs once; later calls return early. The window is stored before the refresh rate is read,
// because read_refresh_rate takes it from the state.
void init(SDL_Window* window) {
  State& s = state();
  if (s.initialized) return;
  s.initialized = true;
  s.window = window;
  s.refresh = read_refresh_rate();
  ++s.generation;
  const Settings& settings = qstl::settings();
  // These values are recorded as already in force, not sent. The apply_settings call at the end
  // therefore skips vsync and anisotropy unless they change later.
  s.applied_vsync = settings.video.vsync.get();
  s.applied_anisotropy = settings.video.anisotropy.get();
  s.applied_samples = settings.video.msaa.get();

  uint32_t width = 0, height = 0;
  vesper::get_framebuffer_size(&width, &height);
  // The flag is already set, so a usable size also applies the aspect right away.
  set_window_aspect(width, height);
  qstl::widescreen::set_hold_callback([] { apply_aspect(); });
  const char* async = std::getenv("QSTL_ASYNC_PIPELINES");
  // Unset, empty or starting with 0 means off; any other text means on.
  vesper::set_async_pipelines(async != nullptr && async[0] != '\0' && async[0] != '0');

  Settings& mutable_settings = qstl::settings();
  for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
           &mutable_settings.video.fullscreen, &mutable_settings.video.vsync,
           &mutable_settings.video.anisotropy, &mutable_settings.video.aspectRatio,
           &mutable_settings.video.internalResolution, &mutable_settings.video.resampler,
           &mutable_settings.interface.hudLayout, &mutable_settings.interface.hudMaxAspect}) {
    // A change to any of the listed settings runs the whole of apply_settings. The sample count
    // isn't among them; it goes through apply_msaa_live.
    s.connections.push_back(var->on_change([] { apply_settings(); }));
  }
  apply_settings();
}

bool initialized() { return state().initialized; }

// Brings the runtime in line with the settings and may be called repeatedly. Fullscreen, vsync and
// anisotropy are sent on a difference, the rest on every call. Before init it does nothing.
void apply_settings() {
  State& s = state();
  if (!s.initialized) return;
  const Settings& settings = qstl::settings();
  const bool fullscreen = settings.video.fullscreen.get();
  if (fullscreen != vesper::window::get_window_flags()) vesper::window::set_fullscreen(fullscreen);
  if (settings.video.vsync.get() != s.applied_vsync) {
    s.applied_vsync = settings.video.vsync.get();
    vesper::set_vsync(s.applied_vsync);
  }
  if (settings.video.anisotropy.get() != s.applied_anisotropy) {
    s.applied_anisotropy = settings.video.anisotropy.get();
    vesper::set_max_anisotropy(static_cast<uint16_t>(s.applied_anisotropy));
  }
  vesper::set_resampler(settings.video.resampler.get() == Resampler::area ? 1 : 0);
  vesper::set_internal_resolution(static_cast<float>(settings.video.internalResolution.get()));
  apply_aspect();
}

// Works out the picture shape and the HUD limits together, since both depend on the aspect setting
// and on the start menu.
void apply_aspect() {
  State& s = state();
  const Settings& settings = qstl::settings();
  vesper::set_viewport_mode(1);
  const AspectRatio setting = settings.video.aspectRatio.get();
  const Aspect aspect = choose_aspect(static_cast<uint8_t>(setting), s.window_aspect,
                                      s.start_menu_active, qstl::widescreen::held());
  if (aspect.width == 0) {
    vesper::clear_aspect_ratio();
  } else {
    vesper::set_aspect_ratio(aspect.width, aspect.height);
  }
  // Zero stands for no HUD limit.
  float max_hud = 0.0f;
  switch (settings.interface.hudMaxAspect.get()) {
    case HudMaxAspect::wide_16_9: max_hud = 16.0f / 9.0f; break;
    case HudMaxAspect::wide_21_9: max_hud = 64.0f / 27.0f; break;
    case HudMaxAspect::unlimited: max_hud = 0.0f; break;
  }
  int layout = 0;
  switch (settings.interface.hudLayout.get()) {
    case HudLayout::stretched: layout = 2; break;
    case HudLayout::edges: layout = 1; break;
    case HudLayout::centered: layout = 0; break;
  }
  // Stretch is reported as off while the start menu is up, even if the setting says stretch.
  qstl::widescreen::set_mode(setting == AspectRatio::stretch && !s.start_menu_active, layout, max_hud);
}

// A zero side is ignored: it would divide by zero, and the last good aspect stays in use. Going
// from 1280x960 to 640x480 keeps the ratio, so nothing is applied again.
void set_window_aspect(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  State& s = state();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  if (aspect == s.window_aspect) return;
  s.window_aspect = aspect;
  if (s.initialized) apply_aspect();
}

namespace {

// Whether the window is one on a screen: the off-screen and dummy video
// drivers give a window of their own fixed size that nobody sees, which
// says nothing of the size the next window on a display should have.
bool window_on_screen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

}  // namespace

// The native size drives the aspect, while the other size pair is what gets remembered. The aspect
// is updated before the early returns, so it also follows fullscreen changes, whose size must not
// replace the windowed one.
void window_resized(const VesperEvent& event) {
  VesperWindowSize size;
  std::memcpy(&size, event.payload, sizeof size);
  set_window_aspect(static_cast<uint32_t>(size.native_width), static_cast<uint32_t>(size.native_height));
  Settings& settings = qstl::settings();
  if (vesper::window::get_window_flags() || size.width == 0 || size.height == 0) return;
  if (!window_on_screen()) return;
  // If either dimension has a layer over it, neither is stored, so the pair stays consistent.
  if (settings.video.windowWidth.layer() != nullptr || settings.video.windowHeight.layer() != nullptr) {
    return;
  }
  settings.video.windowWidth.set(size.width);
  settings.video.windowHeight.set(size.height);
}

float refresh_rate() { return state().refresh; }

// Reads the rate again and raises the generation on a real difference; refresh_rate() returns the
// stored value without asking the display.
float refresh_display() {
  State& s = state();
  const float rate = read_refresh_rate();
  if (rate != s.refresh) {
    s.refresh = rate;
    ++s.generation;
  }
  return rate;
}

uint32_t display_generation() { return state().generation; }

void set_start_menu_active(bool active) {
  State& s = state();
  if (active == s.start_menu_active) return;
  s.start_menu_active = active;
  apply_settings();
}

// Compares the reduced counts, so going from 4 to 8 sends nothing to the runtime: both mean 4.
bool apply_msaa_live(int32_t count) {
  State& s = state();
  if (!s.initialized) return false;
  const int samples = sample_count_for(count);
  if (samples == s.applied_samples) return count > 3;
  s.applied_samples = samples;
  return vesper::set_sample_count(static_cast<uint32_t>(samples));
}

// Changes just the setting; the subscription made in init then switches the window. A locked
// setting is left alone.
void toggle_fullscreen() {
  auto& fullscreen = qstl::settings().video.fullscreen;
  if (fullscreen.is_locked()) return;
  fullscreen.set(!fullscreen.get());
}

void reset_window() {
  Settings& settings = qstl::settings();
  settings.video.fullscreen.set(false);
  // Called directly as well, because the subscription exists only after init. Fullscreen is left
  // before the size is set.
  vesper::window::set_fullscreen(false);
  // A maximised window takes a size only once restored.
  if (SDL_Window* window = vesper::window::get_sdl_window(); window != nullptr) SDL_RestoreWindow(window);
  vesper::window::set_window_size(1280, 960);
  vesper::window::center_window();
  settings.video.windowWidth.reset();
  settings.video.windowHeight.reset();
}

namespace testing {
// With the state back at its defaults, initialized is false and init runs in full again.
void reset() {
  State& s = state();
  s.connections.clear();
  s = State{};
}
int applied_samples() { return state().applied_samples; }
}  // namespace testing

}  // namespace qstl::video
