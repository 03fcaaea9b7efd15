// VX render pipelines and the layouts and placeholder resources they share.
#include "gfx/pipeline/vx_render_pipeline.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/shader/generate_shader.h"
#include "gfx/shader/shader_module.h"
#include "gfx/texture/bind_group_cache.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::vx {
namespace {

// Turns a VX pipeline key and a render-target layout into WebGPU pipelines, and owns the layouts
// and placeholder resources those pipelines share. init_render_state must run first, because
// build_render_pipeline reads the pipeline layout from the shared RenderState. build_vx_pipelines
// picks the alpha output mode, decides between one pipeline and two, and takes the device lock. It
// then has build_render_pipeline translate the fixed-function state, and
// create_render_pipeline_or_warn does the creation and waits for the result. State with no WebGPU
// form ends in a fatal log, while a descriptor refused by the device only gives null and a
// warning.
constexpr Module kLog{"vesper::vx"};

struct RenderState {
  gpu::Handle<WGPUBindGroupLayout> texture_layout;
  WGPUSampler empty_sampler = nullptr;  // owned by the sampler cache
  gpu::Handle<WGPUTexture> empty_texture;
  gpu::Handle<WGPUTextureView> empty_view;
  gpu::Handle<WGPUBindGroup> empty_group;
  gpu::Handle<WGPUPipelineLayout> pipeline_layout;
};

// The function-local static is constructed on first use, and the init, shutdown and getter
// functions here all work on this one instance.
RenderState& render_state() {
  static RenderState s;
  return s;
}

// WGPU_STRLEN tells WebGPU to read up to the terminating nul, so the text is not copied here and
// must outlive the descriptor that uses it. The callers pass literals.
WGPUStringView str(const char* s) { return {s, WGPU_STRLEN}; }

WGPUCompareFunction depth_function(uint32_t fn) {
  // The GPU's depth runs opposite to the console's: comparisons mirror.
  constexpr WGPUCompareFunction kMap[] = {
      WGPUCompareFunction_Never,        WGPUCompareFunction_Greater, WGPUCompareFunction_Equal,
      WGPUCompareFunction_GreaterEqual, WGPUCompareFunction_Less,    WGPUCompareFunction_NotEqual,
      WGPUCompareFunction_LessEqual,    WGPUCompareFunction_Always,
  };
  // Checked before indexing, since kMap has eight entries. As examples, 1 maps to Greater and 4 to
  // Less, while 0, 2, 5 and 7 have no direction and map to themselves.
  if (fn > 7) kLog.fatal("invalid depth fn {}", fn);
  return kMap[fn];
}

// Factors 2 and 3 name the colour of the opposite side, so their meaning depends on whether they
// scale the source or the destination. With dual_source, factors 4 and 5 read the alpha of the
// shader's second output, which leaves the first output's alpha free to be the value that is
// stored.
WGPUBlendFactor blend_factor(uint32_t factor, bool source, bool dual_source) {
  switch (factor) {
    case 0: return WGPUBlendFactor_Zero;
    case 1: return WGPUBlendFactor_One;
    case 2: return source ? WGPUBlendFactor_Dst : WGPUBlendFactor_Src;
    case 3: return source ? WGPUBlendFactor_OneMinusDst : WGPUBlendFactor_OneMinusSrc;
    case 4: return dual_source ? WGPUBlendFactor_Src1Alpha : WGPUBlendFactor_SrcAlpha;
    case 5: return dual_source ? WGPUBlendFactor_OneMinusSrc1Alpha : WGPUBlendFactor_OneMinusSrcAlpha;
    case 6: return WGPUBlendFactor_DstAlpha;
    case 7: return WGPUBlendFactor_OneMinusDstAlpha;
    default: kLog.fatal("invalid blend factor {}", factor);
  }
}

WGPUBlendComponent color_component(const PipelineConfig& c, bool dual_source) {
  switch (c.blendMode) {
    case 0: return {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero};
    case 1:
      // With srcFactor 4 and dstFactor 5 this is ordinary transparency: source * a + destination *
      // (1 - a).
      return {WGPUBlendOperation_Add, blend_factor(c.srcFactor, true, dual_source),
              blend_factor(c.dstFactor, false, dual_source)};
    case 2:
      // Only the logic ops that a blend equation can express are accepted: 0 writes zero, 3 copies
      // the source and 5 keeps the destination.
      switch (c.logicOp) {
        case 0: return {WGPUBlendOperation_Add, WGPUBlendFactor_Zero, WGPUBlendFactor_Zero};
        case 3: return {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero};
        case 5: return {WGPUBlendOperation_Add, WGPUBlendFactor_Zero, WGPUBlendFactor_One};
        default: kLog.fatal("unsupported logic op {}", c.logicOp);
      }
    // ReverseSubtract computes destination minus source, both at full weight.
    case 3: return {WGPUBlendOperation_ReverseSubtract, WGPUBlendFactor_One, WGPUBlendFactor_One};
    default: kLog.fatal("unsupported blend mode {}", c.blendMode);
  }
}

}  // namespace

// The order follows the dependencies: the texture layout comes before the bind group and pipeline
// layout built on it, and the sampler and view before the group that binds them. The renderer's
// shared static and uniform layouts must already exist.
void init_render_state() {
  RenderState& s = render_state();
  WGPUDevice device = gpu::device();
  WGPUBindGroupLayoutEntry entries[16]{};
  // Texture map i takes bindings 2i and 2i + 1, texture first, so map 3 sits at 6 and 7. The empty
  // bind group below has to keep the same numbering.
  for (uint32_t i = 0; i < 8; ++i) {
    entries[2 * i].binding = 2 * i;
    entries[2 * i].visibility = WGPUShaderStage_Fragment;
    entries[2 * i].texture.sampleType = WGPUTextureSampleType_Float;
    entries[2 * i].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[2 * i + 1].binding = 2 * i + 1;
    entries[2 * i + 1].visibility = WGPUShaderStage_Fragment;
    entries[2 * i + 1].sampler.type = WGPUSamplerBindingType_Filtering;
  }
  WGPUBindGroupLayoutDescriptor layout{};
  layout.label = str("VX Texture Bind Group Layout");
  layout.entryCount = 16;
  layout.entries = entries;
  s.texture_layout.reset(wgpuDeviceCreateBindGroupLayout(device, &layout));

  WGPUSamplerDescriptor sampler{};
  sampler.label = str("Empty sampler");
  sampler.lodMinClamp = 0;
  sampler.lodMaxClamp = 32;
  sampler.maxAnisotropy = 1;
  s.empty_sampler = gfx::get_sampler(sampler);

  WGPUTextureDescriptor texture{};
  texture.label = str("Empty texture");
  // Binding is the only usage, so nothing is ever copied in. WebGPU defines unwritten texels as
  // zero.
  texture.usage = WGPUTextureUsage_TextureBinding;
  texture.dimension = WGPUTextureDimension_2D;
  texture.size = {1, 1, 1};
  texture.format = WGPUTextureFormat_RGBA8Unorm;
  texture.mipLevelCount = 1;
  texture.sampleCount = 1;
  s.empty_texture.reset(wgpuDeviceCreateTexture(device, &texture));
  s.empty_view.reset(wgpuTextureCreateView(s.empty_texture.get(), nullptr));

  WGPUBindGroupEntry group_entries[16]{};
  // WebGPU requires a bind group to supply every binding in its layout, so all eight pairs are
  // filled even though they share one view and one sampler.
  for (uint32_t i = 0; i < 16; ++i) {
    group_entries[i].binding = i;
    if (i % 2 == 0) {
      group_entries[i].textureView = s.empty_view.get();
    } else {
      group_entries[i].sampler = s.empty_sampler;
    }
  }
  WGPUBindGroupDescriptor group{};
  group.label = str("VX Empty Texture Bind Group");
  group.layout = s.texture_layout.get();
  group.entryCount = 16;
  group.entries = group_entries;
  s.empty_group.reset(wgpuDeviceCreateBindGroup(device, &group));

  const gfx::SharedState& shared = gfx::shared_state();
  // The array position is the group index the shaders see: 0 static, 1 uniform, 2 textures.
  const WGPUBindGroupLayout groups[3] = {shared.static_layout.get(), shared.uniform_layout.get(),
                                         s.texture_layout.get()};
  WGPUPipelineLayoutDescriptor pipeline_layout{};
  pipeline_layout.label = str("VX Pipeline Layout");
  pipeline_layout.bindGroupLayoutCount = 3;
  pipeline_layout.bindGroupLayouts = groups;
  // This Dawn offers 16 bytes of immediates: vertex start, matrix index,
  // fog-range table and the word index of the array offsets.
  pipeline_layout.immediateSize = 16;
  s.pipeline_layout.reset(wgpuDeviceCreatePipelineLayout(device, &pipeline_layout));
}

void shutdown_render_state() {
  RenderState& s = render_state();
  s.pipeline_layout.reset();
  s.empty_group.reset();
  s.empty_view.reset();
  s.empty_texture.reset();
  // The sampler cache keeps ownership, so the pointer is only cleared and not released.
  s.empty_sampler = nullptr;
  s.texture_layout.reset();
}

// These getters lend out the handles without adding a reference; the results go stale after
// shutdown_render_state or a repeated init_render_state.
WGPUBindGroupLayout vx_texture_layout() { return render_state().texture_layout.get(); }
WGPUBindGroup vx_empty_texture_bind_group() { return render_state().empty_group.get(); }
WGPUPipelineLayout vx_pipeline_layout() { return render_state().pipeline_layout.get(); }
WGPUTextureView vx_empty_texture_view() { return render_state().empty_view.get(); }
WGPUSampler vx_empty_sampler() { return render_state().empty_sampler; }

int32_t normal_location(const gfx::RenderTargetLayout& layout) {
  int32_t location = -1;
  // There is no early exit, so if several targets have role 1 the last index wins. The bound also
  // covers a color_count larger than the array.
  for (uint32_t i = 0; i < layout.color_count && i < layout.colors.size(); ++i) {
    if (layout.colors[i].role == 1) location = static_cast<int32_t>(i);
  }
  return location;
}

WGPURenderPipeline build_render_pipeline(const PipelineConfig& c, const gfx::RenderTargetLayout& layout,
                                         PipelineVariant variant, WGPUShaderModule module, const std::string& label) {
  // Takes over the caller's reference, so the module is released on return whether or not creation
  // succeeded.
  gpu::Handle<WGPUShaderModule> owned(module);
  const bool dual_source = variant[0] == 2;
  WGPURenderPipelineDescriptor d{};
  d.label = {label.data(), label.size()};
  d.layout = render_state().pipeline_layout.get();
  d.vertex.module = module;
  d.vertex.entryPoint = str("vs_main");
  d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  d.primitive.frontFace = WGPUFrontFace_CW;
  // Culling every face has no pipeline form (such draws are dropped before).
  if (c.cullMode > 2) kLog.fatal("unsupported cull mode {}", c.cullMode);
  d.primitive.cullMode = c.cullMode == 1 ? WGPUCullMode_Front : c.cullMode == 2 ? WGPUCullMode_Back : WGPUCullMode_None;

  // With the depth test off nothing is written to depth either, even if the variant asks for it.
  const bool depth_write = c.depthCompare && variant[3];
  WGPUDepthStencilState depth{};
  if (layout.depth_format != 0) {
    depth.format = static_cast<WGPUTextureFormat>(layout.depth_format);
    depth.depthWriteEnabled = depth_write ? WGPUOptionalBool_True : WGPUOptionalBool_False;
    depth.depthCompare = c.depthCompare ? depth_function(c.depthFunc) : WGPUCompareFunction_Always;
    depth.stencilFront = depth.stencilBack = {WGPUCompareFunction_Always, WGPUStencilOperation_Keep,
                                              WGPUStencilOperation_Keep, WGPUStencilOperation_Keep};
    depth.stencilReadMask = depth.stencilWriteMask = 0xFFFFFFFF;
    // The sign flips because depth is reversed. Rounding goes away from zero so that a small bias
    // survives the conversion to an integer: 0.25 becomes -0.25 and then -1, where truncation
    // would give 0.
    const float bias = -c.depthBias;
    depth.depthBias = static_cast<int32_t>(bias < 0 ? std::floor(bias) : std::ceil(bias));
    depth.depthBiasSlopeScale = -c.depthBiasSlope;
    depth.depthBiasClamp = gpu::capabilities().core_features ? c.depthBiasClamp : 0.0f;
    d.depthStencil = &depth;
  } else if (c.depthFunc > 7) {
    // Called only for its fatal check, so an invalid function is reported for targets without
    // depth too.
    depth_function(c.depthFunc);
  }
  d.multisample.count = layout.sample_count == 0 ? 1 : layout.sample_count;
  d.multisample.mask = 0xFFFFFFFF;

  WGPUBlendState blend{};
  blend.color = color_component(c, dual_source);
  // A dstAlpha of 0xFFFFFFFF means no constant alpha, and alpha blends like colour. Otherwise the
  // stored alpha is shader alpha times the blend constant, which equals the constant only when the
  // shader outputs 1.
  blend.alpha = c.dstAlpha == 0xFFFFFFFFu ? blend.color
                                          : WGPUBlendComponent{WGPUBlendOperation_Add, WGPUBlendFactor_Constant,
                                                               WGPUBlendFactor_Zero};
  WGPUColorTargetState targets[8]{};
  const uint32_t count = layout.color_count > 8 ? 8 : layout.color_count;
  for (uint32_t i = 0; i < count; ++i) {
    targets[i].format = static_cast<WGPUTextureFormat>(layout.colors[i].format);
    if (i == 0) {
      targets[i].blend = &blend;
      targets[i].writeMask = (variant[1] ? WGPUColorWriteMask_Red | WGPUColorWriteMask_Green | WGPUColorWriteMask_Blue
                                         : WGPUColorWriteMask_None) |
                             (variant[2] ? WGPUColorWriteMask_Alpha : WGPUColorWriteMask_None);
    } else {
      // The normals target is written exactly when depth is, so both describe the same surface.
      // Other extra targets stay untouched.
      targets[i].writeMask = depth_write && layout.colors[i].role == 1 ? WGPUColorWriteMask_All : WGPUColorWriteMask_None;
    }
  }
  WGPUFragmentState fragment{};
  fragment.module = module;
  fragment.entryPoint = str("fs_main");
  fragment.targetCount = count;
  fragment.targets = targets;
  d.fragment = &fragment;

  // The descriptor points at the local depth, blend, targets and fragment structs, so creation has
  // to finish before this function returns.
  return gfx::create_render_pipeline_or_warn(d, label);
}

}  // namespace vesper::vx

namespace vesper::gfx {
namespace {

struct PipelineResult {
  WGPURenderPipeline pipeline = nullptr;
  std::string message;
};

std::mutex g_hook_mutex;
std::function<void()> g_build_hook;

void run_vx_pipeline_build_hook() {
  std::function<void()> hook;
  {
    std::lock_guard lock(g_hook_mutex);
    // Copied under the mutex but called after it is released, so a hook that blocks or replaces
    // itself does not hold up set_vx_pipeline_build_hook.
    hook = g_build_hook;
  }
  if (hook) hook();
}

}  // namespace

void set_vx_pipeline_build_hook(std::function<void()> hook) {
  std::lock_guard lock(g_hook_mutex);
  g_build_hook = std::move(hook);
}

WGPURenderPipeline create_render_pipeline_or_warn(const WGPURenderPipelineDescriptor& d, const std::string& label) {
  // Created asynchronously and waited for, so a refused descriptor comes
  // back as a status instead of a device error.
  PipelineResult result;
  WGPUCreateRenderPipelineAsyncCallbackInfo info{};
  // In this mode the callback runs only inside wgpuInstanceWaitAny, so it can write to the result
  // on this stack frame.
  info.mode = WGPUCallbackMode_WaitAnyOnly;
  info.callback = [](WGPUCreatePipelineAsyncStatus status, WGPURenderPipeline pipeline, WGPUStringView message,
                     void* out, void*) {
    auto* r = static_cast<PipelineResult*>(out);
    if (status == WGPUCreatePipelineAsyncStatus_Success) {
      r->pipeline = pipeline;
    } else {
      if (pipeline != nullptr) wgpuRenderPipelineRelease(pipeline);
      if (message.data != nullptr) {
        // The message is valid only during the callback, so it is copied. It is nul-terminated
        // only when its length is WGPU_STRLEN.
        r->message.assign(message.data, message.length == WGPU_STRLEN ? std::strlen(message.data) : message.length);
      }
    }
  };
  info.userdata1 = &result;
  WGPUFutureWaitInfo wait{wgpuDeviceCreateRenderPipelineAsync(gpu::device(), &d, info), 0};
  wgpuInstanceWaitAny(gpu::instance(), 1, &wait, UINT64_MAX);
  if (result.pipeline == nullptr) vx::kLog.warn("Failed to create render pipeline '{}': {}", label, result.message);
  return result.pipeline;
}

CompiledPipeline build_vx_pipelines(const vx::PipelineConfig& c, const RenderTargetLayout& layout,
                                    uint64_t pipeline_id) {
  CompiledPipeline out;
  // Culling every face draws nothing; no pipeline is needed for that.
  if (c.cullMode == 3) return out;
  vx::PipelineVariant variant{0, c.colorUpdate, c.alphaUpdate, c.depthUpdate};
  const int32_t normals = vx::normal_location(layout);
  bool prepass = false;
  // The shader's own alpha can go out unchanged here: alpha is not written, or there is no
  // constant, or the constant is 0 and the product is 0 anyway.
  if (!c.alphaUpdate || c.dstAlpha == 0 || c.dstAlpha == 0xFFFFFFFFu) {
    variant[0] = shader::kAlphaPrev;
  } else if (!c.colorUpdate || c.blendMode != 1 ||
             !(c.srcFactor == 4 || c.srcFactor == 5 || c.dstFactor == 4 || c.dstFactor == 5)) {
    // A constant is stored, but colour blending does not read source alpha, so the shader can
    // output 1 and let the constant through. Blend modes other than 1 ignore the two factors.
    variant[0] = shader::kAlphaOne;
  } else if (gpu::capabilities().dual_source_blending && layout.color_count == 1) {
    // Blending needs the real source alpha while the target needs the constant, and a second
    // output carries both. WebGPU allows dual-source factors only with a single colour target.
    variant[0] = shader::kAlphaDualSource;
  } else {
    prepass = true;
  }
  const auto lock = build_device_lock();
  run_vx_pipeline_build_hook();
  if (prepass) {
    // Shader alpha 1, alpha writes only. Depth stays unwritten so that this draw does not change
    // what the main pipeline tests against.
    const vx::PipelineVariant alpha_only{1, 0, c.alphaUpdate, 0};
    out.prepass.reset(vx::build_render_pipeline(
        c, layout, alpha_only, shader::create_shader_module(c.shader, normals, alpha_only[0]),
        fmt::format("VX Pipeline {:x} {}", pipeline_id, "alpha")));
    if (!out.prepass) return out;
    // The prepass has stored the constant, so the main pipeline must not overwrite it with the
    // alpha it blends by.
    variant[2] = 0;
  }
  out.main.reset(vx::build_render_pipeline(c, layout, variant,
                                           shader::create_shader_module(c.shader, normals, variant[0]),
                                           fmt::format("VX Pipeline {:x} {}", pipeline_id, "main")));
  // A prepass alone would change alpha without drawing any colour, so a failure of either pipeline
  // leaves both empty.
  if (!out.main) out.prepass.reset();
  return out;
}

}  // namespace vesper::gfx
