// The render worker's encoding of sealed frame operations.
#include "gfx/pass/encode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/frame/frame.h"
#include "gfx/frame/type_registry.h"
#include "gfx/pass/depth_peek.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/vx_render_pipeline.h"
#include "gfx/texture/tex_copy_conv.h"
#include "gfx/texture/tex_palette_conv.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx::detail {
namespace {

// The comparison key of set_pipeline_cached. It holds a bare handle and says nothing about which
// pass it was set on, so it has to be cleared whenever another pass encoder starts; otherwise the
// first draw there would skip its SetPipeline call. Being thread_local, it is not shared between
// encoding threads.
thread_local WGPURenderPipeline t_last_pipeline = nullptr;

// Pairs the push with a pop at scope exit, which keeps debug groups balanced through early
// returns.
struct DebugScope {
  WGPUCommandEncoder encoder;
  DebugScope(WGPUCommandEncoder e, const char* label) : encoder(e) {
    wgpuCommandEncoderPushDebugGroup(encoder, gpu::str(label));
  }
  ~DebugScope() { wgpuCommandEncoderPopDebugGroup(encoder); }
};

EncoderContext encoder_context() {
  const SharedState& s = shared_state();
  return EncoderContext{gpu::device(), gpu::queue(), s.vertex_buffer.get(), s.index_buffer.get(),
                        s.uniform_buffer.get(), s.storage_buffer.get()};
}

// Runs at the start of a pass and again after a custom draw, whose callback may have changed
// bindings or the pipeline without the cache noticing. Group 1 is left out because draw_vx binds
// it for each draw with its own dynamic offset.
void bind_pass_defaults(WGPURenderPassEncoder encoder) {
  t_last_pipeline = nullptr;
  const SharedState& s = shared_state();
  if (s.static_bind_group) wgpuRenderPassEncoderSetBindGroup(encoder, 0, s.static_bind_group.get(), 0, nullptr);
  if (WGPUBindGroup empty = vx::vx_empty_texture_bind_group(); empty != nullptr) {
    wgpuRenderPassEncoderSetBindGroup(encoder, 2, empty, 0, nullptr);
  }
}

// Copies what was recorded since the previous op. The sizes in op are running totals, while
// packet.copied and packet.uploads_issued remember how far earlier ops got. It records on the
// command encoder, so it must finish before a render pass begins: WebGPU allows no buffer copies
// inside one.
void staging_copies(WGPUCommandEncoder encoder, FramePacket& packet, const FrameOp& op) {
  const StagingSizes& s = op.sizes;
  // The order vertices, uniforms, indices, storage is shared by sizes, destinations, regions and
  // packet.copied; changing it in one place sends data to the wrong buffer.
  const uint32_t sizes[4] = {s.verts, s.uniforms, s.indices, s.storage};
  bool needed = op.uploads.size() > packet.uploads_issued;
  for (int i = 0; i < 4; ++i) needed |= packet.copied[i] < sizes[i];
  if (!needed) return;
  WGPUBuffer staging = staging_buffer(static_cast<uint32_t>(packet.staging_index));
  // Returning here leaves the watermarks where they were, so a later op still sees these bytes as
  // pending.
  if (staging == nullptr) return;
  DebugScope scope(encoder, "Staging copies");
  const SharedState& shared = shared_state();
  const WGPUBuffer destinations[4] = {shared.vertex_buffer.get(), shared.uniform_buffer.get(),
                                      shared.index_buffer.get(), shared.storage_buffer.get()};
  const uint64_t regions[4] = {kVertexRegion, kUniformRegion, kIndexRegion, kStorageRegion};
  for (int i = 0; i < 4; ++i) {
    if (packet.copied[i] >= sizes[i]) continue;
    const CopySpan span = staging_copy_span(packet.copied[i], sizes[i]);
    // The four areas share one staging buffer, each at its own region base. The base is added to
    // the source offset alone, since each destination buffer starts at 0.
    wgpuCommandEncoderCopyBufferToBuffer(encoder, staging, regions[i] + span.offset,
                                         destinations[i], span.offset, span.length);
    // The unrounded size is stored. If it is 10, the next copy starts at 8 and sends that shared
    // word again, now with the bytes that were added to it.
    packet.copied[i] = sizes[i];
  }
  for (uint64_t u = packet.uploads_issued; u < op.uploads.size(); ++u) {
    const TextureUpload& upload = *op.uploads[u];
    // An upload skipped here still counts as issued, because uploads_issued moves to the full list
    // size below.
    if (!upload.texture || upload.texture->texture == nullptr) continue;
    WGPUTexelCopyBufferInfo source{};
    source.buffer = upload.overflow ? upload.overflow.get() : staging;
    // An overflow upload has a buffer to itself, so its offset has no region base; otherwise the
    // offset counts from the start of the upload region.
    source.layout.offset = upload.staging_offset + (upload.overflow ? 0 : kUploadRegion);
    // WebGPU wants a multiple of 256 here. record_texture_upload spaces the rows with the same
    // rounding, so 300 bytes become 512 in both places, and the two must stay equal.
    source.layout.bytesPerRow = (upload.bytes_per_row + 255) / 256 * 256;
    source.layout.rowsPerImage = upload.rows;
    WGPUTexelCopyTextureInfo destination{};
    destination.texture = upload.texture->texture;
    destination.mipLevel = upload.mip_level;
    destination.aspect = WGPUTextureAspect_All;
    const WGPUExtent3D size{upload.size.width, upload.size.height, upload.size.depth_or_layers};
    wgpuCommandEncoderCopyBufferToTexture(encoder, &source, &destination, &size);
  }
  packet.uploads_covered = s.uploads;
  packet.uploads_issued = op.uploads.size();
}

// A non-zero stored op wins; zero means none was chosen, and the clear flag decides. That fallback
// is what lets preserve_efb_if_idle turn a clear into a load by changing flags.
WGPULoadOp load_op(uint32_t stored, bool clear) {
  if (stored != 0) return static_cast<WGPULoadOp>(stored);
  return clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
}

// Copies a single layer between mip level 0 of both textures. The destination origin stays at zero
// from the value initialisation; from moves the source alone.
void copy_texture(WGPUCommandEncoder encoder, WGPUTexture source, std::array<uint32_t, 3> from,
                  WGPUTexture destination, uint32_t width, uint32_t height) {
  WGPUTexelCopyTextureInfo src{};
  src.texture = source;
  src.origin = {from[0], from[1], from[2]};
  src.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyTextureInfo dst{};
  dst.texture = destination;
  dst.aspect = WGPUTextureAspect_All;
  const WGPUExtent3D size{width, height, 1};
  wgpuCommandEncoderCopyTextureToTexture(encoder, &src, &dst, &size);
}

}  // namespace

// Rounds the start down and the end up, as WebGPU requires offsets and sizes of buffer copies to
// be multiples of 4. Watermark 10 and size 21 give offset 8 and length 16, covering bytes 8 to 23.
CopySpan staging_copy_span(uint32_t watermark, uint32_t size) {
  const uint32_t start = watermark & ~3u;
  const uint32_t end = (size + 3) & ~3u;
  return {start, end - start};
}

// WebGPU rejects a scissor that leaves the attachment. The origin is clamped first so that width -
// x cannot wrap below zero. On a 640 x 480 target, {600, 0, 100, 480} becomes {600, 0, 40, 480},
// and an origin beyond the edge gives an empty rectangle.
ScissorRect clamp_scissor(const uint32_t scissor[4], uint32_t width, uint32_t height) {
  const uint32_t x = std::min(scissor[0], width);
  const uint32_t y = std::min(scissor[1], height);
  return {x, y, std::min(width - x, scissor[2]), std::min(height - y, scissor[3])};
}

void set_pipeline_cached(WGPURenderPipeline pipeline, WGPURenderPassEncoder encoder) {
  if (pipeline == t_last_pipeline) return;
  wgpuRenderPassEncoderSetPipeline(encoder, pipeline);
  t_last_pipeline = pipeline;
}

void forget_pipeline() { t_last_pipeline = nullptr; }

void execute_op(WGPUCommandEncoder encoder, FramePacket& packet, const FrameOp& op) {
  // Runs ahead of every kind of op, even one whose pointer is null, so that buffers and textures
  // are filled before the commands that read them.
  staging_copies(encoder, packet, op);
  switch (op.kind) {
    case OpKind::render_pass:
      if (op.pass != nullptr) encode_render_pass(encoder, *op.pass, op.index);
      break;
    case OpKind::texture_copy:
      if (op.copy != nullptr) {
        DebugScope scope(encoder, "Texture copy");
        const TextureCopy& c = *op.copy;
        WGPUTexelCopyTextureInfo src{};
        // The source may be a counted texture reference or a raw handle; the reference takes
        // precedence.
        src.texture = c.source ? c.source->texture : static_cast<WGPUTexture>(c.source_texture);
        src.mipLevel = c.source_mip;
        src.origin = {c.source_origin[0], c.source_origin[1], c.source_origin[2]};
        src.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyTextureInfo dst{};
        dst.texture = c.destination ? c.destination->texture : nullptr;
        dst.mipLevel = c.destination_mip;
        dst.origin = {c.destination_origin[0], c.destination_origin[1], c.destination_origin[2]};
        dst.aspect = WGPUTextureAspect_All;
        const WGPUExtent3D size{c.size.width, c.size.height, c.size.depth_or_layers};
        if (src.texture != nullptr && dst.texture != nullptr) {
          wgpuCommandEncoderCopyTextureToTexture(encoder, &src, &dst, &size);
        }
      }
      break;
    case OpKind::encoder_task:
      if (op.task != nullptr) execute_encoder_task(encoder, packet, *op.task);
      break;
  }
}

// Works in three stages on one command encoder: palette conversions, the pass itself, then the
// peek, copy and snapshots that read its results. The last stage has to follow the end of the
// pass, because the encoder accepts no other commands while a pass is open.
void encode_render_pass(WGPUCommandEncoder encoder, const RenderPass& pass, uint32_t index) {
  // Palette conversions run first, even for a skipped pass.
  for (const PaletteConversion& conversion : pass.palette_conversions) {
    convert_palette(encoder, conversion);
  }
  // A skipped pass also loses its depth peek, EFB copy and snapshots, as all of them come after
  // this return.
  if (pass.skip) return;
  std::array<WGPURenderPassColorAttachment, 8> colors{};
  for (uint32_t i = 0; i < pass.attachment_count && i < 8; ++i) {
    const PassAttachment& a = pass.attachments[i];
    WGPURenderPassColorAttachment& c = colors[i];
    c.view = a.view;
    // Zero initialisation would name slice 0, which WebGPU refuses for a view that is not 3D.
    c.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    c.resolveTarget = a.resolve_target;
    c.loadOp = load_op(a.load_op, a.clear);
    c.storeOp = static_cast<WGPUStoreOp>(a.store_op);
    c.clearValue = {a.clear_color[0], a.clear_color[1], a.clear_color[2], a.clear_color[3]};
  }
  WGPURenderPassDepthStencilAttachment depth{};
  depth.view = pass.depth_view;
  // For an aspect the pass lacks, the load and store ops stay at their zero value, undefined;
  // WebGPU rejects ops for an aspect missing from the format.
  if (pass.has_depth) {
    depth.depthLoadOp = load_op(pass.depth_load_op, pass.depth_clear);
    depth.depthStoreOp = static_cast<WGPUStoreOp>(pass.depth_store_op);
  }
  depth.depthClearValue = pass.depth_clear_value;
  if (pass.has_stencil) {
    depth.stencilLoadOp = static_cast<WGPULoadOp>(pass.stencil_load_op);
    depth.stencilStoreOp = static_cast<WGPUStoreOp>(pass.stencil_store_op);
  }
  depth.stencilClearValue = pass.stencil_clear_value;
  // The descriptor points into this string, so it must live until the pass has begun.
  const std::string label =
      pass.name.empty() ? fmt::format("Render pass {}", index) : fmt::format("{} {}", pass.name, index);
  WGPURenderPassDescriptor descriptor{};
  descriptor.label = {label.data(), label.size()};
  descriptor.colorAttachmentCount = pass.attachment_count;
  descriptor.colorAttachments = colors.data();
  descriptor.depthStencilAttachment = pass.depth_view != nullptr ? &depth : nullptr;
  WGPURenderPassEncoder render = wgpuCommandEncoderBeginRenderPass(encoder, &descriptor);
  encode_pass_commands(render, pass);
  wgpuRenderPassEncoderEnd(render);
  wgpuRenderPassEncoderRelease(render);

  // Attachment 0 gives the extent for the peek and for both texture snapshots.
  const uint32_t width = pass.attachments[0].size.width, height = pass.attachments[0].size.height;
  if (pass.depth_peek) {
    encode_depth_peek(encoder, pass.depth_source_view, width, height, pass.sample_count);
  }
  if (pass.copy_destination) encode_efb_copy(encoder, pass);
  if (pass.color_snapshot && pass.color_snapshot->texture != nullptr) {
    DebugScope scope(encoder, "Pass snapshot");
    copy_texture(encoder, pass.color_source_texture, {0, 0, 0}, pass.color_snapshot->texture, width,
                 height);
  }
  if (pass.depth_snapshot && pass.depth_snapshot->view != nullptr) {
    depth_snapshot(encoder, pass.depth_source_view, pass.sample_count, pass.depth_snapshot->view);
  }
  if (pass.normal_snapshot && pass.normal_snapshot->texture != nullptr && pass.normal_texture) {
    DebugScope scope(encoder, "Normal snapshot");
    copy_texture(encoder, pass.normal_texture, {0, 0, 0}, pass.normal_snapshot->texture, width,
                 height);
  }
}

// Replays the recorded commands in order. The last viewport and scissor are remembered so they can
// be put back after a custom draw.
void encode_pass_commands(WGPURenderPassEncoder encoder, const RenderPass& pass) {
  bind_pass_defaults(encoder);
  const uint32_t W = pass.attachments[0].size.width, H = pass.attachments[0].size.height;
  std::array<float, 6> viewport{};
  std::array<uint32_t, 4> scissor{};
  bool have_viewport = false, have_scissor = false;
  // Depth is reversed, so near and far swap places and are subtracted from 1: a recorded range of
  // 0 to 0.25 becomes 0.75 to 1. The depth clear value in start_recording is flipped the same way.
  auto set_viewport = [&] {
    wgpuRenderPassEncoderSetViewport(encoder, viewport[0], viewport[1], viewport[2], viewport[3],
                                     1.0f - viewport[5], 1.0f - viewport[4]);
  };
  // Clamping happens here rather than at recording, so the stored rectangle keeps the requested
  // values and may reach past the target.
  auto set_scissor = [&] {
    const ScissorRect r = clamp_scissor(scissor.data(), W, H);
    wgpuRenderPassEncoderSetScissorRect(encoder, r.x, r.y, r.width, r.height);
  };
  for (const PassCommand& command : pass.commands) {
    switch (command.type) {
      case CommandType::set_viewport:
        std::memcpy(viewport.data(), command.payload.data(), sizeof viewport);
        have_viewport = true;
        set_viewport();
        break;
      case CommandType::set_scissor:
        std::memcpy(scissor.data(), command.payload.data(), sizeof scissor);
        have_scissor = true;
        set_scissor();
        break;
      case CommandType::draw: {
        const auto* draw = reinterpret_cast<const DrawPayload*>(command.payload.data());
        if (draw->function != nullptr) draw->function(draw->data.data(), encoder, pass);
        break;
      }
      case CommandType::custom_draw: {
        const auto* custom = reinterpret_cast<const CustomDrawPayload*>(command.payload.data());
        // An unknown type draws nothing, but the state below is restored all the same.
        if (const auto type = find_draw_type(custom->type)) {
          DrawContext context{encoder_context(), pass_render_target_layout(pass)};
          type->draw(&context, encoder, custom->data.data(), custom->size, type->user_data);
        }
        bind_pass_defaults(encoder);
        if (have_viewport) set_viewport();
        if (have_scissor) set_scissor();
        break;
      }
      case CommandType::debug_marker:
        break;
    }
  }
}

// Runs the task's callback at once, while the commands are being encoded. A completion callback,
// if the type has one, is queued on the packet's post_submit list instead.
void execute_encoder_task(WGPUCommandEncoder encoder, FramePacket& packet, const EncoderTask& task) {
  const auto type = find_encoder_task_type(task.type);
  if (!type) return;
  const EncoderContext context = encoder_context();
  type->execute(&context, encoder, task.payload.data(), task.size, type->user_data);
  if (type->completion != nullptr) {
    // Everything the completion needs is captured by value, so the closure holds no reference to
    // task or to the local type.
    packet.post_submit.push_back([completion = type->completion, user = type->user_data,
                                  payload = task.payload, size = task.size] {
      const CompletionContext done{gpu::device(), gpu::queue()};
      completion(&done, payload.data(), size, user);
    });
  }
}

}  // namespace vesper::gfx::detail
