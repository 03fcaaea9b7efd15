// File: vx/copy_exec.h
//
// Frame-buffer-to-texture copies on the processor side: the copy texture
// cached by destination address, size and format, handed to the renderer
// and recorded in the texture system's copy registry. FIFO processor
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/texture_ref.h"

namespace vesper::vx {

// Runs the copy set up by the copy escapes into the texture for address.
void execute_tex_copy(uint64_t address, bool clear);

// The copy cache entry for a key, for tests; null texture when absent.
struct CopyCacheEntry {
  gfx::TextureRef texture;
  uint32_t use_count = 0;
};
CopyCacheEntry find_copy_cache(uint64_t address, uint32_t width, uint32_t height, uint32_t format);
size_t copy_cache_size();
void clear_copy_cache();
// Drops the entries of every size and format for an address; returns
// their textures.
std::vector<gfx::TextureRef> erase_copy_cache_address(uint64_t address);

}  // namespace vesper::vx
