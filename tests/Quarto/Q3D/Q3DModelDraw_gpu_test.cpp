// The fixture model drawn through the kit on lavapipe with Dawn's
// validation on: the kit's material and shape commands go through the
// command processor and the real renderer, and the scene target holds the
// white triangle on black. The picture is saved as an artifact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Q3DModelDrawScene.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "gfx/frame/frame.h"
#include "gpu/gpu_state.h"
#include "support/q3d_model_writer.h"
#include "support/scratch_dir.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vesper.h"
#include "vesper/vx/shadow.h"
#include "vx/fifo/command_processor.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

// Runs the kit on top of a started scene. The scene starts after the kit and its heap exist and
// stops before they are torn down, so the order in TearDown mirrors SetUp.
class Q3DModelDrawGpu : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
    scene_.start(dir_.path().string());
    // A fatal failure here keeps the test body from running, so no draw is tried on a scene that
    // did not start.
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    q3dShapeState.reset();
    q3dSys.reset();
    KitTest::TearDown();
  }
  // Declared before scene_, so the directory whose path the scene gets is destroyed after it.
  test_support::ScratchDir dir_{"q3d-draw"};
  VxScene scene_;
};

TEST_F(Q3DModelDrawGpu, FixtureTriangleReachesTheSceneTarget) {
  const std::vector<std::uint8_t> file = test_support::Q3DModelWriter{}.build();
  auto* image = static_cast<std::uint8_t*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  Q3DModelData* data =
      Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  ASSERT_NE(data, nullptr) << Q3DModelLoader::lastError();

  // Black background, so that a white pixel can only come from the triangle.
  vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    q3d_test::drawModel(data);
    vx::flush_and_publish();
  }));
  const ScenePicture picture = scene_.read();
  const uint32_t W = picture.width, H = picture.height;
  ASSERT_GT(W, 0u);
  const std::vector<test_support::Rgb>& pixels = picture.pixels;
  // Written before the probes, so the picture is there to look at when one of them fails.
  EXPECT_TRUE(write_png(test_support::artifact_path("q3d_model_draw.png"), pixels, static_cast<int>(W),
                        static_cast<int>(H)));
  // Screen (100, 100), (300, 100), (100, 300) of 640 x 528, scaled to the
  // target.
  auto at = [&](float x, float y) {
    // The row is scaled and truncated before it is multiplied by the width. On a 1280 x 1056
    // target, (150, 150) gives row 300 and column 300, index 300 * 1280 + 300.
    return pixels[size_t(y * H / q3d_test::kScreenHeight) * W +
                  size_t(x * W / q3d_test::kScreenWidth)];
  };
  // The hypotenuse is the line x + y = 400: the inside probes sum to 300 and 380, the third to
  // 560. All keep clear of the edges, where coverage could vary.
  const struct {
    float x, y;
    test_support::Rgb expected;
    const char* what;
  } probes[] = {
      {150, 150, {255, 255, 255}, "inside the triangle"},
      {120, 260, {255, 255, 255}, "inside, near the lower corner"},
      {280, 280, {0, 0, 0}, "beyond the hypotenuse"},
      {500, 400, {0, 0, 0}, "background"},
  };
  for (const auto& probe : probes) {
    const test_support::Rgb p = at(probe.x, probe.y);
    EXPECT_TRUE(std::abs(p.r - probe.expected.r) <= 2 && std::abs(p.g - probe.expected.g) <= 2 &&
                std::abs(p.b - probe.expected.b) <= 2)
        << probe.what << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
}

}  // namespace
}  // namespace vesper::test
