// The smallest pipeline key the shader tests start from: the default
// config with one TEV stage and a three-float position at offset 0 of a
// 12-byte vertex.
#pragma once

#include "gfx/pipeline/vx_config.h"

namespace vesper::test {

inline vx::PipelineConfig one_stage_config() {
  vx::PipelineConfig c = vx::default_pipeline_config();
  c.shader.numTevStages = 1;
  c.shader.vertexAttrs[9] = {1, 3, 4, 0, 0, 0, 0, 0};
  c.shader.vertexStride = 12;
  return c;
}

}  // namespace vesper::test
