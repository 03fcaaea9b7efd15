// The runtime's start-up, shutdown and per-frame entry points.
#include "vesper/vesper.h"

#include <SDL3/SDL.h>
#include <pthread.h>

#include <atomic>
#include <cstring>

#include "core/core_log.h"
#include "vesper/window.h"

namespace vesper {
namespace {

constexpr uint32_t kFallbackBackends[] = {kVesperBackendD3D12, kVesperBackendVulkan,
                                          kVesperBackendD3D11, kVesperBackendNull};

// Program-wide runtime state between initialize and shutdown; main thread
// only except the presents counter.
struct Runtime {
  VesperConfig config{};
  bool first_update = false;
  bool frame_begun = false;
  std::atomic<int> presents_in_flight{0};
};

Runtime& runtime() {
  static Runtime* r = new Runtime();  // lives until exit, never destroyed
  return *r;
}

const char* duplicate(const char* text) { return text != nullptr ? SDL_strdup(text) : nullptr; }

// Brings the graphics device up for a back end on the current window. Only
// the Null back end, which draws through an SDL renderer, exists so far.
bool bring_up_device(uint32_t backend) { return backend == kVesperBackendNull; }

bool try_backend(uint32_t backend) {
  if (!window::create_window(backend)) {
    return false;
  }
  if (!bring_up_device(backend)) {
    window::destroy_window();
    return false;
  }
  return true;
}

}  // namespace

const VesperConfig& config() { return runtime().config; }
uint32_t get_backend() { return runtime().config.desiredBackend; }

VesperInfo initialize(const VesperConfig* host_config) {
  Runtime& r = runtime();
  r.config = *host_config;
  VesperConfig& c = r.config;
  core::log_info("Vesper initializing");

  c.appName = duplicate(c.appName != nullptr ? c.appName : "Vesper");
  c.configPath = c.configPath != nullptr ? duplicate(c.configPath) : SDL_GetPrefPath(nullptr, c.appName);
  c.dataPath = c.dataPath != nullptr ? duplicate(c.dataPath) : SDL_GetPrefPath(nullptr, c.appName);
  c.resourcePath = c.resourcePath != nullptr ? duplicate(c.resourcePath) : duplicate(SDL_GetBasePath());
  if (c.msaa == 0) c.msaa = 1;
  if (c.maxTextureAnisotropy == 0) c.maxTextureAnisotropy = 16;

  if (!window::initialize()) {
    core::log_fatal("Error initializing window");
  }
  const uint32_t base = SDL_RegisterEvents(2);
  if (base == 0) {
    core::log_fatal("Failed to allocate user events: {}", SDL_GetError());
  }
  window::set_user_event_base(base);
  if (!window::add_event_watch()) {
    core::log_fatal("Error initializing SDL event watch");
  }

  uint32_t chosen = kVesperBackendAuto;
  if (c.desiredBackend != kVesperBackendAuto && try_backend(c.desiredBackend)) {
    chosen = c.desiredBackend;
  } else {
    for (uint32_t backend : kFallbackBackends) {
      if (try_backend(backend)) {
        chosen = backend;
        break;
      }
    }
  }
  if (chosen == kVesperBackendAuto) {
    core::log_fatal("Error creating window: {}", SDL_GetError());
  }
  if (chosen == kVesperBackendNull && !window::create_renderer()) {
    core::log_fatal("Failed to initialize SDL renderer: {}", SDL_GetError());
  }
  if (!c.startHidden) {
    window::show_window();
  }
  pthread_setname_np(pthread_self(), "Main thread");

  const VesperWindowSize size = window::get_window_size();
  core::log_info("Using framebuffer size {}x{} scale {}", size.framebuffer_width,
                 size.framebuffer_height, size.scale);
  if (c.windowSizeCallback != nullptr) {
    c.windowSizeCallback(&size);
  }
  r.first_update = true;
  c.desiredBackend = chosen;
  return VesperInfo{chosen, c.configPath, c.dataPath, window::get_sdl_window(), size};
}

void shutdown() {
  window::shutdown();
}

const VesperEvent* update() {
  runtime().first_update = false;
  return window::poll_events();
}

bool begin_frame() {
  Runtime& r = runtime();
  if (r.frame_begun || window::is_paused()) {
    return false;
  }
  r.frame_begun = true;
  return true;
}

void end_frame(bool present) {
  Runtime& r = runtime();
  if (!r.frame_begun) {
    return;
  }
  r.frame_begun = false;
  SDL_Renderer* renderer = window::get_sdl_renderer();
  if (present && renderer != nullptr) {
    r.presents_in_flight.fetch_add(1);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    r.presents_in_flight.fetch_sub(1);
  }
}

bool can_present() { return window::is_presentable() && !runtime().frame_begun; }

int presents_in_flight() { return runtime().presents_in_flight.load(); }

}  // namespace vesper
