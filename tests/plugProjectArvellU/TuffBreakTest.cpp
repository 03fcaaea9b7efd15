// Breaking rocks and gates: the strike's motion and hit effect by item,
// the treasure's dig sound on every striking tick, the first strike on
// contact, the steep gate contact, the worker count and the end.
#include <gtest/gtest.h>

#include "Game/BaseItem.h"
#include "Game/GameStat.h"
#include "Game/PlatMgr.h"
#include "Game/SeaMgr.h"
#include "Game/TuffAI.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"

namespace {

using namespace Game;

// A breakable target told apart by its type id. It starts alive because an action whose item is
// dead ends on its next exec.
struct Block : public world_test::TestCreature {
  explicit Block(int type) {
    mObjectTypeID = static_cast<std::int16_t>(type);
    mPos = Vector3f(0.0f, 0.0f, 30.0f);
    setAlive(true);
  }
  // The direction is written even when `mField` is false, so the return value alone tells the
  // caller that there is no field.
  bool getVectorField(const Sys::Sphere&, Vector3f& direction) override {
    direction = Vector3f(0.0f, 0.0f, 1.0f);
    return mField;
  }
  bool mField = true;
};

// A gate with a fixed type id; kind and variant together choose the hit effect, as the case table
// of the gate test shows.
struct Gate : public ItemGate {
  Gate(int kind, int variant) {
    mObjectTypeID = 1028;
    mGateKind = kind;
    mVariant = variant;
    setAlive(true);
  }
  bool getVectorField(const Sys::Sphere&, Vector3f& direction) override {
    direction = Vector3f(0.0f, 0.0f, 1.0f);
    return mField;
  }
  bool mField = true;
};

class TuffBreakTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
};

TEST_F(TuffBreakTest, TheRockActionStrikesFromItsFirstContactWithTheMotionAndEffectOfTheItem) {
  struct Case {
    int type;
    int motion;
    int kind;
  };
  // For example, type 1038 must start motion 58 with effect 6 and add four dig sounds over four
  // ticks, while 1033 uses motion 27 with effect 7 and adds none.
  const Case cases[] = {{1033, 27, 7}, {1036, 27, 5}, {1038, 58, 6}, {1040, 27, 5}, {1037, 27, 0}};
  for (const Case& c : cases) {
    Tuff* tuff = born(Tuff::kRed);
    Block item(c.type);
    TuffAI::ActBreakRockArg arg(&item);
    // Index 7 must be the rock action, since the `static_cast` below checks nothing at run time;
    // the assertion stops the test before the cast if the start is refused.
    ASSERT_TRUE(tuff->mBrain->start(7, &arg));
    auto* rock = static_cast<TuffAI::ActBreakRock*>(tuff->getCurrAction());
    EXPECT_EQ(rock->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(rock->mPhase, TuffAI::ActBreakRock::kFollow) << "no strike before a contact";
    CollEvent touch;
    touch.mCollidingCreature = &item;
    rock->onCollision(tuff, touch);
    EXPECT_EQ(rock->mPhase, TuffAI::ActBreakRock::kStrike) << c.type;
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.type;
    EXPECT_EQ(rock->mStickAttack->mEffectKind, c.kind) << c.type;
    // The treasure's dig sound plays on every striking tick, no other.
    const int before = tuff->mSoundObject->countOf(10319);
    for (int i = 0; i < 4; ++i) rock->exec();
    // The count is a running total, so the value taken after the contact is subtracted; a sound
    // made by the contact itself would not show here.
    EXPECT_EQ(tuff->mSoundObject->countOf(10319) - before, c.type == 1038 ? 4 : 0) << c.type;
    item.setAlive(false);
    EXPECT_EQ(rock->exec(), TuffAI::Action::kFinished);
    // The action still looks at the item through the pointer from its argument, so the tuff is
    // killed before the block goes out of scope at the end of the pass.
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffBreakTest, APlatformContactWhileFollowingStrikesAtOnceAndTheRockIgnoresAMissingField) {
  Tuff* tuff = born(Tuff::kRed);
  Block item(1033);
  // The same missing field makes the gate action fail, so the two actions must not share that
  // check.
  item.mField = false;
  TuffAI::ActBreakRockArg arg(&item);
  tuff->mBrain->start(7, &arg);
  auto* rock = static_cast<TuffAI::ActBreakRock*>(tuff->getCurrAction());
  EXPECT_EQ(rock->exec(), TuffAI::Action::kRunning) << "the rock keeps at it without a field";
  PlatEvent contact;
  rock->onPlatform(tuff, contact);
  EXPECT_EQ(rock->mPhase, TuffAI::ActBreakRock::kStrike);
}

TEST_F(TuffBreakTest, TheGateStrikesWithTheEffectOfItsKindAndTheSteepMotionOnAnUpwardContact) {
  struct Case {
    int kind;
    int variant;
    float ny;
    int effect;
    int motion;
  };
  // The steep motion 25 starts somewhere between 0.69 and 0.71. For kind 0 the variant matters
  // too: 0 gives effect 1 and 1 gives effect 3.
  const Case cases[] = {{1, 3, 0.71f, 2, 25}, {0, 0, 0.69f, 1, 27}, {0, 1, 0.9f, 3, 25}, {2, 2, 0.0f, 5, 27}};
  for (const Case& c : cases) {
    Tuff* tuff = born(Tuff::kRed);
    Gate gate(c.kind, c.variant);
    TuffAI::ActBreakGateArg arg(&gate);
    ASSERT_TRUE(tuff->mBrain->start(6, &arg));
    auto* breaker = static_cast<TuffAI::ActBreakGate*>(tuff->getCurrAction());
    EXPECT_EQ(breaker->exec(), TuffAI::Action::kRunning);
    PlatEvent contact;
    // This vector is not of unit length, and the limit applies to its raw y. Normalising first
    // would turn 0.69 into about 0.81, and a limit near 0.7 would then call the second case steep
    // as well.
    contact.mVector = Vector3f(0.0f, c.ny, 0.5f);
    breaker->onPlatform(tuff, contact);
    EXPECT_EQ(breaker->mPhase, TuffAI::ActBreakGate::kStrike);
    EXPECT_EQ(breaker->mStickAttack->mEffectKind, c.effect) << c.kind << "/" << c.variant;
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.ny;
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // Following the field fails when the gate offers none.
  Tuff* tuff = born(Tuff::kRed);
  Gate gate(0, 0);
  gate.mField = false;
  TuffAI::ActBreakGateArg arg(&gate);
  tuff->mBrain->start(6, &arg);
  EXPECT_EQ(tuff->getCurrAction()->exec(), TuffAI::Action::kFailed);
}

// The counters are static and compared with absolute values, so the bucket has to be at zero for
// this colour when the test begins.
TEST_F(TuffBreakTest, BothActionsCountTheWorkerForTheirWholeLifeInTheBucketTheyStartedIn) {
  Tuff* tuff = born(Tuff::kYellow);
  Gate gate(0, 0);
  const int bucket = GameStat::captainBucket(-1);
  TuffAI::ActBreakGateArg arg(&gate);
  tuff->mBrain->start(6, &arg);
  EXPECT_EQ(GameStat::workTuffs[bucket].get(Tuff::kYellow), 1);
  Block rock(1033);
  TuffAI::ActBreakRockArg rockArg(&rock);
  // Starting the rock action replaces the gate action: one count is given back and one is taken,
  // so the total stays 1. Without the gate's cleanup it would read 2.
  tuff->mBrain->start(7, &rockArg);
  EXPECT_EQ(GameStat::workTuffs[bucket].get(Tuff::kYellow), 1) << "the gate's count went back";
  // No exec is needed for the count to drop; replacing the action is enough.
  tuff->mBrain->start(1, nullptr);
  EXPECT_EQ(GameStat::workTuffs[bucket].get(Tuff::kYellow), 0);
}

}  // namespace

namespace {

using namespace Game;

class TuffBridgeTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
};

TEST_F(TuffBridgeTest, TheDeckEdgeTouchedFromLevelGroundStrikesSteeplyAndWaterEndsTheJob) {
  struct Case {
    std::uint32_t part;
    float floorY;
    int motion;
  };
  // Both conditions are needed for motion 25: the part "brbk" and a floor normal with y above a
  // limit between 0.4 and 0.6. The last case has the flattest floor of the three but another part,
  // so it keeps motion 27.
  const Case cases[] = {{makeFourCharId("brbk"), 0.6f, 25},
                        {makeFourCharId("brbk"), 0.4f, 27},
                        {makeFourCharId("br__"), 0.9f, 27}};
  for (const Case& c : cases) {
    Tuff* tuff = born(Tuff::kBlue);
    Block bridge(1037);
    TuffAI::ActBridgeArg arg(&bridge);
    ASSERT_TRUE(tuff->mBrain->start(10, &arg));
    auto* builder = static_cast<TuffAI::ActBridge*>(tuff->getCurrAction());
    EXPECT_EQ(builder->exec(), TuffAI::Action::kRunning);
    PlatInstance instance;
    instance.mOwner = &bridge;
    instance.mId = FourCharId(c.part);
    PlatEvent contact;
    contact.mInstance = &instance;
    // The slope of the ground comes from the tuff's own bounce normal, not from the event, so it
    // must be set before `onPlatform` picks the motion.
    tuff->mBounceNormal = Vector3f(0.0f, c.floorY, 0.8f);
    builder->onPlatform(tuff, contact);
    EXPECT_EQ(builder->mPhase, TuffAI::ActBridge::kStrike);
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.floorY;
    // The rock action gave this same type, 1037, effect 0; under the bridge action it is 4.
    EXPECT_EQ(builder->mStickAttack->mEffectKind, 4);
    EXPECT_EQ(builder->exec(), TuffAI::Action::kRunning);
    bridge.setAlive(false);
    EXPECT_EQ(builder->exec(), TuffAI::Action::kFinished) << "the bridge is done";
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // A builder that gets into water fails.
  Tuff* tuff = born(Tuff::kBlue);
  Block bridge(1037);
  TuffAI::ActBridgeArg arg(&bridge);
  tuff->mBrain->start(10, &arg);
  AABBWaterBox water;
  water.create(Vector3f(-50.0f, -50.0f, -50.0f), Vector3f(50.0f, 50.0f, 50.0f));
  tuff->mWaterBox = &water;
  EXPECT_EQ(tuff->getCurrAction()->exec(), TuffAI::Action::kFailed);
  // The water box is a local of this test and the tuff is still alive, so the pointer is cleared
  // before the box is destroyed.
  tuff->mWaterBox = nullptr;
}

}  // namespace
