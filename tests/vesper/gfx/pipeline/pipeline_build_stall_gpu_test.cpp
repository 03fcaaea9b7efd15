// A VX pipeline built on the compile worker holds no lock that the render
// worker's jobs take: with a build held inside (through the build hook),
// frames still begin, encode their passes and retire on the render worker.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/pipeline/vx_render_pipeline.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/shader/one_stage_config.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/vesper.h"

namespace vesper::test {
namespace {

// What the test and the two workers share.
struct Latch {
  std::mutex m;
  std::condition_variable cv;
  bool build_entered = false, release = false;
  int encoded = 0;
};
// Static: a frame stalled past a failed wait still finds it when it runs.
Latch* const g_latch = new Latch();

void count_encode(const uint8_t*, WGPURenderPassEncoder, const gfx::detail::RenderPass&) {
  {
    std::lock_guard lock(g_latch->m);
    ++g_latch->encoded;
  }
  g_latch->cv.notify_all();
}

void submit(WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
  gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  for (auto& callback : callbacks) callback();
}

class PipelineBuildStallGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu::state().keep_validation = true;
    config_ = vulkan_config();
    config_path_ = dir_.path().string();
    config_.configPath = config_path_.c_str();
    ASSERT_EQ(initialize_vulkan(config_).backend, uint32_t{kVesperBackendVulkan});
    for (int i = 0; i < 50 && gpu::color_target().width == 0; ++i) {
      update();
      if (begin_frame()) end_frame(false);
    }
    gfx::wait_idle();
  }
  void TearDown() override {
    gfx::set_vx_pipeline_build_hook(nullptr);
    vesper::shutdown();
    gpu::state().keep_validation = false;
  }
  test_support::ScratchDir dir_{"pipeline-build-stall"};
  std::string config_path_;
  VesperConfig config_{};
};

TEST_F(PipelineBuildStallGpu, FramesEncodeWhileABuildIsHeld) {
  if (!gfx::render_worker::running()) GTEST_SKIP() << "no render worker: frames encode on the recording thread";
  Latch& latch = *g_latch;
  gfx::set_vx_pipeline_build_hook([&] {
    std::unique_lock lock(latch.m);
    latch.build_entered = true;
    latch.cv.notify_all();
    latch.cv.wait(lock, [&] { return latch.release; });
  });
  auto release = [&] {
    {
      std::lock_guard lock(latch.m);
      latch.release = true;
    }
    latch.cv.notify_all();
  };

  vx::PipelineConfig config = one_stage_config();
  config.shader.tevStages[0].colorIn[3] = 12;  // ONE: a key no other test builds first
  const uint64_t id = gfx::resolve_pipeline(gfx::ShaderType::VX, &config, sizeof config,
                                            gfx::scene_render_target_layout(), gfx::PipelinePriority::Async);
  {
    std::unique_lock lock(latch.m);
    ASSERT_TRUE(latch.cv.wait_for(lock, std::chrono::seconds(60), [&] { return latch.build_entered; }));
  }
  // The frames are recorded on a thread of their own: where a build held
  // the worker's lock, beginning a frame would wait for the worker, and the
  // bounded wait below fails the test instead of hanging it. An encoding
  // worker answers at once.
  constexpr int kFrames = 4;
  std::thread recorder([] {
    for (int recorded = 0, tries = 0; recorded < kFrames && tries < 50; ++tries) {
      if (!gfx::begin_frame()) continue;
      const uint8_t unused = 0;
      gfx::push_draw(count_encode, &unused, sizeof unused);
      gfx::finish();
      gfx::end_frame(submit);
      ++recorded;
    }
  });
  bool encoded;
  {
    std::unique_lock lock(latch.m);
    encoded = latch.cv.wait_for(lock, std::chrono::seconds(60), [&] { return latch.encoded >= kFrames; });
  }
  gfx::CompiledPipeline held;
  const bool ready_while_held = gfx::try_get_pipeline(id, held);
  if (!encoded) release();
  recorder.join();
  ASSERT_TRUE(encoded) << "frames were not encoded while a pipeline build was held";
  EXPECT_FALSE(ready_while_held) << "the build was still held";
  release();
  gfx::CompiledPipeline built;
  gfx::wait_for_pipelines();
  EXPECT_TRUE(gfx::try_get_pipeline(id, built));
  gfx::wait_idle();
}

}  // namespace
}  // namespace vesper::test
