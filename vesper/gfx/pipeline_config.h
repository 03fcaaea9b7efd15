// File: gfx/pipeline_config.h
//
// What a VX draw's pipeline is built from, and the binding layout derived
// from it. The renderer fills and interprets these; the command processor
// only caches and compares them. Processor thread.
#pragma once

#include <cstdint>

#include "gfx/pipeline/vx_config.h"  // vesper::vx::PipelineConfig
#include "gfx/shader/uniform_info.h"

namespace vesper::gfx {

struct BindingLayout {
  uint32_t uniform_size = 0;
  uint32_t texture_maps = 0;   // bit n: texture map n is sampled
  uint32_t palette_slots = 0;  // bit n: palette slot n is read
  // The shape of the uniform block (its texture masks build the texture
  // bind group).
  shader::UniformInfo uniform_info{};
  // The texture part, whose change forces a texture rebind.
  bool same_textures(const BindingLayout& other) const {
    return texture_maps == other.texture_maps && palette_slots == other.palette_slots;
  }
  bool operator==(const BindingLayout&) const = default;
};

}  // namespace vesper::gfx
