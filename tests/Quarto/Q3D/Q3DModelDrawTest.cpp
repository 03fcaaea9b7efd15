// The fixture model drawn through the kit and decoded by the command
// processor: the material's state, the shape's vertex set-up and matrix
// reach the emulated VX state, and the triangle arrives as one draw.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Q3DModelDrawScene.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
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

// The game's road: a model instance calculates, enters its packets into
// the draw buffers and computes its view; the buffers draw the material
// packet and its shape packet.
TEST_F(Q3DModelDrawTest, ModelInstanceDrawsThroughTheDrawBuffers) {
  const std::vector<std::uint8_t> file = test_support::Q3DModelWriter{}.build();
  auto* image = static_cast<std::uint8_t*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  Q3DModelData* data =
      Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  ASSERT_NE(data, nullptr) << Q3DModelLoader::lastError();
  std::memset(&q3dCalcState, 0, sizeof q3dCalcState);
  Q3DDrawBuffer opaque, translucent;
  opaque.allocBuffer(8);
  translucent.allocBuffer(8);
  q3dSys.mDrawBuffer[0] = &opaque;
  q3dSys.mDrawBuffer[1] = &translucent;
  // The view places the model's triangle on the test screen.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) q3dSys.mViewMtx[r][c] = q3d_test::gDrawMtx[0][r][c];
  }
  auto model = std::make_unique<Q3DModel>();
  model->initialize();
  ASSERT_EQ(model->setModelData(data, 0, 1), 0);

  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] {
    q3d_test::drawModel(data);  // the default state and projection
    model->calc();
    model->entry();
    model->viewCalc();
    opaque.draw();
    translucent.draw();
  }));
  const auto draws = vx.draws();
  // The direct draw above and the one through the buffers.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].vertex_count, 3u);
  // Matrix 0 came from the model's draw matrices: view x joint 0.
  const vesper::vx::VxState& s = vx.state();
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[0], 200.0f);
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[3], 100.0f);
  q3dSys.mDrawBuffer[0] = q3dSys.mDrawBuffer[1] = nullptr;
}

}  // namespace
