// Render pass recording: passes, commands, seals and the hand-off of each
// sealed operation, texture uploads and copies, target sizes and layouts.
#include "gfx/pass/recorder.h"

#include <algorithm>
#include <cstring>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pipeline/ui_pipelines.h"
#include "gfx/pass/encode.h"
#include "gfx/pass/recorder_state.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/texture_lifetime.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vesper/ui/rml_render.h"
#include "vesper/window.h"
#include "vx/state.h"

namespace vesper::gfx {

using detail::CommandType;
using detail::FrameOp;
using detail::FramePacket;
using detail::OpKind;
using detail::PassCommand;
using detail::RenderPass;

namespace {
constexpr Module kLog{"vesper::gfx"};
}  // namespace

namespace detail {

RecorderState& recorder() {
  static auto* r = new RecorderState;  // used until exit
  return *r;
}

const char* command_name(CommandType type) {
  switch (type) {
    case CommandType::set_viewport: return "SetViewport";
    case CommandType::set_scissor: return "SetScissor";
    case CommandType::draw: return "Draw";
    case CommandType::custom_draw: return "CustomDraw";
    case CommandType::debug_marker: return "DebugMarker";
  }
  return "Unknown";
}

FramePacket* current_packet() { return recorder().packet; }

// Gives null when no frame is recording, no pass is open or the index is out of range, so callers
// need a single check.
RenderPass* current_pass() {
  RecorderState& r = recorder();
  if (r.packet == nullptr || r.current_pass == kNoPass || r.current_pass >= r.packet->passes.size()) {
    return nullptr;
  }
  return &r.packet->passes[r.current_pass];
}

uint32_t current_pass_index() { return recorder().current_pass; }

// Fills a pass with the shared scene targets: colour in attachment 0 and, if the layout asks for
// more, normals after it. Any role other than 1 beyond the first attachment is fatal, as is a
// missing normals view.
void apply_scene_attachments(RenderPass& pass) {
  const RenderTargetLayout layout = scene_render_target_layout();
  const gpu::RenderTargetRef color = gpu::color_target();
  const gpu::RenderTargetRef resolved = gpu::resolved_target();
  const gpu::RenderTargetRef depth = gpu::depth_target();
  const gpu::RenderTargetRef normals = gpu::normals_target();
  pass.attachment_count = layout.color_count;
  PassAttachment& a0 = pass.attachments[0];
  a0.role = 0;
  a0.format = color.format;
  a0.size = {color.width, color.height, 1};
  a0.view = color.view;
  // A resolve target is set just for multisampled colour. Later copies and snapshots read the
  // resolved texture assigned below, not the multisampled one.
  a0.resolve_target = color.sample_count > 1 ? resolved.view : nullptr;
  for (uint32_t i = 1; i < layout.color_count; ++i) {
    if (layout.colors[i].role != 1 || normals.view == nullptr) {
      kLog.fatal("Scene render-target attachment {} has no backing texture", i);
    }
    PassAttachment& a = pass.attachments[i];
    a.role = 1;
    a.format = normals.format;
    a.size = {normals.width, normals.height, 1};
    a.view = normals.view;
  }
  pass.depth_view = depth.view;
  pass.depth_format = layout.depth_format;
  pass.color_source_texture = resolved.texture;
  pass.color_source_view = resolved.view;
  pass.depth_source_view = depth.view;
  pass.normal_texture = normals.texture;
  pass.sample_count = layout.sample_count;
  pass.has_depth = true;
  pass.has_stencil = false;
}

// Makes the packet current and opens the scene pass as pass 0, an index preserve_efb_if_idle
// depends on.
void start_recording(FramePacket& packet, uint32_t index) {
  RecorderState& r = recorder();
  // This comes before apply_scene_attachments, which reads the layout and the normals target. If
  // the normals cannot be provided, the request stays set and is tried again at the next frame
  // start.
  if (r.normal_snapshot_requested && ensure_scene_normals()) r.normal_snapshot_requested = false;
  r.packet = &packet;
  r.packet_index = index;
  // Packets alternate between two usage counters, so index 7 restarts counter 1 and leaves counter
  // 0 alone.
  r.snapshot_use[index % 2] = 0;
  r.suspended.reset();
  r.offscreen = false;
  r.merged = 0;
  r.dropped = 0;
  RenderPass& pass = packet.passes.emplace_back();
  pass.name = "EFB";
  apply_scene_attachments(pass);
  const vx::VxState& s = vx::state();
  std::copy(s.clear_color.begin(), s.clear_color.end(), pass.attachments[0].clear_color.begin());
  // Maps the 24-bit clear depth to reversed 0..1: 16777215 becomes 0.0 and 0 becomes 1.0.
  pass.depth_clear_value = 1.0f - static_cast<float>(s.clear_depth) / 16777215.0f;
  pass.commands.reserve(2048);
  r.current_pass = 0;
  r.viewport = current_scaled_viewport();
  r.scissor = current_scaled_scissor();
  append_viewport_and_scissor();
}

// Detaches the packet and hands it to the caller. The open pass must have been ended and offscreen
// rendering closed, or this is fatal. When nothing is recording, it returns null and leaves index
// unwritten.
FramePacket* end_recording(uint32_t& index) {
  RecorderState& r = recorder();
  if (r.packet == nullptr) return nullptr;
  if (r.offscreen) kLog.fatal("end_frame called while offscreen rendering is active");
  if (r.current_pass != kNoPass) {
    kLog.fatal("end_frame called before finish finalized the current render pass");
  }
  // Vertex arrays are uploaded again in the next frame.
  for (vx::Array& array : vx::state().arrays) array.uploaded = 0;
  FramePacket* packet = r.packet;
  index = r.packet_index;
  r.packet = nullptr;
  r.packet_index = 0;
  return packet;
}

// The recorder object is never destroyed, so the resources it holds are released here by hand.
void shutdown_recorder() {
  RecorderState& r = recorder();
  r.snapshot_pools[0].clear();
  r.snapshot_pools[1].clear();
  r.current_pass = kNoPass;
  r.offscreen_cache.clear();
  r.offscreen_color.reset();
  r.offscreen_depth.reset();
  r.suspended.reset();
  r.offscreen = false;
  r.handoff_suppressed = false;
  r.normal_snapshot_requested = false;
  r.picture_kept = true;
  r.packet = nullptr;
}

// Writes both commands without comparing them to the stored state. A new pass encoder knows
// nothing of earlier passes, and record_viewport and record_scissor would drop values that have
// not changed.
void append_viewport_and_scissor() {
  RecorderState& r = recorder();
  PassCommand viewport;
  viewport.type = CommandType::set_viewport;
  std::memcpy(viewport.payload.data(), r.viewport.data(), sizeof r.viewport);
  PassCommand scissor;
  scissor.type = CommandType::set_scissor;
  std::memcpy(scissor.payload.data(), r.scissor.data(), sizeof r.scissor);
  append_command(viewport.type, viewport.payload.data());
  append_command(scissor.type, scissor.payload.data());
}

uint32_t dropped_draws() { return recorder().dropped; }

}  // namespace detail

using detail::recorder;
using detail::RecorderState;

// Copies kCommandPayload bytes whatever the type, so payload must point to at least that many.
// Callers with less data first place it in a zeroed array of full size. Without a pass the command
// is dropped with a warning; on a sealed pass it is fatal, because the worker may already be
// encoding it.
void append_command(CommandType type, const void* payload) {
  RenderPass* pass = detail::current_pass();
  if (pass == nullptr) {
    kLog.warn("Dropping command {}", detail::command_name(type));
    return;
  }
  if (pass->sealed) {
    kLog.fatal("Attempted to append command {} to sealed render pass {}", detail::command_name(type),
               recorder().current_pass);
  }
  // Relies on the numeric order of CommandType: values from 2 up mark the pass as drawn to, which
  // stops preserve_efb_if_idle from keeping the old picture.
  if (static_cast<uint32_t>(type) >= 2) pass->has_draws = true;
  PassCommand& command = pass->commands.emplace_back();
  command.type = type;
  std::memcpy(command.payload.data(), payload, detail::kCommandPayload);
}

// Skips a viewport equal to the last one, sparing the command list and leaving the previous draw
// at its end, where last_vx_draw can still find it. This holds because each pass begins by writing
// the stored values.
void record_viewport(float x, float y, float width, float height, float near, float far) {
  RecorderState& r = recorder();
  const std::array<float, 6> v{x, y, width, height, near, far};
  if (v == r.viewport) return;
  r.viewport = v;
  std::array<uint8_t, detail::kCommandPayload> payload{};
  std::memcpy(payload.data(), v.data(), sizeof v);
  append_command(CommandType::set_viewport, payload.data());
}

void record_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  RecorderState& r = recorder();
  const std::array<uint32_t, 4> s{x, y, width, height};
  if (s == r.scissor) return;
  r.scissor = s;
  std::array<uint8_t, detail::kCommandPayload> payload{};
  std::memcpy(payload.data(), s.data(), sizeof s);
  append_command(CommandType::set_scissor, payload.data());
}

void push_draw(detail::DrawFunction function, const void* data, size_t size) {
  detail::DrawPayload draw;
  draw.function = function;
  // Data beyond kDrawData would be cut off, so push_vx_draw checks its size at compile time and
  // push_ui_draw at run time.
  std::memcpy(draw.data.data(), data, std::min(size, detail::kDrawData));
  std::array<uint8_t, detail::kCommandPayload> payload{};
  std::memcpy(payload.data(), &draw, sizeof draw);
  append_command(CommandType::draw, payload.data());
}

void push_vx_draw(const vx::cmd::DrawRecord& draw) {
  static_assert(sizeof(vx::cmd::DrawRecord) <= detail::kDrawData);
  if (detail::frame_data_overflowed()) {
    // Its data did not fit: the draw would read another draw's bytes.
    ++recorder().dropped;
    return;
  }
  push_draw(detail::draw_vx, &draw, sizeof draw);
}

// Gives access to the newest command's record inside the pass, so that a draw can be changed in
// place. It must be a VX draw, recognised by its function pointer; a viewport, scissor or other
// command in between yields null. Appending another command may move the storage and invalidate
// the pointer.
vx::cmd::DrawRecord* last_vx_draw() {
  RenderPass* pass = detail::current_pass();
  if (pass == nullptr || pass->sealed || pass->commands.empty()) return nullptr;
  PassCommand& last = pass->commands.back();
  if (last.type != CommandType::draw) return nullptr;
  auto* draw = reinterpret_cast<detail::DrawPayload*>(last.payload.data());
  if (draw->function != detail::draw_vx) return nullptr;
  return reinterpret_cast<vx::cmd::DrawRecord*>(draw->data.data());
}

void count_merged_draw() { ++recorder().merged; }
uint32_t merged_draw_count() { return recorder().merged; }

// Closes the pass to further commands and turns it into an op. fill_staging_sizes runs before the
// hand-off because the worker uses those sizes to decide how much data to copy ahead of the pass.
void seal_pass(uint32_t index) {
  RecorderState& r = recorder();
  FramePacket* packet = r.packet;
  if (packet == nullptr) return;
  RenderPass* pass = nullptr;
  if (index < packet->passes.size()) {
    pass = &packet->passes[index];
    pass->sealed = true;
  }
  FrameOp& op = packet->ops.emplace_back();
  op.kind = OpKind::render_pass;
  op.index = index;
  // The op keeps a raw pointer, so the packet's passes must stay in place while more are added. An
  // index out of range leaves it null; execute_op then does the staging copies without a pass.
  op.pass = pass;
  detail::fill_staging_sizes(*packet, op);
  enqueue_op(*packet, static_cast<uint32_t>(packet->ops.size() - 1));
}

void end_pass() {
  RecorderState& r = recorder();
  if (r.current_pass == kNoPass) return;
  seal_pass(r.current_pass);
  r.current_pass = kNoPass;
}

// Ends any open pass and starts one on the given target, with viewport and scissor covering it in
// full. Outside a frame it only warns, and commands meant for this pass are then dropped by
// append_command.
void begin_pass(const PassTarget& target) {
  RecorderState& r = recorder();
  FramePacket* packet = r.packet;
  if (packet == nullptr) {
    kLog.warn("Dropping render pass {}: no frame is recording", target.label != nullptr ? target.label : "");
    return;
  }
  end_pass();
  RenderPass& pass = packet->passes.emplace_back();
  if (target.label != nullptr) pass.name = target.label;
  detail::PassAttachment& a = pass.attachments[0];
  a.view = target.color_view;
  a.resolve_target = target.color_resolve_view;
  a.format = target.color_format;
  a.size = target.size;
  a.load_op = target.color_load_op;
  a.store_op = target.color_store_op;
  // Agrees with the stored op, which load_op prefers when it is not zero.
  a.clear = target.color_load_op == WGPULoadOp_Clear;
  for (size_t i = 0; i < 4; ++i) a.clear_color[i] = static_cast<float>(target.clear_color[i]);
  pass.attachment_count = 1;
  pass.depth_view = target.depth_view;
  pass.depth_format = target.depth_format;
  pass.sample_count = target.sample_count;
  pass.depth_clear = target.depth_load_op == WGPULoadOp_Clear;
  pass.has_depth = target.has_depth;
  pass.has_stencil = target.has_stencil;
  pass.depth_load_op = target.depth_load_op;
  pass.depth_store_op = target.depth_store_op;
  pass.depth_clear_value = target.depth_clear_value;
  pass.stencil_load_op = target.stencil_load_op;
  pass.stencil_store_op = target.stencil_store_op;
  pass.stencil_clear_value = target.stencil_clear_value;
  pass.commands.reserve(128);
  r.current_pass = static_cast<uint32_t>(packet->passes.size() - 1);
  const auto width = static_cast<float>(target.size.width), height = static_cast<float>(target.size.height);
  // The stored state is replaced before it is written to the pass, so later calls are compared
  // with this target's values and not those of the previous pass.
  r.viewport = {0, 0, width, height, 0.0f, 1.0f};
  r.scissor = {0, 0, target.size.width, target.size.height};
  detail::append_viewport_and_scissor();
}

void push_ui_draw(const void* record, size_t size) {
  if (size > detail::kDrawData) kLog.fatal("UI draw record of {} bytes exceeds {}", size, detail::kDrawData);
  push_draw(rmlui::draw_ui_batch, record, size);
}

uint64_t resolve_ui_pipeline(const rmlui::PipelineConfig& config) {
  RenderTargetLayout layout;
  layout.color_count = 1;
  layout.colors[0].role = 0;
  layout.colors[0].format = config.color_format;
  layout.sample_count = config.sample_count;
  // The hash comes last, since it has to cover the fields set above.
  layout.hash = hash_render_target_layout(layout);
  return request_ui_pipeline(&config, layout);
}

// Queues an op for the render worker under the packet's serial and the op's index. With hand-off
// suppressed, the op stays in the packet's list but is not queued.
void enqueue_op(FramePacket& packet, uint32_t op_index) {
  RecorderState& r = recorder();
  if (op_index >= packet.ops.size() || r.handoff_suppressed) return;
  FrameOp op = packet.ops[op_index];
  FramePacket* p = &packet;
  // The op is moved in as a copy, so growth of packet.ops on the recording side cannot disturb it.
  // The packet is captured by pointer and must outlive the queued item.
  render_worker::enqueue_op_item(packet.serial, op_index, [p, op = std::move(op)] {
    if (p->encoder) detail::execute_op(p->encoder.get(), *p, op);
  });
}

// Stores the upload in the packet's shared area when it fits, otherwise in a buffer of its own.
// The source rows are tightly packed, bytes_per_row apart. The caller's data is copied before this
// returns, so it need not be kept.
void record_texture_upload(const uint8_t* rows_data, uint32_t bytes_per_row, uint32_t rows,
                           TextureRef destination, uint32_t mip_level, TextureSize size) {
  RecorderState& r = recorder();
  FramePacket* packet = r.packet;
  if (packet == nullptr) return;
  // Rows are spaced at the 256-byte multiple that buffer-to-texture copies need: 300 bytes per row
  // give a pitch of 512, and 10 rows take 5120. The arithmetic is 64-bit so that large sizes do
  // not wrap.
  const uint64_t pitch = (uint64_t{bytes_per_row} + 255) / 256 * 256;
  const uint64_t total = pitch * rows;
  detail::TextureUpload& upload = packet->texture_uploads.emplace_back();
  upload.bytes_per_row = bytes_per_row;
  upload.rows = rows;
  upload.texture = std::move(destination);
  upload.mip_level = mip_level;
  upload.size = size;
  ByteBuffer& area = packet->upload_data;
  uint8_t* out = nullptr;
  Range range;
  const bool fits = area.size() + total <= kUploadAreaSize && area.reserve(total, range);
  if (fits) {
    upload.staging_offset = range.offset;
    out = area.data() + range.offset;
  } else if (gpu::device() != nullptr) {
    WGPUBufferDescriptor descriptor{};
    descriptor.label = gpu::str("Overflow Texture Upload Buffer");
    descriptor.usage = WGPUBufferUsage_MapWrite | WGPUBufferUsage_CopySrc;
    // WebGPU requires a multiple of 4 for a buffer mapped at creation.
    descriptor.size = (total + 3) / 4 * 4;
    descriptor.mappedAtCreation = 1;
    upload.overflow.reset(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
    upload.staging_offset = 0;
    out = static_cast<uint8_t*>(wgpuBufferGetMappedRange(upload.overflow.get(), 0, descriptor.size));
    // Dawn leaves a buffer made mapped uncleared: an upload without data
    // still gives zeros.
    if (out != nullptr && rows_data == nullptr) std::memset(out, 0, descriptor.size);
  }
  if (out != nullptr && rows_data != nullptr) {
    for (uint32_t row = 0; row < rows; ++row) {
      std::memcpy(out + row * pitch, rows_data + uint64_t{row} * bytes_per_row, bytes_per_row);
    }
  }
  // A mapped buffer cannot be used in a submission, so it is unmapped once the rows are written.
  if (upload.overflow) wgpuBufferUnmap(upload.overflow.get());
  // With no room in the area and no buffer either, the entry is removed; staging_copies would
  // otherwise take its pixels from the shared staging buffer.
  if (!fits && !upload.overflow) packet->texture_uploads.pop_back();
  RenderPass* pass = detail::current_pass();
  if (pass != nullptr && pass->sealed) {
    kLog.fatal("Attempted to append texture upload to sealed render pass {}", r.current_pass);
  }
}

// Ends the open pass, because a texture copy cannot be encoded inside one; drawing can go on only
// after another pass has begun. The op points at the stored copy, which therefore must not move as
// more are added.
void record_texture_copy(detail::TextureCopy copy) {
  RecorderState& r = recorder();
  FramePacket* packet = r.packet;
  if (packet == nullptr) return;
  end_pass();
  detail::TextureCopy& stored = packet->texture_copies.emplace_back(std::move(copy));
  FrameOp& op = packet->ops.emplace_back();
  op.kind = OpKind::texture_copy;
  op.index = static_cast<uint32_t>(packet->texture_copies.size() - 1);
  op.copy = &stored;
  detail::fill_staging_sizes(*packet, op);
  enqueue_op(*packet, static_cast<uint32_t>(packet->ops.size() - 1));
}

// Conversions gather on the current pass and run before it begins. One recorded between two draws
// has therefore taken effect for both.
void record_palette_conversion(detail::PaletteConversion conversion) {
  RenderPass* pass = detail::current_pass();
  if (pass == nullptr) {
    kLog.warn("Dropping palette conversion: no current render pass");
    return;
  }
  if (pass->sealed) {
    kLog.fatal("Attempted to append palette conversion to sealed render pass {}",
               recorder().current_pass);
  }
  pass->palette_conversions.push_back(std::move(conversion));
}

// Without a pass, the window's framebuffer size stands in.
TextureSize current_target_size() {
  const RenderPass* pass = detail::current_pass();
  if (pass != nullptr && pass->attachment_count > 0) return pass->attachments[0].size;
  const VesperWindowSize size = window::get_window_size();
  return {static_cast<uint32_t>(size.framebuffer_width),
          static_cast<uint32_t>(size.framebuffer_height), 1};
}

RenderTargetLayout pass_render_target_layout(const RenderPass& pass) {
  RenderTargetLayout layout;
  layout.color_count = pass.attachment_count;
  for (uint32_t i = 0; i < pass.attachment_count && i < 8; ++i) {
    const detail::PassAttachment& a = pass.attachments[i];
    layout.colors[i] = {a.role, a.format, a.size.width, a.size.height};
  }
  // The depth format is 0 when the pass uses neither aspect, so passes differing just in an unused
  // format get the same layout.
  layout.depth_format = pass.has_depth || pass.has_stencil ? pass.depth_format : 0;
  layout.sample_count = pass.sample_count;
  layout.hash = hash_render_target_layout(layout);
  return layout;
}

RenderTargetLayout current_render_target_layout() {
  const RenderPass* pass = detail::current_pass();
  return pass != nullptr ? pass_render_target_layout(*pass) : scene_render_target_layout();
}

bool current_pass_has_normal() {
  const RenderPass* pass = detail::current_pass();
  if (pass == nullptr) return false;
  for (uint32_t i = 0; i < pass->attachment_count; ++i) {
    if (pass->attachments[i].role == 1) return true;
  }
  return false;
}

void set_handoff_suppressed(bool suppressed) { recorder().handoff_suppressed = suppressed; }

// Lets a frame that has drawn nothing keep the previous picture, by loading the scene targets
// instead of clearing them. It applies to the untouched first pass, outside offscreen rendering,
// and only if a picture was kept and the targets have not been recreated since the last finish;
// their old contents would be gone.
bool preserve_efb_if_idle() {
  RecorderState& r = recorder();
  if (r.packet == nullptr || r.offscreen || r.current_pass != 0 || !r.picture_kept ||
      gpu::render_target_generation() != targets_generation_at_finish()) {
    return false;
  }
  RenderPass& pass = r.packet->passes[0];
  if (pass.has_draws) return false;
  for (uint32_t i = 0; i < pass.attachment_count; ++i) pass.attachments[i].clear = false;
  pass.depth_clear = false;
  return true;
}

// The copy-texture clear is merely requested, whereas the offscreen cache is emptied before this
// returns.
void invalidate_targets() {
  // Copy textures were made at the old size; the thread that executes the
  // VX command stream drops them at its next generation update.
  request_copy_texture_clear();
  recorder().offscreen_cache.clear();
  clear_bind_groups();
}

}  // namespace vesper::gfx
