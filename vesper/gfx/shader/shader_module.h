// File: gfx/shader/shader_module.h
//
// Creation of a VX pipeline's WGSL module on the WebGPU device. Any thread
// that builds pipelines; the device is the only shared object touched.
#pragma once

#include <cstdint>

#include "gfx/pipeline/vx_config.h"

struct WGPUShaderModuleImpl;

namespace vesper::gfx::shader {

// A new module (the caller owns one reference) labelled "VX Shader {:x}"
// with the chained label hash. `normal_location` is the colour target of
// the scene normals, or -1. Compile errors surface through the device's
// error reporting; the handle is returned regardless.
WGPUShaderModuleImpl* create_shader_module(const vx::ShaderConfig& config, int32_t normal_location,
                                           uint8_t alpha_mode);

}  // namespace vesper::gfx::shader
