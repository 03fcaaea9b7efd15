// Custom draws and encoder tasks on lavapipe, read back. A registered draw
// type draws red over the right half with a viewport and scissor of its
// own; the next draw of the pass (blue, full-screen) lands in the left half
// only, so the pass's own viewport and scissor were issued again after the
// custom draw. A registered encoder task then copies the EFB as it stands
// between passes into a texture of the test, and its completion runs after
// the frame's submit; the EFB continues in a pass that loads, where a green
// draw covers the bottom rows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/frame/type_registry.h"
#include "gfx/pass/recorder.h"
#include "gpu/gpu_state.h"
#include "vesper/gfx/frame/solid_pipeline.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/vesper.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kGreen = 0x00FF00FF;

std::atomic<bool> g_submitted{false};

void submit(WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
  gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  g_submitted = true;
  for (auto& callback : callbacks) callback();
}

// Payload of the custom draw: its colour and the half it draws into.
struct HalfDraw {
  uint32_t rgba;
  uint32_t right_half;
};

void custom_half(const gfx::DrawContext* context, WGPURenderPassEncoder pass, const void* payload, uint32_t size,
                 void* user_data) {
  HalfDraw d;
  ASSERT_EQ(size, sizeof d);
  std::memcpy(&d, payload, sizeof d);
  ++*static_cast<int*>(user_data);
  const auto& target = context->layout.colors[0];
  const float half = static_cast<float>(target.width / 2);
  wgpuRenderPassEncoderSetViewport(pass, d.right_half ? half : 0.0f, 0, half, static_cast<float>(target.height), 0, 1);
  wgpuRenderPassEncoderSetScissorRect(pass, 0, 0, target.width, target.height);
  wgpuRenderPassEncoderSetPipeline(pass, solid_pipeline(d.rgba, context->layout));
  wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
}

// The encoder task copies the resolved EFB into the texture its user data
// names; the payload carries a tag the completion checks.
struct TaskState {
  WGPUTexture destination = nullptr;
  uint32_t width = 0, height = 0;
  int executed = 0, completed = 0;
  bool completed_after_submit = false;
  uint32_t completed_tag = 0;
};

void copy_efb(const gfx::EncoderContext* context, WGPUCommandEncoder encoder, const void*, uint32_t, void* user_data) {
  auto& s = *static_cast<TaskState*>(user_data);
  ++s.executed;
  EXPECT_EQ(context->device, gpu::device());
  WGPUTexelCopyTextureInfo from{};
  from.texture = gpu::resolved_target().texture;
  from.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyTextureInfo to{};
  to.texture = s.destination;
  to.aspect = WGPUTextureAspect_All;
  const WGPUExtent3D size{s.width, s.height, 1};
  wgpuCommandEncoderCopyTextureToTexture(encoder, &from, &to, &size);
}

void task_done(const gfx::CompletionContext* context, const void* payload, uint32_t size, void* user_data) {
  auto& s = *static_cast<TaskState*>(user_data);
  ++s.completed;
  s.completed_after_submit = g_submitted.load() && context->queue == gpu::queue();
  if (size == sizeof s.completed_tag) std::memcpy(&s.completed_tag, payload, size);
}

class CustomDrawGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu::state().keep_validation = true;
    config_ = vulkan_config();
    ASSERT_EQ(initialize_vulkan(config_).backend, uint32_t{kVesperBackendVulkan});
    for (int i = 0; i < 50 && gpu::color_target().width == 0; ++i) {
      update();
      if (begin_frame()) end_frame(false);
    }
    gfx::wait_idle();
  }
  void TearDown() override {
    gfx::wait_idle();
    release_solid_pipelines();
    vesper::shutdown();
    gpu::state().keep_validation = false;
  }
  VesperConfig config_{};
};

bool same(const uint8_t* p, uint32_t rgba, bool bgra) {
  const int r = rgba >> 24, g = rgba >> 16 & 0xFF, b = rgba >> 8 & 0xFF;
  const int pr = bgra ? p[2] : p[0], pb = bgra ? p[0] : p[2];
  return std::abs(pr - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(pb - b) <= 1;
}

TEST_F(CustomDrawGpu, CustomDrawAndEncoderTaskDrawInOrderAndTheTaskCompletesAfterSubmit) {
  const gpu::RenderTargetRef resolved = gpu::resolved_target();
  const uint32_t W = resolved.width, H = resolved.height;
  ASSERT_GT(W, 8u);
  const bool bgra = resolved.format == WGPUTextureFormat_BGRA8Unorm;
  gpu::Handle<WGPUTexture> snapshot;
  gpu::run_on_render_worker([&] {
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {W, H, 1};
    descriptor.format = static_cast<WGPUTextureFormat>(resolved.format);
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    snapshot.reset(wgpuDeviceCreateTexture(gpu::device(), &descriptor));
  });
  int custom_draws = 0;
  const uint64_t draw_type = gfx::register_draw_type({"half", custom_half, &custom_draws});
  TaskState task;
  task.destination = snapshot.get();
  task.width = W;
  task.height = H;
  const uint64_t task_type = gfx::register_encoder_task_type({"copy efb", copy_efb, &task, task_done});
  ASSERT_NE(draw_type, 0u);
  ASSERT_NE(task_type, 0u);

  vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  g_submitted = false;
  ASSERT_TRUE(gfx::begin_frame());
  gfx::record_viewport(0, 0, static_cast<float>(W), static_cast<float>(H), 0, 1);
  gfx::record_scissor(0, 0, W / 2, H);
  const HalfDraw red{kRed, 1};
  ASSERT_TRUE(gfx::push_custom_draw(draw_type, &red, sizeof red));
  gfx::push_draw(solid_draw, &kBlue, sizeof kBlue);
  uint32_t tag = 0x7A6;
  ASSERT_TRUE(gfx::push_encoder_task(task_type, &tag, sizeof tag));
  tag = 0;  // the payload was copied when the task was pushed
  EXPECT_EQ(gfx::detail::current_packet()->passes.back().name, "EFB");
  gfx::record_scissor(0, H - H / 4, W, H / 4);
  gfx::push_draw(solid_draw, &kGreen, sizeof kGreen);
  EXPECT_FALSE(g_submitted.load());
  gfx::finish();
  gfx::end_frame(submit);
  gfx::wait_idle();

  EXPECT_EQ(custom_draws, 1);
  EXPECT_EQ(task.executed, 1);
  EXPECT_EQ(task.completed, 1);
  EXPECT_TRUE(task.completed_after_submit);
  EXPECT_EQ(task.completed_tag, 0x7A6u);
  // Between the passes: blue left (the pass's scissor and viewport again),
  // red right (the custom draw's own viewport).
  const Image between = read_texture(snapshot.get(), W, H);
  EXPECT_TRUE(same(between.at(W / 4, H / 2), kBlue, bgra));
  EXPECT_TRUE(same(between.at(3 * W / 4, H / 2), kRed, bgra));
  EXPECT_TRUE(same(between.at(W / 4, H - 2), kBlue, bgra));
  // The frame's end: the continued pass kept both halves and added green.
  const Image efb = read_texture(resolved.texture, W, H);
  EXPECT_TRUE(same(efb.at(W / 4, H / 2), kBlue, bgra));
  EXPECT_TRUE(same(efb.at(3 * W / 4, H / 2), kRed, bgra));
  EXPECT_TRUE(same(efb.at(W / 4, H - 2), kGreen, bgra));
  EXPECT_TRUE(same(efb.at(3 * W / 4, H - 2), kGreen, bgra));
  gfx::unregister_draw_type(draw_type);
  gfx::unregister_encoder_task_type(task_type);
}

}  // namespace
}  // namespace vesper::test
