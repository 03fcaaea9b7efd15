// The pass recorder: a frame's render passes and their commands, the rule
// that a pass is sealed before anything follows it, the hand-off of every
// sealed operation to the render worker while the frame is still being
// recorded, texture uploads and copies between passes, EFB copies,
// offscreen passes and the suspension of the EFB pass. One recording thread
// at a time (the command processor while it decodes, else the game
// thread); no lock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "gfx/frame/frame_packet.h"
#include "gfx/renderer.h"
#include "vx/fifo/draw_record.h"

namespace vesper::rmlui {
struct PipelineConfig;
}  // namespace vesper::rmlui

namespace vesper::gfx {

inline constexpr uint32_t kNoPass = 0xFFFFFFFF;

// A pass onto a caller's own target (the UI layer's passes): one colour
// attachment and, when has_depth or has_stencil is set, a depth attachment.
struct PassTarget {
  const char* label = nullptr;
  WGPUTextureView color_view = nullptr;
  WGPUTextureView color_resolve_view = nullptr;
  uint32_t color_format = 0;
  WGPUTextureView depth_view = nullptr;
  uint32_t depth_format = 0;
  TextureSize size;
  uint32_t sample_count = 1;
  uint32_t color_load_op = WGPULoadOp_Clear;
  uint32_t color_store_op = WGPUStoreOp_Store;
  std::array<double, 4> clear_color{};
  bool has_depth = false;
  uint32_t depth_load_op = 0, depth_store_op = 0;
  float depth_clear_value = 1.0f;
  bool has_stencil = false;
  uint32_t stencil_load_op = 0, stencil_store_op = 0, stencil_clear_value = 0;
};

void append_command(detail::CommandType type, const void* payload);
void record_viewport(float x, float y, float width, float height, float near, float far);
void record_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
void push_draw(detail::DrawFunction function, const void* data, size_t size);
void push_vx_draw(const vx::cmd::DrawRecord& draw);
vx::cmd::DrawRecord* last_vx_draw();
void count_merged_draw();
uint32_t merged_draw_count();
void seal_pass(uint32_t index);
void end_pass();
// Seals the current pass and makes a pass onto the target current, its
// viewport and scissor the whole target.
void begin_pass(const PassTarget& target);
// A Draw of the UI layer's draw function with the back end's own record
// (at most 128 bytes; fatal beyond).
void push_ui_draw(const void* record, size_t size);
// The pipeline of a UI key, built when this returns (blocking; never
// while holding the device lock). The key names its own target.
uint64_t resolve_ui_pipeline(const rmlui::PipelineConfig& config);
void enqueue_op(detail::FramePacket& packet, uint32_t op_index);
// Stages tightly packed rows (256-byte pitch) for a texture level.
void record_texture_upload(const uint8_t* rows_data, uint32_t bytes_per_row, uint32_t rows,
                           TextureRef destination, uint32_t mip_level, TextureSize size);
void record_texture_copy(detail::TextureCopy copy);
void record_palette_conversion(detail::PaletteConversion conversion);
TextureSize current_target_size();
RenderTargetLayout current_render_target_layout();
RenderTargetLayout pass_render_target_layout(const detail::RenderPass& pass);
bool current_pass_has_normal();
void set_handoff_suppressed(bool suppressed);
bool preserve_efb_if_idle();
// The scene targets changed: cached offscreen targets and bind groups go.
void invalidate_targets();

// EFB copies and offscreen passes.
void record_efb_copy(const EfbCopy& copy);
void begin_offscreen(uint32_t width, uint32_t height);
void start_offscreen(uint32_t width, uint32_t height);
void finish_current_offscreen();
void end_offscreen();
void suspend_efb();
void restore_efb();
void continue_efb_pass(const detail::RenderPass& previous);

// Custom draws and encoder tasks of registered types.
bool push_custom_draw(uint64_t type, const void* payload, uint32_t size);
bool push_encoder_task(uint64_t type, const void* payload, uint32_t size);

// Snapshots of the current pass's targets, handed to the caller; the
// textures come from a pool per frame packet and are rendered into again
// two frames later.
struct SnapshotRequest {
  bool color = false, depth = false, normal = false;
};
struct SnapshotResult {
  TextureRef color, depth, normal;
  uint32_t color_format = 0;
  uint32_t width = 0, height = 0;
};
bool create_pass(uint32_t width, uint32_t height);
bool resolve_pass(const SnapshotRequest& request, SnapshotResult& result);

namespace detail {
// The frame core's start and end of recording.
void start_recording(FramePacket& packet, uint32_t index);
FramePacket* end_recording(uint32_t& index);
void shutdown_recorder();
FramePacket* current_packet();
// The current pass, or null.
RenderPass* current_pass();
uint32_t current_pass_index();
// An offscreen pass is the current pass.
bool offscreen_recording();
// Applies the scene targets to a pass record.
void apply_scene_attachments(RenderPass& pass);
// Something after the pass reads its targets: an EFB copy or a snapshot.
bool pass_has_reader(const RenderPass& pass);
// Whether the last finished frame drew its picture into the EFB (false
// after a frame whose last pass was not drawn), for preserve_efb_if_idle.
void set_picture_kept(bool kept);
// The VX draw function: the draw record's pipeline (skipped while it is not
// built), immediates, uniform and texture bind groups, indices and the
// draw, twice when the pipeline has an alpha prepass. Render worker.
void draw_vx(const uint8_t* data, WGPURenderPassEncoder pass, const RenderPass& record);
// Draws the frame drops once a data area is full.
uint32_t dropped_draws();
}  // namespace detail

}  // namespace vesper::gfx

namespace vesper::rmlui {
// The UI layer's draw function: its record, the pass encoder and the pass
// record. Render worker.
void draw_ui_batch(const uint8_t* data, WGPURenderPassEncoder pass, const gfx::detail::RenderPass& record);
}  // namespace vesper::rmlui
