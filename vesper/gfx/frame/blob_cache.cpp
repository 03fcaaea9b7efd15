// Dawn's blob-cache callbacks, served by the database in the
// configuration folder.
#include "core/runtime_state.h"
#include "gfx/cache/blob_cache.h"
#include "gfx/frame/frame.h"

namespace vesper::gfx {

size_t load_blob(const void* key, size_t key_size, void* value, size_t value_size, void*) {
  gpu::cache::use_folder(core::runtime().config.configPath);
  return gpu::cache::load(key, key_size, value, value_size);
}
void store_blob(const void* key, size_t key_size, const void* value, size_t value_size, void*) {
  gpu::cache::use_folder(core::runtime().config.configPath);
  gpu::cache::store(key, key_size, value, value_size);
}
void close_blob_cache() { gpu::cache::shutdown(); }

}  // namespace vesper::gfx
