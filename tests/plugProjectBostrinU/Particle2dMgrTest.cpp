// The 2D particle manager and the screens' effects: grouped creates that
// try every member, chase kinds at z 0, the cursor's id by frame rate, the
// file-copy stretch, the presentation random bracket, and the swapped
// emitter managers.
#include "Game/Particle2dMgr.h"

#include <gtest/gtest.h>

#include "Quarto/QPA/QPAEmitter.h"
#include "efx2d/T2DEffects.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "qstl/os/rng.h"

namespace {

using efx_test::Res;

// Runs 2D screen effects against a small particle file built in memory. The fixture puts that file
// on the kit's disc, makes the heap and then the manager, and the tests reach the manager through
// its static instance. Effects ask it for emitters in create, and its update moves the live ones.
// Two tests give it a scene's own resources or emitter manager, and must hand control back before
// the scene's object goes away.
class Particles2D : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    std::vector<Res> common;
    // Id 19 is left out on purpose: the grouped effect that asks for 18, 19 and 20 needs one
    // member that fails.
    for (std::uint16_t id : {0, 1, 8, 18, 20, 26, 27}) common.push_back({id, 0, 1.0f, 10});
    kit().insertDisc({{"/user/Bostrin/effect/eff2d_game2d.qpc", efx_test::particleFile(common)}});
    TParticle2dMgr::createHeap(0x40000);
    TParticle2dMgr::createMgr("user/Bostrin/effect/eff2d_game2d.qpc", 100, 12);
    // A fatal failure in SetUp keeps the test body from running, so the tests use mgr() without
    // checking it again.
    ASSERT_NE(mgr()->mEmitterManager, nullptr);
  }
  void TearDown() override {
    // The manager goes before the base fixture is torn down, the reverse of the order in SetUp.
    TParticle2dMgr::deleteInstance();
    SystemTest::TearDown();
  }
  static TParticle2dMgr* mgr() { return TParticle2dMgr::sInstance; }
};

TEST_F(Particles2D, ForeverNTriesEveryMemberAndChasesStayAtZeroZ) {
  efx2d::T2DCvnameCave names;  // 18, 19 (missing), 20
  efx2d::Arg at(30.0f, 40.0f);
  // One failed member makes the whole create return false, yet the members that worked keep their
  // emitters.
  EXPECT_FALSE(names.create(&at));
  EXPECT_NE(names.mMembers[0].mEmitter, nullptr);
  EXPECT_EQ(names.mMembers[1].mEmitter, nullptr);
  EXPECT_NE(names.mMembers[2].mEmitter, nullptr) << "tried after the failure";
  names.setGroup(3);
  EXPECT_EQ(names.mMembers[2].mGroup, 3);
  // Fading lets go of the member's pointer at once, but the emitter itself lives on in the
  // manager, as the count at the end of the test shows.
  names.fade();
  EXPECT_EQ(names.mMembers[0].mEmitter, nullptr);

  efx2d::Vector2f pos{12.0f, 34.0f};
  efx2d::TChasePos chase(&pos, 8);
  ASSERT_TRUE(chase.create(nullptr));
  QPAEmitter* e = chase.mEmitter;
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[2], 0.0f);
  // A wrong z is planted so that the zero after the update must have been written again, not left
  // over from create.
  e->mGlobalTranslate[2] = 5.0f;
  // The effect was given the address of pos, so a change to the local reaches the emitter at the
  // next update.
  pos = {56.0f, 78.0f};
  mgr()->update();
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[0], 56.0f);
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[1], 78.0f);
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[2], 0.0f);
  EXPECT_FALSE(chase.create(nullptr)) << "one emitter at a time";
  chase.forceKill();
  // Emitters 18 and 20 still count in group 0, because setGroup(3) came after they were made.
  EXPECT_EQ(mgr()->mEmitterManager->getEmitterCount(0), 2u) << "the faded names still live";
}

TEST_F(Particles2D, CursorIdFollowsTheFrameRate) {
  struct Case {
    float frameTime;
    std::uint16_t id;
  } cases[] = {{1.0f / 60.0f, 1}, {1.0f / 50.0f, 0}};
  for (const Case& c : cases) {
    // The frame time has to be set before create, which picks the id: 1/60 gives 1 and 1/50 gives
    // 0.
    sys->mDeltaTime = c.frameTime;
    efx2d::T2DCursor cursor;
    cursor.mScale = 0.5f;
    ASSERT_TRUE(cursor.create(nullptr));
    EXPECT_EQ(cursor.mEmitter->mResource->mId, c.id) << c.frameTime;
    EXPECT_FLOAT_EQ(cursor.mEmitter->mGlobalParticleScale[1], 0.5f);
    cursor.forceKill();
  }
}

TEST_F(Particles2D, FileCopyStretchesBetweenItsPoints) {
  std::vector<Res> screen = {{0, 0, 1.0f, 10}};
  test_support::QpaBytes bytes = efx_test::particleFile(screen);
  auto* resources = new QPAResourceManager(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr);
  mgr()->setSceneResource(resources);
  // The scale is the distance over 200: from (10, 20) to (210, 20) is 1, and 100 straight down is
  // 0.5 with sine 1. Equal points have no direction, so scale, cosine and sine are all 0.
  struct Case {
    float x2, y2, scale, cos, sin;
  } cases[] = {{210.0f, 20.0f, 1.0f, 1.0f, 0.0f}, {10.0f, 20.0f, 0.0f, 0.0f, 0.0f}, {10.0f, 120.0f, 0.5f, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    efx2d::FileSelect::T2DFilecopy copy;
    efx2d::FileSelect::ArgFilecopy arg(10.0f, 20.0f, c.x2, c.y2, {1, 2, 3, 4});
    ASSERT_TRUE(copy.create(&arg));
    QPAEmitter* e = copy.mEmitter;
    // Both files hold an id 0, so slot 1 shows that the scene's file was used.
    EXPECT_EQ(e->mSlotId, 1);
    EXPECT_FLOAT_EQ(e->mGlobalScale[0], c.scale);
    EXPECT_FLOAT_EQ(e->mGlobalScale[2], c.scale);
    EXPECT_FLOAT_EQ(e->mGlobalRotation[0][0], c.cos);
    EXPECT_FLOAT_EQ(e->mGlobalRotation[1][0], c.sin);
    EXPECT_FLOAT_EQ(e->mGlobalRotation[0][1], -c.sin);
    EXPECT_EQ(e->mGlobalEnvColour[2], 3);
    copy.forceKill();
  }
  // An argument of another type is refused with an assert and a false return.
  efx2d::ArgScale wrong(0, 0, 1);
  efx2d::FileSelect::T2DFilecopy copy;
  EXPECT_FALSE(copy.create(&wrong));
  EXPECT_EQ(panics_.only(), "T2Assert");
  // The manager must drop its pointer before the resources are deleted.
  mgr()->clearSceneResource();
  delete resources;
}

// Draws one number from the game's random source each frame it moves.
struct Drawing : efx2d::TChasePos {
  using TChasePos::TChasePos;
  void beforeCalc(QPAEmitter* emitter) override {
    qstl::rng::rand();
    TChasePos::beforeCalc(emitter);
  }
};

TEST_F(Particles2D, UpdateDrawsFromThePresentationStreamOnly) {
  qstl::rng::srand(99);
  qstl::rng::set_session(true);
  efx2d::Vector2f pos{1.0f, 2.0f};
  Drawing effect(&pos, 0);
  ASSERT_TRUE(effect.create(nullptr));
  qstl::rng::Counters before, after;
  // Counted after create, so only draws made during the updates are compared: three updates with
  // one draw each add 3.
  qstl::rng::get_counters(&before);
  const std::uint32_t sim = qstl::rng::get_sim_state();
  for (int i = 0; i < 3; ++i) mgr()->update();
  qstl::rng::get_counters(&after);
  EXPECT_EQ(after.sim, before.sim);
  EXPECT_EQ(after.pres, before.pres + 3);
  EXPECT_EQ(qstl::rng::get_sim_state(), sim);
  EXPECT_EQ(qstl::rng::pres_scope_leave(), 0) << "the bracket is closed";
  effect.forceKill();
  qstl::rng::set_session(false);
}

TEST_F(Particles2D, ASceneEmitterManagerSwapsInOnceAndBack) {
  QPAEmitterManager* common = mgr()->mEmitterManager;
  auto* own = new (4) QPAEmitterManager(50, 8, nullptr, 8, 8);
  mgr()->setSceneEmitterMgr(own, nullptr);
  EXPECT_EQ(mgr()->mEmitterManager, own);
  efx2d::T2DCountKira kira;
  efx2d::Arg at(0, 0);
  // The test gives its own manager no resources, so this create can only be served by the common
  // file.
  ASSERT_TRUE(kira.create(&at)) << "the common file serves the swapped manager";
  EXPECT_EQ(kira.mEmitter->mGroupId, 4);
  // A second swap before a restore asserts. The restore below still brings back the common
  // manager, so the refused call did not replace the saved one.
  mgr()->setSceneEmitterMgr(own, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  mgr()->restoreEmitterMgr();
  EXPECT_EQ(mgr()->mEmitterManager, common);
  // The swapped manager is read after the restore, so restoring must empty it without freeing it.
  EXPECT_EQ(own->getEmitterCount(4), 0u) << "its emitters went with the swap";
  mgr()->restoreEmitterMgr();
  EXPECT_EQ(panics_.only(), "T2Assert");
}

}  // namespace
