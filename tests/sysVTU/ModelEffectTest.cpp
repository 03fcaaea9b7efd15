// Model effects: registration, creation by id, per-viewport culling with up
// to four viewports, entry and set-view packet flags.
#include "sysVTU/ModelEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "support/q3d_model_writer.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/SystemFixture.h"

namespace {

using common_test::PanicCapture;

// Follows model effects from registration to the drawing flags. A data object registers with the
// particle manager, which then makes effects by id and lists them. For drawing, doAnimation()
// tests the effect's bounding sphere against each viewport and stores one visibility byte per
// viewport, and doSetView() turns the byte of one view into a flag on the model's shape packets.
// The current graphics and its viewports must therefore be set up before doAnimation(), and
// doAnimation() must run before doSetView().
struct SpotEffect : ModelEffect {
  void getBoundingSphere(Sys::Sphere& out) override { out = sphere; }
  Sys::Sphere sphere{Vector3f(0, 0, 0), 5.0f};
};

// make() hands out the member effect instead of a new one, so tests can compare addresses. Every
// call returns the same object, which lives as long as this data.
struct SpotData : ModelEffectData {
  void init() override { ++inits; }
  std::uint64_t getId() override { return 0x73706F74; }  // "spot"
  ModelEffect* make(ModelEffectCreateArg&) override { return &effect; }
  int inits = 0;
  SpotEffect effect;
};

class ModelEffectTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    // The graphics object is a local of the test body and is gone by now, so the pointer is
    // cleared before the base teardown runs.
    sys->mCurrentGraphics = nullptr;
    SystemTest::TearDown();
  }
};

TEST_F(ModelEffectTest, KindsRegisterWithTheParticleManager) {
  SpotData early;
  early.registerData();
  EXPECT_EQ(PanicCapture::only(), "T2Assert") << "no particle manager yet";
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\modelEffect");
  PanicCapture::messages().clear();
  // registerData() takes no manager, so constructing this one is what lets the second registration
  // succeed.
  ParticleMgr particles;
  SpotData spot;
  spot.registerData();
  EXPECT_EQ(spot.inits, 1);
  EXPECT_EQ(particles.findModelEffectData(0x73706F74), &spot);
  ModelEffectCreateArg unknown(0x12345678);
  EXPECT_EQ(particles.createModelEffect(unknown), nullptr);
  ModelEffectCreateArg arg(0x73706F74);
  EXPECT_EQ(particles.createModelEffect(arg), &spot.effect);
  int listed = 0;
  // Counts matches instead of stopping at the first, so an effect listed twice would give 2 and
  // fail.
  particles.mModelEffects.forEach([&](ModelEffect& e) { listed += &e == &spot.effect; });
  EXPECT_EQ(listed, 1);
  spot.allocModelData(3);
  EXPECT_EQ(spot.mModelData[2], nullptr);
  EXPECT_EQ(ModelEffectDataRoot().getId(), 0x524F4F54u);
}

TEST_F(ModelEffectTest, CullingEntryAndSetViewPerViewport) {
  const std::vector<std::uint8_t> file = test_support::Q3DModelWriter{}.build();
  auto* image =
      static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  Q3DModelData* data = Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  ASSERT_NE(data, nullptr);
  SysShape::Model model(data, 0, 0);
  Sys::DrawBuffer buffer;
  Sys::DrawBuffer::CreateArg arg;
  arg.mSize = 32;
  buffer.create(arg);
  // Both slots share one buffer, so an entry made through either lands in it.
  q3dSys.mDrawBuffer[0] = q3dSys.mDrawBuffer[1] = buffer.mBuffer;

  Graphics graphics;
  sys->mCurrentGraphics = &graphics;
  graphics.allocViewports(4);
  Viewport views[4];
  LookAtCamera looking, away;
  looking.update();
  away.mTarget = Vector3f(0, 0, 2000);  // looks away from the origin
  away.update();
  // View 0 is the one whose camera misses the sphere at the origin, so the expected bytes are 0,
  // 1, 1, 1.
  views[0].setCamera(&away);
  views[1].setCamera(&looking);
  views[2].setCamera(&looking);
  views[3].setCamera(&looking);
  for (Viewport& v : views) graphics.addViewport(&v);

  SpotEffect effect;
  effect.mModel = &model;
  effect.doAnimation();
  EXPECT_EQ(effect.mVisible[0], 0);
  EXPECT_EQ(effect.mVisible[1], 1);
  EXPECT_EQ(effect.mVisible[2], 1) << "viewports past the second keep their own byte";
  EXPECT_EQ(effect.mVisible[3], 1);
  EXPECT_EQ(effect.mHidden, 0) << "the hidden flag is not overwritten";
  effect.doEntry();
  Q3DShapePacket* packet = model.mModel->getShapePacket(0);
  ASSERT_NE(packet, nullptr);
  // Bit 0x10 is set for a view that culled the effect and cleared for one that sees it. The packet
  // is shared by all views, so the flag holds just until the next doSetView().
  effect.doSetView(0);
  EXPECT_NE(packet->mFlags & 0x10u, 0u) << "flagged for view 0";
  effect.doSetView(1);
  EXPECT_EQ(packet->mFlags & 0x10u, 0u) << "cleared for view 1";

  effect.mHidden = 1;
  effect.doAnimation();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(effect.mVisible[i], 0) << i;
  views[1].mFlags |= Viewport::kDisabled;
  // Unhidden first, so the zero for view 1 can come from the disabled flag alone; its camera still
  // sees the sphere.
  effect.mHidden = 0;
  effect.doAnimation();
  EXPECT_EQ(effect.mVisible[1], 0) << "a disabled viewport";
  buffer.frameInit();
}

}  // namespace
