// The RmlUi layer's entry points over an installable back end; without one,
// or on the Null back end (nothing is shown), there is no context and the
// layer draws nothing.
#include "vesper/ui/rml.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "core/core_log.h"
#include "vesper/gpu/gpu.h"
#include "vesper/ui/imgui.h"
#include "vesper/webgpu/webgpu.h"
#include "vesper/window.h"

namespace vesper::rmlui {
namespace {

// Forwards free functions to a single back end held in shared state. The factory has to be set
// before initialize, which otherwise returns quietly and leaves no back end; render_layer then
// gives an empty Layer and process_event drops its event. shutdown destroys the back end, and
// initialize can make another, as the factory stays set.
constexpr core::LogModule kLog{"vesper::rmlui"};

struct RmlState {
  BackendFactory factory = nullptr;
  std::unique_ptr<Backend> backend;
};

RmlState& rml_state() {
  // No destructor runs at exit, so a back end still held then is not destroyed.
  static RmlState* s = new RmlState();  // never destroyed
  return *s;
}

bool is_keyboard_event(uint32_t type) {
  // SDL numbers its events in blocks, so this range also takes in text input.
  return type >= SDL_EVENT_KEY_DOWN && type < SDL_EVENT_MOUSE_MOTION;
}

bool is_mouse_event(uint32_t type) {
  return type >= SDL_EVENT_MOUSE_MOTION && type < SDL_EVENT_JOYSTICK_AXIS_MOTION;
}

}  // namespace

Backend::~Backend() = default;

void set_backend_factory(BackendFactory factory) { rml_state().factory = factory; }

void initialize(const VesperWindowSize& size) {
  RmlState& s = rml_state();
  if (s.factory == nullptr || gpu::adapter_backend_type() == WGPUBackendType_Null) return;
  s.backend = s.factory(size);
  if (s.backend == nullptr) {
    kLog.fatal("Failed to initialize RmlUI Backend!");
  }
  if (!s.backend->create_context()) {
    // Dropped before the report, so is_active is already false when fatal runs.
    s.backend.reset();
    kLog.fatal("Failed to initialize RmlUI Context!");
  }
}

void shutdown() { rml_state().backend.reset(); }

bool is_active() { return rml_state().backend != nullptr; }

Layer render_layer(uint32_t surface_width, uint32_t surface_height, const Viewport& letterbox) {
  Backend* backend = rml_state().backend.get();
  if (backend == nullptr) return {};
  // WebGPU textures can't have a zero side: a 0 by 720 surface is passed on as 1 by 720.
  return backend->render_layer(std::max(surface_width, 1u), std::max(surface_height, 1u), letterbox);
}

void process_event(const void* sdl_event) {
  Backend* backend = rml_state().backend.get();
  if (backend == nullptr) return;
  const auto& event = *static_cast<const SDL_Event*>(sdl_event);
  // Input ImGui wants stops here; window events fall in neither range and go on.
  if ((is_keyboard_event(event.type) && imgui::wants_keyboard()) ||
      (is_mouse_event(event.type) && imgui::wants_mouse())) {
    return;
  }
  backend->process_event(sdl_event);
  if (event.type == SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED ||
      event.type == SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED) {
    backend->resize(window::get_window_size());
  }
}

}  // namespace vesper::rmlui
