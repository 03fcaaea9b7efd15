// The PanModoki thieves as the game runs them: managers made by the
// factory, each thief with its nest, on the flat floor with a five-point
// route net and a path finder stand-in whose searches fail as often as a
// test says; pellets of the enemy tests' lists, moved as their move
// arbiter asks (the carrying's own simulation is not part of these runs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/MapMgr.h"
#include "Game/Nest.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Game/PanModoki.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/Route.h"
#include "Quarto/QKernel/QKRAram.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/AramMgr.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace PB = Game::PanModokiBase;
namespace ID = Game::PanModokiBase::StateID;

constexpr float kFloor = 20.0f;

// Both kinds of thief use this text. Carrying and pulling loop from frame 0 to 9, while the walk
// has no loop keys. The order of the lines has to match the lengths in motions_ and largeMotions_.
constexpr const char* kMotions =
    "9\n"
    "dead pd.bck 2 2 -1\n"
    "walk pw.bck -1\n"
    "carry pc.bck 0 0 9 1 -1\n"
    "pull pp.bck 0 0 9 1 -1\n"
    "appear pa.bck -1\n"
    "hide ph.bck 2 2 -1\n"
    "damage pg.bck -1\n"
    "carcass pk.bck -1\n"
    "wait pi.bck -1\n";

const std::vector<std::string> kJoints = {"root", "body", "kamu", "asiL", "asiR"};

// Searches found after `failures` checks answered "no path"; the path is
// the given way points, the flags of every start kept.
class FinderStandIn : public Game::Pathfinder {
 public:
  // Handles are the number of searches so far, so the first is 1 and 0 is never given out. The
  // flags and the start way point are kept for the tests to compare.
  std::uint32_t start(const Game::PathfindRequest& request) override {
    flags.push_back(request.mFlags);
    starts.push_back(request.mStart);
    return static_cast<std::uint32_t>(flags.size());
  }
  // The handle is ignored, so the answers depend on the order of the checks alone. With failures
  // at 1 the first check says no path and the second says found; a negative count is never used up
  // and fails for ever.
  std::uint8_t check(std::uint32_t) override {
    if (failures != 0) {
      if (failures > 0) --failures;
      return Game::PathfindContext::kNoPath;
    }
    return Game::PathfindContext::kFound;
  }
  // The nodes are linked by address inside the vector, so it gets its full size before the first
  // link is made. The caller's pointers last until the next call refills it. An empty path gives a
  // null first node and a length of 0.
  int makepath(std::uint32_t, Game::PathNode** first) override {
    nodes.assign(path.size(), Game::PathNode());
    for (std::size_t i = 0; i < path.size(); ++i) {
      nodes[i].mWpIndex = static_cast<std::int16_t>(path[i]);
      nodes[i].mNext = i + 1 < path.size() ? &nodes[i + 1] : nullptr;
    }
    *first = nodes.empty() ? nullptr : &nodes[0];
    return static_cast<int>(nodes.size());
  }
  void release(std::uint32_t) override { ++releases; }

  int failures = 0;  // -1: every check fails
  std::vector<int> path;
  std::vector<Game::PathNode> nodes;
  std::vector<std::uint8_t> flags;
  std::vector<int> starts;
  int releases = 0;
};

// The fixture owns the finder and lends it to the game through a global pointer, as it lends the
// route net to the map. Both have to be in place before a thief is born, since its birth looks up
// its home way point, and both are taken back in TearDown.
class PanModokiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"PanModoki", kJoints},
                  {"OoPanModoki", kJoints},
                  {"PanHouse", {"root"}},
                  {"JigumoHouse", {"root", "house"}}},
                 {{"JigumoHouse", "house_mat"}});
    // The ARAM heap has to exist before the nest's archive is put into it on the next line.
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    // The archive comes from the disc that insertModels filled, so this cannot move above that
    // call. A result of 0 would mean that it was not stored.
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/data/JigumoHouse/model.szs", false), 0u);
    // Home (0) at the origin, a line of three ahead (1 to 3) and a side
    // branch (4) off 1.
    const std::string text = test_support::route_text({{{0, kFloor, 0}, 10, {1}},
                                                       {{0, kFloor, 150}, 10, {0, 2, 4}},
                                                       {{0, kFloor, 300}, 10, {1, 3}},
                                                       {{0, kFloor, 450}, 10, {2}},
                                                       {{150, kFloor, 150}, 10, {1}}});
    // The stream reads out of the string's own memory, so the string has to live until the net is
    // read. The const_cast is there for the constructor's type, and the stream is used for reading
    // only.
    RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
    // The net is written as text, so the stream has to be switched before read.
    stream.setTextMode();
    // On the test's heap, which goes in one piece at the end.
    route_ = new Game::GameRouteMgr();
    route_->read(stream);
    flatMap()->mRouteMgr = route_;
    Game::pathfinder = &finder_;
  }
  void TearDown() override {
    // Thieves let go of their pellets before the pellet pools go.
    for (int type : {Game::PanModoki::kType, Game::OoPanModoki::kType}) {
      // A test may have made only one of the two kinds, and the manager of the other is then null;
      // the loop's condition covers that.
      Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type);
      for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
        if (mgr->getEnemy(i)->isStickTo()) mgr->getEnemy(i)->endStick();
      }
    }
    // The map and the global pointer must not keep what goes away with this test: the net with the
    // heap, the finder with the fixture. Both are cleared before the family's own teardown.
    if (Game::mapMgr != nullptr) Game::mapMgr->mRouteMgr = nullptr;
    Game::pathfinder = nullptr;
    FamilyTest::TearDown();
  }
  // The numbers of both kinds are added first, as allocateEnemys works from them in a single call.
  // The motions can be attached only after that, once the managers exist. The counts pass through
  // eight bits, so they must stay below 256.
  void makeThieves(int small, int large) {
    if (small > 0) general()->addEnemyNum(Game::PanModoki::kType, static_cast<std::uint8_t>(small), nullptr);
    if (large > 0) general()->addEnemyNum(Game::OoPanModoki::kType, static_cast<std::uint8_t>(large), nullptr);
    general()->allocateEnemys(0, -1);
    if (small > 0) animate(general()->getEnemyMgr(Game::PanModoki::kType), motions_);
    if (large > 0) animate(general()->getEnemyMgr(Game::OoPanModoki::kType), largeMotions_);
  }
  PB::Obj* thief(int type = Game::PanModoki::kType, const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    return static_cast<PB::Obj*>(bearAt(type, at));
  }
  // A pellet of the list's first config with these carrier counts, lying
  // on the floor (its centre half its height above it).
  Game::Pellet* pellet(int list, const Vector3f& at, int min, int max, float height = 10.0f) {
    // This is the list's own config and not a copy, so the counts and sizes written here stay in
    // it. A later call for the same list replaces them, and tests that need several values make
    // and kill one pellet at a time.
    Game::PelletConfig* config = Game::PelletList::getConfigList(list)->getConfig(0);
    config->mParms.mMin() = min;
    config->mParms.mMax() = max;
    config->mParms.mHeight() = height;
    config->mParms.mRadius() = 10.0f;
    Game::PelletInitArg arg;
    arg.mListKind = list;
    arg.mConfigIndex = 0;
    Game::Pellet* p = Game::pelletMgr->birth(arg);
    p->setPosition(at, false);
    // The matrix is built from the position, so it is renewed after each move by hand.
    p->updateTrMatrix();
    return p;
  }
  // Enters a state without the conditions the thief would have to meet on its own, which lets a
  // test start in the middle of its behaviour.
  static void go(PB::Obj* t, int id) { t->mFsm->transit(t, id, nullptr); }
  static void motionEnds(Game::EnemyBase* e, int type = SysShape::KeyEvent::kAnimationEnd) {
    e->mKeyEvent->mType = type;
    e->mKeyEvent->mPending = 1;
  }
  // One tick of the enemies, then every held pellet moved as its claim
  // asks.
  void step() {
    // The enemies go first, so a claim made in this tick moves its pellet in the same step.
    tick();
    Game::pelletMgr->forEach([&](Game::Pellet& p) {
      Vector3f v;
      // A pellet that nobody claims gives no direction and stays where it is.
      if (!p.mMoveArbiter.getDirection(v)) return;
      // Only the level part of the claimed velocity is applied, scaled by the tick's time, so a
      // dragged pellet keeps its height and is not lost for having drifted up or down.
      p.setPosition(p.mPosition + Vector3f(v.x, 0.0f, v.z) * sys->mDeltaTime, false);
      p.updateTrMatrix();
    });
  }

  Game::GameRouteMgr* route_ = nullptr;
  FinderStandIn finder_;
  MotionSet motions_{kMotions, {10, 20, 10, 10, 10, 10, 10, 10, 10}};
  MotionSet largeMotions_{kMotions, {10, 20, 10, 10, 10, 10, 10, 10, 10}};
};

TEST_F(PanModokiTest, ItComesUpWalksToAPelletDragsItHomeAlongThePathAndSinksIntoItsNestWithIt) {
  makeThieves(1, 0);
  // One failing check forces the thief through the wait and the second search before it gets the
  // path.
  finder_.failures = 1;
  // The pellet at z 280 lies next to way point 2 (z 300), so the way home runs over 2 and 1 to 0.
  finder_.path = {2, 1, 0};
  PB::Obj* t = thief();
  EXPECT_STREQ(general()->getEnemyMgr(Game::PanModoki::kType)->getName(), "パンモドキマネージャ");
  ASSERT_NE(t->mNest, nullptr);
  EXPECT_EQ(t->mNest->mPosition, t->mPosition) << "its nest is born where it is";
  EXPECT_EQ(t->getCurrStateID(), ID::kAppear);
  EXPECT_EQ(t->mHomeWayPoint, 0);
  Game::Pellet* p = pellet(0, Vector3f(0.0f, kFloor + 5.0f, 280.0f), 1, 2);
  std::vector<int> passed{t->getCurrStateID()};
  bool waitedForThePath = false;
  // The loop ends when the thief comes up a second time. The size of the list tells that from the
  // first appearing, with which the list begins. The 3000 ticks are just an upper bound.
  for (int i = 0; i < 3000; ++i) {
    step();
    if (passed.back() != t->getCurrStateID()) passed.push_back(t->getCurrStateID());
    if (t->getCurrStateID() == ID::kBack && t->getCurrAnimIndex() == PB::Motion::kWait) waitedForThePath = true;
    if (passed.size() > 1 && t->getCurrStateID() == ID::kAppear) break;
  }
  EXPECT_EQ(passed, (std::vector<int>{ID::kAppear, ID::kWalk, ID::kStick, ID::kBack, ID::kCarryEnd, ID::kHide,
                                      ID::kAppear}));
  EXPECT_TRUE(waitedForThePath) << "a failed search plays the wait motion";
  // Exactly two searches are expected, the second with the retry flags. A third entry would mean
  // that the thief searched again with a path already in hand.
  EXPECT_EQ(finder_.flags, (std::vector<std::uint8_t>{PB::kSearchFlags, PB::kRetryFlags}));
  EXPECT_FALSE(p->isAlive()) << "a number pellet is gone for good";
  // A number pellet is not kept among the stolen things, so the count stays at 0 even though the
  // theft succeeded.
  EXPECT_EQ(t->mStolenCount, 0);
  EXPECT_EQ(t->mLife, t->parms()->mGeneral.mLife());
  EXPECT_EQ(panics_.only(), "");
}

// It casts its shadow when the view pass does, never while it rests as
// stone or has shed its mass.
TEST_F(PanModokiTest, ItsShadowGoesWhileItRestsAsStoneOrHasShedItsMass) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  const std::uint8_t seen = 0x14;
  // The two lod values differ in bit 0x04 alone, and the shadow goes when that bit is missing. The
  // rows with a flag keep the full lod, so there the flag alone decides.
  const struct {
    std::uint32_t flag;
    std::uint8_t lod;
    bool shadow;
  } cases[] = {
      {0u, seen, true},
      {Game::EnemyFlagA::kRestingStone, seen, false},
      {Game::EnemyFlagA::kStatic, seen, false},
      {0u, 0x10, false},
  };
  for (const auto& c : cases) {
    // Both flags are cleared before the row's own is set, or the flag of one row would stay on for
    // the next.
    t->mFlagsA &= ~(Game::EnemyFlagA::kRestingStone | Game::EnemyFlagA::kStatic);
    t->mFlagsA |= c.flag;
    t->mLod = c.lod;
    EXPECT_EQ(t->needShadow(), c.shadow) << std::hex << c.flag << " lod " << int(c.lod);
  }
  t->mFlagsA &= ~Game::EnemyFlagA::kStatic;
  t->setZeroMass();
  EXPECT_FALSE(t->needShadow()) << "carrying with no mass";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PanModokiTest, ItsSearchTakesOnlyPelletsOfItsSizeLevelWithItAheadAndNotClaimedByStrongerCarriers) {
  makeThieves(1, 1);
  PB::Obj* small = thief();
  // The large thief stands 400 behind the small one, and each row's pellet is placed relative to
  // the thief it tests.
  PB::Obj* large = thief(Game::OoPanModoki::kType, Vector3f(0.0f, kFloor, -400.0f));
  // A search angle of 30 degrees (fp15).
  small->parms()->mGeneral.mSearchAngle.mValue = 30.0f;
  large->parms()->mGeneral.mSearchAngle.mValue = 30.0f;
  // The level is judged from the pellet's centre less half its height of 10. At 16 above the thief
  // that gives 16 - 5 = 11, which is too much, while at -4 it gives -9 and still passes. For the
  // angle, the row at -40 and 100 lies about 22 degrees off, inside the 30.
  const struct {
    const char* what;
    bool large;
    Vector3f at;  // from the thief, which faces +z
    int min, max;
    float claim;  // the tufflets' claim (0 none)
    int stolen;
    int list;
    bool found;
  } cases[] = {
      {"level, ahead", false, {0, 5, 100}, 1, 3, 0, 0, 0, true},
      {"centre 11 above", false, {0, 16, 100}, 1, 3, 0, 0, 0, false},
      {"centre 9 below", false, {0, -4, 100}, 1, 3, 0, 0, 0, true},
      {"centre 11 below", false, {0, -6, 100}, 1, 3, 0, 0, 0, false},
      {"beyond the search angle", false, {100, 5, 10}, 1, 3, 0, 0, 0, false},
      {"beyond the search angle on the left", false, {-100, 5, 10}, 1, 3, 0, 0, 0, false},
      {"inside the search angle, off the centre", false, {-40, 5, 100}, 1, 3, 0, 0, 0, true},
      {"min 4 for the small kind", false, {0, 5, 100}, 4, 8, 0, 0, 0, true},
      {"min 5 for the small kind", false, {0, 5, 100}, 5, 8, 0, 0, 0, false},
      {"min 5 for the large kind", true, {0, 5, 100}, 5, 8, 0, 0, 0, true},
      {"min 4 for the large kind", true, {0, 5, 100}, 4, 8, 0, 0, 0, false},
      {"claimed weaker than (1+3)/2", false, {0, 5, 100}, 1, 3, 1.5f, 0, 0, true},
      {"claimed as strong as (1+3)/2", false, {0, 5, 100}, 1, 3, 2.0f, 0, 0, false},
      {"a treasure with 14 stolen", false, {0, 5, 100}, 1, 3, 0, 14, 3, true},
      {"a treasure with 15 stolen", false, {0, 5, 100}, 1, 3, 0, 15, 3, false},
      {"a number with 15 stolen", false, {0, 5, 100}, 1, 3, 0, 15, 0, true},
  };
  for (const auto& c : cases) {
    PB::Obj* t = c.large ? large : small;
    t->mStolenCount = c.stolen;
    Game::Pellet* p = pellet(c.list, t->mPosition + c.at, c.min, c.max);
    // A claim is compared with the mean of the pellet's carrier counts, here (1 + 3) / 2 = 2: 1.5
    // leaves the pellet free to take, and 2.0 is already enough to keep the thief off.
    if (c.claim > 0.0f) p->mMoveArbiter.request(0, Vector3f(1.0f, 0.0f, 0.0f), c.claim);
    // Comparing with this very pellet, not just with null, makes sure that the thief did not find
    // something else.
    EXPECT_EQ(t->searchPellet() == p, c.found) << c.what;
    // The count was written without any pellets behind it, so it goes back to 0 before anything
    // could read the list by it.
    t->mStolenCount = 0;
    p->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Each of the ten states is tried with both kinds of thief and both tuffs, forty presses in all. A
// press that counts sends the thief into the damage state, so every try enters its state afresh.
TEST_F(PanModokiTest, OnlyWalkingDraggingPulledWaitingOrApproachingThievesArePressedAndTheLargeOnlyByBlack) {
  makeThieves(1, 1);
  PB::Obj* small = thief();
  PB::Obj* large = thief(Game::OoPanModoki::kType, Vector3f(300.0f, kFloor, 0.0f));
  Game::Tuff* red = tuff(Vector3f(0.0f, kFloor + 30.0f, 0.0f), 0);
  Game::Tuff* black = tuff(Vector3f(0.0f, kFloor + 30.0f, 0.0f), 3);
  const int states[] = {ID::kWalk, ID::kBack, ID::kPulled, ID::kWait, ID::kStick,
                        ID::kAppear, ID::kHide, ID::kDamage, ID::kSucked, ID::kCarryEnd};
  for (int id : states) {
    const bool pressable = id == ID::kWalk || id == ID::kBack || id == ID::kPulled || id == ID::kWait || id == ID::kStick;
    for (PB::Obj* t : {small, large}) {
      for (Game::Tuff* by : {red, black}) {
        // The approach has a pellet just beyond the mouth's reach.
        Game::Pellet* near = nullptr;
        if (id == ID::kStick) {
          // Two grab radii keep the pellet out of reach, so the thief stays in the approaching
          // state and does not take hold at once.
          near = pellet(0, t->mPosition + Vector3f(0.0f, 5.0f, 2.0f * t->mGrabRadius), 1, 2);
          t->mTargetCreature = near;
        }
        go(t, id);
        ASSERT_EQ(t->getCurrStateID(), id);
        // Life is refilled for each try, so damage from earlier presses cannot end the run early.
        t->mLife = 30.0f;
        // The small kind yields to either tuff, the large one only to the black, and both only in
        // the five states above.
        const bool expected = pressable && (t == small || by == black);
        EXPECT_EQ(t->pressCallback(by, 1.0f, nullptr), expected)
            << "state " << id << (t == small ? " small" : " large") << (by == black ? " black" : " red");
        if (expected) {
          EXPECT_EQ(t->getCurrStateID(), ID::kDamage);
        }
        // The pellet and the target go together, so the next state does not start with a target
        // that has been killed.
        if (near != nullptr) near->kill(nullptr);
        t->mTargetCreature = nullptr;
      }
    }
  }
  // The press damage is fp06; a sucked thief's landing is the container's
  // fp04 instead.
  go(small, ID::kWalk);
  small->mLife = 30.0f;
  small->proper().mPressDamage.mValue = 7.0f;
  small->proper().mContainerDamage.mValue = 11.0f;
  // A press only adds to the frame's damage, and applyDamage takes it off the life. The many
  // presses above may have left some there, so it is cleared first to make the sum exact: 30 - 7 =
  // 23.
  small->mDamageThisFrame = 0.0f;
  ASSERT_TRUE(small->pressCallback(black, 1.0f, nullptr));
  small->applyDamage();
  EXPECT_FLOAT_EQ(small->mLife, 23.0f);
  go(small, ID::kSucked);
  small->mDamageThisFrame = 0.0f;
  // The landing uses the container's damage and not the press damage: 23 - 11 = 12, where the
  // press value would have left 16.
  small->bounceCallback(nullptr);
  EXPECT_EQ(small->getCurrStateID(), ID::kDamage);
  small->applyDamage();
  EXPECT_FLOAT_EQ(small->mLife, 12.0f);
  // The goal's suck-finish lifts a pulled thief with the pellet; other
  // enemies ignore it.
  Game::Pellet* sucked = pellet(0, Vector3f(0.0f, kFloor, 0.0f), 1, 2);
  go(small, ID::kPulled);
  // The target is the very pellet the goal is sucking in. The thief drops it as it is lifted and
  // notes that it is bound for the container, which is what the checks below read.
  small->mTargetCreature = sucked;
  Game::InteractSuckFinish finish(sucked);
  EXPECT_TRUE(small->stimulate(finish));
  EXPECT_EQ(small->getCurrStateID(), ID::kSucked);
  EXPECT_EQ(small->mTargetCreature, nullptr);
  EXPECT_TRUE(small->mContainerHit);
  // The nest is an enemy too, so it stands for the kinds that turn this interaction down.
  EXPECT_FALSE(small->mNest->stimulate(finish));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PanModokiTest, DyingItFlingsItsTreasuresApartFromHomeAndALoneOneStraightUp) {
  // Two thieves, because each round bears a new one and each birth takes a nest of its own.
  makeThieves(2, 0);
  for (int count : {3, 1}) {
    PB::Obj* t = thief(Game::PanModoki::kType, Vector3f(40.0f, kFloor, 60.0f));
    std::vector<Game::Pellet*> treasures;
    for (int i = 0; i < count; ++i) {
      Game::Pellet* p = pellet(3, Vector3f(0.0f, kFloor, 0.0f), 1, 2);
      // The treasures are put straight into the thief's list, and the count after the loop has to
      // agree with the entries filled here.
      t->mStolenItems[i] = p;
      treasures.push_back(p);
    }
    t->mStolenCount = count;
    t->kill(nullptr);
    for (int i = 0; i < count; ++i) {
      Game::Pellet* p = treasures[i];
      EXPECT_TRUE(p->isAlive()) << count << " treasure " << i;
      // All of them start from the same point, 10 above the thief, wherever they lay before.
      EXPECT_EQ(p->mPosition, Vector3f(40.0f, kFloor + 10.0f, 60.0f));
      const Vector3f v = p->getVelocity();
      EXPECT_NEAR(v.y, 200.0f, 1e-3f);
      if (count == 1) {
        EXPECT_NEAR(v.x, 0.0f, 1e-3f);
        EXPECT_NEAR(v.z, 0.0f, 1e-3f);
      } else {
        // The directions divide the full circle evenly, beginning at +z. With three treasures they
        // are 0, 120 and 240 degrees: (0, 50), then about (43.3, -25) and (-43.3, -25) in x and z.
        // A lone treasure gets no sideways speed at all, not the first of these directions.
        const float a = static_cast<float>(i) * 6.2831855f / 3.0f;
        EXPECT_NEAR(v.x, 50.0f * std::sin(a), 0.1f) << i;
        EXPECT_NEAR(v.z, 50.0f * std::cos(a), 0.1f) << i;
      }
      p->kill(nullptr);
    }
    EXPECT_EQ(t->mTreasuresBack, count);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PanModokiTest, AThiefWhoseNestTheRouteCannotReachWaitsAndReplansForEver) {
  makeThieves(1, 0);
  finder_.failures = -1;
  PB::Obj* t = thief();
  Game::Pellet* p = pellet(0, Vector3f(0.0f, kFloor + 5.0f, 40.0f), 1, 2);
  // The pellet is near, so 400 ticks are ample for coming up, walking there and taking hold.
  for (int i = 0; i < 400 && t->getCurrStateID() != ID::kBack; ++i) step();
  ASSERT_EQ(t->getCurrStateID(), ID::kBack);
  for (int i = 0; i < 200; ++i) step();
  EXPECT_EQ(t->getCurrStateID(), ID::kBack);
  EXPECT_EQ(t->getCurrAnimIndex(), PB::Motion::kWait);
  // Over 200 ticks more than 100 searches are asked for, so a failed search is followed by a new
  // one without a long pause.
  EXPECT_GT(finder_.flags.size(), 100u) << "a new search each tick";
  EXPECT_EQ(finder_.flags.back(), PB::kRetryFlags);
  // The thief keeps its pellet all this time; the lack of a way home does not make it let go.
  EXPECT_EQ(t->mTargetCreature, p);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PanModokiTest, AWanderNeverPicksFromNoCandidatesAndAMissingServiceStopsAtItsLine) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  // Way point 3 has only the link back to 2: the wander goes back there;
  // with 2 closed it has no candidate and stays.
  t->mCurrentWayPoint = 3;
  t->mPreviousWayPoint = 2;
  // With way point 2 closed, the list of candidates is empty. A random pick from it would have
  // nothing to choose, so the thief must keep its way point and aim at that one again.
  route_->getWayPoint(2)->setOpen(false);
  t->chooseNextWayPoint(false);
  EXPECT_EQ(t->mCurrentWayPoint, 3);
  EXPECT_EQ(t->mMoveTarget, route_->getWayPoint(3)->mPosition);
  route_->getWayPoint(2)->setOpen(true);
  EXPECT_EQ(panics_.only(), "");

  // A net without way points is not the same as no net: the pointer is good, but every search for
  // something near comes back with nothing.
  auto* empty = new Game::GameRouteMgr();
  const struct {
    const char* what;
    int line;
    const char* message;
  } cases[] = {{"no path finder", 1708, "T2Assert"},
               {"no route", 1756, "T2Assert"},
               {"no way point near the thief", 1369, "T2Assert"},
               {"a current way point the net lacks", 993, "T2Assert"},
               {"no edge near the thief on its way home", 1810, ""}};
  // Each row takes away one thing, makes the call that needs it and puts it back, so the next row
  // starts from a working setup. The recorded stop lets the call return, which is why the
  // restoring line is reached.
  for (const auto& c : cases) {
    panics_.clear();
    if (c.line == 1708) {
      Game::pathfinder = nullptr;
      t->pollPath();
      Game::pathfinder = &finder_;
    } else if (c.line == 1756) {
      Game::mapMgr->mRouteMgr = nullptr;
      t->planPathHome(false);
      Game::mapMgr->mRouteMgr = route_;
    } else if (c.line == 993) {
      const std::int16_t keep = t->mCurrentWayPoint;
      // The net has way points 0 to 4, so 99 lies outside it.
      t->mCurrentWayPoint = 99;
      t->chooseNextWayPoint(false);
      t->mCurrentWayPoint = keep;
    } else if (c.line == 1810) {
      Game::mapMgr->mRouteMgr = empty;
      t->planPathHome(false);
      Game::mapMgr->mRouteMgr = route_;
    } else {
      Game::mapMgr->mRouteMgr = empty;
      t->initHomeWayPoint();
      Game::mapMgr->mRouteMgr = route_;
    }
    // The net reports an index it lacks first; the thief's own report
    // follows.
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    // The number of stops is checked as well as the place: two for the way point the net lacks,
    // one for the others, so a second failure further along would show.
    ASSERT_FALSE(stops.empty()) << c.what;
    EXPECT_EQ(stops.size(), c.line == 993 ? 2u : 1u) << c.what;
    EXPECT_EQ(stops.back().where(), "plugProjectDelvaneU/panModoki:" + std::to_string(c.line) + " " + c.message)
        << c.what;
  }
  panics_.clear();
}

// A thief born with no nest free stops the game, as one whose model lacks
// its body or bite joint (both looked up, each at its line).
TEST_F(PanModokiTest, ABirthWithoutANestOrAModelWithoutItsJointsStopsTheGameAtItsLine) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(panics_.only(), "");
  // Its one nest is taken by its first birth.
  t->birth(Vector3f(100.0f, kFloor, 0.0f), 0.0f);
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectDelvaneU/panModoki:89 T2Assert");
  panics_.clear();
  SysShape::Model* model = t->mModel;
  // Without a model both joint lookups fail. A recorded stop does not end the call, so one onInit
  // gives both lines, in the order in which the joints are looked up.
  t->mModel = nullptr;
  t->onInit(nullptr);
  // The model is put back before anything else can use the thief, the teardown included.
  t->mModel = model;
  std::vector<std::string> where;
  for (const auto& stop : panics_.stops()) where.push_back(stop.where());
  EXPECT_EQ(where, (std::vector<std::string>{"plugProjectDelvaneU/panModoki:137 T2Assert",
                                             "plugProjectDelvaneU/panModoki:140 T2Assert"}));
  panics_.clear();
}

// The large kind loads its model with its own flags and its shapes' texture
// matrices in mode 2; the small kind keeps the common loading.
TEST_F(PanModokiTest, TheLargeKindLoadsItsModelWithItsFlagsAndTextureMatricesInModeTwo) {
  makeThieves(1, 1);
  Q3DModelData* small = general()->getEnemyMgr(Game::PanModoki::kType)->mModelData;
  Q3DModelData* large = general()->getEnemyMgr(Game::OoPanModoki::kType)->mModelData;
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(small->getFlags() & 0x20u, 0u);
  // Comparing under the mask asks for all of these bits and leaves the other flags free.
  EXPECT_EQ(large->getFlags() & 0x240030u, 0x240030u);
  // A model without shapes would let the loop below pass without checking anything, so at least
  // one is required.
  ASSERT_GT(large->getShapeTable().getShapeNum(), 0);
  for (std::uint16_t i = 0; i < large->getShapeTable().getShapeNum(); ++i) {
    // The mode sits in the four bits under 0xF000, so mode 2 reads as 0x2000.
    EXPECT_EQ(large->getShapeTable().getShapeNodePointer(i)->getFlags() & 0xF000u, 0x2000u) << i;
  }
  EXPECT_NE(small->getShapeTable().getShapeNodePointer(0)->getFlags() & 0xF000u, 0x2000u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PanModokiTest, ADraggedPelletLiftedOrDroppedPast50IsLetGoAndDeathReleasesItAndTheClaim) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  // Coming up has to be over first, so the thief is in play before it is handed a pellet.
  for (int i = 0; i < 20 && t->getCurrStateID() == ID::kAppear; ++i) step();
  const struct {
    const char* what;
    float rise;  // of the pellet over the thief
    bool dies;
    bool lost;
  } cases[] = {
      {"49 above", 49.0f, false, false}, {"51 above", 51.0f, false, true},  {"49 below", -49.0f, false, false},
      {"51 below", -51.0f, false, true}, {"dead while dragging", 5.0f, true, true},
  };
  for (const auto& c : cases) {
    Game::Pellet* p = pellet(0, t->mPosition + Vector3f(0.0f, 5.0f, 25.0f), 1, 2);
    t->mTargetCreature = p;
    // The hold is set up by hand: target, stick slot and grab first, then the dragging state. The
    // claim on the pellet's movement follows, so that all of them are there to be released.
    ASSERT_TRUE(t->startStickSlot(p, PB::kHoldSlot)) << c.what;
    t->grabPellet();
    go(t, ID::kBack);
    ASSERT_TRUE(p->requestCarryVelocity(PB::kClaimant, Vector3f(1.0f, 0.0f, 0.0f), t->mCarryStrength));
    // The height is written directly so that only the gap to the thief changes; the stick and the
    // claim stay as they were. The limit of 50 holds both ways: a gap of 49 keeps the pellet and
    // 51 loses it.
    p->mPosition.y = t->mPosition.y + c.rise;
    if (c.dies) {
      t->mLife = 0.0f;
      // Running the state machine once is enough for a thief without life to die, and its death
      // must release the same things as a lost pellet.
      t->mFsm->exec(t);
      EXPECT_EQ(t->getCurrStateID(), ID::kDead) << c.what;
    } else {
      EXPECT_EQ(t->checkLostPellet(), c.lost) << c.what;
      EXPECT_EQ(t->getCurrStateID(), c.lost ? ID::kWait : ID::kBack) << c.what;
    }
    EXPECT_EQ(t->mTargetCreature == nullptr, c.lost) << c.what;
    EXPECT_EQ(t->isStickTo(), !c.lost) << c.what;
    EXPECT_EQ(p->mMoveArbiter.mOwner == PB::kClaimant, !c.lost) << c.what << ": the thieves' claim";
    // The thief lets go before its pellet is killed. In the rows where the pellet was kept, the
    // stick, the claim and the target are still there and have to be undone by hand.
    if (t->isStickTo()) t->endStick();
    p->mMoveArbiter.release(PB::kClaimant);
    t->mTargetCreature = nullptr;
    p->kill(nullptr);
    // A dead thief cannot be sent back to walking, so this has to be the last row.
    if (c.dies) break;
    go(t, ID::kWalk);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PanModokiTest, AWalkThatMakesLessThan10In60TicksEscapesFor120WithoutSearching) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  for (int i = 0; i < 20 && t->getCurrStateID() == ID::kAppear; ++i) step();
  ASSERT_EQ(t->getCurrStateID(), ID::kWalk);
  for (float moved : {9.0f, 11.0f}) {
    t->mEscapeTimer = 0;
    t->mStuckSampleCount = 0;
    t->mStuckSample = t->mPosition;
    const Vector3f start = t->mPosition;
    // Sixty steps fill the sample without judging it, so the timer is still 0 after them. The next
    // step compares the position with the sample.
    for (int i = 0; i < 60; ++i) t->walkStep();
    EXPECT_EQ(t->mEscapeTimer, 0) << moved;
    // The thief is placed at an exact distance from the sample, 9 or 11, just before the step that
    // measures it. That puts the limit of 10 between the two rounds.
    t->onSetPosition(start + Vector3f(moved, 0.0f, 0.0f));
    t->walkStep();
    EXPECT_EQ(t->mEscapeTimer, moved < 10.0f ? 120 : 0) << moved;
    EXPECT_EQ(t->mStuckSampleCount, 0) << moved;
    t->onSetPosition(start);
  }
  // Escaping, a pellet ahead is not looked for.
  t->mEscapeTimer = 50;
  Game::Pellet* p = pellet(0, t->mPosition + Vector3f(0.0f, 5.0f, 60.0f), 1, 2);
  t->mTargetCreature = nullptr;
  t->walkStep();
  EXPECT_EQ(t->mTargetCreature, nullptr);
  t->mEscapeTimer = 0;
  t->walkStep();
  EXPECT_EQ(t->mTargetCreature, p);
  t->mTargetCreature = nullptr;
  p->kill(nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// Reaching a pellet on its walk, the thief turns to it and still picks
// its next way point: from home (0) the only link leads to 1.
TEST_F(PanModokiTest, AWalkThatReachesAPelletTurnsToItAndStillPicksTheNextWayPoint) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  for (int i = 0; i < 20 && t->getCurrStateID() == ID::kAppear; ++i) step();
  ASSERT_EQ(t->getCurrStateID(), ID::kWalk);
  t->mCurrentWayPoint = t->mPreviousWayPoint = 0;
  Game::Pellet* p = pellet(0, t->mPosition + Vector3f(0.0f, 5.0f, 20.0f), 1, 2);
  // The target and the point to walk to are set as a search would leave them, with the pellet
  // close enough to be reached in one tick.
  t->mTargetCreature = p;
  t->mMoveTarget = p->getPosition();
  step();
  EXPECT_EQ(t->getCurrStateID(), ID::kStick);
  EXPECT_EQ(t->mCurrentWayPoint, 1);
  EXPECT_EQ(t->mPreviousWayPoint, 0);
  // The point to walk to already belongs to the route again while the thief turns to the pellet,
  // so a later walk goes on from way point 1.
  EXPECT_EQ(t->mMoveTarget, route_->getWayPoint(1)->mPosition);
  EXPECT_EQ(panics_.only(), "");
}

// A turn held at its limit turns by exactly the limit in degrees times
// 0.0055555557 times pi, to the bit: the facing feeds the simulation.
TEST_F(PanModokiTest, ATurnHeldAtItsLimitTurnsByTheDegreesAsTheFamiliesConvertThem) {
  makeThieves(1, 0);
  PB::Obj* t = thief();
  // The goal lies 90 degrees to the side, far more than either limit, so the limit alone sets the
  // size of the turn.
  for (float limit : {1.0f, 10.0f}) {
    t->mFaceDir = 0.0f;
    t->turnToFace(t->mPosition + Vector3f(100.0f, 0.0f, 0.0f), 1.0f, limit);
    // The comparison is exact on purpose. The two constants are multiplied first and the limit
    // after them; another order could round differently in the last bit.
    EXPECT_EQ(t->mFaceDir, limit * (0.0055555557f * 3.1415927f)) << limit;
    EXPECT_EQ(t->mRotation.y, t->mFaceDir) << limit;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
