// The renderer's blob cache: no database yet, so Dawn compiles afresh.
#include "gfx/frame/frame.h"

namespace vesper::gfx {

size_t load_blob(const void*, size_t, void*, size_t, void*) { return 0; }
void store_blob(const void*, size_t, const void*, size_t, void*) {}
void close_blob_cache() {}

}  // namespace vesper::gfx
