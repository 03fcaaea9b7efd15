// Palette conversion pipelines (Direct, FromFloat8, FromFloat4) and their
// pass. An index at or beyond the TLUT's width gives transparent black,
// as the CPU conversion does, instead of an out-of-bounds load.
#include "gfx/texture/tex_palette_conv.h"

#include <array>
#include <mutex>

#include "gfx/frame/frame_packet.h"
#include "gfx/pass/error_scope.h"
#include "gfx/texture/fullscreen_pass.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx {
namespace {

// Replaces each index of a source texture by its TLUT colour in a full-screen pass into an RGBA8
// texture. The three variants differ in how a texel yields its index: an integer read as it is, or
// a float scaled by 255 or by 15. The variant number indexes labels, layouts and pipelines alike,
// so their order has to stay the same. initialize builds everything under the state mutex,
// convert_palette encodes passes under it, and after shutdown passes are skipped until the next
// initialize.
constexpr Module kLog{"vesper::gfx::tex_palette_conv"};
constexpr const char* kLabels[] = {"TexPaletteConv Direct", "TexPaletteConv FromFloat8",
                                   "TexPaletteConv FromFloat4"};

constexpr const char* kVertexMain =
    "@vertex fn vs_main(@builtin(vertex_index) vi: u32) -> VertexOutput {\n"
    "    var out: VertexOutput;\n"
    "    out.pos = vec4f(positions[vi], 0.0, 1.0);\n"
    "    out.uv = uvs[vi];\n"
    "    return out;\n"
    "}\n";
// WGSL's select evaluates both values, so the load runs even for a bad index and has to be clamped
// itself. With a width of 16, index 20 loads entry 15, then the failed condition replaces it with
// transparent black.
constexpr const char* kTlutEntry =
    "fn tlut_entry(idx: i32) -> vec4f {\n"
    "    let width = i32(textureDimensions(tlut).x);\n"
    "    return select(vec4f(0.0), textureLoad(tlut, vec2i(clamp(idx, 0, width - 1), 0), 0),\n"
    "                  idx >= 0 && idx < width);\n"
    "}\n";

struct State {
  std::mutex mutex;
  std::array<gpu::Handle<WGPUBindGroupLayout>, 3> layouts;
  // A null entry marks a variant that was refused or is not built; convert_palette tests for it.
  std::array<gpu::Handle<WGPURenderPipeline>, 3> pipelines;
  gpu::Handle<WGPUSampler> sampler;
};

State& state() {
  static auto* s = new State;  // used until exit
  return *s;
}

}  // namespace

namespace tex_palette_conv {

std::string shader_source(uint32_t variant) {
  // The TLUT helper uses the tlut binding declared further down, which WGSL allows because
  // module-scope declarations may come in any order.
  std::string s = std::string(kFullscreenTriangleWgsl) + kVertexMain + kIntensityWgsl + kTlutEntry;
  s += "@group(0) @binding(0) var src_samp: sampler;\n";
  s += variant == kDirect ? "@group(0) @binding(1) var src: texture_2d<i32>;\n"
                          : "@group(0) @binding(1) var src: texture_2d<f32>;\n";
  s += "@group(0) @binding(2) var tlut: texture_2d<f32>;\n";
  s += "@fragment fn fs_main(in: VertexOutput) -> @location(0) vec4f {\n";
  s += "    let texSize = vec2f(textureDimensions(src));\n";
  // The uv is scaled to texels and floored, so 10.5 / 64 across a 64-texel source reads column 10.
  s += "    let coord = vec2i(floor(in.uv * texSize));\n";
  if (variant == kDirect) {
    s += "    let idx = textureLoad(src, coord, 0).r;\n";
    s += "    return tlut_entry(idx);\n";
  } else {
    s += "    let r = textureLoad(src, coord, 0).r;\n";
    // A red value of 1.0 becomes index 255 in the 8-bit variant and 15 in the 4-bit one.
    s += variant == kFromFloat8 ? "    return tlut_entry(i32(r * 255.0));\n"
                                : "    return tlut_entry(i32(r * 15.0));\n";
  }
  s += "}\n";
  return s;
}

void initialize() {
  if (gpu::device() == nullptr) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  WGPUDevice device = gpu::device();
  for (uint32_t v = 0; v < 3; ++v) {
    // Each variant has its own scope, so one that is refused is logged under its own label and the
    // others stay usable.
    ErrorScope scope;
    const std::string source = shader_source(v);
    WGPUShaderSourceWGSL wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
    wgsl.code = {source.data(), source.size()};
    WGPUShaderModuleDescriptor module_descriptor{};
    module_descriptor.nextInChain = &wgsl.chain;
    module_descriptor.label = gpu::str(kLabels[v]);
    gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(device, &module_descriptor));
    WGPUBindGroupLayoutEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Fragment;
    entries[0].sampler.type = WGPUSamplerBindingType_NonFiltering;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    // Has to agree with the src declaration in shader_source: i32 texels need Sint. The float
    // variants only use textureLoad, so an unfilterable format is enough for them.
    entries[1].texture.sampleType =
        v == kDirect ? WGPUTextureSampleType_Sint : WGPUTextureSampleType_UnfilterableFloat;
    entries[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[2].binding = 2;
    entries[2].visibility = WGPUShaderStage_Fragment;
    entries[2].texture.sampleType = WGPUTextureSampleType_Float;
    entries[2].texture.viewDimension = WGPUTextureViewDimension_2D;
    // Kept in a local because the descriptor only points at the characters, which must still exist
    // when the layout is created.
    const std::string layout_label = fmt::format("{} Bind Group Layout", kLabels[v]);
    WGPUBindGroupLayoutDescriptor layout{};
    layout.label = {layout_label.data(), layout_label.size()};
    layout.entryCount = 3;
    layout.entries = entries;
    s.layouts[v].reset(wgpuDeviceCreateBindGroupLayout(device, &layout));
    WGPUBindGroupLayout raw = s.layouts[v].get();
    WGPUPipelineLayoutDescriptor pipeline_layout{};
    pipeline_layout.bindGroupLayoutCount = 1;
    pipeline_layout.bindGroupLayouts = &raw;
    gpu::Handle<WGPUPipelineLayout> pl(wgpuDeviceCreatePipelineLayout(device, &pipeline_layout));
    s.pipelines[v] =
        fullscreen_pipeline(module.get(), pl.get(), WGPUTextureFormat_RGBA8Unorm, kLabels[v]);
    std::string error;
    if (!scope.ok(&error)) {
      kLog.error("{} was refused: {}", kLabels[v], error);
      s.pipelines[v].reset();
    }
  }
  WGPUSamplerDescriptor sampler{};
  sampler.label = gpu::str("TexPaletteConv Sampler");
  sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = WGPUAddressMode_ClampToEdge;
  sampler.magFilter = sampler.minFilter = WGPUFilterMode_Nearest;
  sampler.mipmapFilter = WGPUMipmapFilterMode_Nearest;
  sampler.lodMaxClamp = 32.0f;
  sampler.maxAnisotropy = 1;
  s.sampler.reset(wgpuDeviceCreateSampler(device, &sampler));
}

// The State object stays, so initialize can build the pipelines again.
void shutdown() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  for (auto& p : s.pipelines) p.reset();
  for (auto& l : s.layouts) l.reset();
  s.sampler.reset();
}

}  // namespace tex_palette_conv

void convert_palette(WGPUCommandEncoder encoder, const detail::PaletteConversion& c) {
  // Comes before the array accesses, since a variant of 3 would index past the end of layouts and
  // pipelines.
  if (c.variant > 2) kLog.fatal("invalid palette conv variant {}", c.variant);
  State& s = state();
  std::lock_guard lock(s.mutex);
  WGPURenderPipeline pipeline = s.pipelines[c.variant].get();
  // From here on an incomplete request is skipped silently and the destination keeps its contents.
  // The textures are tested before their views are read.
  if (pipeline == nullptr || !c.source || !c.tlut || !c.destination) return;
  WGPUTextureView target =
      c.destination->attachment_view != nullptr ? c.destination->attachment_view : c.destination->view;
  if (target == nullptr || c.source->view == nullptr || c.tlut->view == nullptr) return;
  WGPUBindGroupEntry entries[3]{};
  entries[0].binding = 0;
  entries[0].sampler = s.sampler.get();
  entries[1].binding = 1;
  entries[1].textureView = c.source->view;
  entries[2].binding = 2;
  entries[2].textureView = c.tlut->view;
  WGPUBindGroupDescriptor group{};
  // The layout has to be the one the chosen pipeline was built with, because the source's sample
  // type differs between Direct and the float variants.
  group.layout = s.layouts[c.variant].get();
  group.entryCount = 3;
  group.entries = entries;
  gpu::Handle<WGPUBindGroup> bind_group(wgpuDeviceCreateBindGroup(gpu::device(), &group));
  draw_fullscreen(encoder, pipeline, bind_group.get(), target, "TexPaletteConv Pass");
}

}  // namespace vesper::gfx
