// File: gfx/texture/dynamic_palette.h
//
// Palette textures over EFB copies ("VX Dynamic Palette Texture"): the copy
// holds indices in its red channel, converted through the TLUT by the
// palette conversion pass before the pass that samples them. Thread that
// executes the VX command stream.
#pragma once

#include <cstdint>

#include "gfx/texture/texture_bindings.h"

namespace vesper::gfx {

TextureRef get_dynamic_palette_texture(const TexObj& obj, const CopyTextureEntry& copy,
                                       uint32_t slot);

}  // namespace vesper::gfx
