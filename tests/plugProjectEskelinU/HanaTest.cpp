// The Hana as the game runs it: its manager made by the factory, on the
// flat floor, with captains and tuffs, and test motions of the Vodizo
// family's list (the sleep loops from 72 to 90 and stomps at 95 as it
// wakes, the bite bites at 10 and swallows at 15, the missed bite shakes
// at 5 and stomps at 10, the death shakes at 10).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/EnemyBaseFSM.h"
#include "Game/Hana.h"
#include "Game/Interaction.h"
#include "Game/ShadowMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Hana = Game::Hana;
namespace ID = Game::VodizoBase::StateID;
namespace Motion = Game::VodizoBase::Motion;

// The leading 9 is the number of motion rows. Each row gives a name, a file and pairs of frame and
// key type, closed by -1. In the sleep row, 72 0 and 90 1 bound the loop and 95 4 is the stomp
// past it, so the stomp is reached only once the loop is left.
constexpr const char* kMotions =
    "9\nbite hb.bck 10 2 15 3 -1\ndead hd.bck 10 2 -1\nflick hf.bck 8 2 -1\nwalk hw.bck 0 0 19 1 -1\n"
    "sleep hs.bck 72 0 90 1 95 4 -1\ncarcass hc.bck -1\nsettle ht.bck -1\nturn hr.bck 0 0 11 1 -1\n"
    "empty he.bck 5 2 10 3 -1\n";

class HanaTest : public FamilyTest {
 protected:
  // The order matters: the models go in before the manager is made, and the motions are attached
  // last because they need that manager.
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Hana", {"root", "ago", "kosi", "kamu1", "kamu2", "kamu3", "kuti2"}}});
    hanas_ = make(Hana::kType, 2);
    ASSERT_NE(hanas_, nullptr);
    animate(hanas_, motions_);
  }
  // Each call bears another Hana at the origin, so a test calls it once and keeps the pointer.
  Hana::Obj* hana() { return static_cast<Hana::Obj*>(bearAt(Hana::kType, Vector3f(0.0f, 0.0f, 0.0f))); }
  Game::EnemyParmsBase::Parms& g() { return hanas_->mParms->mGeneral; }

  // The lengths pair with the rows of kMotions by position. Sleep is fifth and lasts 100 frames,
  // which leaves its key at 95 inside the motion; a row moved without its length would break that.
  MotionSet motions_{kMotions, {30, 20, 20, 20, 100, 10, 10, 12, 20}};
  Game::EnemyMgrBase* hanas_ = nullptr;
};

TEST_F(HanaTest, AsleepItCannotBeHurtPushedSprayedOrCollidedAndCastsPracticallyNoShadow) {
  EXPECT_STREQ(hanas_->getName(), "ハナドックリマネージャ");
  Hana::Obj* h = hana();
  ASSERT_EQ(h->getCurrStateID(), ID::kSleep);
  EXPECT_TRUE(h->isUnderground());
  EXPECT_TRUE(h->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_TRUE(h->isEvent(Game::EnemyFlagA::kNoStone));
  EXPECT_FALSE(h->isCollisionActive());
  EXPECT_FLOAT_EQ(h->mMass, 0.0f);
  const float life = h->mLife;
  Game::Navi* n = captain(0, Vector3f(0.0f, 0.0f, 300.0f));
  Game::InteractAttack punch(n, 10.0f, nullptr);
  EXPECT_FALSE(h->stimulate(punch));
  Game::InteractDope spray(n, 1);
  // The answer to the spray is not checked. What counts is that after a tick the Hana is not in
  // the stone state.
  h->stimulate(spray);
  tick();
  EXPECT_FLOAT_EQ(h->mLife, life);
  EXPECT_NE(h->getLifecycleStateID(), Game::EnemyLifecycle::kStone);
  Game::ShadowParam shadow;
  h->getShadowParam(shadow);
  EXPECT_FLOAT_EQ(shadow.mHeight, 0.1f);
  EXPECT_FLOAT_EQ(shadow.mRadius, 0.1f);
  // A hit from outside fp11 leaves it asleep.
  for (int i = 0; i < 60; ++i) tick();
  EXPECT_EQ(h->getCurrStateID(), ID::kSleep);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(HanaTest, ATuffWithinItsPrivateDistanceWakesItAndTheStompFlicksWhatStandsWithinIt) {
  Hana::Obj* h = hana();
  const float r = g().mPrivateDistance();
  // This tuff serves twice: it must not wake the Hana now, and later it must stay unblown by the
  // stomp, which shows that the stomp has the same limit.
  Game::Tuff* outside = tuff(Vector3f(-(r + 5.0f), 0.0f, 0.0f));
  for (int i = 0; i < 30; ++i) tick();
  ASSERT_EQ(h->getCurrStateID(), ID::kSleep) << "a tuff beyond fp11 does not wake it";
  ASSERT_EQ(h->mStomps, 0);
  // A tuff comes within fp11; the waking motion plays out to the stomp.
  Game::Tuff* inside = tuff(Vector3f(r - 10.0f, 0.0f, 0.0f));
  int ticks = 0;
  // The cap ends the loop if the Hana never wakes, and the assertion after it then fails. At 30
  // frames a second a tick is about one frame, so frame 95 comes well before 200 ticks.
  while (h->mStomps == 0 && ticks < 200) {
    tick();
    ++ticks;
  }
  ASSERT_EQ(h->mStomps, 1);
  EXPECT_FLOAT_EQ(h->mAnimator->mFrameRate, 30.0f) << "the family wakes at 60 frames a second";
  EXPECT_EQ(inside->getStateID(), Game::TUFF_Blow) << "the tuff inside fp11 is knocked away";
  EXPECT_NE(outside->getStateID(), Game::TUFF_Blow);
  EXPECT_TRUE(h->isCollisionActive()) << "collision on at the stomp";
  ASSERT_GT(tickUntil(h, ID::kTurn, 60), 0);
  EXPECT_FALSE(h->isUnderground());
  EXPECT_FALSE(h->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_FALSE(h->isEvent(Game::EnemyFlagA::kNoStone));
  EXPECT_FLOAT_EQ(h->mMass, g().mMass());
  // A captain wakes one as a tuff does: beyond fp11 it sleeps on, within it
  // the stomp comes.
  const Vector3f far(0.0f, 0.0f, -4.0f * r);
  // Four distances away, neither Hana is disturbed by the other's visitors. The captain starts at
  // z = -3r + 5, about three distances from the first Hana, and the tuffs near the origin are at
  // least 4r from this one.
  Hana::Obj* other = static_cast<Hana::Obj*>(bearAt(Hana::kType, far));
  Game::Navi* n = captain(0, Vector3f(far.x, far.y, far.z + r + 5.0f));
  for (int i = 0; i < 30; ++i) tick();
  ASSERT_EQ(other->getCurrStateID(), ID::kSleep) << "a captain beyond fp11 does not wake it";
  n->setPosition(Vector3f(far.x, far.y, far.z + r - 10.0f), false);
  ticks = 0;
  while (other->mStomps == 0 && ticks < 200) {
    tick();
    ++ticks;
  }
  EXPECT_EQ(other->mStomps, 1) << "a captain within fp11 wakes it";
  EXPECT_EQ(panics_.only(), "");
}

// The two conditions are asked directly, with no bite played. They disagree on two cases: a tuff
// stuck to the body, which only the Hana's accepts, and a dead one, which only the family's
// accepts.
TEST_F(HanaTest, ItEatsTuffsClingingToItsBodyWhereTheFamilysOwnConditionRefusesThem) {
  Hana::Obj* h = hana();
  Game::Tuff* clinging = tuff(Vector3f(0.0f, 0.0f, 10.0f));
  // Sticking with no part given makes this a hold on the body, unlike the mouth slot used for the
  // held tuff below.
  clinging->startStick(h, nullptr);
  Game::Tuff* dead = tuff(Vector3f(0.0f, 0.0f, 10.0f));
  dead->setAlive(false);
  Game::Tuff* free = tuff(Vector3f(0.0f, 0.0f, 10.0f));
  Game::Tuff* held = tuff(Vector3f(0.0f, 0.0f, 10.0f));
  ASSERT_NE(h->getMouthSlots()->getSlot(0), nullptr);
  ASSERT_TRUE(held->startStickMouth(h, h->getMouthSlots()->getSlot(0)));
  Game::ConditionNotStickSlot hana;
  Game::EnemyFunc::EatTuffletDefaultCondition family(h);
  const struct {
    const char* what;
    Game::Tuff* t;
    bool hanaEats, familyEats;
  } cases[] = {{"clinging to its body", clinging, true, false},
               {"dead", dead, false, true},
               {"standing free", free, true, true},
               {"held in its mouth", held, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(hana.satisfy(c.t), c.hanaEats) << c.what;
    EXPECT_EQ(family.satisfy(c.t), c.familyEats) << c.what;
  }
  // Both are released so that no tuff is still attached to the Hana when the fixture is torn down.
  clinging->endStick();
  held->endStick();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(HanaTest, ItsMissedBiteEffectsPlayAtTheMissedBiteAndAtItsDeath) {
  Hana::Obj* h = hana();
  // The attack is entered by hand with no tuff or captain on the floor, so the bite finds nothing
  // and the missed motion plays.
  h->mFsm->transit(h, ID::kAttack, nullptr);
  for (int i = 0; i < 20 && h->mMissEffects == 0; ++i) tick();
  EXPECT_EQ(h->getCurrAnimIndex(), Motion::kEmptyBite);
  EXPECT_EQ(h->mMissEffects, 1) << "key 2 of the missed bite";
  h->mLife = 0.0f;
  h->mFsm->transit(h, ID::kDead, nullptr);
  // The loop runs while the count is still 1, the effect left from the missed bite. The death has
  // its key at frame 10, inside the 15 ticks allowed, and must add exactly one.
  for (int i = 0; i < 15 && h->mMissEffects == 1; ++i) tick();
  EXPECT_EQ(h->mMissEffects, 2) << "key 2 of the death";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
