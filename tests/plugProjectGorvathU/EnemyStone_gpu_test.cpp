// A petrified enemy's stone pieces drawn through the general manager's
// simple draw, VX, the command processor and the renderer on lavapipe:
// each placed piece shows its size's model where its joint puts it, a
// piece on a joint the model lacks and the pieces of an unseen enemy draw
// nothing. The picture is saved as "enemy_stone_pieces.png".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/EnemyStone.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "support/q3d_model_writer.h"
#include "support/scratch_dir.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/Viewport.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"
#include "vx/state.h"

namespace {

namespace vx = vesper::vx;
using Game::EnemyStone::Obj;
using Game::EnemyStone::StoneInfo;

// A 640 x 480 screen in view coordinates: x right, y down, depth -0.5.
constexpr float kWidth = 640.0f, kHeight = 480.0f;

// One joint, one material, one triangle: the large model's is the upper
// left half of the unit square, (0, 0), (1, 0), (0, 1), the small one's
// the lower right half, (1, 0), (1, 1), (0, 1).
Q3DModelData* stoneModel(bool large) {
  test_support::Q3DModelWriter writer;
  if (!large) writer.positions = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<std::uint8_t> file = writer.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Game::EnemyStone::Mgr::makeStoneModel(image, static_cast<std::uint32_t>(file.size()));
}

// A joint that scales the triangle to 80 units with its corner at (x, y).
Matrix34 jointAt(float x, float y) { return Matrix34{{{80, 0, 0, x}, {0, 80, 0, y}, {0, 0, 80, -0.5f}}}; }

class EnemyStoneGpu : public enemy_test::EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    q3dShapeState.reset();
    q3dSys.reset();
    EnemyServiceTest::TearDown();
  }
  test_support::ScratchDir dir_{"enemy-stone"};
  vesper::test::VxScene scene_;
};

TEST_F(EnemyStoneGpu, EachPlacedPieceOfASeenEnemyShowsItsSizesModelAtItsJoint) {
  // The seen enemy's large piece at (100, 100), small at (300, 100), one
  // on a joint its model lacks; the unseen enemy's piece at (100, 300).
  Probe::config().mJoints = {{"big", jointAt(100, 100)}, {"little", jointAt(300, 100)},
                             {"hidden", jointAt(100, 300)}};
  makeProbes(2);
  common_test::TextReader seenText("3\nbig 0 0 0 0 0 0 0 1 1 1\nlittle 1 0 0 0 0 0 0 1 1 1\nnone 0 0 0 0 0 0 0 1 1 1\n");
  common_test::TextReader unseenText("1\nhidden 0 0 0 0 0 0 0 1 1 1\n");
  StoneInfo seenInfo, unseenInfo;
  ASSERT_TRUE(seenInfo.read(seenText.stream(), "enemyStoneInfo.txt"));
  ASSERT_TRUE(unseenInfo.read(unseenText.stream(), "enemyStoneInfo.txt"));
  Game::EnemyBase* seen = bear();
  Game::EnemyBase* unseen = bear();
  Obj seenStone(seen, &seenInfo);
  Obj unseenStone(unseen, &unseenInfo);
  ASSERT_TRUE(seenStone.start());
  ASSERT_TRUE(unseenStone.start());
  for (int i = 0; i < 600 && !(seenStone.isFlag(Obj::kFitted) && unseenStone.isFlag(Obj::kFitted)); ++i) {
    seenStone.update();
    unseenStone.update();
  }
  ASSERT_TRUE(seenStone.isFlag(Obj::kFitted));
  seen->mLod |= 0x04;
  unseen->mLod &= static_cast<std::uint8_t>(~0x04);

  Game::EnemyStone::Mgr& stones = *Game::EnemyStone::stoneMgr;
  stones.mLargeModel = stoneModel(true);
  stones.mSmallModel = stoneModel(false);
  ASSERT_NE(stones.mLargeModel, nullptr);
  ASSERT_NE(stones.mSmallModel, nullptr);

  Camera camera;
  camera.mSavedViewMatrix = Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Viewport viewport;
  viewport.setBounds(0.0f, 0.0f, kWidth, kHeight);
  viewport.update();
  viewport.setCamera(&camera);
  const float ortho[4][4] = {{2 / kWidth, 0, 0, -1}, {0, -2 / kHeight, 0, 1}, {0, 0, -1, -1}, {0, 0, 0, 1}};

  vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    q3dSys.initDrawState();
    vx::set_projection(ortho, 1);
    vx::set_viewport(0, 0, kWidth, kHeight, 0, 1);
    general()->doSimpleDraw(&viewport);
    vx::flush_and_publish();
  }));
  EXPECT_EQ(stones.mDrawnPieces, 2) << "the jointless and the unseen pieces are not drawn";
  const vesper::test::ScenePicture picture = scene_.read();
  ASSERT_GT(picture.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("enemy_stone_pieces.png"), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));
  auto at = [&](float x, float y) {
    return picture.at(static_cast<std::uint32_t>(x * picture.width / kWidth),
                      static_cast<std::uint32_t>(y * picture.height / kHeight));
  };
  const struct {
    float x, y;
    bool lit;
    const char* what;
  } probes[] = {
      {120, 120, true, "the large piece"},
      {160, 160, false, "the large piece: beyond its model's hypotenuse"},
      {360, 160, true, "the small piece"},
      {320, 120, false, "the small piece: before its model's hypotenuse"},
      {120, 320, false, "the unseen enemy's piece"},
      {500, 400, false, "background"},
  };
  for (const auto& p : probes) {
    const test_support::Rgb c = at(p.x, p.y);
    EXPECT_EQ(c.r + c.g + c.b > 60, p.lit) << p.what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
