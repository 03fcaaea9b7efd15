// File: gfx/texture/bind_group_cache.h
//
// Bind groups by id and samplers by descriptor. The recording side asks
// for the id of a bind group descriptor (XXH3-64 of its layout, entry
// count and raw entries; labels are not part of it), creating the group on
// first use; the encoding side turns the id back into the group. Groups
// unused for more than 32 frames are released on every 16th frame.
// Samplers are shared between descriptors equal from their first address
// mode through their maximum anisotropy.
//
// Any thread: each cache has its own mutex, held for every operation; a
// miss creates its object holding the device lock first (the render worker
// holds it while it looks groups up), then the cache's. Callers zero their
// entry arrays before filling them so that padding bytes hash alike.
#pragma once

#include <cstdint>

#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

// The renderer's frame number, stamped on each bind group use.
uint32_t current_frame();
// Advances the frame number (the frame core, once per frame).
void advance_current_frame();
void set_current_frame(uint32_t frame);

uint64_t bind_group_id(const WGPUBindGroupDescriptor& descriptor);
// Creates the group on a miss; returns its id. Never 0 for a real group.
uint64_t get_bind_group_id(const WGPUBindGroupDescriptor& descriptor);
// The group with a reference added for the caller; null for an id not in
// the cache (pruned, cleared or never created).
WGPUBindGroup lookup_bind_group(uint64_t id);
// On frames that are multiples of 16: releases groups last used more than
// 32 frames back.
void prune_bind_groups();
void clear_bind_groups();
size_t bind_group_count();

uint64_t sampler_key(const WGPUSamplerDescriptor& descriptor);
// The shared sampler with a reference added for the caller.
WGPUSampler get_sampler(const WGPUSamplerDescriptor& descriptor);
size_t sampler_count();

// clear_bind_groups, then every sampler is released.
void shutdown_caches();

}  // namespace vesper::gfx
