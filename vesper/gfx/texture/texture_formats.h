// File: gfx/texture/texture_formats.h
//
// The console's texture and palette format codes, their names for log
// lines, the WebGPU format each is uploaded in, and the block geometry of
// every WebGPU format the renderer creates (for upload sizes). WebGPU
// formats are carried as their numeric codes of the project's WebGPU header.
// Pure functions; any thread. The WebGPU format choice reads the device's
// TextureComponentSwizzle and TextureCompressionBC flags.
#pragma once

#include <cstdint>
#include <string>

namespace vesper::gfx {

// VX texture format codes.
enum VxTextureFormat : uint32_t {
  kVxI4 = 0,
  kVxI8 = 1,
  kVxIA4 = 2,
  kVxIA8 = 3,
  kVxRGB565 = 4,
  kVxRGB5A3 = 5,
  kVxRGBA8 = 6,
  kVxC4 = 8,
  kVxC8 = 9,
  kVxC14X2 = 10,
  kVxCMPR = 14,
  kVxR8PC = 65,
  kVxRG8PC = 67,
  kVxRGBA8PC = 70,
  kVxBC1PC = 78,
};

// VX TLUT format codes.
enum VxTlutFormat : uint32_t { kVxTlutIA8 = 0, kVxTlutRGB565 = 1, kVxTlutRGB5A3 = 2 };

// "VX_TF_I4" ... for the formats with a name, else "VXTexFmt(<code>)".
std::string vx_texture_format_name(uint32_t format);
// "VX_TL_IA8", "VX_TL_RGB565", "VX_TL_RGB5A3", else "VXTlutFmt(<code>)".
std::string vx_tlut_format_name(uint32_t format);

// The WebGPU format the data of a VX format is uploaded in (RGBA8Unorm for
// codes without an entry). BC1_PC is BC1RGBAUnorm only on a device with BC
// compression; the block-aligned check is the caller's
// (`upload_texture_format`).
uint32_t gpu_texture_format(uint32_t vx_format);
// gpu_texture_format, except that BC1_PC at a size that is not a multiple
// of 4 becomes RGBA8Unorm: WebGPU refuses such a BC1 texture, so it is
// decoded on the CPU.
uint32_t upload_texture_format(uint32_t vx_format, uint32_t width, uint32_t height);

// VX TLUT format 0, 1, 2 -> VX texture format IA8, RGB565, RGB5A3 (3-5);
// fatal for any other value.
uint32_t tlut_texture_format(uint32_t tlut_format);

// Block geometry of a WebGPU format.
struct FormatInfo {
  uint8_t block_width = 1;
  uint8_t block_height = 1;
  uint8_t block_bytes = 4;
  bool compressed = false;
};
// Fatal "unimplemented texture format {}" for formats the renderer never
// creates.
FormatInfo format_info(uint32_t gpu_format);

// Bytes of a mip chain of a WebGPU format: each level's width and height
// shifted right by the level, at least one block each way.
uint64_t gpu_mip_chain_size(uint32_t gpu_format, uint32_t width, uint32_t height,
                            uint32_t mip_count);
// False for a zero side; true for uncompressed formats; for compressed ones
// whether both sides are multiples of the block size.
bool is_block_aligned(uint32_t gpu_format, uint32_t width, uint32_t height);

struct Extent3D {
  uint32_t width = 0, height = 0, depth = 1;
};
// Width and height rounded up to whole blocks; depth unchanged.
Extent3D align_to_blocks(Extent3D extent, const FormatInfo& info);

// Bytes of `levels` levels of console data in a VX format, each level in
// whole tiles (or blocks, or texels for the linear formats); 0 for a zero
// side or level count, or for a format without a layout. Saturates at
// UINT64_MAX instead of wrapping.
uint64_t texture_data_size(uint32_t vx_format, uint32_t width, uint32_t height, uint32_t levels);
// 2 bytes per entry.
inline uint64_t tlut_data_size(uint16_t entries) { return uint64_t{entries} * 2; }

// Levels of a full mip chain: floor(log2(max(width, height))) + 1; 1 for a
// zero side.
uint32_t full_mip_count(uint32_t width, uint32_t height);

}  // namespace vesper::gfx
