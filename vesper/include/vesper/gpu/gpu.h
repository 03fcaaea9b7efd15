// The graphics device: WebGPU instance, adapter, device and queue for one
// back end, the surface on the game window and the render targets the game
// image is drawn into. Bring-up, reconfiguration, resizing, the setters and
// shutdown run on the main thread; everything that replaces the surface or
// the targets first waits until the render worker is idle.
#pragma once

#include <cstdint>

struct WGPUInstanceImpl;
struct WGPUAdapterImpl;
struct WGPUDeviceImpl;
struct WGPUQueueImpl;
struct WGPUSurfaceImpl;
struct WGPUTextureImpl;
struct WGPUTextureViewImpl;
struct WGPUSamplerImpl;
struct SDL_Window;

namespace vesper::gpu {

// A render target as the renderer and the present passes see it; the
// handles stay owned by the device layer.
struct RenderTargetRef {
  WGPUTextureImpl* texture = nullptr;
  WGPUTextureViewImpl* view = nullptr;
  WGPUSamplerImpl* sampler = nullptr;  // null for the scene-normals target
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;  // WGPUTextureFormat
  uint32_t sample_count = 1;
};

// Brings up instance (once), surface, adapter and device for one back end.
// False (after error lines) leaves no usable device; never aborts.
bool initialize(uint32_t backend, bool allow_cpu_adapter);
// Releases everything: pipelines, targets, queue, surface, device, adapter,
// instance, in that order.
void shutdown();
// Releases the current surface and creates a new one on the window.
bool create_surface();
// Waits until the render worker is idle, then releases the surface.
void release_surface();
bool has_surface();
// Re-creates the surface when asked or absent, applies a pending sample
// count and re-creates the targets for the current window sizes.
bool reconfigure(bool new_surface);
// Configures the surface (native size) and the targets (framebuffer size).
void resize(uint32_t framebuffer_width, uint32_t framebuffer_height, uint32_t native_width,
            uint32_t native_height, bool force);

// The game image: the resolve target when multisampling, else the colour
// target.
RenderTargetRef resolved_target();
RenderTargetRef color_target();
RenderTargetRef depth_target();
// The scene-normals target; empty while it is not enabled.
RenderTargetRef normals_target();
// Incremented whenever the colour target is re-created.
uint32_t render_target_generation();
uint32_t sample_count();
uint16_t max_anisotropy();
// The surface format and the size the surface was last configured with.
uint32_t surface_format();
uint32_t surface_width();
uint32_t surface_height();
uint32_t present_mode();

// The adapter's WebGPU back-end type (WGPUBackendType) of the last bring-up.
uint32_t adapter_backend_type();
// Device capability flags, set at bring-up.
struct Capabilities {
  bool core_features = false;
  bool dual_source_blending = false;
  bool bc_compression = false;
  bool astc_compression = false;
  bool texture_component_swizzle = false;
  // Dawn serialises device use across threads itself.
  bool implicit_synchronization = false;
};
Capabilities capabilities();

WGPUInstanceImpl* instance();
WGPUDeviceImpl* device();
WGPUQueueImpl* queue();
WGPUSurfaceImpl* surface();

// A WebGPU surface for the window's native handle (X11 or Wayland) with the
// label; null on failure.
WGPUSurfaceImpl* surface_from_window(WGPUInstanceImpl* instance, SDL_Window* window,
                                     const char* label);

}  // namespace vesper::gpu

namespace vesper::gfx {
// Creates the scene-normals target on first use when the device has core
// features and the sample count is 1; whether it exists afterwards.
bool ensure_scene_normals();
}  // namespace vesper::gfx
