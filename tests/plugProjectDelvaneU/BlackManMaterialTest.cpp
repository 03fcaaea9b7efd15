// The BlackMan's shade as it is drawn: the manager's texture animation
// each BlackMan loops, the shade material's own difference display list in
// every model, the view and the frame-buffer texture the shade projects,
// and where the life gauges of the BlackMan and its tyre sit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Game/EnemyBase.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectDelvaneU/BlackManFixture.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"

namespace {

using blackman_test::BlackManTest;
namespace BM = Game::BlackMan;
namespace TY = Game::Tyre;

// Reads four bytes, high byte first, as a signed number. Each byte is widened to unsigned before
// its shift, so a first byte of 0x80 or more does not overflow an int, and an offset that points
// backwards comes out negative: FF FF FF E0 gives -32.
std::int32_t be32s(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
                                   p[3]);
}

// A BlackMan model of two materials, "kage_mat" first (with a texture)
// and "body_mat", each drawing one shape.
std::vector<std::uint8_t> twoMaterialModel() {
  test_support::Q3DModelWriter w;
  w.joint_names = blackman_test::kManJoints;
  // Taken from the name list so that the joint count and the names cannot disagree.
  w.joints = static_cast<std::uint16_t>(w.joint_names.size());
  w.material_entries = 2;
  w.material_names = {"kage_mat", "body_mat"};
  w.shapes = 2;
  w.tev_stages = 2;
  w.textures = true;
  // Each {1, 0} needs its {2, 0}. Three are opened here and two closed; the first, under joint 0,
  // stays open until the push after the joint loop, so the other joints land inside it.
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {1, 0}, {0x12, 0}, {2, 0}, {0x11, 1}, {1, 0}, {0x12, 1}, {2, 0}};
  // Starts at 1 because joint 0 already heads the script; the twelve names add eleven entries
  // here.
  for (std::uint16_t j = 1; j < w.joints; ++j) w.script.push_back({0x10, j});
  w.script.push_back({2, 0});
  w.script.push_back({0, 0});
  return test_support::RarcWriter("model").add("enemy.bmd", w.build()).build();
}

// SetUp has already put the default one-material models on the disc, so a test that needs another
// BlackMan model swaps it before makeMen builds the managers.
class BlackManMaterialTest : public BlackManTest {
 protected:
  // The disc again, with the BlackMan's model from `model`.
  void insertManModel(std::vector<std::uint8_t> model) {
    // The new set replaces the old one, so the tyre's model and the shade animation are listed
    // again; without the animation the manager would report a missing file. The BlackMan is left
    // out of the joint lists because its archive is given whole.
    insertModels({{"Tyre", blackman_test::kTyreJoints}}, {},
                 {{"/enemy/data/BlackMan/model.szs", std::move(model)},
                  {blackman_test::kShadeAnimation, test_support::sample_animation("btp1", 40)}});
  }
};

TEST_F(BlackManMaterialTest, EveryBlackManLoopsTheManagersShadeAnimationAtThirtyFramesASecond) {
  makeMen(2);
  auto* mgr = static_cast<BM::Mgr*>(general()->getEnemyMgr(BM::kEnemyType));
  ASSERT_NE(mgr->mTexAnimation, nullptr);
  BM::Obj* a = man(Vector3f(-300.0f, 20.0f, 0.0f));
  BM::Obj* b = man(Vector3f(300.0f, 20.0f, 0.0f));
  // The animation is one object shared through the manager, while the frame belongs to each
  // BlackMan. Only a is advanced below, so b's frame must stay at 0.
  EXPECT_EQ(a->mMatAnimator.mAnimation, mgr->mTexAnimation);
  EXPECT_EQ(b->mMatAnimator.mAnimation, mgr->mTexAnimation);
  // One frame a 1/30 s tick; the 40-frame animation starts again at its end.
  for (int i = 0; i < 39; ++i) a->changeMaterial();
  // A tolerance is used here because 39 steps have been added up; the fortieth call reaches the
  // length of 40 and wraps to exactly 0.
  EXPECT_NEAR(a->mMatAnimator.mFrame, 39.0f, 1e-3f);
  EXPECT_FLOAT_EQ(b->mMatAnimator.mFrame, 0.0f) << "each BlackMan has its own animator";
  a->changeMaterial();
  EXPECT_FLOAT_EQ(a->mMatAnimator.mFrame, 0.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BlackManMaterialTest, WithoutItsAnimationFileOrItsShadeMaterialTheBlackManIsAFatalReport) {
  // The model names another material and the animation file is missing.
  insertModels({{"BlackMan", blackman_test::kManJoints}, {"Tyre", blackman_test::kTyreJoints}},
               {{"BlackMan", "body_mat"}});
  // One BlackMan is enough, and it keeps the expected reports down to exactly two.
  makeMen(1);
  EXPECT_EQ(static_cast<BM::Mgr*>(general()->getEnemyMgr(BM::kEnemyType))->mTexAnimation, nullptr);
  BM::Obj* m = man();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mKageMaterial, nullptr);
  const std::vector<std::string>& reports = panics_.messages();
  // The order counts too: the missing animation file is reported ahead of the missing material.
  ASSERT_EQ(reports.size(), 2u) << panics_.only();
  EXPECT_EQ(reports[0], "no file \"/enemy/data/BlackMan/kagebozu_model.btk\"\n");
  EXPECT_EQ(reports[1], "no material \"kage_mat\"\n");
  // After the report it runs on without them.
  m->changeMaterial();
  // Nothing is expected after this line; the check is that changeMaterial and a whole tick get
  // through with both pointers null.
  tick();
}

TEST_F(BlackManMaterialTest, OnlyTheShadeMaterialsShapeHasItsOwnDifferenceListInEveryModel) {
  insertManModel(twoMaterialModel());
  makeMen(2);
  for (int i = 0; i < 2; ++i) {
    SysShape::Model* model = general()->getEnemyMgr(BM::kEnemyType)->getEnemy(i)->mModel;
    ASSERT_NE(model, nullptr);
    Q3DModel& kit = *model->mModel;
    Q3DModelData& data = *kit.getModelData();
    ASSERT_EQ(data.getShapeTable().getShapeNum(), 2);
    for (std::uint16_t j = 0; j < 2; ++j) {
      // Decided by the material the shape points to, not by the shape's index. Material 0 is
      // "kage_mat" in twoMaterialModel, so the expectation holds whichever order the shapes are
      // stored in.
      const bool shade = data.getShapeTable().getShapeNodePointer(j)->mMaterial ==
                         data.getMaterialTable().getMaterialNodePointer(0);
      const Q3DShapePacket* packet = kit.getShapePacket(j);
      EXPECT_EQ(packet->mDisplayList != nullptr, shade) << i << " shape " << j;
      EXPECT_EQ(packet->mDiffFlag, shade ? 0x5021200u : 0u) << i << " shape " << j;
    }
    EXPECT_EQ(kit.mDiffFlag, 0x5021200u);
    for (std::uint16_t k = 0; k < 2; ++k) {
      // Both material packets must be locked, the body's as well, although only the shade's shape
      // has a display list.
      EXPECT_NE(kit.getMatPacket(k)->mFlags & Q3DDrawPacket::kLocked, 0u) << i << " material " << k;
    }
  }
  // Two models, two lists of their own.
  EXPECT_NE(general()->getEnemyMgr(BM::kEnemyType)->getEnemy(0)->mModel->mModel->getShapePacket(0)->mDisplayList,
            general()->getEnemyMgr(BM::kEnemyType)->getEnemy(1)->mModel->mModel->getShapePacket(0)->mDisplayList);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BlackManMaterialTest, TheShadeProjectsTheViewAndShowsTheFrameBuffersTexture) {
  insertManModel(twoMaterialModel());
  makeMen(1);
  BM::Obj* m = man();
  Q3DModelData* data = m->mModel->mModel->getModelData();
  Q3DMaterial* first = data->getMaterialTable().getMaterialNodePointer(0);
  ASSERT_NE(first->mTexGenBlock, nullptr);
  Q3DTexMtx texMtx;
  // The matrix is a local lent to the model's data, so it has to be taken out again before the
  // test returns, as does the frame buffer's texture.
  first->mTexGenBlock->setTexMtx(0, &texMtx);
  ASSERT_EQ(first->mTexGenBlock->getTexMtx(0), &texMtx);
  // The frame buffer's copy: a 16 x 8 RGB565 texture in the game's heap
  // with its image 32 bytes behind its header.
  auto* buffer = static_cast<std::uint8_t*>(QKRHeap::alloc(32 + 16 * 8 * 2, 32, nullptr));
  ASSERT_NE(buffer, nullptr);
  // Only the header is cleared. The pixels are left as they are, since the checks below compare
  // header fields and addresses and never read the image.
  std::memset(buffer, 0, 32);
  const std::uint8_t fields[] = {4, 0, 16, 0, 8, 0, 0, 0};
  std::memcpy(buffer, fields, sizeof fields);
  buffer[20] = buffer[21] = 1;
  buffer[24] = 1;
  buffer[31] = 32;
  QUTTexture frameBuffer;
  frameBuffer.storeImage(buffer, 0);
  ASSERT_EQ(frameBuffer.getHeader(), buffer);
  Game::gameSystem->mFrameBufferTexture = &frameBuffer;
  // The rows all differ and the matrix is not symmetric, so a swapped row or a transposed copy
  // would show.
  const float view[3][4] = {{0.5f, 0.0f, -0.5f, 11.0f}, {0.0f, 2.0f, 0.0f, -12.0f}, {0.25f, 0.0f, 0.75f, 13.0f}};
  std::memcpy(q3dSys.mViewMtx, view, sizeof view);

  // This one call fills both the texture matrix and the model's texture header, so the view and
  // the frame buffer must be in place before it.
  m->changeMaterial();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(texMtx.mEffect[r][c], view[r][c]) << r << "," << c;
  }
  // The view has three rows only; the fourth must be filled in as 0, 0, 0, 1.
  EXPECT_EQ((std::vector<float>{texMtx.mEffect[3][0], texMtx.mEffect[3][1], texMtx.mEffect[3][2], texMtx.mEffect[3][3]}),
            (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
  const std::uint8_t* header = data->getMaterialTable().getTexture()->getImage(0);
  const std::uint8_t* from = frameBuffer.getHeader();
  // The size and format fields as the frame buffer's, the image reached
  // from the model's header where the frame buffer's header reaches it.
  EXPECT_EQ(std::memcmp(header, from, 12), 0);
  // Bytes 12 to 15 and 28 to 31 are left out of both comparisons. They hold offsets counted from
  // their own header, so equal targets need different values.
  EXPECT_EQ(std::memcmp(header + 16, from + 16, 12), 0);
  // With the model's header at 1000 and the frame buffer's at 5000, the offset 32 has to become
  // 4032, as 1000 + 4032 = 5000 + 32.
  EXPECT_EQ(header + be32s(header + 28), from + be32s(from + 28));
  EXPECT_EQ(header + be32s(header + 12), from + be32s(from + 12));
  EXPECT_EQ(header + be32s(header + 28), frameBuffer.getImage());
  Game::gameSystem->mFrameBufferTexture = nullptr;
  first->mTexGenBlock->setTexMtx(0, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BlackManMaterialTest, TheGaugeFollowsTheWaistWhileRidingAndSitsBetweenTheTyresWheels) {
  makeMen(1);
  BM::Obj* m = man(Vector3f(10.0f, 20.0f, 30.0f));
  TY::Obj* t = m->mTyre;
  ASSERT_NE(t, nullptr);
  // Both are set by hand so that the expected points start from the same known place.
  m->mPosition = t->mPosition = Vector3f(10.0f, 20.0f, 30.0f);
  const float lifeHeight = m->parms()->mGeneral.mLifeHeight();
  for (Game::EnemyBase* e : {static_cast<Game::EnemyBase*>(m), static_cast<Game::EnemyBase*>(t)}) {
    e->mFlagsA |= Game::EnemyFlagA::kLifeGauge;
    e->mLod |= 0x04;
  }
  // The joints are moved by hand, and no tick runs before the gauges are read. Their heights, 5
  // and 6, differ from the bodies' 20 to show which height is used.
  m->mModel->getMatrix(m->mJoints[BM::Obj::kWaist])->setColumn(3, Vector3f(-70.0f, 5.0f, 90.0f));
  t->mModel->getMatrix(t->mBackJoint)->setColumn(3, Vector3f(40.0f, 6.0f, 60.0f));
  // Riding takes x and z from the waist but keeps the BlackMan's own height. The tyre's point is
  // the middle of its position and its back joint, (10 + 40) / 2 = 25 and (30 + 60) / 2 = 45,
  // again at its own height of 20 plus its own life height.
  const struct {
    const char* name;
    Game::EnemyBase* enemy;
    int walkMode;
    Vector3f want;
  } cases[] = {
      {"riding: at the waist", m, BM::kRidingWalkMode, Vector3f(-70.0f, 20.0f + lifeHeight, 90.0f)},
      {"on foot: over the BlackMan", m, BM::kFootWalkMode, Vector3f(10.0f, 20.0f + lifeHeight, 30.0f)},
      {"the tyre: halfway to its back wheel", t, BM::kRidingWalkMode,
       Vector3f(25.0f, 20.0f + t->parms()->mGeneral.mLifeHeight(), 45.0f)},
  };
  for (const auto& c : cases) {
    // The mode is set on the BlackMan even in the tyre's case, where it stands for the pair being
    // ridden.
    m->mWalkMode = c.walkMode;
    Game::LifeGaugeParam gauge;
    c.enemy->getLifeGaugeParam(gauge);
    EXPECT_TRUE(gauge.mIsVisible) << c.name;
    EXPECT_FLOAT_EQ(gauge.mPosition.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(gauge.mPosition.y, c.want.y) << c.name;
    EXPECT_FLOAT_EQ(gauge.mPosition.z, c.want.z) << c.name;
  }
}

}  // namespace
