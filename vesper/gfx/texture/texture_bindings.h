// File: gfx/texture/texture_bindings.h
//
// The textures bound to the texture maps of the current draw: before a
// draw is recorded the draw path resolves the maps its shader samples into
// GPU textures through the caches, a frame-buffer copy at the map's image
// address winning over the memory contents. Also the copy textures by
// destination address. Thread that executes the VX command stream.
#pragma once

#include <cstdint>

#include "gfx/shader/uniform_info.h"
#include "gfx/texture/texture_cache.h"

namespace vesper::gfx {

struct ResolvedTextureBinding {
  TextureRef texture;  // null when the map has none
  // The slot at resolution time; its format field holds the
  // binding_texture_format of the texture.
  TexObj object{};
  uint64_t generation = 0;
};

// 6 (RGBA8) for null; else the texture's VX format, 70 (RGBA8_PC) when it
// has none.
uint32_t binding_texture_format(const TextureRef& texture);

// Resolves the maps of the mask (bit i: map i); the others keep theirs.
void resolve_texture_bindings(uint32_t mask);
// Refreshes the last-use frames of what a binding of the object uses.
void touch_texture_binding(const TexObj& obj);
const ResolvedTextureBinding& texture_binding(uint32_t map);
void reset_texture_bindings();

// The id of the texture bind group of a draw whose shader samples the maps
// of `info` (usedTexMaps and indTexMaps): those maps get their resolved
// textures, the others (and maps without a texture) the empty view and
// sampler. Turned back into the group with lookup_bind_group; 0 when the
// shader samples no map. Without a device, a key of the bindings: equal
// keys, equal textures and sampler words.
uint64_t build_texture_bind_group(const shader::UniformInfo& info);

// The texture the last frame-buffer copy to an address produced.
struct CopyTextureEntry {
  TextureRef texture;
  uint64_t copy_count = 0;
};
void record_copy_texture(uint64_t address, TextureRef texture, uint64_t copy_count);
// Null texture when the address holds no copy.
CopyTextureEntry find_copy_texture(uint64_t address);

}  // namespace vesper::gfx
