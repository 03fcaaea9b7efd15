// The UI layer's WebGPU render back end: draws a document draw list
// (coloured and textured triangles with scissor rectangles) into a
// window-sized layer texture, premultiplied, and hands the layer out as a
// bind group of the present copy layout. The layer's passes are recorded
// into the frame being recorded (after its last pass is finished, before
// the frame ends) and drawn by the render worker with the frame's work.
// Game thread.
#pragma once

#include <cstdint>
#include <memory>

#include "rml/draw_list.h"
#include "vesper/gpu/gpu.h"
#include "vesper/ui/rml.h"

struct WGPUTextureImpl;

namespace vesper::rmlui {

inline constexpr uint32_t kPipelineConfigVersion = 3;
inline constexpr uint32_t kProgramDraw = 0, kProgramBlur = 1, kProgramColourMatrix = 2, kProgramShadow = 3,
                          kProgramGradient = 4;
// Under: the source goes behind what the target holds.
inline constexpr uint32_t kBlendPremultipliedOver = 0, kBlendReplace = 1, kBlendUnder = 2;

// The UI pipeline key: a plain 36-byte record, version first; the renderer
// hashes and stores it whole.
struct PipelineConfig {
  uint32_t version = kPipelineConfigVersion;
  uint32_t program = kProgramDraw;
  uint32_t color_format = 0;  // WGPUTextureFormat of the target
  uint32_t blend = kBlendPremultipliedOver;
  uint32_t sample_count = 1;
  uint32_t reserved[4] = {};
};

class WebGPURenderInterface {
 public:
  WebGPURenderInterface();
  ~WebGPURenderInterface();
  WebGPURenderInterface(const WebGPURenderInterface&) = delete;
  WebGPURenderInterface& operator=(const WebGPURenderInterface&) = delete;

  // Records the list's drawing into a width x height layer cleared to
  // transparent; {null, false} when the list draws nothing, no device
  // exists, no frame is recording or the frame's data areas are full. When
  // the list blurs what lies behind it and a game image is given, the layer
  // first draws that image (filtered, opaque) into the letterbox rectangle
  // and is a complete picture (overlay false); otherwise it is an overlay.
  Layer render(const qstl::rml::DrawList& list, uint32_t width, uint32_t height, const Viewport& letterbox = {},
               const gpu::RenderTargetRef& game_image = {});
  // The layer texture of the last render (RGBA8, premultiplied alpha).
  WGPUTextureImpl* layer_texture() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vesper::rmlui
