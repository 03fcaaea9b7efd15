// The UI layer's WebGPU back end: the draw list recorded as the layer's
// passes into the frame (straight-alpha vertex colours times the texel
// under the coordinate, or times a gradient worked out at each pixel,
// written premultiplied and blended source-over), with the UI pipeline
// family chosen as the list needs it. Textures and targets are in
// render_targets.cpp, the uniform windows of effect passes in
// render_effects.cpp.
//
// Everything goes through the frame being recorded: the list's vertices,
// indices and uniform blocks are pushed into the frame's data areas (each
// draw binds its block at the offset the push returned), changed textures
// are staged as texture uploads, and the layer, blur and group passes are
// recorded passes whose draws the render worker encodes with draw_ui_batch.
// So the layer is drawn in the frame's own command buffer, after the game's
// passes and before the present samples it.
#include "vesper/ui/rml_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/pass/recorder_state.h"
#include "gfx/pipeline/ui_pipelines.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/ui_bind_groups.h"
#include "ui/rml/render_interface.h"
#include "ui/rml/ui_pipeline.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::rmlui {
namespace {

using gpu::Handle;
using qstl::rml::DrawCommand;
using qstl::rml::DrawList;
using qstl::rml::Vertex;

// What one Draw of the layer records: its pipeline, bind groups (by id)
// and uniform offset, and either an indexed range of the frame's shared
// vertex and index buffers or one triangle over the target (the blur and
// filter passes).
struct UiDraw {
  uint64_t pipeline = 0;
  uint64_t uniform_group = 0;  // group 0, dynamic offset below
  uint64_t texture_group = 0;  // group 1
  uint32_t uniform_offset = 0;
  uint32_t vertex_offset = 0, vertex_size = 0;
  uint32_t index_offset = 0, index_size = 0;
  uint32_t first_index = 0, index_count = 0;
  int32_t base_vertex = 0;
  uint32_t whole_target = 0;
};
static_assert(sizeof(UiDraw) <= gfx::detail::kDrawData);

}  // namespace

void draw_ui_batch(const uint8_t* data, WGPURenderPassEncoder pass, const gfx::detail::RenderPass&) {
  UiDraw d;
  std::memcpy(&d, data, sizeof d);
  if (!gfx::bind_single_pipeline(d.pipeline, pass)) return;
  const Handle<WGPUBindGroup> uniforms(d.uniform_group == 0 ? nullptr : gfx::lookup_bind_group(d.uniform_group));
  const Handle<WGPUBindGroup> texture(d.texture_group == 0 ? nullptr : gfx::lookup_bind_group(d.texture_group));
  if (!uniforms || !texture) return;
  wgpuRenderPassEncoderSetBindGroup(pass, 0, uniforms.get(), 1, &d.uniform_offset);
  wgpuRenderPassEncoderSetBindGroup(pass, 1, texture.get(), 0, nullptr);
  if (d.whole_target != 0) {
    wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
    return;
  }
  const gfx::SharedState& shared = gfx::shared_state();
  wgpuRenderPassEncoderSetVertexBuffer(pass, 0, shared.vertex_buffer.get(), d.vertex_offset, d.vertex_size);
  wgpuRenderPassEncoderSetIndexBuffer(pass, shared.index_buffer.get(), WGPUIndexFormat_Uint32, d.index_offset,
                                      d.index_size);
  wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, 1, d.first_index, d.base_vertex, 0);
}

bool WebGPURenderInterface::Impl::holds(const DrawList& list, uint32_t width, uint32_t height,
                                        const Viewport& letterbox) const {
  if (!recorded_valid || !layer_group || list.has_backdrop() || recorded_width != width ||
      recorded_height != height || !(recorded_letterbox == letterbox) || textures.size() != list.textures.size() ||
      !(recorded == list.commands)) {
    return false;
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    const qstl::rml::Texture& t = list.textures[i];
    if (t.width != textures[i].width || t.height != textures[i].height || !(t.rgba == textures[i].rgba)) return false;
  }
  return true;
}

bool WebGPURenderInterface::Impl::record(const DrawList& list, uint32_t width, uint32_t height,
                                         const Viewport& letterbox, WGPUTextureView game_image,
                                         bool& complete) {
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
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Batch> batches;
  std::vector<GradientUniforms> gradients;
  size_t blur_passes = 0;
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
      b.first_window = blur_passes;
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
      b.first_window = blur_passes;
      blur_passes += c.blur_radius > 0 ? 1 + 2 * kBlurRounds : 2;
      batches.push_back(b);
      continue;
    }
    if (c.kind == DrawCommand::Kind::backdrop_blur) {
      Batch b;
      b.command = &c;
      b.blur = blur_region(c, width, height);
      if (b.blur.empty()) continue;
      b.first_window = blur_passes;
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
    if (!c.gradient.empty()) {
      std::vector<GradientUniforms> draws = gradient_windows(c, width, height);
      b.first_window = gradients.size();
      b.gradient_draws = draws.size();
      gradients.insert(gradients.end(), draws.begin(), draws.end());
    }
    vertices.insert(vertices.end(), c.vertices.begin(), c.vertices.end());
    batches.push_back(b);
  }
  while (depth > 0) end_group(1.0f, nullptr);

  ensure_layer(width, height);
  if (max_depth > 0) ensure_group_targets(max_depth, width, height);
  if (blur_passes > 0) ensure_blur_targets(width, height);
  // Layer pixels to clip space, y down.
  DrawUniforms u{};
  u.transform[0] = 2.0f / static_cast<float>(width);
  u.transform[5] = -2.0f / static_cast<float>(height);
  u.transform[10] = 1.0f;
  u.transform[12] = -1.0f;
  u.transform[13] = 1.0f;
  u.transform[15] = 1.0f;
  u.params[0] = 1.0f;
  const gfx::Range draw_block = gfx::detail::push_uniform(&u, sizeof u);
  u.params[1] = 1.0f;  // the game image: filtered and opaque
  const gfx::Range underlay_block = gfx::detail::push_uniform(&u, sizeof u);
  u.params[1] = 0.0f;
  u.params[2] = 1.0f;  // a group's layer: premultiplied
  const gfx::Range composite_block = gfx::detail::push_uniform(&u, sizeof u);
  const std::vector<BlurUniforms> windows = blur_windows(batches, blur_passes, width, height);
  std::vector<uint32_t> window_offsets;
  window_offsets.reserve(windows.size());
  for (const BlurUniforms& w : windows) window_offsets.push_back(gfx::detail::push_uniform(&w, sizeof w).offset);
  std::vector<uint32_t> gradient_offsets;
  gradient_offsets.reserve(gradients.size());
  for (const GradientUniforms& w : gradients) gradient_offsets.push_back(gfx::detail::push_uniform(&w, sizeof w).offset);
  gfx::Range vertex_range, index_range;
  if (!vertices.empty()) {
    vertex_range = gfx::detail::push_verts(vertices.data(), vertices.size() * sizeof(Vertex), 4);
    index_range = gfx::detail::push_indices(indices.data(), indices.size() * sizeof(uint32_t), 4);
  }
  // A full data area leaves the layer out of this frame rather than
  // drawing another draw's bytes.
  if (gfx::detail::frame_data_overflowed() || draw_block.size == 0) return false;
  const uint64_t uniform_group = gfx::ui_uniform_sampler_bind_group();
  const uint64_t blur_group = blur_passes == 0 && gradients.empty() ? 0 : gfx::ui_uniform_bind_group();

  // The layer, and over it the layers of the groups open at this point.
  struct Target {
    gfx::TextureRef texture;
    bool cleared;
  };
  std::vector<Target> targets{{layer, false}};
  bool open = false;
  // Opens a pass onto the current target that continues what is drawn so
  // far; false when its draws cannot be made.
  const auto open_layer_pass = [&] {
    Target& target = targets.back();
    gfx::PassTarget pass;
    pass.label = "RmlUi Render Pass";
    pass.color_view = target.texture->view;
    pass.color_format = kLayerFormat;
    pass.size = {width, height, 1};
    pass.color_load_op = target.cleared ? WGPULoadOp_Load : WGPULoadOp_Clear;
    gfx::begin_pass(pass);
    target.cleared = true;
    open = true;
    return !vertices.empty() && uniform_group != 0;
  };
  const auto close_pass = [&] {
    if (!open) return;
    gfx::end_pass();
    open = false;
  };
  const auto scissor_to = [&](const DrawCommand& c) {
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (c.scissor.enabled) {
      x0 = std::max<int64_t>(x0, c.scissor.x);
      y0 = std::max<int64_t>(y0, c.scissor.y);
      x1 = std::min<int64_t>(x1, int64_t{c.scissor.x} + c.scissor.width);
      y1 = std::min<int64_t>(y1, int64_t{c.scissor.y} + c.scissor.height);
    }
    if (x1 <= x0 || y1 <= y0) return false;
    gfx::record_scissor(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(x1 - x0),
                        static_cast<uint32_t>(y1 - y0));
    return true;
  };
  // An indexed draw of a batch's triangles with a uniform block and a
  // texture.
  const auto draw_batch = [&](const Batch& b, uint32_t uniform_offset, WGPUTextureView view,
                              uint64_t pipeline = 0, uint64_t group = 0) {
    UiDraw d;
    d.pipeline = pipeline != 0 ? pipeline : draw_pipeline;
    d.uniform_group = group != 0 ? group : uniform_group;
    d.uniform_offset = uniform_offset;
    d.texture_group = gfx::ui_texture_bind_group(view);
    if (d.texture_group == 0) return;
    d.vertex_offset = vertex_range.offset;
    d.vertex_size = vertex_range.size;
    d.index_offset = index_range.offset;
    d.index_size = index_range.size;
    d.first_index = b.first_index;
    d.index_count = b.index_count;
    d.base_vertex = b.base_vertex;
    gfx::push_ui_draw(&d, sizeof d);
  };
  // One blur: the layer's region through the two blur targets, axis by
  // axis, and the last pass back into the layer.
  const auto blur = [&](const Batch& b) {
    close_pass();
    if (!targets.back().cleared) {
      open_layer_pass();
      close_pass();
    }
    if (blur_group == 0) return;
    const bool recolour = b.command->kind == DrawCommand::Kind::colour_matrix;
    const bool shadow = b.command->kind == DrawCommand::Kind::drop_shadow;
    const int passes = recolour ? 2 : shadow ? (b.command->blur_radius > 0 ? 1 + 2 * kBlurRounds : 2) : 2 * kBlurRounds;
    for (int i = 0; i < passes; ++i) {
      const bool last = i == passes - 1;
      uint64_t pipeline = last ? blur_out_pipeline : blur_pipeline;
      if (i == 0 && recolour) pipeline = colour_matrix_pipeline;
      if (i == 0 && shadow) pipeline = shadow_pipeline;
      if (last && shadow) pipeline = shadow_under_pipeline;
      const gfx::TextureRef& source = i == 0 ? targets.back().texture : blur_targets[(i + 1) % 2];
      gfx::PassTarget pass;
      pass.label = "RmlUi Blur Pass";
      pass.color_view = last ? targets.back().texture->view : blur_targets[i % 2]->view;
      pass.color_format = last ? kLayerFormat : kBlurFormat;
      pass.size = {width, height, 1};
      pass.color_load_op = last ? WGPULoadOp_Load : WGPULoadOp_Clear;
      gfx::begin_pass(pass);
      UiDraw d;
      d.pipeline = pipeline;
      d.uniform_group = blur_group;
      d.uniform_offset = window_offsets[b.first_window + static_cast<size_t>(i)];
      d.texture_group = gfx::ui_texture_bind_group(source->view);
      d.whole_target = 1;
      if (d.texture_group != 0) {
        gfx::record_scissor(static_cast<uint32_t>(b.blur.x0), static_cast<uint32_t>(b.blur.y0),
                            static_cast<uint32_t>(b.blur.x1 - b.blur.x0), static_cast<uint32_t>(b.blur.y1 - b.blur.y0));
        gfx::push_ui_draw(&d, sizeof d);
      }
      gfx::end_pass();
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
      targets.push_back({group_targets[targets.size() - 1], false});
      continue;
    }
    if (b.group == Batch::Group::end) {
      close_pass();
      const Target group = targets.back();
      targets.pop_back();
      if (!group.cleared) continue;  // nothing was drawn in it
      if (!(drawable = open_layer_pass())) continue;
      if (b.index_count == 0 || !scissor_to(c)) continue;
      draw_batch(b, composite_block.offset, group.texture->view);
      continue;
    }
    if (!open) drawable = open_layer_pass();
    if (!drawable || !scissor_to(c)) continue;
    const GpuTexture* t = &white;
    if (c.texture >= 0 && static_cast<size_t>(c.texture) < textures.size() &&
        textures[static_cast<size_t>(c.texture)].texture) {
      t = &textures[static_cast<size_t>(c.texture)];
    }
    if (b.gradient_draws > 0) {
      // The gradient takes the place of the texture.
      if (gradient_pipeline == 0 || blur_group == 0) continue;
      for (size_t k = 0; k < b.gradient_draws; ++k) {
        draw_batch(b, gradient_offsets[b.first_window + k], white.texture->view, gradient_pipeline, blur_group);
      }
    } else if (b.underlay) {
      draw_batch(b, underlay_block.offset, game_image);
    } else {
      draw_batch(b, draw_block.offset, t->texture->view);
    }
  }
  if (!targets.front().cleared) open_layer_pass();
  close_pass();
  complete = underlay;
  return true;
}

WebGPURenderInterface::WebGPURenderInterface() : impl_(std::make_unique<Impl>()) { install_pipeline_builder(); }

WebGPURenderInterface::~WebGPURenderInterface() {
  if (gpu::device() == nullptr) return;
  // The objects go where they were used.
  gpu::run_on_render_worker([this] { impl_.reset(); });
}

Layer WebGPURenderInterface::render(const DrawList& list, uint32_t width, uint32_t height,
                                    const Viewport& letterbox, const gpu::RenderTargetRef& game_image) {
  // The layer is recorded into the frame: outside one there is nothing to
  // record into.
  if (gpu::device() == nullptr || width == 0 || height == 0 || gfx::detail::current_packet() == nullptr) return {};
  bool any = false;
  for (const DrawCommand& c : list.commands) {
    any = any || (c.kind == DrawCommand::Kind::triangles && !c.indices.empty());
  }
  any = any || (list.has_backdrop() && game_image.view != nullptr);
  if (!any) return {};
  if (impl_->draw_pipeline == 0) {
    PipelineConfig config;
    config.color_format = kLayerFormat;
    impl_->draw_pipeline = gfx::resolve_ui_pipeline(config);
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
    impl_->blur_pipeline = gfx::resolve_ui_pipeline(config);
    config.color_format = kLayerFormat;
    impl_->blur_out_pipeline = gfx::resolve_ui_pipeline(config);
    config.program = kProgramColourMatrix;
    config.color_format = kBlurFormat;
    impl_->colour_matrix_pipeline = gfx::resolve_ui_pipeline(config);
    config.program = kProgramShadow;
    impl_->shadow_pipeline = gfx::resolve_ui_pipeline(config);
    config.program = kProgramBlur;
    config.blend = kBlendUnder;
    config.color_format = kLayerFormat;
    impl_->shadow_under_pipeline = gfx::resolve_ui_pipeline(config);
  }
  const bool gradient = std::any_of(list.commands.begin(), list.commands.end(),
                                    [](const DrawCommand& c) { return !c.gradient.empty(); });
  if (impl_->gradient_pipeline == 0 && gradient) {
    PipelineConfig config;
    config.program = kProgramGradient;
    config.color_format = kLayerFormat;
    impl_->gradient_pipeline = gfx::resolve_ui_pipeline(config);
  }
  if (!impl_->ready()) return {};
  Impl& d = *impl_;
  bool complete = false;
  if (!d.holds(list, width, height, letterbox)) {
    d.recorded_valid = false;
    if (!d.record(list, width, height, letterbox, game_image.view, complete) || !d.layer_group) return {};
    if (!list.has_backdrop()) {
      d.recorded = list.commands;
      d.recorded_valid = true;
      d.recorded_width = width;
      d.recorded_height = height;
      d.recorded_letterbox = letterbox;
    }
  }
  wgpuBindGroupAddRef(d.layer_group.get());
  return {d.layer_group.get(), !complete};
}

WGPUTextureImpl* WebGPURenderInterface::layer_texture() const {
  return impl_ && impl_->layer ? impl_->layer->texture : nullptr;
}

}  // namespace vesper::rmlui
