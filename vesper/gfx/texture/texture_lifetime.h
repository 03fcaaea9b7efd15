// File: gfx/texture/texture_lifetime.h
//
// When cached texture resolutions stop being valid: the texture generation
// that makes draws resolve their bindings again, the invalidations the
// command stream and texture replacement trigger, the end-of-frame step
// (expiry of entries unused for more than 600 frames) and the resets.
//
// note_texture_change and request_texture_object_reset may be called from
// any thread; everything else runs on the thread that executes the VX
// command stream, or on the game thread at the end of a frame after that
// stream has drained.
#pragma once

#include <cstdint>

namespace vesper::gfx {

inline constexpr uint64_t kTextureExpiryFrames = 600;

void note_texture_change();
void request_texture_object_reset();
// Any thread: the render targets were re-created, so the copy textures
// made from them go; the thread that executes the VX command stream drops
// them (clear_copy_textures) at its next generation update.
void request_copy_texture_clear();
// Folds pending resets and changes into the generation (never 0).
void update_texture_generation();
uint64_t texture_generation();
// The frame counter of the caches: 0 at start, +1 per texture_end_frame.
uint64_t texture_frame_counter();

void invalidate_texture_object(uint32_t id);
void invalidate_tlut(uint32_t id);
void invalidate_copy_address(uint64_t address);
void invalidate_replacement_key(uint64_t registration_id);

void texture_end_frame();
void expire_textures();
void forget_texture_objects();
void clear_copy_textures();
void clear_texture_caches();

// Renderer shutdown's texture part: drops the resolved bindings, empties
// the texture map and TLUT slots, the copy textures and every cache.
void shutdown_texture_state();

}  // namespace vesper::gfx
