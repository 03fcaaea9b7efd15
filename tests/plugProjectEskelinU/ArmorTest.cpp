// The Armor as the game runs it: its manager made by the factory, on the
// flat floor (height 20), with captains and tuffs as prey, stub bridges of
// three stages and test motions (surfacing rumbles at key 2, frame 5; the
// walk loops; the bridge bite takes the stage at key 2, frame 5, and ends
// by itself; the bite at prey loops, its trail at frame 10, its blow at
// captains at 22, swallowing between frames 17 and 27; the meal kills at
// frame 5).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Armor.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "plugProjectEskelinU/StubBridge.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Armor = Game::Armor;
namespace ID = Game::Armor::StateID;

constexpr const char* kMotions =
    "10\n"
    "dead yd.bck 5 2 -1\n"
    "appear ya.bck 5 2 -1\n"
    "dive yv.bck 5 2 -1\n"
    "walk yw.bck 0 0 19 1 -1\n"
    "bridge yb.bck 5 2 -1\n"
    "bite yk.bck 0 0 10 2 22 3 29 1 -1\n"
    "eat ye.bck 5 2 -1\n"
    "flick yf.bck 5 2 -1\n"
    "fail yx.bck -1\n"
    "carcass yc.bck -1\n";

std::vector<std::string> joints(const std::string& without = std::string()) {
  std::vector<std::string> kept;
  for (const char* j : {"root", "kamujnt", "yoroimushi"}) {
    if (j != without) kept.emplace_back(j);
  }
  return kept;
}

class ArmorTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Armor", joints()}});
    mgr_ = make(Armor::kType, 3);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    // Turning at half the angle a tick, 30 degrees at most: it does not
    // circle the points it walks to at the test's tick.
    g().mTurnRate.mValue = 0.5f;
    g().mMaxTurnAngle.mValue = 30.0f;
    bridges_ = std::make_unique<enemy_test::StubBridges>();
  }
  void TearDown() override {
    // The bridges live on the test's kit heap.
    bridges_.reset();
    FamilyTest::TearDown();
  }
  Game::EnemyParmsBase::Parms& g() { return mgr_->getEnemy(0)->parms()->mGeneral; }
  Armor::Obj* armor(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), float face = 0.0f) {
    return static_cast<Armor::Obj*>(bearAt(Armor::kType, at, face));
  }
  // Gone at once, without a carcass: its object is free again.
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  // A tick with every Armor updated as one a camera sees.
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  int stepUntil(Game::EnemyBase* e, int id, int n) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (e->getCurrStateID() == id) return i;
    }
    return -1;
  }
  static void motionEnds(Game::EnemyBase* e) {
    e->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
    e->mKeyEvent->mPending = 1;
  }
  static void key(Game::EnemyBase* e, int type) {
    e->mKeyEvent->mType = type;
    e->mKeyEvent->mPending = 1;
  }
  static void noKey(Game::EnemyBase* e) { e->mKeyEvent->mPending = 0; }
  static void enter(Armor::Obj* a, int id) {
    a->mFsm->transit(a, id, nullptr);
    noKey(a);
  }
  static Game::CollPart part(const char (&id)[5]) {
    Game::CollPart p(nullptr);
    p.mPartId = FourCharId(makeFourCharId(id));
    return p;
  }

  MotionSet motions_{kMotions, {10, 10, 10, 20, 10, 30, 10, 10, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  std::unique_ptr<enemy_test::StubBridges> bridges_;
};

TEST_F(ArmorTest, OnlyItsWeakPartTakesPunchesAttacksAndHipDropsUnlessItIsPetrified) {
  Armor::Obj* a = armor();
  EXPECT_STREQ(mgr_->getName(), "ヨロイムシマネージャ");
  g().mHipDropDamage.mValue = 40.0f;  // fp36
  Game::Navi* n = captain(0, Vector3f(0.0f, 20.0f, 60.0f));
  Game::Tuff* t = tuff(Vector3f(20.0f, 20.0f, 0.0f));
  Game::CollPart weak = part("dmg1");
  Game::CollPart shell = part("body");
  enum Kind { kPunch, kAttack, kHipdrop };
  const struct {
    const char* what;
    Kind kind;
    Game::CollPart* hit;
    bool petrified;
    float damage;
    bool answer;
    bool squashed;
  } cases[] = {
      {"a punch on the shell", kPunch, &shell, false, 0.0f, false, false},
      {"a punch without a part", kPunch, nullptr, false, 0.0f, false, false},
      {"a punch on dmg1", kPunch, &weak, false, 30.0f, true, false},
      {"a punch on the shell, petrified", kPunch, &shell, true, 45.0f, true, false},
      {"an attack on the shell", kAttack, &shell, false, 0.0f, false, false},
      {"an attack on dmg1", kAttack, &weak, false, 30.0f, true, false},
      {"an attack on the shell, petrified", kAttack, &shell, true, 45.0f, true, false},
      // A hip drop answers whether the armour took it.
      {"a hip drop on the shell", kHipdrop, &shell, false, 0.0f, true, false},
      {"a hip drop on dmg1", kHipdrop, &weak, false, 40.0f, false, true},
      {"a hip drop on the shell, petrified", kHipdrop, &shell, true, 40.0f, false, false},
  };
  for (const auto& c : cases) {
    a->mFlagsA &= ~(Game::EnemyFlagA::kPunch1 | Game::EnemyFlagA::kPetrified | Game::EnemyFlagA::kSquash);
    if (c.petrified) a->mFlagsA |= Game::EnemyFlagA::kPetrified;
    a->mDamageThisFrame = 0.0f;
    bool answer = false;
    if (c.kind == kHipdrop) {
      Game::InteractHipdrop drop(t, 5.0f, c.hit);
      answer = a->stimulate(drop);
    } else {
      Game::InteractAttack attack(c.kind == kPunch ? static_cast<Game::Creature*>(n) : t, 30.0f, c.hit);
      answer = a->stimulate(attack);
    }
    EXPECT_FLOAT_EQ(a->mDamageThisFrame, c.damage) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(a->isEvent(Game::EnemyFlagA::kSquash), c.squashed) << c.what;
  }
  a->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, TheBridgeSearchRunsOnceALifeAtItsFirstStayAndTakesTheNearestStartWithinItsTerritory) {
  g().mTerritory.mValue = 400.0f;  // fp09
  g().mSightDistance.mValue = 50.0f;
  // Starts (20 behind each position) 380, 260 and 410 away.
  Game::ItemBridge::Item* built = bridges_->add(Vector3f(0.0f, 20.0f, 400.0f));
  Game::ItemBridge::Item* unbuilt = bridges_->add(Vector3f(0.0f, 20.0f, -280.0f), 3.1415927f, 3, 0);
  Game::ItemBridge::Item* far = bridges_->add(Vector3f(430.0f, 20.0f, 0.0f), 1.5707964f);
  const struct {
    const char* what;
    std::vector<Game::ItemBridge::Item*> alive;
    Game::ItemBridge::Item* chosen;
    int draws;
    int state;
  } cases[] = {
      {"only a bridge beyond the territory", {far}, nullptr, 0, ID::kStay},
      {"a built bridge within the territory", {built, far}, built, 1, ID::kAppear},
      {"an unbuilt bridge nearer than a built one", {built, unbuilt, far}, unbuilt, 1, ID::kStay},
  };
  for (const auto& c : cases) {
    // Only the case's bridges stand (the last case has them all, so the
    // set that frees them holds each once at the end).
    for (Game::ItemBridge::Item* b : {built, unbuilt, far}) bridges_->mMgr->delNode(b);
    for (Game::ItemBridge::Item* b : c.alive) bridges_->mMgr->add(b);
    Armor::Obj* a = armor();
    ASSERT_EQ(a->getCurrStateID(), ID::kStay) << c.what;
    EXPECT_TRUE(a->mSearchBridge) << c.what;
    markDraws();
    step();
    EXPECT_FALSE(a->mSearchBridge) << c.what;
    EXPECT_EQ(a->mTargetBridge, c.chosen) << c.what;
    EXPECT_EQ(draws(), c.draws) << c.what;
    EXPECT_GE(a->mBridgeOffset, -50.0f) << c.what;
    EXPECT_LE(a->mBridgeOffset, 50.0f) << c.what;
    EXPECT_EQ(a->getCurrStateID(), c.state) << c.what;
    if (c.chosen == unbuilt) {
      // Buried again later, it searches no more: a nearer built bridge
      // goes unseen until the next life.
      Game::ItemBridge::Item* near = bridges_->add(Vector3f(0.0f, 20.0f, 100.0f));
      enter(a, ID::kDive);
      motionEnds(a);
      a->mFsm->exec(a);
      ASSERT_EQ(a->getCurrStateID(), ID::kStay) << c.what;
      markDraws();
      step();
      EXPECT_EQ(a->mTargetBridge, unbuilt) << c.what;
      EXPECT_EQ(draws(), 0) << c.what;
      EXPECT_EQ(a->getCurrStateID(), ID::kStay) << c.what;
      remove(a);
      Armor::Obj* reborn = armor();
      step();
      EXPECT_EQ(reborn->mTargetBridge, near) << c.what << ": a new life searches again";
      a = reborn;
    }
    remove(a);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, ItEatsItsBridgeStageByStageThenGoesHomeAndBuriesItself) {
  Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(0.0f, 20.0f, 300.0f));
  Armor::Obj* a = armor(Vector3f(0.0f, 20.0f, 150.0f));
  std::vector<int> passed{a->getCurrStateID()};
  for (int i = 0; i < 3000 && !(passed.size() > 2 && passed.back() == ID::kStay); ++i) {
    step();
    if (passed.back() != a->getCurrStateID()) passed.push_back(a->getCurrStateID());
  }
  // A bite of 100 restores a finished stage's whole building life.
  EXPECT_EQ(bridge->mStage, 0);
  EXPECT_EQ(a->mBridgeBites, 3);
  // The front falls back 20 a stage: after the first bite it walks back
  // to the new front, after the second it is near enough to bite again
  // at once (an attack1 that follows itself).
  const std::vector<int> expected{ID::kStay,    ID::kAppear,  ID::kMove,    ID::kMoveCentre, ID::kMoveTop, ID::kAttack1,
                                  ID::kMoveTop, ID::kAttack1, ID::kGoHome,  ID::kDive,       ID::kStay};
  EXPECT_EQ(passed, expected);
  EXPECT_LT(a->homeDistance(), g().mHomeRange()) << "buried at home";
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(a->getCurrStateID(), ID::kStay) << "no stage left brings it out";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, WithTheLastStageGoneEveryWalkOntoTheBridgeAndTheBridgeBiteSendItHome) {
  Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(0.0f, 20.0f, 300.0f), 0.0f, 3, 0);
  Armor::Obj* a = armor(Vector3f(0.0f, 20.0f, 150.0f));
  step();
  ASSERT_EQ(a->mTargetBridge, bridge);
  for (int state : {ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kAttack1}) {
    enter(a, state);
    a->mFsm->exec(a);
    EXPECT_EQ(a->mNextState, ID::kGoHome) << a->mFsm->getCurrName(a);
    motionEnds(a);
    a->mFsm->exec(a);
    EXPECT_EQ(a->getCurrStateID(), ID::kGoHome) << state;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, ABiteIntoTheBridgeTheBridgeRefusesChangesNothing) {
  Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(0.0f, 20.0f, 300.0f));
  Armor::Obj* a = armor(Vector3f(0.0f, 20.0f, 150.0f));
  step();
  ASSERT_EQ(a->mTargetBridge, bridge);
  a->proper().mBridgePower.mValue = 60.0f;  // fp12
  const struct {
    const char* what;
    std::uint8_t pause;  // a stage being finished refuses blows
    int stage;
    float life;
  } cases[] = {{"a stage being finished", 12, 3, 0.0f}, {"the front stage finished", 0, 3, 60.0f}};
  for (const auto& c : cases) {
    bridge->mStagePauseTimer = c.pause;
    enter(a, ID::kAttack1);
    a->mPosition = bridge->getStagePosition(2) - bridge->getBridgeDirection() * 50.0f +
                   bridge->getSideDirection() * a->mBridgeOffset;
    key(a, 2);
    a->mFsm->exec(a);
    EXPECT_EQ(bridge->mStage, c.stage) << c.what;
    EXPECT_FLOAT_EQ(bridge->mStageLife[2], c.life) << c.what;
    EXPECT_EQ(a->getCurrStateID(), ID::kAttack1) << c.what;
    EXPECT_EQ(a->mTargetBridge, bridge) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, ABuriedArmorWhoseLifeRanOutSurfacesWithOneLifeForACaptainInSight) {
  Armor::Obj* a = armor();
  // No regrowth: the life stays what surfacing makes it.
  g().mLifeRecoverRate.mValue = 0.0f;
  a->mLife = 0.0f;
  a->mDamageThisFrame = 7.0f;
  step();
  ASSERT_EQ(a->getCurrStateID(), ID::kStay) << "nothing in sight";
  Game::Navi* n = captain(0, Vector3f(0.0f, 20.0f, 60.0f));
  n->updateCell();
  step();
  ASSERT_EQ(a->getCurrStateID(), ID::kAppear);
  EXPECT_FLOAT_EQ(a->mLife, 1.0f);
  EXPECT_EQ(a->mTargetCreature, n);
  EXPECT_TRUE(a->isEvent(Game::EnemyFlagA::kLifeGauge));
  ASSERT_GT(stepUntil(a, ID::kMove, 30), 0) << "alive, it chases";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, ItsBiteSwallowsATuffItEatsOrMissesAndPetrificationThrowsTheSwallowedFree) {
  const struct {
    const char* what;
    bool prey;
    bool petrify;
    int after;
  } cases[] = {{"a tuff in reach", true, false, ID::kEat},
               {"nothing in reach", false, false, ID::kFail},
               {"a tuff in reach, then petrified", true, true, -1}};
  float x = 0.0f;
  for (const auto& c : cases) {
    Armor::Obj* a = armor(Vector3f(x, 20.0f, 0.0f));
    Game::Tuff* t = c.prey ? tuff(Vector3f(x + 1.0f, 20.0f, 5.0f)) : nullptr;
    if (t != nullptr) t->updateCell();
    enter(a, ID::kAttack2);
    // The mouth takes it within the swallowing frames.
    for (int i = 0; i < 29 && a->countMouthCaught() == 0; ++i) step();
    EXPECT_EQ(a->countMouthCaught(), c.prey ? 1 : 0) << c.what;
    if (c.petrify) {
      ASSERT_TRUE(t->isStickToMouth()) << c.what;
      const float life = t->isAlive() ? 1.0f : 0.0f;
      Game::InteractDope spray(nullptr, 1);
      a->stimulate(spray);
      step();
      EXPECT_EQ(a->getLifecycleStateID(), Game::EnemyLifecycle::kStone) << c.what;
      EXPECT_FALSE(t->isStickTo()) << c.what << ": thrown free";
      EXPECT_EQ(a->countMouthCaught(), 0) << c.what;
      EXPECT_FLOAT_EQ(t->isAlive() ? 1.0f : 0.0f, life) << c.what << ": unhurt";
      remove(a);
      x += 200.0f;
      continue;
    }
    ASSERT_GT(stepUntil(a, c.after, 40), 0) << c.what;
    if (c.prey) {
      ASSERT_GT(stepUntil(a, ID::kMove, 20), 0) << c.what;
      EXPECT_FALSE(t->isAlive()) << c.what << ": eaten";
    } else {
      ASSERT_GT(stepUntil(a, ID::kMove, 20), 0) << c.what;
    }
    remove(a);
    x += 200.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, AWalkThatChoseNothingReplaysItsMotionAtItsEnd) {
  // Far from home, prey in sight beyond reach, a bridge still far off:
  // no walk has chosen where to go when its motion ends.
  Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(0.0f, 20.0f, 600.0f));
  g().mTerritory.mValue = 2000.0f;
  Armor::Obj* a = armor(Vector3f(0.0f, 20.0f, 0.0f));
  step();
  a->mTargetBridge = bridge;
  Game::Navi* n = captain(0, Vector3f(0.0f, 20.0f, g().mSightDistance() - 10.0f));
  n->updateCell();
  const int states[] = {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome};
  std::string reports;
  kit().captureReports();
  for (int state : states) {
    n->setAlive(state == ID::kMove);
    a->mHomePosition = Vector3f(0.0f, 20.0f, -800.0f);
    enter(a, state);
    a->mFsm->exec(a);
    ASSERT_EQ(a->mNextState, -1) << state << ": nothing decided yet";
    a->setMotionFrame(12.0f);
    motionEnds(a);
    a->mFsm->exec(a);
    EXPECT_EQ(a->getCurrStateID(), state);
    EXPECT_EQ(a->getCurrAnimIndex(), Armor::Motion::kMove) << state;
    EXPECT_FLOAT_EQ(a->getMotionFrameInt(), 0.0f) << state << ": from its first frame";
    reports += std::string("Armor: state ") + a->mFsm->getCurrName(a) +
               " ended its motion with no next state; the motion plays again\n";
  }
  EXPECT_EQ(kit().reports(), reports);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ArmorTest, AModelWithoutTheJawOrTheBodyJointStopsTheLoadWhereThatJointIsLookedUp) {
  const struct {
    const char* joint;
    const char* where;
  } cases[] = {{"kamujnt", "plugProjectEskelinU/Armor:67 T2Assert"},
               {"yoroimushi", "plugProjectEskelinU/Armor:72 T2Assert"}};
  for (const auto& c : cases) {
    dropEnemies();
    insertModels({{"Armor", joints(c.joint)}});
    panics_.messages().clear();
    general()->addEnemyNum(Armor::kType, 1, nullptr);
    general()->allocateEnemys(0, -1);
    EXPECT_EQ(panics_.onlyWhere(), c.where) << c.joint;
  }
}

}  // namespace
