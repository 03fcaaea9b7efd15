// File: gfx/null/recording_renderer.h
//
// The null renderer back end: draws nothing and records everything the
// command processor hands it (vertex, index, storage and uniform data,
// render passes with their draws, viewport and scissor changes, copies,
// debug labels), so tests and runs without a GPU can see the decoded
// frame. Same threads as the renderer interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/renderer.h"

namespace vesper::gfx::null {

struct Command {
  enum class Kind { draw, set_viewport, set_scissor, tex_copy, push_group, pop_group, marker };
  Kind kind = Kind::draw;
  vx::cmd::DrawRecord draw;
  float viewport[6]{};
  int32_t scissor[4]{};
  EfbCopy copy;
  std::string label;
};

struct Pass {
  std::string target;  // "EFB" or "Offscreen"
  uint32_t width = 0, height = 0;
  std::vector<Command> commands;
};

// A recorded level upload: everything but the texels, and their byte count.
struct Upload {
  TextureRef texture;
  uint32_t mip_level = 0;
  uint32_t bytes_per_row = 0, rows = 0;
  TextureSize extent;
  uint64_t size = 0;
};

class RecordingRenderer final : public Renderer {
 public:
  RecordingRenderer();
  ~RecordingRenderer() override;

  // Drops what was recorded and opens a frame with one "EFB" pass of the
  // target size. Outside a frame the per-frame pushes return 0.
  void begin_frame();
  void end_frame();
  void set_target_size(uint32_t width, uint32_t height);

  const std::vector<uint8_t>& vertices() const { return verts_; }
  const std::vector<uint8_t>& indices() const { return indices_; }
  const std::vector<uint8_t>& storage() const { return storage_; }
  const std::vector<Pass>& passes() const { return passes_; }
  // Level uploads of the frame (when a device exists they are also
  // written to the texture at once, under the device lock).
  const std::vector<Upload>& uploads() const { return uploads_; }
  // The draws of every pass, in order.
  std::vector<vx::cmd::DrawRecord> draws() const;
  // The u16 indices of a draw's index range.
  std::vector<uint16_t> indices_of(const vx::cmd::DrawRecord& draw) const;
  uint32_t merged_draws() const { return merged_; }
  uint32_t uniform_builds() const { return uniform_builds_; }
  uint32_t pipeline_builds() const { return pipeline_builds_; }
  uint32_t depth_peeks() const { return depth_peeks_; }

  uint64_t push_verts(const void* data, size_t size, uint32_t alignment) override;
  uint64_t push_indices(const void* data, size_t size, uint32_t alignment) override;
  uint64_t push_storage(const void* data, size_t size) override;
  uint64_t push_uniform(const void* data, size_t size) override;
  vx::cmd::DrawRecord* last_vx_draw() override;
  void push_vx_draw(const vx::cmd::DrawRecord& draw) override;
  void count_merged_draw() override;
  uint64_t current_render_target_layout() override;
  void current_target_size(uint32_t& width, uint32_t& height) override;
  bool offscreen_active() override;
  void populate_pipeline_config(vx::PipelineConfig& config, uint32_t primitive,
                                uint32_t vertex_format) override;
  BindingLayout build_binding_layout(const vx::PipelineConfig& config) override;
  uint64_t resolve_vx_pipeline(const vx::PipelineConfig& config,
                               const BindingLayout& layout) override;
  uint64_t build_vx_uniform(const BindingLayout& layout) override;
  void set_viewport(const float viewport[6]) override;
  void set_scissor(const int32_t scissor[4]) override;
  void push_debug_group(std::string_view label) override;
  void pop_debug_group() override;
  void insert_debug_marker(std::string_view label) override;
  void request_depth_peek() override;
  std::optional<std::string> begin_offscreen(uint32_t width, uint32_t height) override;
  std::optional<std::string> end_offscreen() override;
  void record_efb_copy(const EfbCopy& copy) override;
  void record_texture_upload(const TextureUpload& upload) override;

 private:
  uint64_t push(std::vector<uint8_t>& buffer, const char* name, const void* data, size_t size,
                uint32_t alignment);
  void append(Command command, const char* name);

  bool frame_active_ = false;
  uint32_t target_width_ = 640, target_height_ = 480;
  std::vector<uint8_t> verts_, indices_, storage_, uniforms_;
  std::vector<Pass> passes_;
  std::vector<Upload> uploads_;
  bool offscreen_ = false;
  float last_viewport_[6]{};
  bool have_viewport_ = false;
  uint32_t merged_ = 0, uniform_builds_ = 0, pipeline_builds_ = 0, depth_peeks_ = 0;
};

}  // namespace vesper::gfx::null
