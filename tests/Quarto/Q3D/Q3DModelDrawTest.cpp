// The fixture model drawn through the kit and decoded by the command
// processor: the material's state, the shape's vertex set-up and matrix
// reach the emulated VX state, and the triangle arrives as one draw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Q3DModelDrawScene.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_model_writer.h"

namespace {

class Q3DModelDrawTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
    // The draw matrices live in this test's memory, not in main memory.
    vesper::vx::cmd::set_host_memory_guard([](std::uint64_t, std::uint64_t) { return true; });
  }
  void TearDown() override {
    vesper::vx::cmd::set_host_memory_guard(nullptr);
    q3dShapeState.reset();
    q3dSys.reset();
    KitTest::TearDown();
  }
};

TEST_F(Q3DModelDrawTest, FixtureModelDecodesIntoTheExpectedState) {
  const std::vector<std::uint8_t> file = test_support::Q3DModelWriter{}.build();
  auto* image = static_cast<std::uint8_t*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  Q3DModelData* data =
      Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  ASSERT_NE(data, nullptr) << Q3DModelLoader::lastError();

  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { q3d_test::drawModel(data); }));
  const vesper::vx::VxState& s = vx.state();
  // The material: one channel from the white material colour register,
  // one TEV stage passing the rasterised colour, back faces culled,
  // depth test with update (function 3), opaque blend state.
  EXPECT_EQ(s.num_channels, 1);
  EXPECT_EQ(s.num_tev_stages, 1);
  EXPECT_EQ(s.num_tex_gens, 0);
  EXPECT_EQ(s.depth_test, 1);
  EXPECT_EQ(s.depth_update, 1);
  EXPECT_EQ(s.depth_func, 3u);
  EXPECT_EQ(s.alpha_func0, 7u);
  // The shape: positions by 16-bit index from the big-endian file array,
  // matrix 0 loaded from the draw-matrix array.
  EXPECT_EQ(s.vtx_desc[VX_VA_POS], 3u);
  EXPECT_EQ(s.arrays[VX_VA_POS].stride, 12);
  EXPECT_EQ(s.arrays[VX_VA_POS].host_order, 0);
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[0], 200.0f);
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[7], 100.0f);
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[11], -0.5f);
  const auto draws = vx.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertex_count, 3u);
}

}  // namespace
