// The RmlUi layer of the runtime as start-up, frames and shutdown call it.
// The UI foundation installs the back end (the document engine drawn by the
// WebGPU render interface); without one, or on the Null back end,
// initialize creates no context, so is_active stays false and the present
// closure composes the game image and ImGui only. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "vesper/gpu/present.h"
#include "vesper/vesper.h"

struct WGPUBindGroupImpl;

namespace vesper::rmlui {

// The letterbox rectangle of the game image on the surface.
using Viewport = gpu::Viewport;

// What one frame's UI layer produced: a bind group of the layer texture
// (sampler at binding 0, view at binding 1, one reference owned by the
// receiver) or null, and whether it is a transparent overlay.
struct Layer {
  WGPUBindGroupImpl* bind_group = nullptr;
  bool overlay = false;
};

// A UI back end drawing documents into a window-sized layer.
class Backend {
 public:
  virtual ~Backend();
  virtual Layer render_layer(uint32_t surface_width, uint32_t surface_height,
                             const Viewport& letterbox) = 0;
  virtual void process_event(const void* sdl_event) = 0;
  virtual void resize(const VesperWindowSize& size) = 0;
  // Creates the document context once the back end runs; false when it
  // cannot be made.
  virtual bool create_context() = 0;
};

// Installs the factory that initialize uses to create the back end; null
// keeps the layer without a context.
using BackendFactory = std::unique_ptr<Backend> (*)(const VesperWindowSize& size);
void set_backend_factory(BackendFactory factory);

// Starts the back end at the framebuffer size, then its context; a factory
// that returns null is fatal ("Failed to initialize RmlUI Backend!"), a
// context that cannot be made too ("Failed to initialize RmlUI Context!").
void initialize(const VesperWindowSize& size);
// Releases the context; nothing when none exists.
void shutdown();
bool is_active();
// Renders the layer for this frame; {null, false} when nothing was drawn.
Layer render_layer(uint32_t surface_width, uint32_t surface_height, const Viewport& letterbox);
// Feeds an SDL event to the context unless ImGui captures that input.
void process_event(const void* sdl_event);

}  // namespace vesper::rmlui
