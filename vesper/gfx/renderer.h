// File: gfx/renderer.h
//
// The renderer as the command processor and the texture system see it:
// the frame's vertex, index and storage data, the current render pass and
// its commands, pipelines and uniforms, offscreen passes and texture
// copies. One back end is installed at a time: the GPU renderer
// (gfx/pass/) by default; tests install the null back end (gfx/null/),
// which records what the decoder hands over.
//
// The free functions below forward to the installed back end. They run on
// the FIFO processor thread under the FIFO mutex, except installation,
// which happens while no processor decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/pipeline_config.h"
#include "gfx/texture_ref.h"
#include "vx/fifo/draw_record.h"

namespace vesper::gfx {

// One EFB copy as the copy command hands it over.
struct EfbCopy {
  TextureRef texture;
  int32_t rect[4]{};  // left, top, width, height in render-target pixels
  bool clear_color = false, clear_alpha = false, clear_depth = false;
  float color[4]{};
  float depth = 0;
  uint32_t copy_format = 0;
  uint32_t pixel_format = 0;
};

// One mip level of a texture to upload: the texels (valid during the
// call only), the row pitch and row count, and the block-aligned extent.
struct TextureUpload {
  TextureRef texture;
  uint32_t mip_level = 0;
  uint32_t bytes_per_row = 0, rows = 0;
  TextureSize extent;
  const uint8_t* data = nullptr;
  uint64_t size = 0;
};

class Renderer {
 public:
  virtual ~Renderer();

  // Per-frame data; each returns the appended block's range (0 outside a
  // frame). A non-zero alignment first pads the data to its multiple.
  virtual uint64_t push_verts(const void* data, size_t size, uint32_t alignment) = 0;
  virtual uint64_t push_indices(const void* data, size_t size, uint32_t alignment) = 0;
  virtual uint64_t push_storage(const void* data, size_t size) = 0;
  virtual uint64_t push_uniform(const void* data, size_t size) = 0;

  // The current pass's last command when it is a VX draw, else null.
  virtual vx::cmd::DrawRecord* last_vx_draw() = 0;
  virtual void push_vx_draw(const vx::cmd::DrawRecord& draw) = 0;
  virtual void count_merged_draw() = 0;
  virtual uint64_t current_render_target_layout() = 0;
  virtual void current_target_size(uint32_t& width, uint32_t& height) = 0;
  virtual bool offscreen_active() = 0;

  virtual void populate_pipeline_config(vx::PipelineConfig& config, uint32_t primitive,
                                        uint32_t vertex_format) = 0;
  virtual BindingLayout build_binding_layout(const vx::PipelineConfig& config) = 0;
  virtual uint64_t resolve_vx_pipeline(const vx::PipelineConfig& config,
                                       const BindingLayout& layout) = 0;
  virtual uint64_t build_vx_uniform(const BindingLayout& layout) = 0;

  // Effective viewport (six f32) and scissor (four i32) hand-over.
  virtual void set_viewport(const float viewport[6]) = 0;
  virtual void set_scissor(const int32_t scissor[4]) = 0;

  virtual void push_debug_group(std::string_view label) = 0;
  virtual void pop_debug_group() = 0;
  virtual void insert_debug_marker(std::string_view label) = 0;
  virtual void request_depth_peek() = 0;
  // Empty on success; otherwise the message of the misuse.
  virtual std::optional<std::string> begin_offscreen(uint32_t width, uint32_t height) = 0;
  virtual std::optional<std::string> end_offscreen() = 0;
  virtual void record_efb_copy(const EfbCopy& copy) = 0;

  // Stages one level upload of a texture for the GPU; copies the data.
  virtual void record_texture_upload(const TextureUpload& upload) = 0;
};

// The installed back end; the GPU renderer (the pass recorder over the
// frame core) until another is installed.
Renderer& renderer();
// Installs a back end (null restores the null back end). The caller keeps
// it alive while installed.
void set_renderer(Renderer* renderer);
// Writes the level to the queue at once, under the device lock; nothing
// without a device texture or a queue. For uploads outside a frame's
// staging.
void write_texture_upload_now(const TextureUpload& upload);

inline uint64_t push_verts(const void* data, size_t size, uint32_t alignment) {
  return renderer().push_verts(data, size, alignment);
}
inline uint64_t push_indices(const void* data, size_t size, uint32_t alignment) {
  return renderer().push_indices(data, size, alignment);
}
inline uint64_t push_storage(const void* data, size_t size) {
  return renderer().push_storage(data, size);
}
// Width and height of the current pass's target (or the window's
// framebuffer when no pass is open).
inline void current_target_size(uint32_t& width, uint32_t& height) {
  renderer().current_target_size(width, height);
}
inline bool offscreen_active() { return renderer().offscreen_active(); }

}  // namespace vesper::gfx
