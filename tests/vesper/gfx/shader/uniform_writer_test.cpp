// The uniform block's bytes: sizes agree with the shape for seeded keys,
// the projection lands after the line fields with its third row negated,
// and loaded registers follow the matrices.
#include "gfx/shader/uniform_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vesper/gfx/shader/config_corpus.h"
#include "vx/state.h"

namespace vesper::gfx::shader {
namespace {

float at(const std::vector<uint8_t>& b, size_t offset) {
  float v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

TEST(UniformWriterTest, SizeMatchesTheShapeForSeededKeys) {
  vx::reset_state();
  test::ConfigCorpus corpus(31);
  std::vector<uint8_t> block;
  for (int i = 0; i < 200; ++i) {
    const vx::PipelineConfig c = corpus.next();
    UniformInfo info;
    build_uniform_info(info, c.shader, 1);
    write_uniform_data(info, c.shader, block);
    ASSERT_EQ(block.size(), unaligned_uniform_size(info, c.shader)) << i;
  }
}

TEST(UniformWriterTest, ProjectionAndRegisters) {
  vx::reset_state();
  vx::VxState& s = vx::state();
  for (int i = 0; i < 16; ++i) s.proj_mtx[i] = static_cast<float>(i + 1);
  s.tev_regs[0] = {0.25f, 0.5f, 0.75f, 1.0f};
  s.line_point_size = 12;  // line width 2 pixels
  vx::PipelineConfig c = vx::default_pipeline_config();
  c.shader.numTevStages = 1;
  c.shader.tevStages[0].colorIn[0] = 0;  // reads prev
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  std::vector<uint8_t> block;
  write_uniform_data(info, c.shader, block);
  EXPECT_EQ(at(block, 16), 1.0f);
  EXPECT_EQ(at(block, 16 + 32), -9.0f);
  EXPECT_EQ(at(block, 16 + 64 + 960 + 480), 0.25f);
  c.shader.flags = 1;
  build_uniform_info(info, c.shader, 1);
  write_uniform_data(info, c.shader, block);
  EXPECT_EQ(at(block, 16), 2.0f);
  EXPECT_EQ(at(block, 32), 1.0f);
  vx::reset_state();
}

}  // namespace
}  // namespace vesper::gfx::shader
