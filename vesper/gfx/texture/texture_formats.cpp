// Texture format codes, names, WebGPU format choice and block geometry.
#include "gfx/texture/texture_formats.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "vesper/gpu/choices.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace {

// Answers format questions for the texture code by table lookup and arithmetic, holding no state
// that changes between calls. Two numberings meet here and must not be mixed: VX codes, whose data
// sizes come from level_bytes, and WebGPU codes, whose blocks come from format_info.
// gpu_texture_format leads from the first to the second, and upload_texture_format then corrects
// that choice for the size of the texture. Byte totals are 64-bit and saturate, so an absurd size
// stays huge instead of wrapping to a small number that would pass a length check.
constexpr Module kLog{"vesper::gfx"};

uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
  uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// Rounds up: 10 texels in units of 4 give 13 / 4 = 3. The callers pass 32-bit sides, so the sum
// cannot wrap in 64 bits; a value of 0 gives 0, and the unit must not be 0.
uint64_t ceil_div(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit; }

// Bytes of one level of console data; 0 for a format without a layout.
uint64_t level_bytes(uint32_t format, uint32_t w, uint32_t h) {
  // The tiled formats are charged for whole tiles, so I8 at 10 x 5 is 2 x 2 tiles of 8 x 4 texels,
  // 128 bytes. The product of two tile counts always fits in 64 bits, but the bytes per tile can
  // push it over, hence the saturating step.
  switch (format) {
    case kVxI4:
    case kVxC4:
    case kVxCMPR: return saturating_mul(ceil_div(w, 8) * ceil_div(h, 8), 32);
    case kVxI8:
    case kVxIA4:
    case kVxC8: return saturating_mul(ceil_div(w, 8) * ceil_div(h, 4), 32);
    case kVxIA8:
    case kVxRGB565:
    case kVxRGB5A3:
    case kVxC14X2: return saturating_mul(ceil_div(w, 4) * ceil_div(h, 4), 32);
    case kVxRGBA8: return saturating_mul(ceil_div(w, 4) * ceil_div(h, 4), 64);
    case kVxR8PC: return uint64_t{w} * h;
    case kVxRG8PC: return saturating_mul(uint64_t{w} * h, 2);
    case kVxRGBA8PC: return saturating_mul(uint64_t{w} * h, 4);
    case kVxBC1PC: return saturating_mul(ceil_div(w, 4) * ceil_div(h, 4), 8);
    default: return 0;
  }
}

// Null tells vx_texture_format_name to print the number instead; code 8, for instance, has no
// label and comes out as "VXTexFmt(8)".
const char* texture_format_label(uint32_t format) {
  switch (format) {
    case 0: return "VX_TF_I4";
    case 1: return "VX_TF_I8";
    case 2: return "VX_TF_IA4";
    case 3: return "VX_TF_IA8";
    case 4: return "VX_TF_RGB565";
    case 5: return "VX_TF_RGB5A3";
    case 6: return "VX_TF_RGBA8";
    case 14: return "VX_TF_CMPR";
    case 17: return "VX_TF_Z8";
    case 19: return "VX_TF_Z16";
    case 22: return "VX_TF_Z24X8";
    case 32: return "VX_CTF_R4";
    case 34: return "VX_CTF_RA4";
    case 35: return "VX_CTF_RA8";
    case 38: return "VX_CTF_YUVA8";
    case 39: return "VX_CTF_A8";
    case 40: return "VX_CTF_R8";
    case 41: return "VX_CTF_G8";
    case 42: return "VX_CTF_B8";
    case 43: return "VX_CTF_RG8";
    case 44: return "VX_CTF_GB8";
    case 48: return "VX_CTF_Z4";
    case 57: return "VX_CTF_Z8M";
    case 58: return "VX_CTF_Z8L";
    case 60: return "VX_CTF_Z16L";
    case 65: return "VX_TF_R8_PC";
    case 67: return "VX_TF_RG8_PC";
    case 70: return "VX_TF_RGBA8_PC";
    case 78: return "VX_TF_BC1_PC";
    default: return nullptr;
  }
}

}  // namespace

std::string vx_texture_format_name(uint32_t format) {
  const char* name = texture_format_label(format);
  return name != nullptr ? std::string(name) : fmt::format("VXTexFmt({})", format);
}

std::string vx_tlut_format_name(uint32_t format) {
  switch (format) {
    case kVxTlutIA8: return "VX_TL_IA8";
    case kVxTlutRGB565: return "VX_TL_RGB565";
    case kVxTlutRGB5A3: return "VX_TL_RGB5A3";
    default: return fmt::format("VXTlutFmt({})", format);
  }
}

uint32_t gpu_texture_format(uint32_t vx_format) {
  const gpu::Capabilities caps = gpu::capabilities();
  switch (vx_format) {
    // The palette index formats share one integer format. WebGPU does not filter integer textures,
    // so an index is never blended with its neighbour before the palette lookup.
    case kVxC4:
    case kVxC8:
    case kVxC14X2: return WGPUTextureFormat_R16Sint;
    case kVxR8PC:
      return caps.texture_component_swizzle ? WGPUTextureFormat_R8Unorm
                                            : WGPUTextureFormat_RGBA8Unorm;
    case kVxRG8PC:
      return caps.texture_component_swizzle ? WGPUTextureFormat_RG8Unorm
                                            : WGPUTextureFormat_RGBA8Unorm;
    case kVxBC1PC:
      return caps.bc_compression ? WGPUTextureFormat_BC1RGBAUnorm : WGPUTextureFormat_RGBA8Unorm;
    default: return WGPUTextureFormat_RGBA8Unorm;
  }
}

uint32_t upload_texture_format(uint32_t vx_format, uint32_t width, uint32_t height) {
  const uint32_t format = gpu_texture_format(vx_format);
  // A BC1_PC texture of 6 x 4 fails here because 6 % 4 is 2. A zero side counts as unaligned too
  // and also ends as RGBA8Unorm.
  if (format == WGPUTextureFormat_BC1RGBAUnorm && !is_block_aligned(format, width, height)) {
    return WGPUTextureFormat_RGBA8Unorm;
  }
  return format;
}

uint32_t tlut_texture_format(uint32_t tlut_format) {
  if (tlut_format > kVxTlutRGB5A3) {
    kLog.fatal("tlut_texture_format: unsupported tlut format {}", vx_tlut_format_name(tlut_format));
  }
  // Relies on both enums listing IA8, RGB565 and RGB5A3 in the same order: TLUT format 1 becomes 1
  // + 3 = 4, which is kVxRGB565. Reordering either enum breaks this sum.
  return tlut_format + kVxIA8;
}

FormatInfo format_info(uint32_t gpu_format) {
  switch (gpu_format) {
    case WGPUTextureFormat_R8Unorm: return {1, 1, 1, false};
    case WGPUTextureFormat_R16Sint:
    case WGPUTextureFormat_RG8Unorm: return {1, 1, 2, false};
    case WGPUTextureFormat_R32Float:
    case WGPUTextureFormat_RGBA8Unorm:
    case WGPUTextureFormat_BGRA8Unorm: return {1, 1, 4, false};
    case WGPUTextureFormat_BC1RGBAUnorm: return {4, 4, 8, true};
    case WGPUTextureFormat_BC3RGBAUnorm:
    case WGPUTextureFormat_BC5RGUnorm:
    case WGPUTextureFormat_BC7RGBAUnorm: return {4, 4, 16, true};
    default: break;
  }
  if (gpu_format >= WGPUTextureFormat_ASTC4x4Unorm &&
      gpu_format <= WGPUTextureFormat_ASTC12x12UnormSrgb) {
    // Footprints in numbering order, each as Unorm then UnormSrgb.
    static constexpr uint8_t kFootprints[14][2] = {{4, 4},  {5, 4},   {5, 5},   {6, 5},  {6, 6},
                                                   {8, 5},  {8, 6},   {8, 8},   {10, 5}, {10, 6},
                                                   {10, 8}, {10, 10}, {12, 10}, {12, 12}};
    // Halving the offset folds each Unorm and UnormSrgb pair onto one row: offsets 4 and 5 both
    // give row 2, the 5 x 5 footprint. Every ASTC block is 16 bytes whatever its footprint.
    const auto* footprint = kFootprints[(gpu_format - WGPUTextureFormat_ASTC4x4Unorm) / 2];
    return {footprint[0], footprint[1], 16, true};
  }
  kLog.fatal("unimplemented texture format {}", gpu::texture_format_name(gpu_format));
}

uint64_t gpu_mip_chain_size(uint32_t gpu_format, uint32_t width, uint32_t height,
                            uint32_t mip_count) {
  const FormatInfo info = format_info(gpu_format);
  uint64_t total = 0;
  for (uint32_t level = 0; level < mip_count; ++level) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, so deeper levels take 0 directly.
    const uint32_t w = level < 32 ? width >> level : 0;
    const uint32_t h = level < 32 ? height >> level : 0;
    // A side shifted down to 0 still costs one block. BC1 at 8 x 8 with 4 levels is 32 + 8 + 8 + 8
    // = 56 bytes.
    const uint64_t across = std::max<uint64_t>(1, ceil_div(w, info.block_width));
    const uint64_t down = std::max<uint64_t>(1, ceil_div(h, info.block_height));
    total = saturating_add(total, saturating_mul(across * down, info.block_bytes));
  }
  return total;
}

bool is_block_aligned(uint32_t gpu_format, uint32_t width, uint32_t height) {
  // Tested before the format lookup, so a zero side returns false even for a format that
  // format_info would treat as fatal.
  if (width == 0 || height == 0) return false;
  const FormatInfo info = format_info(gpu_format);
  if (!info.compressed) return true;
  return width % info.block_width == 0 && height % info.block_height == 0;
}

Extent3D align_to_blocks(Extent3D extent, const FormatInfo& info) {
  // With 4 x 4 blocks, 5 x 3 becomes 8 x 4; an uncompressed format has 1 x 1 blocks and leaves the
  // extent as it is.
  extent.width = static_cast<uint32_t>(ceil_div(extent.width, info.block_width) * info.block_width);
  extent.height =
      static_cast<uint32_t>(ceil_div(extent.height, info.block_height) * info.block_height);
  return extent;
}

uint64_t texture_data_size(uint32_t vx_format, uint32_t width, uint32_t height, uint32_t levels) {
  if (width == 0 || height == 0 || levels == 0) return 0;
  uint64_t total = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    const uint32_t w = level < 32 ? std::max(1u, width >> level) : 1;
    const uint32_t h = level < 32 ? std::max(1u, height >> level) : 1;
    const uint64_t bytes = level_bytes(vx_format, w, h);
    // Both sides are at least 1 here, so zero bytes can only mean a format without a layout.
    if (bytes == 0) return 0;
    total = saturating_add(total, bytes);
    // Past both 1 x 1 the remaining levels are equal: add them at once.
    if (w == 1 && h == 1 && level + 1 < levels) {
      // I4 at 1 x 1 with 4 levels returns from the first pass: 32 + 32 * 3 = 128. This also keeps
      // a very large level count from running the loop that many times.
      return saturating_add(total, saturating_mul(bytes, levels - level - 1));
    }
  }
  return total;
}

uint32_t full_mip_count(uint32_t width, uint32_t height) {
  const uint32_t side = std::max(width, height);
  // The bit width equals floor(log2) + 1, so 256 and 300 both give 9 levels.
  return side == 0 ? 1 : static_cast<uint32_t>(std::bit_width(side));
}

}  // namespace vesper::gfx
