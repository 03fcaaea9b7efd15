// File: gfx/texture/replace/registry.h
//
// Texture replacement as the embedding program drives it: registering
// replacement images (a scanned folder of named files, single files read
// through the program's callback, images the program keeps in memory)
// with a priority, removing them, and the queries. The winner of a key is
// the registration of highest priority, then the one registered last.
// Lookups from the texture caches (gfx/texture/replacement_lookup.h) load
// files on the worker pool (loader.h) and get the GPU texture once the
// end-of-frame pump has uploaded it.
//
// Any thread may register and unregister. Lock order: the registry mutex,
// then the loader mutex. Unregistering waits for running read callbacks of
// the removed registrations; do not unregister from inside one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gfx/texture/replace/names.h"

namespace vesper::texture {

// Pixel data the embedding program keeps alive while registered, in a VX
// texture format (console layout, or a PC format).
struct MemoryImage {
  const void* data = nullptr;
  uint64_t size = 0;
  uint32_t width = 0, height = 0, mip_count = 0, format = 0;
  std::string label;
};

struct RegistrationHandle {
  uint64_t id = 0;  // 0: nothing registered
  RegistryKey key;
};

// Fills `out` with the whole file named by the virtual path; true on
// success. Runs on a texture worker, one call at a time per registration.
using VirtualReadFn = bool (*)(void* user, const char* path, std::vector<uint8_t>& out);

RegistrationHandle register_memory(const RegistryKey& key, const MemoryImage& image,
                                   int32_t priority);
RegistrationHandle register_virtual_file(const std::string& virtual_path, VirtualReadFn read,
                                         void* user, int32_t priority);
RegistrationHandle register_file(const ReplacementKey& key, const std::filesystem::path& path,
                                 int32_t priority);
// Registers every replacement file below the root (created when missing),
// in a fixed order; the first file of a key wins within the scan. Logs
// "Loaded {} texture replacement registrations from {}".
std::vector<RegistrationHandle> scan_directory(const std::filesystem::path& root, int32_t priority);
void load_directory(const std::filesystem::path& root, std::vector<RegistrationHandle>& handles,
                    int32_t priority);

void unregister(const RegistrationHandle& handle);
void unregister_all(const std::vector<RegistrationHandle>& handles);
void unregister_key(const RegistryKey& key);
void clear_registry();
// clear_registry, then the worker pool stops; usable again afterwards.
void shutdown();

// Whether a texture object (with the given palette, else its TLUT slot's)
// has a registered replacement; resolves and queues nothing.
struct PaletteRef {
  uint64_t address = 0;
  uint16_t entries = 0;
};
bool has_replacement(const gfx::TexObj& obj, std::optional<PaletteRef> palette = std::nullopt);
// The file name a replacement of the texture object must carry.
std::string texture_replacement_name(const gfx::TexObj& obj);

// Counters for tests and statistics.
struct RegistryStats {
  uint64_t registrations = 0, hash_keys = 0, resolved = 0, resident_bytes = 0, failed = 0;
};
RegistryStats registry_stats();
// The resident byte budget (4 GiB); tests lower it.
void set_resident_budget(uint64_t bytes);

}  // namespace vesper::texture
