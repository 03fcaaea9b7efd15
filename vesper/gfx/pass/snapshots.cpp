// Offscreen passes opened for a caller, and snapshots of the current pass's
// colour, depth and normal targets from the per-packet pools.
#include "gfx/pass/recorder.h"
#include "gfx/pass/recorder_state.h"
#include "gfx/texture/tex_copy_conv.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vx/fifo/fifo.h"

namespace vesper::gfx {
namespace {

// Opens an offscreen pass for a caller and hands out textures for what the current pass drew.
// create_pass starts the offscreen pass; resolve_pass attaches the wanted snapshot textures to the
// current pass and closes it, after which an offscreen pass ends while an EFB pass is sealed and
// continued by a new one. Both publish the VX FIFO first and then work on the shared recorder
// state, so they belong on the recording thread. The textures come from two pools chosen by packet
// index and are made by pass_texture.
constexpr Module kLog{"vesper::gfx"};

bool sized(const TextureRef& t, uint32_t width, uint32_t height) {
  // A null reference counts as the wrong size, so a fresh entry gets its texture on first use.
  return t && t->size.width == width && t->size.height == height;
}

// Takes the next entry of this packet's pool and adds one when all are in use: with a use count of
// 2 and a pool of 2, a third entry is added and the count becomes 3. The reference points into the
// vector, so it must not be kept past a later call that grows the pool. An entry can still hold
// textures from earlier requests, so the caller reads only the ones it asked for.
detail::SnapshotEntry& acquire_pass_snapshot(uint32_t width, uint32_t height, bool color,
                                             bool depth, bool normal) {
  detail::RecorderState& r = detail::recorder();
  const uint32_t p = r.packet_index % 2;
  auto& pool = r.snapshot_pools[p];
  if (r.snapshot_use[p] == pool.size()) pool.emplace_back();
  detail::SnapshotEntry& entry = pool[r.snapshot_use[p]++];
  const uint32_t format = detail::render_texture_format();
  // The format is compared as well because it follows the colour target; depth and normal use
  // fixed formats, so their size is enough.
  if (color && (!sized(entry.color, width, height) || entry.color->format != format)) {
    entry.color = detail::pass_texture(width, height, format,
                                       WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst |
                                           WGPUTextureUsage_TextureBinding,
                                       "Pass Snapshot Color");
  }
  if (depth && !sized(entry.depth, width, height)) {
    // There is no CopyDst usage here: the depth values have to be rendered into this texture, not
    // copied.
    entry.depth = detail::pass_texture(width, height, WGPUTextureFormat_R32Float,
                                       WGPUTextureUsage_CopySrc | WGPUTextureUsage_TextureBinding |
                                           WGPUTextureUsage_RenderAttachment,
                                       "Pass Snapshot Depth");
  }
  if (normal && !sized(entry.normal, width, height)) {
    entry.normal = detail::pass_texture(width, height, WGPUTextureFormat_RGB10A2Unorm,
                                        WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst |
                                            WGPUTextureUsage_TextureBinding,
                                        "Pass Snapshot Normal");
  }
  return entry;
}

}  // namespace

bool create_pass(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) {
    kLog.warn("create_pass: invalid size {}x{}", width, height);
    return false;
  }
  vx::fifo::publish();
  if (detail::recorder().packet == nullptr || detail::current_pass() == nullptr) {
    kLog.warn("create_pass: called outside an active render pass");
    return false;
  }
  // The recorder state has room for one suspended pass, so a second offscreen pass cannot be
  // stacked on the first.
  if (detail::recorder().offscreen) {
    kLog.warn("create_pass: an offscreen pass is already active (nesting is unsupported)");
    return false;
  }
  begin_offscreen(width, height);
  return true;
}

bool resolve_pass(const SnapshotRequest& request, SnapshotResult& result) {
  result = SnapshotResult{};
  // Publishing comes before the current pass is looked up, so the pointer below is to the pass
  // that is current afterwards.
  vx::fifo::publish();
  detail::RecorderState& r = detail::recorder();
  detail::RenderPass* pass = detail::current_pass();
  if (r.packet == nullptr || pass == nullptr) {
    kLog.warn("resolve_pass: called outside an active render pass");
    return false;
  }
  // An unsupported depth request is dropped with a warning; the call still succeeds and
  // result.depth stays null, so callers must test it.
  bool depth = request.depth && has_depth_snapshot();
  if (request.depth && !depth) kLog.warn("resolve_pass: depth snapshots are unsupported on this device");
  const bool normal = request.normal && pass->normal_texture != nullptr;
  if (request.normal && !r.offscreen && gpu::normals_target().view == nullptr &&
      gpu::capabilities().core_features && gpu::sample_count() == 1) {
    // This only leaves a request in the recorder state. Whether this call returns a normal
    // snapshot depends on the pass's own normal texture, tested above.
    r.normal_snapshot_requested = true;
  }
  const uint32_t width = pass->attachments[0].size.width;
  const uint32_t height = pass->attachments[0].size.height;
  if (request.color || depth || normal) {
    detail::SnapshotEntry& entry = acquire_pass_snapshot(width, height, request.color, depth, normal);
    if (request.color) {
      // The pass and the result share one texture: the pass record names it as the destination,
      // the caller holds it for reading.
      pass->color_snapshot = entry.color;
      result.color = entry.color;
      result.color_format = entry.color->format;
    }
    if (depth) {
      pass->depth_snapshot = entry.depth;
      result.depth = entry.depth;
    }
    if (normal) {
      pass->normal_snapshot = entry.normal;
      result.normal = entry.normal;
    }
  }
  result.width = width;
  result.height = height;
  if (r.offscreen) {
    end_offscreen();
    return true;
  }
  // A pass is skipped only if nothing would be lost: no draws, no copy or snapshot reading it, and
  // no clear. An empty pass that clears just its depth is still run, because later passes rely on
  // that clear.
  bool clears = pass->depth_clear;
  for (uint32_t i = 0; i < pass->attachment_count; ++i) clears |= pass->attachments[i].clear;
  if (!pass->copy_destination && !pass->color_snapshot && !pass->depth_snapshot &&
      !pass->normal_snapshot && !pass->has_draws && !clears) {
    pass->skip = true;
  }
  seal_pass(r.current_pass);
  continue_efb_pass(*pass);
  return true;
}

namespace detail {

TextureRef pass_texture(uint32_t width, uint32_t height, uint32_t format, WGPUTextureUsage usage,
                        const char* label) {
  auto t = std::make_shared<Texture>();
  t->size = {width, height, 1};
  t->format = format;
  t->label = label;
  if (gpu::device() == nullptr) return t;
  WGPUTextureDescriptor descriptor{};
  descriptor.label = gpu::str(label);
  descriptor.usage = usage;
  descriptor.dimension = WGPUTextureDimension_2D;
  descriptor.size = {width, height, 1};
  descriptor.format = static_cast<WGPUTextureFormat>(format);
  descriptor.mipLevelCount = 1;
  descriptor.sampleCount = 1;
  t->texture = wgpuDeviceCreateTexture(gpu::device(), &descriptor);
  // The view descriptor only points at these characters, so the string has to live until the view
  // is created.
  const std::string view_label = fmt::format("{} view", label);
  WGPUTextureViewDescriptor view{};
  view.label = {view_label.data(), view_label.size()};
  view.mipLevelCount = WGPU_MIP_LEVEL_COUNT_UNDEFINED;
  view.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
  t->view = wgpuTextureCreateView(t->texture, &view);
  return t;
}

uint32_t render_texture_format() {
  const uint32_t format = gpu::color_target().format;
  return format != 0 ? format : uint32_t{WGPUTextureFormat_RGBA8Unorm};
}

}  // namespace detail

}  // namespace vesper::gfx
