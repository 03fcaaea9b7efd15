// The UI layer's WebGPU back end: one pipeline (straight-alpha vertex
// colours times a nearest-sampled texture, written premultiplied and blended
// source-over), the list's textures kept on the GPU while their pixels stay
// the same, and one pass per frame into the layer texture.
#include "vesper/ui/rml_render.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gpu/gpu_state.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::rmlui {
namespace {

using gpu::Handle;
using gpu::str;
using qstl::rml::DrawCommand;
using qstl::rml::DrawList;
using qstl::rml::Vertex;

constexpr const char* kCommonShader = R"(
struct Uniforms { size: vec2<f32>, unused: vec2<f32> };
struct VertexOutput {
  @builtin(position) position: vec4<f32>,
  @location(0) colour: vec4<f32>,
  @location(1) uv: vec2<f32>,
};
)";

constexpr const char* kVertexShader = R"(
@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@vertex fn vs_main(@location(0) position: vec2<f32>, @location(1) colour: vec4<f32>,
                   @location(2) uv: vec2<f32>) -> VertexOutput {
  var out: VertexOutput;
  out.position = vec4(position.x / uniforms.size.x * 2.0 - 1.0,
                      1.0 - position.y / uniforms.size.y * 2.0, 0.0, 1.0);
  out.colour = colour;
  out.uv = uv;
  return out;
}
)";

constexpr const char* kFragmentShader = R"(
@group(0) @binding(1) var ui_sampler: sampler;
@group(1) @binding(0) var ui_texture: texture_2d<f32>;
@fragment fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
  let c = in.colour * textureSample(ui_texture, ui_sampler, in.uv);
  return vec4(c.rgb * c.a, c.a);
}
)";

constexpr WGPUTextureFormat kLayerFormat = WGPUTextureFormat_RGBA8Unorm;

struct GpuTexture {
  Handle<WGPUTexture> texture;
  Handle<WGPUTextureView> view;
  Handle<WGPUBindGroup> bind_group;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // what was uploaded
};

WGPUShaderModule create_module(const char* label, const char* body) {
  const std::string code = std::string(kCommonShader) + body;
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = str(code.c_str());
  WGPUShaderModuleDescriptor descriptor{};
  descriptor.nextInChain = &wgsl.chain;
  descriptor.label = str(label);
  return wgpuDeviceCreateShaderModule(gpu::device(), &descriptor);
}

}  // namespace

struct WebGPURenderInterface::Impl {
  Handle<WGPUBindGroupLayout> uniform_sampler_layout, texture_layout;
  Handle<WGPUPipelineLayout> pipeline_layout;
  Handle<WGPURenderPipeline> pipeline;
  Handle<WGPUSampler> sampler;
  Handle<WGPUBuffer> uniforms, vertices, indices;
  uint64_t vertex_capacity = 0, index_capacity = 0;
  Handle<WGPUBindGroup> uniform_group;
  GpuTexture white;
  std::vector<GpuTexture> textures;
  Handle<WGPUTexture> layer;
  Handle<WGPUTextureView> layer_view;
  Handle<WGPUBindGroup> layer_group;
  uint32_t layer_width = 0, layer_height = 0;
  bool failed = false;

  bool ensure_pipeline();
  void upload(GpuTexture& t, int width, int height, const uint8_t* rgba);
  void ensure_layer(uint32_t width, uint32_t height);
  static void ensure_buffer(Handle<WGPUBuffer>& buffer, uint64_t& capacity, uint64_t size,
                            WGPUBufferUsage usage);
  void draw(const DrawList& list, uint32_t width, uint32_t height);
};

bool WebGPURenderInterface::Impl::ensure_pipeline() {
  if (pipeline) return true;
  if (failed) return false;
  WGPUBindGroupLayoutEntry pair[2]{};
  pair[0].binding = 0;
  pair[0].visibility = WGPUShaderStage_Vertex;
  pair[0].buffer.type = WGPUBufferBindingType_Uniform;
  pair[0].buffer.minBindingSize = 16;
  pair[1].binding = 1;
  pair[1].visibility = WGPUShaderStage_Fragment;
  pair[1].sampler.type = WGPUSamplerBindingType_Filtering;
  WGPUBindGroupLayoutDescriptor ld{};
  ld.entryCount = 2;
  ld.entries = pair;
  uniform_sampler_layout.reset(wgpuDeviceCreateBindGroupLayout(gpu::device(), &ld));
  WGPUBindGroupLayoutEntry tex{};
  tex.binding = 0;
  tex.visibility = WGPUShaderStage_Fragment;
  tex.texture.sampleType = WGPUTextureSampleType_Float;
  tex.texture.viewDimension = WGPUTextureViewDimension_2D;
  ld.entryCount = 1;
  ld.entries = &tex;
  texture_layout.reset(wgpuDeviceCreateBindGroupLayout(gpu::device(), &ld));
  WGPUBindGroupLayout groups[2] = {uniform_sampler_layout.get(), texture_layout.get()};
  WGPUPipelineLayoutDescriptor pd{};
  pd.bindGroupLayoutCount = 2;
  pd.bindGroupLayouts = groups;
  pipeline_layout.reset(wgpuDeviceCreatePipelineLayout(gpu::device(), &pd));

  Handle<WGPUShaderModule> vs(create_module("RmlUi Vertex Shader", kVertexShader));
  Handle<WGPUShaderModule> fs(create_module("RmlUi Fragment Shader", kFragmentShader));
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
  target.format = kLayerFormat;
  target.blend = &blend;
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = fs.get();
  fragment.entryPoint = str("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor d{};
  d.label = str("RmlUi Pipeline");
  d.layout = pipeline_layout.get();
  d.vertex.module = vs.get();
  d.vertex.entryPoint = str("vs_main");
  d.vertex.bufferCount = 1;
  d.vertex.buffers = &vertex_layout;
  d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  d.primitive.cullMode = WGPUCullMode_None;
  d.multisample.count = 1;
  d.multisample.mask = 0xFFFFFFFF;
  d.fragment = &fragment;
  pipeline.reset(wgpuDeviceCreateRenderPipeline(gpu::device(), &d));
  if (!pipeline) {
    failed = true;
    return false;
  }

  // Nearest texels, as the reference rasterizer samples them.
  WGPUSamplerDescriptor s{};
  s.addressModeU = s.addressModeV = s.addressModeW = WGPUAddressMode_ClampToEdge;
  s.magFilter = s.minFilter = WGPUFilterMode_Nearest;
  s.mipmapFilter = WGPUMipmapFilterMode_Nearest;
  s.lodMaxClamp = 32;
  s.maxAnisotropy = 1;
  sampler.reset(wgpuDeviceCreateSampler(gpu::device(), &s));

  WGPUBufferDescriptor bd{};
  bd.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
  bd.size = 16;
  uniforms.reset(wgpuDeviceCreateBuffer(gpu::device(), &bd));
  WGPUBindGroupEntry entries[2]{};
  entries[0].binding = 0;
  entries[0].buffer = uniforms.get();
  entries[0].size = 16;
  entries[1].binding = 1;
  entries[1].sampler = sampler.get();
  WGPUBindGroupDescriptor gd{};
  gd.layout = uniform_sampler_layout.get();
  gd.entryCount = 2;
  gd.entries = entries;
  uniform_group.reset(wgpuDeviceCreateBindGroup(gpu::device(), &gd));

  const uint8_t white_pixel[4] = {255, 255, 255, 255};
  upload(white, 1, 1, white_pixel);
  return true;
}

void WebGPURenderInterface::Impl::upload(GpuTexture& t, int width, int height, const uint8_t* rgba) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (t.texture && t.width == width && t.height == height && t.rgba.size() == bytes &&
      std::memcmp(t.rgba.data(), rgba, bytes) == 0) {
    return;
  }
  if (!t.texture || t.width != width || t.height != height) {
    WGPUTextureDescriptor d{};
    d.label = str("RmlUi Texture");
    d.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
    d.dimension = WGPUTextureDimension_2D;
    d.size = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    d.format = WGPUTextureFormat_RGBA8Unorm;
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    t.texture.reset(wgpuDeviceCreateTexture(gpu::device(), &d));
    t.view.reset(wgpuTextureCreateView(t.texture.get(), nullptr));
    WGPUBindGroupEntry entry{};
    entry.binding = 0;
    entry.textureView = t.view.get();
    WGPUBindGroupDescriptor gd{};
    gd.layout = texture_layout.get();
    gd.entryCount = 1;
    gd.entries = &entry;
    t.bind_group.reset(wgpuDeviceCreateBindGroup(gpu::device(), &gd));
    t.width = width;
    t.height = height;
  }
  t.rgba.assign(rgba, rgba + bytes);
  WGPUTexelCopyTextureInfo destination{};
  destination.texture = t.texture.get();
  destination.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyBufferLayout layout{};
  layout.bytesPerRow = static_cast<uint32_t>(width) * 4;
  layout.rowsPerImage = static_cast<uint32_t>(height);
  const WGPUExtent3D size{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
  wgpuQueueWriteTexture(gpu::queue(), &destination, rgba, bytes, &layout, &size);
}

void WebGPURenderInterface::Impl::ensure_layer(uint32_t width, uint32_t height) {
  if (layer && layer_width == width && layer_height == height) return;
  WGPUTextureDescriptor d{};
  d.label = str("RmlUi Layer");
  d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding |
            WGPUTextureUsage_CopySrc;
  d.dimension = WGPUTextureDimension_2D;
  d.size = {width, height, 1};
  d.format = kLayerFormat;
  d.mipLevelCount = 1;
  d.sampleCount = 1;
  layer.reset(wgpuDeviceCreateTexture(gpu::device(), &d));
  layer_view.reset(wgpuTextureCreateView(layer.get(), nullptr));
  gpu::RenderTargetRef ref;
  ref.texture = layer.get();
  ref.view = layer_view.get();
  ref.sampler = sampler.get();
  ref.width = width;
  ref.height = height;
  ref.format = kLayerFormat;
  layer_group.reset(gpu::copy_bind_group(ref));
  layer_width = width;
  layer_height = height;
}

void WebGPURenderInterface::Impl::ensure_buffer(Handle<WGPUBuffer>& buffer, uint64_t& capacity,
                                                uint64_t size, WGPUBufferUsage usage) {
  if (buffer && capacity >= size) return;
  uint64_t grown = std::max<uint64_t>(capacity, 4096);
  while (grown < size) grown *= 2;
  WGPUBufferDescriptor d{};
  d.usage = usage | WGPUBufferUsage_CopyDst;
  d.size = grown;
  buffer.reset(wgpuDeviceCreateBuffer(gpu::device(), &d));
  capacity = grown;
}

void WebGPURenderInterface::Impl::draw(const DrawList& list, uint32_t width, uint32_t height) {
  textures.resize(list.textures.size());
  for (size_t i = 0; i < list.textures.size(); ++i) {
    const qstl::rml::Texture& t = list.textures[i];
    const size_t bytes = static_cast<size_t>(std::max(t.width, 0)) *
                         static_cast<size_t>(std::max(t.height, 0)) * 4;
    if (t.width > 0 && t.height > 0 && t.rgba.size() >= bytes) {
      upload(textures[i], t.width, t.height, t.rgba.data());
    }
  }

  // All triangles in one vertex and one index buffer; a triangle naming a
  // vertex its command lacks is left out.
  struct Batch {
    uint32_t first_index = 0, index_count = 0;
    int32_t base_vertex = 0;
    const DrawCommand* command = nullptr;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Batch> batches;
  for (const DrawCommand& c : list.commands) {
    if (c.kind != DrawCommand::Kind::triangles || c.vertices.empty()) continue;
    Batch b;
    b.first_index = static_cast<uint32_t>(indices.size());
    b.base_vertex = static_cast<int32_t>(vertices.size());
    b.command = &c;
    for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
      const uint32_t n = static_cast<uint32_t>(c.vertices.size());
      if (c.indices[i] >= n || c.indices[i + 1] >= n || c.indices[i + 2] >= n) continue;
      indices.insert(indices.end(), c.indices.begin() + static_cast<std::ptrdiff_t>(i),
                     c.indices.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
    b.index_count = static_cast<uint32_t>(indices.size()) - b.first_index;
    if (b.index_count == 0) continue;
    vertices.insert(vertices.end(), c.vertices.begin(), c.vertices.end());
    batches.push_back(b);
  }

  ensure_layer(width, height);
  const float size[4] = {static_cast<float>(width), static_cast<float>(height), 0, 0};
  wgpuQueueWriteBuffer(gpu::queue(), uniforms.get(), 0, size, sizeof size);
  if (!batches.empty()) {
    ensure_buffer(this->vertices, vertex_capacity, vertices.size() * sizeof(Vertex),
                  WGPUBufferUsage_Vertex);
    ensure_buffer(this->indices, index_capacity, indices.size() * sizeof(uint32_t),
                  WGPUBufferUsage_Index);
    wgpuQueueWriteBuffer(gpu::queue(), this->vertices.get(), 0, vertices.data(),
                         vertices.size() * sizeof(Vertex));
    wgpuQueueWriteBuffer(gpu::queue(), this->indices.get(), 0, indices.data(),
                         indices.size() * sizeof(uint32_t));
  }

  Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
  WGPURenderPassColorAttachment attachment{};
  attachment.view = layer_view.get();
  attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  attachment.loadOp = WGPULoadOp_Clear;
  attachment.storeOp = WGPUStoreOp_Store;
  attachment.clearValue = {0, 0, 0, 0};
  WGPURenderPassDescriptor pd{};
  pd.label = str("RmlUi Render Pass");
  pd.colorAttachmentCount = 1;
  pd.colorAttachments = &attachment;
  Handle<WGPURenderPassEncoder> pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pd));
  if (!batches.empty()) {
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, this->vertices.get(), 0,
                                         vertices.size() * sizeof(Vertex));
    wgpuRenderPassEncoderSetIndexBuffer(pass.get(), this->indices.get(), WGPUIndexFormat_Uint32, 0,
                                        indices.size() * sizeof(uint32_t));
  }
  for (const Batch& b : batches) {
    const DrawCommand& c = *b.command;
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (c.scissor.enabled) {
      x0 = std::max<int64_t>(x0, c.scissor.x);
      y0 = std::max<int64_t>(y0, c.scissor.y);
      x1 = std::min<int64_t>(x1, int64_t{c.scissor.x} + c.scissor.width);
      y1 = std::min<int64_t>(y1, int64_t{c.scissor.y} + c.scissor.height);
    }
    if (x1 <= x0 || y1 <= y0) continue;
    wgpuRenderPassEncoderSetScissorRect(pass.get(), static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                                        static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0));
    const GpuTexture* t = &white;
    if (c.texture >= 0 && static_cast<size_t>(c.texture) < textures.size() &&
        textures[static_cast<size_t>(c.texture)].bind_group) {
      t = &textures[static_cast<size_t>(c.texture)];
    }
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 1, t->bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderDrawIndexed(pass.get(), b.index_count, 1, b.first_index, b.base_vertex, 0);
  }
  wgpuRenderPassEncoderEnd(pass.get());
  Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
}

WebGPURenderInterface::WebGPURenderInterface() : impl_(std::make_unique<Impl>()) {}

WebGPURenderInterface::~WebGPURenderInterface() {
  if (gpu::device() == nullptr) return;
  // The objects go where they were used.
  gpu::run_on_render_worker([this] { impl_.reset(); });
}

Layer WebGPURenderInterface::render(const DrawList& list, uint32_t width, uint32_t height) {
  if (gpu::device() == nullptr || width == 0 || height == 0) return {};
  bool any = false;
  for (const DrawCommand& c : list.commands) {
    any = any || (c.kind == DrawCommand::Kind::triangles && !c.indices.empty());
  }
  if (!any) return {};
  Layer out;
  gpu::run_on_render_worker([&] {
    if (!impl_->ensure_pipeline()) return;
    impl_->draw(list, width, height);
    if (impl_->layer_group) {
      wgpuBindGroupAddRef(impl_->layer_group.get());
      out.bind_group = impl_->layer_group.get();
      out.overlay = true;
    }
  });
  return out;
}

WGPUTextureImpl* WebGPURenderInterface::layer_texture() const { return impl_ ? impl_->layer.get() : nullptr; }

}  // namespace vesper::rmlui
