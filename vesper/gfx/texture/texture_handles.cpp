// Texture handles: creation of the WebGPU objects and the level uploads.
#include "gfx/texture/texture_handles.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "gfx/frame/render_worker.h"
#include "gfx/renderer.h"
#include "gfx/texture/texture_formats.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace {

// Builds texture handles and fills them level by level. A sampled texture made from console data
// runs through new_handle, convert_for, create_objects and upload_levels in that order, and the
// last hands each level to the renderer's recorder. Ready-made GPU data skip the conversion, and
// render textures stop after create_objects with a second reference to their view. Failure at any
// step drops the only reference to the handle, and its destructor then releases whatever was
// created. Handles share just the id counter and the device lock, which create_objects and the
// destructor each take for themselves.
constexpr Module kLog{"vesper::gfx"};
// WebGPU's guaranteed maxTextureDimension2D.
constexpr uint32_t kMaxTextureSide = 8192;

// Starts at 1, so no handle gets id 0. The atomic step keeps ids distinct across threads, and a
// handle dropped after a failure has still used up its id.
std::atomic<uint64_t> g_next_texture_id{1};

// Borrows the characters without copying them, so the string must outlive the WebGPU call that
// reads the label. That is why create_objects keeps the view's label in a named local.
WGPUStringView label_view(const std::string& text) { return {text.data(), text.size()}; }

uint32_t efb_color_format() {
  const uint32_t format = gpu::surface_format();
  return format != WGPUTextureFormat_Undefined ? format : uint32_t{WGPUTextureFormat_RGBA8Unorm};
}

// Creates the texture and its sampling view on the device, if there is one.
void create_objects(Texture& t, WGPUTextureUsage usage) {
  WGPUDevice device = gpu::device();
  // Leaves the WebGPU pointers null, and the callers carry on: uploads are still recorded for such
  // a handle, and the destructor has nothing to release.
  if (device == nullptr) return;
  std::lock_guard lock(device_mutex());
  WGPUTextureDescriptor descriptor{};
  descriptor.label = label_view(t.label);
  descriptor.usage = usage;
  descriptor.dimension = WGPUTextureDimension_2D;
  descriptor.size = {t.size.width, t.size.height, t.size.depth_or_layers};
  descriptor.format = static_cast<WGPUTextureFormat>(t.format);
  descriptor.mipLevelCount = t.mip_count;
  descriptor.sampleCount = 1;
  t.texture = wgpuDeviceCreateTexture(device, &descriptor);

  // This Dawn has no view component swizzle: R8_PC and RG8_PC are always
  // expanded to RGBA8 on the CPU, so no view needs one.
  const std::string view_label = fmt::format("{} view", t.label);
  WGPUTextureViewDescriptor view{};
  view.label = label_view(view_label);
  view.format = descriptor.format;
  view.dimension = WGPUTextureViewDimension_2D;
  view.baseMipLevel = 0;
  view.mipLevelCount = t.mip_count;
  view.baseArrayLayer = 0;
  view.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
  view.aspect = WGPUTextureAspect_All;
  t.view = wgpuTextureCreateView(t.texture, &view);
}

TextureRef new_handle(uint32_t width, uint32_t height, uint32_t format, uint32_t mip_count,
                      uint32_t vx_format, std::string_view label) {
  auto t = std::make_shared<Texture>();
  t->size = {width, height, 1};
  t->format = format;
  t->mip_count = mip_count;
  t->vx_format = vx_format;
  t->label = std::string(label);
  t->id = g_next_texture_id.fetch_add(1);
  return t;
}

TextureRef new_render_handle(uint32_t width, uint32_t height, uint32_t format, uint32_t vx_format,
                             std::string_view label, WGPUTextureUsage usage) {
  TextureRef t = new_handle(width, height, format, 1, vx_format, label);
  create_objects(*t, usage);
  if (t->view != nullptr) {
    // Both fields name one view, and the destructor releases each of them. Without this extra
    // reference the view would be released twice.
    wgpuTextureViewAddRef(t->view);
    t->attachment_view = t->view;
  }
  return t;
}

// Converts the data for a handle: the converted buffer, or an empty one
// when the data go up unchanged; nullopt when the conversion refuses them.
std::optional<ConvertedTexture> convert_for(const Texture& t, ByteSpan data, bool is_tlut) {
  // An empty result means "use the caller's bytes", while nullopt means failure; the callers test
  // for them separately.
  if (t.vx_format == kNoVxFormat) return ConvertedTexture{};
  if (is_tlut) return convert_tlut(t.vx_format, t.size.width, data);
  return convert_texture(t.vx_format, t.size.width, t.size.height, t.mip_count, data);
}

// Records the upload of every level from the data; the bytes used, or
// nullopt (nothing recorded) when the data are shorter than the levels.
std::optional<uint64_t> upload_levels(const TextureRef& t, ByteSpan data) {
  // Measures all levels first and records them in a second pass, so data that run short in the
  // last level do not leave the earlier ones queued.
  const FormatInfo info = format_info(t->format);
  struct Level {
    uint32_t bytes_per_row, rows;
    Extent3D extent;
  };
  std::vector<Level> levels;
  uint64_t needed = 0;
  for (uint32_t l = 0; l < t->mip_count; ++l) {
    // The sides shrink separately: in a 16 x 4 chain the height reaches 1 at level 2, while the
    // width is still 4.
    const uint32_t wl = std::max(1u, t->size.width >> l);
    const uint32_t hl = std::max(1u, t->size.height >> l);
    // Small levels of a compressed texture still occupy a whole block. A BC1 level of 2 x 2 is
    // sent as 4 x 4, which makes one row of 8 bytes.
    const Extent3D extent = align_to_blocks({wl, hl, t->size.depth_or_layers}, info);
    const uint32_t bytes_per_row = extent.width / info.block_width * info.block_bytes;
    const uint32_t rows = extent.height / info.block_height;
    levels.push_back({bytes_per_row, rows, extent});
    needed += uint64_t{bytes_per_row} * rows * extent.depth;
  }
  if (data.data == nullptr || data.size < needed) return std::nullopt;
  uint64_t offset = 0;
  for (uint32_t l = 0; l < t->mip_count; ++l) {
    const Level& level = levels[l];
    const uint64_t bytes = uint64_t{level.bytes_per_row} * level.rows * level.extent.depth;
    TextureUpload upload;
    upload.texture = t;
    upload.mip_level = l;
    upload.bytes_per_row = level.bytes_per_row;
    upload.rows = level.rows;
    upload.extent = {level.extent.width, level.extent.height, level.extent.depth};
    // Points into the span passed in. After a conversion that is a buffer local to the calling
    // function, gone when it returns, so the pointer must not be kept beyond that.
    upload.data = data.data + offset;
    upload.size = bytes;
    renderer().record_texture_upload(upload);
    offset += bytes;
  }
  return offset;
}

}  // namespace

Texture::~Texture() {
  // A handle made without a device ends here and never takes the lock.
  if (texture == nullptr && view == nullptr && attachment_view == nullptr) return;
  // The last reference may go on any thread; releases are device work.
  std::lock_guard lock(device_mutex());
  // Takes the device lock itself, so code that already holds it must not drop the last reference
  // to a texture unless that lock is recursive.
  if (attachment_view != nullptr) wgpuTextureViewRelease(attachment_view);
  if (view != nullptr) wgpuTextureViewRelease(view);
  if (texture != nullptr) wgpuTextureRelease(texture);
}

void Texture::write_texture(ByteSpan data) {
  std::optional<ConvertedTexture> converted = convert_for(*this, data, false);
  if (!converted) return;
  // An empty buffer leaves the span alone, and has_custom_mips then keeps its earlier value.
  if (!converted->data.empty()) {
    data = {converted->data.data(), converted->data.size()};
    has_custom_mips = converted->has_custom_mips;
  }
  // shared_from_this throws unless a shared_ptr owns the object, which new_handle ensures with
  // make_shared.
  const std::optional<uint64_t> used = upload_levels(shared_from_this(), data);
  if (!used) {
    kLog.warn("write_texture: texture needs more than the {} bytes given", data.size);
  } else if (data.size != 0xFFFFFFFF && data.size > *used) {
    kLog.warn("write_texture: texture used {} bytes, but given {} bytes", *used, data.size);
  }
}

TextureRef new_static_texture_2d(uint32_t width, uint32_t height, uint32_t mip_count,
                                 uint32_t vx_format, ByteSpan data, bool is_tlut,
                                 std::string_view label) {
  // Must come before new_handle and the conversion, which take the sides as given.
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    kLog.warn("new_static_texture_2d[{}]: {}x{} is outside 1 to {} texels a side", label, width,
              height, kMaxTextureSide);
    return nullptr;
  }
  // More levels than the chain has would make WebGPU refuse the texture.
  mip_count = std::clamp(mip_count, 1u, full_mip_count(width, height));
  // Chosen from the size as well as the VX format, so the handle's format must be settled before
  // create_objects and upload_levels read it.
  const uint32_t format = vx_format == kNoVxFormat
                              ? uint32_t{WGPUTextureFormat_RGBA8Unorm}
                              : upload_texture_format(vx_format, width, height);
  TextureRef t = new_handle(width, height, format, mip_count, vx_format, label);
  // Runs before create_objects, so refused data cost no GPU texture.
  std::optional<ConvertedTexture> converted = convert_for(*t, data, is_tlut);
  if (!converted) return nullptr;
  if (!converted->data.empty()) {
    data = {converted->data.data(), converted->data.size()};
    t->has_custom_mips = converted->has_custom_mips;
  }
  create_objects(*t, WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding);
  const std::optional<uint64_t> used = upload_levels(t, data);
  if (!used) {
    kLog.warn("new_static_texture_2d[{}]: texture needs more than the {} bytes given", label,
              data.size);
    // Returning drops the only reference, and the destructor releases the texture and view just
    // created.
    return nullptr;
  }
  if (data.size != 0xFFFFFFFF && data.size > *used) {
    kLog.warn("new_static_texture_2d[{}]: texture used {} bytes, but given {} bytes", label, *used,
              data.size);
  }
  return t;
}

TextureRef new_gpu_texture_2d(uint32_t width, uint32_t height, uint32_t mip_count,
                              uint32_t gpu_format, ByteSpan data, std::string_view label) {
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    kLog.warn("new_gpu_texture_2d[{}]: {}x{} is outside 1 to {} texels a side", label, width,
              height, kMaxTextureSide);
    return nullptr;
  }
  // A count of 0 becomes 1, and 12 levels asked for at 256 x 64 become 9.
  mip_count = std::clamp(mip_count, 1u, full_mip_count(width, height));
  // kNoVxFormat makes convert_for pass bytes through, so a later write_texture on this handle also
  // expects data already in the GPU format.
  TextureRef t = new_handle(width, height, gpu_format, mip_count, kNoVxFormat, label);
  create_objects(*t, WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding);
  if (!upload_levels(t, data)) {
    kLog.warn("new_gpu_texture_2d[{}]: texture needs more than the {} bytes given", label,
              data.size);
    return nullptr;
  }
  return t;
}

TextureRef new_render_texture_2d(uint32_t width, uint32_t height, uint32_t vx_format,
                                 std::string_view label) {
  // Has no CopyDst usage, which WebGPU demands of any texture written by an upload or a copy, so
  // its content has to come from render passes.
  return new_render_handle(width, height, gpu_texture_format(vx_format), vx_format, label,
                           WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment);
}

TextureRef new_efb_texture_2d(uint32_t width, uint32_t height, uint32_t vx_format,
                              std::string_view label) {
  // Takes its format from the surface rather than from vx_format; CopyDst lets it be the target of
  // a copy as well as of a render pass.
  return new_render_handle(width, height, efb_color_format(), vx_format, label,
                           WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding |
                               WGPUTextureUsage_RenderAttachment);
}

}  // namespace vesper::gfx
