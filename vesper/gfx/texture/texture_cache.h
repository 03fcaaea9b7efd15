// File: gfx/texture/texture_cache.h
//
// The caches that turn bound console texture objects into GPU textures:
// by texture-object id (valid while the object's revision, and for palette
// textures the TLUT's id and revision, are unchanged), by the content of
// the image bytes (bounded by a byte budget, least recently used first),
// and the creation of new textures from console memory. Image bytes are
// hashed and decoded only when they lie in readable memory.
//
// Thread that executes the VX command stream, and the end-of-frame texture
// work after that stream has drained; the two never overlap, so there is
// no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/texture_ref.h"
#include "vx/state.h"

namespace vesper::texture {

// The key replacement files are named and looked up by.
struct ReplacementKey {
  uint64_t texture_hash = 0;  // XXH64 of level 0
  uint64_t palette_hash = 0;  // XXH64 of the used palette entries; 0 when not computed
  uint32_t width = 0, height = 0, format = 0;
  bool has_palette = false;
  bool operator==(const ReplacementKey&) const = default;
};

}  // namespace vesper::texture

namespace vesper::gfx {

using TexObj = vx::TexMap;
using TlutObj = vx::TlutSlot;

struct Hash128 {
  uint64_t low = 0, high = 0;
  bool operator==(const Hash128&) const = default;
};

// The content key: equal keys mean equal GPU textures.
struct TextureKey {
  Hash128 image_hash;
  uint32_t width = 0, height = 0, format = 0, levels = 0;
  Hash128 tlut_hash;
  uint32_t tlut_format = 0;
  uint16_t tlut_entries = 0;
  bool operator==(const TextureKey&) const = default;
};

struct TextureKeyInfo {
  TextureKey key;
  texture::ReplacementKey replacement;
  bool names_valid = false;
};

struct TextureCacheStats {
  uint64_t created_bytes = 0, hashed_bytes = 0, id_hits = 0, content_hits = 0, replacement_hits = 0,
           textures_created = 0, evictions = 0;
  uint64_t content_bytes = 0, content_entries = 0;                   // snapshots
  uint64_t pending_loads = 0, uploads_made = 0, bytes_uploaded = 0;  // replacement pump
};

inline constexpr uint64_t kDefaultTextureBudget = 134'217'728;  // 128 MiB

// Values derived from a texture object. The level count is 1 unless the
// object is mipmapped, then floor(maximum LOD / 16) + 1, never more than
// the full chain of the effective size.
uint32_t effective_width(const TexObj& obj);
uint32_t effective_height(const TexObj& obj);
uint32_t effective_format(const TexObj& obj);
uint32_t level_count(const TexObj& obj);
bool is_color_indexed(uint32_t format);

// Whether [address, address + size) may be hashed and decoded: it lies in
// main memory, or the command processor's host-memory guard accepts it.
bool texture_memory_readable(uint64_t address, uint64_t size);

// The texture of a bound non-indexed object whose image lies in memory:
// id cache, replacement registry, content cache, then a new "VX Static
// Texture". Null when none could be made (unreadable or refused data).
TextureRef get_static_texture(const TexObj& obj);
// The same for a colour-indexed object whose indices lie in memory,
// converted through the TLUT slot on the CPU ("VX Static Palette Texture").
TextureRef get_static_palette_texture(const TexObj& obj, const TlutObj& tlut);
// The TLUT slot's palette as a texture ("Loaded TLUT"), cached by TLUT id
// and revision.
TextureRef get_tlut_texture(const TlutObj& tlut);

// The content key of an object (and TLUT); with names also the
// replacement key. The caller has checked the bytes are readable.
TextureKeyInfo compute_texture_key(const TexObj& obj, const TlutObj* tlut, bool with_names);
TextureRef find_content_texture(const TextureKey& key);
void insert_content_texture(const TextureKey& key, const TextureRef& texture);
void register_texture_object(const TexObj& obj, const TextureRef& texture, uint32_t tlut_id,
                             uint32_t tlut_revision, uint64_t registration_id);
void unlink_texture_object(uint32_t id, uint32_t tlut_id, uint64_t registration_id);

// GPU bytes of a texture's mip chain; 0 for null.
uint64_t texture_gpu_bytes(const TextureRef& texture);
void set_texture_cache_budget(uint64_t bytes);
TextureCacheStats texture_cache_stats();

}  // namespace vesper::gfx
