// The UI layer's textures and targets: the list's textures kept on the GPU
// while their pixels stay the same, the layer the list is drawn into, and
// the targets its blurs and groups work in.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/pass/recorder_state.h"
#include "gfx/texture/ui_bind_groups.h"
#include "ui/rml/render_interface.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"

namespace vesper::rmlui {

// Keeps the layer's GPU textures between frames and remakes them only when pixels or sizes call
// for it. The ensure methods compare the wanted size with the one they stored last, replace what
// no longer fits through make_target, and store the new size. make_target holds the device lock
// for the creation alone, and ensure_layer takes it again for its bind group.
gfx::TextureRef make_target(uint32_t width, uint32_t height, WGPUTextureFormat format, WGPUTextureUsage usage,
                            const char* label) {
  std::lock_guard lock(gfx::device_mutex());
  return gfx::detail::pass_texture(width, height, format, usage, label);
}

// Asks for the draw pipeline alone, so an effect pipeline may still be 0 when this returns true.
bool WebGPURenderInterface::Impl::ready() const {
  return draw_pipeline != 0 && gfx::ui_bind_groups::uniform_sampler_layout() != nullptr &&
         gfx::shared_state().uniform_buffer;
}

// Compares against the copy of the last upload, so unchanged pixels cost a memcmp and no GPU work.
// `rgba` must hold width * height * 4 bytes: 64 by 32 reads 8192.
void WebGPURenderInterface::Impl::upload(GpuTexture& t, int width, int height, const uint8_t* rgba) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (t.texture && t.width == width && t.height == height && t.rgba.size() == bytes &&
      std::memcmp(t.rgba.data(), rgba, bytes) == 0) {
    return;
  }
  const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  // New pixels at the same size go into the existing texture.
  if (!t.texture || t.width != width || t.height != height) {
    t.texture = make_target(w, h, WGPUTextureFormat_RGBA8Unorm,
                            WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst, "RmlUi Texture");
    t.width = width;
    t.height = height;
  }
  // The copy is what the next call compares with. `rgba` must not point into it, as assign may not
  // read from the vector it fills.
  t.rgba.assign(rgba, rgba + bytes);
  gfx::record_texture_upload(rgba, w * 4, h, t.texture, 0, {w, h, 1});
}

void WebGPURenderInterface::Impl::ensure_layer(uint32_t width, uint32_t height) {
  if (layer && layer_width == width && layer_height == height) return;
  layer = make_target(width, height, kLayerFormat,
                      WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopySrc,
                      "RmlUi Layer");
  gpu::RenderTargetRef ref;
  ref.texture = layer->texture;
  ref.view = layer->view;
  ref.sampler = gfx::ui_bind_groups::sampler();
  ref.width = width;
  ref.height = height;
  ref.format = kLayerFormat;
  {
    std::lock_guard lock(gfx::device_mutex());
    // The group is built from the new layer's view, so it has to be replaced along with the layer.
    layer_group.reset(gpu::copy_bind_group(ref));
  }
  layer_width = width;
  layer_height = height;
}

void WebGPURenderInterface::Impl::ensure_blur_targets(uint32_t width, uint32_t height) {
  // Both targets are made together at one size, so testing the first is enough.
  if (blur_targets[0] && blur_width == width && blur_height == height) return;
  for (gfx::TextureRef& target : blur_targets) {
    target = make_target(width, height, kBlurFormat,
                         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding, "RmlUi Blur Target");
  }
  blur_width = width;
  blur_height = height;
}

void WebGPURenderInterface::Impl::ensure_group_targets(size_t count, uint32_t width, uint32_t height) {
  if (group_width != width || group_height != height) {
    group_targets.clear();
    group_width = width;
    group_height = height;
  }
  // At an unchanged size the list only grows: asked for 3 while holding 1, it adds two, and a
  // later request for 1 keeps all three.
  while (group_targets.size() < count) {
    group_targets.push_back(make_target(width, height, kLayerFormat,
                                        WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding,
                                        "RmlUi Group Layer"));
  }
}

}  // namespace vesper::rmlui
