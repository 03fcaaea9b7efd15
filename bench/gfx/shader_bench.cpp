// CPU cost of VX pipeline keys and shaders on lavapipe: microseconds per
// populate_pipeline_config (from a decoded state with 8 textured, lit
// stages), per generate_shader (over seeded keys), beside Dawn's shader
// module creation and render pipeline creation for the same keys, all
// measured in the same run.
//
//   gfx_shader_bench [keys]      (default 300)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/pipeline/vx_config.h"
#include "gfx/pipeline/vx_render_pipeline.h"
#include "gfx/shader/generate_shader.h"
#include "gfx/shader/shader_module.h"
#include "vesper/gfx/shader/config_corpus.h"
#include "vesper/gpu/gpu.h"
#include "vesper/vesper.h"
#include "vesper/vx/enums.h"
#include "vesper/webgpu/webgpu.h"
#include "vx/state.h"

namespace {

using namespace vesper;
using Clock = std::chrono::steady_clock;

// The elapsed time is split evenly over n items, so n must not be zero. Every caller passes a
// positive constant or the size of a list with at least one key.
double us_since(Clock::time_point start, size_t n) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(n);
}

// Fills the shared state in place. The timed loop in main passes no state to
// populate_pipeline_config, so this has to run before it.
void busy_state() {
  vx::VxState& s = vx::state();
  s.vtx_desc[VX_VA_PNMTXIDX] = VX_DIRECT;
  s.vtx_desc[VX_VA_POS] = VX_INDEX16;
  s.vtx_desc[VX_VA_NRM] = VX_INDEX16;
  s.vtx_desc[VX_VA_CLR0] = VX_DIRECT;
  s.vtx_desc[VX_VA_TEX0] = VX_INDEX16;
  s.vtx_desc[VX_VA_TEX1] = VX_DIRECT;
  s.vtx_fmts[0][VX_VA_POS] = {1, 3, 8};
  s.vtx_fmts[0][VX_VA_NRM] = {0, 1, 6};
  s.vtx_fmts[0][VX_VA_CLR0] = {1, 5, 0};
  s.vtx_fmts[0][VX_VA_TEX0] = {1, 3, 10};
  s.vtx_fmts[0][VX_VA_TEX1] = {1, 4, 0};
  s.num_tev_stages = 8;
  s.num_tex_gens = 2;
  s.num_ind_stages = 1;
  for (int i = 0; i < 8; ++i) {
    vx::TevStage& t = s.tev_stages[i];
    t.color_in[0] = 8;
    t.color_in[1] = 10;
    t.color_in[2] = 9;
    t.tex_map = i;
    // Alternates 0 and 1, which stays below the two texture generators enabled above, while each
    // stage gets a map index of its own from 0 to 7.
    t.tex_coord = i % 2;
    t.channel = 4;
    t.color_clamp = t.alpha_clamp = 1;
  }
  s.channel_ctrl[0] = {0, 0, 2, 1, 1};
  s.fog.type = 4;
  s.pixel_format = 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number parses as 0 and is raised to 1, so the averages below never divide
  // by zero.
  const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  VesperConfig config{};
  config.appName = "Vesper Shader Bench";
  config.desiredBackend = kVesperBackendVulkan;
  config.allowCpuAdapter = true;
  config.logLevel = kVesperLogWarning;
  config.startHidden = true;
  vesper::initialize(&config);
  if (gpu::device() == nullptr) {
    std::fprintf(stderr, "no WebGPU device\n");
    return 1;
  }
  vx::init_render_state();

  busy_state();
  vx::PipelineConfig key;
  constexpr int kPopulate = 20000;
  auto start = Clock::now();
  // The primitive alternates, quads on even i and triangles on odd, so the mean covers 10,000
  // calls of each. One key object is overwritten throughout.
  for (int i = 0; i < kPopulate; ++i) vx::populate_pipeline_config(key, i % 2 ? VX_TRIANGLES : VX_QUADS, 0);
  const double populate_us = us_since(start, kPopulate);

  test::ConfigCorpus corpus(2026);
  std::vector<vx::PipelineConfig> configs;
  // The keys are made before any clock starts, so the three timings below share one list and leave
  // out the cost of making it.
  for (int i = 0; i < keys; ++i) configs.push_back(corpus.next());

  size_t bytes = 0;
  start = Clock::now();
  // Summing the sizes uses every result and feeds the average printed below: 3,072,000 bytes over
  // 300 keys would print 10.0 KiB.
  for (const vx::PipelineConfig& c : configs) bytes += gfx::shader::generate_shader(c.shader, 0, -1).size();
  const double generate_us = us_since(start, configs.size());

  start = Clock::now();
  for (const vx::PipelineConfig& c : configs) {
    // The call starts from the shader config, not from the text generated above, so whatever it
    // does to get from one to the other is in this figure, as is the release.
    wgpuShaderModuleRelease(gfx::shader::create_shader_module(c.shader, -1, 0));
  }
  const double module_us = us_since(start, configs.size());

  const gfx::RenderTargetLayout layout = gfx::scene_render_target_layout();
  size_t built = 0;
  start = Clock::now();
  for (size_t i = 0; i < configs.size(); ++i) {
    // A copy, because configs is const. A key with cullMode 3 is built with 0 instead, and other
    // values pass unchanged.
    vx::PipelineConfig c = configs[i];
    if (c.cullMode == 3) c.cullMode = 0;
    const gfx::CompiledPipeline p = gfx::build_vx_pipelines(c, layout, i);
    // Only results with a main pipeline are counted, but the time is divided by all keys: 290
    // built out of 300 still divides by 300.
    built += p.main ? 1 : 0;
  }
  const double pipeline_us = us_since(start, configs.size());

  std::printf("VX shaders, %d keys (%zu pipelines built)\n", keys, built);
  std::printf("  populate_pipeline_config   %10.2f us\n", populate_us);
  std::printf("  generate_shader            %10.2f us  (%.1f KiB of WGSL on average)\n", generate_us,
              static_cast<double>(bytes) / static_cast<double>(configs.size()) / 1024.0);
  std::printf("  Dawn shader module         %10.2f us\n", module_us);
  std::printf("  module + render pipeline   %10.2f us\n", pipeline_us);
  vx::shutdown_render_state();
  vesper::shutdown();
  return 0;
}
