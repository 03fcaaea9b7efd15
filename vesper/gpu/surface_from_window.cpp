// WebGPU surfaces for SDL windows on X11 and Wayland.
#include <SDL3/SDL.h>

#include <cstring>

#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"

namespace vesper::gpu {

// Makes a WebGPU surface by matching SDL's current video driver, reading that platform's native
// handles from the window properties and chaining them to the descriptor. A null argument, another
// driver or a missing handle gives null, which create_surface() reports as a failure.
WGPUSurfaceImpl* surface_from_window(WGPUInstanceImpl* instance, SDL_Window* window,
                                     const char* label) {
  if (instance == nullptr || window == nullptr) return nullptr;
  const SDL_PropertiesID props = SDL_GetWindowProperties(window);
  const char* driver = SDL_GetCurrentVideoDriver();
  WGPUSurfaceDescriptor descriptor{};
  descriptor.label = str(label);
  // Both structs are declared outside the branches because the descriptor only points to the
  // chosen one, which must stay alive until the create call.
  WGPUSurfaceSourceXlibWindow xlib{};
  WGPUSurfaceSourceWaylandSurface wayland{};
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    xlib.chain.sType = WGPUSType_SurfaceSourceXlibWindow;
    xlib.display = SDL_GetPointerProperty(props, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
    // An X11 window is a numeric ID rather than a pointer, with 0 meaning none.
    xlib.window = static_cast<uint64_t>(SDL_GetNumberProperty(props, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    if (xlib.display == nullptr || xlib.window == 0) return nullptr;
    descriptor.nextInChain = &xlib.chain;
  } else if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
    wayland.chain.sType = WGPUSType_SurfaceSourceWaylandSurface;
    wayland.display = SDL_GetPointerProperty(props, SDL_PROP_WINDOW_WAYLAND_DISPLAY_POINTER, nullptr);
    wayland.surface = SDL_GetPointerProperty(props, SDL_PROP_WINDOW_WAYLAND_SURFACE_POINTER, nullptr);
    if (wayland.display == nullptr || wayland.surface == nullptr) return nullptr;
    descriptor.nextInChain = &wayland.chain;
  } else {
    return nullptr;
  }
  return wgpuInstanceCreateSurface(instance, &descriptor);
}

}  // namespace vesper::gpu
