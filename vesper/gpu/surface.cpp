// The window surface and the render targets that follow it: creation,
// release, reconfiguration, resizing, and the graphics setters.
#include <SDL3/SDL.h>

#include "core/core_log.h"
#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gpu/gpu_state.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/gpu/choices.h"
#include "vesper/vesper.h"
#include "vesper/window.h"

namespace vesper::gpu {
namespace {

// Keeps the window surface and its render targets in step, all held in the shared GpuState.
// reconfigure() drives the work: it replaces the surface if needed, takes up a requested sample
// count, then calls resize(), which configures the surface and rebuilds the targets. The sample
// count and vsync setters only record a choice and push a user event, so their effect waits for
// that path. reconfigure() calls resize() with its IdleDeviceLock still held, so that lock has to
// tolerate nesting.
constexpr core::LogModule kLog{"vesper::gpu"};

}  // namespace

void set_surface(WGPUSurface surface) {
  GpuState& s = state();
  // The width is nonzero only after resize() has configured the surface, so a surface that was
  // never configured is not unconfigured.
  if (s.surface && s.surface_width != 0) wgpuSurfaceUnconfigure(s.surface.get());
  s.surface.reset(surface);
  s.surface_alive.store(surface != nullptr);
  // resize() refuses zero sizes, so a zero here can never match and the next resize configures the
  // new surface even if the window kept its size.
  s.surface_width = s.surface_height = 0;
}

void drop_surface() { set_surface(nullptr); }

bool create_surface() {
  GpuState& s = state();
  SDL_Window* window = window::get_sdl_window();
  if (window == nullptr) {
    kLog.error("Failed to create surface: no window");
    return false;
  }
  // The old surface goes before its successor is made for the same window, so the failure returns
  // below leave no surface behind.
  drop_surface();
  if (!window::has_native_windows()) {
    // Expected with the off-screen and dummy video drivers: only the Null
    // back end runs there, off screen.
    kLog.debug("No window surface with the '{}' video driver", SDL_GetCurrentVideoDriver());
    return false;
  }
  // A new surface is configured at the next resize.
  set_surface(surface_from_window(s.instance.get(), window, "Surface"));
  if (!s.surface) {
    kLog.error("Failed to create surface");
    return false;
  }
  return true;
}

void release_surface() {
  gfx::IdleDeviceLock lock;
  drop_surface();
}

// Off-screen rendering counts as having a surface, although no handle exists.
bool has_surface() { return state().surface_alive.load() || state().offscreen; }

bool reconfigure(bool new_surface) {
  gfx::IdleDeviceLock lock;
  GpuState& s = state();
  // Returns up to the exchange below leave pending_samples untouched, so a requested sample count
  // survives until a later call.
  if (!s.instance || !s.device) return false;
  if (!window::is_presentable()) {
    drop_surface();
    return false;
  }
  if ((new_surface || !s.surface) && !s.offscreen && !create_surface()) return false;
  // Without an SDL window, the last configured size stands in for both sizes; if that is zero, the
  // result is false.
  uint32_t fb_w = s.surface_width, fb_h = s.surface_height;
  uint32_t native_w = s.surface_width, native_h = s.surface_height;
  if (window::get_sdl_window() != nullptr) {
    const VesperWindowSize size = window::get_window_size();
    fb_w = static_cast<uint32_t>(size.framebuffer_width);
    fb_h = static_cast<uint32_t>(size.framebuffer_height);
    native_w = static_cast<uint32_t>(size.native_width);
    native_h = static_cast<uint32_t>(size.native_height);
  }
  // Reading and clearing in one atomic step means a request stored meanwhile is either taken now
  // or kept for the next call; 0 means no request.
  const uint32_t pending = s.pending_samples.exchange(0);
  if (pending != 0 && pending != s.sample_count) {
    kLog.info("MSAA {}x -> {}x", s.sample_count, pending);
    s.sample_count = pending;
    gfx::invalidate_targets();
    // The normals target is single-sampled, so going from 1x to 4x drops it. Going back to 1x does
    // not restore it; ensure_scene_normals() must be called again.
    if (pending >= 2 && s.scene_normals_present) {
      s.normals.release();
      s.scene_normals_present = false;
    }
  }
  if (fb_w != 0 && fb_h != 0) {
    // Forced, because a new sample count or present mode needs a rebuild even when the size is
    // unchanged.
    resize(fb_w, fb_h, native_w, native_h, true);
    return true;
  }
  return false;
}

// The native size configures the surface, while the framebuffer size sets the render targets; the
// two may differ.
void resize(uint32_t fb_w, uint32_t fb_h, uint32_t native_w, uint32_t native_h, bool force) {
  GpuState& s = state();
  if ((!s.surface && !s.offscreen) || !s.device || fb_w == 0 || fb_h == 0 || native_w == 0 ||
      native_h == 0) {
    return;
  }
  gfx::IdleDeviceLock lock;
  const bool same = native_w == s.surface_width && native_h == s.surface_height &&
                    fb_w == s.color.width && fb_h == s.color.height;
  if (same && !force) return;
  // A forced call at the same size skips this; reconfigure() has already invalidated the targets
  // if the sample count changed.
  if (!same) {
    gfx::invalidate_targets();
  }
  s.surface_width = native_w;
  s.surface_height = native_h;
  // Working on a copy leaves the template without a size, while a present mode set by set_vsync()
  // is picked up here.
  WGPUSurfaceConfiguration config = s.surface_template;
  config.width = native_w;
  config.height = native_h;
  if (s.surface) wgpuSurfaceConfigure(s.surface.get(), &config);
  const auto format = s.surface_template.format;
  s.color = create_color_target(fb_w, fb_h, format, s.sample_count);
  // Goes up once per rebuild, so a changed render_target_generation() tells that earlier target
  // references are out of date.
  ++s.generation;
  s.resolve = create_color_target(fb_w, fb_h, format, 1);
  s.depth = create_depth_target(fb_w, fb_h, s.sample_count);
  if (s.scene_normals_present) s.normals = create_normals_target(fb_w, fb_h);
}

RenderTargetRef resolved_target() {
  const GpuState& s = state();
  // At one sample the colour target already holds the final image, and the resolve target is not
  // used here.
  return s.sample_count > 1 ? s.resolve.ref() : s.color.ref();
}
RenderTargetRef color_target() { return state().color.ref(); }
RenderTargetRef depth_target() { return state().depth.ref(); }
RenderTargetRef normals_target() {
  return state().scene_normals_present ? state().normals.ref() : RenderTargetRef{};
}
uint32_t render_target_generation() { return state().generation; }
uint32_t sample_count() { return state().sample_count; }
uint16_t max_anisotropy() { return state().max_anisotropy; }
uint32_t surface_format() { return state().surface_template.format; }
uint32_t surface_width() { return state().surface_width; }
uint32_t surface_height() { return state().surface_height; }
uint32_t present_mode() { return state().surface_template.presentMode; }
WGPUSurfaceImpl* surface() { return state().surface.get(); }

}  // namespace vesper::gpu

namespace vesper::gfx {

bool ensure_scene_normals() {
  gpu::GpuState& s = gpu::state();
  if (s.scene_normals_present) return true;
  // A colour width of 0 means resize() has not built the targets yet, so there is no size to copy.
  if (!s.caps.core_features || s.sample_count != 1 || !s.device || s.color.width == 0) return false;
  s.normals = gpu::create_normals_target(s.color.width, s.color.height);
  s.scene_normals_present = true;
  return true;
}

}  // namespace vesper::gfx

namespace vesper {

// The result compares against the active count, not a waiting request. With 1x active and 4x
// waiting, asking for 1 returns false but still replaces the 4, and reconfigure() then changes
// nothing.
bool set_sample_count(uint32_t samples) {
  gpu::GpuState& s = gpu::state();
  const uint32_t count = gpu::clamp_sample_count(samples);
  s.pending_samples.store(count);
  window::push_user_event(1);
  return s.device && count != s.sample_count;
}

void set_vsync(bool vsync) {
  gpu::GpuState& s = gpu::state();
  s.vsync.store(vsync ? 1 : 0);
  // The cast relies on WGPUPresentMode being stored in 32 bits. The chosen mode reaches the
  // surface when resize() next configures it.
  s.surface_template.presentMode = static_cast<WGPUPresentMode>(gpu::choose_present_mode(
      reinterpret_cast<const uint32_t*>(s.present_modes.data()), s.present_modes.size(), vsync,
      s.backend_type == WGPUBackendType_Metal));
  window::push_user_event(1);
}

void set_max_anisotropy(uint16_t anisotropy) {
  const uint16_t value = gpu::clamp_anisotropy(anisotropy);
  // Compared after clamping, so a request that clamps to the current value does not signal a
  // texture change.
  if (value == gpu::state().max_anisotropy) return;
  gpu::state().max_anisotropy = value;
  gfx::note_texture_change();
}

// Values other than 1 are stored as 0, so passing 2 selects mode 0.
void set_resampler(uint32_t mode) { gpu::state().resampler.store(mode == 1 ? 1 : 0); }
uint32_t get_resampler() { return gpu::state().resampler.load(); }

}  // namespace vesper
