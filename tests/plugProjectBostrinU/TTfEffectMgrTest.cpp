// The plant creatures' shared emitters: the 49-request pool, multi-row
// requests near the limit, halo colours, culled requests, chasing points,
// re-attach, kill, wrappers without an emitter and the owner's point array.
#include "efx/TTfEffectMgr.h"

#include <gtest/gtest.h>

#include "plugProjectBostrinU/EffectFixture.h"

namespace {

using efx::TTfEffectMgr;
using efx_test::EffectTest;
using efx_test::Res;

// Every row of both tables at rate 2 and never culled, but the death puff
// of colour 0 (340) culled at radius 10.
std::vector<Res> allRows() {
  // The list holds continuous and one-shot ids together, so one start call can give both tables of
  // wrappers something to build emitters from.
  std::vector<Res> list;
  for (std::uint16_t id : TTfEffectMgr::kContinuousIds) list.push_back({id, 0, 2.0f, 30});
  for (std::uint16_t id : TTfEffectMgr::kOneShotIds) list.push_back({id, id == 340 ? 0x10u : 0u, 2.0f, 30});
  return list;
}

// Fixture for the tests that need the full set: the file has every row, and there is room for an
// emitter for each of them.
class TuffEffects : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    start(allRows(), 64, 2000);
    // The manager has to exist before startEmitters, because tf() only reads the global pointer.
    // The 64 passed to start leaves space over the 44 emitters wanted.
    mgr()->createTuffEffectMgr();
    tf()->startEmitters();
  }
  static TTfEffectMgr* tf() { return efx::tfEffectMgr; }
  // Goes straight through the wrapper to its emitter, so it is of use only once startEmitters has
  // given that row one.
  static QPAEmitter* oneShot(int row) { return tf()->mOneShot[row]->mEmitter; }
  static QPAEmitter* continuous(int row) { return tf()->mContinuous[row]->mEmitter; }
};

TEST_F(TuffEffects, FortyNineRequestsAFrameTheRestDroppedUntilTheClear) {
  // 17 continuous rows and 27 one-shot rows, one emitter each.
  ASSERT_EQ(allEmitters(), 44u);
  const Vector3f at(1.0f, 2.0f, 3.0f);
  // 11 of the 60 requests find no record and are dropped without a panic.
  for (int i = 0; i < 60; ++i) tf()->requestHit(at);
  EXPECT_EQ(tf()->mRequestCount, 49);
  frame();
  EXPECT_EQ(oneShot(TTfEffectMgr::kHit)->getParticleCount(), 49u * 2u) << "rate 2 at each of 49 points";
  EXPECT_EQ(tf()->mRequestCount, 0) << "the update clears the pool";
  tf()->requestHit(at);
  frame();
  // The first 98 particles are still alive, so the count adds up to 100. The new request got a
  // record only because the update had emptied the pool.
  EXPECT_EQ(oneShot(TTfEffectMgr::kHit)->getParticleCount(), 49u * 2u + 2u);

  // With 48 records out, a two-row request queues its first row only.
  for (int i = 0; i < 48; ++i) tf()->requestWalkDust(at);
  // One record is left of the 49. The first row takes it and the second gets nothing, so a request
  // over two rows can be half done. The links are read before any frame runs, while they still
  // wait.
  tf()->requestBurnEnd(at);
  EXPECT_EQ(tf()->mOneShot[TTfEffectMgr::kBurnEnd1]->mPending.getNumLinks(), 1u);
  EXPECT_EQ(tf()->mOneShot[TTfEffectMgr::kBurnEnd1]->mEffectID, 334);
  EXPECT_EQ(tf()->mOneShot[TTfEffectMgr::kBurnEnd2]->mPending.getNumLinks(), 0u);
}

TEST_F(TuffEffects, DeathColoursHalosAndACulledRequestGone) {
  const Vector3f at(4.0f, 0.0f, 4.0f);
  // No viewport: the culled puff of colour 0 is consumed unseen.
  tf()->requestDead(at, 0);
  tf()->requestDead(at, 1);
  tf()->requestDead(at, 5);
  tf()->requestDead(at, 6);
  EXPECT_EQ(tf()->mRequestCount, 2) << "colours 5 and 6 queue nothing";
  frame();
  frame();
  // No particles and no pending link together show that the request was used up, not left waiting
  // for a later frame.
  EXPECT_EQ(oneShot(TTfEffectMgr::kDead0)->getParticleCount(), 0u);
  EXPECT_EQ(tf()->mOneShot[TTfEffectMgr::kDead0]->mPending.getNumLinks(), 0u);
  // One request at rate 2 gives 2 particles; a request repeated in the second frame would make it
  // 4.
  EXPECT_EQ(oneShot(TTfEffectMgr::kDead1)->getParticleCount(), 2u);
  tf()->requestDead(at, 7);
  EXPECT_EQ(panics_.only(), "unknown color");
  // Cleared so that only() further down sees the halo's message by itself.
  panics_.messages().clear();

  efx::ContextKourin halo[3];
  tf()->attachKourin(&halo[0], &at, 5);
  tf()->attachKourin(&halo[1], &at, 6);
  // Colour -1 attaches nothing and raises no panic, and detaching that unattached context is
  // silent as well. Colour 9 is the one that panics.
  tf()->attachKourin(&halo[2], &at, -1);
  EXPECT_EQ(tf()->mContinuous[TTfEffectMgr::kKourin56]->mEffectID, 641);
  EXPECT_EQ(tf()->mContinuous[TTfEffectMgr::kKourin56]->mRoot.getChildCount(), 2);
  EXPECT_EQ(halo[2].mContext.getParent(), nullptr);
  tf()->detachKourin(&halo[2]);
  tf()->attachKourin(&halo[2], &at, 9);
  EXPECT_EQ(panics_.only(), "illegal kourin color 9\n");
  EXPECT_EQ(tf()->mContinuous[TTfEffectMgr::kKourin56]->mRoot.getChildCount(), 2);
}

TEST_F(TuffEffects, ContinuousRowsFollowTheirPointsAndReattachOnce) {
  Vector3f a(10.0f, 0.0f, 0.0f), b(-10.0f, 0.0f, 0.0f);
  efx::ContextChasePos gasA, gasB;
  tf()->attachGas(&gasA, &a);
  tf()->attachGas(&gasB, &b);
  // The second attach moves gasA behind gasB instead of adding it twice: the count stays 2 and the
  // first child becomes gasB.
  tf()->attachGas(&gasA, &a);
  efx::TOneEmitterChasePos* gas = tf()->mContinuous[TTfEffectMgr::kGas];
  EXPECT_EQ(gas->mRoot.getChildCount(), 2);
  EXPECT_EQ(gas->mRoot.getChild(), &gasB) << "re-attached at the end";
  frame();
  // The context keeps the address of the point, so changing the variable is enough to move where
  // the next particles appear.
  a = Vector3f(50.0f, 0.0f, 0.0f);
  frame();
  int atA = 0, atB = 0, moved = 0;
  for (QPAParticleNode* n = gas->mEmitter->mParticles.mHead; n != nullptr; n = n->mNext) {
    const float x = n->mParticle.mPosition[0];
    // Particles of the first frame were made near x = 10, so one beyond 40 must come from the
    // moved point. The sign of x tells the two points apart.
    moved += x > 40.0f;
    atA += x > 0.0f;
    atB += x < 0.0f;
  }
  EXPECT_EQ(atA, atB) << "every point gets the frame's count";
  EXPECT_GT(moved, 0) << "the moved point";

  efx::ContextChasePos ripple;
  tf()->attachRippleNear(&ripple, &a);
  // Unlike gas, a ripple that is already attached ignores the new point.
  tf()->attachRippleNear(&ripple, &b);
  EXPECT_EQ(ripple.mPosition, &a) << "a registered ripple keeps its point";

  tf()->attachGas(nullptr, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");

  // Killing also unhooks the contexts, which lets the same gasA be attached again after the
  // restart.
  tf()->killEmitters();
  EXPECT_EQ(gas->mRoot.getChildCount(), 0);
  EXPECT_EQ(gasA.getParent(), nullptr);
  EXPECT_EQ(ripple.getParent(), nullptr);
  tf()->startEmitters();
  tf()->attachGas(&gasA, &a);
  EXPECT_EQ(gas->mRoot.getChildCount(), 1);
}

TEST_F(EffectTest, WrapperWithoutEmitterQueuesButNeverDrainsAndCanStartLater) {
  std::vector<Res> list;
  // Only one-shot ids go into the list, so the continuous wrappers fail to find theirs and use up
  // none of the 20 emitters.
  for (std::uint16_t id : TTfEffectMgr::kOneShotIds) list.push_back({id, 0, 1.0f, 10});
  // Room for the 17 continuous rows and the first 20 one-shot rows only.
  start(list, 20);
  mgr()->createTuffEffectMgr();
  TTfEffectMgr* tf = efx::tfEffectMgr;
  tf->startEmitters();
  EXPECT_EQ(tf->mContinuous[0]->mEmitter, nullptr) << "the continuous ids are not in this file";
  EXPECT_EQ(tf->mOneShot[TTfEffectMgr::kHit]->mEmitter, nullptr) << "row 21: no emitter left";
  tf->requestHit(Vector3f(0, 0, 0));
  frame();
  EXPECT_EQ(tf->mOneShot[TTfEffectMgr::kHit]->mPending.getNumLinks(), 1u) << "queued, never drained";
  frame();
  EXPECT_EQ(tf->mOneShot[TTfEffectMgr::kHit]->mPending.getNumLinks(), 1u);
  // Killing row 0 frees an emitter, which the hit row can then take. Its request from several
  // frames ago is still linked and is shown now: 1 point at rate 1 is 1 particle.
  tf->mOneShot[0]->forceKill();
  EXPECT_TRUE(tf->mOneShot[TTfEffectMgr::kHit]->create(nullptr));
  frame();
  EXPECT_EQ(tf->mOneShot[TTfEffectMgr::kHit]->mEmitter->getParticleCount(), 1u) << "the waiting point, once";
  EXPECT_EQ(tf->mOneShot[TTfEffectMgr::kHit]->mPending.getNumLinks(), 0u);
}

TEST_F(EffectTest, OwnerPointArrayShowsOnceAndOverCapacityIsFatal) {
  start({{435, 0, 3.0f, 10}});
  Vector3f points[2];
  // The array belongs to the caller; the 2 is its capacity, which add keeps to by returning false.
  efx::TOneEmitterSimple burst(435, points, 2);
  ASSERT_TRUE(burst.create(nullptr));
  EXPECT_EQ(burst.mEmitter->mMaxFrame, 0);
  EXPECT_TRUE(burst.add(Vector3f(1, 1, 1)));
  EXPECT_TRUE(burst.add(Vector3f(2, 2, 2)));
  EXPECT_FALSE(burst.add(Vector3f(3, 3, 3)));
  frame();
  // 2 points at rate 3. The count then falls to 0, so the same points are not shown again in the
  // next frame.
  EXPECT_EQ(burst.mEmitter->getParticleCount(), 6u);
  EXPECT_EQ(burst.mCount, 0);
  keepSites();
  // Written past add, which would have refused, to reach the check made during the frame itself: 3
  // points against a capacity of 2.
  burst.mCount = 3;
  frame();
  ASSERT_EQ(efx_test::sites().size(), 1u);
  EXPECT_EQ(efx_test::sites()[0].message, "T2Assert");
  EXPECT_EQ(efx_test::sites()[0].file, "efxBase");
  // Ends the emitter while burst and its point array, both locals, still exist.
  burst.forceKill();
}

}  // namespace
