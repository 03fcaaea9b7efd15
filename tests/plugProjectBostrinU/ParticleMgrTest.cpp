// The particle manager: groups by user word and split screen, culling
// without viewports, the light tint, null emitters, the record of the
// emitters made, and its fatal checks.
#include "Game/ParticleMgr.h"

#include <gtest/gtest.h>

#include "Game/GameLightMgr.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"

namespace {

using efx_test::EffectTest;

// Checks how the particle manager places, culls, tints and records emitters. The fixture's start
// gets pairs of an id and a user word, and bits of that word steer the rest: the group, the cull
// radius and whether light colours an emitter. Tests that need viewports build a Screens and pass
// its graphics to the manager. Fatal checks only leave a message in panics_, so a test runs on
// past them and looks at the state left behind.
const Vector3f kAt(5.0f, 6.0f, 7.0f);

class Screens {
 public:
  // The graphics gets pointers into this object's own views, so a Screens must stay in place while
  // its graphics is in use. Room is made for four viewports whatever the count.
  explicit Screens(int count) {
    graphics.allocViewports(4);
    for (int i = 0; i < count; ++i) {
      views[i].setBounds(0.0f, 0.0f, 64.0f, 48.0f);
      views[i].update();
      graphics.addViewport(&views[i]);
    }
  }
  Graphics graphics;
  Viewport views[4];
};

TEST_F(EffectTest, UserWordChoosesTheGroupAndSplitScreenRefusesSingleView) {
  start({{1, 0x00}, {2, 0x01}, {3, 0x04}, {4, 0x05}, {5, 0x02}});
  // Each of the nine groups, 0 to 8, appears once; a repeated entry would leave another group out.
  const std::uint8_t order[] = {0, 3, 4, 5, 1, 6, 7, 8, 2};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ParticleMgr::kDrawOrder[i], order[i]);
  Screens one(1);
  mgr()->setViewports(one.graphics);
  struct Case {
    std::uint16_t id;
    std::uint8_t group;
  } cases[] = {{1, 2}, {2, 1}, {3, 0}, {4, 0}, {5, 2}};
  for (const Case& c : cases) {
    QPAEmitter* e = mgr()->create(c.id, kAt);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->mGroupId, c.group) << c.id;
  }
  EXPECT_EQ(mgr()->create(77, kAt), nullptr) << "an id the file lacks";
  Screens two(2);
  mgr()->setViewports(two.graphics);
  EXPECT_EQ(mgr()->mVisibleViewportCount, 2);
  // Ids 3 and 4 carry 0x04, the bit that refuses an emitter once two viewports are visible.
  EXPECT_EQ(mgr()->create(3, kAt), nullptr);
  EXPECT_EQ(mgr()->create(4, kAt), nullptr);
  EXPECT_NE(mgr()->createInGroup(3, kAt, 5, 0), nullptr) << "cut scenes are never refused";
}

TEST_F(EffectTest, WithoutViewportsCulledRadiiStopAndHideWhileFlagsZeroNeverDo) {
  start({{1, 0x00}, {2, 0x10}, {3, 0x20}, {4, 0x30}});
  const float radii[] = {0.0f, 10.0f, 30.0f, 100.0f};
  // Bits 4 and 5 of the user word pick the radius, so 0x20 gives 30. Radius 0 means the emitter is
  // not culled at all.
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ParticleMgr::cullRadius(i << 4), radii[i]);
  QPAEmitter* plain = mgr()->create(1, kAt);
  QPAEmitter* culled[] = {mgr()->create(2, kAt), mgr()->create(3, kAt), mgr()->create(4, kAt)};
  EXPECT_FALSE(mgr()->cullEmitter(plain));
  EXPECT_EQ(plain->mFlags & (QPAEmitter::kStopEmit | QPAEmitter::kNotDrawn), 0u);
  for (QPAEmitter* e : culled) {
    // With no viewport set nothing can be in view, so even the largest radius is culled, and both
    // emission and drawing stop.
    EXPECT_TRUE(mgr()->cullEmitter(e));
    EXPECT_EQ(e->mFlags & (QPAEmitter::kStopEmit | QPAEmitter::kNotDrawn),
              QPAEmitter::kStopEmit | QPAEmitter::kNotDrawn);
  }
  // The second argument is an id: 1 has word 0x00 and is kept, 3 has 0x20 and is culled.
  EXPECT_FALSE(mgr()->cullPoint(kAt, 1));
  EXPECT_TRUE(mgr()->cullPoint(kAt, 3));
}

TEST_F(EffectTest, AViewportsCameraKeepsWhatItSeesAndCullsWhatIsBehind) {
  start({{2, 0x10}});
  Matrix34 view{};
  // An identity view puts the camera at the origin looking down negative z, so -100 is ahead and
  // 100 is behind.
  view.mMatrix[0][0] = view.mMatrix[1][1] = view.mMatrix[2][2] = 1.0f;
  Camera camera;
  camera.mViewMatrix = &view;
  camera.update();
  Screens one(1);
  one.views[0].setCamera(&camera);
  mgr()->setViewports(one.graphics);
  QPAEmitter* ahead = mgr()->create(2, Vector3f(0.0f, 0.0f, -100.0f));
  QPAEmitter* behind = mgr()->create(2, Vector3f(0.0f, 0.0f, 100.0f));
  EXPECT_FALSE(mgr()->cullEmitter(ahead));
  EXPECT_TRUE(mgr()->cullEmitter(behind));
  behind->mGlobalTranslate[2] = -50.0f;
  EXPECT_FALSE(mgr()->cullEmitter(behind)) << "in view again";
  // Culling works both ways: coming back into view clears the two flags that the earlier call set.
  EXPECT_EQ(behind->mFlags & (QPAEmitter::kStopEmit | QPAEmitter::kNotDrawn), 0u);
  // The flag is changed without another setViewports, so culling has to read it from the viewport
  // at the time of the call.
  one.views[0].mFlags = Viewport::kDisabled;
  EXPECT_TRUE(mgr()->cullEmitter(ahead)) << "a hidden viewport sees nothing";
}

TEST_F(EffectTest, LightTintIsTwiceMainPlusAmbientClamped) {
  start({{1, 0x02}, {2, 0x00}});
  Game::GameLightMgr light;
  mgr()->mLightMgr = &light;
  struct Case {
    std::uint8_t ambient, main, expected;
  } cases[] = {{0x80, 0x40, 0xff}, {0x80, 0x00, 0xff}, {0x20, 0x10, 0x60}, {0x00, 0x00, 0x00}};
  QPAEmitter* tinted = mgr()->create(1, kAt);
  QPAEmitter* plain = mgr()->create(2, kAt);
  const std::uint8_t before = plain->mGlobalPrmColour[0];
  for (const Case& c : cases) {
    for (int ch = 0; ch < 3; ++ch) {
      // Ambient differs by one per channel, so a mixed-up channel shows: doubled, the third case
      // gives 0x60, 0x62 and 0x64.
      light.mAmbientColor[ch] = static_cast<std::uint8_t>(c.ambient + ch);
      light.mMainLightColor[ch] = c.main;
    }
    mgr()->setGlobalColor(tinted);
    mgr()->setGlobalColor(plain);
    for (int ch = 0; ch < 3; ++ch) {
      const int want = c.expected == 0xff ? 0xff : c.expected + 2 * ch;
      EXPECT_EQ(tinted->mGlobalPrmColour[ch], want) << int(c.ambient) << " " << int(c.main) << " ch " << ch;
      EXPECT_EQ(tinted->mGlobalEnvColour[ch], want);
    }
    EXPECT_EQ(plain->mGlobalPrmColour[0], before) << "not tinted without 0x02";
  }
  // Null emitters must simply be ignored; getting past these three calls is the check.
  mgr()->setGlobalColor(nullptr);
  ParticleMgr::forceKill(nullptr);
  ParticleMgr::fadeEmitter(nullptr);
  // The light is a local, so the manager must let go of it before the test returns.
  mgr()->mLightMgr = nullptr;
}

TEST_F(EffectTest, MadeEmittersAreKeptInOrderUpToSixteenCountedInAllAndTakenOnce) {
  start({{1, 0x00}, {2, 0x04}}, 32);
  ParticleMgr::MadeEmitter made[ParticleMgr::kMadeKept];
  EXPECT_EQ(mgr()->takeMadeEmitters(made), 0);
  ASSERT_NE(mgr()->create(1, kAt), nullptr);
  EXPECT_EQ(mgr()->create(77, kAt), nullptr) << "an id the file lacks is not made";
  ASSERT_NE(mgr()->createInGroup(2, Vector3f(-3.0f, 2.0f, 9.0f), 5, 0), nullptr);
  for (int i = 0; i < 16; ++i) ASSERT_NE(mgr()->create(1, Vector3f(static_cast<float>(i), 0.0f, 0.0f)), nullptr);
  // Two creates plus the loop's sixteen make 18; the failed id 77 is not counted. The return value
  // is the full count, even though the array holds fewer.
  EXPECT_EQ(mgr()->takeMadeEmitters(made), 18);
  EXPECT_EQ(made[0].mId, 1);
  EXPECT_EQ(made[0].mPosition.z, 7.0f);
  EXPECT_EQ(made[1].mId, 2);
  EXPECT_EQ(made[1].mPosition.x, -3.0f);
  EXPECT_EQ(made[1].mPosition.z, 9.0f);
  // The loop's entries start at index 2, so index 15 holds i = 13. The last two emitters were
  // counted but not kept.
  EXPECT_EQ(made[15].mPosition.x, 13.0f) << "the last one kept";
  EXPECT_EQ(mgr()->takeMadeEmitters(made), 0) << "taken once";
}

TEST_F(EffectTest, MissingFileOrHeapSecondHeapAndFourViewportsAreFatal) {
  kit().insertDisc({{"/other.bin", {1, 2, 3}}});
  // The parts are made by hand here, so that createMgr can be called before there is a heap.
  ParticleMgr::createInstance();
  mgr()->createMgr("user/Bostrin/effect/game.qpc", 10, 10);
  EXPECT_EQ(panics_.only(), "effect heap not allocated !\n");
  panics_.messages().clear();
  mgr()->createHeap(0x20000);
  // The first heap is accepted and the second asserts, leaving exactly one message.
  mgr()->createHeap(0x20000);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  mgr()->createMgr("user/Bostrin/effect/game.qpc", 10, 10);
  EXPECT_EQ(panics_.only(), "ParticleResource (user/Bostrin/effect/game.qpc) not found\n");
  // After a failed load the manager still exists, and create answers null.
  EXPECT_EQ(mgr()->create(1, kAt), nullptr);
  panics_.messages().clear();
  Screens four(4);
  mgr()->setViewports(four.graphics);
  EXPECT_EQ(panics_.only(), "T2Assert");
  // The count stays 0: four viewports are refused as a whole, not cut down to a number that fits.
  EXPECT_EQ(mgr()->mViewportCount, 0);
}

}  // namespace
