// Replacement registry: lookups, resolution, the resident map and the
// end-of-frame pump.
#include <fmt/format.h>

#include <algorithm>

#include "gfx/texture/replace/image_loading.h"
#include "gfx/texture/replace/registry_state.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace vesper::texture {
namespace {

// Answers texture lookups from the registrations and moves loaded images to the GPU. A lookup
// finds a key, takes its winner and returns the resolved texture if that registration made it;
// otherwise it builds one from memory or a preview, or queues the full load. pump_replacements
// later uploads finished loads within a byte budget and stores them. The resolved map, the lru
// list and resident_bytes change together under the registry mutex; ids of evicted entries gather
// in invalidations and are flushed after the mutex is released.
constexpr Module kLog{"vesper::texture"};

// Upload size of an image with rows padded to 256 bytes; saturating.
uint64_t upload_size(const ReplacementImage& image) {
  const gfx::FormatInfo info = gfx::format_info(image.format);
  uint64_t total = 0;
  // Stops at 32 levels because shifting a 32-bit side by 32 or more is undefined.
  for (uint32_t i = 0; i < image.mip_count && i < 32; ++i) {
    const uint64_t w = std::max(1u, image.width >> i), h = std::max(1u, image.height >> i);
    const uint64_t rows = (h + info.block_height - 1) / info.block_height;
    // A width of 100 in 4-wide blocks of 8 bytes is 25 blocks, 200 bytes, padded to 256; 25 block
    // rows then take 6400 bytes.
    const uint64_t pitch =
        ((w + info.block_width - 1) / info.block_width * info.block_bytes + 255) / 256 * 256;
    const uint64_t level = rows * pitch;
    if (total > UINT64_MAX - level) return UINT64_MAX;
    total += level;
  }
  return total;
}

// The pointer goes into the key's vector, which a new registration may reallocate, so use it only
// while the mutex is held. Null means the registration was removed, perhaps while its load ran.
Registration* find_registration(Registry& r, const RegistryKey& key, uint64_t id) {
  const auto it = r.map.find(key);
  if (it == r.map.end()) return nullptr;
  for (Registration& reg : it->second) {
    if (reg.id == id) return &reg;
  }
  return nullptr;
}

bool is_winner(Registry& r, const RegistryKey& key, uint64_t id) {
  const auto it = r.map.find(key);
  if (it == r.map.end()) return false;
  const Registration* w = winner(it->second);
  return w != nullptr && w->id == id;
}

void evict(Registry& r) {
  // The back is the least recently used. With a budget of 100 and sizes 50 (newest) and 60, the 60
  // goes and the 50 stays; a new entry larger than the whole budget is evicted too.
  while (r.resident_bytes > r.resident_budget && !r.lru.empty()) {
    // Copied, because drop_resolved erases the list node it comes from.
    const RegistryKey key = r.lru.back();
    const auto it = r.resolved.find(key);
    if (it == r.resolved.end()) {
      r.lru.pop_back();
      continue;
    }
    const uint64_t id = it->second.registration_id;
    drop_resolved(r, key);
    if (id != 0) r.invalidations.push_back(id);
  }
}

LookupResult resolve_key(Registry& r, const RegistryKey& key) {
  // The caller holds the mutex and has found the key in the map; at throws otherwise.
  const std::vector<Registration>& list = r.map.at(key);
  const Registration* w = winner(list);
  const auto found = r.resolved.find(key);
  if (found != r.resolved.end() && found->second.registration_id == w->id) {
    ResolvedEntry& entry = found->second;
    // splice moves the node without invalidating entry.position, which drop_resolved relies on.
    r.lru.splice(r.lru.begin(), r.lru, entry.position);
    if (!entry.complete && !r.failed.contains(w->id)) queue_full_load(request_of(key, *w));
    return {entry.texture, w->id, true};
  }
  drop_resolved(r, key);
  if (w->kind == kKindMemory) {
    gfx::TextureRef texture = create_memory_replacement(r, *w);
    // The result still carries the id and true, which tells a registered key that has no texture
    // from an unregistered one.
    if (!texture) return {nullptr, w->id, true};
    store_resolved(r, key, w->id, texture, true);
    return {texture, w->id, true};
  }
  gfx::TextureRef preview;
  if (w->preview && format_usable(w->preview->format) &&
      check_block_alignment(w->preview->format, w->preview->width, w->preview->height, w->label)) {
    preview = texture_from_image(*w->preview, w->id, w->label);
    if (preview) {
      const bool full = w->preview_full;
      const uint64_t id = w->id;
      store_resolved(r, key, id, preview, full);
      // A preview that is already the full image ends here; any other is returned for now while
      // the full load is queued below.
      if (full) return {preview, id, true};
    }
  }
  // Failed ids are not queued again; removing the registration or clearing the registry erases the
  // mark.
  if (!r.failed.contains(w->id)) queue_full_load(request_of(key, *w));
  return {preview, w->id, true};
}

const char* candidate_label(const ReplacementKey& missing, const ReplacementKey& c) {
  const bool same_hash = c.texture_hash == missing.texture_hash;
  if (c.width == missing.width && c.height == missing.height) {
    return same_hash ? "same texture/dimensions" : "same dimensions";
  }
  if (c.width == missing.width) return same_hash ? "same texture hash" : "same width/format";
  // Reached with a different width, where report_missing has already made sure that the hash
  // matches.
  return "same texture hash";
}

void report_missing(Registry& r, const ReplacementKey& key, const gfx::TexObj& obj) {
  // The log lines and the dump happen once per key, since the set keeps reported keys until
  // clear_registry.
  if (!r.reported.insert(key).second) return;
  kLog.warn("texture_replacement: missing runtime key {}", describe_key(key));
  uint64_t count = 0;
  for (const auto& [candidate, list] : r.map) {
    if (candidate.tag != 1) continue;
    const ReplacementKey& c = candidate.key;
    if (c.format != key.format || c.has_palette != key.has_palette) continue;
    if (c.width != key.width && c.texture_hash != key.texture_hash) continue;
    ++count;
    // Counting goes on past 8 for the closing line: 11 matches log 8 and report 3 omitted.
    if (count > 8) continue;
    const Registration* w = winner(list);
    std::string source;
    if (w->kind == kKindVirtual) {
      source = w->virtual_path;
    } else if (w->kind == kKindFile) {
      try {
        source = path_to_utf8(w->file_path);
      } catch (const std::exception&) {
        source = w->file_path.string();
      }
    }
    kLog.warn("texture_replacement: candidate ({}) {} path={}", candidate_label(key, c),
              describe_key(c), source);
  }
  if (count > 8) {
    kLog.warn("texture_replacement: omitted {} additional candidate(s) for missing key {}",
              count - 8, describe_key(key));
  }
  dump_texture(key, obj);
}

// Pending uploads of the pump: the game thread only.
std::vector<LoadCompletion>& pending_uploads() {
  static auto* pending = new std::vector<LoadCompletion>;  // used until exit
  return *pending;
}

}  // namespace

Registry& registry() {
  static Registry* r = new Registry;  // used until exit
  return *r;
}

// The later sequence breaks a priority tie: with (priority 5, sequence 1), (5, 2) and (3, 9) the
// second wins. Null only for an empty list.
const Registration* winner(const std::vector<Registration>& list) {
  const Registration* best = nullptr;
  for (const Registration& reg : list) {
    if (best == nullptr || reg.priority > best->priority ||
        (reg.priority == best->priority && reg.sequence > best->sequence)) {
      best = &reg;
    }
  }
  return best;
}

LoadRequest request_of(const RegistryKey& key, const Registration& r) {
  LoadRequest request;
  request.key = key;
  request.id = r.id;
  request.kind = r.kind;
  request.label = r.label;
  request.file_path = r.file_path;
  request.virtual_path = r.virtual_path;
  request.read = r.read;
  request.user = r.user;
  request.read_state = r.read_state;
  return request;
}

void drop_resolved(Registry& r, const RegistryKey& key) {
  const auto it = r.resolved.find(key);
  if (it == r.resolved.end()) return;
  // Size and lru position are read from the entry, so the entry itself is erased last.
  r.resident_bytes -= std::min(r.resident_bytes, it->second.gpu_bytes);
  r.lru.erase(it->second.position);
  r.resolved.erase(it);
}

void store_resolved(Registry& r, const RegistryKey& key, uint64_t id, gfx::TextureRef texture,
                    bool complete) {
  // Dropping first keeps the key in lru only once and lets emplace insert; emplace would leave an
  // existing entry unchanged.
  drop_resolved(r, key);
  if (!texture) return;
  r.lru.push_front(key);
  const uint64_t bytes = gfx::texture_gpu_bytes(texture);
  r.resolved.emplace(key, ResolvedEntry{std::move(texture), id, bytes, r.lru.begin(), complete});
  r.resident_bytes += bytes;
  evict(r);
}

// Call with the registry mutex released, as the callers here do, so that no lookup waits on the
// invalidation.
void flush_invalidations(std::vector<uint64_t> ids) {
  for (const uint64_t id : ids) {
    gfx::invalidate_replacement_key(id);
    gfx::note_texture_change();
  }
}

gfx::TextureRef texture_from_image(const ReplacementImage& image, uint64_t id,
                                   const std::string& label) {
  const std::string name = label.empty() ? fmt::format("TextureReplacement {}", id) : label;
  gfx::TextureRef texture =
      gfx::new_gpu_texture_2d(image.width, image.height, image.mip_count, image.format,
                              {image.pixels.data(), image.pixels.size()}, name);
  if (texture) texture->is_replacement = true;
  return texture;
}

// Tries the exact key, then the palette wildcard, then the texture wildcard, so a more specific
// registration is used whatever its priority. The result points into storage, which the caller
// must keep.
const RegistryKey* match_key(Registry& r, const ReplacementKey& key, RegistryKey& storage) {
  storage = RegistryKey::for_key(key);
  if (r.map.contains(storage)) return &storage;
  if (key.has_palette) {
    storage.key.palette_hash = kPaletteWildcard;
    if (r.map.contains(storage)) return &storage;
    // The palette hash goes back to the exact one, so the texture wildcard is tried with the
    // request's palette and not with two wildcards.
    storage.key = key;
  }
  storage.key.texture_hash = kTextureWildcard;
  if (r.map.contains(storage)) return &storage;
  return nullptr;
}

// Only keeps the image; the pump later invalidates the id, and a following lookup builds the
// texture from it. False means the registration was removed in the meantime.
bool store_preview(const RegistryKey& key, uint64_t id, ReplacementImage image, bool full) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Registration* reg = find_registration(r, key, id);
  if (reg == nullptr) return false;
  reg->preview = std::move(image);
  reg->preview_full = full;
  return true;
}

LookupResult lookup_by_address(const gfx::TexObj& obj) {
  if (obj.image_address == 0) return {};
  Registry& r = registry();
  LookupResult result;
  std::vector<uint64_t> ids;
  {
    std::lock_guard lock(r.mutex);
    const RegistryKey key = RegistryKey::for_address(obj.image_address);
    if (r.map.contains(key)) result = resolve_key(r, key);
    ids.swap(r.invalidations);
  }
  flush_invalidations(std::move(ids));
  return result;
}

bool lookups_active() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Dumping counts as active even without registrations, because missing keys must still be
  // reported and dumped.
  return r.hash_keys != 0 || dumps_enabled();
}

LookupResult lookup_by_key(const gfx::TexObj& obj, const ReplacementKey& key) {
  Registry& r = registry();
  LookupResult result;
  std::vector<uint64_t> ids;
  {
    std::lock_guard lock(r.mutex);
    const bool dumping = dumps_enabled();
    if (r.hash_keys == 0 && !dumping) return {};
    RegistryKey storage;
    const RegistryKey* matched = r.hash_keys == 0 ? nullptr : match_key(r, key, storage);
    if (matched != nullptr) {
      result = resolve_key(r, *matched);
    } else if (dumping) {
      report_missing(r, key, obj);
    }
    ids.swap(r.invalidations);
  }
  flush_invalidations(std::move(ids));
  return result;
}

bool has_replacement(const gfx::TexObj& obj, std::optional<PaletteRef> palette) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.map.empty()) return false;
  if (obj.image_address != 0 && r.map.contains(RegistryKey::for_address(obj.image_address))) {
    return true;
  }
  if (r.hash_keys == 0) return false;
  gfx::TlutObj given{};
  const gfx::TlutObj* tlut = nullptr;
  if (palette) {
    given.address = palette->address;
    given.entry_count = palette->entries;
    tlut = &given;
  }
  RegistryKey storage;
  return match_key(r, texture_object_key(obj, tlut), storage) != nullptr;
}

std::string texture_replacement_name(const gfx::TexObj& obj) {
  return replacement_file_name(texture_object_key(obj, nullptr));
}

PumpCounters pump_replacements() {
  Registry& r = registry();
  std::vector<LoadCompletion>& pending = pending_uploads();
  std::vector<LoadCompletion> previews;
  for (LoadCompletion& c : take_completions()) {
    if (c.type == kLoadFull) {
      // Full loads join those an earlier pump put off; previews are handled within this call.
      pending.push_back(std::move(c));
    } else {
      previews.push_back(std::move(c));
    }
  }
  std::vector<uint64_t> ids;
  for (const LoadCompletion& c : previews) {
    if (!c.preview_stored) continue;
    std::lock_guard lock(r.mutex);
    const auto found = r.resolved.find(c.request.key);
    // Invalidated only if a lookup could now give something new: the registration wins and no
    // texture of it is resolved yet.
    if (is_winner(r, c.request.key, c.request.id) &&
        (found == r.resolved.end() || found->second.registration_id != c.request.id)) {
      ids.push_back(c.request.id);
    }
  }
  flush_invalidations(std::move(ids));

  std::vector<std::pair<uint64_t, size_t>> order;
  for (size_t i = 0; i < pending.size(); ++i) {
    order.emplace_back(full_load_sequence(pending[i].request.id), i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });

  PumpCounters counters;
  std::vector<LoadCompletion> kept;
  for (const auto& [sequence, index] : order) {
    LoadCompletion& c = pending[index];
    const uint64_t id = c.request.id;
    {
      std::unique_lock lock(r.mutex);
      // The registration may have been removed or outranked while loading; its image is then
      // discarded. finish_full_load is called with the mutex released, here and below.
      if (!is_winner(r, c.request.key, id)) {
        lock.unlock();
        finish_full_load(id);
        continue;
      }
      if (!c.image) {
        // The mark keeps resolve_key from queueing the load again on each lookup.
        r.failed.insert(id);
        lock.unlock();
        finish_full_load(id);
        continue;
      }
    }
    const uint64_t size = upload_size(*c.image);
    // The first upload goes through whatever its size, or an image above the budget would wait
    // forever. With a budget of 100, sizes 40, 70 and 50 in this order upload 40 and 50 and keep
    // 70 for a later pump. Testing size by itself catches a saturated value, whose sum would wrap.
    if (counters.uploads_made != 0 &&
        (size > kUploadBudget || counters.bytes_uploaded + size > kUploadBudget)) {
      kept.push_back(std::move(c));
      continue;
    }
    std::string label;
    {
      std::lock_guard lock(r.mutex);
      if (const Registration* reg = find_registration(r, c.request.key, id)) label = reg->label;
    }
    gfx::TextureRef texture = texture_from_image(*c.image, id, label);
    bool stored = false;
    std::vector<uint64_t> evicted;
    {
      std::lock_guard lock(r.mutex);
      // Checked again because the mutex was free while the texture was made, and the winner may
      // have changed in that time.
      if (texture && is_winner(r, c.request.key, id)) {
        store_resolved(r, c.request.key, id, texture, true);
        r.failed.erase(id);
        stored = true;
      }
      evicted.swap(r.invalidations);
    }
    finish_full_load(id);
    flush_invalidations(std::move(evicted));
    if (stored) {
      // The id is invalidated because what was handed out for it so far was a preview or no
      // texture at all.
      flush_invalidations({id});
      ++counters.uploads_made;
      counters.bytes_uploaded += size;
    }
  }
  pending = std::move(kept);
  counters.pending_loads = in_flight_full_loads();
  return counters;
}

// For the game thread, as it touches the pump's list without a lock.
void discard_pending_uploads() { pending_uploads().clear(); }

RegistryStats registry_stats() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  RegistryStats s;
  for (const auto& [key, list] : r.map) s.registrations += list.size();
  s.hash_keys = r.hash_keys;
  s.resolved = r.resolved.size();
  s.resident_bytes = r.resident_bytes;
  s.failed = r.failed.size();
  return s;
}

void set_resident_budget(uint64_t bytes) {
  Registry& r = registry();
  std::vector<uint64_t> ids;
  {
    std::lock_guard lock(r.mutex);
    r.resident_budget = bytes;
    // A lower budget takes effect at once; raising it brings nothing back until lookups resolve
    // those keys again.
    evict(r);
    ids.swap(r.invalidations);
  }
  flush_invalidations(std::move(ids));
}

}  // namespace vesper::texture
