// Texture generation, invalidations, end of frame, expiry and resets.
#include "gfx/texture/texture_lifetime.h"

#include <unordered_set>

#include "gfx/texture/copy_conversion.h"
#include "gfx/texture/replace/registry.h"
#include "gfx/texture/replacement_lookup.h"
#include "gfx/texture/texture_cache_state.h"
#include "vx/copy_exec.h"
#include "vx/state.h"

namespace vesper::gfx {
namespace {

// Old: unused for more than 600 frames; a last use ahead of the counter
// is never old.
bool is_old(uint64_t last_use) {
  // An entry last used in frame 100 is kept through frame 700 and is old from frame 701 on. The
  // first comparison guards the unsigned subtraction, which would otherwise wrap to a huge age.
  const uint64_t now = texture_caches().frame_counter;
  return now > last_use && now - last_use > kTextureExpiryFrames;
}

// Drops the id entries of a set of texture objects.
void drop_objects(TextureCaches& c, const std::unordered_set<uint32_t>& ids, bool keep_tlut_link) {
  for (const uint32_t id : ids) {
    const auto it = c.texture_object_cache.find(id);
    if (it == c.texture_object_cache.end()) continue;
    // With true, the TLUT id is passed on and the registration goes as 0, because
    // invalidate_replacement_key erases that whole index entry itself.
    const uint32_t tlut = keep_tlut_link ? it->second.tlut_id : 0;
    const uint64_t registration = it->second.registration_id;
    c.texture_object_cache.erase(it);
    unlink_texture_object(id, tlut, keep_tlut_link ? 0 : registration);
  }
}

}  // namespace

// Touches only an atomic counter, so other threads may call it. The change takes effect at the
// next update_texture_generation.
void note_texture_change() { texture_caches().pending_changes.fetch_add(1); }

void request_texture_object_reset() { texture_caches().pending_resets.fetch_add(1); }

void request_copy_texture_clear() { texture_caches().copy_clear_requested.store(true); }

void update_texture_generation() {
  TextureCaches& c = texture_caches();
  // First, so that the change the clear notes is folded in below.
  if (c.copy_clear_requested.exchange(false)) clear_copy_textures();
  // Exchanging reads and empties a counter in one step, so a change noted by another thread
  // meanwhile is either counted now or left for the next call.
  const uint64_t resets = c.pending_resets.exchange(0);
  const uint64_t changes = c.pending_changes.exchange(0);
  if (resets != 0) forget_texture_objects();
  // Generation 5 with two changes, one reset and a requested copy clear becomes 9, since the clear
  // notes a change of its own. Several resets share one forget_texture_objects call but still
  // count separately.
  c.generation += changes + resets;
  // Keeps 0 from ever being a generation, even after the counter wraps.
  if (c.generation == 0) c.generation = 1;
}

uint64_t texture_generation() {
  // Makes this more than a read: pending clears and resets run here, so iterators and references
  // into the object cache or the copy textures may not survive the call.
  update_texture_generation();
  return texture_caches().generation;
}

uint64_t texture_frame_counter() { return texture_caches().frame_counter; }

void forget_texture_objects() {
  TextureCaches& c = texture_caches();
  // The index and the dependents sets hold ids from this cache, so all three are emptied together.
  // The TLUT entries keep their textures and dynamic palettes.
  c.texture_object_cache.clear();
  c.replacement_key_index.clear();
  for (auto& [id, entry] : c.tlut_cache) entry.dependents.clear();
}

void invalidate_texture_object(uint32_t id) {
  TextureCaches& c = texture_caches();
  const auto it = c.texture_object_cache.find(id);
  if (it != c.texture_object_cache.end()) {
    // Copied out because the erase destroys the entry that holds them.
    const uint32_t tlut = it->second.tlut_id;
    const uint64_t registration = it->second.registration_id;
    c.texture_object_cache.erase(it);
    unlink_texture_object(id, tlut, registration);
  }
  // The binding keeps its texture until the generation changes for
  // another reason; a texture resolved for a marked slot is not
  // registered by id.
  for (vx::TexMap& slot : vx::state().tex_maps) {
    if (slot.id == id) slot.flags |= vx::kTexStale;
  }
}

void invalidate_tlut(uint32_t id) {
  TextureCaches& c = texture_caches();
  const auto it = c.tlut_cache.find(id);
  if (it != c.tlut_cache.end()) {
    // A copy, so the loop does not depend on the set inside the cache while objects are being
    // unlinked.
    const std::unordered_set<uint32_t> dependents = it->second.dependents;
    for (const uint32_t object : dependents) {
      const auto entry = c.texture_object_cache.find(object);
      if (entry == c.texture_object_cache.end()) continue;
      const uint64_t registration = entry->second.registration_id;
      c.texture_object_cache.erase(entry);
      // Passes 0 for the TLUT because its entry, dependents included, is erased right after the
      // loop.
      unlink_texture_object(object, 0, registration);
    }
    c.tlut_cache.erase(id);
  }
  for (vx::TlutSlot& slot : vx::state().tluts) {
    if (slot.id == id) slot.flags |= vx::kTexStale;
  }
  // Runs even when the id was not cached, unlike invalidate_texture_object, which notes no change.
  note_texture_change();
}

void invalidate_copy_address(uint64_t address) {
  // Holds identities for comparison only. The erases below may free these textures, so the
  // pointers must not be dereferenced.
  std::unordered_set<const Texture*> dropped;
  auto& copies = binding_state().copy_textures;
  const auto copy = copies.find(address);
  if (copy != copies.end()) {
    if (copy->second.texture) dropped.insert(copy->second.texture.get());
    copies.erase(copy);
  }
  for (const TextureRef& texture : vx::erase_copy_cache_address(address)) {
    if (texture) dropped.insert(texture.get());
  }
  if (!dropped.empty()) {
    for (auto& [id, tlut] : texture_caches().tlut_cache) {
      // The key stores a bare source pointer, so an entry left behind could match a later texture
      // allocated at the same address.
      std::erase_if(tlut.dynamic_palettes,
                    [&](const auto& entry) { return dropped.count(entry.first.source) != 0; });
    }
  }
  note_texture_change();
}

void invalidate_replacement_key(uint64_t registration_id) {
  TextureCaches& c = texture_caches();
  const auto it = c.replacement_key_index.find(registration_id);
  if (it == c.replacement_key_index.end()) return;
  const std::unordered_set<uint32_t> ids = it->second;
  drop_objects(c, ids, true);
  c.replacement_key_index.erase(registration_id);
}

void texture_end_frame() {
  TextureCaches& c = texture_caches();
  const texture::PumpCounters pumped = texture::pump_replacements();
  // Content bytes and entries describe what the cache holds now and survive the reset; the other
  // counters start again each frame.
  const uint64_t content_bytes = c.stats.content_bytes, content_entries = c.stats.content_entries;
  c.stats = {};
  c.stats.content_bytes = content_bytes;
  c.stats.content_entries = content_entries;
  refresh_content_snapshots(c);
  c.stats.pending_loads = pumped.pending_loads;
  c.stats.uploads_made = pumped.uploads_made;
  c.stats.bytes_uploaded = pumped.bytes_uploaded;
  // Advanced before expire_textures, so ages are measured against the new frame.
  ++c.frame_counter;
  update_texture_generation();
  expire_textures();
}

void expire_textures() {
  TextureCaches& c = texture_caches();
  for (auto it = c.texture_object_cache.begin(); it != c.texture_object_cache.end();) {
    if (!is_old(it->second.last_use)) {
      ++it;
      continue;
    }
    const uint32_t id = it->first, tlut = it->second.tlut_id;
    const uint64_t registration = it->second.registration_id;
    // Moves the iterator on before unlinking, so the loop no longer refers to the erased entry.
    it = c.texture_object_cache.erase(it);
    unlink_texture_object(id, tlut, registration);
  }
  // Comes after the object loop because a TLUT with dependents is kept however old it is. Its
  // dynamic palettes age one by one and also hold it until the last is gone.
  for (auto it = c.tlut_cache.begin(); it != c.tlut_cache.end();) {
    std::erase_if(it->second.dynamic_palettes,
                  [](const auto& entry) { return is_old(entry.second.last_use); });
    if (is_old(it->second.last_use) && it->second.dependents.empty() &&
        it->second.dynamic_palettes.empty()) {
      it = c.tlut_cache.erase(it);
    } else {
      ++it;
    }
  }
}

void clear_copy_textures() {
  binding_state().copy_textures.clear();
  vx::clear_copy_cache();
  // Dynamic palettes are keyed by a copy's texture, so none stays valid once the copies are gone.
  for (auto& [id, tlut] : texture_caches().tlut_cache) tlut.dynamic_palettes.clear();
  note_texture_change();
}

void clear_texture_caches() {
  TextureCaches& c = texture_caches();
  c.texture_object_cache.clear();
  c.tlut_cache.clear();
  c.replacement_key_index.clear();
  // Each content entry holds an iterator into content_lru, so the map and the list must be emptied
  // together, with the byte count set back to match.
  c.content_texture_cache.clear();
  c.content_lru.clear();
  c.palette_range_cache.clear();
  c.unreadable_reported.clear();
  c.content_bytes = 0;
  c.texture_budget = kDefaultTextureBudget;
  c.frame_counter = 0;
  c.generation = 1;
  // Drops pending work instead of applying it, so the caches restart at generation 1 with nothing
  // to fold in.
  c.pending_changes.store(0);
  c.pending_resets.store(0);
  c.copy_clear_requested.store(false);
  c.stats = {};
}

void shutdown_texture_state() {
  reset_texture_bindings();
  vx::VxState& s = vx::state();
  for (vx::TexMap& slot : s.tex_maps) slot = vx::TexMap{};
  for (vx::TlutSlot& slot : s.tluts) slot = vx::TlutSlot{};
  clear_copy_textures();
  // Replacement registrations go and the texture workers stop.
  texture::shutdown();
  // Follows the steps above because clear_copy_textures notes a change and walks the TLUT cache;
  // clearing last wipes that pending count too.
  clear_texture_caches();
  clear_copy_conversions();
}

}  // namespace vesper::gfx
