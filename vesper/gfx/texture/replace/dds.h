// File: gfx/texture/replace/dds.h
//
// DDS replacement files: a subset (2-D, one layer, BC1/BC3/BC5/BC7, ASTC,
// RGBA8 and BGRA8) read into an image whose bytes go to the GPU unchanged,
// either the whole mip chain or the tail that starts at the first level
// fitting a size limit (reading no more of a file than that), and the
// uncompressed 32-bit files texture dumps are written as.
//
// Files are outside input: sizes above the texture side limit are refused
// before any size arithmetic, offsets and lengths are checked against what
// was read, and a file is never read past its header and the chain it
// declares. Nothing here logs. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace vesper::texture {

// The longest side a replacement may have (WebGPU's guaranteed limit).
inline constexpr uint32_t kMaxReplacementSide = 8192;

// Decoded replacement levels in a WebGPU format (numeric code), largest
// first, each tightly packed in texel blocks.
struct ReplacementImage {
  uint32_t format = 0;
  uint32_t width = 0, height = 0;
  uint32_t mip_count = 1;
  std::vector<uint8_t> pixels;
};

struct DdsHeaderInfo {
  uint32_t format = 0;
  uint64_t data_offset = 0;  // 128, or 148 with the extended header
  uint32_t width = 0, height = 0;
  uint32_t mip_count = 1;
};

std::optional<DdsHeaderInfo> read_dds_header(const uint8_t* bytes, uint64_t length);
std::optional<ReplacementImage> parse_dds_image(const uint8_t* bytes, uint64_t length);
std::optional<ReplacementImage> read_dds_file(const std::filesystem::path& path);
// The chain from the first level whose sides are both at most `limit`;
// the bool is true when that is level 0.
std::optional<std::pair<ReplacementImage, bool>> parse_dds_image_limited(const uint8_t* bytes,
                                                                         uint64_t length,
                                                                         uint32_t limit);
std::optional<std::pair<ReplacementImage, bool>> read_dds_file_limited(
    const std::filesystem::path& path, uint32_t limit);

// One level of RGBA8 texels (red first) behind an uncompressed 32-bit header.
std::vector<uint8_t> build_rgba8_dds(uint32_t width, uint32_t height, const uint8_t* pixels,
                                     uint64_t length);
// build_rgba8_dds, then the whole-file writer (creates missing folders,
// replaces an existing file).
bool write_dds_file(const std::filesystem::path& path, uint32_t width, uint32_t height,
                    const uint8_t* pixels, uint64_t length);

}  // namespace vesper::texture
