// File: gfx/texture/convert.h
//
// Conversion of console texture and palette data (tiled, big-endian, one
// whole mip chain at a time) into bytes a WebGPU texture accepts, colour-
// indexed images through their palette on the CPU, and the check whether a
// stored mip chain holds pictures of its own rather than reductions of its
// base level.
//
// Every source is a span that carries its length: a source shorter than
// the format, size and level count need is refused (nullopt, or the empty
// result of the indexed conversion) and never read past. Pure computation
// on the calling thread; the WebGPU format choice reads two device feature
// flags (gfx/texture/texture_formats.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vesper::gfx {

// Bytes the caller owns: a pointer and the number of readable bytes.
struct ByteSpan {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
};

// Allocates without zero-filling: the decoders write every byte of their
// output, and a 256 x 256 chain's zero fill alone costs about a quarter of
// its decode.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Bytes whose resize leaves new bytes unwritten.
using TexelBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct ConvertedTexture {
  uint32_t format = 0;  // WebGPU format code; 0 (undefined) for the empty result
  uint32_t width = 0, height = 0, mip_count = 1;
  // Levels back to back, rows tightly packed: 4 bytes per texel (R, G, B,
  // A) for RGBA8Unorm, one little-endian u16 index for R16Sint. Empty: the
  // caller's bytes are already in the GPU format and are uploaded as they
  // are.
  TexelBytes data;
  bool has_custom_mips = false;
};

// Decodes `mip_count` levels of a VX format (levels halve down to 1 on
// each side). Fatal "convert_texture: unknown texture format {}" for a
// format without a decoder. nullopt, with a warning, when a side or the
// level count is 0 or the source holds fewer bytes than the chain needs.
std::optional<ConvertedTexture> convert_texture(uint32_t vx_format, uint32_t width, uint32_t height,
                                                uint32_t mip_count, ByteSpan source);

// Palette entries (VX texture format 3, 4 or 5) to a one-row RGBA8Unorm
// image `entries` texels wide. Fatal "convert_tlut: unsupported tlut
// format {}" for other formats; nullopt when there are no entries or the
// source is shorter than 2 bytes per entry.
std::optional<ConvertedTexture> convert_tlut(uint32_t vx_format, uint32_t entries, ByteSpan source);

// A colour-indexed image (format 8, 9 or 10) looked up in its palette
// (VX TLUT format, entry count, big-endian entries) to RGBA8Unorm; indices
// at or past the entry count give transparent black. When either part is
// refused the result is empty: format 0, size 0 x 0, one level, no data.
ConvertedTexture convert_indexed_to_rgba8(uint32_t index_format, uint32_t width, uint32_t height,
                                          uint32_t mip_count, ByteSpan indices,
                                          uint32_t tlut_format, uint16_t entries, ByteSpan palette);

// Whether the levels of an RGBA8 chain differ from box reductions of level
// 0 by more than 15 % on average. False for fewer than 2 levels or when
// `size` is shorter than the chain.
bool detect_custom_mips(uint32_t width, uint32_t height, uint32_t mip_count, const uint8_t* rgba,
                        uint64_t size);

}  // namespace vesper::gfx
