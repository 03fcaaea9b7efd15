// Memory-image replacements and the replacement key of a texture object.
#include <fmt/format.h>
#include <xxhash.h>

#include "gfx/texture/replace/image_loading.h"
#include "gfx/texture/replace/registry_state.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "vx/state.h"

namespace vesper::texture {
namespace {

// Builds textures from images that a registration holds in memory, and derives the content key by
// which a game texture is matched to a replacement. The key combines size and format with a hash
// of the level 0 bytes and, for colour-indexed formats, a hash of the palette entries the image
// uses. Image and palette addresses are plain integers, so each range is checked with readable
// before it is hashed.
const uint8_t* host_bytes(uint64_t address) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

// Host addresses the key may read: above 0xFFFF and in readable memory.
bool readable(uint64_t address, uint64_t size) {
  return address > 0xFFFF && gfx::texture_memory_readable(address, size);
}

}  // namespace

gfx::TextureRef create_memory_replacement(Registry& r, const Registration& reg) {
  // An id that failed once is refused at once for as long as it stays in this set, so a bad image
  // is not tried again on each call.
  if (r.failed.contains(reg.id)) return nullptr;
  const MemoryImage& m = reg.memory;
  gfx::TextureRef texture;
  // A null pointer or any zero field falls through to the failure record below.
  if (m.data != nullptr && m.size != 0 && m.width != 0 && m.height != 0 && m.mip_count != 0) {
    const std::string name = reg.label.empty() ? std::to_string(reg.id) : reg.label;
    if (check_block_alignment(gfx::gpu_texture_format(m.format), m.width, m.height, name)) {
      const std::string label =
          reg.label.empty() ? fmt::format("TextureReplacement {}", reg.id) : reg.label;
      texture =
          gfx::new_static_texture_2d(m.width, m.height, m.mip_count, m.format,
                                     {static_cast<const uint8_t*>(m.data), m.size}, false, label);
      if (texture) texture->is_replacement = true;
    }
  }
  if (!texture) r.failed.insert(reg.id);
  return texture;
}

uint64_t texture_level0_size(const gfx::TexObj& obj) {
  return gfx::texture_data_size(gfx::effective_format(obj), gfx::effective_width(obj),
                                gfx::effective_height(obj), 1);
}

// Hashes only the palette span between the smallest and largest index in the image, so entries
// outside it do not affect the key. With indices 3 to 10, it hashes 8 entries of 2 bytes, 16 bytes
// from byte 6.
std::optional<uint64_t> palette_hash(const gfx::TexObj& obj, const uint8_t* palette,
                                     uint64_t palette_bytes) {
  const uint64_t size = texture_level0_size(obj);
  if (size == 0 || !readable(obj.image_address, size) || palette == nullptr || palette_bytes == 0) {
    return std::nullopt;
  }
  const uint8_t* data = host_bytes(obj.image_address);
  const uint32_t format = gfx::effective_format(obj);
  // Starts inverted: if no index is taken, as with a format not handled below, smallest stays
  // above largest and the function returns nothing.
  uint32_t smallest = 0xFFFFFFFF, largest = 0;
  const auto take = [&](uint32_t v) {
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  };
  if (format == gfx::kVxC4) {
    // Each byte holds two indices, high half first: 0x2F gives 2 and 15.
    for (uint64_t i = 0; i < size; ++i) take(data[i] >> 4), take(data[i] & 0xF);
  } else if (format == gfx::kVxC8) {
    for (uint64_t i = 0; i < size; ++i) take(data[i]);
  } else if (format == gfx::kVxC14X2) {
    // Indices are big-endian 16-bit values whose top two bits are masked off: bytes 0xC1 0x02 give
    // 0x0102, or 258. An odd last byte is skipped.
    for (uint64_t i = 0; i + 1 < size; i += 2)
      take((uint32_t{data[i]} << 8 | data[i + 1]) & 0x3FFF);
  }
  // The palette must reach the largest index: index 10 needs 11 entries, so 22 bytes.
  if (smallest > largest || palette_bytes / 2 < uint64_t{largest} + 1) return std::nullopt;
  return XXH64(palette + 2 * uint64_t{smallest}, 2 * (uint64_t{largest} - smallest + 1), 0);
}

ReplacementKey texture_object_key(const gfx::TexObj& obj, const gfx::TlutObj* palette) {
  ReplacementKey key;
  key.width = gfx::effective_width(obj);
  key.height = gfx::effective_height(obj);
  key.format = gfx::effective_format(obj);
  key.has_palette = gfx::is_color_indexed(key.format);
  const uint64_t size = texture_level0_size(obj);
  // If the image has no size or cannot be read, the hash keeps its default and the key is still
  // returned.
  if (size != 0 && readable(obj.image_address, size)) {
    key.texture_hash = XXH64(host_bytes(obj.image_address), size, 0);
  }
  if (!key.has_palette) return key;
  const gfx::TlutObj* tlut = nullptr;
  // A palette passed in with an address wins; otherwise the object's slot in the global state is
  // used. The bound on tlut_name is tested first because it guards the array access.
  if (palette != nullptr && palette->address != 0) {
    tlut = palette;
  } else if (obj.tlut_name < 20 && vx::state().tluts[obj.tlut_name].address != 0) {
    tlut = &vx::state().tluts[obj.tlut_name];
  }
  if (tlut != nullptr) {
    const uint64_t bytes = gfx::tlut_data_size(tlut->entry_count);
    if (readable(tlut->address, bytes)) {
      // A palette that cannot be hashed counts as hash 0, while has_palette stays true.
      key.palette_hash = palette_hash(obj, host_bytes(tlut->address), bytes).value_or(0);
    }
  }
  return key;
}

}  // namespace vesper::texture
