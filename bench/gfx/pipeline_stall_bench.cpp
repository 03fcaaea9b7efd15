// Frame encoding while VX pipelines are built on the compile worker, on
// lavapipe: 50 new pipeline keys are requested asynchronously and frames
// of 500 draws are encoded on the render worker while they build; then the
// same frames are encoded with every pipeline already built. Prints the
// worst and median encode time of both series and checks the bound: the
// worst frame during the builds stays within one 60 Hz frame (16.7 ms) of
// the worst frame without builds. A frame that waited for the builds would
// take their time instead (about 10 ms a pipeline on lavapipe, so hundreds
// of milliseconds for the queue); what remains is Dawn serialising its own
// device calls, a few milliseconds while a shader module is parsed.
//
//   gfx_pipeline_stall_bench [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "vesper/gfx/shader/one_stage_config.h"
#include "vesper/gpu/gpu.h"
#include "vesper/vesper.h"
#include "vulkan_start.h"

namespace {

using namespace vesper;
using Clock = std::chrono::steady_clock;

constexpr int kDraws = 500;
constexpr int kPipelines = 50;

void empty_draw(const uint8_t*, WGPURenderPassEncoder pass, const gfx::detail::RenderPass& record) {
  wgpuRenderPassEncoderSetScissorRect(pass, 0, 0, record.attachments[0].size.width, record.attachments[0].size.height);
}

// Milliseconds the render worker takes to encode one frame of the draws.
double encoded_frame() {
  while (!gfx::begin_frame()) gfx::enqueue_process_events();
  gfx::set_handoff_suppressed(true);
  const uint8_t data = 0;
  for (int d = 0; d < kDraws; ++d) gfx::push_draw(empty_draw, &data, sizeof data);
  gfx::finish();
  gfx::set_handoff_suppressed(false);
  gfx::detail::FramePacket& packet = *gfx::detail::current_packet();
  const auto start = Clock::now();
  gfx::render_worker::wait_idle();
  for (uint32_t i = 0; i < packet.ops.size(); ++i) gfx::enqueue_op(packet, i);
  gfx::render_worker::wait_idle();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  gfx::end_frame([](WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
    gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
    WGPUCommandBuffer submitted = commands.get();
    wgpuQueueSubmit(gpu::queue(), 1, &submitted);
    for (auto& callback : callbacks) callback();
  });
  return ms;
}

struct Summary {
  double worst = 0, median = 0;
};

Summary summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms.back(), ms[ms.size() / 2]};
}

// Distinct keys: the four colour inputs of the one stage walk through the
// sixteen sources.
std::vector<vx::PipelineConfig> keys() {
  std::vector<vx::PipelineConfig> out;
  for (int i = 0; i < kPipelines; ++i) {
    vx::PipelineConfig c = test::one_stage_config();
    c.shader.tevStages[0].colorIn[0] = static_cast<uint32_t>(i % 16);
    c.shader.tevStages[0].colorIn[3] = static_cast<uint32_t>((i / 16 + 12) % 16);
    c.shader.tevStages[0].alphaIn[3] = static_cast<uint32_t>(i % 8);
    out.push_back(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int min_frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  // A data folder of its own: no pipeline cache of an earlier run builds
  // the keys before they are requested.
  char folder[] = "/tmp/quistal-pipeline-stall-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("gfx_pipeline_stall_bench: mkdtemp");
    return 1;
  }
  if (!bench::start_vulkan("gfx_pipeline_stall_bench", folder)) return 1;
  gfx::wait_idle();
  gfx::wait_for_pipelines();
  encoded_frame();  // warm-up: first mappings

  const std::vector<vx::PipelineConfig> configs = keys();
  const gfx::RenderTargetLayout layout = gfx::scene_render_target_layout();
  const uint32_t built_before = (*gfx::pipeline_progress())[1].load();
  for (const vx::PipelineConfig& c : configs) {
    gfx::resolve_pipeline(gfx::ShaderType::VX, &c, sizeof c, layout, gfx::PipelinePriority::Async);
  }
  // Frames while the keys build: at least min_frames, and on until the
  // queue is empty.
  std::vector<double> building;
  int overlapped = 0;
  const auto build_start = Clock::now();
  while (static_cast<int>(building.size()) < min_frames || (*gfx::pipeline_progress())[0].load() != 0) {
    const bool pending = (*gfx::pipeline_progress())[0].load() != 0;
    building.push_back(encoded_frame());
    overlapped += pending;
  }
  gfx::wait_for_pipelines();
  const double build_ms = std::chrono::duration<double, std::milli>(Clock::now() - build_start).count();
  const uint32_t built = (*gfx::pipeline_progress())[1].load() - built_before;
  std::vector<double> ready;
  for (size_t i = 0; i < building.size(); ++i) ready.push_back(encoded_frame());
  gfx::wait_idle();

  const Summary a = summarise(building), b = summarise(ready);
  const double bound = b.worst + 1000.0 / 60.0;
  std::printf("frames of %d draws, %d keys requested asynchronously (%u pipelines built), %d of %zu frames "
              "encoded while builds were queued or running\n",
              kDraws, kPipelines, built, overlapped, building.size());
  std::printf("%-22s %10s %10s  (encode ms per frame)\n", "", "worst", "median");
  std::printf("%-22s %10.3f %10.3f\n", "while building", a.worst, a.median);
  std::printf("%-22s %10.3f %10.3f\n", "pipelines built", b.worst, b.median);
  std::printf("build phase: %.1f ms for %u pipelines\n", build_ms, built);
  std::printf("bound: worst while building <= worst built + 16.7 ms = %.3f ms: %s\n", bound,
              a.worst <= bound ? "held" : "EXCEEDED");
  vesper::shutdown();
  std::filesystem::remove_all(folder);
  return a.worst <= bound ? 0 : 2;
}
