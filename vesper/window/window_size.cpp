// Window sizes: the framebuffer rules (aspect override, internal
// resolution, fit to the video mode) and the deferred size refresh.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "core/core_log.h"
#include "vesper/gpu/gpu.h"
#include "vesper/vi/vi.h"
#include "vesper/window.h"
#include "window/window_state.h"

namespace vesper::window {
namespace {

// Works out how large the window and its framebuffer should be, and passes changes on to the
// renderer and the GPU layer. The sizing helpers are plain arithmetic on their arguments, while
// the rest reads or writes the shared WindowState. get_window_size asks SDL for the current sizes
// and runs them through framebuffer_size; refresh_window_size compares the result with the cached
// copy and acts only on a difference. The setters store an option and request a resize, so a new
// value shows in the cached size only once a refresh has run.
constexpr core::LogModule kLog{"vesper::window"};

int32_t at_least_one(long value) { return static_cast<int32_t>(std::max(value, 1L)); }

// Decides whether a refresh does anything, so a field left out of this comparison could change
// without the GPU layer being told.
bool same(const VesperWindowSize& a, const VesperWindowSize& b) {
  return a.width == b.width && a.height == b.height &&
         a.framebuffer_width == b.framebuffer_width &&
         a.framebuffer_height == b.framebuffer_height && a.native_width == b.native_width &&
         a.native_height == b.native_height && a.scale == b.scale;
}

}  // namespace

// Zero in either dimension selects the default for both; otherwise each is raised to its minimum
// separately, so 800x300 becomes 800x480.
Size initial_window_size(int32_t width, int32_t height) {
  if (width == 0 || height == 0) return {1280, 960};
  return {std::max(width, 640), std::max(height, 480)};
}

// Only ever shrinks: 1920x1080 within 1280x960 gives 1280x720. The 64-bit products keep large
// sizes from overflowing, and a side that would round down to 0 becomes 1.
Size fit_within(Size size, Size bounds) {
  if (bounds.width <= 0 || bounds.height <= 0 || size.width <= 0 || size.height <= 0) return size;
  if (size.width <= bounds.width && size.height <= bounds.height) return size;
  // Compare w / h with the bounds' aspect in integers: the tighter side sets the scale.
  const int64_t w = size.width, h = size.height, bw = bounds.width, bh = bounds.height;
  if (w * bh >= h * bw) {
    return {bounds.width, at_least_one(static_cast<long>(h * bw / w))};
  }
  return {at_least_one(static_cast<long>(w * bh / h)), bounds.height};
}

// Keeps one side and cuts the other, so the result stays inside the given size: 1920x1080 at 4:3
// becomes 1440x1080.
Size fit_aspect(Size size, float aspect) {
  const int32_t w = size.width, h = size.height;
  if (w <= 0 || h <= 0 || aspect <= 0) return {std::max(w, 1), std::max(h, 1)};
  if (static_cast<float>(w) / static_cast<float>(h) > aspect) {
    return {at_least_one(std::lroundf(aspect * static_cast<float>(h))), h};
  }
  return {w, at_least_one(std::lroundf(static_cast<float>(w) / aspect))};
}

// Scales the size, then widens or heightens it to reach the aspect, so the scaled box is covered
// rather than cropped. 640x480 at scale 2 and 16:9 keeps the height of 960 and gets a width of
// 1707.
Size fit_scaled(Size size, float scale, float aspect) {
  const int32_t w = size.width, h = size.height;
  if (w <= 0 || h <= 0 || scale <= 0 || aspect <= 0) return {std::max(w, 1), std::max(h, 1)};
  const long sw = std::lroundf(scale * static_cast<float>(w));
  const long sh = std::lroundf(scale * static_cast<float>(h));
  if (aspect >= static_cast<float>(w) / static_cast<float>(h)) {
    const int32_t hh = at_least_one(sh);
    return {at_least_one(std::lroundf(aspect * static_cast<float>(hh))), hh};
  }
  const int32_t ww = at_least_one(sw);
  return {ww, at_least_one(std::lroundf(static_cast<float>(ww) / aspect))};
}

Size framebuffer_size(Size native, float aspect_override, float internal_resolution,
                      bool fit_to_video_mode, Size video_mode) {
  Size fb = native;
  if (aspect_override > 0) {
    // An internal resolution multiplies the video mode, not the window, so the window's pixel size
    // then has no effect on this result.
    fb = internal_resolution > 0 ? fit_scaled(video_mode, internal_resolution, aspect_override)
                                 : fit_aspect(native, aspect_override);
  } else if (internal_resolution > 0) {
    const float native_aspect =
        static_cast<float>(native.width) / static_cast<float>(std::max(native.height, 1));
    fb = fit_scaled(video_mode, internal_resolution, native_aspect);
  }
  // Runs last, so it also trims a size made by the aspect override: 1707x960 with a 640x480 mode
  // ends as 1280x960. The zero checks guard the division.
  if (fit_to_video_mode && video_mode.width != 0 && video_mode.height != 0) {
    fb = fit_aspect(fb, static_cast<float>(video_mode.width) / static_cast<float>(video_mode.height));
  }
  return fb;
}

VesperWindowSize get_window_size() {
  VesperWindowSize size{};
  WindowState& s = state();
  if (s.window == nullptr) return size;
  if (!SDL_GetWindowSize(s.window, &size.width, &size.height)) {
    kLog.fatal("Failed to get window size: {}", SDL_GetError());
  }
  if (!SDL_GetWindowSizeInPixels(s.window, &size.native_width, &size.native_height)) {
    kLog.fatal("Failed to get window size in pixels: {}", SDL_GetError());
  }
  uint32_t video_width = 0, video_height = 0;
  vi::get_video_size(video_width, video_height);
  const Size video{static_cast<int32_t>(video_width), static_cast<int32_t>(video_height)};
  const Size fb = framebuffer_size({size.native_width, size.native_height}, s.aspect_override,
                                   s.internal_resolution, s.fit_to_video_mode, video);
  size.framebuffer_width = fb.width;
  size.framebuffer_height = fb.height;
  size.scale = SDL_GetWindowDisplayScale(s.window);
  return size;
}

void refresh_window_size() {
  WindowState& s = state();
  const VesperWindowSize size = get_window_size();
  if (same(size, s.cached_size)) return;
  // A cached scale of zero means no real size has been stored yet, so the first refresh logs no
  // change.
  if (size.scale != s.cached_size.scale && s.cached_size.scale > 0) {
    kLog.info("Display scale changed to {}", size.scale);
  }
  s.cached_size = size;
  if (s.renderer != nullptr) {
    SDL_SetRenderLogicalPresentation(s.renderer, size.native_width, size.native_height,
                                     SDL_LOGICAL_PRESENTATION_DISABLED);
    // Lets renderer coordinates stay in display-scaled units: at scale 2, a point at x = 100 lands
    // on pixel 200.
    SDL_SetRenderScale(s.renderer, size.scale, size.scale);
  }
  gpu::resize(static_cast<uint32_t>(size.framebuffer_width),
              static_cast<uint32_t>(size.framebuffer_height),
              static_cast<uint32_t>(size.native_width), static_cast<uint32_t>(size.native_height),
              false);
}

// Returns the copy from the last refresh without asking SDL.
VesperWindowSize cached_window_size() { return state().cached_size; }

void set_fit_to_video_mode(bool fit) {
  if (state().fit_to_video_mode == fit) return;
  state().fit_to_video_mode = fit;
  request_resize();
}

void set_aspect_override(float aspect) {
  if (state().aspect_override == aspect) return;
  state().aspect_override = aspect;
  request_resize();
}

void set_internal_resolution(float factor) {
  // Clamped before the comparison, so a negative factor counts as 0 (off) and requests no resize
  // when it is already off.
  if (factor < 0) factor = 0;
  if (state().internal_resolution == factor) return;
  state().internal_resolution = factor;
  request_resize();
}

}  // namespace vesper::window
