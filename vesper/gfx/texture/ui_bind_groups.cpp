// The user interface's bind-group layouts, sampler and bind groups.
#include "gfx/texture/ui_bind_groups.h"

#include "gfx/frame/frame.h"
#include "gfx/texture/bind_group_cache.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"

namespace vesper::gfx::ui_bind_groups {
namespace {

// Creates the three bind-group layouts and the sampler of the user interface and turns texture
// views and the shared uniform buffer into bind-group ids that fit those layouts. initialize fills
// one shared Objects record, and the builders read it, so it must have run with a device before a
// builder is called. Each builder fills zeroed entries whose bindings repeat those of its layout
// and passes them through bind to get_bind_group_id. shutdown empties the record, after which
// initialize can fill it again.
struct Objects {
  gpu::Handle<WGPUBindGroupLayout> uniform_sampler, texture, uniform;
  gpu::Handle<WGPUSampler> sampler;
};

// The record is allocated on first use and never deleted, so no destructor runs at exit to release
// WebGPU handles when the device may already be gone.
Objects& objects() {
  static auto* o = new Objects;  // used until exit
  return *o;
}

WGPUBindGroupLayoutEntry uniform_entry() {
  WGPUBindGroupLayoutEntry e{};
  e.binding = 0;
  e.visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
  e.buffer.type = WGPUBufferBindingType_Uniform;
  // With a dynamic offset the draw supplies the position in the buffer when it sets the group, so
  // one bind group serves every uniform window of its size.
  e.buffer.hasDynamicOffset = 1;
  return e;
}

WGPUBindGroupLayout create_layout(const WGPUBindGroupLayoutEntry* entries, size_t count) {
  WGPUBindGroupLayoutDescriptor d{};
  d.entryCount = count;
  d.entries = entries;
  return wgpuDeviceCreateBindGroupLayout(gpu::device(), &d);
}

}  // namespace

void initialize() {
  Objects& o = objects();
  // Without a device nothing is created and the record keeps what it held.
  if (gpu::device() == nullptr) return;
  WGPUBindGroupLayoutEntry pair[2] = {uniform_entry(), {}};
  pair[1].binding = 1;
  pair[1].visibility = WGPUShaderStage_Fragment;
  pair[1].sampler.type = WGPUSamplerBindingType_Filtering;
  o.uniform_sampler.reset(create_layout(pair, 2));

  WGPUBindGroupLayoutEntry texture{};
  texture.binding = 0;
  texture.visibility = WGPUShaderStage_Fragment;
  texture.texture.sampleType = WGPUTextureSampleType_Float;
  texture.texture.viewDimension = WGPUTextureViewDimension_2D;
  texture.texture.multisampled = 0;
  o.texture.reset(create_layout(&texture, 1));

  const WGPUBindGroupLayoutEntry uniform = uniform_entry();
  o.uniform.reset(create_layout(&uniform, 1));

  WGPUSamplerDescriptor s{};
  s.addressModeU = s.addressModeV = s.addressModeW = WGPUAddressMode_Repeat;
  s.magFilter = s.minFilter = WGPUFilterMode_Linear;
  s.mipmapFilter = WGPUMipmapFilterMode_Linear;
  s.lodMinClamp = 0;
  // No texture has 32 mip levels, so this range leaves the whole mip chain reachable.
  s.lodMaxClamp = 32;
  // An undefined compare function makes this an ordinary sampler; a comparison sampler would not
  // match the Filtering type in the layout.
  s.compare = WGPUCompareFunction_Undefined;
  s.maxAnisotropy = 1;
  o.sampler.reset(wgpuDeviceCreateSampler(gpu::device(), &s));
}

// Assigning an empty record releases the four handles through their own destructors.
void shutdown() { objects() = Objects{}; }

WGPUBindGroupLayout uniform_sampler_layout() { return objects().uniform_sampler.get(); }
WGPUBindGroupLayout texture_layout() { return objects().texture.get(); }
WGPUBindGroupLayout uniform_layout() { return objects().uniform.get(); }
WGPUSampler sampler() { return objects().sampler.get(); }

}  // namespace vesper::gfx::ui_bind_groups

namespace vesper::gfx {
namespace {

uint64_t bind(WGPUBindGroupLayout layout, const WGPUBindGroupEntry* entries, size_t count) {
  WGPUBindGroupDescriptor d{};
  d.layout = layout;
  d.entryCount = count;
  d.entries = entries;
  return get_bind_group_id(d);
}

}  // namespace

uint64_t ui_texture_bind_group(WGPUTextureView view) {
  WGPUBindGroupEntry entry{};  // zeroed: the padding is hashed
  entry.binding = 0;
  entry.textureView = view;
  return bind(ui_bind_groups::texture_layout(), &entry, 1);
}

uint64_t ui_uniform_sampler_bind_group() {
  WGPUBindGroupEntry entries[2]{};
  entries[0].binding = 0;
  entries[0].buffer = shared_state().uniform_buffer.get();
  entries[0].offset = 0;
  // The size is that of the window, not of the buffer: with a dynamic offset of 256 the shader
  // sees bytes 256 to 351.
  entries[0].size = 96;
  entries[1].binding = 1;
  entries[1].sampler = ui_bind_groups::sampler();
  return bind(ui_bind_groups::uniform_sampler_layout(), entries, 2);
}

uint64_t ui_uniform_bind_group() {
  WGPUBindGroupEntry entry{};
  entry.binding = 0;
  entry.buffer = shared_state().uniform_buffer.get();
  entry.offset = 0;
  entry.size = 352;
  return bind(ui_bind_groups::uniform_layout(), &entry, 1);
}

}  // namespace vesper::gfx
