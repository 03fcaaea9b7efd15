// File: gfx/texture/replace/registry_state.h
//
// The replacement registry's shared state and the helpers the registry,
// registration, memory-image and dump code of this folder use. One
// program-wide instance guarded by the registry mutex; every helper here
// expects that mutex held unless it says otherwise.
#pragma once

#include <list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "gfx/texture/replace/loader.h"
#include "gfx/texture/replacement_lookup.h"

namespace vesper::texture {

struct Registration {
  uint64_t id = 0;
  int32_t priority = 0;
  uint64_t sequence = 0;
  int32_t kind = kKindFile;
  MemoryImage memory;
  std::string label;
  std::filesystem::path file_path;
  std::string virtual_path;
  VirtualReadFn read = nullptr;
  void* user = nullptr;
  std::shared_ptr<VirtualReadState> read_state;
  std::optional<ReplacementImage> preview;
  bool preview_full = false;
};

struct ResolvedEntry {
  gfx::TextureRef texture;
  uint64_t registration_id = 0;
  uint64_t gpu_bytes = 0;
  std::list<RegistryKey>::iterator position;
  bool complete = false;
};

inline constexpr uint64_t kResidentBudget = 4294967296;  // 4 GiB
inline constexpr uint64_t kUploadBudget = 12582912;      // 12 MiB per frame

struct Registry {
  std::mutex mutex;
  std::unordered_map<RegistryKey, std::vector<Registration>, RegistryKeyHasher> map;
  uint32_t hash_keys = 0;
  std::unordered_map<RegistryKey, ResolvedEntry, RegistryKeyHasher> resolved;
  std::list<RegistryKey> lru;  // most recently used first
  uint64_t resident_bytes = 0;
  uint64_t resident_budget = kResidentBudget;
  std::unordered_set<uint64_t> failed;
  std::unordered_set<ReplacementKey, ReplacementKeyHasher> reported;
  uint64_t next_id = 1, next_sequence = 1;
  // Registration ids whose textures changed, told to the texture caches
  // once the mutex is released.
  std::vector<uint64_t> invalidations;
};

Registry& registry();

const Registration* winner(const std::vector<Registration>& list);
LoadRequest request_of(const RegistryKey& key, const Registration& r);
void drop_resolved(Registry& r, const RegistryKey& key);
void store_resolved(Registry& r, const RegistryKey& key, uint64_t id, gfx::TextureRef texture,
                    bool complete);
// Tells the texture caches about the invalidations collected meanwhile;
// the registry mutex must not be held.
void flush_invalidations(std::vector<uint64_t> ids);
// A GPU texture holding a decoded image, labelled for the registration.
gfx::TextureRef texture_from_image(const ReplacementImage& image, uint64_t id,
                                   const std::string& label);
// Matching of a content key: the exact key, the palette wildcard (keys
// with a palette), the texture wildcard; null when none is registered.
const RegistryKey* match_key(Registry& r, const ReplacementKey& key, RegistryKey& storage);

// Worker side: stores a preview into its registration under the registry
// mutex (taken here); false when the registration is gone.
bool store_preview(const RegistryKey& key, uint64_t id, ReplacementImage image, bool full);

// Drops the pump's pending uploads (worker shutdown).
void discard_pending_uploads();

// Memory images and texture-object keys.
gfx::TextureRef create_memory_replacement(Registry& r, const Registration& registration);
ReplacementKey texture_object_key(const gfx::TexObj& obj, const gfx::TlutObj* palette);
uint64_t texture_level0_size(const gfx::TexObj& obj);
std::optional<uint64_t> palette_hash(const gfx::TexObj& obj, const uint8_t* palette,
                                     uint64_t palette_bytes);

// The dump of a missing texture (dump mode only).
void dump_texture(const ReplacementKey& key, const gfx::TexObj& obj);
// The dump folder: the configuration folder joined with "texture_dumps".
std::filesystem::path dump_folder();
bool dumps_enabled();

}  // namespace vesper::texture
