// The Kurage as the game runs it: a manager made by the factory over a
// parameter archive holding its collision (a body and the "suck" part),
// on the flat floor with tuffs below it, and test motions (the floating,
// resting, falling and sucking motions loop; the suction starts at key 2
// of the sucking motion, the flicks throw at keys 2 and 3, the dying
// motion throws off at key 2 and bursts at key 3, the take-off lifts at
// key 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/Kurage.h"
#include "Game/TuffState.h"
#include "TSM/EnemyBase.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "Quarto/QKernel/QKRAram.h"
#include "support/rarc_writer.h"
#include "sysVTU/AramMgr.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace KU = Game::Kurage;
namespace ID = Game::Kurage::StateID;

// The first line is the number of motions. Each row then has a name, a file and pairs of frame and
// key type, closed by -1. Types 0 and 1 bound a loop, so "suck" throws key 2 at frame 3 and then
// loops between frames 5 and 19. The rows stand in the same order as the lengths in motions_, and
// a loop end has to stay under its motion's length: 19 of 20 for "suck", 9 of 10 for "float".
constexpr const char* kMotions =
    "10\n"
    "deadair da.bck 5 2 10 3 -1\n"
    "deadground dg.bck 5 2 10 3 -1\n"
    "flyflick ff.bck 5 2 -1\n"
    "groundflick gf.bck 3 2 6 3 -1\n"
    "ground gr.bck 0 0 9 1 -1\n"
    "float fl.bck 0 0 9 1 -1\n"
    "land ld.bck -1\n"
    "takeoff to.bck 4 2 -1\n"
    "fall fa.bck 0 0 9 1 -1\n"
    "suck sk.bck 3 2 5 0 19 1 -1\n";

const std::vector<std::string> kJoints = {"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1"};
// The leading number of a row is its count of children, so the root's 2 has to match the two rows
// below it. A collision with one part fewer needs a 1 there.
constexpr const char* kColl = "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
                              "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n";

// A function-local static lasts for the whole run of the program, so entries would pile up from
// test to test if SetUp did not clear it.
std::vector<std::string>& setupLog() {
  static std::vector<std::string> log;
  return log;
}

struct LoggedObj : KU::Obj {
  void onConstructPost() override {
    setupLog().emplace_back("postConstruct");
    KU::Obj::onConstructPost();
  }
};
// Writes a log entry at each setup step and then runs the real one, so the log shows the order in
// which the base class calls its hooks. Only doAlloc replaces the base step instead of extending
// it.
struct LoggedMgr : KU::Mgr {
  using KU::Mgr::Mgr;
  void doAlloc(int count) override {
    // Logged before the array exists, so this entry stands ahead of whatever the new objects log.
    setupLog().emplace_back("createObj");
    mLogged = new LoggedObj[count];
    // The base class reaches the objects through mObjects, so both pointers have to name the same
    // array.
    mObjects = mLogged;
  }
  // Indexes through the derived type, so the stride is that of the elements really allocated.
  Game::EnemyBase* doGetEnemy(int index) override { return &mLogged[index]; }
  void createParms() override {
    setupLog().emplace_back("createParms");
    KU::Mgr::createParms();
  }
  void loadResources() override {
    setupLog().emplace_back("init");
    KU::Mgr::loadResources();
  }
  LoggedObj* mLogged = nullptr;
};
// Has the signature that setCreator takes, so the factory can build the logging manager in place
// of the usual one.
Game::EnemyMgrBase* makeLogged(int objects, std::uint8_t modelType) { return new LoggedMgr(objects, modelType); }

class KurageTest : public FamilyTest {
 protected:
  // The order matters: auxiliary memory has to exist before disc() puts the parameter archive
  // there, and the archive and model have to be in place before make() loads the manager. Motions
  // are given last because they need the manager.
  void SetUp() override {
    FamilyTest::SetUp();
    setupLog().clear();
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    disc(kJoints, coll_);
    mgr_ = make(KU::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // The model with these joints and the parameter archive (read from
  // auxiliary memory) with this collision.
  void disc(const std::vector<std::string>& joints, const std::string& coll) {
    test_support::RarcWriter writer("parm");
    writer.add("kurage/enemycoll.txt", std::vector<std::uint8_t>(coll.begin(), coll.end()));
    insertModels({{"Kurage", joints}}, {}, {{"/enemy/parm/enemyParms.szs", writer.build()}});
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
  }
  // Born over its home at the flying height (90 over the floor at 20).
  KU::Obj* bag(const Vector3f& home = Vector3f(0.0f, 20.0f, 0.0f)) {
    // With the default home at y = 20 the bag hangs at y = 110. Only the position is raised; the
    // home stays on the floor, and the territory is measured from there.
    auto* k = static_cast<KU::Obj*>(bearAt(KU::kType, home));
    k->mPosition = home + Vector3f(0.0f, 90.0f, 0.0f);
    return k;
  }
  // One frame with the culling flag cleared on every object first, so a flag left from the frame
  // before does not carry into this one.
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Sticks n new tuffs straight onto the bag without flying them there. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void cling(KU::Obj* k, int n, int colour = 1) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(tuff(k->mPosition, colour)->startStick(k, nullptr));
  }
  // Frees and removes just the live tuffs stuck to this bag, so the next case of a table starts
  // with none. Each is unstuck before it is killed.
  static void letGo(KU::Obj* k) {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      Game::Tuff& t = Game::tuffMgr->mArray[i];
      if (!Game::tuffMgr->isLive(i) || t.mStickTarget != k) continue;
      t.endStick();
      t.kill(nullptr);
    }
  }
  // Plants a key event by hand, for tests that run the state machine directly instead of waiting
  // for the motion to reach that key.
  void endEvent(KU::Obj* k, int type) {
    k->mKeyEvent->mPending = 1;
    k->mKeyEvent->mType = type;
  }
  // A bag without a sound object counts as having played nothing.
  int soundCount(KU::Obj* k, std::uint32_t id) { return k->mSoundObj != nullptr ? k->mSoundObj->countOf(id) : 0; }

  std::string coll_ = kColl;
  // Lengths in frames, one for each row of kMotions: "deadair" has 20, "land" 8 and the last,
  // "suck", 20.
  MotionSet motions_{kMotions, {20, 20, 15, 12, 10, 10, 8, 20, 10, 20}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

// Its collision without the "suck" part.
class KurageWithoutSuckTest : public KurageTest {
 protected:
  // The collision text has to be replaced before the base SetUp runs, because that is where it is
  // written into the archive and loaded. The root's child count drops to 1 with the part.
  void SetUp() override {
    coll_ = "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n";
    KurageTest::SetUp();
  }
};

// SetUp has already built an ordinary manager, so that one is dropped before the creator is
// swapped and the factory is asked again. Two objects give two "postConstruct" entries, both ahead
// of the parameters and the resources.
TEST_F(KurageTest, TheManagerSetsUpInOrderAndEachBagFindsItsJointsAndSuckPart) {
  EXPECT_STREQ(mgr_->getName(), "クラゲドックリマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 57);
  dropEnemies();
  Game::GeneralEnemyMgr::setCreator(KU::kType, &makeLogged);
  Game::EnemyMgrBase* logged = make(KU::kType, 2);
  ASSERT_NE(logged, nullptr);
  EXPECT_EQ(setupLog(), (std::vector<std::string>{"createObj", "postConstruct", "postConstruct", "createParms", "init"}));
  auto* k = static_cast<KU::Obj*>(logged->getEnemy(1));
  EXPECT_NE(k->mSuckPart, nullptr);
  EXPECT_NE(k->mWaistJoint, nullptr);
  EXPECT_TRUE(k->mSuckPart->mPartId.match(makeFourCharId("suck")));
  EXPECT_EQ(panics_.only(), "");
}

// Each round loads a model that lacks one joint. The stops all carry the same file and message, so
// only the line number tells which joint was missed.
TEST_F(KurageTest, AMissingJointStopsTheLoadOnItsOwnLineAndItsFramesDoNotFail) {
  dropEnemies();
  std::vector<int> lines;
  for (const char* missing : {"Ltuno2", "Rtuno2", "nyoro", "center", "koshi1"}) {
    std::vector<std::string> joints = kJoints;
    joints.erase(std::find(joints.begin(), joints.end(), missing));
    insertModels({{"Kurage", joints}});
    panics_.clear();
    // A small enemy heap: the kit's heap holds every model read so far.
    general()->addEnemyNum(KU::kType, 1, nullptr);
    general()->allocateEnemys(0, 0x80000);
    Game::EnemyMgrBase* m = general()->getEnemyMgr(KU::kType);
    ASSERT_NE(m, nullptr) << missing;
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    // One object is made, so one joint missing gives exactly one stop.
    ASSERT_EQ(stops.size(), 1u) << missing;
    EXPECT_EQ(stops[0].file, "plugProjectEskelinU/Kurage") << missing;
    EXPECT_EQ(stops[0].message, "T2Assert") << missing;
    lines.push_back(stops[0].line);
    // The load goes on after the recorded stop, so the bag can still be born and run for a few
    // frames with that joint absent.
    ASSERT_NE(bearAt(KU::kType, Vector3f(0.0f, 20.0f, 0.0f)), nullptr);
    for (int i = 0; i < 3; ++i) tick();
    dropEnemies();
  }
  // std::unique only compares neighbours, so the lines are sorted first; it returns the end when
  // no two are equal.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end()) << "each its own line";
}

TEST_F(KurageWithoutSuckTest, ACollisionWithoutTheSuckPartStopsTheLoadAndTheAttackSucksNothing) {
  const std::vector<common_test::PanicStop> stops = panics_.stops();
  ASSERT_EQ(stops.size(), 2u) << "one for each object";
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/Kurage");
  EXPECT_EQ(stops[0].message, "T2Assert");
  auto* k = static_cast<KU::Obj*>(bearAt(KU::kType, Vector3f(0.0f, 20.0f, 0.0f)));
  EXPECT_EQ(k->mSuckPart, nullptr);
  tuff(Vector3f(0.0f, 20.0f, 0.0f));
  // The attack state and the sucking flag are both set by hand, with a tuff right below, so the
  // absent part is what keeps the count at 0.
  k->mFsm->transit(k, ID::kAttack, nullptr);
  k->mIsSucking = true;
  markDraws();
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(k->mSuckCount, 0);
}

TEST_F(KurageTest, TheSearchTakesATuffInAttackRangeAtAnyAngleAndNothingOutsideItsTerritory) {
  KU::Obj* k = bag();
  const Game::EnemyParmsBase::Parms& g = k->parms()->mGeneral;
  const float attack = g.mAttackRange();
  const float sight = g.mSightDistance();
  // Keeps the probes 5 either side of both ranges in their own bands: attack + 5 must still lie
  // well inside the sight distance.
  ASSERT_LT(attack + 10.0f, sight);
  // The height passed to the search sets its lower bound: 110 - 90 gives the floor at 20, and 50
  // below that is -30. So a tuff at -29 is found and one at -31 is not.
  const float h = 90.0f;
  // Halfway between the two ranges, a tuff is too far for the attack range and well within sight,
  // so the view angle alone decides.
  const float ahead = (attack + sight) * 0.5f;
  // Within fp12, 2 degrees inside and outside the view angle fp13.
  const float view = g.mSightAngle();
  // The probes go 2 degrees past the view angle. Under 170 they stay below 180 and cannot wrap
  // round to the other side.
  ASSERT_LT(view, 170.0f);
  const auto seen = [&](float degrees) {
    // Angles are measured from +z, the way the bag looks when mFaceDir is 0, which is why x takes
    // the sine and z the cosine.
    const float a = degrees * kPi / 180.0f;
    return Vector3f(std::sin(a) * ahead, 20.0f, std::cos(a) * ahead);
  };
  const struct {
    const char* what;
    Vector3f at;
    bool home_far;
    bool found;
    float face = 0.0f;
    bool home_inside = false;  // home 1 inside the territory's edge
  } cases[] = {
      {"within fp20 behind it", Vector3f(0.0f, 20.0f, -(attack - 5.0f)), false, true},
      {"just beyond fp20 behind it", Vector3f(0.0f, 20.0f, -(attack + 5.0f)), false, false},
      {"just within fp12 ahead", Vector3f(0.0f, 20.0f, sight - 5.0f), false, true},
      {"just beyond fp12 ahead", Vector3f(0.0f, 20.0f, sight + 5.0f), false, false},
      {"right below, just inside the territory", Vector3f(0.0f, 20.0f, 0.0f), false, true, 0.0f, true},
      {"within fp12 ahead", Vector3f(0.0f, 20.0f, ahead), false, true},
      {"within fp12 behind", Vector3f(0.0f, 20.0f, -ahead), false, false},
      {"turned round: within fp12 behind", Vector3f(0.0f, 20.0f, -ahead), false, true, kPi},
      {"turned round: within fp12 ahead", Vector3f(0.0f, 20.0f, ahead), false, false, kPi},
      {"just inside the view angle", seen(view - 2.0f), false, true},
      {"just inside the view angle, other side", seen(2.0f - view), false, true},
      {"just outside the view angle", seen(view + 2.0f), false, false},
      {"just outside the view angle, other side", seen(-2.0f - view), false, false},
      {"right below, outside the territory", Vector3f(0.0f, 20.0f, 0.0f), true, false},
      {"above the bag", Vector3f(0.0f, 115.0f, 0.0f), false, false},
      {"level with the bag", Vector3f(0.0f, 110.0f, 0.0f), false, false},
      {"just under the bag", Vector3f(0.0f, 109.0f, 0.0f), false, true},
      {"more than 50 under the floor", Vector3f(0.0f, -31.0f, 0.0f), false, false},
      {"less than 50 under the floor", Vector3f(0.0f, -29.0f, 0.0f), false, true},
  };
  for (const auto& c : cases) {
    k->mFaceDir = c.face;
    // The territory cases move the home instead of the tuff, so the tuff stays right below the bag
    // and only the distance from home changes.
    k->mHomePosition = c.home_far      ? Vector3f(g.mTerritory() + 1.0f, 20.0f, 0.0f)
                       : c.home_inside ? Vector3f(g.mTerritory() - 1.0f, 20.0f, 0.0f)
                                       : Vector3f(0.0f, 20.0f, 0.0f);
    Game::Tuff* t = tuff(c.at);
    EXPECT_EQ(k->searchTarget(h), c.found ? t : nullptr) << c.what;
    // Removed after each case, so the next search has a single candidate.
    t->kill(nullptr);
  }
}

TEST_F(KurageTest, SuctionDrawsOncePerEligibleTuffEvenOutOfRangeAndNoneOnceFull) {
  KU::Obj* k = bag();
  // At a chance of 1 the draw cannot turn a tuff away, which leaves range and the tuff's own state
  // as the only reasons for not being sucked.
  k->proper().mSuckChance.mValue = 1.0f;
  Game::Tuff* near = tuff(Vector3f(2.0f, 20.0f, 0.0f));
  Game::Tuff* far = tuff(Vector3f(500.0f, 20.0f, 0.0f));
  Game::Tuff* refusing = tuff(Vector3f(-2.0f, 20.0f, 0.0f));
  // In this state the tuff does not take the suction: it uses up a draw but adds nothing to the
  // count.
  refusing->mFsm->transit(refusing, Game::TUFF_DemoWait, nullptr);
  markDraws();
  // The result tells whether the bag is full, not whether something was sucked: here one tuff goes
  // in and it is still false.
  EXPECT_FALSE(k->suckTuff(90.0f));
  EXPECT_EQ(draws(), 3) << "one draw each, the far one too";
  EXPECT_EQ(k->mSuckCount, 1) << "the refusing tuff is not counted";
  EXPECT_EQ(near->getStateID(), Game::TUFF_Suikomi);
  EXPECT_NE(far->getStateID(), Game::TUFF_Suikomi);
  EXPECT_EQ(soundCount(k, KU::Se::kSucked), 1);
  // Full: ip11 reached, nothing more is drawn.
  k->mSuckCount = k->proper().mSuckNum();
  markDraws();
  EXPECT_TRUE(k->suckTuff(90.0f));
  EXPECT_EQ(draws(), 0);
  // At a chance of a half, a draw just above it leaves a tuff and one just
  // below sucks it.
  for (Game::Tuff* t : {near, far, refusing}) t->kill(nullptr);
  // The count was just forced to its limit, and a full bag would not draw at all.
  k->mSuckCount = 0;
  k->proper().mSuckChance.mValue = 0.5f;
  Game::Tuff* drawn = tuff(Vector3f(2.0f, 20.0f, 0.0f));
  enemy_test::scriptNextDraw(enemy_test::drawAt(0.51));
  k->suckTuff(90.0f);
  EXPECT_EQ(k->mSuckCount, 0) << "a draw of 0.51";
  EXPECT_NE(drawn->getStateID(), Game::TUFF_Suikomi);
  enemy_test::scriptNextDraw(enemy_test::drawAt(0.49));
  k->suckTuff(90.0f);
  EXPECT_EQ(k->mSuckCount, 1) << "a draw of 0.49";
  EXPECT_EQ(drawn->getStateID(), Game::TUFF_Suikomi);
}

// The forced state is -1 when nothing applies. The timer has to exceed fp04, since a value equal
// to it forces nothing, while reaching ip01 or holding one black tuff brings the fall at any timer
// value.
TEST_F(KurageTest, ClingingTuffsForceFlyFlickAfterFp04OrFallAtIp01OrWithOneBlack) {
  KU::Obj* k = bag();
  const int ip01 = k->proper().mFallStickNum();
  const float fp04 = k->proper().mShakeTime();
  const struct {
    const char* what;
    int stuck, black;
    float timer;
    int forced;
    int colour = 3;
  } cases[] = {
      {"none", 0, 0, 0.0f, -1},
      {"a few, not long", 2, 0, fp04, -1},
      {"a few, past fp04", 2, 0, fp04 + 0.1f, ID::kFlyFlick},
      {"one short of ip01, not long", ip01 - 1, 0, fp04, -1},
      {"one short of ip01, past fp04", ip01 - 1, 0, fp04 + 0.1f, ID::kFlyFlick},
      {"ip01", ip01, 0, 0.0f, ID::kFall},
      {"ip01 past fp04", ip01, 0, fp04 + 0.1f, ID::kFall},
      {"one black", 0, 1, 0.0f, ID::kFall},
      {"one black among a few, past fp04", 2, 1, fp04 + 0.1f, ID::kFall},
      {"one white", 0, 1, 0.0f, -1, 4},
  };
  for (const auto& c : cases) {
    cling(k, c.stuck);
    cling(k, c.black, c.colour);
    // Set by hand after the sticking, because no frame runs here to count it up.
    k->mStickTimer = c.timer;
    EXPECT_EQ(k->getStickStateID(), c.forced) << c.what;
    letGo(k);
  }
  // With no tuff left clinging, zero life alone is enough to force the dead state.
  k->mLife = 0.0f;
  EXPECT_EQ(k->getStickStateID(), ID::kDead);
}

TEST_F(KurageTest, TheStickTimerCountsWhileATuffClingsAndIsZeroTheFrameTheLastLeaves) {
  KU::Obj* k = bag();
  cling(k, 1);
  for (int i = 0; i < 3; ++i) step();
  EXPECT_NEAR(k->mStickTimer, 3.0f / 30.0f, 1e-5f);
  letGo(k);
  step();
  // Compared exactly: the timer is put back to zero, not counted down.
  EXPECT_EQ(k->mStickTimer, 0.0f);
}

TEST_F(KurageTest, DamageWithoutACollisionPartIsRefusedAndLeavesItUnhurt) {
  KU::Obj* k = bag();
  const float life = k->mLife;
  EXPECT_FALSE(k->damageCallback(nullptr, 10.0f, nullptr));
  EXPECT_EQ(k->mDamageThisFrame, 0.0f);
  EXPECT_EQ(k->mFlagsA & Game::EnemyFlagA::kDamaged, 0u);
  EXPECT_TRUE(k->damageCallback(nullptr, 10.0f, k->mSuckPart));
  // An accepted hit takes its 10 off the life by the end of the next frame.
  step();
  EXPECT_FLOAT_EQ(k->mLife, life - 10.0f);
}

TEST_F(KurageTest, WaitMoveAndChaseStartTheFloatingWaveAt3Point5) {
  KU::Obj* k = bag();
  for (int id : {ID::kWait, ID::kMove, ID::kChase}) {
    // A value other than 3.5 is put in before each change, so the 3.5 left by the previous state
    // cannot pass for a fresh start.
    k->mFloatingPhase = 1.0f;
    k->mFsm->transit(k, id, nullptr);
    EXPECT_FLOAT_EQ(k->mFloatingPhase, 3.5f) << id;
  }
}

TEST_F(KurageTest, WithATargetTheLastEvaluationBeforeTheEndWins) {
  KU::Obj* k = bag();
  step();
  ASSERT_EQ(k->getCurrStateID(), ID::kWait);
  // Attackable now, then only in sight by the motion's end.
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 10.0f));
  step();
  // The choice is only stored here. The state holds until its motion ends, which leaves time for a
  // later frame to overwrite it.
  EXPECT_EQ(k->mNextState, ID::kAttack);
  const float ahead = (k->parms()->mGeneral.mAttackRange() + k->parms()->mGeneral.mSightDistance()) * 0.5f;
  t->setPosition(Vector3f(k->mPosition.x, 20.0f, k->mPosition.z + ahead), false);
  // Facing +z puts the moved tuff straight ahead, so it is in view though out of attack range.
  k->mFaceDir = 0.0f;
  int ticks = 0;
  while (k->getCurrStateID() == ID::kWait && ticks++ < 40) step();
  EXPECT_EQ(k->getCurrStateID(), ID::kChase);
}

TEST_F(KurageTest, TheFallSinksSmoothlyFor65Over30SecondsThenDropsUnderGravityWith100More) {
  KU::Obj* k = bag();
  step();
  k->mFsm->transit(k, ID::kFall, nullptr);
  int flyingTicks = 0;
  float dropVelocity = 0.0f;
  while (k->isFlying() && flyingTicks < 200) {
    ++flyingTicks;
    // Running the state alone with the pending event cleared keeps motion keys out of the fall, so
    // elapsed time is what ends the flight.
    k->mKeyEvent->mPending = 0;
    k->mFsm->exec(k);
    if (!k->isFlying()) dropVelocity = k->mVelocity.y;
  }
  // 30 x t > 65 first at t = 66 frames of 1/30 s.
  EXPECT_EQ(flyingTicks, 67);
  const float floorY = 20.0f;
  // The speed is the gap between the wanted height and the present one, times 3. The wanted height
  // is the floor plus 90 plus the offset at 66/30 s, and the drop then takes a further 100 off.
  const float expected = (((k->getFallHeightOffset(66.0f / 30.0f) + 90.0f) + floorY) - k->mPosition.y) * 3.0f;
  EXPECT_NEAR(dropVelocity, expected - 100.0f, 1e-3f);
  EXPECT_TRUE(k->isFinishMotion());
}

TEST_F(KurageTest, PetrifiedWhileFallingItTakesOffFromTheGround) {
  KU::Obj* k = bag();
  step();
  k->mFsm->transit(k, ID::kFall, nullptr);
  k->onStoneStart();
  k->onStoneEnd();
  EXPECT_EQ(k->getCurrStateID(), ID::kTakeOff);
  EXPECT_FALSE(k->isFlying()) << "it climbs from the ground";
  // These three states already belong to the ground, so the end of the stone leaves them as they
  // are.
  for (int id : {ID::kLand, ID::kGround, ID::kGroundFlick}) {
    k->mFsm->transit(k, id, nullptr);
    k->onStoneEnd();
    EXPECT_EQ(k->getCurrStateID(), id);
  }
}

TEST_F(KurageTest, DeathThrowsOffEveryClingingTuffAtKey2AndKillsAtTheEnd) {
  KU::Obj* k = bag();
  step();
  k->parms()->mGeneral.mShakeOffRate.mValue = 0.0f;
  cling(k, 3);
  k->mLife = 0.0f;
  step();
  ASSERT_EQ(k->getCurrStateID(), ID::kDead);
  // Both loops share this counter. Key 2 of the dying motions is at frame 5 and key 3 at frame 10,
  // so the tuffs come off while the bag is alive and has not burst.
  int ticks = 0;
  while (k->mStuckCount > 0 && ticks++ < 10) step();
  EXPECT_EQ(k->mStuckCount, 0);
  EXPECT_TRUE(k->isAlive());
  EXPECT_EQ(k->mBombs, 0);
  while (k->isAlive() && ticks++ < 40) step();
  EXPECT_FALSE(k->isAlive());
  EXPECT_EQ(k->mBombs, 1);
  EXPECT_EQ(soundCount(k, KU::Se::kBurst), 1);
}

TEST_F(KurageTest, AStateWithoutAnEndEventStaysAndAnEndWithNoNextStateReplaysItsMotion) {
  KU::Obj* k = bag();
  step();
  cling(k, 2);
  k->proper().mGroundTime.mValue = 10.0f;
  k->mFsm->transit(k, ID::kGround, nullptr);
  // 280 frames of 1/30 s are about 9.3 s, short of the 10 s given as ground time.
  for (int i = 0; i < 280; ++i) step();
  EXPECT_EQ(k->getCurrStateID(), ID::kGround) << "never finished, never left";
  letGo(k);
  k->mStickTimer = 0.0f;
  // The floating motion ending while nothing was chosen plays again.
  k->mFsm->transit(k, ID::kWait, nullptr);
  // Moved to frame 8 so that a restart shows: the frame has to be back under 1 after the end
  // event.
  k->setMotionFrame(8.0f);
  endEvent(k, SysShape::KeyEvent::kAnimationEnd);
  k->mFsm->exec(k);
  EXPECT_EQ(k->getCurrStateID(), ID::kWait);
  EXPECT_LT(k->getMotionFrameInt(), 1.0f);
}

}  // namespace
