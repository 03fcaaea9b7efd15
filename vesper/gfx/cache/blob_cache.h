// File: gfx/cache/blob_cache.h
//
// Dawn's blob cache in "dawn_cache.db" in the configuration folder:
// compiled shaders and pipelines keyed by a 16-byte digest of Dawn's key,
// stored zstd-compressed when that is smaller. Entries are outside input:
// a row whose stored bytes do not reproduce its recorded size is treated as
// absent and removed. Any thread (Dawn calls from wherever it compiles);
// one mutex serialises every operation. A failed open disables the cache
// for the rest of the run.
#pragma once

#include <cstddef>
#include <string>

namespace vesper::gpu::cache {

// The folder of "dawn_cache.db"; empty keeps no cache. Call while closed;
// a cache switched off by a failed open is tried again in the new folder.
void set_folder(std::string folder);
// Sets the folder unless the cache is open or off already.
void use_folder(const char* folder);
// Dawn's protocol: 0 without an entry; the stored size when `value` is null
// or `size` differs; otherwise fills `value` and returns `size`.
size_t load(const void* key, size_t key_size, void* value, size_t size);
void store(const void* key, size_t key_size, const void* value, size_t size);
// Removes the entries this run neither loaded nor stored.
void prune();
// Closes the database; a cache switched off stays off.
void shutdown();

}  // namespace vesper::gpu::cache
