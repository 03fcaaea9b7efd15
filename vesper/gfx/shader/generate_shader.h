// File: gfx/shader/generate_shader.h
//
// The WGSL module of one VX render pipeline, written from the shader
// section of its key. Stateless; any thread that builds pipelines.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/pipeline/vx_config.h"

namespace vesper::gfx::shader {

using vx::AlphaCompareConfig;
using vx::ColorChannelConfig;
using vx::IndStageConfig;
using vx::ShaderConfig;
using vx::TevStageConfig;
using vx::TexGenConfig;
using vx::VertexAttrDesc;

// Alpha output modes of the fragment stage.
enum AlphaOutput : uint8_t {
  kAlphaPrev = 0,        // write prev unchanged
  kAlphaOne = 1,         // prev with alpha 1.0 after the alpha test
  kAlphaDualSource = 2,  // colour with alpha 1.0, prev as the second blend source
};

// The module text. `normal_location` is the colour target index of the
// scene-normals output, or -1 without one. Fatal on "vesper::gfx::vx" (or
// "vesper::vx" for the uniform size) for state the generator cannot express.
std::string generate_shader(const ShaderConfig& config, uint8_t alpha_mode, int32_t normal_location);

// Generates without the fatal path: empty when generate_shader would succeed
// for this config, else the first message it would have ended the process
// with. Used on records read from outside before they reach the generator.
std::string check_shader_config(const ShaderConfig& config);

// The label hash of a module: XXH3-64 chained over the config bytes, the
// normal location (4 bytes, little-endian) and the alpha mode byte.
uint64_t shader_label_hash(const ShaderConfig& config, int32_t normal_location, uint8_t alpha_mode);

}  // namespace vesper::gfx::shader
