// File: gfx/texture/replace/png.h
//
// PNG replacement images decoded with libpng into one level of RGBA8
// texels (rows top first, red first), whatever the colour type, bit depth,
// palette, transparency or interlacing. Sides above the replacement side
// limit are refused by libpng's own limits before any image memory is
// allocated. Failures log one error on "vesper::gfx::png" and give
// nothing. No state; several threads may decode at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "gfx/texture/replace/dds.h"

namespace vesper::texture {

std::optional<ReplacementImage> decode_png(const uint8_t* bytes, uint64_t length);
// "failed to open file: {}" when the file cannot be read.
std::optional<ReplacementImage> read_png_file(const std::filesystem::path& path);

}  // namespace vesper::texture
