// VX state that WebGPU cannot express ends the program with a message
// naming the value.
#include "gfx/pipeline/vx_render_pipeline.h"

#include <gtest/gtest.h>

#include <functional>

#include "gfx/pipeline/vx_config.h"
#include "vesper/log.h"

namespace vesper::vx {
namespace {

// Runs build_render_pipeline once per table row in a death-test child and expects the process to
// end with output matching that row's message. Rows that test a blend factor or logic op also set
// the blendMode under which that field is refused.
TEST(VxRenderPipelineDeathTest, StateWebGpuCannotExpressIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::function<void(PipelineConfig&)> apply;
    const char* message;
  } const cases[] = {
      {[](PipelineConfig& c) { c.depthFunc = 8; }, "invalid depth fn 8"},
      {[](PipelineConfig& c) { c.blendMode = 4; }, "unsupported blend mode 4"},
      {[](PipelineConfig& c) { c.blendMode = 2, c.logicOp = 1; }, "unsupported logic op 1"},
      {[](PipelineConfig& c) { c.blendMode = 1, c.srcFactor = 9; }, "invalid blend factor 9"},
      {[](PipelineConfig& c) { c.blendMode = 1, c.dstFactor = 8; }, "invalid blend factor 8"},
      {[](PipelineConfig& c) { c.cullMode = 3; }, "unsupported cull mode 3"},
      {[](PipelineConfig& c) { c.cullMode = 4; }, "unsupported cull mode 4"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.message);
    // Each row starts from a fresh default config, so fields set by one row cannot cause the next
    // row's failure.
    PipelineConfig c = default_pipeline_config();
    t.apply(c);
    gfx::RenderTargetLayout layout;
    layout.color_count = 1;
    // The statement runs only in the child process, so clearing the log callback there leaves the
    // parent's unchanged.
    EXPECT_DEATH(
        {
          set_log_callback(nullptr);
          build_render_pipeline(c, layout, {0, 1, 1, 1}, nullptr, "refused");
        },
        t.message);
  }
}

}  // namespace
}  // namespace vesper::vx
