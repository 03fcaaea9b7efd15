// EFB copy conversion pipelines, the blit, the depth snapshot, and their
// passes.
#include "gfx/texture/tex_copy_conv.h"

#include <map>
#include <set>
#include <mutex>

#include "gfx/frame/frame.h"
#include "gfx/texture/copy_conversion.h"
#include "gfx/texture/fullscreen_pass.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/pass/error_scope.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx {
namespace {

// Builds one pipeline per table row at start-up, along with the blit and the depth snapshots, and
// later encodes each request as a full-screen pass. A row's fragment body is joined to a shared
// colour or depth header, so the bindings in those headers, the layouts made in initialize and the
// entries filled in encode_pass have to change together. Everything lives in one State behind a
// mutex, which the public encoders take before they call encode_pass. initialize has to come
// before convert_copy, which is fatal for a format without a pipeline.
constexpr Module kLog{"vesper::gfx::tex_copy_conv"};

// The vertex stage reads offset and scale and the fragment stage reads opaqueAlpha, which forces
// alpha to 1 when it is not 0. quantize4 reduces a channel to 4-bit steps: 0.5 becomes floor(8.0)
// / 15, about 0.533. An input of 1.0 gives 16 / 15, which the RGBA8Unorm target clamps back to
// 1.0.
std::string color_header() {
  return std::string(
             "@group(0) @binding(0) var src_samp: sampler;\n"
             "@group(0) @binding(1) var src: texture_2d<f32>;\n"
             "struct Uniforms {\n"
             "    offset: vec2f,\n"
             "    scale: vec2f,\n"
             "    opaqueAlpha: u32,\n"
             "};\n"
             "@group(0) @binding(2) var<uniform> ubuf: Uniforms;\n") +
         kFullscreenTriangleWgsl +
         "@vertex fn vs_main(@builtin(vertex_index) vi: u32) -> VertexOutput {\n"
         "    var out: VertexOutput;\n"
         "    out.pos = vec4f(positions[vi], 0.0, 1.0);\n"
         "    out.uv = uvs[vi] * ubuf.scale + ubuf.offset;\n"
         "    return out;\n"
         "}\n"
         "fn sample_efb(uv: vec2f) -> vec4f {\n"
         "    let c = textureSample(src, src_samp, uv);\n"
         "    return vec4f(c.rgb, select(c.a, 1.0, ubuf.opaqueAlpha != 0u));\n"
         "}\n" +
         kIntensityWgsl +
         "fn quantize4(v: f32) -> f32 {\n"
         "    return floor(v * 16.0) / 15.0;\n"
         "}\n";
}

std::string depth_header() {
  return std::string(
             "@group(0) @binding(0) var src: texture_depth_2d;\n"
             "struct UVTransform {\n"
             "    offset: vec2f,\n"
             "    scale: vec2f,\n"
             "};\n"
             "@group(0) @binding(1) var<uniform> uv_xf: UVTransform;\n") +
         kFullscreenTriangleWgsl +
         "@vertex fn vs_main(@builtin(vertex_index) vi: u32) -> VertexOutput {\n"
         "    var out: VertexOutput;\n"
         "    out.pos = vec4f(positions[vi], 0.0, 1.0);\n"
         "    out.uv = uvs[vi] * uv_xf.scale + uv_xf.offset;\n"
         "    return out;\n"
         "}\n"
         "fn vx_z24(uv: vec2f) -> u32 {\n"
         "    let texSize = vec2i(textureDimensions(src));\n"
         "    let coord = clamp(vec2i(floor(uv * vec2f(texSize))), vec2i(0), texSize - vec2i(1));\n"
         "    let depth = textureLoad(src, coord, 0);\n"
         "    return min(u32(clamp(1.0 - depth, 0.0, 1.0) * 16777215.0 + 0.5), 0x00ffffffu);\n"
         "}\n";
}

// The body holds the statements of fs_main without the closing brace, which conversion_source
// appends. It has to return a vec4f and may use only helpers of its own header: sample_efb,
// intensity and quantize4 for colour rows, vx_z24 for depth rows. The format alone decides which
// header it gets, through is_depth_copy_format.
struct Row {
  uint32_t format;
  const char* label;
  const char* body;
};

// Colour rows in table order, then the two depth rows.
constexpr Row kRows[] = {
    {0, "TexCopyConv I4",
     "    let rgb = sample_efb(in.uv).rgb;\n    let i = quantize4(intensity(rgb));\n"
     "    return vec4f(i, i, i, i);\n"},
    {1, "TexCopyConv I8",
     "    let rgb = sample_efb(in.uv).rgb;\n    let i = intensity(rgb);\n"
     "    return vec4f(i, i, i, i);\n"},
    {2, "TexCopyConv IA4",
     "    let c = sample_efb(in.uv);\n    let i = quantize4(intensity(c.rgb));\n"
     "    let a = quantize4(c.a);\n    return vec4f(i, i, i, a);\n"},
    {3, "TexCopyConv IA8",
     "    let c = sample_efb(in.uv);\n    let i = intensity(c.rgb);\n"
     "    return vec4f(i, i, i, c.a);\n"},
    {4, "TexCopyConv RGB565", "    let c = sample_efb(in.uv);\n    return vec4f(c.rgb, 1.0);\n"},
    {32, "TexCopyConv R4",
     "    let r = quantize4(sample_efb(in.uv).r);\n    return vec4f(r, r, r, r);\n"},
    {34, "TexCopyConv RA4",
     "    let c = sample_efb(in.uv);\n    let r = quantize4(c.r);\n"
     "    return vec4f(r, r, r, quantize4(c.a));\n"},
    {35, "TexCopyConv RA8", "    let c = sample_efb(in.uv);\n    return vec4f(c.r, c.r, c.r, c.a);\n"},
    {39, "TexCopyConv A8", "    let a = sample_efb(in.uv).a;\n    return vec4f(a, a, a, a);\n"},
    {40, "TexCopyConv R8", "    let r = sample_efb(in.uv).r;\n    return vec4f(r, r, r, r);\n"},
    {41, "TexCopyConv G8", "    let g = sample_efb(in.uv).g;\n    return vec4f(g, g, g, g);\n"},
    {42, "TexCopyConv B8", "    let b = sample_efb(in.uv).b;\n    return vec4f(b, b, b, b);\n"},
    {43, "TexCopyConv RG8", "    let c = sample_efb(in.uv);\n    return vec4f(c.r, c.r, c.r, c.g);\n"},
    {44, "TexCopyConv GB8", "    let c = sample_efb(in.uv);\n    return vec4f(c.g, c.g, c.g, c.b);\n"},
    {17, "TexCopyConv Z8",
     "    let z8 = f32((vx_z24(in.uv) >> 16u) & 0xFFu) / 255.0;\n    return vec4f(z8, z8, z8, z8);\n"},
    {19, "TexCopyConv Z16",
     "    let z16 = vx_z24(in.uv) >> 8u;\n    let i = f32((z16 >> 8u) & 0xFFu) / 255.0;\n"
     "    let a = f32(z16 & 0xFFu) / 255.0;\n    return vec4f(i, i, i, a);\n"},
};

constexpr const char* kFragmentStart =
    "@fragment fn fs_main(in: VertexOutput) -> @location(0) vec4f {\n";

// Null for a format without a row. kBlit has none either, so conversion_source handles it before
// asking here.
const Row* find_row(uint32_t format) {
  for (const Row& row : kRows) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

struct State {
  std::mutex mutex;  // start-up and teardown against the worker's passes
  gpu::Handle<WGPUBindGroupLayout> color_layout, depth_layout;
  gpu::Handle<WGPUPipelineLayout> color_pipeline_layout, depth_pipeline_layout;
  gpu::Handle<WGPURenderPipeline> blit;
  // The colour format the blit pipeline was built for; 0 until initialize has run and again after
  // shutdown.
  uint32_t blit_format = 0;
  // Destination formats that blit_copy has already warned about, so a copy repeated every frame
  // logs once per format.
  std::set<uint32_t> blit_refused;
  // Keyed by copy format. A pipeline the device refused stays in the map as a null handle:
  // convert_copy then finds an entry and encode_pass skips the pass, whereas a missing key is
  // fatal.
  std::map<uint32_t, gpu::Handle<WGPURenderPipeline>> pipelines;
  gpu::Handle<WGPUSampler> nearest, linear;
  gpu::Handle<WGPUBindGroupLayout> snapshot_layout, snapshot_ms_layout;
  gpu::Handle<WGPURenderPipeline> snapshot, snapshot_ms;
  // Set from the device's core features. While false, no depth conversion or snapshot pipeline is
  // built.
  bool depth_supported = false;
};

State& state() {
  static auto* s = new State;  // used until exit
  return *s;
}

// A single bind group layout, matching the @group(0) that every shader here uses. The descriptor
// points at the parameter, which lives until the create call returns.
gpu::Handle<WGPUPipelineLayout> pipeline_layout(WGPUBindGroupLayout layout) {
  WGPUPipelineLayoutDescriptor descriptor{};
  descriptor.bindGroupLayoutCount = 1;
  descriptor.bindGroupLayouts = &layout;
  return gpu::Handle<WGPUPipelineLayout>(wgpuDeviceCreatePipelineLayout(gpu::device(), &descriptor));
}

gpu::Handle<WGPURenderPipeline> build(const std::string& source, const char* label,
                                      WGPUPipelineLayout layout, uint32_t format) {
  // Opened before the shader module is created, so that errors from the module and from the
  // pipeline both show up in the check below.
  ErrorScope scope;
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = {source.data(), source.size()};
  WGPUShaderModuleDescriptor module_descriptor{};
  module_descriptor.nextInChain = &wgsl.chain;
  module_descriptor.label = gpu::str(label);
  gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(gpu::device(), &module_descriptor));
  gpu::Handle<WGPURenderPipeline> pipeline =
      fullscreen_pipeline(module.get(), layout, format, label);
  std::string error;
  if (!scope.ok(&error)) {
    kLog.error("{} was refused: {}", label, error);
    // Callers get a null handle instead of an invalid pipeline, and the encoders test for null
    // before drawing.
    pipeline.reset();
  }
  return pipeline;
}

gpu::Handle<WGPUBindGroupLayout> layout_of(const char* label, const WGPUBindGroupLayoutEntry* entries,
                                          size_t count) {
  WGPUBindGroupLayoutDescriptor descriptor{};
  descriptor.label = gpu::str(label);
  descriptor.entryCount = count;
  descriptor.entries = entries;
  return gpu::Handle<WGPUBindGroupLayout>(wgpuDeviceCreateBindGroupLayout(gpu::device(), &descriptor));
}

// The caller holds the state mutex. A request lacking a pipeline, source, destination or target
// view is dropped without a message, and the destination keeps its contents.
void encode_pass(WGPUCommandEncoder encoder, WGPURenderPipeline pipeline, const CopyConversion& r) {
  State& s = state();
  if (pipeline == nullptr || !r.destination || r.source == nullptr) return;
  // A texture with a separate attachment view is rendered through that one; otherwise its ordinary
  // view serves as the target.
  WGPUTextureView target =
      r.destination->attachment_view != nullptr ? r.destination->attachment_view : r.destination->view;
  if (target == nullptr) return;
  const SharedState& shared = shared_state();
  WGPUBindGroupEntry entries[3]{};
  WGPUBindGroupDescriptor group{};
  // The branch follows the request's format, not the pipeline passed in. A blit request therefore
  // has to carry a colour format, such as the default 0, or its bind group would not fit the
  // blit's layout.
  if (is_depth_copy_format(r.copy_format)) {
    if (!s.depth_supported) return;
    entries[0].binding = 0;
    entries[0].textureView = r.source;
    entries[1].binding = 1;
    entries[1].buffer = shared.uniform_buffer.get();
    entries[1].offset = r.uniform_offset;
    // The depth shader's struct takes 16 bytes and the colour one 24 (20 bytes of fields, rounded
    // up to the alignment of vec2f). WebGPU rejects a draw whose bound range is smaller than that.
    entries[1].size = r.uniform_size;
    group.layout = s.depth_layout.get();
    group.entryCount = 2;
  } else {
    entries[0].binding = 0;
    // Both samplers fit the same layout entry, so the choice of filter needs no second pipeline.
    entries[0].sampler = r.linear_filter ? s.linear.get() : s.nearest.get();
    entries[1].binding = 1;
    entries[1].textureView = r.source;
    entries[2].binding = 2;
    entries[2].buffer = shared.uniform_buffer.get();
    entries[2].offset = r.uniform_offset;
    entries[2].size = r.uniform_size;
    group.layout = s.color_layout.get();
    group.entryCount = 3;
  }
  group.entries = entries;
  // The handle may be released on return, since WebGPU keeps objects alive that recorded commands
  // refer to.
  gpu::Handle<WGPUBindGroup> bind_group(wgpuDeviceCreateBindGroup(gpu::device(), &group));
  draw_fullscreen(encoder, pipeline, bind_group.get(), target, "TexCopyConv Pass");
}

}  // namespace

namespace tex_copy_conv {

// The text depends on the format alone and touches no shared state, so no lock is needed. The blit
// uses the colour header too, so scale, offset and opaqueAlpha work for it as they do for
// conversions.
std::string conversion_source(uint32_t copy_format) {
  if (copy_format == kBlit) {
    return color_header() + kFragmentStart + "    return sample_efb(in.uv);\n}\n";
  }
  const Row* row = find_row(copy_format);
  if (row == nullptr) return {};
  const std::string header = is_depth_copy_format(copy_format) ? depth_header() : color_header();
  return header + kFragmentStart + row->body + "}\n";
}

// The last argument of textureLoad is a mip level for the plain texture and a sample index for the
// multisampled one, so one body serves both, and the multisampled variant keeps sample 0 only. The
// pixel position picks the texel directly, (10.5, 3.5) reading texel (10, 3), so nothing is
// scaled. Depth goes into red as stored, without the reversal vx_z24 does.
std::string depth_snapshot_source(bool multisampled) {
  return std::string(multisampled
                         ? "@group(0) @binding(0) var src: texture_depth_multisampled_2d;\n"
                         : "@group(0) @binding(0) var src: texture_depth_2d;\n") +
         "var<private> positions: array<vec2f, 3> = array<vec2f, 3>(\n"
         "    vec2f(-1.0, 1.0),\n"
         "    vec2f(-1.0, -3.0),\n"
         "    vec2f(3.0, 1.0),\n"
         ");\n"
         "@vertex fn vs_main(@builtin(vertex_index) vi: u32) -> @builtin(position) vec4f {\n"
         "    return vec4f(positions[vi], 0.0, 1.0);\n"
         "}\n"
         "@fragment fn fs_main(@builtin(position) pos: vec4f) -> @location(0) vec4f {\n"
         "    let depth = textureLoad(src, vec2i(pos.xy), 0);\n"
         "    return vec4f(depth, 0.0, 0.0, 1.0);\n"
         "}\n";
}

void initialize() {
  // Without a device nothing is built and the state stays empty.
  if (gpu::device() == nullptr) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  WGPUBindGroupLayoutEntry color[3]{};
  color[0].binding = 0;
  color[0].visibility = WGPUShaderStage_Fragment;
  // A filtering entry accepts nearest as well as linear samplers, which lets encode_pass switch
  // between the two.
  color[0].sampler.type = WGPUSamplerBindingType_Filtering;
  color[1].binding = 1;
  color[1].visibility = WGPUShaderStage_Fragment;
  color[1].texture.sampleType = WGPUTextureSampleType_Float;
  color[1].texture.viewDimension = WGPUTextureViewDimension_2D;
  color[2].binding = 2;
  // Visible to both stages because the vertex shader reads scale and offset and the fragment
  // shader reads opaqueAlpha. The depth uniform below is needed by the vertex stage only.
  color[2].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
  color[2].buffer.type = WGPUBufferBindingType_Uniform;
  s.color_layout = layout_of("TexCopyConv Bind Group Layout", color, 3);
  WGPUBindGroupLayoutEntry depth[2]{};
  depth[0].binding = 0;
  depth[0].visibility = WGPUShaderStage_Fragment;
  depth[0].texture.sampleType = WGPUTextureSampleType_Depth;
  depth[0].texture.viewDimension = WGPUTextureViewDimension_2D;
  depth[1].binding = 1;
  depth[1].visibility = WGPUShaderStage_Vertex;
  depth[1].buffer.type = WGPUBufferBindingType_Uniform;
  s.depth_layout = layout_of("TexCopyConv Depth Bind Group Layout", depth, 2);
  s.color_pipeline_layout = pipeline_layout(s.color_layout.get());
  s.depth_pipeline_layout = pipeline_layout(s.depth_layout.get());

  // The blit pipeline is tied to one target format: the EFB colour target's if set, else the
  // surface's, else RGBA8Unorm. The value 0 is WebGPU's undefined format.
  uint32_t efb_format = gpu::color_target().format;
  if (efb_format == 0) efb_format = gpu::surface_format();
  if (efb_format == 0) efb_format = WGPUTextureFormat_RGBA8Unorm;
  s.blit = build(conversion_source(kBlit), "TexCopyConv Blit", s.color_pipeline_layout.get(), efb_format);
  s.blit_format = efb_format;
  // Has to be set before the loop, which leaves out the depth rows when it is false, and before
  // the snapshot block below.
  s.depth_supported = gpu::capabilities().core_features;
  for (const Row& row : kRows) {
    const bool depth_row = is_depth_copy_format(row.format);
    if (depth_row && !s.depth_supported) continue;
    s.pipelines[row.format] =
        build(conversion_source(row.format), row.label,
              depth_row ? s.depth_pipeline_layout.get() : s.color_pipeline_layout.get(),
              WGPUTextureFormat_RGBA8Unorm);
    // Each conversion pipeline renders to RGBA8Unorm, so a colour format whose texture has another
    // GPU format could not be a target of its pass. Stopping at start-up reports this before any
    // copy is encoded. Depth rows are not checked.
    if (!depth_row && gpu_texture_format(row.format) != WGPUTextureFormat_RGBA8Unorm) {
      kLog.fatal("Output format mismatch for {}", vx_texture_format_name(row.format));
    }
    // Reached only for rows that were not skipped, so depth formats are not added on a device
    // without core features. shutdown undoes this with clear_copy_conversions.
    add_copy_conversion(row.format);
  }
  if (s.depth_supported) {
    WGPUBindGroupLayoutEntry snapshot{};
    snapshot.binding = 0;
    snapshot.visibility = WGPUShaderStage_Fragment;
    snapshot.texture.sampleType = WGPUTextureSampleType_Depth;
    snapshot.texture.viewDimension = WGPUTextureViewDimension_2D;
    s.snapshot_layout = layout_of("Depth Snapshot Bind Group Layout", &snapshot, 1);
    // The entry is reused with only this flag changed. WebGPU treats multisampled and plain
    // textures as different binding types, so each snapshot pipeline needs a layout of its own.
    snapshot.texture.multisampled = 1;
    s.snapshot_ms_layout = layout_of("Depth Snapshot MS Bind Group Layout", &snapshot, 1);
    // The temporary pipeline layout lives until the end of the statement, long enough for build;
    // the finished pipeline does not need the handle.
    s.snapshot = build(depth_snapshot_source(false), "Depth Snapshot",
                       pipeline_layout(s.snapshot_layout.get()).get(), WGPUTextureFormat_R32Float);
    s.snapshot_ms = build(depth_snapshot_source(true), "Depth Snapshot MS",
                          pipeline_layout(s.snapshot_ms_layout.get()).get(),
                          WGPUTextureFormat_R32Float);
  }
  WGPUSamplerDescriptor sampler{};
  sampler.label = gpu::str("TexCopyConv Nearest Sampler");
  sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = WGPUAddressMode_ClampToEdge;
  sampler.magFilter = sampler.minFilter = WGPUFilterMode_Nearest;
  sampler.mipmapFilter = WGPUMipmapFilterMode_Nearest;
  sampler.lodMinClamp = 0.0f;
  sampler.lodMaxClamp = 32.0f;
  sampler.maxAnisotropy = 1;
  s.nearest.reset(wgpuDeviceCreateSampler(gpu::device(), &sampler));
  // Only the label and the two filters change from here; clamping, LOD range and the nearest mip
  // filter carry over from the nearest sampler.
  sampler.label = gpu::str("TexCopyConv Linear Sampler");
  sampler.magFilter = sampler.minFilter = WGPUFilterMode_Linear;
  s.linear.reset(wgpuDeviceCreateSampler(gpu::device(), &sampler));
}

// The State object itself remains, so initialize can fill it again. Until then convert_copy is
// fatal for every format and depth_snapshot does nothing.
void shutdown() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.pipelines.clear();
  s.blit.reset();
  s.color_pipeline_layout.reset();
  s.depth_pipeline_layout.reset();
  s.color_layout.reset();
  s.depth_layout.reset();
  s.nearest.reset();
  s.linear.reset();
  s.snapshot.reset();
  s.snapshot_ms.reset();
  s.snapshot_layout.reset();
  s.snapshot_ms_layout.reset();
  s.depth_supported = false;
  s.blit_format = 0;
  s.blit_refused.clear();
  clear_copy_conversions();
}

}  // namespace tex_copy_conv

// Covers more formats than the table does: 17 and 19 have rows, while 22, for example, counts as
// depth here yet has no pipeline, so conversion_source returns an empty string for it.
bool is_depth_copy_format(uint32_t format) {
  switch (format) {
    case 17: case 19: case 22: case 48: case 57: case 58: case 60: return true;
    default: return false;
  }
}

void convert_copy(WGPUCommandEncoder encoder, const CopyConversion& request) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  const auto it = s.pipelines.find(request.copy_format);
  // A missing entry means the caller asked for a format that initialize never built, which is
  // treated as a programming error rather than a copy to skip.
  if (it == s.pipelines.end()) {
    kLog.fatal("No copy conversion pipeline for format {}", request.copy_format);
  }
  encode_pass(encoder, it->second.get(), request);
}

void blit_copy(WGPUCommandEncoder encoder, const CopyConversion& request) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The blit renders in the EFB colour format only.
  if (request.destination && request.destination->format != s.blit_format) {
    // insert reports true only the first time a format is added, which limits the warning to once
    // per format until shutdown clears the set.
    if (s.blit_refused.insert(request.destination->format).second) {
      kLog.warn("EFB copies into format {} cannot be blitted; such copies are skipped",
                request.destination->format);
    }
    return;
  }
  encode_pass(encoder, s.blit.get(), request);
}

// Looks at the single-sample pipeline, which exists only with core features; depth_snapshot tests
// the variant it needs itself.
bool has_depth_snapshot() { return static_cast<bool>(state().snapshot); }

void depth_snapshot(WGPUCommandEncoder encoder, WGPUTextureView depth, uint32_t sample_count,
                    WGPUTextureView destination) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Pipeline and bind group layout are both chosen by this flag, so sample_count has to match the
  // texture behind the depth view. Counts of 0 and 1 take the plain variant.
  const bool ms = sample_count > 1;
  WGPURenderPipeline pipeline = ms ? s.snapshot_ms.get() : s.snapshot.get();
  if (pipeline == nullptr || depth == nullptr || destination == nullptr) return;
  WGPUBindGroupEntry entry{};
  entry.binding = 0;
  entry.textureView = depth;
  WGPUBindGroupDescriptor group{};
  group.layout = ms ? s.snapshot_ms_layout.get() : s.snapshot_layout.get();
  group.entryCount = 1;
  group.entries = &entry;
  gpu::Handle<WGPUBindGroup> bind_group(wgpuDeviceCreateBindGroup(gpu::device(), &group));
  draw_fullscreen(encoder, pipeline, bind_group.get(), destination, "Depth Snapshot Pass");
}

}  // namespace vesper::gfx
