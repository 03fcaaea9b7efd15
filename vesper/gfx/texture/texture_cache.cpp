// The texture-object, content and TLUT caches and texture creation from
// console memory.
#include "gfx/texture/texture_cache.h"

#include <xxhash.h>

#include <algorithm>
#include <optional>

#include "gfx/texture/convert.h"
#include "gfx/texture/replacement_lookup.h"
#include "gfx/texture/texture_cache_state.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "vesper/log.h"
#include "vesper/os/memory.h"
#include "vx/fifo/command_processor.h"

namespace vesper::gfx {
namespace {

// Finds or creates the GPU texture for a console texture object, trying the cheapest match first.
// An unchanged id and revision return at once; otherwise the bytes are checked for readability,
// then resolve tries the replacement registry, the content cache and finally creation. The result
// is registered under the object's id, with links back from its TLUT and replacement registration
// so that a change there can find it. All of this shares one TextureCaches, whose maps, LRU list
// and byte count have to be changed together.
constexpr Module kLog{"vesper::gfx"};
constexpr uint32_t kImageUnset = 0xFFFFFFFF;
constexpr size_t kPaletteRangeLimit = 16'384;
constexpr size_t kUnreadableReportLimit = 1024;

const uint8_t* host_bytes(uint64_t address) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

Hash128 hash128(uint64_t address, uint64_t size) {
  const XXH128_hash_t h = XXH3_128bits(host_bytes(address), size);
  return {h.low64, h.high64};
}

// Whether a warning about the image at an address is still to be given:
// one per address.
bool first_report(uint64_t address) {
  // The size test comes first, so the set stops growing at 1024 addresses and later ones go
  // unreported. Images and TLUTs share the set: an address reported for one reason stays silent
  // for the others.
  TextureCaches& c = texture_caches();
  return c.unreadable_reported.size() < kUnreadableReportLimit &&
         c.unreadable_reported.insert(address).second;
}

bool readable_or_report(uint64_t address, uint64_t size, const char* what) {
  if (texture_memory_readable(address, size)) return true;
  if (first_report(address)) {
    kLog.warn("{} at 0x{:x}: {} bytes lie outside readable memory", what, address, size);
  }
  return false;
}

// The console data of an object, or nothing (with one warning) for a
// format without a layout or an empty size, which cannot be decoded.
bool has_layout(const TexObj& obj, uint32_t format, uint32_t w, uint32_t h, uint64_t size) {
  if (size != 0) return true;
  if (first_report(obj.image_address)) {
    kLog.warn("texture {} at 0x{:x}: {} of {}x{} cannot be decoded", obj.id, obj.image_address,
              vx_texture_format_name(format), w, h);
  }
  return false;
}

// The index range an image's level 0 uses; no range (0xFFFFFFFF, 0) for
// formats without indices.
void index_range(uint32_t format, const uint8_t* data, uint64_t size, uint32_t& smallest,
                 uint32_t& largest) {
  // The inverted start values make smallest > largest mean that no index was seen, which
  // compute_texture_key tests before hashing a palette.
  smallest = 0xFFFFFFFF;
  largest = 0;
  const auto take = [&](uint32_t v) {
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  };
  if (format == kVxC4) {
    // Two indices per byte: 0x3A gives 3 and 10.
    for (uint64_t i = 0; i < size; ++i) take(data[i] >> 4), take(data[i] & 0xF);
  } else if (format == kVxC8) {
    for (uint64_t i = 0; i < size; ++i) take(data[i]);
  } else if (format == kVxC14X2) {
    // Big-endian pairs whose top two bits are not part of the index: bytes 0xC1 0x05 give 0xC105 &
    // 0x3FFF = 261. An odd last byte is ignored.
    for (uint64_t i = 0; i + 1 < size; i += 2)
      take((uint32_t{data[i]} << 8 | data[i + 1]) & 0x3FFF);
  }
}

void take_result(const texture::LookupResult& result, TextureRef& texture, uint64_t& registration) {
  // A result can be found and still carry no texture. Its registration id is kept even then, so
  // the texture made from console memory gets linked to that registration.
  if (!result.found) return;
  texture = result.texture;
  registration = result.registration_id;
  if (texture) ++texture_caches().stats.replacement_hits;
}

void count_creation(const TextureRef& texture) {
  TextureCaches& c = texture_caches();
  ++c.stats.textures_created;
  c.stats.created_bytes += texture_gpu_bytes(texture);
}

// The id, registry and content steps shared by static and palette
// textures; `create` makes the texture when all of them miss.
template <typename Create>
TextureRef resolve(const TexObj& obj, const TlutObj* tlut, Create create, uint64_t& registration) {
  TextureRef texture;
  bool found = false;
  {
    // The lookup by address needs no hashing, so it goes first. If it finds a registration, the
    // lookup by key is skipped, even when no texture came with it.
    const texture::LookupResult r = texture::lookup_by_address(obj);
    found = r.found;
    take_result(r, texture, registration);
  }
  std::optional<TextureKeyInfo> key;
  // Names cost a second hash of level 0 and a scan of its indices, so they are computed only while
  // lookups are active.
  if (!found && texture::lookups_active()) {
    key = compute_texture_key(obj, tlut, true);
    if (key->names_valid) {
      const texture::LookupResult r = texture::lookup_by_key(obj, key->replacement);
      found = r.found;
      take_result(r, texture, registration);
    }
  }
  // A texture from the registry is not kept in the content cache.
  if (texture) return texture;
  // Reuses the key from the name lookup when there is one, so the image is not hashed twice.
  if (!key) key = compute_texture_key(obj, tlut, false);
  texture = find_content_texture(key->key);
  if (texture) return texture;
  texture = create();
  // A failed creation is not cached, so a later call tries again.
  if (texture) {
    count_creation(texture);
    insert_content_texture(key->key, texture);
  }
  return texture;
}

}  // namespace

size_t TextureKeyHasher::operator()(const TextureKey& key) const noexcept {
  // Field by field: the record's padding bytes are not part of the key.
  const uint64_t words[8] = {key.image_hash.low,
                             key.image_hash.high,
                             uint64_t{key.width} << 32 | key.height,
                             uint64_t{key.format} << 32 | key.levels,
                             key.tlut_hash.low,
                             key.tlut_hash.high,
                             uint64_t{key.tlut_format} << 32 | key.tlut_entries,
                             0};
  return static_cast<size_t>(XXH3_64bits(words, sizeof words));
}

TextureCaches& texture_caches() {
  static TextureCaches* caches = new TextureCaches;  // used until exit
  return *caches;
}

uint32_t effective_width(const TexObj& obj) {
  if (obj.width != 0) return obj.width;
  // The low ten bits hold the width minus one and the next ten the height minus one: 0x677E7F
  // gives 639 + 1 = 640 by 479 + 1 = 480. A size of 0 is returned only when neither source is set.
  return obj.image0 == kImageUnset ? 0 : (obj.image0 & 0x3FF) + 1;
}

uint32_t effective_height(const TexObj& obj) {
  if (obj.height != 0) return obj.height;
  return obj.image0 == kImageUnset ? 0 : ((obj.image0 >> 10) & 0x3FF) + 1;
}

uint32_t effective_format(const TexObj& obj) {
  // Bits 20 to 23 of image0 are the fallback: 0x677E7F gives 6. An explicit format is returned
  // whole, so values above 15 are possible only that way.
  return obj.format != 0xFFFFFFFF ? obj.format : (obj.image0 >> 20) & 0xF;
}

uint32_t level_count(const TexObj& obj) {
  if ((obj.flags & vx::kTexMipmapped) == 0) return 1;
  // The field counts in sixteenths of a level: 80 asks for 80 / 16 + 1 = 6 levels, which an 8x8
  // image cuts to 4 (8, 4, 2, 1).
  const uint32_t requested = ((obj.mode1 >> 8) & 0xFF) / 16 + 1;
  // A chain longer than the size allows would read past the stored levels
  // and make WebGPU refuse the texture.
  return std::min(requested, full_mip_count(effective_width(obj), effective_height(obj)));
}

bool is_color_indexed(uint32_t format) {
  return format == kVxC4 || format == kVxC8 || format == kVxC14X2;
}

bool texture_memory_readable(uint64_t address, uint64_t size) {
  // The last test catches a range whose end wraps past the top of the address space; the
  // comparisons below would otherwise see a small end and accept it.
  if (address == 0 || size == 0 || address + size < address) return false;
  const auto base = reinterpret_cast<uintptr_t>(os::main_memory());
  // The range may end exactly at the end of main memory. One that starts inside and runs over it
  // falls through to the guard, and is refused when there is none.
  if (base != 0 && address >= base && address + size <= base + os::main_memory_size()) return true;
  return vx::cmd::has_host_memory_guard() && vx::cmd::host_memory_readable(address, size);
}

uint64_t texture_gpu_bytes(const TextureRef& texture) {
  if (!texture) return 0;
  return gpu_mip_chain_size(texture->format, texture->size.width, texture->size.height,
                            texture->mip_count);
}

TextureKeyInfo compute_texture_key(const TexObj& obj, const TlutObj* tlut, bool with_names) {
  TextureCaches& c = texture_caches();
  TextureKeyInfo info;
  TextureKey& key = info.key;
  key.width = effective_width(obj);
  key.height = effective_height(obj);
  key.format = effective_format(obj);
  key.levels = level_count(obj);
  // Covers all levels, so images that differ only in a smaller mip get different content keys. The
  // replacement hash below covers level 0 alone.
  const uint64_t n = texture_data_size(key.format, key.width, key.height, key.levels);
  key.image_hash = hash128(obj.image_address, n);
  c.stats.hashed_bytes += n;

  uint32_t smallest = 0xFFFFFFFF, largest = 0;
  if (with_names) {
    const auto hit = c.palette_range_cache.find(key.image_hash);
    if (hit != c.palette_range_cache.end()) {
      info.replacement = hit->second.key;
      smallest = hit->second.smallest;
      largest = hit->second.largest;
    } else {
      const uint64_t s0 = texture_data_size(key.format, key.width, key.height, 1);
      info.replacement.texture_hash = XXH64(host_bytes(obj.image_address), s0, 0);
      info.replacement.width = key.width;
      info.replacement.height = key.height;
      info.replacement.format = key.format;
      info.replacement.has_palette = is_color_indexed(key.format);
      if (s0 != 0) index_range(key.format, host_bytes(obj.image_address), s0, smallest, largest);
      // The cache is emptied as a whole when full. Its entries can be computed again from the
      // image, so this costs time but loses nothing.
      if (c.palette_range_cache.size() >= kPaletteRangeLimit) c.palette_range_cache.clear();
      // Stored before the palette hash is filled in, because that hash depends on the TLUT passed
      // in this call and not on the image.
      c.palette_range_cache.emplace(key.image_hash,
                                    PaletteRangeEntry{info.replacement, smallest, largest});
    }
    info.names_valid = true;
  }

  if (tlut != nullptr) {
    const uint64_t m = tlut_data_size(tlut->entry_count);
    key.tlut_hash = hash128(tlut->address, m);
    key.tlut_format = tlut->format;
    key.tlut_entries = tlut->entry_count;
    c.stats.hashed_bytes += m;
    // Only the entries between the smallest and largest index are hashed, two bytes each. Indices
    // 3 to 10 need a table of at least 22 bytes and hash 16 bytes from offset 6, so changes to
    // unused entries outside that range leave the name alone. If the table is too short, the hash
    // stays 0.
    if (with_names && smallest <= largest && m >= 2 * (uint64_t{largest} + 1)) {
      info.replacement.palette_hash = XXH64(host_bytes(tlut->address) + 2 * uint64_t{smallest},
                                            2 * (uint64_t{largest} - smallest + 1), 0);
    }
  }
  return info;
}

TextureRef find_content_texture(const TextureKey& key) {
  TextureCaches& c = texture_caches();
  const auto it = c.content_texture_cache.find(key);
  if (it == c.content_texture_cache.end()) return nullptr;
  // Moves the key to the front as most recently used. splice relinks the node, so the iterator
  // stored in the entry stays valid.
  c.content_lru.splice(c.content_lru.begin(), c.content_lru, it->second.position);
  ++c.stats.content_hits;
  return it->second.texture;
}

void evict_content_over_budget(TextureCaches& c) {
  // Drops entries from the least recently used end. Each pass removes one list node, so the loop
  // ends even if a key has no entry. Only this cache's reference goes; a texture that an object
  // entry or binding still holds lives on.
  while (c.content_bytes > c.texture_budget && !c.content_lru.empty()) {
    const auto it = c.content_texture_cache.find(c.content_lru.back());
    if (it != c.content_texture_cache.end()) {
      c.content_bytes -= it->second.size;
      c.content_texture_cache.erase(it);
      ++c.stats.evictions;
    }
    c.content_lru.pop_back();
  }
}

void refresh_content_snapshots(TextureCaches& c) {
  c.stats.content_bytes = c.content_bytes;
  c.stats.content_entries = c.content_texture_cache.size();
}

void insert_content_texture(const TextureKey& key, const TextureRef& texture) {
  TextureCaches& c = texture_caches();
  const uint64_t size = texture_gpu_bytes(texture);
  // A texture larger than the whole budget would push out every other entry and then itself, so it
  // is refused up front.
  if (size == 0 || !texture || size > c.texture_budget) return;
  const auto existing = c.content_texture_cache.find(key);
  if (existing != c.content_texture_cache.end()) {
    // With equal keys the texture already stored stays and the new one is not kept here; only its
    // place in the list is refreshed.
    c.content_lru.splice(c.content_lru.begin(), c.content_lru, existing->second.position);
  } else {
    c.content_lru.push_front(key);
    // Has to follow push_front, since begin() is then this key's own node.
    c.content_texture_cache.emplace(key, ContentEntry{texture, size, c.content_lru.begin()});
    c.content_bytes += size;
    evict_content_over_budget(c);
  }
  refresh_content_snapshots(c);
}

void set_texture_cache_budget(uint64_t bytes) {
  TextureCaches& c = texture_caches();
  c.texture_budget = bytes;
  // Applied at once and not at the next insertion. A budget of 0 empties the cache and keeps later
  // textures out.
  evict_content_over_budget(c);
  refresh_content_snapshots(c);
}

TextureCacheStats texture_cache_stats() { return texture_caches().stats; }

void register_texture_object(const TexObj& obj, const TextureRef& texture, uint32_t tlut_id,
                             uint32_t tlut_revision, uint64_t registration_id) {
  // Id 0 identifies no object, so nothing can be cached under it.
  if (obj.id == 0) return;
  TextureCaches& c = texture_caches();
  TextureObjectEntry& e = c.texture_object_cache[obj.id];
  if (e.tlut_id != tlut_id || e.registration_id != registration_id) {
    // Runs while the entry still holds its old ids, since they say which back links to remove. The
    // reference e stays valid because unlink_texture_object does not touch texture_object_cache.
    unlink_texture_object(obj.id, e.tlut_id, e.registration_id);
  }
  e.texture = texture;
  e.revision = obj.revision;
  e.tlut_id = tlut_id;
  e.tlut_revision = tlut_revision;
  e.registration_id = registration_id;
  e.last_use = c.frame_counter;
  if (tlut_id != 0) {
    // May create a TLUT entry that has no texture yet; it then exists only to list its dependents,
    // and get_tlut_texture can fill it later.
    TlutEntry& t = c.tlut_cache[tlut_id];
    t.dependents.insert(obj.id);
    t.last_use = c.frame_counter;
  }
  if (registration_id != 0) c.replacement_key_index[registration_id].insert(obj.id);
}

void unlink_texture_object(uint32_t id, uint32_t tlut_id, uint64_t registration_id) {
  if (id == 0) return;
  TextureCaches& c = texture_caches();
  if (tlut_id != 0) {
    const auto t = c.tlut_cache.find(tlut_id);
    if (t != c.tlut_cache.end()) {
      t->second.dependents.erase(id);
      // The TLUT entry goes only when nothing is left in it: no texture, no dynamic palettes and
      // no dependents.
      if (!t->second.texture && t->second.dynamic_palettes.empty() &&
          t->second.dependents.empty()) {
        c.tlut_cache.erase(t);
      }
    }
  }
  if (registration_id != 0) {
    const auto k = c.replacement_key_index.find(registration_id);
    if (k != c.replacement_key_index.end()) {
      k->second.erase(id);
      if (k->second.empty()) c.replacement_key_index.erase(k);
    }
  }
}

TextureRef get_static_texture(const TexObj& obj) {
  TextureCaches& c = texture_caches();
  if (obj.id != 0) {
    const auto it = c.texture_object_cache.find(obj.id);
    // Requiring a TLUT id of 0 keeps a palette texture registered under the same id from being
    // returned for a direct-colour use. An entry with a null texture does not count as a hit, so a
    // failed object is tried again.
    if (it != c.texture_object_cache.end() && it->second.texture &&
        it->second.revision == obj.revision && it->second.tlut_id == 0) {
      it->second.last_use = c.frame_counter;
      ++c.stats.id_hits;
      return it->second.texture;
    }
  }
  const uint32_t w = effective_width(obj), h = effective_height(obj);
  const uint32_t format = effective_format(obj), levels = level_count(obj);
  const uint64_t size = texture_data_size(format, w, h, levels);
  // Both checks have to pass before resolve, which hashes the bytes without testing them. The
  // layout goes first because a size of 0 would also fail the memory test and be reported as
  // unreadable.
  if (!has_layout(obj, format, w, h, size) ||
      !readable_or_report(obj.image_address, size, "texture")) {
    return nullptr;
  }

  uint64_t registration = 0;
  TextureRef texture = resolve(
      obj, nullptr,
      [&] {
        return new_static_texture_2d(w, h, levels, format, {host_bytes(obj.image_address), size},
                                     false, "VX Static Texture");
      },
      registration);
  // An object flagged kTexStale still gets its texture but no id entry, so its next use compares
  // the content again.
  if ((obj.flags & vx::kTexStale) == 0) register_texture_object(obj, texture, 0, 0, registration);
  return texture;
}

TextureRef get_static_palette_texture(const TexObj& obj, const TlutObj& tlut) {
  TextureCaches& c = texture_caches();
  if (obj.id != 0) {
    const auto it = c.texture_object_cache.find(obj.id);
    // The object's revision says nothing about its colours, so the TLUT's id and revision have to
    // match as well. Switching TLUTs on an unchanged image therefore misses here.
    if (it != c.texture_object_cache.end() && it->second.texture &&
        it->second.revision == obj.revision && it->second.tlut_id == tlut.id &&
        it->second.tlut_revision == tlut.revision) {
      it->second.last_use = c.frame_counter;
      const auto t = c.tlut_cache.find(tlut.id);
      if (t != c.tlut_cache.end()) t->second.last_use = c.frame_counter;
      ++c.stats.id_hits;
      return it->second.texture;
    }
  }
  const uint32_t w = effective_width(obj), h = effective_height(obj);
  const uint32_t format = effective_format(obj), levels = level_count(obj);
  const uint64_t size = texture_data_size(format, w, h, levels);
  const uint64_t palette_size = tlut_data_size(tlut.entry_count);
  // Tested before any memory is read. Unlike the warnings below, this one is not limited to one
  // per address.
  if (tlut.format > kVxTlutRGB5A3) {
    kLog.warn("palette texture: TLUT {} has format {}", tlut.id, vx_tlut_format_name(tlut.format));
    return nullptr;
  }
  if (!has_layout(obj, format, w, h, size) ||
      !readable_or_report(obj.image_address, size, "palette texture") ||
      !readable_or_report(tlut.address, palette_size, "TLUT")) {
    return nullptr;
  }

  uint64_t registration = 0;
  TextureRef texture = resolve(
      obj, &tlut,
      [&]() -> TextureRef {
        // Runs only when the registry and the content cache have both missed. The converted pixels
        // live in this local buffer, so the texture has to be created before the lambda returns.
        ConvertedTexture converted = convert_indexed_to_rgba8(
            format, w, h, levels, {host_bytes(obj.image_address), size}, tlut.format,
            tlut.entry_count, {host_bytes(tlut.address), palette_size});
        if (converted.data.empty()) return nullptr;
        TextureRef t = new_static_texture_2d(w, h, levels, kVxRGBA8PC,
                                             {converted.data.data(), converted.data.size()}, false,
                                             "VX Static Palette Texture");
        if (t) t->has_custom_mips = converted.has_custom_mips;
        return t;
      },
      registration);
  if (!texture) return nullptr;
  // Either flag prevents registration, since the stored texture depends on the image and the table
  // alike.
  if ((obj.flags & vx::kTexStale) == 0 && (tlut.flags & vx::kTexStale) == 0) {
    register_texture_object(obj, texture, tlut.id, tlut.revision, registration);
  }
  return texture;
}

TextureRef get_tlut_texture(const TlutObj& tlut) {
  TextureCaches& c = texture_caches();
  TlutEntry* e = nullptr;
  if (tlut.id != 0) {
    // Creates the entry if it is new, so a TLUT that fails the checks below still leaves one
    // behind, without a texture.
    e = &c.tlut_cache[tlut.id];
    e->last_use = c.frame_counter;
    if (e->texture && e->revision == tlut.revision) return e->texture;
    // New or stale: what was made with the old table goes.
    e->dynamic_palettes.clear();
    for (const uint32_t id : e->dependents) {
      const auto it = c.texture_object_cache.find(id);
      if (it == c.texture_object_cache.end()) continue;
      const uint64_t registration = it->second.registration_id;
      // The registration id is read before the entry is erased. Passing 0 as the TLUT id keeps
      // unlink_texture_object from changing the dependents set during this loop, or erasing the
      // TLUT entry that e points to.
      c.texture_object_cache.erase(it);
      unlink_texture_object(id, 0, registration);
    }
    e->dependents.clear();
  }
  if (tlut.format > kVxTlutRGB5A3) {
    kLog.warn("TLUT {} has format {}", tlut.id, vx_tlut_format_name(tlut.format));
    return nullptr;
  }
  const uint64_t size = tlut_data_size(tlut.entry_count);
  if (!readable_or_report(tlut.address, size, "TLUT")) return nullptr;
  // One row with one texel per entry and a single level, so a palette index is the texel's x
  // position.
  TextureRef texture =
      new_static_texture_2d(tlut.entry_count, 1, 1, tlut_texture_format(tlut.format),
                            {host_bytes(tlut.address), size}, true, "Loaded TLUT");
  // Texture and revision are stored together, so the early return above hands out a texture only
  // for the revision it was made from. A TLUT with id 0 is rebuilt on every call.
  if (e != nullptr) {
    e->texture = texture;
    e->revision = tlut.revision;
    e->last_use = c.frame_counter;
  }
  return texture;
}

}  // namespace vesper::gfx
