// The EFB copy after a pass on the render worker: a conversion pass for
// copy formats that have one, else a blit when the copy scales, drops the
// alpha or changes the format, else a direct texture copy. Depth formats
// without a conversion are refused instead of copying colour bytes.
#include <algorithm>
#include <mutex>
#include <set>

#include "gfx/frame/frame.h"
#include "gfx/pass/encode.h"
#include "gfx/texture/copy_conversion.h"
#include "gfx/texture/tex_copy_conv.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx::detail {
namespace {

constexpr Module kLog{"vesper::gfx"};

// Depth formats with no conversion row: warned about once each.
void refuse_depth_copy(uint32_t format) {
  static std::mutex mutex;
  static std::set<uint32_t> warned;
  std::lock_guard lock(mutex);
  if (!warned.insert(format).second) return;
  kLog.warn("Depth copy format {} has no conversion; such copies are skipped", format);
}

}  // namespace

void encode_efb_copy(WGPUCommandEncoder encoder, const RenderPass& pass) {
  const Texture& destination = *pass.copy_destination;
  if (destination.texture == nullptr) return;
  const bool depth = is_depth_copy_format(pass.copy_format);
  if (depth && pass.sample_count > 1) {
    kLog.fatal("Depth tex copies from multisampled EFB targets are not supported");
  }
  CopyConversion request;
  request.copy_format = pass.copy_format;
  request.source = depth ? pass.depth_source_view : pass.color_source_view;
  request.uniform_offset = static_cast<uint32_t>(pass.copy_uniform);
  request.uniform_size = static_cast<uint32_t>(pass.copy_uniform >> 32);
  request.destination = pass.copy_destination;
  request.linear_filter = destination.size.width != static_cast<uint32_t>(pass.copy_rect[2]) ||
                          destination.size.height != static_cast<uint32_t>(pass.copy_rect[3]);
  if (has_copy_conversion(pass.copy_format)) {
    wgpuCommandEncoderPushDebugGroup(encoder, gpu::str("EFB copy convert"));
    convert_copy(encoder, request);
    wgpuCommandEncoderPopDebugGroup(encoder);
    return;
  }
  if (depth) {
    // A blit or a plain copy would carry colour bytes (or bind a depth view
    // to the colour layout): the destination keeps what it held.
    refuse_depth_copy(pass.copy_format);
    return;
  }
  if (request.linear_filter || pass.efb_pixel_format != 1 ||
      destination.format != pass.attachments[0].format) {
    wgpuCommandEncoderPushDebugGroup(encoder, gpu::str("EFB copy convert"));
    blit_copy(encoder, request);
    wgpuCommandEncoderPopDebugGroup(encoder);
    return;
  }
  wgpuCommandEncoderPushDebugGroup(encoder, gpu::str("EFB copy"));
  const int32_t x = std::max(pass.copy_rect[0], 0), y = std::max(pass.copy_rect[1], 0);
  const uint32_t W = pass.attachments[0].size.width, H = pass.attachments[0].size.height;
  const uint32_t width = std::min({static_cast<uint32_t>(std::max(pass.copy_rect[2], 0)),
                                   destination.size.width, W - std::min<uint32_t>(x, W)});
  const uint32_t height = std::min({static_cast<uint32_t>(std::max(pass.copy_rect[3], 0)),
                                    destination.size.height, H - std::min<uint32_t>(y, H)});
  if (width != 0 && height != 0 && pass.color_source_texture != nullptr) {
    WGPUTexelCopyTextureInfo src{};
    src.texture = pass.color_source_texture;
    src.origin = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0};
    src.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = destination.texture;
    dst.aspect = WGPUTextureAspect_All;
    const WGPUExtent3D size{width, height, 1};
    wgpuCommandEncoderCopyTextureToTexture(encoder, &src, &dst, &size);
  }
  wgpuCommandEncoderPopDebugGroup(encoder);
}

}  // namespace vesper::gfx::detail
