// The installed renderer back end (the GPU renderer by default), and the
// straight-to-queue texture upload both back ends use outside staging.
#include "gfx/renderer.h"

#include <mutex>

#include "gfx/frame/render_worker.h"
#include "vesper/gpu/gpu.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace detail {
Renderer& gpu_renderer();
}  // namespace detail
namespace {

Renderer*& installed() {
  static Renderer* r = nullptr;
  return r;
}

}  // namespace

Renderer::~Renderer() = default;

Renderer& renderer() {
  Renderer* r = installed();
  return r != nullptr ? *r : detail::gpu_renderer();
}

void set_renderer(Renderer* renderer) { installed() = renderer; }

void write_texture_upload_now(const TextureUpload& upload) {
  if (!upload.texture || upload.texture->texture == nullptr || gpu::queue() == nullptr) return;
  std::lock_guard lock(device_mutex());
  WGPUTexelCopyTextureInfo destination{};
  destination.texture = upload.texture->texture;
  destination.mipLevel = upload.mip_level;
  destination.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyBufferLayout layout{};
  layout.bytesPerRow = upload.bytes_per_row;
  layout.rowsPerImage = upload.rows;
  const WGPUExtent3D extent{upload.extent.width, upload.extent.height,
                            upload.extent.depth_or_layers};
  wgpuQueueWriteTexture(gpu::queue(), &destination, upload.data, upload.size, &layout, &extent);
}

}  // namespace vesper::gfx
