// Creation of VX shader modules.
#include "gfx/shader/shader_module.h"

#include <fmt/format.h>

#include <string>

#include "gfx/shader/generate_shader.h"
#include "vesper/gpu/gpu.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx::shader {

WGPUShaderModuleImpl* create_shader_module(const vx::ShaderConfig& config, int32_t normal_location,
                                           uint8_t alpha_mode) {
  const std::string text = generate_shader(config, alpha_mode, normal_location);
  const std::string label =
      fmt::format("VX Shader {:x}", shader_label_hash(config, normal_location, alpha_mode));
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = {text.c_str(), WGPU_STRLEN};
  WGPUShaderModuleDescriptor descriptor{};
  descriptor.nextInChain = &wgsl.chain;
  descriptor.label = {label.c_str(), WGPU_STRLEN};
  return wgpuDeviceCreateShaderModule(gpu::device(), &descriptor);
}

}  // namespace vesper::gfx::shader
