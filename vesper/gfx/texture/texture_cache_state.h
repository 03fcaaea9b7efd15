// File: gfx/texture/texture_cache_state.h
//
// The texture caches' shared records, used by the cache, lifetime and
// binding code of this folder. One program-wide instance, created empty on
// first use and kept until exit. Same threads as texture_cache.h; only the
// pending counters are touched from other threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_cache.h"

namespace vesper::gfx {

struct TextureKeyHasher {
  size_t operator()(const TextureKey& key) const noexcept;
};
struct Hash128Hasher {
  size_t operator()(const Hash128& h) const noexcept {
    return h.low ^ (h.high * 0x9E3779B97F4A7C15ull);
  }
};

struct TextureObjectEntry {
  TextureRef texture;
  uint32_t revision = 0;
  uint32_t tlut_id = 0, tlut_revision = 0;
  uint64_t registration_id = 0;
  uint64_t last_use = 0;
};

struct ContentEntry {
  TextureRef texture;
  uint64_t size = 0;
  std::list<TextureKey>::iterator position;
};

struct PaletteRangeEntry {
  texture::ReplacementKey key;  // palette hash 0
  uint32_t smallest = 0xFFFFFFFF, largest = 0;
};

struct DynamicPaletteKey {
  const Texture* source = nullptr;  // identity of the copy's texture
  uint32_t width = 0, height = 0, format = 0;
  auto operator<=>(const DynamicPaletteKey&) const = default;
};

struct DynamicPaletteEntry {
  TextureRef texture;
  uint32_t copy_count = 0, tlut_revision = 0;
  uint64_t last_use = 0;
};

struct TlutEntry {
  TextureRef texture;
  uint32_t revision = 0;
  std::map<DynamicPaletteKey, DynamicPaletteEntry> dynamic_palettes;
  std::unordered_set<uint32_t> dependents;
  uint64_t last_use = 0;
};

struct TextureCaches {
  std::unordered_map<uint32_t, TextureObjectEntry> texture_object_cache;
  std::unordered_map<uint32_t, TlutEntry> tlut_cache;
  std::unordered_map<TextureKey, ContentEntry, TextureKeyHasher> content_texture_cache;
  std::unordered_map<Hash128, PaletteRangeEntry, Hash128Hasher> palette_range_cache;
  std::unordered_map<uint64_t, std::unordered_set<uint32_t>> replacement_key_index;
  std::list<TextureKey> content_lru;  // most recently used first
  uint64_t content_bytes = 0;
  uint64_t texture_budget = kDefaultTextureBudget;
  uint64_t frame_counter = 0;
  uint64_t generation = 1;
  std::atomic<uint64_t> pending_changes{0};
  std::atomic<uint64_t> pending_resets{0};
  std::atomic<bool> copy_clear_requested{false};
  TextureCacheStats stats;
  // Addresses already reported as unreadable (bounded).
  std::unordered_set<uint64_t> unreadable_reported;
};

TextureCaches& texture_caches();

// The resolved bindings and the copy textures by destination address.
struct BindingState {
  std::array<ResolvedTextureBinding, 8> bindings{};
  std::unordered_map<uint64_t, CopyTextureEntry> copy_textures;
};
BindingState& binding_state();

// Runs the eviction loop and refreshes the content snapshots.
void evict_content_over_budget(TextureCaches& c);
void refresh_content_snapshots(TextureCaches& c);

}  // namespace vesper::gfx
