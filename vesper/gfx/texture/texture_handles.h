// File: gfx/texture/texture_handles.h
//
// The ways of making a texture handle (gfx/texture_ref.h): a sampled
// texture with a mip chain built from console data, a render texture in
// the GPU format of a VX format, and a render texture in the EFB colour
// format. Level uploads are handed to the renderer's upload recorder
// (record_texture_upload), not written here.
//
// Called on the thread that executes the VX command stream and by the
// end-of-frame texture work; WebGPU objects are created under the device
// lock. Without a device the handles carry null WebGPU objects.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/texture/convert.h"
#include "gfx/texture_ref.h"

namespace vesper::gfx {

// A sampled texture (CopyDst | TextureBinding) of `mip_count` levels in
// the upload format of `vx_format`, filled from `data`: converted first
// unless vx_format is kNoVxFormat; with is_tlut the data are palette
// entries (`width` of them, VX format 3, 4 or 5). The level count is
// capped at the full chain of the size. Null, with a warning, when a side
// is 0 or above 8192 (WebGPU's guaranteed limit), the conversion refuses
// the data or the data are shorter than the levels need; a longer span
// only warns ("new_static_texture_2d[{label}]: texture used {} bytes, but
// given {} bytes").
TextureRef new_static_texture_2d(uint32_t width, uint32_t height, uint32_t mip_count,
                                 uint32_t vx_format, ByteSpan data, bool is_tlut,
                                 std::string_view label);
// A sampled texture of `mip_count` levels in a WebGPU format whose bytes
// (levels back to back, tightly packed blocks) go up unchanged; null,
// with a warning, for sides outside 1 to 8192 or data shorter than the
// levels.
TextureRef new_gpu_texture_2d(uint32_t width, uint32_t height, uint32_t mip_count,
                              uint32_t gpu_format, ByteSpan data, std::string_view label);
// One level, TextureBinding | RenderAttachment, gpu_texture_format of the
// VX format; `view` and `attachment_view` are the same view.
TextureRef new_render_texture_2d(uint32_t width, uint32_t height, uint32_t vx_format,
                                 std::string_view label);
// One level in the EFB colour format, CopyDst | TextureBinding |
// RenderAttachment; the VX format is only recorded.
TextureRef new_efb_texture_2d(uint32_t width, uint32_t height, uint32_t vx_format,
                              std::string_view label);

}  // namespace vesper::gfx
