// The UI layer's WebGPU back end: the UI pipeline family (straight-alpha
// vertex colours times the texel under the coordinate, written premultiplied
// and blended source-over), the renderer's UI bind groups and uniform
// windows, the list's textures kept on the GPU while their pixels stay the
// same, and one pass per frame into the layer texture.
//
// The uniform window lives at the start of the renderer's shared uniform
// buffer. The back end writes it with a queue write on the render worker
// between frames: queue order puts the write after the reads of every frame
// submitted before and the copies of later frames after this layer's pass.
#include "vesper/ui/rml_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/pass/encode.h"
#include "gfx/pipeline/ui_pipelines.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/ui_bind_groups.h"
#include "gpu/gpu_state.h"
#include "ui/rml/ui_pipeline.h"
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

constexpr WGPUTextureFormat kLayerFormat = WGPUTextureFormat_RGBA8Unorm;
constexpr WGPUTextureFormat kBlurFormat = WGPUTextureFormat_RGBA16Float;

struct GpuTexture {
  Handle<WGPUTexture> texture;
  Handle<WGPUTextureView> view;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // what was uploaded
};

// The 96-byte uniform window of a draw.
struct DrawUniforms {
  float transform[16];
  float translate[2];
  float unused[2];
  float params[4];
};
static_assert(sizeof(DrawUniforms) == 96);

// The 352-byte uniform window of one blur pass: a box filter of the given
// radius along one axis, reading only inside the region (x0, y0, x1, y1).
struct BlurUniforms {
  int32_t direction[2];
  int32_t radius;
  int32_t unused;
  int32_t region[4];
  float spare[80];
};
static_assert(sizeof(BlurUniforms) == 352);

// Box blurs repeated this often along each axis, about a Gaussian.
constexpr int kBlurRounds = 3;

// Where a blur command reads and writes: its rectangle within the layer and
// its scissor; empty when nothing is left.
struct BlurRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

BlurRegion blur_region(const DrawCommand& c, uint32_t width, uint32_t height) {
  BlurRegion r;
  const auto clamp_to = [](float v, uint32_t limit) {
    if (!(v > 0)) return 0;
    return static_cast<int>(std::min<float>(v, static_cast<float>(limit)));
  };
  r.x0 = clamp_to(std::floor(c.rect_x), width);
  r.y0 = clamp_to(std::floor(c.rect_y), height);
  r.x1 = clamp_to(std::ceil(c.rect_x + c.rect_width), width);
  r.y1 = clamp_to(std::ceil(c.rect_y + c.rect_height), height);
  if (c.scissor.enabled) {
    r.x0 = std::max(r.x0, c.scissor.x);
    r.y0 = std::max(r.y0, c.scissor.y);
    r.x1 = static_cast<int>(std::min<int64_t>(r.x1, int64_t{c.scissor.x} + c.scissor.width));
    r.y1 = static_cast<int>(std::min<int64_t>(r.y1, int64_t{c.scissor.y} + c.scissor.height));
  }
  const float third = std::isfinite(c.blur_radius) ? std::clamp(c.blur_radius / 3.0f, 0.0f, 256.0f) : 0.0f;
  r.radius = std::max(1, static_cast<int>(std::lround(third)));
  return r;
}

// Where a colour matrix maps the layer: all of it, within its scissor.
BlurRegion scissor_region(const DrawCommand& c, uint32_t width, uint32_t height) {
  DrawCommand whole = c;
  whole.rect_x = 0;
  whole.rect_y = 0;
  whole.rect_width = static_cast<float>(width);
  whole.rect_height = static_cast<float>(height);
  whole.blur_radius = 0;
  return blur_region(whole, width, height);
}

// Owns one reference to a bind group of the cache.
struct CachedGroup {
  Handle<WGPUBindGroup> group;
  explicit CachedGroup(uint64_t id) : group(id == 0 ? nullptr : gfx::lookup_bind_group(id)) {}
};

}  // namespace

struct WebGPURenderInterface::Impl {
  uint64_t draw_pipeline = 0, blur_pipeline = 0, blur_out_pipeline = 0, colour_matrix_pipeline = 0;
  uint64_t shadow_pipeline = 0, shadow_under_pipeline = 0;
  Handle<WGPUBuffer> vertices, indices;
  uint64_t vertex_capacity = 0, index_capacity = 0;
  GpuTexture white;
  std::vector<GpuTexture> textures;
  Handle<WGPUTexture> layer;
  Handle<WGPUTextureView> layer_view;
  Handle<WGPUBindGroup> layer_group;
  uint32_t layer_width = 0, layer_height = 0;
  // Two layer-sized targets the blur passes work between.
  Handle<WGPUTexture> blur_textures[2];
  Handle<WGPUTextureView> blur_views[2];
  uint32_t blur_width = 0, blur_height = 0;
  // A layer-sized target per nesting depth of groups.
  std::vector<Handle<WGPUTexture>> group_textures;
  std::vector<Handle<WGPUTextureView>> group_views;
  uint32_t group_width = 0, group_height = 0;

  bool ready() const;
  void upload(GpuTexture& t, int width, int height, const uint8_t* rgba);
  void ensure_layer(uint32_t width, uint32_t height);
  void ensure_blur_targets(uint32_t width, uint32_t height);
  void ensure_group_targets(size_t count, uint32_t width, uint32_t height);
  static void ensure_buffer(Handle<WGPUBuffer>& buffer, uint64_t& capacity, uint64_t size,
                            WGPUBufferUsage usage);
  // True when the game image was drawn under the list.
  bool draw(const DrawList& list, uint32_t width, uint32_t height, const Viewport& letterbox,
            WGPUTextureView game_image);
};

bool WebGPURenderInterface::Impl::ready() const {
  return draw_pipeline != 0 && gfx::ui_bind_groups::uniform_sampler_layout() != nullptr &&
         gfx::shared_state().uniform_buffer;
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
  ref.sampler = gfx::ui_bind_groups::sampler();
  ref.width = width;
  ref.height = height;
  ref.format = kLayerFormat;
  layer_group.reset(gpu::copy_bind_group(ref));
  layer_width = width;
  layer_height = height;
}

void WebGPURenderInterface::Impl::ensure_blur_targets(uint32_t width, uint32_t height) {
  if (blur_textures[0] && blur_width == width && blur_height == height) return;
  for (int i = 0; i < 2; ++i) {
    WGPUTextureDescriptor d{};
    d.label = str("RmlUi Blur Target");
    d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding;
    d.dimension = WGPUTextureDimension_2D;
    d.size = {width, height, 1};
    d.format = kBlurFormat;
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    blur_textures[i].reset(wgpuDeviceCreateTexture(gpu::device(), &d));
    blur_views[i].reset(wgpuTextureCreateView(blur_textures[i].get(), nullptr));
  }
  blur_width = width;
  blur_height = height;
}

void WebGPURenderInterface::Impl::ensure_group_targets(size_t count, uint32_t width, uint32_t height) {
  if (group_width != width || group_height != height) {
    group_textures.clear();
    group_views.clear();
    group_width = width;
    group_height = height;
  }
  while (group_textures.size() < count) {
    WGPUTextureDescriptor d{};
    d.label = str("RmlUi Group Layer");
    d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding;
    d.dimension = WGPUTextureDimension_2D;
    d.size = {width, height, 1};
    d.format = kLayerFormat;
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    group_textures.emplace_back(wgpuDeviceCreateTexture(gpu::device(), &d));
    group_views.emplace_back(wgpuTextureCreateView(group_textures.back().get(), nullptr));
  }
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

bool WebGPURenderInterface::Impl::draw(const DrawList& list, uint32_t width, uint32_t height,
                                       const Viewport& letterbox, WGPUTextureView game_image) {
  if (!white.texture) {
    const uint8_t white_pixel[4] = {255, 255, 255, 255};
    upload(white, 1, 1, white_pixel);
  }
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
    BlurRegion blur;  // of a backdrop blur
    uint32_t uniform_offset = 0;  // of its first blur pass
    bool underlay = false;        // the game image
    // A group's start or its end (its layer drawn over what lies below,
    // the batch's quad covering the layer).
    enum class Group : uint8_t { none, begin, end } group = Group::none;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Batch> batches;
  const uint32_t underlay_offset = gfx::align_uniform(sizeof(DrawUniforms));
  const uint32_t composite_offset = 2 * underlay_offset;
  const uint32_t blur_offset = 3 * underlay_offset;
  const uint32_t blur_stride = gfx::align_uniform(sizeof(BlurUniforms));
  uint32_t blur_passes = 0;
  const bool underlay = game_image != nullptr && list.has_backdrop() && letterbox.width > 0 && letterbox.height > 0;
  DrawCommand underlay_command;
  if (underlay) {
    const float x0 = letterbox.x, y0 = letterbox.y, x1 = x0 + letterbox.width, y1 = y0 + letterbox.height;
    const qstl::rml::Colour white_colour{255, 255, 255, 255};
    vertices = {{x0, y0, white_colour, 0, 0}, {x1, y0, white_colour, 1, 0}, {x1, y1, white_colour, 1, 1},
                {x0, y1, white_colour, 0, 1}};
    indices = {0, 1, 2, 0, 2, 3};
    Batch b;
    b.index_count = 6;
    b.command = &underlay_command;
    b.underlay = true;
    batches.push_back(b);
  }
  size_t depth = 0, max_depth = 0;
  const DrawCommand group_end{};
  // The end of a group: a quad over the whole layer, or the triangles of
  // its clip mask, sampling the group's layer where they lie.
  const auto end_group = [&](float opacity, const DrawCommand* mask) {
    const float o = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
    const qstl::rml::Colour fade{255, 255, 255, static_cast<uint8_t>(std::lround(o * 255.0f))};
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Batch b;
    b.command = mask != nullptr ? mask : &group_end;
    b.group = Batch::Group::end;
    b.first_index = static_cast<uint32_t>(indices.size());
    b.base_vertex = static_cast<int32_t>(vertices.size());
    if (mask != nullptr && !mask->indices.empty()) {
      const auto n = static_cast<uint32_t>(mask->vertices.size());
      for (size_t i = 0; i + 2 < mask->indices.size(); i += 3) {
        if (mask->indices[i] >= n || mask->indices[i + 1] >= n || mask->indices[i + 2] >= n) continue;
        indices.insert(indices.end(), mask->indices.begin() + static_cast<std::ptrdiff_t>(i),
                       mask->indices.begin() + static_cast<std::ptrdiff_t>(i) + 3);
      }
      for (const Vertex& v : mask->vertices) vertices.push_back({v.x, v.y, fade, v.x / w, v.y / h});
    } else {
      vertices.insert(vertices.end(), {{0, 0, fade, 0, 0}, {w, 0, fade, 1, 0}, {w, h, fade, 1, 1}, {0, h, fade, 0, 1}});
      indices.insert(indices.end(), {0, 1, 2, 0, 2, 3});
    }
    b.index_count = static_cast<uint32_t>(indices.size()) - b.first_index;
    batches.push_back(b);
    --depth;
  };
  for (const DrawCommand& c : list.commands) {
    if (c.kind == DrawCommand::Kind::begin_layer) {
      Batch b;
      b.command = &c;
      b.group = Batch::Group::begin;
      batches.push_back(b);
      max_depth = std::max(max_depth, ++depth);
      continue;
    }
    if (c.kind == DrawCommand::Kind::end_layer) {
      if (depth > 0) end_group(c.opacity, &c);
      continue;
    }
    if (c.kind == DrawCommand::Kind::colour_matrix) {
      // Two passes: the layer through the matrix into a blur target, and
      // back.
      Batch b;
      b.command = &c;
      b.blur = scissor_region(c, width, height);
      if (b.blur.empty()) continue;
      b.uniform_offset = blur_offset + blur_passes * blur_stride;
      blur_passes += 2;
      batches.push_back(b);
      continue;
    }
    if (c.kind == DrawCommand::Kind::drop_shadow) {
      // The silhouette into a blur target, its blur passes (or a copy),
      // the last under the layer.
      Batch b;
      b.command = &c;
      b.blur = scissor_region(c, width, height);
      if (b.blur.empty()) continue;
      b.uniform_offset = blur_offset + blur_passes * blur_stride;
      blur_passes += c.blur_radius > 0 ? 1 + 2 * kBlurRounds : 2;
      batches.push_back(b);
      continue;
    }
    if (c.kind == DrawCommand::Kind::backdrop_blur) {
      Batch b;
      b.command = &c;
      b.blur = blur_region(c, width, height);
      if (b.blur.empty()) continue;
      b.uniform_offset = blur_offset + blur_passes * blur_stride;
      blur_passes += 2 * kBlurRounds;
      batches.push_back(b);
      continue;
    }
    if (c.vertices.empty()) continue;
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
  while (depth > 0) end_group(1.0f, nullptr);

  ensure_layer(width, height);
  if (max_depth > 0) ensure_group_targets(max_depth, width, height);
  // Layer pixels to clip space, y down.
  DrawUniforms u{};
  u.transform[0] = 2.0f / static_cast<float>(width);
  u.transform[5] = -2.0f / static_cast<float>(height);
  u.transform[10] = 1.0f;
  u.transform[12] = -1.0f;
  u.transform[13] = 1.0f;
  u.transform[15] = 1.0f;
  u.params[0] = 1.0f;
  std::vector<uint8_t> window(blur_offset + size_t{blur_passes} * blur_stride);
  std::memcpy(window.data(), &u, sizeof u);
  u.params[0] = 1.0f;
  u.params[1] = 1.0f;  // the game image: filtered and opaque
  std::memcpy(window.data() + underlay_offset, &u, sizeof u);
  u.params[1] = 0.0f;
  u.params[2] = 1.0f;  // a group's layer: premultiplied
  std::memcpy(window.data() + composite_offset, &u, sizeof u);
  for (const Batch& b : batches) {
    if (b.command->kind == DrawCommand::Kind::colour_matrix) {
      BlurUniforms w{};
      w.region[0] = b.blur.x0;
      w.region[1] = b.blur.y0;
      w.region[2] = b.blur.x1;
      w.region[3] = b.blur.y1;
      for (size_t r = 0; r < 4; ++r) {
        for (size_t k = 0; k < 4; ++k) w.spare[r * 4 + k] = b.command->matrix[r * 5 + k];
        w.spare[16 + r] = b.command->matrix[r * 5 + 4];
      }
      std::memcpy(window.data() + b.uniform_offset, &w, sizeof w);
      // The way back: a blur of radius 0 copies.
      w.direction[0] = 1;
      w.radius = 0;
      std::memcpy(window.data() + b.uniform_offset + blur_stride, &w, sizeof w);
      continue;
    }
    if (b.command->kind == DrawCommand::Kind::drop_shadow) {
      const DrawCommand& c = *b.command;
      BlurUniforms w{};
      const auto shift = [](float v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -65536.0f, 65536.0f))) : 0;
      };
      w.direction[0] = shift(c.offset_x);
      w.direction[1] = shift(c.offset_y);
      w.region[0] = b.blur.x0;
      w.region[1] = b.blur.y0;
      w.region[2] = b.blur.x1;
      w.region[3] = b.blur.y1;
      w.spare[0] = c.colour.red / 255.0f;
      w.spare[1] = c.colour.green / 255.0f;
      w.spare[2] = c.colour.blue / 255.0f;
      w.spare[3] = c.colour.alpha / 255.0f;
      std::memcpy(window.data() + b.uniform_offset, &w, sizeof w);
      const int passes = c.blur_radius > 0 ? 2 * kBlurRounds : 1;
      DrawCommand whole = c;
      whole.rect_x = whole.rect_y = 0;
      whole.rect_width = static_cast<float>(width);
      whole.rect_height = static_cast<float>(height);
      w.radius = c.blur_radius > 0 ? blur_region(whole, width, height).radius : 0;
      for (int pass = 0; pass < passes; ++pass) {
        w.direction[0] = pass % 2 == 0 ? 1 : 0;
        w.direction[1] = pass % 2 == 0 ? 0 : 1;
        std::memcpy(window.data() + b.uniform_offset + size_t{blur_stride} * static_cast<size_t>(pass + 1), &w,
                    sizeof w);
      }
      continue;
    }
    if (b.command->kind != DrawCommand::Kind::backdrop_blur) continue;
    for (int pass = 0; pass < 2 * kBlurRounds; ++pass) {
      BlurUniforms w{};
      w.direction[0] = pass % 2 == 0 ? 1 : 0;
      w.direction[1] = pass % 2 == 0 ? 0 : 1;
      w.radius = b.blur.radius;
      w.region[0] = b.blur.x0;
      w.region[1] = b.blur.y0;
      w.region[2] = b.blur.x1;
      w.region[3] = b.blur.y1;
      std::memcpy(window.data() + b.uniform_offset + size_t{blur_stride} * static_cast<size_t>(pass), &w, sizeof w);
    }
  }
  if (window.size() > gfx::kUniformBufferSize) return false;
  wgpuQueueWriteBuffer(gpu::queue(), gfx::shared_state().uniform_buffer.get(), 0, window.data(), window.size());
  const CachedGroup uniform_group(gfx::ui_uniform_sampler_bind_group());
  const CachedGroup blur_group(blur_passes == 0 ? 0 : gfx::ui_uniform_bind_group());
  if (blur_passes > 0) ensure_blur_targets(width, height);
  if (!vertices.empty()) {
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
  Handle<WGPURenderPassEncoder> pass;
  // The layer, and over it the layers of the groups open at this point.
  struct Target {
    WGPUTextureView view;
    bool cleared;
  };
  std::vector<Target> targets{{layer_view.get(), false}};
  // Opens a pass onto the current target that continues what is drawn so
  // far.
  const auto open_layer_pass = [&] {
    bool& cleared = targets.back().cleared;
    WGPURenderPassColorAttachment attachment{};
    attachment.view = targets.back().view;
    attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    attachment.loadOp = cleared ? WGPULoadOp_Load : WGPULoadOp_Clear;
    attachment.storeOp = WGPUStoreOp_Store;
    attachment.clearValue = {0, 0, 0, 0};
    WGPURenderPassDescriptor pd{};
    pd.label = str("RmlUi Render Pass");
    pd.colorAttachmentCount = 1;
    pd.colorAttachments = &attachment;
    pass.reset(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pd));
    cleared = true;
    gfx::detail::forget_pipeline();
    if (vertices.empty() || !uniform_group.group || !gfx::bind_single_pipeline(draw_pipeline, pass.get())) {
      return false;
    }
    const uint32_t offset = 0;
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_group.group.get(), 1, &offset);
    wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, this->vertices.get(), 0,
                                         vertices.size() * sizeof(Vertex));
    wgpuRenderPassEncoderSetIndexBuffer(pass.get(), this->indices.get(), WGPUIndexFormat_Uint32, 0,
                                        indices.size() * sizeof(uint32_t));
    return true;
  };
  const auto close_pass = [&] {
    if (!pass) return;
    wgpuRenderPassEncoderEnd(pass.get());
    pass.reset();
  };
  std::vector<CachedGroup> texture_groups;
  texture_groups.reserve(batches.size() + size_t{blur_passes});
  // One blur: the layer's region through the two blur targets, axis by
  // axis, and the last pass back into the layer.
  const auto blur = [&](const Batch& b) {
    close_pass();
    if (!targets.back().cleared) {
      open_layer_pass();
      close_pass();
    }
    if (!blur_group.group) return;
    const bool recolour = b.command->kind == DrawCommand::Kind::colour_matrix;
    const bool shadow = b.command->kind == DrawCommand::Kind::drop_shadow;
    const int passes = recolour ? 2 : shadow ? (b.command->blur_radius > 0 ? 1 + 2 * kBlurRounds : 2) : 2 * kBlurRounds;
    for (int i = 0; i < passes; ++i) {
      const bool last = i == passes - 1;
      uint64_t pipeline = last ? blur_out_pipeline : blur_pipeline;
      if (i == 0 && recolour) pipeline = colour_matrix_pipeline;
      if (i == 0 && shadow) pipeline = shadow_pipeline;
      if (last && shadow) pipeline = shadow_under_pipeline;
      WGPUTextureView source = i == 0 ? targets.back().view : blur_views[(i + 1) % 2].get();
      WGPURenderPassColorAttachment attachment{};
      attachment.view = last ? targets.back().view : blur_views[i % 2].get();
      attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
      attachment.loadOp = last ? WGPULoadOp_Load : WGPULoadOp_Clear;
      attachment.storeOp = WGPUStoreOp_Store;
      WGPURenderPassDescriptor pd{};
      pd.label = str("RmlUi Blur Pass");
      pd.colorAttachmentCount = 1;
      pd.colorAttachments = &attachment;
      Handle<WGPURenderPassEncoder> blur_pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pd));
      gfx::detail::forget_pipeline();
      texture_groups.emplace_back(gfx::ui_texture_bind_group(source));
      if (texture_groups.back().group &&
          gfx::bind_single_pipeline(pipeline, blur_pass.get())) {
        const uint32_t offset = b.uniform_offset + blur_stride * static_cast<uint32_t>(i);
        wgpuRenderPassEncoderSetBindGroup(blur_pass.get(), 0, blur_group.group.get(), 1, &offset);
        wgpuRenderPassEncoderSetBindGroup(blur_pass.get(), 1, texture_groups.back().group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetScissorRect(blur_pass.get(), static_cast<uint32_t>(b.blur.x0),
                                            static_cast<uint32_t>(b.blur.y0),
                                            static_cast<uint32_t>(b.blur.x1 - b.blur.x0),
                                            static_cast<uint32_t>(b.blur.y1 - b.blur.y0));
        wgpuRenderPassEncoderDraw(blur_pass.get(), 3, 1, 0, 0);
      }
      wgpuRenderPassEncoderEnd(blur_pass.get());
    }
  };
  bool drawable = false;
  for (const Batch& b : batches) {
    const DrawCommand& c = *b.command;
    if (c.kind == DrawCommand::Kind::backdrop_blur || c.kind == DrawCommand::Kind::colour_matrix ||
        c.kind == DrawCommand::Kind::drop_shadow) {
      blur(b);
      continue;
    }
    if (b.group == Batch::Group::begin) {
      close_pass();
      targets.push_back({group_views[targets.size() - 1].get(), false});
      continue;
    }
    if (b.group == Batch::Group::end) {
      close_pass();
      const Target group = targets.back();
      targets.pop_back();
      if (!group.cleared) continue;  // nothing was drawn in it
      if (!(drawable = open_layer_pass())) continue;
      texture_groups.emplace_back(gfx::ui_texture_bind_group(group.view));
      if (!texture_groups.back().group || b.index_count == 0) continue;
      const DrawCommand& m = *b.command;
      int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
      if (m.scissor.enabled) {
        x0 = std::max<int64_t>(x0, m.scissor.x);
        y0 = std::max<int64_t>(y0, m.scissor.y);
        x1 = std::min<int64_t>(x1, int64_t{m.scissor.x} + m.scissor.width);
        y1 = std::min<int64_t>(y1, int64_t{m.scissor.y} + m.scissor.height);
      }
      if (x1 <= x0 || y1 <= y0) continue;
      wgpuRenderPassEncoderSetScissorRect(pass.get(), static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                                          static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0));
      wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_group.group.get(), 1, &composite_offset);
      wgpuRenderPassEncoderSetBindGroup(pass.get(), 1, texture_groups.back().group.get(), 0, nullptr);
      wgpuRenderPassEncoderDrawIndexed(pass.get(), b.index_count, 1, b.first_index, b.base_vertex, 0);
      const uint32_t offset = 0;
      wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_group.group.get(), 1, &offset);
      continue;
    }
    if (!pass) drawable = open_layer_pass();
    if (!drawable) continue;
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
        textures[static_cast<size_t>(c.texture)].view) {
      t = &textures[static_cast<size_t>(c.texture)];
    }
    texture_groups.emplace_back(gfx::ui_texture_bind_group(b.underlay ? game_image : t->view.get()));
    if (!texture_groups.back().group) continue;
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 1, texture_groups.back().group.get(), 0, nullptr);
    if (b.underlay) {
      wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_group.group.get(), 1, &underlay_offset);
    }
    wgpuRenderPassEncoderDrawIndexed(pass.get(), b.index_count, 1, b.first_index, b.base_vertex, 0);
    if (b.underlay) {
      const uint32_t offset = 0;
      wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_group.group.get(), 1, &offset);
    }
  }
  if (!targets.front().cleared) open_layer_pass();
  close_pass();
  Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  return underlay;
}

WebGPURenderInterface::WebGPURenderInterface() : impl_(std::make_unique<Impl>()) { install_pipeline_builder(); }

WebGPURenderInterface::~WebGPURenderInterface() {
  if (gpu::device() == nullptr) return;
  // The objects go where they were used.
  gpu::run_on_render_worker([this] { impl_.reset(); });
}

Layer WebGPURenderInterface::render(const DrawList& list, uint32_t width, uint32_t height,
                                    const Viewport& letterbox, const gpu::RenderTargetRef& game_image) {
  if (gpu::device() == nullptr || width == 0 || height == 0) return {};
  bool any = false;
  for (const DrawCommand& c : list.commands) {
    any = any || (c.kind == DrawCommand::Kind::triangles && !c.indices.empty());
  }
  any = any || (list.has_backdrop() && game_image.view != nullptr);
  if (!any) return {};
  // Resolved before the render worker's task: the build takes the device
  // lock, which the task holds.
  if (impl_->draw_pipeline == 0) {
    PipelineConfig config;
    config.color_format = kLayerFormat;
    impl_->draw_pipeline = resolve_ui_pipeline(config);
  }
  const bool blurs = std::any_of(list.commands.begin(), list.commands.end(), [](const DrawCommand& c) {
    return c.kind == DrawCommand::Kind::backdrop_blur || c.kind == DrawCommand::Kind::colour_matrix ||
           c.kind == DrawCommand::Kind::drop_shadow;
  });
  if (impl_->blur_pipeline == 0 && blurs) {
    PipelineConfig config;
    config.program = kProgramBlur;
    config.blend = kBlendReplace;
    config.color_format = kBlurFormat;
    impl_->blur_pipeline = resolve_ui_pipeline(config);
    config.color_format = kLayerFormat;
    impl_->blur_out_pipeline = resolve_ui_pipeline(config);
    config.program = kProgramColourMatrix;
    config.color_format = kBlurFormat;
    impl_->colour_matrix_pipeline = resolve_ui_pipeline(config);
    config.program = kProgramShadow;
    impl_->shadow_pipeline = resolve_ui_pipeline(config);
    config.program = kProgramBlur;
    config.blend = kBlendUnder;
    config.color_format = kLayerFormat;
    impl_->shadow_under_pipeline = resolve_ui_pipeline(config);
  }
  Layer out;
  gpu::run_on_render_worker([&] {
    if (!impl_->ready()) return;
    const bool complete = impl_->draw(list, width, height, letterbox, game_image.view);
    if (impl_->layer_group) {
      wgpuBindGroupAddRef(impl_->layer_group.get());
      out.bind_group = impl_->layer_group.get();
      out.overlay = !complete;
    }
  });
  return out;
}

WGPUTextureImpl* WebGPURenderInterface::layer_texture() const { return impl_ ? impl_->layer.get() : nullptr; }

}  // namespace vesper::rmlui
