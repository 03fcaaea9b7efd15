// The host's per-frame entry points: event poll, frame begin and end, the
// hold-frame path and the presents-in-flight counter.
#include <memory>

#include "core/core_log.h"
#include "core/runtime_state.h"
#include "gfx/frame/frame.h"
#include "gfx/pass/recorder.h"
#include "gpu/present_frame.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/ui/imgui.h"
#include "vesper/ui/rml.h"
#include "vesper/vesper.h"
#include "vesper/window.h"
#include "vx/fifo/fifo.h"
#include "vx/state.h"
#include "window/controller_hooks.h"

namespace vesper {
namespace {

const VesperEvent* update_unguarded() {
  core::RuntimeState& r = core::runtime();
  if (r.first_update) {
    r.first_update = false;
    window::controller_hooks::init_input_subsystems();
  }
  const int32_t mode = r.pending_viewport_mode.exchange(-1);
  if (mode != -1) {
    r.viewport_mode = mode;
    // The processor reads the mode while it decodes; it has drained the
    // last frame's commands before the next update runs.
    vx::state().viewport_mode = static_cast<uint32_t>(mode);
    window::set_fit_to_video_mode(mode == 0);
  }
  return window::poll_events();
}

void end_frame_unguarded(bool present, bool draw_picture) {
  core::RuntimeState& r = core::runtime();
  if (!r.frame_open) {
    // Closing a frame that was never opened would hand the render worker a
    // staging buffer it does not own.
    core::kLog.warn("end_frame: no frame is open");
    return;
  }
  r.frame_open = false;
  vx::fifo::publish();
  vx::fifo::end_frame();
  gfx::texture_end_frame();
  gfx::finish(draw_picture);
  imgui::DrawData draw_data = imgui::end_frame();

  const gpu::RenderTargetRef image = gpu::resolved_target();
  const uint32_t W = gpu::surface_width(), H = gpu::surface_height();
  const gpu::Viewport box = gpu::letterbox(W, H, image.width, image.height);
  rmlui::Layer layer;
  // Only a presented frame shows the UI: one rendered but not shown draws
  // no layer, and the UI's picture stays the one last on the screen.
  if (present && rmlui::is_active()) layer = rmlui::render_layer(W, H, box);
  if (present) r.presents_in_flight.fetch_add(1);

  auto frame = std::make_shared<gpu::PresentFrame>();
  frame->present = present;
  frame->layer.reset(layer.bind_group);
  frame->overlay = layer.overlay;
  frame->letterbox = box;
  frame->draw_data = std::move(draw_data);
  gfx::end_frame([frame](WGPUCommandEncoder encoder, gfx::detail::PostSubmitList& callbacks) {
    gpu::run_present(*frame, encoder, callbacks);
    if (frame->present) core::runtime().presents_in_flight.fetch_sub(1);
    // The layer, views and draw data go with the last reference.
    frame->layer.reset();
    frame->draw_data.reset();
  });
}

}  // namespace

const VesperEvent* update() noexcept { return update_unguarded(); }

bool begin_frame() {
  core::RuntimeState& r = core::runtime();
  if (!window::is_presentable()) {
    gpu::release_surface();
    return false;
  }
  if (window::is_paused()) return false;
  if (!gpu::has_surface() && (!gpu::reconfigure(true) || !gpu::has_surface())) return false;
  imgui::new_frame(window::get_window_size());
  if (!gfx::begin_frame()) {
    imgui::cancel_frame();
    return false;
  }
  vx::fifo::begin_frame();
  r.frame_open = true;
  return true;
}

void end_frame(bool present) noexcept { end_frame_unguarded(present, true); }

void end_unseen_frame() noexcept { end_frame_unguarded(false, false); }

bool hold_frame() {
  vx::fifo::publish();
  return gfx::preserve_efb_if_idle();
}

bool can_present() { return window::is_presentable() && !window::is_paused(); }

int presents_in_flight() { return core::runtime().presents_in_flight.load(); }

}  // namespace vesper
