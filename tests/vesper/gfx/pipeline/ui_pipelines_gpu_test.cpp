// The UI pipeline family and single-pipeline binding on lavapipe: a UI key
// builds once whatever the layout, a key of another version builds
// nothing, its cache row (first frame 0) is loaded again by a start that
// has no UI builder and builds once a builder is installed later; a built
// pipeline binds and draws, an unknown one does not, and one with an alpha
// prepass is refused.
#include "gfx/pipeline/ui_pipelines.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pipeline/pipelines.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gpu/gpu_fixture.h"

namespace vesper::gfx {
namespace {

constexpr const char* kShader = R"(
@vertex fn vs_main(@builtin(vertex_index) i: u32) -> @builtin(position) vec4f {
  let xy = array(vec2f(-1.0, -1.0), vec2f(3.0, -1.0), vec2f(-1.0, 3.0));
  return vec4f(xy[i], 0.0, 1.0);
}
@fragment fn fs_main() -> @location(0) vec4f { return vec4f(0.0, 1.0, 0.0, 1.0); }
)";

// A full-screen green triangle for an RGBA8 target.
WGPURenderPipeline green_pipeline() {
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = {kShader, WGPU_STRLEN};
  WGPUShaderModuleDescriptor module_descriptor{};
  module_descriptor.nextInChain = &wgsl.chain;
  gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(gpu::device(), &module_descriptor));
  WGPUColorTargetState target{};
  target.format = WGPUTextureFormat_RGBA8Unorm;
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = {"fs_main", WGPU_STRLEN};
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor d{};
  d.vertex.module = module.get();
  d.vertex.entryPoint = {"vs_main", WGPU_STRLEN};
  d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  d.multisample.count = 1;
  d.multisample.mask = 0xFFFFFFFF;
  d.fragment = &fragment;
  return wgpuDeviceCreateRenderPipeline(gpu::device(), &d);
}

std::array<uint8_t, kUiPipelineConfigSize> ui_key(uint32_t version, uint8_t tag) {
  std::array<uint8_t, kUiPipelineConfigSize> key{};
  std::memcpy(key.data(), &version, 4);
  key[4] = tag;
  return key;
}

// Rows of the current UI version in the cache file, with their first
// frames summed.
std::pair<int64_t, int64_t> ui_rows(const std::filesystem::path& db) {
  sqlite3* handle = nullptr;
  std::pair<int64_t, int64_t> out{-1, -1};
  if (sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT COUNT(*), TOTAL(first_frame_used) FROM pipeline_cache WHERE type = 2 AND config_version = 3",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      out = {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return out;
}

class UiPipelinesGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gpu::state().keep_validation = true;
    start();
  }
  void TearDown() override {
    set_ui_pipeline_builder(nullptr);
    vesper::shutdown();
    gpu::state().keep_validation = false;
  }
  void start() {
    config_ = test::vulkan_config();
    config_path_ = dir_.path().string();
    config_.configPath = config_path_.c_str();
    config_.resourcePath = config_path_.c_str();
    test::initialize_vulkan(config_);
    ASSERT_NE(gpu::device(), nullptr);
  }
  void install_green(std::atomic<int>& builds) {
    set_ui_pipeline_builder([&builds](const uint8_t*, const RenderTargetLayout&) {
      ++builds;
      return green_pipeline();
    });
  }
  // Encodes one pass over an RGBA8 texture that binds `id` and draws when
  // it is bound; the pixels and whether it was.
  std::pair<test::Image, bool> draw_with(uint64_t id) {
    test::Image out{4, 4, {}};
    bool bound = false;
    gpu::run_on_render_worker([&] {
      WGPUTextureDescriptor t{};
      t.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
      t.dimension = WGPUTextureDimension_2D;
      t.size = {4, 4, 1};
      t.format = WGPUTextureFormat_RGBA8Unorm;
      t.mipLevelCount = 1;
      t.sampleCount = 1;
      gpu::Handle<WGPUTexture> texture(wgpuDeviceCreateTexture(gpu::device(), &t));
      gpu::Handle<WGPUTextureView> view(wgpuTextureCreateView(texture.get(), nullptr));
      gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
      WGPURenderPassColorAttachment color{};
      color.view = view.get();
      color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
      color.loadOp = WGPULoadOp_Clear;
      color.storeOp = WGPUStoreOp_Store;
      color.clearValue = {1.0, 0.0, 0.0, 1.0};
      WGPURenderPassDescriptor p{};
      p.colorAttachmentCount = 1;
      p.colorAttachments = &color;
      WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder.get(), &p);
      bound = bind_single_pipeline(id, pass);
      if (bound) wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
      wgpuRenderPassEncoderEnd(pass);
      wgpuRenderPassEncoderRelease(pass);
      ASSERT_TRUE(test::read_back_rows(encoder.get(), texture.get(), 0, out));
    });
    return {out, bound};
  }

  test_support::ScratchDir dir_{"ui-pipelines"};
  std::string config_path_;
  VesperConfig config_{};
};

TEST_F(UiPipelinesGpu, KeysBuildOnceByRecordAndSurviveAStartWithoutBuilder) {
  std::atomic<int> builds{0};
  install_green(builds);
  const auto key = ui_key(kUiPipelineConfigVersion, 1);
  RenderTargetLayout other = scene_render_target_layout();
  other.sample_count = 4;
  other.hash = hash_render_target_layout(other);
  const uint64_t id = request_ui_pipeline(key.data(), scene_render_target_layout());
  EXPECT_EQ(id, pipeline_config_hash(ShaderType::RmlUi, key.data(), key.size()));
  EXPECT_EQ(request_ui_pipeline(key.data(), other), id);
  EXPECT_EQ(builds.load(), 1);
  CompiledPipeline built;
  ASSERT_TRUE(try_get_pipeline(id, built));
  EXPECT_FALSE(built.prepass);

  // Another version reaches no builder and never becomes ready.
  const auto old = ui_key(2, 1);
  EXPECT_FALSE(try_get_pipeline(request_ui_pipeline(old.data(), other), built));
  EXPECT_EQ(builds.load(), 1);

  set_ui_pipeline_builder(nullptr);
  vesper::shutdown();
  EXPECT_EQ(ui_rows(dir_ / "pipeline_cache.db"), (std::pair<int64_t, int64_t>{1, 0}));
  // Without a UI builder the rows still load and are kept.
  start();
  EXPECT_GE(known_pipeline_configs(), 1u);
  vesper::shutdown();
  EXPECT_EQ(ui_rows(dir_ / "pipeline_cache.db").first, 1);

  // The UI back end starts after the renderer: keys prewarmed before its
  // builder was installed build on their next request.
  start();
  wait_for_pipelines();
  EXPECT_FALSE(try_get_pipeline(id, built));
  install_green(builds);
  EXPECT_EQ(request_ui_pipeline(key.data(), scene_render_target_layout()), id);
  EXPECT_TRUE(try_get_pipeline(id, built));
  EXPECT_EQ(builds.load(), 2);
}

TEST_F(UiPipelinesGpu, SinglePipelineBindsAndDraws) {
  std::atomic<int> builds{0};
  install_green(builds);
  const auto key = ui_key(kUiPipelineConfigVersion, 2);
  const uint64_t id = request_ui_pipeline(key.data(), scene_render_target_layout());
  const auto [drawn, bound] = draw_with(id);
  EXPECT_TRUE(bound);
  EXPECT_EQ(drawn.at(1, 1)[0], 0);
  EXPECT_EQ(drawn.at(1, 1)[1], 255);
  const auto [untouched, unbound] = draw_with(id ^ 0x5A5A);
  EXPECT_FALSE(unbound);
  EXPECT_EQ(untouched.at(1, 1)[0], 255);
}

TEST_F(UiPipelinesGpu, PipelineWithAPrepassIsRefused) {
  // Only the generic builder can give a pipeline a prepass.
  set_pipeline_builder(ShaderType::RmlUi, [](const uint8_t*, size_t, const RenderTargetLayout&, uint64_t) {
    CompiledPipeline out;
    out.main.reset(green_pipeline());
    out.prepass.reset(green_pipeline());
    return out;
  });
  const auto key = ui_key(kUiPipelineConfigVersion, 3);
  const uint64_t id = request_ui_pipeline(key.data(), scene_render_target_layout());
  EXPECT_DEATH(draw_with(id), "Prepass pipelines require individual binding");
}

}  // namespace
}  // namespace vesper::gfx
