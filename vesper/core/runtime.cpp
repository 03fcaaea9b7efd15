// The runtime's start-up, shutdown and run-time setters.
#include <SDL3/SDL.h>

#include <string>

#include "core/core_log.h"
#include "core/runtime_state.h"
#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "vx/fifo/fifo.h"
#include "vesper/gpu/gpu.h"
#include "vesper/thread_settings.h"
#include "vesper/ui/imgui.h"
#include "vesper/ui/rml.h"
#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"
#include "vesper/window.h"
#include "window/controller_hooks.h"

namespace vesper {
namespace {

// Starts and stops the runtime around one process-wide state and provides the setters that change
// it while it runs. Start-up copies the host's configuration, fills in defaults, then tries back
// ends until a window and a device both succeed; the graphics, FIFO and UI layers are set up after
// that. Shutdown begins with the FIFO and ends with the window. The back end that worked is
// written into the configuration copy, where get_backend reads it.
constexpr uint32_t kFallbackBackends[] = {kVesperBackendD3D12, kVesperBackendVulkan,
                                          kVesperBackendD3D11, kVesperBackendNull};

// The strings are owned by the runtime for the rest of the process.
const char* duplicate(const char* text) { return SDL_strdup(text); }

const char* per_user_folder(const char* app_name) {
  const char* folder = SDL_GetPrefPath(nullptr, app_name);
  // SDL_GetPrefPath returns an allocated string that the caller owns, so the fallback is allocated
  // as well and both results have the same ownership.
  return folder != nullptr ? folder : duplicate("");
}

void apply_defaults(VesperConfig& c) {
  // The name is settled first because per_user_folder needs it for the two paths below. Copying
  // the strings lets the host release its own after start-up.
  c.appName = duplicate(c.appName != nullptr ? c.appName : "Vesper");
  c.configPath = c.configPath != nullptr ? duplicate(c.configPath) : per_user_folder(c.appName);
  c.dataPath = c.dataPath != nullptr ? duplicate(c.dataPath) : per_user_folder(c.appName);
  // This string belongs to SDL and may be null, hence the copy and the empty fallback.
  const char* base = SDL_GetBasePath();
  c.resourcePath = duplicate(c.resourcePath != nullptr ? c.resourcePath : (base != nullptr ? base : ""));
  if (c.msaa == 0) c.msaa = 1;
  if (c.maxTextureAnisotropy == 0) c.maxTextureAnisotropy = 16;
}

// Window, then device; a back end whose device fails gets its window
// destroyed. A window whose creation failed needs no destroying.
bool try_backend(uint32_t backend, bool allow_cpu_adapter) {
  if (!window::create_window(backend)) return false;
  if (gpu::initialize(backend, allow_cpu_adapter)) return true;
  window::destroy_window();
  return false;
}

uint32_t choose_backend(const VesperConfig& c) {
  // A requested back end that fails is not fatal: the fallback list follows, in array order, and
  // tries the same one again if it is listed.
  if (c.desiredBackend != kVesperBackendAuto && try_backend(c.desiredBackend, c.allowCpuAdapter)) {
    return c.desiredBackend;
  }
  for (uint32_t backend : kFallbackBackends) {
    if (try_backend(backend, c.allowCpuAdapter)) return backend;
  }
  // No return follows, so this relies on fatal not coming back.
  core::kLog.fatal("Error creating window: {}", SDL_GetError());
}

VesperInfo initialize_unguarded(const VesperConfig* host_config) {
  core::RuntimeState& r = core::runtime();
  // The pointer is read without a check, so the host must pass a configuration.
  r.config = *host_config;
  VesperConfig& c = r.config;
  // Sink and level are set before the first log line, so that even this one goes where the host
  // wants it.
  set_log_callback(c.logCallback);
  set_log_level(c.logLevel);
  core::kLog.info("Vesper initializing");
  log_system_info();
  apply_defaults(c);

  if (!window::initialize()) core::kLog.fatal("Error initializing window");
  // Reserves two consecutive event numbers; SDL returns 0 when none are left.
  const uint32_t base = SDL_RegisterEvents(2);
  if (base == 0) core::kLog.fatal("Failed to allocate user events: {}", SDL_GetError());
  window::set_user_event_base(base);
  if (!window::add_event_watch()) core::kLog.fatal("Error initializing SDL event watch");

  const uint32_t chosen = choose_backend(c);
  // Asks the adapter actually obtained, not the back end requested. Only the null type gets an SDL
  // renderer.
  if (gpu::adapter_backend_type() == WGPUBackendType_Null && !window::create_renderer()) {
    core::kLog.fatal("Failed to initialize SDL renderer: {}", SDL_GetError());
  }
  if (!c.startHidden) window::show();
  apply_thread_settings({"Main thread", 1, 1});

  gfx::initialize();
  vx::fifo::init(c.decodeFifoInline ? vx::fifo::Decoding::kInline : vx::fifo::Decoding::kProcessorThread);
  imgui::initialize();
  const VesperWindowSize size = window::get_window_size();
  core::kLog.info("Using framebuffer size {}x{} scale {}", size.framebuffer_width,
                  size.framebuffer_height, size.scale);
  // Runs before initialized is set, so a shutdown call from inside this callback would do nothing.
  if (c.windowSizeCallback != nullptr) c.windowSizeCallback(&size);
  imgui::initialize_backends();
  rmlui::initialize(size);

  r.first_update = true;
  r.initialized = true;
  // Replaces the host's request, which may have been automatic, with the back end in use.
  c.desiredBackend = chosen;
  return VesperInfo{chosen, c.configPath, c.dataPath, window::get_sdl_window(), size};
}

void shutdown_unguarded() {
  core::RuntimeState& r = core::runtime();
  // Makes a second call, or one without a completed start-up, harmless.
  if (!r.initialized) return;
  // The FIFO stops and the graphics work drains before the UI, graphics and device layers are torn
  // down.
  vx::fifo::shutdown();
  gfx::wait_idle();
  rmlui::shutdown();
  imgui::shutdown();
  gfx::shutdown();
  gpu::shutdown();
  window::controller_hooks::shutdown();
  window::shutdown();
  // Returns the flags to their initial values for a later start-up; the configuration and
  // async_pipelines keep theirs.
  r.initialized = false;
  r.first_update = false;
  r.frame_open = false;
  r.presents_in_flight.store(0);
  r.pending_viewport_mode.store(-1);
}

}  // namespace

namespace core {

RuntimeState& runtime() {
  static RuntimeState* r = new RuntimeState();  // never destroyed
  return *r;
}

}  // namespace core

// No exception may leave start-up or shutdown: noexcept turns one into
// std::terminate.
VesperInfo initialize(const VesperConfig* config) noexcept { return initialize_unguarded(config); }
void shutdown() noexcept { shutdown_unguarded(); }

const VesperConfig& config() { return core::runtime().config; }
uint32_t get_backend() { return core::runtime().config.desiredBackend; }

const uint32_t* get_fallback_backends(uint32_t* count) {
  if (count != nullptr) *count = static_cast<uint32_t>(std::size(kFallbackBackends));
  return kFallbackBackends;
}

// Does not probe the machine: the result is the fixed fallback list.
const uint32_t* get_available_backends(uint32_t* count) { return get_fallback_backends(count); }

void set_pause_on_focus_lost(bool pause) { core::runtime().config.pauseOnFocusLost = pause; }

bool set_background_input(bool allow) {
  // Stored even if SDL refuses the hint; the return value reports only the hint.
  core::runtime().config.allowBackgroundInput = allow;
  return SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, allow ? "1" : "0");
}

void set_async_pipelines(bool async) { core::runtime().async_pipelines.store(async); }
bool async_pipelines() { return core::runtime().async_pipelines.load(); }

// Takes effect at the next update. Of several calls before it the last wins, and -1 withdraws a
// pending change because it marks an empty slot.
void set_viewport_mode(int32_t mode) { core::runtime().pending_viewport_mode.store(mode); }

void set_aspect_ratio(int32_t width, int32_t height) {
  // A side below 1 clears the override, as 0.0f does in clear_aspect_ratio. Both sides are
  // converted first, since 16 / 9 in integers would give 1.
  window::set_aspect_override(width < 1 || height < 1
                                  ? 0.0f
                                  : static_cast<float>(width) / static_cast<float>(height));
}

void clear_aspect_ratio() { window::set_aspect_override(0.0f); }
void set_internal_resolution(float factor) { window::set_internal_resolution(factor); }

}  // namespace vesper
