// The enemy lifecycle machine: the start state by birth type, the drop
// waits, Appear and the drop fall, the earthquake and its stun, and the
// Stone state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyTest;
using enemy_test::FlatMap;
using enemy_test::drawAt;
using enemy_test::scriptNextDraw;
namespace Life = Game::EnemyLifecycle;

// Half a second is 30 of these steps and two seconds 120, which is how the tests below turn times
// into frame counts.
constexpr float kFrame = 1.0f / 60.0f;

// The lifecycle is moved either by frame() or by a direct call such as earthquakeCallback, and
// tests read the state between the two. A change made inside a frame is therefore seen as soon as
// that frame returns.
class EnemyLifecycleTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    // The system's step must equal the step frame() hands to doSimulation, so that code counting
    // time by either one agrees on how long a state has lasted.
    sys->mDeltaTime = kFrame;
    Probe::config().mNoCulling = true;
  }
  // One frame of the enemy passes that move the lifecycle.
  void frame() {
    // All three passes belong to one frame, in this order. A state change and the first move under
    // the new state can share a frame: the earthquake drop below already has one step of falling
    // speed when the frame that ends Appear returns.
    general()->doAnimation();
    general()->doEntry();
    general()->doSimulation(kFrame);
  }
  static std::string stateName(Game::EnemyBase* enemy) {
    Game::EnemyFSMState* state = enemy->getLifecycle()->mCurrent;
    // A machine with no current state gives "none", so a failed comparison prints a name instead
    // of reading through null.
    return state != nullptr ? state->mName : "none";
  }
  // Frames until the lifecycle leaves the state (at most limit).
  int framesIn(Game::EnemyBase* enemy, int state, int limit = 2000) {
    // The frame in which the state is left is counted too: a state that ends on its fourth frame
    // gives 4, and one that is not current at the call gives 0. Reaching the limit returns the
    // limit, so callers notice a stuck state by the count or by checking the state afterwards.
    int frames = 0;
    while (enemy->getLifecycleStateID() == state && frames < limit) {
      frame();
      ++frames;
    }
    return frames;
  }
  // Returned by reference: tests write new chances and times through it after the birth, and the
  // states read them when they decide.
  Game::EnemyParmsBase::Parms& parms(Game::EnemyBase* enemy) { return enemy->parms()->mGeneral; }
};

TEST_F(EnemyLifecycleTest, TheBirthTypeChoosesTheStartStateAndAStaticEnemyLivesAtOnce) {
  // The last two rows repeat birth types 3 and 5 with the static flag, showing that it overrides a
  // drop wait, not just the plain start of type 0.
  const struct {
    int birthType;
    bool isStatic;
    int state;
    const char* name;
  } cases[] = {
      {0, false, Life::kLiving, "Living"},
      {1, false, Life::kDrop, "BirthTypeDrop"},
      {2, false, Life::kDropTufflet, "BirthTypeDropTufflet"},
      {3, false, Life::kDropBrask, "BirthTypeDropBrask"},
      {4, false, Life::kDropTreasure, "BirthTypeDropTreasure"},
      {5, false, Life::kDropEarthquake, "BirthTypeDropEarthquake"},
      {3, true, Life::kLiving, "Living"},
      {5, true, Life::kLiving, "Living"},
  };
  // One probe for each row, because no enemy is killed between rows and every birth needs a free
  // one.
  makeProbes(static_cast<int>(std::size(cases)));
  for (const auto& c : cases) {
    // The flag has to be in the config before bear(), since the start state is already chosen when
    // the birth returns.
    Probe::config().mFlagsASet = c.isStatic ? Game::EnemyFlagA::kStatic : 0;
    Game::EnemyBase* enemy = bear(c.birthType);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getLifecycleStateID(), c.state) << c.birthType << " static " << c.isStatic;
    EXPECT_EQ(stateName(enemy), c.name);
    // This relies on the numbering of the states: the drop waits lie below kAppear, and Living
    // does not.
    EXPECT_EQ(enemy->isBeforeAppear(), c.state < Life::kAppear);
    EXPECT_EQ(enemy->mAppearSmokes, 0) << "no appear smoke at the start";
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyLifecycleTest, ADropWaitRisesAboveTheFloorAndOnlyKindsThreeToEightKeepTheirPlace) {
  flatMap();
  // Manager 82 serves several kinds, so the kind that decides the displacement has to come from
  // the enemy itself and not from its manager's number.
  Probe::config().mKinds[82] = {7, 8};
  Probe::install<1>();
  Probe::install<2>();
  Probe::install<9>();
  Probe::install<82>();
  general()->addEnemyNum(1, 1, nullptr);
  general()->addEnemyNum(2, 1, nullptr);
  general()->addEnemyNum(9, 1, nullptr);
  general()->addEnemyNum(7, 1, nullptr);
  general()->addEnemyNum(8, 1, nullptr);
  general()->addEnemyNum(3, 1, nullptr);
  // Allocation follows the counts, because the object fetched by index from manager 82 just below
  // exists only once it has run.
  general()->allocateEnemys(0, -1);
  // The third Pom object answers kind 3.
  static_cast<Probe::Obj*>(general()->getEnemyMgr(82)->getEnemy(2))->mKind = 3;
  const Vector3f at(100.0f, 0.0f, -40.0f);
  // The list holds both edges of the range: 3 and 8 stay in place, while their neighbours 2 and 9
  // are moved.
  for (int type : {7, 8, 3, 1, 2, 9}) {
    // A quarter turn's draw: the moved ones go 50 along +x.
    scriptNextDraw(drawAt(0.25));
    Game::EnemyBase* enemy = bear(2, at, type);
    ASSERT_NE(enemy, nullptr) << type;
    EXPECT_EQ(enemy->getEnemyTypeID(), type);
    // The height is taken from the map: the birth position has y 0, yet the enemy waits 300 above
    // the floor.
    EXPECT_FLOAT_EQ(enemy->mPosition.y, FlatMap::kFloor + 300.0f) << type;
    const float moved = std::hypot(enemy->mPosition.x - at.x, enemy->mPosition.z - at.z);
    if (type < 3 || type > 8) {
      EXPECT_NEAR(moved, 50.0f, 0.01f) << "a random direction, 50 units: " << type;
      // Together with the length check this fixes the direction: a move of 50 with all 50 along x
      // leaves nothing for z.
      EXPECT_NEAR(enemy->mPosition.x - at.x, 50.0f, 0.01f) << "the draw's direction: " << type;
    } else {
      // Exact equality is meant here, since x and z must come through untouched and not merely
      // close.
      EXPECT_EQ(moved, 0.0f) << type;
    }
  }
}

TEST_F(EnemyLifecycleTest, EachDropWaitEndsForItsOwnKindOfCreatureWithinThePrivateDistance) {
  const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
  auto* pyramid = new Game::CellPyramid();
  pyramid->create(rect, 100.0f);
  // The creatures are found through this global grid, so it has to be in place before any of them
  // calls updateCell().
  Game::cellMgr = pyramid;
  // The limit lies at 70: 40 is inside and 75 outside. A creature a row does not want is put 400
  // away instead of being left out, so both kinds exist in every row.
  const struct {
    const char* name;
    int birthType;
    bool captain, tuff;
    float distance;
    bool appears;
    // The tuff is held in a mouth (no one enemies may aim at).
    bool inMouth = false;
  } cases[] = {
      {"drop: a captain", 1, true, false, 40.0f, true},     {"drop: a tuff", 1, false, true, 40.0f, true},
      {"drop: nobody near", 1, true, true, 75.0f, false},   {"tufflet drop: a captain", 2, true, false, 40.0f, false},
      {"tufflet drop: a tuff", 2, false, true, 40.0f, true}, {"captain drop: a tuff", 3, false, true, 40.0f, false},
      {"captain drop: a captain", 3, true, false, 40.0f, true},
      {"treasure drop: no pellet is carried", 4, true, true, 40.0f, false},
      {"drop: a tuff held in a mouth", 1, false, true, 40.0f, false, true},
      {"tufflet drop: a tuff held in a mouth", 2, false, true, 40.0f, false, true},
  };
  // Two probes serve all rows, because each pass kills its enemy and its holder before the next
  // pass bears new ones.
  makeProbes(2);
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear(c.birthType, Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(enemy, nullptr) << c.name;
    auto* captain = new Game::Navi(0);
    auto* tuff = new Game::Tuff();
    captain->setPosition(Vector3f(c.captain ? c.distance : 400.0f, 0.0f, 0.0f), false);
    tuff->setPosition(Vector3f(0.0f, 0.0f, c.tuff ? -c.distance : -400.0f), false);
    // A new position alone does not enter the creature in the grid; updateCell() does, and it has
    // to run before the frame that looks for somebody near.
    captain->updateCell();
    tuff->updateCell();
    // Held by another enemy far away (the holder's slot stands in).
    Game::MouthCollPart mouth;
    Game::EnemyBase* holder = c.inMouth ? bear(0, Vector3f(400.0f, 0.0f, 400.0f)) : nullptr;
    if (c.inMouth) {
      ASSERT_NE(holder, nullptr);
      // Both the holder and the mouth part are set, and the assertion after them confirms that the
      // pair counts as being held.
      tuff->mStickTarget = holder;
      tuff->mStickPart = &mouth;
      ASSERT_TRUE(tuff->isStickToMouth());
    }
    // The enemy's own test is the plain drop wait's, whatever it waits for.
    const bool plain = c.distance < 70.0f && (c.captain || (c.tuff && !c.inMouth));
    EXPECT_EQ(enemy->isFinishableWaitingBirthTypeDrop(), plain) << c.name;
    frame();
    EXPECT_EQ(enemy->getLifecycleStateID() == Life::kAppear, c.appears) << c.name;
    // The mouth is a local of this pass and the holder is killed next, so the tuff has to let go
    // of both before it is deleted.
    tuff->mStickTarget = nullptr;
    tuff->mStickPart = nullptr;
    if (holder != nullptr) holder->kill(nullptr);
    // The grid keeps links to the creatures entered in it. Deleting one without taking it out
    // first would leave the next pass searching through freed memory.
    pyramid->removeLegs(*captain);
    pyramid->removeLegs(*tuff);
    delete captain;
    delete tuff;
    enemy->kill(nullptr);
  }
  // The global is cleared before the grid is deleted, so no later code can find it through a
  // dangling pointer.
  Game::cellMgr = nullptr;
  delete pyramid;
}

TEST_F(EnemyLifecycleTest, AnEarthquakeDropAppearsForHalfASecondThenFallsUnderTripleGravity) {
  flatMap();
  makeProbes(1);
  Game::EnemyBase* enemy = bear(5, Vector3f(0.0f, 0.0f, 0.0f));
  const Vector3f waiting = enemy->mPosition;
  // Clearing the log after the birth makes the count of doUpdate cover just the ten waiting
  // frames.
  Probe::log().clear();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kDropEarthquake) << "only an earthquake ends this wait";
  EXPECT_EQ(enemy->mPosition, waiting) << "a waiting enemy does not move";
  EXPECT_EQ(enemy->mEntered, 0) << "nor is it registered for drawing";
  EXPECT_EQ(std::count(Probe::log().begin(), Probe::log().end(), "0:doUpdate"), 0) << "the family waits too";

  EXPECT_TRUE(enemy->appearByEarthquake());
  EXPECT_FALSE(enemy->appearByEarthquake()) << "only from the earthquake wait";
  EXPECT_EQ(enemy->mAppearSmokes, 1);
  // Equality, not a mask test: the appearing enemy carries exactly these two bits, and the landing
  // has to take both away again.
  EXPECT_EQ(enemy->mFlagsB, Game::EnemyFlagB::kDropFalling | Game::EnemyFlagB::kDropZeroMass);
  EXPECT_EQ(enemy->mMass, 0.0f);
  int appearing = 0;
  while (enemy->getLifecycleStateID() == Life::kAppear && appearing < 100) {
    EXPECT_FLOAT_EQ(enemy->mPosition.y, FlatMap::kFloor + 300.0f) << "no fall while appearing";
    frame();
    ++appearing;
  }
  // Thirty steps of 1/60 make 0.5, but the summed floats may fall just short of it, and then one
  // more frame is needed.
  EXPECT_GE(appearing, 30);
  EXPECT_LE(appearing, 31) << "half a second";
  EXPECT_EQ(enemy->mScale, Vector3f(1.0f, 1.0f, 1.0f));
  // The frame that ends Appear moves the enemy once, in Living.
  EXPECT_NEAR(enemy->mVelocity.y, -3.0f * 980.0f * kFrame, 1e-3f) << "triple gravity";
  int falling = 0;
  // The limit only keeps a fall that never lands from hanging the test. From 300 units at 2940 a
  // second squared the floor is about 27 frames away.
  while ((enemy->mFlagsB & Game::EnemyFlagB::kDropFalling) != 0 && falling < 600) {
    frame();
    ++falling;
  }
  EXPECT_LT(falling, 600);
  EXPECT_FLOAT_EQ(enemy->mPosition.y, FlatMap::kFloor);
  EXPECT_EQ(enemy->mFlagsB, 0u);
  EXPECT_FLOAT_EQ(enemy->mMass, parms(enemy).mMass()) << "mass back at the landing";
  EXPECT_EQ(enemy->mDownEffects, 1);
}

TEST_F(EnemyLifecycleTest, TheEarthquakeDecidesOnItsFourthFrameOnTheFloorAndAStunItInterruptsResumes) {
  flatMap();
  makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, FlatMap::kFloor, 0.0f));
  // One frame settles the enemy on the floor, which the assertion after it requires before the
  // quake.
  frame();
  ASSERT_TRUE(enemy->onFloor());
  parms(enemy).mQuakeStunChance.mValue = 0.0f;
  // A negative strength keeps it on the floor: the count alone decides.
  // The quake is taken, yet its answer is false, as for every quake.
  EXPECT_FALSE(enemy->earthquakeCallback(nullptr, -1.0f));
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake);
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake) << i;
  }
  frame();
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving) << "the fourth frame, chance 0";

  parms(enemy).mQuakeStunChance.mValue = 1.0f;
  parms(enemy).mQuakeStunTime.mValue = 2.0f;
  scriptNextDraw(drawAt(0.25));
  EXPECT_FALSE(enemy->earthquakeCallback(nullptr, 0.5f));
  EXPECT_GT(enemy->mVelocity.y, 100.0f) << "thrown up by the strength";
  EXPECT_FLOAT_EQ(enemy->mVelocity.y, 0.25f * 100.0f + 0.5f * 200.0f) << "and by its draw";
  // Thrown up at 125 under a gravity of 980, the enemy needs about 15 frames to come down, well
  // past the four that suffice on the floor.
  const int airborne = framesIn(enemy, Life::kEarthquake);
  EXPECT_GT(airborne, 4) << "an enemy thrown high waits until it lands";
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kFit);
  for (int i = 0; i < 30; ++i) frame();
  const float stunned = enemy->mFitTimer;
  EXPECT_NEAR(stunned, 30 * kFrame, 1e-4f);

  // With the chance at 0 the draw cannot lead to a stun, so the return to Fit below can only come
  // from the interrupted one.
  parms(enemy).mQuakeStunChance.mValue = 0.0f;
  EXPECT_FALSE(enemy->earthquakeCallback(nullptr, -1.0f));
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake);
  EXPECT_FLOAT_EQ(enemy->mFitTimer, stunned) << "the stun timer is kept";
  EXPECT_EQ(framesIn(enemy, Life::kEarthquake), 4);
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kFit) << "back to the stun, not the chance";
  // The timer stood still during the quake. It resumes at 0.5 of 2.0 seconds, so about 90 frames
  // remain.
  const int rest = framesIn(enemy, Life::kFit);
  EXPECT_NEAR(stunned + rest * kFrame, 2.0f, 2 * kFrame) << "the stun ends at fp38";
  EXPECT_EQ(enemy->mFitTimer, 0.0f);
  EXPECT_EQ(enemy->mFlagsB, 0u);

  enemy->mFlagsA |= Game::EnemyFlagA::kPetrified;
  EXPECT_FALSE(enemy->earthquakeCallback(nullptr, 0.5f));
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving) << "never while petrified";
  enemy->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  // Nor while static, with its petrification deferred or refused, or flying.
  for (const std::uint32_t flag : {Game::EnemyFlagA::kStatic, Game::EnemyFlagA::kStoneDeferred,
                                   Game::EnemyFlagA::kNoStone, Game::EnemyFlagA::kFlying}) {
    // Each flag is set alone and taken off again, so that every refusal is owed to that one flag.
    enemy->mFlagsA |= flag;
    EXPECT_FALSE(enemy->earthquakeCallback(nullptr, 0.5f));
    EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving) << std::hex << flag;
    enemy->mFlagsA &= ~flag;
  }
  // No frame runs while the life is 0, so only the callback sees it and the enemy does not die of
  // it.
  enemy->mLife = 0.0f;
  EXPECT_FALSE(enemy->earthquakeCallback(nullptr, 0.5f));
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving) << "nor without life";
  enemy->mLife = 1.0f;
  // The counter-check: the same enemy accepts a quake once nothing forbids it. It also leaves the
  // enemy in Earthquake for the first row below.
  EXPECT_FALSE(enemy->earthquakeCallback(nullptr, -1.0f));
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake) << "with none of them";
  // The stun's chance is strict against the fourth frame's draw, and a
  // petrification deferred keeps the enemy from the stun whatever the chance.
  parms(enemy).mQuakeStunChance.mValue = 0.5f;
  // Out of 32768 a draw of 16384 is exactly 0.5, which is not below the chance, while 16383 is.
  // The draw of 0 would win, so only the flag can keep the second row from the stun.
  const struct {
    int draw;
    std::uint32_t flags;
    int state;
  } fourth[] = {{16384, 0, Life::kLiving},
                {0, Game::EnemyFlagA::kStoneDeferred, Life::kLiving},
                {16383, 0, Life::kFit}};
  for (const auto& c : fourth) {
    if (enemy->getLifecycleStateID() != Life::kEarthquake) {
      enemy->earthquakeCallback(nullptr, -1.0f);
      ASSERT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake) << c.draw;
    }
    // The flag goes on after the quake has begun, because the callback refuses a quake while it is
    // set.
    enemy->mFlagsA |= c.flags;
    for (int i = 0; i < 3; ++i) frame();
    // Scripted only now, so that the fourth frame's decision takes this draw and none of the three
    // frames before it can use it up.
    scriptNextDraw(c.draw);
    frame();
    EXPECT_EQ(enemy->getLifecycleStateID(), c.state) << "draw " << c.draw << " flags " << c.flags;
    enemy->mFlagsA &= ~c.flags;
  }
}

TEST_F(EnemyLifecycleTest, APendingPetrificationWaitsForAFreePieceAndStoneLastsItsTime) {
  flatMap();
  makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, FlatMap::kFloor, 0.0f));
  parms(enemy).mStoneTime.mValue = 0.5f;
  frame();
  // A layout of one piece while every piece of the pool is lent elsewhere.
  Probe::Mgr* mgr = static_cast<Probe::Mgr*>(general()->getEnemyMgr(1));
  char text[] = "1 kosi 0 0 0 0 0 0 0 1 1 1\n";
  // The length leaves out the closing zero of the string, which is no part of the layout.
  RamStream layout(text, static_cast<int>(sizeof text - 1));
  layout.setTextMode();
  ASSERT_TRUE(mgr->mStoneInfo.read(layout, "enemyStoneInfo.txt"));
  CNode lent("lent");
  // A piece is taken out of the pool before it joins the other list, since a node hangs under one
  // parent at a time. The loop ends when the pool has no child left.
  while (CNode* piece = Game::EnemyStone::stoneMgr->mFreePieces.getChild()) {
    piece->remove();
    lent.add(piece);
  }
  enemy->mFlagsA |= Game::EnemyFlagA::kStoneRequested;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving) << "no free piece";
  EXPECT_NE(enemy->mFlagsA & Game::EnemyFlagA::kStoneRequested, 0u) << "still pending";
  // One piece is enough, because the layout asks for just one.
  CNode* returned = lent.getChild();
  returned->remove();
  Game::EnemyStone::stoneMgr->mFreePieces.add(returned);
  frame();
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kStone) << "retried the next frame";
  EXPECT_EQ(enemy->mFlagsA & Game::EnemyFlagA::kStoneRequested, 0u);
  EXPECT_NE(enemy->mFlagsA & Game::EnemyFlagA::kPetrified, 0u);
  EXPECT_TRUE(enemy->isStopMotion());
  // 7.5 seconds are 450 frames, far below the limit of 2000, so the count measures the state and
  // not the guard.
  const int stone = framesIn(enemy, Life::kStone);
  EXPECT_NEAR(stone * kFrame, 0.5f + 7.0f, 4 * kFrame) << "fp35, then the crumble's seven seconds";
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving);
  EXPECT_EQ(enemy->mFlagsA & Game::EnemyFlagA::kPetrified, 0u);
  EXPECT_FALSE(enemy->isStopMotion());
  // The rest goes back before the test petrifies again, and before the local list that holds it
  // goes out of scope.
  while (CNode* piece = lent.getChild()) {
    piece->remove();
    Game::EnemyStone::stoneMgr->mFreePieces.add(piece);
  }

  // Leaving Stone while not petrified is a fatal report.
  enemy->mFlagsA |= Game::EnemyFlagA::kStoneRequested;
  frame();
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kStone);
  // With no report so far, the one read at the end can only come from the transit.
  ASSERT_EQ(panics_.only(), "");
  // Stone and the petrified flag belong together. Taking the flag away by hand breaks that rule,
  // and the change of state itself reports it, without another frame.
  enemy->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  enemy->getLifecycle()->transit(enemy, Life::kLiving, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

// The stun with the effects it shows.
class EnemyFitTest : public enemy_test::EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    sys->mDeltaTime = kFrame;
    Probe::config().mNoCulling = true;
    startEffects({657});
  }
  void frame() {
    general()->doAnimation();
    general()->doEntry();
    general()->doSimulation(kFrame);
    // The particles come last, so that the emitters are updated after the enemy has moved in this
    // frame.
    ParticleMgr::sInstance->update();
  }
  // The stun-star emitters still emitting (a faded one is on its way out).
  static std::vector<QPAEmitter*> liveStars() {
    std::vector<QPAEmitter*> out;
    QPAEmitterManager* m = ParticleMgr::sInstance->mEmitterManager;
    for (int g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        auto* e = static_cast<QPAEmitter*>(l->getObject());
        // An emitter that is fading stays in its group's list for a while, so being listed is not
        // enough. The flag tells those still emitting from those running out.
        if (e->mResource->mId == 657 && (e->mFlags & QPAEmitter::kImmortal) != 0) out.push_back(e);
      }
    }
    return out;
  }
};

TEST_F(EnemyFitTest, TheStunShowsOneStarEffectThatFollowsTheEnemyAndFadesWhenItEnds) {
  flatMap();
  makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, FlatMap::kFloor, 0.0f));
  frame();
  Game::EnemyParmsBase::Parms& parms = enemy->parms()->mGeneral;
  parms.mQuakeStunChance.mValue = 1.0f;
  parms.mQuakeStunTime.mValue = 1.0f;
  enemy->earthquakeCallback(nullptr, -1.0f);
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake);
  EXPECT_TRUE(liveStars().empty()) << "no stars while shaken";
  // The fourth frame on the floor decides, and with a chance of 1 any draw leads to the stun.
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kFit);
  ASSERT_EQ(liveStars().size(), 1u);
  EXPECT_FLOAT_EQ(liveStars()[0]->mGlobalScale[0], 0.65f) << "sized for the type";

  enemy->setPosition(Vector3f(120.0f, FlatMap::kFloor, -70.0f), false);
  for (int i = 0; i < 2; ++i) frame();
  // This points at the position the enemy keeps for the effect, so it is read after the frames
  // that carry it to the new place.
  const Vector3f* follow = enemy->getFitEffectPos();
  ASSERT_EQ(liveStars().size(), 1u);
  EXPECT_FLOAT_EQ(liveStars()[0]->mGlobalTranslate[0], follow->x);
  EXPECT_FLOAT_EQ(liveStars()[0]->mGlobalTranslate[2], follow->z);
  EXPECT_NEAR(follow->x, 120.0f, 1.0f) << "the follow point moved with the enemy";

  // An earthquake during the stun: Fit, Earthquake, back to Fit.
  parms.mQuakeStunChance.mValue = 0.0f;
  enemy->earthquakeCallback(nullptr, -1.0f);
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kEarthquake);
  EXPECT_TRUE(liveStars().empty()) << "the stars fade as the stun is left";
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_EQ(enemy->getLifecycleStateID(), Life::kFit);
  EXPECT_EQ(liveStars().size(), 1u) << "never two";

  int rest = 0;
  // The stun lasts one second, about 60 frames, so 200 is reached only if it never ends.
  while (enemy->getLifecycleStateID() == Life::kFit && rest < 200) {
    frame();
    ++rest;
  }
  EXPECT_GT(rest, 0);
  EXPECT_EQ(enemy->getLifecycleStateID(), Life::kLiving);
  EXPECT_TRUE(liveStars().empty()) << "faded at the end of the stun";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
