// File: gfx/texture/replace/image_loading.h
//
// Turning one load request into a decoded replacement image: the file or
// the virtual read, PNG or DDS by extension, separate mip files
// ("{stem}_mip{level}{ext}") until the first missing or mismatching one,
// the device's format support and texel-block alignment, and the DDS
// preview (the chain from the first level of at most 64 x 64 texels).
// Messages go to "vesper::texture" at level warning. Worker threads; no
// lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/texture/replace/loader.h"

namespace vesper::texture {

inline constexpr uint32_t kPreviewLimit = 64;

std::optional<ReplacementImage> load_file_image(const LoadRequest& request);
std::optional<ReplacementImage> load_virtual_image(const LoadRequest& request);
std::optional<std::pair<ReplacementImage, bool>> load_preview(const LoadRequest& request);
bool invoke_virtual_read(const std::shared_ptr<VirtualReadState>& state, VirtualReadFn read,
                         void* user, const std::string& path, std::vector<uint8_t>& out);
// BC formats need TextureCompressionBC, ASTC formats TextureCompressionASTC.
bool format_usable(uint32_t format);
bool check_block_alignment(uint32_t format, uint32_t width, uint32_t height, std::string_view name);

}  // namespace vesper::texture
