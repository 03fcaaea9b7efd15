// The UI layer's render pipelines: WGSL modules, a program per key (draw,
// blur, colour matrix, shadow, gradient), built over the renderer's
// UI bind-group layouts.
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

#include "gfx/frame/render_worker.h"
#include "gfx/pipeline/ui_pipelines.h"
#include "gfx/texture/ui_bind_groups.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "ui/rml/ui_pipeline.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::rmlui {
namespace {

static_assert(sizeof(PipelineConfig) == gfx::kUiPipelineConfigSize);
static_assert(kPipelineConfigVersion == gfx::kUiPipelineConfigVersion);

using gpu::Handle;
using gpu::str;
using qstl::rml::Vertex;

// The 96-byte window: the layer's projection, a translation and a
// parameter vector. The 352-byte window: the blur's direction, its radius
// in texels and the region it reads (the rest of the window is spare).
constexpr const char* kVertexShader = R"(
struct Uniforms { transform: mat4x4<f32>, translate: vec2<f32>, unused: vec2<f32>, params: vec4<f32> };
struct VertexOutput {
  @builtin(position) position: vec4<f32>,
  @location(0) colour: vec4<f32>,
  @location(1) uv: vec2<f32>,
};
@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@vertex fn vs_main(@location(0) position: vec2<f32>, @location(1) colour: vec4<f32>,
                   @location(2) uv: vec2<f32>) -> VertexOutput {
  var out: VertexOutput;
  out.position = uniforms.transform * vec4(position + uniforms.translate, 0.0, 1.0);
  out.colour = colour;
  out.uv = uv;
  return out;
}
struct BlurVertex { @builtin(position) position: vec4<f32> };
@vertex fn vs_fullscreen(@builtin(vertex_index) index: u32) -> BlurVertex {
  let corner = vec2<f32>(f32((index << 1u) & 2u), f32(index & 2u));
  return BlurVertex(vec4(corner * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0));
}
)";

// Texels are fetched whole (the texel under the coordinate, clamped to the
// edge), as the reference rasterizer takes them. A draw whose window sets
// params.y samples through the UI sampler and is opaque: the game image
// under a layer that is a complete picture. One that sets params.z draws a
// premultiplied texture (a group's layer) at the vertex alpha.
constexpr const char* kFragmentShader = R"(
struct Uniforms { transform: mat4x4<f32>, translate: vec2<f32>, unused: vec2<f32>, params: vec4<f32> };
struct VertexOutput {
  @builtin(position) position: vec4<f32>,
  @location(0) colour: vec4<f32>,
  @location(1) uv: vec2<f32>,
};
@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@group(0) @binding(1) var ui_sampler: sampler;
@group(1) @binding(0) var ui_texture: texture_2d<f32>;
@fragment fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
  if (uniforms.params.y > 0.5) {
    return vec4(textureSample(ui_texture, ui_sampler, in.uv).rgb, 1.0);
  }
  let size = vec2<i32>(textureDimensions(ui_texture));
  let texel = clamp(vec2<i32>(floor(in.uv * vec2<f32>(size))), vec2<i32>(0), size - vec2<i32>(1));
  if (uniforms.params.z > 0.5) {
    return textureLoad(ui_texture, texel, 0) * in.colour.a;
  }
  let c = in.colour * textureLoad(ui_texture, texel, 0);
  return vec4(c.rgb * c.a, c.a);
}
)";

constexpr const char* kBlurFragmentShader = R"(
@group(1) @binding(0) var ui_texture: texture_2d<f32>;
struct Blur {
  direction: vec2<i32>, radius: i32, unused: i32,
  region: vec4<i32>,
  spare: array<vec4<f32>, 20>,
};
@group(0) @binding(0) var<uniform> blur: Blur;
@fragment fn fs_blur(@builtin(position) position: vec4<f32>) -> @location(0) vec4<f32> {
  let p = vec2<i32>(floor(position.xy));
  var sum = vec4<f32>(0.0);
  for (var d = -blur.radius; d <= blur.radius; d++) {
    let q = clamp(p + blur.direction * d, blur.region.xy, blur.region.zw - vec2<i32>(1));
    sum += textureLoad(ui_texture, q, 0);
  }
  return sum / f32(2 * blur.radius + 1);
}
// The colour matrix's rows of weights in spare[0..3], its offsets in
// spare[4]; it maps straight-alpha colours of a premultiplied texture.
@fragment fn fs_colour_matrix(@builtin(position) position: vec4<f32>) -> @location(0) vec4<f32> {
  let t = textureLoad(ui_texture, vec2<i32>(floor(position.xy)), 0);
  if (t.a <= 0.0) {
    return vec4<f32>(0.0);
  }
  let c = vec4(t.rgb / t.a, t.a);
  let m = vec4(dot(blur.spare[0], c), dot(blur.spare[1], c), dot(blur.spare[2], c), dot(blur.spare[3], c));
  let o = clamp(m + blur.spare[4], vec4<f32>(0.0), vec4<f32>(1.0));
  return vec4(o.rgb * o.a, o.a);
}
// A shadow's silhouette: the texture's alpha, moved by direction, in the
// straight colour spare[0].
@fragment fn fs_shadow(@builtin(position) position: vec4<f32>) -> @location(0) vec4<f32> {
  let p = vec2<i32>(floor(position.xy)) - blur.direction;
  let size = vec2<i32>(textureDimensions(ui_texture));
  if (any(p < vec2<i32>(0)) || any(p >= size)) {
    return vec4<f32>(0.0);
  }
  let a = textureLoad(ui_texture, p, 0).a * blur.spare[0].a;
  return vec4(blur.spare[0].rgb * a, a);
}
)";

// A gradient, one module for both stages as it reads its own 352-byte
// window: the layer's size as a scale to clip space, the stop count, the
// kind (0 linear, 1 radial, 2 conic), the fractions along the stops this
// draw owns (above x, up to y), sixteen stop positions and sixteen straight
// colours. The vertex's uv gives the pixel's fraction: a linear gradient's
// is u, a radial one's the length of uv, a conic one's the clockwise turn of
// uv from straight up. The vertex colour multiplies the gradient's, as a
// texel's would.
constexpr const char* kGradientShader = R"(
struct Gradient {
  scale: vec2<f32>, count: u32, kind: u32,
  range: vec4<f32>,
  positions: array<vec4<f32>, 4>,
  colours: array<vec4<f32>, 16>,
};
@group(0) @binding(0) var<uniform> gradient: Gradient;
struct GradientVertex {
  @builtin(position) position: vec4<f32>,
  @location(0) colour: vec4<f32>,
  @location(1) offset: vec2<f32>,
};
@vertex fn vs_gradient(@location(0) position: vec2<f32>, @location(1) colour: vec4<f32>,
                       @location(2) uv: vec2<f32>) -> GradientVertex {
  var out: GradientVertex;
  out.position = vec4(position * gradient.scale + vec2(-1.0, 1.0), 0.0, 1.0);
  out.colour = colour;
  out.offset = uv;
  return out;
}
fn stop_position(k: u32) -> f32 {
  return gradient.positions[k / 4u][k % 4u];
}
@fragment fn fs_gradient(in: GradientVertex) -> @location(0) vec4<f32> {
  var t = in.offset.x;
  if (gradient.kind == 1u) {
    t = length(in.offset);
  } else if (gradient.kind == 2u) {
    let turn = atan2(in.offset.x, -in.offset.y) / 6.28318530718;
    t = turn - floor(turn);
  }
  if (t <= gradient.range.x || t > gradient.range.y) {
    discard;
  }
  var c = gradient.colours[0];
  if (t > stop_position(0u)) {
    c = gradient.colours[gradient.count - 1u];
    for (var k = 1u; k < gradient.count; k++) {
      let a = stop_position(k - 1u);
      let b = stop_position(k);
      if (t > b) {
        continue;
      }
      let span = b - a;
      c = mix(gradient.colours[k - 1u], gradient.colours[k], select(1.0, (t - a) / span, span > 0.0));
      break;
    }
  }
  let o = c * in.colour;
  return vec4(o.rgb * o.a, o.a);
}
)";

WGPUShaderModule create_module(const char* label, const char* code) {
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = str(code);
  WGPUShaderModuleDescriptor descriptor{};
  descriptor.nextInChain = &wgsl.chain;
  descriptor.label = str(label);
  return wgpuDeviceCreateShaderModule(gpu::device(), &descriptor);
}

}  // namespace

WGPURenderPipeline build_pipeline(const uint8_t* key, const gfx::RenderTargetLayout&) {
  if (gpu::device() == nullptr || key == nullptr) return nullptr;
  PipelineConfig config;
  std::memcpy(&config, key, sizeof config);
  if (config.version != kPipelineConfigVersion || config.program > kProgramGradient) return nullptr;
  // Dawn serialises its own device calls while the render worker runs: the
  // build takes the device lock only where it must, so frames go on.
  const auto lock = gfx::build_device_lock();
  const bool gradient = config.program == kProgramGradient;
  const bool blur = config.program != kProgramDraw && !gradient;
  // Blur and colour-matrix passes cover the target and read a texture
  // and a uniform window; draws read the uniform window with the sampler,
  // and a texture; gradient draws read their window (and a texture they
  // leave alone).
  WGPUBindGroupLayout groups[2] = {
      config.program == kProgramDraw ? gfx::ui_bind_groups::uniform_sampler_layout()
                                     : gfx::ui_bind_groups::uniform_layout(),
      gfx::ui_bind_groups::texture_layout()};
  if (groups[0] == nullptr || groups[1] == nullptr) return nullptr;
  WGPUPipelineLayoutDescriptor pd{};
  pd.bindGroupLayoutCount = 2;
  pd.bindGroupLayouts = groups;
  Handle<WGPUPipelineLayout> layout(wgpuDeviceCreatePipelineLayout(gpu::device(), &pd));

  Handle<WGPUShaderModule> vs(gradient ? create_module("RmlUi Gradient Shader", kGradientShader)
                                    : create_module("RmlUi Vertex Shader", kVertexShader));
  Handle<WGPUShaderModule> fs(gradient ? create_module("RmlUi Gradient Shader", kGradientShader)
                              : blur ? create_module("RmlUi Fragment Shader", kBlurFragmentShader)
                                     : create_module("RmlUi Fragment Shader", kFragmentShader));
  WGPUVertexAttribute attributes[3]{};
  attributes[0] = {nullptr, WGPUVertexFormat_Float32x2, offsetof(Vertex, x), 0};
  attributes[1] = {nullptr, WGPUVertexFormat_Unorm8x4, offsetof(Vertex, colour), 1};
  attributes[2] = {nullptr, WGPUVertexFormat_Float32x2, offsetof(Vertex, u), 2};
  WGPUVertexBufferLayout vertex_layout{};
  vertex_layout.stepMode = WGPUVertexStepMode_Vertex;
  vertex_layout.arrayStride = sizeof(Vertex);
  vertex_layout.attributeCount = 3;
  vertex_layout.attributes = attributes;
  WGPUBlendState blend{};
  blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
  blend.alpha = blend.color;
  WGPUColorTargetState target{};
  target.format = static_cast<WGPUTextureFormat>(config.color_format);
  WGPUBlendState under{};
  under.color = {WGPUBlendOperation_Add, WGPUBlendFactor_OneMinusDstAlpha, WGPUBlendFactor_One};
  under.alpha = under.color;
  target.blend = config.blend == kBlendPremultipliedOver ? &blend : config.blend == kBlendUnder ? &under : nullptr;
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = fs.get();
  fragment.entryPoint =
      str(config.program == kProgramBlur            ? "fs_blur"
          : config.program == kProgramColourMatrix ? "fs_colour_matrix"
          : config.program == kProgramShadow       ? "fs_shadow"
          : gradient                               ? "fs_gradient"
                                                   : "fs_main");
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor d{};
  d.label = str(config.program == kProgramBlur            ? "RmlUi Blur Pipeline"
                : config.program == kProgramColourMatrix ? "RmlUi Colour Matrix Pipeline"
                : config.program == kProgramShadow       ? "RmlUi Shadow Pipeline"
                : gradient                               ? "RmlUi Gradient Pipeline"
                                                         : "RmlUi Pipeline");
  d.layout = layout.get();
  d.vertex.module = vs.get();
  d.vertex.entryPoint = str(blur ? "vs_fullscreen" : gradient ? "vs_gradient" : "vs_main");
  d.vertex.bufferCount = blur ? 0 : 1;
  d.vertex.buffers = blur ? nullptr : &vertex_layout;
  d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  d.primitive.cullMode = WGPUCullMode_None;
  d.multisample.count = config.sample_count == 0 ? 1 : config.sample_count;
  d.multisample.mask = 0xFFFFFFFF;
  d.fragment = &fragment;
  return wgpuDeviceCreateRenderPipeline(gpu::device(), &d);
}

void install_pipeline_builder() { gfx::set_ui_pipeline_builder(build_pipeline); }

}  // namespace vesper::rmlui
