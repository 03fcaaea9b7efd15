// The Baby as the game runs it: a manager made by the factory on the flat
// floor (20), with tufflets and captains as prey and test motions (the
// walk loops; the bite of 20 frames bites at key 2 (frame 5) and kills
// what its mouth holds at key 3 (frame 10)).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Baby.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace B = Game::Baby;
namespace ID = Game::Baby::StateID;

// Each line gives a motion's name, its file and pairs of frame and key closed by -1, so "5 2 10 3"
// puts key 2 on frame 5 and key 3 on frame 10. The leading 6 is the number of lines. The lengths
// in motions_ stand in the same order: "move" is third with 10 frames, so its loop closes on frame
// 9, the last one.
constexpr const char* kMotions =
    "6\n"
    "dead bd.bck -1\n"
    "press bp.bck -1\n"
    "move bm.bck 0 0 9 1 -1\n"
    "attack ba.bck 5 2 10 3 -1\n"
    "miss bx.bck -1\n"
    "born bb.bck 0 0 9 1 -1\n";

const std::vector<std::string> kJoints = {"root", "kamu"};
constexpr float kFloor = 20.0f;

// The draw the generator gives next from its current state.
int nextDraw() {
  // Steps a copy of the state, so looking does not advance the generator. The product wraps at 32
  // bits, and bits 16 to 30 give a draw from 0 to 32767: from state 1 the sum is 1103527590 and
  // the draw 16838.
  const std::uint32_t s = qstl::rng::get_sim_state() * 1103515245u + 12345u;
  return static_cast<int>((s >> 16) & 0x7FFF);
}

class BabyTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Baby", kJoints}});
    mgr_ = make(B::kType, 4);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  void TearDown() override {
    // The picture book test changes this global mode. Putting it back here rather than in the test
    // also covers a test that stops at a failed assertion.
    Game::gameSystem->mMode = Game::kModeStory;
    FamilyTest::TearDown();
  }
  // In story mode the baby comes back in its born state; in the picture book it is already in
  // move. Tests that need it hunting at once use walking().
  B::Obj* baby(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    return static_cast<B::Obj*>(bearAt(B::kType, at));
  }
  // Out of its slide and walking.
  B::Obj* walking(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    B::Obj* b = baby(at);
    b->mFsm->transit(b, ID::kMove, nullptr);
    return b;
  }
  void step() {
    // The culling bit is cleared on all slots, in use or not, so no baby enters the frame marked
    // as culled.
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Gives the number of steps taken until the state is reached, or -1 after n steps without it.
  // The state is read only after a step, so the smallest answer is 1, and callers check for a
  // result above 0.
  int stepUntil(B::Obj* b, int id, int n = 300) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (b->getCurrStateID() == id) return i;
    }
    return -1;
  }
  Vector3f mouthAt(B::Obj* b) {
    Vector3f at;
    b->getMouthSlots()->getSlot(0)->getPosition(at);
    return at;
  }

  MotionSet motions_{kMotions, {20, 20, 10, 20, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(BabyTest, ItBitesPreyWithinItsReachAndAngleAndSlowsToAQuarterForPreyOutsideTheAngle) {
  B::Obj* b = walking();
  Game::EnemyParmsBase::Parms& g = b->parms()->mGeneral;
  g.mAttackRange.mValue = 70.0f;  // fp20
  g.mAttackAngle.mValue = 15.0f;  // fp21
  const float full = g.mSpeed();
  // Degrees are measured from +z toward +x, the way mFaceDir turns, so at(14, 50) is about x 12.1
  // and z 48.5.
  auto at = [](float degrees, float distance) {
    const float a = degrees * kPi / 180.0f;
    return Vector3f(std::sin(a) * distance, kFloor, std::cos(a) * distance);
  };
  // Facing +z from the origin.
  const struct {
    const char* what;
    Vector3f prey;
    int state;
    float speed;  // of the full speed; the bite stands it still
  } cases[] = {
      {"50 ahead", at(0.0f, 50.0f), ID::kAttack, 0.0f},
      {"14 degrees right", at(14.0f, 50.0f), ID::kAttack, 0.0f},
      {"14 degrees left", at(-14.0f, 50.0f), ID::kAttack, 0.0f},
      {"16 degrees right", at(16.0f, 50.0f), ID::kMove, 0.25f},
      {"16 degrees left", at(-16.0f, 50.0f), ID::kMove, 0.25f},
      {"71 ahead", at(0.0f, 71.0f), ID::kMove, 1.0f},
      {"14 degrees right at 71", at(14.0f, 71.0f), ID::kMove, 1.0f},
  };
  // Each case runs the state once by exec, without a tick. State and heading are set again each
  // time because a case that bites leaves the baby in its attack, and the tuff is killed at the
  // end so that the next case has only its own prey.
  for (const auto& c : cases) {
    b->mFsm->transit(b, ID::kMove, nullptr);
    b->mFaceDir = 0.0f;
    Game::Tuff* t = tuff(c.prey);
    t->updateCell();
    b->mFsm->exec(b);
    EXPECT_EQ(b->getCurrStateID(), c.state) << c.what;
    EXPECT_NEAR(std::hypot(b->mTargetVelocity.x, b->mTargetVelocity.z), c.speed * full, 1e-3f) << c.what;
    t->kill(nullptr);
  }
}

TEST_F(BabyTest, ABiteThatCatchesNothingPlaysTheMissAndACatchKeepsTheBite) {
  for (bool catches : {false, true}) {
    B::Obj* b = walking(Vector3f(catches ? 500.0f : 0.0f, kFloor, 0.0f));
    step();
    // Ahead within the attack range (fp20 70) and angle (fp21 15): either
    // within the mouth's reach (20) or 50 beyond it.
    const Vector3f mouth = mouthAt(b);
    Game::Tuff* t = tuff(Vector3f(mouth.x, kFloor, mouth.z + (catches ? 15.0f : 50.0f)));
    t->mBounceTriangle = &map_->mFloorTriangle;
    ASSERT_GT(stepUntil(b, ID::kAttack, 30), 0) << catches;
    // Eight steps are enough to pass the bite at frame 5 but end before frame 10, where key 3
    // kills the catch. The tuff is therefore still in the mouth when it is counted.
    for (int i = 0; i < 8 && b->getCurrStateID() == ID::kAttack; ++i) step();
    EXPECT_EQ(b->getCurrAnimIndex(), catches ? B::Motion::kAttack : B::Motion::kMiss) << catches;
    EXPECT_EQ(b->countMouthCaught(), catches ? 1 : 0);
    t->kill(nullptr);
    b->kill(nullptr);
  }
}

TEST_F(BabyTest, ABornDyingOrPetrifiedBabyIgnoresPressesAndHipDrops) {
  Game::Navi* n = captain(0, Vector3f(300.0f, kFloor, 0.0f));
  const struct {
    const char* what;
    int state;
    bool petrified;
    bool crushed;
  } cases[] = {
      {"walking", ID::kMove, false, true},   {"biting", ID::kAttack, false, true},
      {"born", ID::kBorn, false, false},     {"crushed", ID::kPress, false, false},
      {"dead", ID::kDead, false, false},     {"petrified", ID::kMove, true, false},
  };
  for (bool hipDrop : {false, true}) {
    for (const auto& c : cases) {
      // Twelve babies are born in turn while the manager is made for 4, so each one is killed at
      // the end of its case to free its place.
      B::Obj* b = baby();
      if (c.state != ID::kBorn) b->mFsm->transit(b, c.state, nullptr);
      if (c.petrified) b->mFlagsA |= Game::EnemyFlagA::kPetrified;
      const bool answer = hipDrop ? b->hipdropCallback(n, 10.0f, nullptr) : b->pressCallback(n, 10.0f, nullptr);
      EXPECT_EQ(answer, c.crushed) << c.what << (hipDrop ? " hip drop" : " press");
      EXPECT_EQ(b->getCurrStateID(), c.crushed ? ID::kPress : c.state) << c.what;
      EXPECT_FALSE(b->pressCallback(nullptr, 10.0f, nullptr)) << "no presser";
      b->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
      b->kill(nullptr);
    }
  }
}

TEST_F(BabyTest, APetrifiedNewbornWalksOnWhenTheStoneEnds) {
  B::Obj* newborn = baby();
  ASSERT_EQ(newborn->getCurrStateID(), ID::kBorn);
  // The end of the stone moves only the newborn on. The biting baby below must stay in its attack,
  // so a change that sends both to move fails here.
  newborn->onStoneEnd();
  EXPECT_EQ(newborn->getCurrStateID(), ID::kMove);
  B::Obj* biting = walking(Vector3f(200.0f, kFloor, 0.0f));
  biting->mFsm->transit(biting, ID::kAttack, nullptr);
  biting->onStoneEnd();
  EXPECT_EQ(biting->getCurrStateID(), ID::kAttack);
}

TEST_F(BabyTest, CrushedOrKilledItLeavesNoCarcassAndHoneyWhenItsDrawIsBelowItsChance) {
  for (int state : {ID::kPress, ID::kDead}) {
    for (bool sweet : {true, false}) {
      B::Obj* b = walking();
      EXPECT_FALSE(b->isEvent(Game::EnemyFlagA::kCarcass));
      // The draw is looked at before the transition makes it, so nothing between here and transit
      // may draw. Honey needs a draw strictly below the chance: for a draw of 16384 the fraction
      // is 0.5, a chance of 0.501 drops honey and one of exactly 0.5 does not.
      const float fraction = static_cast<float>(nextDraw()) / 32768.0f;
      b->proper().mHoneyChance.mValue = sweet ? fraction + 0.001f : fraction;
      const std::size_t before = honey().size();
      const int drops = b->mHoneyDrops;
      b->mFsm->transit(b, state, nullptr);
      EXPECT_EQ(honey().size(), before + (sweet ? 1u : 0u)) << state << sweet;
      EXPECT_EQ(b->mHoneyDrops - drops, sweet ? 1 : 0);
      if (sweet) {
        EXPECT_FLOAT_EQ(honey().back()->getVelocity().y, 250.0f);
      }
      EXPECT_FALSE(b->isAlive());
      for (int i = 0; i < 30 && b->isEvent(Game::EnemyFlagA::kInUse); ++i) step();
      EXPECT_FALSE(b->isEvent(Game::EnemyFlagA::kInUse)) << "gone, no carcass";
    }
  }
}

TEST_F(BabyTest, WithoutPreyItStandsStillAndInThePictureBookCirclesHomeAt50To150) {
  B::Obj* still = walking();
  still->mTargetVelocity = Vector3f(30.0f, 0.0f, 30.0f);
  still->wander();
  EXPECT_EQ(still->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
  still->kill(nullptr);

  // The mode has to change before the birth, since the birth picks the starting state by it.
  Game::gameSystem->mMode = Game::kModePictureBook;
  B::Obj* b = baby(Vector3f(100.0f, kFloor, -50.0f));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getCurrStateID(), ID::kMove) << "the picture book starts in move";
  float nearest = 1e9f;
  float farthest = 0.0f;
  for (int i = 0; i < 200; ++i) {
    b->mPosition = b->mWanderTarget;  // reached: a new point
    b->wander();
    const float dx = b->mWanderTarget.x - 100.0f;
    const float dz = b->mWanderTarget.z + 50.0f;
    const float d = std::sqrt(dx * dx + dz * dz);
    nearest = std::min(nearest, d);
    farthest = std::max(farthest, d);
  }
  // Distances are taken from the birthplace at x 100, z -50. The first two checks bound the ring
  // with 0.01 of rounding room, and the next two ask that 200 points come within 10 of both of its
  // edges, so a fixed radius would fail.
  EXPECT_GE(nearest, 49.99f);
  EXPECT_LE(farthest, 150.01f);
  EXPECT_LT(nearest, 60.0f);
  EXPECT_GT(farthest, 140.0f);
  EXPECT_NE(b->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f)) << "it walks to the point";
}

}  // namespace
