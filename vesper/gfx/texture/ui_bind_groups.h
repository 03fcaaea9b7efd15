// File: gfx/texture/ui_bind_groups.h
//
// The bind-group layouts and the sampler that the user-interface back end
// binds its textures, sampler and uniform windows through, and the three
// kinds of bind group it asks for, each through the bind-group cache (so
// equal requests give equal ids). initialize and shutdown run on the
// thread that starts and stops the renderer; the builders anywhere.
#pragma once

#include <cstdint>

#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx::ui_bind_groups {

// Creates the uniform-and-sampler, texture and uniform layouts and the UI
// sampler, replacing those of an earlier call.
void initialize();
void shutdown();

WGPUBindGroupLayout uniform_sampler_layout();
WGPUBindGroupLayout texture_layout();
WGPUBindGroupLayout uniform_layout();
WGPUSampler sampler();

}  // namespace vesper::gfx::ui_bind_groups

namespace vesper::gfx {

// Texture layout, binding 0 = the view.
uint64_t ui_texture_bind_group(WGPUTextureView view);
// Binding 0 = the shared uniform buffer at offset 0, 96 bytes; binding 1 =
// the UI sampler.
uint64_t ui_uniform_sampler_bind_group();
// Binding 0 = the shared uniform buffer at offset 0, 352 bytes.
uint64_t ui_uniform_bind_group();

}  // namespace vesper::gfx
