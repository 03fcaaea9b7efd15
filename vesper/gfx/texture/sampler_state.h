// File: gfx/texture/sampler_state.h
//
// The WebGPU sampler descriptor of a bound texture, from the two mode
// words of its texture-object copy and the texture handle: wrap modes,
// filters, LOD clamps and anisotropy (raised to the configured maximum,
// withheld from textures whose mip levels are pictures of their own;
// replacement textures sample their own chains). Pure; any thread.
#pragma once

#include <cstdint>

#include "gfx/texture/texture_bindings.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

// Labelled "Generated Filtering Sampler". `max_anisotropy` is the
// configured maximum (1 to 16). Fatal "invalid wrap mode {}" for wrap
// field 3.
WGPUSamplerDescriptor make_sampler_descriptor(const ResolvedTextureBinding& binding,
                                              uint16_t max_anisotropy);
// The same with the device's configured maximum.
WGPUSamplerDescriptor make_sampler_descriptor(const ResolvedTextureBinding& binding);

}  // namespace vesper::gfx
