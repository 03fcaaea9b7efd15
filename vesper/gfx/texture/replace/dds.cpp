// DDS reading and writing.
#include "gfx/texture/replace/dds.h"

#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <cstring>

#include "gfx/texture/texture_formats.h"
#include "vesper/io/file_stream.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::texture {
namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint64_t kHeaderBytes = 128;
// The 128 bytes of magic and header plus the 20-byte DX10 extension.
constexpr uint64_t kExtendedHeaderBytes = 148;

// Puts the first character in the lowest byte, so the result compares directly with what word()
// reads. The uint8_t casts keep a negative char from spreading its sign bits over the other bytes.
constexpr uint32_t four_cc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// Assembles a little-endian value byte by byte, so neither alignment nor host byte order matters.
// There is no bounds check: the caller must have at least offset + 4 bytes.
uint32_t word(const uint8_t* bytes, uint64_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

void put_word(std::vector<uint8_t>& out, uint64_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::optional<uint32_t> dxgi_format(uint32_t dxgi) {
  switch (dxgi) {
    case 28:
      return WGPUTextureFormat_RGBA8Unorm;
    case 71:
      return WGPUTextureFormat_BC1RGBAUnorm;
    case 77:
      return WGPUTextureFormat_BC3RGBAUnorm;
    case 83:
      return WGPUTextureFormat_BC5RGUnorm;
    case 87:
      return WGPUTextureFormat_BGRA8Unorm;
    case 98:
      return WGPUTextureFormat_BC7RGBAUnorm;
    default:
      break;
  }
  if (dxgi >= 134 && dxgi <= 187) {
    // Per block size: unorm at 134 + 4k, sRGB at 135 + 4k; the two codes
    // between are typeless and float forms.
    const uint32_t k = (dxgi - 134) / 4, variant = (dxgi - 134) % 4;
    // sRGB forms are accepted for ASTC, while the switch above knows only unorm codes.
    if (variant > 1) return std::nullopt;
    // The WebGPU codes run in the same block size order, alternating unorm and sRGB. DXGI 139
    // gives k = 1 and variant 1, so ASTC4x4Unorm + 3, which is 5x4 sRGB.
    return WGPUTextureFormat_ASTC4x4Unorm + 2 * k + variant;
  }
  return std::nullopt;
}

// gpu_mip_chain_size with sides that were checked against the cap, so no
// sum can saturate.
uint64_t chain_size(uint32_t format, uint32_t width, uint32_t height, uint32_t mips) {
  return gfx::gpu_mip_chain_size(format, width, height, mips);
}

// The part of a file to load under a size limit: info describes the remaining chain as if it were
// a whole image, offset counts from the start of the file, and first_level is how many larger
// levels were left out.
struct LimitedPlan {
  DdsHeaderInfo info;
  uint64_t offset = 0, size = 0;
  uint32_t first_level = 0;
};

// Walks down from level 0 to the first level with both sides within the limit and keeps everything
// from there. A 2048x1024 file with 12 levels and limit 512 starts at level 2 (512x256) and keeps
// 10 levels. A chain whose smallest stored level is still too large gives nothing, as does limit
// 0.
std::optional<LimitedPlan> plan_limited(const DdsHeaderInfo& header, uint32_t limit) {
  if (limit == 0) return std::nullopt;
  for (uint32_t i = 0; i < header.mip_count; ++i) {
    const uint32_t w = std::max(1u, header.width >> i), h = std::max(1u, header.height >> i);
    if (w > limit || h > limit) continue;
    LimitedPlan plan;
    plan.first_level = i;
    plan.info = header;
    plan.info.width = w;
    plan.info.height = h;
    plan.info.mip_count = header.mip_count - i;
    // Levels are stored largest first, so the bytes to skip are the size of a chain of i levels at
    // the full dimensions.
    const uint64_t skipped = i == 0 ? 0 : chain_size(header.format, header.width, header.height, i);
    plan.size = chain_size(header.format, w, h, plan.info.mip_count);
    // Unsigned sums wrap, so a result smaller than one of its operands means overflow. A size of
    // zero is refused here too, before any read is planned.
    if (plan.size == 0 || header.data_offset + skipped < skipped) return std::nullopt;
    plan.offset = header.data_offset + skipped;
    if (plan.offset + plan.size < plan.offset) return std::nullopt;
    return plan;
  }
  return std::nullopt;
}

ReplacementImage image_of(const DdsHeaderInfo& info, std::vector<uint8_t> pixels) {
  ReplacementImage image;
  image.format = info.format;
  image.width = info.width;
  image.height = info.height;
  image.mip_count = info.mip_count;
  image.pixels = std::move(pixels);
  return image;
}

// The header of a file and its size; nothing when it cannot be read.
std::optional<std::pair<DdsHeaderInfo, uint64_t>> read_file_header(SDL_IOStream* stream) {
  const Sint64 size = SDL_GetIOSize(stream);
  if (size <= 0) return std::nullopt;
  uint8_t header[kExtendedHeaderBytes];
  // A file with the plain header may be shorter than 148 bytes in all, so only what exists is
  // read. Passing n on lets read_dds_header refuse an extended header that is cut off.
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), kExtendedHeaderBytes);
  if (!read_exact_at(stream, 0, header, n)) return std::nullopt;
  const std::optional<DdsHeaderInfo> info = read_dds_header(header, n);
  if (!info) return std::nullopt;
  return std::pair{*info, static_cast<uint64_t>(size)};
}

std::optional<std::vector<uint8_t>> read_range(SDL_IOStream* stream, uint64_t file_size,
                                               uint64_t offset, uint64_t size) {
  // Comparing against the remainder avoids overflow in offset + size, and testing offset first
  // keeps the subtraction from wrapping. Both come before the allocation, so a header cannot ask
  // for a buffer larger than the file.
  if (offset > file_size || size > file_size - offset) return std::nullopt;
  std::vector<uint8_t> out(size);
  if (!read_exact_at(stream, offset, out.data(), size)) return std::nullopt;
  return out;
}

}  // namespace

// Validates the header and reduces it to format, size, level count and data offset. Offsets count
// from the magic, so they are 4 higher than in the DDS_HEADER structure. Whether the pixel data is
// really present is left to the callers, which know the length.
std::optional<DdsHeaderInfo> read_dds_header(const uint8_t* bytes, uint64_t length) {
  if (bytes == nullptr || length < kHeaderBytes || word(bytes, 0) != kMagic) return std::nullopt;
  DdsHeaderInfo info;
  const uint32_t flags = word(bytes, 8);
  info.height = word(bytes, 12);
  info.width = word(bytes, 16);
  const uint32_t mips = word(bytes, 28);
  const uint32_t pf_flags = word(bytes, 80), fourcc = word(bytes, 84);
  const uint32_t caps = word(bytes, 108), caps2 = word(bytes, 112);
  // 124 and 32 are the fixed sizes of the header and its pixel format block. The caps2 bits mark
  // cube maps and volumes, whose data is more than one 2-D chain.
  if (word(bytes, 4) != 124 || word(bytes, 76) != 32 || info.width == 0 || info.height == 0 ||
      (caps2 & (0x200 | 0x200000)) != 0) {
    return std::nullopt;
  }
  // Larger sides could never become a texture, and would let the chain
  // size arithmetic run out of range.
  if (info.width > kMaxReplacementSide || info.height > kMaxReplacementSide) return std::nullopt;

  info.data_offset = kHeaderBytes;
  // A FourCC takes precedence; the channel masks are looked at only when this flag is clear.
  if ((pf_flags & 0x4) != 0) {
    if (fourcc == four_cc('D', 'X', 'T', '1')) {
      info.format = WGPUTextureFormat_BC1RGBAUnorm;
    } else if (fourcc == four_cc('D', 'X', 'T', '5')) {
      info.format = WGPUTextureFormat_BC3RGBAUnorm;
    } else if (fourcc == four_cc('A', 'T', 'I', '2')) {
      info.format = WGPUTextureFormat_BC5RGUnorm;
    } else if (fourcc == four_cc('D', 'X', '1', '0')) {
      // The length test must come first, because the words at 132 and 140 lie beyond the 128 bytes
      // guaranteed so far. They must say 2-D texture and an array of one.
      if (length < kExtendedHeaderBytes || word(bytes, 132) != 3 || word(bytes, 140) != 1) {
        return std::nullopt;
      }
      const std::optional<uint32_t> format = dxgi_format(word(bytes, 128));
      if (!format) return std::nullopt;
      info.format = *format;
      info.data_offset = kExtendedHeaderBytes;
    } else {
      return std::nullopt;
    }
  } else if ((pf_flags & 0x40) != 0 && word(bytes, 88) == 32) {
    // Masks apply to a little-endian 32-bit texel, so a red mask of 0x000000FF means red is the
    // first byte in memory. The alpha mask must match as well: files with an unused fourth byte
    // are refused.
    const uint32_t r = word(bytes, 92), g = word(bytes, 96), b = word(bytes, 100),
                   a = word(bytes, 104);
    if (r == 0x000000FF && g == 0x0000FF00 && b == 0x00FF0000 && a == 0xFF000000) {
      info.format = WGPUTextureFormat_RGBA8Unorm;
    } else if (r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF && a == 0xFF000000) {
      info.format = WGPUTextureFormat_BGRA8Unorm;
    } else {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }

  // Writers leave the count at 0 or set 1 for a single level, and neither needs the mipmap flags.
  if (mips <= 1) {
    info.mip_count = 1;
  } else {
    // More than one level is believed only if the header flag for the count and both the complex
    // and mipmap caps agree.
    if ((flags & 0x20000) == 0 || (caps & 0x8) == 0 || (caps & 0x400000) == 0) return std::nullopt;
    // Also keeps the level shifts in plan_limited far below 32.
    if (mips > gfx::full_mip_count(info.width, info.height)) return std::nullopt;
    info.mip_count = mips;
  }
  return info;
}

std::optional<ReplacementImage> parse_dds_image(const uint8_t* bytes, uint64_t length) {
  const std::optional<DdsHeaderInfo> info = read_dds_header(bytes, length);
  if (!info) return std::nullopt;
  const uint64_t size = chain_size(info->format, info->width, info->height, info->mip_count);
  // Checked in this order so that the subtraction cannot wrap. Bytes after the declared chain are
  // allowed and ignored.
  if (size == 0 || info->data_offset > length || size > length - info->data_offset) {
    return std::nullopt;
  }
  std::vector<uint8_t> pixels(bytes + info->data_offset, bytes + info->data_offset + size);
  return image_of(*info, std::move(pixels));
}

std::optional<ReplacementImage> read_dds_file(const std::filesystem::path& path) {
  // The header first, then only the chain it declares: a file's size
  // alone never decides how much is read.
  const IoStreamPtr stream(open_io_stream(path, "rb"));
  if (!stream) return std::nullopt;
  const auto header = read_file_header(stream.get());
  if (!header) return std::nullopt;
  const DdsHeaderInfo& info = header->first;
  const uint64_t size = chain_size(info.format, info.width, info.height, info.mip_count);
  if (size == 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> pixels =
      read_range(stream.get(), header->second, info.data_offset, size);
  if (!pixels) return std::nullopt;
  return image_of(info, std::move(*pixels));
}

std::optional<std::pair<ReplacementImage, bool>> parse_dds_image_limited(const uint8_t* bytes,
                                                                         uint64_t length,
                                                                         uint32_t limit) {
  const std::optional<DdsHeaderInfo> info = read_dds_header(bytes, length);
  if (!info) return std::nullopt;
  const std::optional<LimitedPlan> plan = plan_limited(*info, limit);
  // The plan was made from the header alone, so its range still has to be held against the real
  // length.
  if (!plan || plan->offset > length || plan->size > length - plan->offset) return std::nullopt;
  std::vector<uint8_t> pixels(bytes + plan->offset, bytes + plan->offset + plan->size);
  return std::pair{image_of(plan->info, std::move(pixels)), plan->first_level == 0};
}

// File counterpart of parse_dds_image_limited: after the header it seeks straight to the chosen
// tail, so the skipped levels are never read.
std::optional<std::pair<ReplacementImage, bool>> read_dds_file_limited(
    const std::filesystem::path& path, uint32_t limit) {
  const IoStreamPtr stream(open_io_stream(path, "rb"));
  if (!stream) return std::nullopt;
  const auto header = read_file_header(stream.get());
  if (!header) return std::nullopt;
  const std::optional<LimitedPlan> plan = plan_limited(header->first, limit);
  if (!plan) return std::nullopt;
  std::optional<std::vector<uint8_t>> pixels =
      read_range(stream.get(), header->second, plan->offset, plan->size);
  if (!pixels) return std::nullopt;
  return std::pair{image_of(plan->info, std::move(*pixels)), plan->first_level == 0};
}

// The header is derived from width and height only, so length has to be width * height * 4 for the
// file to be read back.
std::vector<uint8_t> build_rgba8_dds(uint32_t width, uint32_t height, const uint8_t* pixels,
                                     uint64_t length) {
  // Zero filling settles each field not written below, among them the FourCC and the reserved
  // words.
  std::vector<uint8_t> out(kHeaderBytes + length, 0);
  put_word(out, 0, kMagic);
  put_word(out, 4, 124);
  // Caps, height, width, pitch and pixel format are valid; the mip count flag stays clear, as
  // there is one level.
  put_word(out, 8, 0x100F);
  put_word(out, 12, height);
  put_word(out, 16, width);
  // Bytes per row: 64 texels give 256.
  put_word(out, 20, width * 4);
  put_word(out, 28, 1);
  put_word(out, 76, 32);
  // RGB with alpha. Together with the masks below it takes read_dds_header to its RGBA8 case, so
  // dumps can be loaded as replacements.
  put_word(out, 80, 0x41);
  put_word(out, 88, 32);
  put_word(out, 92, 0x000000FF);
  put_word(out, 96, 0x0000FF00);
  put_word(out, 100, 0x00FF0000);
  put_word(out, 104, 0xFF000000);
  put_word(out, 108, 0x1000);
  if (length != 0) std::memcpy(out.data() + kHeaderBytes, pixels, length);
  return out;
}

bool write_dds_file(const std::filesystem::path& path, uint32_t width, uint32_t height,
                    const uint8_t* pixels, uint64_t length) {
  const std::vector<uint8_t> bytes = build_rgba8_dds(width, height, pixels, length);
  return write_file(path, bytes.data(), bytes.size());
}

}  // namespace vesper::texture
