// The plant creatures', captains' and objects' effects: ids chosen at
// create, the size scales, the turning cursor ring, the whistle's reach,
// the captain's ripples by depth, the warp zone's rates, and an owner that
// ends its set before it goes.
#include "efx/efxTuff.h"

#include <gtest/gtest.h>

#include <memory>

#include "efx/efxTuffSets.h"
#include "plugProjectBostrinU/EffectFixture.h"

namespace {

using efx_test::EffectTest;
using efx_test::Res;

const Vector3f kAt(1.0f, 2.0f, 3.0f);

// Joins the ids these tests ask for by number with the manager's own list of continuous ids, which
// startEmitters() needs. Taking that list from the class keeps the two in step.
std::vector<Res> tuffIds() {
  std::vector<Res> list;
  for (std::uint16_t id : {370, 371, 372, 373, 374, 205, 25, 105, 103, 104, 175, 176, 177, 178})
    list.push_back({id, 0, 1.0f, 20});
  for (std::uint16_t id : efx::TTfEffectMgr::kContinuousIds) list.push_back({id});
  return list;
}

TEST_F(EffectTest, ThrownBlurAndDamageScaleByTheirArguments) {
  start(tuffIds(), 32);
  Matrix34 joint{};
  joint.mMatrix[0][0] = joint.mMatrix[1][1] = joint.mMatrix[2][2] = 1.0f;
  struct Blur {
    int colour;
    std::uint16_t id;
  } blurs[] = {{0, 371}, {1, 372}, {2, 374}, {3, 370}, {4, 373}, {5, 372}, {6, 372}, {-1, 372}};
  for (const Blur& b : blurs) {
    efx::TTfNageBlur blur(&joint);
    efx::ArgType arg(kAt, static_cast<std::uint16_t>(b.colour));
    ASSERT_TRUE(blur.create(&arg)) << b.colour;
    EXPECT_EQ(blur.mEmitter->mResource->mId, b.id) << b.colour;
    blur.forceKill();
  }
  // Indexed by the size passed to the effect. Size 3 expects a scale of 0, and its create still
  // succeeds.
  const float scales[] = {0.35f, 0.6f, 1.0f, 0.0f};
  for (std::uint32_t size = 0; size < 4; ++size) {
    efx::TKouhaiDamage damage;
    efx::ArgKouhai arg(kAt, size);
    ASSERT_TRUE(damage.create(&arg));
    EXPECT_FLOAT_EQ(damage.mEmitters[0]->mGlobalScale[1], scales[size]) << size;
    EXPECT_FLOAT_EQ(damage.mEmitters[0]->mGlobalParticleScale[0], scales[size]) << size;
  }
}

TEST_F(EffectTest, CursorRingTurnsThreeDegreesAFrameAndTheWhistleKeepsItsReach) {
  start(tuffIds(), 32);
  efx::TCursor cursor;
  cursor.init(0, 16);
  efx::ArgCursor arg(Vector3f(100.0f, 5.0f, 50.0f), 20.0f);
  ASSERT_TRUE(cursor.create(&arg));
  EXPECT_EQ(cursor.mRoot.getChildCount(), 16);
  // The ring has its centre at (100, 50) and a radius of 20. Point 0 lies along x at 100 + 20 =
  // 120. Point 4 of 16 is 4 x 22.5 = 90 degrees on, at z = 50 + 20 = 70. Both are read before the
  // first update turns the ring.
  EXPECT_NEAR(cursor.mPoints[0].mPosition.x, 120.0f, 0.01f);
  EXPECT_NEAR(cursor.mPoints[4].mPosition.z, 70.0f, 0.01f) << "a quarter turn on";
  float previous = cursor.mPhase;
  // The phase falls by 3 degrees a frame and must stay from 0 up to, but not including, a full
  // turn. 130 frames make 390 degrees, so it wraps at least once wherever it starts.
  for (int frame = 0; frame < 130; ++frame) {
    cursor.update(&arg);
    ASSERT_GE(cursor.mPhase, 0.0f);
    ASSERT_LT(cursor.mPhase, 2.0f * 3.1415927f);
    float step = previous - cursor.mPhase;
    // When the phase wraps from near 0 to near a full turn, the plain difference is negative.
    // Adding one turn gives the real step back.
    if (step < 0.0f) step += 2.0f * 3.1415927f;
    EXPECT_NEAR(step, 0.05235988f, 1e-5f) << frame;
    previous = cursor.mPhase;
  }
  cursor.fade();
  EXPECT_EQ(cursor.mRoot.getChildCount(), 0);

  Matrix34 whistle{};
  whistle.mMatrix[0][0] = whistle.mMatrix[1][1] = whistle.mMatrix[2][2] = 1.0f;
  whistle.mMatrix[0][3] = 10.0f;
  // The target is beyond the whistle's reach of 175, so the scale stops at 175 / 100 = 1.75
  // instead of 5, and no particle may lie further out than that.
  Vector3f target(10.0f, 0.0f, 500.0f);  // 500 away
  efx::TFueact fueact;
  fueact.setTargets(&whistle, &target);
  ASSERT_TRUE(fueact.create(nullptr));
  for (int frame = 0; frame < 15; ++frame) mgr()->update();
  EXPECT_FLOAT_EQ(fueact.mBiri1.mEmitter->mGlobalScale[0], 1.75f);
  EXPECT_FLOAT_EQ(fueact.mCircle.mEmitter->mLocalDirection[2], 1.0f);
  int particles = 0;
  for (QPAParticleNode* n = fueact.mCircle.mEmitter->mParticles.mHead; n != nullptr; n = n->mNext, ++particles) {
    const float dz = n->mParticle.mPosition[2];
    EXPECT_LE(dz, 175.0f + 1e-3f);
    EXPECT_FLOAT_EQ(n->mParticle.mPosition[0], 10.0f);
  }
  EXPECT_GT(particles, 0);
  // The effect holds the target's address, so changing the variable is enough to move it. At 50
  // away it is within reach, and the scale becomes 50 / 100 = 0.5.
  target = Vector3f(10.0f, 0.0f, 50.0f);
  mgr()->update();
  EXPECT_FLOAT_EQ(fueact.mBiri2.mEmitter->mGlobalScale[2], 0.5f);
  fueact.fade();
  EXPECT_EQ(fueact.mCircle.mEmitter, nullptr);
}

TEST_F(EffectTest, CaptainRipplesByDepthAndWarpRates) {
  start(tuffIds(), 40);
  mgr()->createTuffEffectMgr();
  // The ripples and the effect sets below hang their points on the manager's shared emitters, so
  // the manager is created and its emitters started before either is used.
  efx::tfEffectMgr->startEmitters();
  Vector3f captain(0.0f, 0.0f, 0.0f);
  const float surface = 100.0f;
  efx::TNaviEffect navi;
  navi.init(&captain, nullptr, nullptr, 2);
  EXPECT_EQ(navi.mCursor.mEffectID, 27);
  navi.mWaterHeight = &surface;
  navi.mFlags = efx::TNaviEffect::kRipples;
  struct Depth {
    float y;
    bool nearShown, farShown;
  } depths[] = {{85.0f, false, true}, {75.0f, false, false}, {110.0f, true, true}, {95.0f, true, true}};
  // With the surface at 100, 5 deep shows both ripples, 15 deep only the far one and 25 deep
  // neither. At 110 the captain is above the water and both show. The order also makes each ripple
  // leave and come back.
  for (const Depth& d : depths) {
    captain.y = d.y;
    navi.updateRipples();
    // A ripple is shown by being linked under a parent, so the parent pointer tells whether it is
    // on.
    EXPECT_EQ(navi.mRippleNear.getParent() != nullptr, d.nearShown) << d.y;
    EXPECT_EQ(navi.mRippleFar.getParent() != nullptr, d.farShown) << d.y;
  }
  EXPECT_FLOAT_EQ(navi.mRipplePoint.y, 100.0f);
  // The two nodes are members of navi, so they are unlinked before it goes out of scope and cannot
  // stay behind in a list that outlives it.
  navi.mRippleNear.remove();
  navi.mRippleFar.remove();

  efx::WarpZone warp;
  efx::Arg arg(kAt);
  ASSERT_TRUE(warp.create(&arg));
  for (int level = 0; level < 3; ++level) {
    // True silences the third emitter at every level while the first keeps emitting; false gives
    // the third its rate back. Testing true first shows that the silence is not permanent.
    warp.setRateLevel(level, true);
    EXPECT_FLOAT_EQ(warp.mItems[2].mEmitter->mRate, 0.0f) << level;
    EXPECT_GT(warp.mItems[0].mEmitter->mRate, 0.0f);
    warp.setRateLevel(level, false);
    EXPECT_GT(warp.mItems[2].mEmitter->mRate, 0.0f) << level;
  }
  warp.forceKill();
}

// An owner of an effect set that ends its effects as it goes.
struct Owner {
  Owner() { set.init(); }
  // A destructor's body runs before the members are destroyed, so position is still alive while
  // the set lets go of it.
  ~Owner() { set.killAll(); }
  Vector3f position{5.0f, 0.0f, 5.0f};
  efx::TTuffEffectSet set;
};

TEST_F(EffectTest, AGoingOwnerEndsItsSetFirst) {
  start(tuffIds(), 40);
  mgr()->createTuffEffectMgr();
  efx::tfEffectMgr->startEmitters();
  // Held by pointer so that the test can choose the moment of destruction and still run a frame
  // afterwards.
  auto owner = std::make_unique<Owner>();
  // The colour is set before createKourin(), which uses it to choose the halo: 2 leads to
  // kKourin2, whose child count is checked below.
  owner->set.mColour = 2;
  owner->set.createKourin(&owner->position);
  owner->set.createGas(&owner->position);
  owner->set.createBurnSmoke(&owner->position);
  efx::TOneEmitterChasePos* halo = efx::tfEffectMgr->mContinuous[efx::TTfEffectMgr::kKourin2];
  EXPECT_EQ(halo->mRoot.getChildCount(), 1);
  frame();
  owner.reset();
  EXPECT_EQ(halo->mRoot.getChildCount(), 0);
  EXPECT_EQ(efx::tfEffectMgr->mContinuous[efx::TTfEffectMgr::kGas]->mRoot.getChildCount(), 0);
  EXPECT_EQ(efx::tfEffectMgr->mContinuous[efx::TTfEffectMgr::kBurnSmoke]->mRoot.getChildCount(), 0);
  frame();  // nothing reads the owner's position any more (ASan)
}

}  // namespace
