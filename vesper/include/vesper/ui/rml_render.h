// The UI layer's WebGPU render back end: draws a document draw list
// (coloured and textured triangles with scissor rectangles) into a
// window-sized layer texture, premultiplied, and hands the layer out as a
// bind group of the present copy layout. Main thread; the GPU work runs on
// the render worker.
#pragma once

#include <cstdint>
#include <memory>

#include "rml/draw_list.h"
#include "vesper/ui/rml.h"

struct WGPUTextureImpl;

namespace vesper::rmlui {

class WebGPURenderInterface {
 public:
  WebGPURenderInterface();
  ~WebGPURenderInterface();
  WebGPURenderInterface(const WebGPURenderInterface&) = delete;
  WebGPURenderInterface& operator=(const WebGPURenderInterface&) = delete;

  // Draws the list into a width x height layer cleared to transparent;
  // {null, false} when the list draws nothing or no device exists.
  // Backdrop effects are not drawn, so the layer is always an overlay.
  Layer render(const qstl::rml::DrawList& list, uint32_t width, uint32_t height);
  // The layer texture of the last render (RGBA8, premultiplied alpha).
  WGPUTextureImpl* layer_texture() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vesper::rmlui
