// File: texture/texture.h
//
// The texture system's entry points as the command processor and the
// frame-buffer copies use them: texture revision and sampler invalidation,
// binding of the texture maps of a draw, release of cached objects, copy
// textures and the copy registry, and the end-of-frame flush.
//
// This is the least form: it tracks bindings, revisions and copies but
// decodes no texture memory; the GPU texture cache replaces the bodies.
// FIFO processor thread, except invalidate_samplers and end_frame, which
// any thread may call.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/pipeline_config.h"
#include "gfx/texture_ref.h"

namespace vesper::gfx {

// Folds pending changes into the revision counter (never 0) and returns it.
uint32_t texture_revision();
// Makes the next texture_revision return a new value.
void invalidate_samplers();

// What a texture map was bound with at the last resolve.
struct BoundTexture {
  TextureRef texture;       // a copy texture when the map samples one
  uint64_t image_address = 0;
  uint32_t width = 0, height = 0, format = 0, id = 0, revision = 0;
  uint32_t bound_revision = 0;  // texture_revision at binding
};
// Binds every texture map the layout uses from the emulated state; a map
// whose image address has a copy in the registry binds that copy.
void resolve_bound_textures(const BindingLayout& layout);
// A handle of the bind group of the resolved textures; equal handles mean
// equal bindings.
uint64_t build_texture_bind_group(const BindingLayout& layout);
const BoundTexture& bound_texture(uint32_t map);

// Release what is cached for an object; maps and slots holding the id
// become stale.
void release_texobj(uint32_t id);
void release_tlut(uint32_t id);
void release_texture_key(uint64_t key);

// Copy conversion pipelines by copy format.
bool has_copy_conversion(uint32_t copy_format);
void add_copy_conversion(uint32_t copy_format);
TextureRef new_conversion_texture(uint32_t width, uint32_t height, uint32_t copy_format,
                                  std::string_view label);
TextureRef new_render_texture(uint32_t width, uint32_t height, uint32_t format,
                              std::string_view label);

// The newest copy per destination address.
struct CopyRecord {
  TextureRef texture;
  uint32_t use_count = 0;
};
void record_copy(uint64_t address, TextureRef texture, uint32_t use_count);
// Null texture when the address holds no copy.
CopyRecord find_copy(uint64_t address);

// Back to the start: no bindings, no copies, no conversions.
void reset_textures();

}  // namespace vesper::gfx

namespace vesper::texture {

// End-of-frame flush of pending uploads and per-frame bookkeeping.
void end_frame();

}  // namespace vesper::texture
