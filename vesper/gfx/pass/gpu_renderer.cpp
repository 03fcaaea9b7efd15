// The renderer back end behind the command processor: the pass recorder,
// the frame core's data areas and the pipeline layer; and the VX draw
// function the render worker runs for each recorded VX draw.
#include <cstring>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/pass/depth_peek.h"
#include "gfx/pass/encode.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/renderer.h"
#include "gfx/shader/uniform_info.h"
#include "gfx/shader/uniform_writer.h"
#include "gfx/texture/bind_group_cache.h"
#include "vesper/gpu/gpu.h"
#include "vx/state.h"

namespace vesper::gfx {
namespace {


// Forwards most calls to the free functions of the recorder and the frame core, turning buffer
// ranges into packed 64-bit values on the way. Its own state is the uniform layout, the shader
// configuration and a scratch block, which carry over from build_binding_layout to
// build_vx_uniform.
class GpuRenderer final : public Renderer {
 public:
  uint64_t push_verts(const void* data, size_t size, uint32_t alignment) override {
    return detail::push_verts(data, size, alignment).packed();
  }
  uint64_t push_indices(const void* data, size_t size, uint32_t alignment) override {
    return detail::push_indices(data, size, alignment).packed();
  }
  uint64_t push_storage(const void* data, size_t size) override {
    return detail::push_storage(data, size).packed();
  }
  uint64_t push_uniform(const void* data, size_t size) override {
    return detail::push_uniform(data, size).packed();
  }
  vx::cmd::DrawRecord* last_vx_draw() override { return gfx::last_vx_draw(); }
  void push_vx_draw(const vx::cmd::DrawRecord& draw) override { gfx::push_vx_draw(draw); }
  void count_merged_draw() override { gfx::count_merged_draw(); }
  uint64_t current_render_target_layout() override {
    return gfx::current_render_target_layout().hash;
  }
  void current_target_size(uint32_t& width, uint32_t& height) override {
    const TextureSize size = gfx::current_target_size();
    width = size.width;
    height = size.height;
  }
  bool offscreen_active() override { return detail::offscreen_recording(); }

  void populate_pipeline_config(vx::PipelineConfig& config, uint32_t primitive,
                                uint32_t vertex_format) override {
    vx::populate_pipeline_config(config, primitive, vertex_format);
  }
  // Also stores the uniform layout and shader configuration in members. build_vx_uniform reads
  // those, so this must have run for the same configuration before it.
  BindingLayout build_binding_layout(const vx::PipelineConfig& config) override {
    shader::build_uniform_info(uniform_info_, config.shader, shared_state().uniform_alignment);
    shader_config_ = config.shader;
    BindingLayout layout;
    layout.uniform_size = uniform_info_.uniformSize;
    // A map counts as used whether it is sampled directly or through an indirect lookup: 0b0101
    // and 0b0010 combine to 0b0111.
    layout.texture_maps = uniform_info_.usedTexMaps | uniform_info_.indTexMaps;
    layout.uniform_info = uniform_info_;
    return layout;
  }
  // The binding layout is ignored. The request depends on the configuration and the targets of the
  // current pass, so it has to be made while the pass that will receive the draw is current.
  uint64_t resolve_vx_pipeline(const vx::PipelineConfig& config, const BindingLayout&) override {
    return request_pipeline(config, gfx::current_render_target_layout());
  }
  uint64_t build_vx_uniform(const BindingLayout& layout) override {
    shader::write_uniform_data(uniform_info_, shader_config_, block_);
    // Brings the block to exactly the size announced in the layout, with zeros in any bytes added,
    // so the pushed range matches what the binding expects.
    block_.resize(layout.uniform_size, 0);
    return detail::push_uniform(block_.data(), block_.size()).packed();
  }

  void set_viewport(const float viewport[6]) override {
    record_viewport(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  }
  void set_scissor(const int32_t scissor[4]) override {
    // Negative values become 0; a plain cast would turn -1 into 4294967295.
    auto u = [](int32_t v) { return v < 0 ? 0u : static_cast<uint32_t>(v); };
    record_scissor(u(scissor[0]), u(scissor[1]), u(scissor[2]), u(scissor[3]));
  }
  // Debug labels are hooks with nothing behind them in this configuration.
  void push_debug_group(std::string_view) override {}
  void pop_debug_group() override {}
  void insert_debug_marker(std::string_view) override {}
  void request_depth_peek() override { gfx::request_depth_peek(); }
  std::optional<std::string> begin_offscreen(uint32_t width, uint32_t height) override {
    gfx::begin_offscreen(width, height);
    return std::nullopt;
  }
  std::optional<std::string> end_offscreen() override {
    gfx::end_offscreen();
    return std::nullopt;
  }
  void record_efb_copy(const EfbCopy& copy) override { gfx::record_efb_copy(copy); }

  void record_texture_upload(const TextureUpload& upload) override {
    if (detail::current_packet() != nullptr) {
      gfx::record_texture_upload(upload.data, upload.bytes_per_row, upload.rows, upload.texture,
                                 upload.mip_level, upload.extent);
      return;
    }
    // Outside a frame: straight to the queue.
    write_texture_upload_now(upload);
  }

 private:
  std::vector<uint8_t> block_;
  shader::UniformInfo uniform_info_;
  vx::ShaderConfig shader_config_{};
};

}  // namespace

namespace detail {

Renderer& gpu_renderer() {
  static auto* r = new GpuRenderer;  // used until exit
  return *r;
}

// Called by encode_pass_commands with the bytes push_vx_draw stored. It resolves the pipelines
// first and gives up before touching the pass if they are not ready, then sets the per-draw state
// and issues the draw.
void draw_vx(const uint8_t* data, WGPURenderPassEncoder pass, const RenderPass&) {
  vx::cmd::DrawRecord draw;
  std::memcpy(&draw, data, sizeof draw);
  CompiledPipeline pipelines;
  // Still compiling (or failed): not drawn this time.
  if (!try_get_pipeline(draw.pipeline, pipelines)) return;
  const SharedState& shared = shared_state();
  // Vertex start, matrix index, fog-range table and array-offset block.
  wgpuRenderPassEncoderSetImmediateData(pass, 0, draw.storage.data(), 4 * sizeof(uint32_t));
  // One bind group serves all VX draws; the dynamic offset selects this draw's uniform block, so
  // no group has to be built per draw.
  const uint32_t uniform_offset = vx::cmd::range_offset(draw.uniform_range);
  wgpuRenderPassEncoderSetBindGroup(pass, 1, shared.uniform_bind_group.get(), 1, &uniform_offset);
  // With 0, group 2 is left as it was last bound.
  if (draw.bind_group != 0) {
    const gpu::Handle<WGPUBindGroup> textures(lookup_bind_group(draw.bind_group));
    if (!textures) return;  // pruned: drawing with the wrong textures is worse
    wgpuRenderPassEncoderSetBindGroup(pass, 2, textures.get(), 0, nullptr);
  }
  if (draw.index_count != 0) {
    // Binding from the draw's own range makes its first index number 0, which is why the indexed
    // draw below passes zero as first index.
    wgpuRenderPassEncoderSetIndexBuffer(pass, shared.index_buffer.get(), WGPUIndexFormat_Uint16,
                                        vx::cmd::range_offset(draw.index_range),
                                        vx::cmd::range_size(draw.index_range));
  }
  // A negative dst_alpha leaves the blend constant unchanged. Otherwise it is scaled from 0..255,
  // so 128 gives about 0.502.
  if (draw.dst_alpha >= 0) {
    const WGPUColor constant{0.0, 0.0, 0.0, static_cast<double>(draw.dst_alpha) / 255.0};
    wgpuRenderPassEncoderSetBlendConstant(pass, &constant);
  }
  auto issue = [&] {
    if (draw.index_count != 0) {
      wgpuRenderPassEncoderDrawIndexed(pass, draw.index_count, draw.instance_count, 0, 0, 0);
    } else {
      wgpuRenderPassEncoderDraw(pass, draw.vertex_count, draw.instance_count, 0, 0);
    }
  };
  // The same geometry is issued twice with identical bindings, the prepass before the main
  // pipeline. Both go through the cache, so a run of draws sharing one pipeline sets it once.
  if (pipelines.prepass) {
    set_pipeline_cached(pipelines.prepass.get(), pass);
    issue();
  }
  set_pipeline_cached(pipelines.main.get(), pass);
  issue();
}

}  // namespace detail
}  // namespace vesper::gfx
