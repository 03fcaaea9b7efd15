// EFB copies and the passes after them, offscreen passes, the suspension of
// the EFB pass, custom draws and encoder tasks.
#include <algorithm>
#include <cstring>

#include "gfx/frame/frame.h"
#include "gfx/frame/type_registry.h"
#include "gfx/pass/clear.h"
#include "gfx/pass/recorder.h"
#include "gfx/pass/recorder_state.h"
#include "gfx/target_scale.h"
#include "gfx/texture/texture_handles.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vx/fifo/fifo.h"

namespace vesper::gfx {

using detail::CommandType;
using detail::FramePacket;
using detail::RenderPass;
using detail::recorder;
using detail::RecorderState;

namespace {

// Splits a frame's recording into passes wherever the targets change or something must read them
// in between. An EFB copy or an encoder task seals the current pass and opens another on the same
// attachments, which loads what was drawn. Offscreen drawing first suspends the EFB pass, then
// records passes on cached targets, and restore_efb brings the EFB back. All of it works on the
// shared recorder state: the packet, the index of the current pass, and the viewport and scissor,
// which are emitted anew into each pass opened or resumed here.
constexpr Module kLog{"vesper::gfx"};

// A pass on the attachments of `from`, its contents loaded.
RenderPass& append_following_pass(const RenderPass& from, const char* name) {
  // Takes over only what describes the targets. Commands, copy destination and whatever else is
  // not listed start at the defaults of RenderPass, so a new field that describes the targets has
  // to be copied here too.
  RecorderState& r = recorder();
  RenderPass next;
  next.name = name;
  next.attachments = from.attachments;
  next.attachment_count = from.attachment_count;
  next.depth_view = from.depth_view;
  next.depth_format = from.depth_format;
  next.color_source_texture = from.color_source_texture;
  next.color_source_view = from.color_source_view;
  next.depth_source_view = from.depth_source_view;
  next.normal_texture = from.normal_texture;
  next.sample_count = from.sample_count;
  next.owned_color = from.owned_color;
  next.owned_depth = from.owned_depth;
  next.has_depth = from.has_depth;
  next.has_stencil = from.has_stencil;
  for (detail::PassAttachment& a : next.attachments) {
    a.load_op = 0;
    a.clear = false;
  }
  next.depth_clear = false;
  next.depth_clear_value = 1.0f;
  next.commands.reserve(2048);
  r.packet->passes.push_back(std::move(next));
  r.current_pass = static_cast<uint32_t>(r.packet->passes.size() - 1);
  return r.packet->passes.back();
}

std::pair<TextureRef, TextureRef> acquire_offscreen_targets(uint32_t width, uint32_t height) {
  // Targets are made once per size and reused, so two offscreen passes of equal size draw into the
  // same textures. The first one's picture has to be read by a copy or snapshot before the second
  // pass draws. Colour and depth are created together, which is why testing the colour alone is
  // enough.
  auto& slot = recorder().offscreen_cache[{width, height}];
  if (!slot.first) {
    slot.first = detail::pass_texture(width, height, detail::render_texture_format(),
                                      WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst |
                                          WGPUTextureUsage_TextureBinding |
                                          WGPUTextureUsage_RenderAttachment,
                                      "Offscreen Color");
    slot.second = detail::pass_texture(width, height,
                                       gpu::depth_target().format != 0
                                           ? gpu::depth_target().format
                                           : uint32_t{WGPUTextureFormat_Depth32Float},
                                       WGPUTextureUsage_TextureBinding |
                                           WGPUTextureUsage_RenderAttachment,
                                       "Offscreen Depth");
  }
  return slot;
}

// Returns true when the call must be dropped, after logging the first reason found. The size limit
// protects the fixed inline arrays the callers copy into; a null payload is accepted when the size
// is 0. The callers work out `registered` beforehand and skip the lookup for type 0.
bool refuse_payload(const char* name, const char* invalid, uint64_t type, const void* payload,
                    uint32_t size, const char* unregistered, bool registered) {
  if (type == 0) {
    kLog.warn("{}: {}", name, invalid);
    return true;
  }
  if (size > detail::kInlinePayload) {
    kLog.warn("{}: payload size {} exceeds inline payload size {}", name, size,
              detail::kInlinePayload);
    return true;
  }
  if (payload == nullptr && size != 0) {
    kLog.warn("{}: non-zero payload size with null payload", name);
    return true;
  }
  if (!registered) {
    kLog.warn("{}: {} {:#x}", name, unregistered, type);
    return true;
  }
  return false;
}

}  // namespace

namespace detail {

std::array<float, 6> current_scaled_viewport() { return scaled_viewport(); }

std::array<uint32_t, 4> current_scaled_scissor() {
  const std::array<int32_t, 4> s = scaled_scissor();
  // Clamped before the cast, as a negative value would wrap: -5 would become 4294967291.
  return {static_cast<uint32_t>(std::max(s[0], 0)), static_cast<uint32_t>(std::max(s[1], 0)),
          static_cast<uint32_t>(std::max(s[2], 0)), static_cast<uint32_t>(std::max(s[3], 0))};
}

// Records how much the packet has staged so far, counted from its start: if 300 bytes of vertices
// were staged at one op and 150 more follow, the next op holds 450. The op keeps pointers to the
// packet's uploads, so the packet must outlive it and the uploads must not move.
void fill_staging_sizes(const FramePacket& packet, FrameOp& op) {
  op.sizes.verts = static_cast<uint32_t>(packet.verts.size());
  op.sizes.uniforms = static_cast<uint32_t>(packet.uniforms.size());
  op.sizes.indices = static_cast<uint32_t>(packet.indices.size());
  op.sizes.storage = static_cast<uint32_t>(packet.storage.size());
  op.sizes.uploads = static_cast<uint32_t>(packet.upload_data.size());
  op.sizes.upload_count = packet.texture_uploads.size();
  op.uploads.clear();
  op.uploads.reserve(packet.texture_uploads.size());
  for (const TextureUpload& upload : packet.texture_uploads) {
    op.uploads.push_back(const_cast<TextureUpload*>(&upload));
  }
}

}  // namespace detail

bool detail::offscreen_recording() { return recorder().offscreen; }

// Tells whether anything takes the pass's picture. It decides if a finished offscreen pass can be
// skipped, and if an EFB pass can be moved behind offscreen work or must be sealed where it is.
bool detail::pass_has_reader(const RenderPass& pass) {
  return pass.copy_destination || pass.color_snapshot || pass.depth_snapshot ||
         pass.normal_snapshot;
}

void detail::set_picture_kept(bool kept) { recorder().picture_kept = kept; }

void record_efb_copy(const EfbCopy& copy) {
  // The copy is attached to the current pass and runs after its draws; the clear that goes with it
  // belongs to the following pass, so the copied picture is the one from before the clear.
  RecorderState& r = recorder();
  RenderPass* current = detail::current_pass();
  if (current == nullptr) {
    // After a texture copy or a suspension there is no pass to copy from.
    kLog.warn("record_efb_copy: no current render pass; dropping the copy");
    return;
  }
  RenderPass& P = *current;
  P.copy_destination = copy.texture;
  std::copy(copy.rect, copy.rect + 4, P.copy_rect.begin());
  P.copy_format = copy.copy_format;
  P.efb_pixel_format = copy.pixel_format;
  const float W = static_cast<float>(P.attachments[0].size.width);
  const float H = static_cast<float>(P.attachments[0].size.height);
  struct {
    float offset[2], scale[2];
    uint32_t opaque_alpha;
    uint32_t zero[3];
  } uniform{};
  static_assert(sizeof uniform == 32);
  // Turns the rectangle into fractions of the target, leaving zeros for an empty one. On 640x528,
  // the rectangle {0, 264, 640, 264} gives offset (0, 0.5) and scale (1, 0.5).
  if (W > 0 && H > 0) {
    uniform.offset[0] = static_cast<float>(copy.rect[0]) / W;
    uniform.offset[1] = static_cast<float>(copy.rect[1]) / H;
    uniform.scale[0] = static_cast<float>(copy.rect[2]) / W;
    uniform.scale[1] = static_cast<float>(copy.rect[3]) / H;
  }
  // Only pixel format 1 keeps its alpha; the others ask for an opaque one.
  uniform.opaque_alpha = copy.pixel_format != 1 ? 1 : 0;
  // encode_efb_copy unpacks this value as the offset in the low 32 bits and the size in the high
  // 32.
  P.copy_uniform = detail::push_uniform(&uniform, sizeof uniform).packed();
  const uint32_t index = r.current_pass;
  seal_pass(index);

  const int64_t w = P.attachments[0].size.width, h = P.attachments[0].size.height;
  // Clips the rectangle to the target, in 64 bits so that origin plus size cannot overflow. On a
  // width of 640, x = -16 with width 200 gives 0 to 184, and x = 700 with width 10 gives 640 to
  // 640, an empty span that draws no clear.
  const int64_t x0 = std::min<int64_t>(std::max<int64_t>(copy.rect[0], 0), w);
  const int64_t y0 = std::min<int64_t>(std::max<int64_t>(copy.rect[1], 0), h);
  const int64_t x1 = std::min<int64_t>(std::max<int64_t>(int64_t{copy.rect[0]} + copy.rect[2], x0), w);
  const int64_t y1 = std::min<int64_t>(std::max<int64_t>(int64_t{copy.rect[1]} + copy.rect[3], y0), h);
  const bool full = x0 == 0 && y0 == 0 && x1 == w && y1 == h;

  // P stays valid: deque elements do not move.
  RenderPass& N = append_following_pass(P, r.offscreen ? "Offscreen" : "EFB");
  N.depth_clear_value = copy.depth;
  // A clear of the whole target is done as the next pass loads, which needs no draw. A partial one
  // must leave the pixels around it alone and goes through the clear draw below.
  N.depth_clear = copy.clear_depth && full;
  for (uint32_t i = 0; i < N.attachment_count; ++i) {
    // Attachments of role 1 are cleared along with the depth.
    N.attachments[i].clear = copy.clear_depth && full && N.attachments[i].role == 1;
  }
  // A load clear writes all four channels, so it serves only when colour and alpha are both
  // cleared over the whole target. With colour alone, J is false and a draw masked to the colour
  // does it.
  const bool J = copy.clear_color && copy.clear_alpha && full;
  if (J) {
    N.attachments[0].clear = true;
    std::copy(copy.color, copy.color + 4, N.attachments[0].clear_color.begin());
  }
  const bool D = copy.clear_depth && !full;
  // True when colour, alpha or both are to be cleared and the load clear did not do it. Depth is
  // decided apart: a full clear of depth and colour without alpha clears the depth on load and
  // draws only the colour.
  const bool color_side = (copy.clear_color && !J) || (!copy.clear_color && copy.clear_alpha && !J);
  if (x1 - x0 > 0 && y1 - y0 > 0 && (D || color_side)) {
    clear::PipelineConfig key;
    key.color = copy.clear_color && !J;
    key.alpha = copy.clear_alpha && !J;
    key.depth = D;
    const uint32_t scissor[4] = {static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                                 static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)};
    clear::record_clear_draw(key, copy.color, copy.depth, scissor);
  }
  // Comes after the clear draw, which uses a scissor and depth range of its own, so that later
  // draws get the recorded state back.
  detail::append_viewport_and_scissor();
}

void begin_offscreen(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) {
    kLog.fatal("begin_offscreen requires nonzero dimensions ({}x{})", width, height);
  }
  if (recorder().packet == nullptr || detail::current_pass() == nullptr) {
    kLog.fatal("begin_offscreen called outside of an active recording frame");
  }
  // Offscreen passes do not nest: a second begin ends the first and starts anew, while the EFB
  // stays suspended with the viewport and scissor saved the first time.
  if (recorder().offscreen) {
    finish_current_offscreen();
  } else {
    suspend_efb();
  }
  start_offscreen(width, height);
}

// Expects the EFB pass to be suspended or the previous offscreen pass to be finished already, as
// begin_offscreen sees to. It overwrites the recorder's viewport and scissor with the full target.
void start_offscreen(uint32_t width, uint32_t height) {
  RecorderState& r = recorder();
  if (width == 0 || height == 0) {
    kLog.fatal("start_offscreen requires nonzero dimensions ({}x{})", width, height);
  }
  if (r.packet == nullptr) kLog.fatal("start_offscreen called outside of an active recording frame");
  auto [color, depth] = acquire_offscreen_targets(width, height);
  r.offscreen_color = color;
  r.offscreen_depth = depth;
  RenderPass pass;
  pass.name = "Offscreen";
  detail::PassAttachment& a = pass.attachments[0];
  a.role = 0;
  a.format = color->format;
  a.size = {width, height, 1};
  a.view = color->attachment_view != nullptr ? color->attachment_view : color->view;
  a.clear = true;
  pass.attachment_count = 1;
  pass.depth_view = depth->view;
  pass.depth_format = depth->format;
  pass.color_source_texture = color->texture;
  pass.color_source_view = color->view;
  pass.depth_source_view = depth->view;
  pass.sample_count = 1;
  pass.depth_clear_value = 0.0f;
  // The pass holds its own references to the targets, so finish_current_offscreen can drop those
  // of the recorder before the pass is encoded.
  pass.owned_color = color;
  pass.owned_depth = depth;
  pass.commands.reserve(2048);
  r.packet->passes.push_back(std::move(pass));
  r.current_pass = static_cast<uint32_t>(r.packet->passes.size() - 1);
  r.offscreen = true;
  r.viewport = {0, 0, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
  r.scissor = {0, 0, width, height};
  detail::append_viewport_and_scissor();
}

// Leaves the offscreen flag set on purpose of order: restore_efb refuses to run without it, and
// start_offscreen sets it again.
void finish_current_offscreen() {
  RecorderState& r = recorder();
  RenderPass* pass = detail::current_pass();
  if (r.packet == nullptr || pass == nullptr) {
    kLog.fatal("finish_current_offscreen called outside of an active recording frame");
  }
  if (!r.offscreen) kLog.fatal("finish_current_offscreen called without an active offscreen pass");
  // With no copy or snapshot to read it, the pass's picture is of no use and the pass is skipped.
  if (!detail::pass_has_reader(*pass)) pass->skip = true;
  seal_pass(r.current_pass);
  r.offscreen_color.reset();
  r.offscreen_depth.reset();
}

void end_offscreen() {
  finish_current_offscreen();
  restore_efb();
}

void suspend_efb() {
  RecorderState& r = recorder();
  RenderPass* pass = detail::current_pass();
  if (r.packet == nullptr || pass == nullptr) {
    kLog.fatal("suspend_efb called outside of an active recording frame");
  }
  if (r.offscreen) kLog.fatal("suspend_efb called while offscreen rendering is active");
  if (r.suspended) kLog.fatal("suspend_efb called with an EFB pass already suspended");
  // A pass with a reader has to stay where it is in the order, so it is sealed. Otherwise it is
  // taken out of the packet with its commands, to go on after the offscreen passes as one pass.
  if (detail::pass_has_reader(*pass)) {
    seal_pass(r.current_pass);
  } else {
    r.suspended = std::move(*pass);
    // Relies on the current pass being the last one. With passes 0 to 2 the index drops to 1, the
    // offscreen pass becomes 2 and the restored EFB pass 3.
    r.packet->passes.pop_back();
    r.current_pass = r.current_pass == 0 ? kNoPass : r.current_pass - 1;
  }
  // Saved now because start_offscreen replaces both; restore_efb puts them back.
  r.saved_viewport = r.viewport;
  r.saved_scissor = r.scissor;
}

void restore_efb() {
  RecorderState& r = recorder();
  if (r.packet == nullptr) kLog.fatal("restore_efb called outside of an active recording frame");
  if (!r.offscreen) kLog.fatal("restore_efb called without a suspended EFB pass");
  r.offscreen = false;
  if (r.suspended) {
    // The held pass returns behind the offscreen passes with its earlier draws, so these can use
    // what was rendered offscreen in the meantime.
    r.packet->passes.push_back(std::move(*r.suspended));
    r.suspended.reset();
  } else {
    // The EFB pass was sealed at suspension, so a new one is opened to continue its picture, set
    // to load instead of clear.
    RenderPass& pass = r.packet->passes.emplace_back();
    pass.name = "EFB";
    detail::apply_scene_attachments(pass);
    for (uint32_t i = 0; i < pass.attachment_count; ++i) {
      pass.attachments[i].load_op = 0;
      pass.attachments[i].clear = false;
    }
    pass.depth_clear = false;
  }
  r.current_pass = static_cast<uint32_t>(r.packet->passes.size() - 1);
  detail::apply_scene_attachments(r.packet->passes.back());
  r.viewport = r.saved_viewport;
  r.scissor = r.saved_scissor;
  detail::append_viewport_and_scissor();
}

void continue_efb_pass(const RenderPass& previous) {
  append_following_pass(previous, "EFB");
  detail::append_viewport_and_scissor();
}

bool push_custom_draw(uint64_t type, const void* payload, uint32_t size) {
  if (refuse_payload("push_custom_draw", "invalid draw type", type, payload, size,
                     "unregistered draw type", type != 0 && find_draw_type(type).has_value())) {
    return false;
  }
  // Runs before the current pass is looked up, so the test and the draw apply to the state it
  // leaves behind.
  vx::fifo::publish();
  if (recorder().packet == nullptr || detail::current_pass() == nullptr) {
    kLog.warn("push_custom_draw: called outside an active render pass");
    return false;
  }
  // The payload is copied into the command itself, so the caller's memory is free for reuse on
  // return. Bytes past the payload struct stay zero.
  detail::CustomDrawPayload custom;
  custom.type = type;
  custom.size = size;
  if (size != 0) std::memcpy(custom.data.data(), payload, size);
  std::array<uint8_t, detail::kCommandPayload> bytes{};
  std::memcpy(bytes.data(), &custom, sizeof custom);
  append_command(CommandType::custom_draw, bytes.data());
  return true;
}

// Puts a task between two EFB passes: the current pass is sealed, the task is queued as an op of
// its own, and a new pass carries on with the contents loaded.
bool push_encoder_task(uint64_t type, const void* payload, uint32_t size) {
  if (refuse_payload("push_encoder_task", "invalid encoder task type", type, payload, size,
                     "unregistered encoder task type",
                     type != 0 && find_encoder_task_type(type).has_value())) {
    return false;
  }
  vx::fifo::publish();
  RecorderState& r = recorder();
  RenderPass* pass = detail::current_pass();
  if (r.packet == nullptr || pass == nullptr) {
    kLog.warn("push_encoder_task: called outside an active render pass");
    return false;
  }
  if (r.offscreen) {
    kLog.warn("push_encoder_task: unsupported while an offscreen pass is active");
    return false;
  }
  bool clears = pass->depth_clear;
  for (uint32_t i = 0; i < pass->attachment_count; ++i) clears |= pass->attachments[i].clear;
  // A pass that draws nothing, clears nothing and has no reader is skipped. A clear alone keeps
  // it, as the following pass loads the contents and would miss it.
  if (!detail::pass_has_reader(*pass) && !pass->has_draws && !clears) pass->skip = true;
  seal_pass(r.current_pass);
  detail::EncoderTask& task = r.packet->encoder_tasks.emplace_back();
  task.type = type;
  task.size = size;
  if (size != 0) std::memcpy(task.payload.data(), payload, size);
  detail::FrameOp& op = r.packet->ops.emplace_back();
  op.kind = detail::OpKind::encoder_task;
  op.index = static_cast<uint32_t>(r.packet->encoder_tasks.size() - 1);
  // Points into the packet's task list, so its elements must stay in place while later tasks are
  // added.
  op.task = &task;
  detail::fill_staging_sizes(*r.packet, op);
  // Queued only once the op is complete, with its task and staging sizes filled in.
  enqueue_op(*r.packet, static_cast<uint32_t>(r.packet->ops.size() - 1));
  continue_efb_pass(*pass);
  return true;
}

}  // namespace vesper::gfx
