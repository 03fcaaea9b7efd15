// The captain's cursor and marker: placed on the cursor point, drawn only
// for the captain the player steers and not while a cut scene uses him;
// the ring's colour animation of his kind plays at ten times the frame
// time while the arrow's stands at its first frame; the marker takes the
// colour of the tufflet he would throw next.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Navi.h"
#include "Game/NaviWhistle.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/present.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;

// Copies a file image out of its vector into a 32-byte aligned block. The vector ends with the
// caller's scope, so whatever keeps pointing into the image needs this copy to outlive it. Nothing
// here frees the block.
void* onKitHeap(const std::vector<std::uint8_t>& file) {
  void* image = QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr);
  std::memcpy(image, file.data(), file.size());
  return image;
}

// The single name gives the model one material, at index 0, which is the index the animation
// set-up and the marker's colour check both use.
Q3DModelData* oneMaterialModel(const std::string& material) {
  test_support::Q3DModelWriter writer;
  writer.material_names = {material};
  const std::vector<std::uint8_t> file = writer.build();
  return Q3DModelLoader::loadModel(onKitHeap(file), static_cast<std::uint32_t>(file.size()), 0x240000);
}

// The animation is attached against the model data it will colour, so that model has to be loaded
// first.
Sys::MatTevRegAnimation* colourAnim(Q3DModelData* data, std::uint16_t frames) {
  const std::vector<std::uint8_t> file = test_support::sample_animation("brk1", frames);
  auto* anim = new Sys::MatTevRegAnimation();
  anim->attachResource(onKitHeap(file), static_cast<std::uint32_t>(file.size()), data);
  return anim;
}

// Gives the captains' manager small generated models and colour animations, and records which
// models are entered for drawing. A test steers a captain, runs his doAnimation or doEntry, then
// looks at the entered list, the animators' frames or the marker's colour.
class NaviCursorTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    naviMgr = new NaviMgr();
    naviMgr->mCursorModel = oneMaterialModel("ring");
    naviMgr->mMarkerModel = oneMaterialModel("marker");
    // Ring and arrow animations both belong to the cursor model; the marker has none and is
    // coloured through its material instead.
    SysShape::Model::enableMaterialAnimStatic(naviMgr->mCursorModel, 0);
    for (int kind = 0; kind < 2; ++kind) {
      // Each kind gets its own animation objects, ring lengths 40 and 41 and arrow lengths 60 and
      // 61, so a captain given the other kind's animation fails the pointer comparison.
      naviMgr->mRingAnims[kind] = colourAnim(naviMgr->mCursorModel, static_cast<std::uint16_t>(40 + kind));
      naviMgr->mArrowAnims[kind] = colourAnim(naviMgr->mCursorModel, static_cast<std::uint16_t>(60 + kind));
    }
    qstl::present::set_capture(1, false);
    qstl::present::set_tick_rendered(true);
    qstl::present::clear_entered_models();
  }
  // The capture settings and the entered list are global, so they are put back before the world
  // goes, or the next test would start with them.
  void TearDown() override {
    qstl::present::set_capture(0, false);
    qstl::present::set_tick_rendered(false);
    qstl::present::clear_entered_models();
    TuffWorldTest::TearDown();
  }
  // The controller is what makes him the steered captain. The position is given again after init,
  // so the test does not depend on what init leaves there.
  Navi* steered(int index) {
    Navi* navi = captain(index, Vector3f(40.0f * static_cast<float>(index), 0.0f, 10.0f));
    navi->init(nullptr);
    navi->setPosition(Vector3f(40.0f * static_cast<float>(index), 0.0f, 10.0f), false);
    navi->mController = pad_;
    return navi;
  }
  // The list holds the inner model's address, so the match is by identity. It grows until cleared,
  // and a caller must clear it first or an earlier frame's entry would still be found.
  static bool entered(SysShape::Model* model) {
    std::size_t count = 0;
    const void* const* models = qstl::present::entered_models(&count);
    for (std::size_t i = 0; i < count; ++i) {
      if (models[i] == model->mModel) return true;
    }
    return false;
  }
  // Reads colour register 0 of the only material from the model data itself, so a doEntry has to
  // have written it beforehand.
  static Q3DColorS10 markerColour(Navi* navi) {
    Q3DMaterial* material = navi->mMarkerModel->mModel->getModelData()->getMaterialTable().getMaterialNodePointer(0);
    return *material->mTevBlock->getTevColor(0);
  }
};

TEST_F(NaviCursorTest, OnlyTheSteeredCaptainDrawsHisCursorAndItsRingPlaysHisKindsAnimation) {
  const float dt = sys->mDeltaTime;
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    Navi* navi = steered(index);
    ASSERT_NE(navi->mCursorModel, nullptr);
    ASSERT_NE(navi->mMarkerModel, nullptr);
    EXPECT_EQ(navi->mRingAnimator.mAnimation, naviMgr->mRingAnims[index]) << "kind " << navi->mKind;
    EXPECT_EQ(navi->mArrowAnimator.mAnimation, naviMgr->mArrowAnims[index]);

    // Placed on the cursor point.
    navi->mWhistle->mPosition = Vector3f(70.0f, 3.0f, -25.0f);
    // The cursor point lies well away from the captain, who stands at x 0 or 40 and z 10, so
    // matrices built from his own position would fail. Column 3 of each row is the translation.
    navi->doAnimation();
    for (SysShape::Model* model : {navi->mCursorModel, navi->mMarkerModel}) {
      EXPECT_FLOAT_EQ(model->mModel->mBaseMtx[0][3], 70.0f);
      EXPECT_FLOAT_EQ(model->mModel->mBaseMtx[1][3], 3.0f);
      EXPECT_FLOAT_EQ(model->mModel->mBaseMtx[2][3], -25.0f);
    }

    qstl::present::clear_entered_models();
    for (int i = 0; i < 3; ++i) navi->doEntry();
    EXPECT_TRUE(entered(navi->mCursorModel));
    EXPECT_TRUE(entered(navi->mMarkerModel));
    // Each doEntry moves the ring on by 10 * dt, so three calls from frame 0 reach 30 * dt; with a
    // dt of 1/30 s that is frame 1.
    EXPECT_NEAR(navi->mRingAnimator.mFrame, 3.0f * 10.0f * dt, 1e-4f);
    EXPECT_EQ(navi->mArrowAnimator.mFrame, 0.0f);

    // A cut scene hides both; the ring goes on.
    navi->mDisplayFlags |= 0x01;
    qstl::present::clear_entered_models();
    navi->doEntry();
    EXPECT_FALSE(entered(navi->mCursorModel));
    EXPECT_FALSE(entered(navi->mMarkerModel));
    EXPECT_NEAR(navi->mRingAnimator.mFrame, 4.0f * 10.0f * dt, 1e-4f);
    // With the flag cleared, the missing controller alone accounts for the next case.
    navi->mDisplayFlags = 0;

    // Without a controller nothing is drawn and the ring stands.
    navi->mController = nullptr;
    qstl::present::clear_entered_models();
    navi->doEntry();
    EXPECT_FALSE(entered(navi->mCursorModel));
    EXPECT_FALSE(entered(navi->mMarkerModel));
    // The expected frame is still that of four calls, since the fifth must not advance it.
    EXPECT_NEAR(navi->mRingAnimator.mFrame, 4.0f * 10.0f * dt, 1e-4f);
  }
}

// The row without a tufflet comes right after red, so white has to be written over a leftover
// colour and cannot pass as a starting value. The last row is white too, but with alpha 0, so
// alpha is checked along with the colour.
TEST_F(NaviCursorTest, TheMarkerTakesTheNextTuffletsColourOrWhite) {
  Navi* navi = steered(0);
  const struct {
    int colour;  // -1: no tufflet to throw
    std::int16_t r, g, b, a;
  } cases[] = {
      {Tuff::kRed, 255, 30, 0, 255},
      {-1, 255, 255, 255, 255},
      {Tuff::kYellow, 255, 210, 0, 255},
      {Tuff::kBlack, 28, 0, 52, 255},
      {Tuff::kBlue, 0, 50, 255, 255},
      {Tuff::kWhite, 255, 230, 255, 255},
      {Tuff::kKovodizo, 255, 140, 0, 255},
      {Tuff::kCarrot, 255, 255, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    navi->mNextTuff = c.colour >= 0 ? born(c.colour) : nullptr;
    if (c.colour >= 0) {
      ASSERT_NE(navi->mNextTuff, nullptr);
      ASSERT_EQ(navi->mNextTuff->mColourKind, c.colour);
    }
    // The marker's colour is set during entry, so it is read only after this call.
    navi->doEntry();
    const Q3DColorS10 got = markerColour(navi);
    EXPECT_EQ(got.r, c.r);
    EXPECT_EQ(got.g, c.g);
    EXPECT_EQ(got.b, c.b);
    EXPECT_EQ(got.a, c.a);
  }
  // The captain drops the last tufflet before the fixture takes the world down.
  navi->mNextTuff = nullptr;
}

}  // namespace
