// The general enemy manager and the manager base: counting, the heap by
// game mode, the factory, birth routing and pools, kills, the movie
// filter, and what the loading chain reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/GenObjects.h"
#include "Game/PlayData.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSSystem/TSGame.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

using enemy_test::EnemyTest;
using Game::GeneralEnemyMgr;

// Checks the enemy pools by driving them as a stage does: addEnemyNum records counts per type,
// allocateEnemys turns them into managers on a heap of their own, births take objects from those
// pools, the frame passes run over the living, and kills or releaseHeap end it. The order matters,
// since counts, probe settings and game mode are read when the managers are made. Tests share the
// fixture's general(), the probe's settings and call log, and globals such as Game::gameSystem and
// Game::playData. Reports gather in panics_, so a test that expects one clears the messages before
// its next check.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Each case replays addEnemyNum calls on a new manager and then reads the counts with kinds
// included. The pellet rules look at the generator, so the same type and count can give different
// companions.
TEST_F(EnemyTest, CountsAddCompanionsAndTheRulesOfTheirKinds) {
  // One addEnemyNum call. The default pellet size of 1 is the small one; the same red pellet at
  // size 5 brings no companions.
  struct Step {
    int type;
    std::uint8_t count;
    int pelletColour;  // -1: no generator
    std::uint8_t pelletSize = 1;
  };
  // A top-up adds its whole amount when the count is below the limit, and does not fill up to it.
  // Nine rocks are under 10, so a queen adds 10 and gives 19; the second of two queens finds 10
  // and adds none. Each type 37 also brings ten of type 68: nine first give 90, the dango mushi's
  // ten more give 100, and the sum is 190.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<int, int>> counts;  // type, count with kinds
  } cases[] = {
      {"one queen", {{30, 1, -1}}, {{30, 1}, {31, 50}, {19, 10}}},
      {"two queens: rocks only top up to 10", {{30, 1, -1}, {30, 1, -1}}, {{30, 2}, {31, 100}, {19, 10}}},
      {"nine rocks: a queen tops them up", {{19, 9, -1}, {30, 1, -1}}, {{19, 19}}},
      {"a dango mushi", {{94, 1, -1}}, {{37, 10}, {68, 100}, {19, 30}}},
      {"nine eggs and 29 rocks: a dango mushi tops both up", {{37, 9, -1}, {19, 29, -1}, {94, 1, -1}},
       {{37, 19}, {68, 190}, {19, 59}}},
      {"ten eggs and 30 rocks: a dango mushi adds none", {{37, 10, -1}, {19, 30, -1}, {94, 1, -1}},
       {{37, 10}, {68, 100}, {19, 30}}},
      {"an electric gate takes two objects", {{22, 3, -1}}, {{22, 6}}},
      {"dandelion with a small red pellet", {{46, 2, 0}}, {{46, 2}, {77, 10}}},
      {"dandelion with another pellet", {{46, 2, 1}}, {{77, 0}}},
      {"dandelion with a red pellet of size 5", {{46, 2, 0, 5}}, {{77, 0}}},
      {"large ooinu with a small red pellet", {{50, 2, 0}}, {{50, 2}, {77, 10}}},
      {"large ooinu with another pellet", {{50, 2, 2}}, {{77, 0}}},
      {"margaret with a small red pellet", {{87, 2, 0}}, {{87, 2}, {77, 10}}},
      {"margaret with another pellet", {{87, 2, 2}}, {{77, 0}}},
      {"dandelion without a generator", {{46, 2, -1}}, {{77, 0}}},
      {"coloured poms and poms", {{3, 3, -1}, {82, 2, -1}}, {{82, 5}, {3, 3}}},
      {"a stone counts with its rock", {{74, 4, -1}, {19, 1, -1}}, {{19, 5}, {74, 4}}},
      {"type -1 is ignored", {{-1, 9, -1}}, {{82, 0}}},
      {"a count of 256 or more stays 255", {{1, 200, -1}, {1, 100, -1}}, {{1, 255}}},
      {"a kind sum of 256 or more stays 255", {{3, 200, -1}, {4, 100, -1}}, {{82, 255}, {3, 200}}},
  };
  for (const auto& c : cases) {
    // A new manager for each case, because counts add up over calls and would carry into the next
    // case.
    GeneralEnemyMgr counts;
    for (const Step& step : c.steps) {
      Game::GenObjectEnemy generator;
      // The colour 3 for a step without a generator is never read, since addEnemyNum then gets a
      // null pointer. It only keeps -1 from being cast to 255.
      generator.mPelletInfo.mColour = static_cast<std::uint8_t>(step.pelletColour < 0 ? 3 : step.pelletColour);
      generator.mPelletInfo.mSize = step.pelletSize;
      counts.addEnemyNum(step.type, step.count, step.pelletColour < 0 ? nullptr : &generator);
    }
    // The true argument adds the types that share a manager: 3 of type 3 and 2 of type 82 read as
    // 5 under 82, while type 3 still reads 3. The sum is held at 255 too, without changing the
    // entries: 200 and 100 read as 255 under 82, and type 3 stays 200.
    for (const auto& [type, count] : c.counts) EXPECT_EQ(counts.getEnemyNum(type, true), count) << c.name << " " << type;
  }
  GeneralEnemyMgr plain;
  plain.addEnemyNum(3, 3, nullptr);
  EXPECT_EQ(plain.getEnemyNum(82, false), 0) << "without kinds: the entry alone";
  EXPECT_EQ(plain.mCountSaturated, 0);
  // 255 is kept as it is; only a count past it is cut (and reported once).
  GeneralEnemyMgr full;
  // 200 + 55 lands exactly on 255, the highest value a count keeps, so the cut counter must not
  // move.
  full.addEnemyNum(1, 200, nullptr);
  full.addEnemyNum(1, 55, nullptr);
  EXPECT_EQ(full.getEnemyNum(1, false), 255);
  EXPECT_EQ(full.mCountSaturated, 0) << "255 is no cut";
  // Capture begins just before the one call that passes 255, so the text compared is that call's
  // report alone. It has to be ended before another capture starts, as gtest allows one at a time.
  testing::internal::CaptureStdout();
  full.addEnemyNum(1, 1, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "enemy count of type 1 cut to 255\n");
  EXPECT_EQ(full.mCountSaturated, 1);
}

// A size of -1 asks for the one that belongs to the game mode, and any other value tested comes
// back as given. The second half allocates in versus mode and follows the heap from creation to
// release.
TEST_F(EnemyTest, TheHeapSizeFollowsTheGameModeUnlessOneIsGiven) {
  // This has to come before makeGameSystem, because it covers the fallback used while no game
  // system exists.
  EXPECT_EQ(GeneralEnemyMgr::heapSizeFor(-1), 2099200) << "no game system";
  makeGameSystem();
  const struct {
    std::uint32_t mode;
    int size;
  } cases[] = {{Game::kModeStory, 2099200},        {Game::kModeVersus, 1843200}, {Game::kModeChallenge1P, 1536000},
               {Game::kModeChallenge2P, 1536000}, {Game::kModePictureBook, 2099200}};
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    EXPECT_EQ(GeneralEnemyMgr::heapSizeFor(-1), c.size) << c.mode;
    // Zero is a given size like any other and does not mean "choose by mode".
    EXPECT_EQ(GeneralEnemyMgr::heapSizeFor(0), 0);
    EXPECT_EQ(GeneralEnemyMgr::heapSizeFor(1024000), 1024000);
  }
  // The mode is set before makeProbes because the heap size is worked out during allocation.
  // Versus also differs from the size used without a game system, so a manager that ignored the
  // mode would fail here.
  Game::gameSystem->mMode = Game::kModeVersus;
  QKRHeap* current = QKRHeap::getCurrentHeap();
  const std::uint32_t before = current->getFreeSize();
  makeProbes(3);
  EXPECT_EQ(general()->mHeapSize, 1843200);
  ASSERT_NE(general()->mHeap, nullptr);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), current) << "the previous heap is current again";
  // Strictly less than before - 1843200 + 1 means at most before - 1843200, so the whole enemy
  // heap must have come out of the current heap.
  EXPECT_LT(current->getFreeSize(), before - 1843200u + 1);
  // One enemy is alive when the heap is released, so the release is also tried with an object in
  // use.
  bear();
  // releaseHeap empties the heap and drops the managers but does not destroy the heap. The
  // returned pointer is still the one in mHeap, and the caller may go on to use or destroy it.
  QKRHeap* heap = general()->releaseHeap();
  EXPECT_EQ(heap, general()->mHeap);
  EXPECT_EQ(general()->getEnemyMgr(1), nullptr);
  EXPECT_EQ(general()->mMgrNodes.getChild(), nullptr);
  EXPECT_EQ(general()->getChild(), nullptr);
  EXPECT_GE(heap->getFreeSize(), 1843200u) << "freed in one piece";
  EXPECT_EQ(general()->getEnemyNum(1, false), 3) << "the counts stay";
  EXPECT_EQ(panics_.only(), "");
}

// A family whose objects the enemy heap cannot hold keeps in use what the
// heap held, with one report line; the family after it finds no room and
// makes no object, with one line too. Nothing stops, and the heap's
// overflow goes with the heap. A heap that holds them all reports nothing.
TEST_F(EnemyTest, AFamilyTheEnemyHeapCannotHoldKeepsWhatItHeldAndTheNextHasNone) {
  Probe::install<1>();
  Probe::install<44>();
  QKRHeap* current = QKRHeap::getCurrentHeap();
  // The first size holds all 203 objects and the second cannot hold the 200 of type 1. Both passes
  // run the same steps, so only the room differs.
  for (const int heapSize : {2099200, 100000}) {
    SCOPED_TRACE(heapSize);
    GeneralEnemyMgr& g = *general();
    // Measured before anything is allocated, so that the end of the pass can show every byte was
    // given back to the parent heap.
    const std::uint32_t before = current->getFreeSize();
    g.addEnemyNum(1, 200, nullptr);
    g.addEnemyNum(44, 3, nullptr);
    testing::internal::CaptureStdout();
    g.allocateEnemys(0, heapSize);
    const std::string reports = testing::internal::GetCapturedStdout();
    EXPECT_EQ(QKRHeap::getCurrentHeap(), current);
    Game::EnemyMgrBase* kovodizo = g.getEnemyMgr(1);
    ASSERT_NE(kovodizo, nullptr);
    int born = 0;
    // Births run until the pool gives null. The argument is renewed each time because a birth
    // writes the type into it. The number born must equal getMaxObjects, which after a cut is what
    // the heap held and not the 200 asked for.
    for (Game::EnemyBirthArg arg; g.birth(1, arg) != nullptr; arg = Game::EnemyBirthArg()) ++born;
    EXPECT_EQ(born, kovodizo->getMaxObjects()) << "as many births as objects in use";
    if (heapSize > 1000000) {
      EXPECT_EQ(reports, "");
      EXPECT_EQ(born, 200);
      ASSERT_NE(g.getEnemyMgr(44), nullptr);
      EXPECT_EQ(g.getEnemyMgr(44)->getMaxObjects(), 3);
    } else {
      // The exact number held depends on the object size, so it is only bounded here. The expected
      // report is then built from born: if 60 fit, it must read 60 of the 200 and 140 cut.
      EXPECT_GT(born, 0);
      EXPECT_LT(born, 200);
      EXPECT_EQ(reports, "Enemy heap: it holds " + std::to_string(born) + " of the 200 Kovodizo (type 1); " +
                             std::to_string(200 - born) +
                             " are cut\nEnemy heap: no room is left for the 3 BlueKovodizo (type 44); all 3 are cut\n");
      EXPECT_EQ(g.getEnemyMgr(44), nullptr);
    }
    g.killAllEnemies();
    QKRHeap* heap = g.releaseHeap();
    ASSERT_NE(heap, nullptr);
    // Destroying the heap is the caller's step after releaseHeap. Without it the memory would
    // still be missing from the parent heap, and the comparison with before would fail.
    heap->destroy();
    EXPECT_EQ(current->getFreeSize(), before) << "the heap and its overflow are gone";
    // Both pointers are cleared so that the next pass starts with a new manager and counts of
    // zero; the 200 of this pass would otherwise be added to.
    delete general_;
    general_ = nullptr;
    Game::generalEnemyMgr = nullptr;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyTest, TheFactoryMakesAManagerPerCountedTypeWithAConstructorAndBirthsRouteByManagerType) {
  // The probe's objects take these two kinds in turn. This must be set before allocateEnemys makes
  // the objects.
  Probe::config().mKinds[82] = {3, 7};
  Probe::install<1>();
  Probe::install<82>();
  // A counted type whose row has no constructor.
  Game::GeneralEnemyMgr::setCreator(53, nullptr);
  Game::GeneralEnemyMgr& g = *general();
  // Type 3 has no manager of its own, so its count goes to the manager of type 82: 3 + 2 gives the
  // five objects checked below.
  g.addEnemyNum(3, 3, nullptr);
  g.addEnemyNum(82, 2, nullptr);
  g.addEnemyNum(1, 2, nullptr);
  g.addEnemyNum(53, 4, nullptr);  // no constructor: no manager
  g.allocateEnemys(0, -1);
  ASSERT_NE(g.getEnemyMgr(82), nullptr);
  EXPECT_EQ(g.getEnemyMgr(82)->getMaxObjects(), 5);
  EXPECT_EQ(g.getEnemyMgr(1)->getMaxObjects(), 2);
  EXPECT_EQ(g.getEnemyMgr(53), nullptr);
  EXPECT_EQ(g.getEnemyMgr(3), nullptr) << "a kind without its own manager";
  std::vector<std::string> nodes;
  for (CNode* n = g.mMgrNodes.getChild(); n != nullptr; n = n->getNext()) nodes.emplace_back(n->getName());
  // Type 1 was counted last but its node comes first, so the order of the addEnemyNum calls has no
  // effect on the managers' order.
  EXPECT_EQ(nodes, (std::vector<std::string>{"Kovodizo", "Pom"})) << "in table row order";
  EXPECT_EQ(g.getChildCount(), 2) << "the managers' own nodes";

  Game::EnemyBirthArg arg;
  // Type 7 was never counted itself. The birth is routed to the manager of type 82, which owns a
  // kind-7 object, and the enemy reports its kind and not the manager's type.
  Game::EnemyBase* white = g.birth(7, arg);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(arg.mTypeID, 7);
  EXPECT_EQ(white->getEnemyTypeID(), 7);
  EXPECT_EQ(white->mMgr, g.getEnemyMgr(82));
  Game::EnemyBirthArg none;
  // When no manager serves the type, the birth gives null before the argument is written, so the
  // caller can still use it for another type.
  EXPECT_EQ(g.birth(53, none), nullptr);
  EXPECT_EQ(none.mTypeID, -1) << "the argument is untouched";
  for (int type : {39, 64, 102, 120, -5}) EXPECT_EQ(g.birth(type, none), nullptr) << type;
  Game::EnemyBirthArg named;
  // The name is first resolved to a type, here 3, and the birth then takes the same route through
  // the manager of type 82.
  Game::EnemyBase* blue = g.birthByName("bluepom", named);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->getEnemyTypeID(), 3);
}

// These two families have a fixed pool size that replaces the count in both directions. One type
// 94 counts 100 of type 68, yet its manager gets 30 objects in a cave; a single type 77 gets 25.
TEST_F(EnemyTest, TheTamagoMushiAndShijimiChouManagersHaveThirtyAndTwentyFiveObjectsInCavesAndTenAbove) {
  Probe::install<68>();
  Probe::install<77>();
  makeGameSystem();
  // The type counted, the manager's type, in a cave, its objects.
  const struct {
    int counted, type, inCave, objects;
  } cases[] = {{94, 68, 1, 30}, {94, 68, 0, 10}, {77, 77, 1, 25}, {77, 77, 0, 10}};
  for (const auto& [counted, type, inCave, objects] : cases) {
    // The cave flag is read while the pools are made, so it must be set before allocateEnemys.
    Game::gameSystem->mIsInCave = static_cast<std::uint8_t>(inCave);
    GeneralEnemyMgr& g = *general();
    g.addEnemyNum(counted, 1, nullptr);
    g.allocateEnemys(0, -1);
    ASSERT_NE(g.getEnemyMgr(type), nullptr);
    EXPECT_EQ(g.getEnemyMgr(type)->getMaxObjects(), objects) << type << " in cave " << inCave;
    g.releaseHeap();
    // The manager is replaced after each case so that its counts do not reach the next one.
    delete general_;
    general_ = nullptr;
  }
}

// Follows one pool of five through filling, a kill with rebirth, kills of a dead enemy and
// killAll, with mNumObjects as the running count of the living.
TEST_F(EnemyTest, APoolBirthsUntilFullTakesOnlyItsKindAndKillsFreeObjects) {
  Probe::Mgr* mgr = makeProbes(5);
  std::vector<Game::EnemyBase*> born;
  for (int i = 0; i < 5; ++i) born.push_back(bear());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(born[i], mgr->getEnemy(i)) << "the first free object";
  EXPECT_EQ(bear(), nullptr) << "the sixth";
  EXPECT_EQ(mgr->mNumObjects, 5);
  // Slot 2 is the only free object after this kill, so the next birth has to find it in the middle
  // of a full pool.
  born[2]->kill(nullptr);
  EXPECT_EQ(mgr->mNumObjects, 4);
  EXPECT_EQ(bear(), born[2]) << "the freed object is born again";

  Game::EnemyBirthArg own;
  // The pool is full again at this point, so the type is written back even though no object is
  // free. That differs from a birth through the general manager for a type without a manager,
  // which leaves -1.
  mgr->birth(own);
  EXPECT_EQ(own.mTypeID, 1) << "-1 is written back as the manager's type";

  // A second kill reports the dead enemy with its family state.
  born[4]->kill(nullptr);
  // The report names the family, the creature id and the current state. The enemy is already dead,
  // so it must not be counted out a second time.
  born[4]->kill(nullptr);
  EXPECT_EQ(panics_.only(), "kill dead enemy. Kovodizo 4\n state:a");
  panics_.messages().clear();
  // Without a current state the report has to print -1 instead of asking a null state for its
  // name. The kill goes to the manager directly this time.
  born[4]->mCurrentState = nullptr;
  mgr->kill(born[4]);
  EXPECT_EQ(panics_.only(), "kill dead enemy. Kovodizo 4\n state:-1");
  panics_.messages().clear();

  Game::EnemyKillArg arg(GeneralEnemyMgr::kKillAllOptions);
  mgr->killAll(&arg);
  // The two refused kills must not have lowered the count: five less one real kill leaves four,
  // and killing those four gives 0.
  EXPECT_EQ(mgr->mNumObjects, 0);
  EXPECT_EQ(mgr->getStart(), mgr->getEnd()) << "nothing left to iterate";
  EXPECT_EQ(panics_.only(), "") << "mNumObjects is zero";
}

TEST_F(EnemyTest, ABirthNeverTakesAnotherKindsObjectAndTheContainerIteratesTheLiving) {
  // With four objects the kinds run 3, 7, 3, 7, so the slots of kind 3 are 0 and 2, and those of
  // kind 7 are 1 and 3.
  Probe::config().mKinds[82] = {3, 7};
  Probe::install<82>();
  general()->addEnemyNum(82, 4, nullptr);
  general()->allocateEnemys(0, -1);
  Game::EnemyMgrBase* pom = general()->getEnemyMgr(82);
  EXPECT_NE(bear(0, {}, 3), nullptr);
  EXPECT_NE(bear(0, {}, 3), nullptr);
  // A pool can refuse a birth while objects are free: the kind is fixed when the object is made,
  // and a birth must match it.
  EXPECT_EQ(bear(0, {}, 3), nullptr) << "two kind-7 objects are still free";
  EXPECT_EQ(bear(0, {}, 7), pom->getEnemy(1));
  std::vector<int> living;
  Iterator<Game::EnemyBase> it(pom);
  // Slots 0 and 2 went to kind 3 and slot 1 to kind 7. The iterator goes by slot and not by order
  // of birth, and it skips slot 3, which was never born.
  for (it.first(); !it.isDone(); it.next()) living.push_back((*it)->mCreatureID);
  EXPECT_EQ(living, (std::vector<int>{0, 1, 2}));
  general()->killAllEnemies();
  // first() must run again after the kills, since it is what looks for the first living object.
  it.first();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(panics_.only(), "");
}

// The first probe is marked as an actor and the second is not. During the movie the second may
// only get the two view passes, and both lose their effects until the movie ends.
TEST_F(EnemyTest, TheMovieFilterLeavesOnlyActorsMovingButEveryoneIsViewed) {
  Probe::config().mNoCulling = true;
  makeProbes(2);
  // The log starts each line with the creature id, so the actor's lines begin with "0:" and the
  // extra's with "1:".
  Game::EnemyBase* actor = bear();
  Game::EnemyBase* extra = bear();
  actor->mFlags |= Game::Creature::kInMovie;
  // An effect node of the enemies' list that tells its calls.
  struct Node : Game::EnemyEffectNodeBase {
    // Called when the effects resume, so mActive follows whether the node would be showing. It
    // starts at 1, as for a running effect.
    void create(Game::EnemyBase*) override { mActive = 1; }
    void fade(Game::EnemyBase*) override { mActive = 0; }
    void forceKill(Game::EnemyBase*) override { mActive = 0; }
    int mActive = 1;
  } actorNode, extraNode;
  actor->mEffectNodes.add(&actorNode);
  extra->mEffectNodes.add(&extraNode);
  // The argument runs against its name: false starts the movie and sets the filter, true ends it
  // and clears the filter. Effects are suspended for the actor as well.
  general()->setMovieMode(false);
  EXPECT_EQ(actorNode.mActive, 0) << "effects suspended";
  // Cleared after the switch so that only calls from the passes below are counted.
  Probe::log().clear();
  GeneralEnemyMgr& g = *general();
  Graphics graphics;
  g.doAnimation();
  g.doEntry();
  g.doSetView(0);
  g.doViewCalc();
  g.doSimulation(1.0f / 60.0f);
  g.doDirectDraw(graphics);
  std::vector<std::string> ofExtra;
  for (const std::string& line : Probe::log()) {
    // rfind with position 0 is a test for a prefix. The colon belongs to it, so id 1 does not
    // match id 10.
    if (line.rfind("1:", 0) == 0) ofExtra.push_back(line);
  }
  EXPECT_EQ(ofExtra, (std::vector<std::string>{"1:doSetView", "1:doViewCalc"}));
  EXPECT_EQ(std::count(Probe::log().begin(), Probe::log().end(), "0:doDirectDraw"), 1);
  general()->setMovieMode(true);
  EXPECT_EQ(g.mMovieFilter, 0);
  EXPECT_EQ(extraNode.mActive, 1) << "effects resumed";
  // The nodes are locals of this test while the enemies outlive it, so they must leave the lists
  // before they go out of scope.
  actorNode.remove();
  extraNode.remove();
}

// A probe family on the always-movie-actor manager (as the plants are).
class ActorProbeMgr : public Game::EnemyMgrBaseAlwaysMovieActor {
 public:
  // Passes the object count and model type on to the base, and adds only the name.
  ActorProbeMgr(int objects, std::uint8_t modelType) : Game::EnemyMgrBaseAlwaysMovieActor(objects, modelType) {
    setName("プローブマネージャ");
  }
  void doAlloc(int count) override {
    // At least one object is made even for a count of zero, so mObjs always points to a real
    // array. The kind is then set for the counted ones alone.
    mObjs = new Probe::Obj[count > 0 ? count : 1];
    for (int i = 0; i < count; ++i) mObjs[i].mKind = kType;
  }
  Game::EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  int getEnemyTypeID() override { return kType; }
  // init takes the new parameter block, so each manager made here has its own.
  void createParms() override { init(new Probe::Parms()); }
  // Left empty so that allocation does not look for a model archive for this family.
  void loadModelData() override {}
  // Has the form setCreator expects; the general manager calls it with the object count and model
  // type when the type is counted.
  static Game::EnemyMgrBase* create(int objects, std::uint8_t modelType) {
    return new ActorProbeMgr(objects, modelType);
  }
  static constexpr int kType = 47;
  // Filled by doAlloc, which must run before doGetEnemy, as that indexes the array without a
  // check.
  Probe::Obj* mObjs = nullptr;
};

// Puts a plain manager and an always-movie-actor manager side by side in one movie. None of the
// enemies has the movie flag, so any difference in their passes comes from the manager.
TEST_F(EnemyTest, AnAlwaysMovieActorManagerKeepsItsObjectsLivingThroughAMovie) {
  Probe::config().mNoCulling = true;
  Probe::install<1>();
  GeneralEnemyMgr::setCreator(ActorProbeMgr::kType, &ActorProbeMgr::create);
  general()->addEnemyNum(1, 1, nullptr);
  general()->addEnemyNum(ActorProbeMgr::kType, 2, nullptr);
  general()->allocateEnemys(0, -1);
  Game::EnemyMgrBase* plainMgr = general()->getEnemyMgr(1);
  Game::EnemyMgrBase* actorMgr = general()->getEnemyMgr(ActorProbeMgr::kType);
  ASSERT_NE(plainMgr, nullptr);
  ASSERT_NE(actorMgr, nullptr);
  EXPECT_FALSE(plainMgr->isAlwaysMovieActor());
  EXPECT_TRUE(actorMgr->isAlwaysMovieActor());
  Game::EnemyBase* plain = bear(0, Vector3f(0.0f, 0.0f, 0.0f), 1);
  Game::EnemyBase* plant = bear(0, Vector3f(10.0f, 0.0f, 0.0f), ActorProbeMgr::kType);
  Game::EnemyBase* carcass = bear(0, Vector3f(20.0f, 0.0f, 0.0f), ActorProbeMgr::kType);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plant, nullptr);
  ASSERT_NE(carcass, nullptr);
  // Ids apart in the log (each manager counts its own from 0).
  plain->mCreatureID = 10;
  // Without new ids the plain enemy and the plant would both log as "0:", since they come from
  // different managers.
  plant->mCreatureID = 11;
  carcass->mCreatureID = 12;
  // Carried home as a pellet (any creature stands in for it).
  carcass->mPellet = plain;
  general()->setMovieMode(false);
  // If the filter bit were off, every enemy would get every pass and the comparison would prove
  // nothing, so the test stops here.
  ASSERT_NE(general()->mMovieFilter & 1, 0);
  Probe::log().clear();
  Graphics graphics;
  GeneralEnemyMgr& g = *general();
  g.doAnimation();
  g.doEntry();
  g.doSetView(0);
  g.doViewCalc();
  g.doSimulation(1.0f / 60.0f);
  g.doDirectDraw(graphics);
  // Seven names for the six passes called: doAnimation also runs the enemy's update first, so both
  // show up in the log in this order.
  const std::vector<std::string> lives = {"update", "doAnimation", "doEntry", "doSetView", "doViewCalc",
                                          "doSimulation", "doDirectDraw"};
  // The manager passes an enemy got, in order (not what they call).
  const auto of = [&lives](Game::EnemyBase* enemy) {
    const std::string prefix = std::to_string(enemy->mCreatureID) + ":";
    std::vector<std::string> calls;
    for (const std::string& line : Probe::log()) {
      if (line.rfind(prefix, 0) != 0) continue;
      const std::string call = line.substr(prefix.size());
      // The probe logs other calls as well, made from inside a pass. Only names in the list are
      // kept, so the order of the passes can be compared as a whole.
      if (std::find(lives.begin(), lives.end(), call) != lives.end()) calls.push_back(call);
    }
    return calls;
  };
  EXPECT_EQ(of(plant), lives);
  std::vector<std::string> carried = lives;
  // The carcass differs from the plant only in its set mPellet, and that takes away the simulation
  // pass while every other pass remains.
  carried.erase(std::find(carried.begin(), carried.end(), "doSimulation"));
  EXPECT_EQ(of(carcass), carried) << "a carried carcass is not simulated";
  EXPECT_EQ(of(plain), (std::vector<std::string>{"doSetView", "doViewCalc"})) << "the plain manager filters";
  carcass->mPellet = nullptr;
  general()->setMovieMode(true);
  EXPECT_EQ(panics_.only(), "");
}

// Three archives go through the same loader: with both files, with only the bdl, and with neither.
TEST_F(EnemyTest, TheModelArchivePrefersTheBmdAndNeitherIsAFatalReport) {
  struct Loader : Probe::Mgr {
    using Probe::Mgr::Mgr;
    // Notes the call and passes it on, so the real loading still happens and the order of attempts
    // can be read from loaded.
    Q3DModelData* loadBmd(void* resource, std::uint32_t size) override {
      loaded += "bmd ";
      return Probe::Mgr::loadBmd(resource, size);
    }
    Q3DModelData* loadBdl(void* resource, std::uint32_t size) override {
      loaded += "bdl ";
      return Probe::Mgr::loadBdl(resource, size);
    }
    std::string loaded;
  };
  test_support::Q3DModelWriter model;
  const std::vector<std::uint8_t> bmd = model.build();
  // The same model is written again under the other format, so the two files differ in kind and
  // not in content.
  model.kind = "bdl4";
  const std::vector<std::uint8_t> bdl = model.build();
  const struct {
    const char* name;
    bool withBmd, withBdl;
    const char* loaded;
    const char* panic;
  } cases[] = {{"both", true, true, "bmd ", ""},
               {"only the bdl", false, true, "bdl ", ""},
               {"neither", false, false, "", "EnemyMgrBase:Can not make mdlData\n"}};
  for (const auto& c : cases) {
    test_support::RarcWriter writer("model");
    if (c.withBmd) writer.add("enemy.bmd", bmd);
    if (c.withBdl) writer.add("enemy.bdl", bdl);
    // Keeps the archive from being empty in the "neither" case, so that it still mounts and the
    // missing model is what gets reported.
    writer.add("other.txt", bytes("x"));
    std::vector<std::uint8_t> image = writer.build();
    // Placed with 32-byte alignment on the current heap, which the vector's own storage does not
    // promise.
    auto* copy = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[image.size()];
    std::copy(image.begin(), image.end(), copy);
    QKRArchive* archive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
    ASSERT_NE(archive, nullptr) << c.name;
    auto* mgr = new Loader(1, 0, 1);
    mgr->loadModelData(archive);
    EXPECT_EQ(mgr->loaded, c.loaded) << c.name;
    // Model data must exist exactly when no report is expected, so a failed load may not leave a
    // pointer behind.
    EXPECT_EQ(mgr->getModelData() != nullptr, c.panic[0] == '\0') << c.name;
    EXPECT_EQ(panics_.only(), c.panic) << c.name;
    panics_.messages().clear();
    archive->dismount();
  }
}

// Two models from the same data must not share a Q3DModel, and each has to come out with an
// identity base matrix and finished display lists for its three materials.
TEST_F(EnemyTest, EachObjectGetsItsOwnModelCalculatedWithItsDisplayListsMadeAndLocked) {
  Probe::Mgr* mgr = makeProbes(2);
  mgr->mModelData = item_test::meshModel({"root", "body", "tail"});
  ASSERT_NE(mgr->mModelData, nullptr);
  SysShape::Model* first = mgr->createModel();
  SysShape::Model* second = mgr->createModel();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->mModel, second->mModel) << "never shared";
  const std::uint16_t materials = mgr->mModelData->getMaterialTable().mMaterialNum;
  ASSERT_EQ(materials, 3);
  for (SysShape::Model* model : {first, second}) {
    Q3DModel& kit = *model->mModel;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(kit.mBaseMtx[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
    }
    for (std::uint16_t i = 0; i < materials; ++i) {
      const Q3DMatPacket& packet = kit.mMatPacket[i];
      // The three checks belong together: the lock alone would also pass for a missing or empty
      // list, so the list must exist and hold recorded commands.
      EXPECT_NE(packet.mFlags & Q3DDrawPacket::kLocked, 0u) << "material " << i;
      ASSERT_NE(packet.mDisplayList, nullptr) << "material " << i;
      EXPECT_GT(packet.mDisplayList->getDisplayListSize(), 0u) << "recorded, material " << i;
    }
  }
  // The data is taken away to reach the null path. The two models made before are still deleted
  // below.
  mgr->mModelData = nullptr;
  EXPECT_EQ(mgr->createModel(), nullptr) << "no model data, no model";
  delete first;
  delete second;
  EXPECT_EQ(panics_.only(), "");
}

// A family whose named materials take their textures per object gets
// their private lists first, then the steps of every model.
TEST_F(EnemyTest, ADiffModelGetsItsOwnListsAndIsThenFinishedAsEveryModel) {
  // The using lines make the inherited constructor and createDiffModel callable from the test.
  struct DiffProbe : Probe::Mgr {
    using Probe::Mgr::Mgr;
    using Game::EnemyMgrBase::createDiffModel;
  };
  auto* mgr = new DiffProbe(1, 0, 1);
  mgr->mModelData = item_test::meshModel({"root", "body", "tail"});
  ASSERT_NE(mgr->mModelData, nullptr);
  // As the loader leaves them: shared lists, not yet recorded.
  mgr->mModelData->allocSharedDisplayLists(0x40000);
  // Only "material1" is named, and it belongs to shape 1. That shape alone gets a private list;
  // shapes 0 and 2 must keep a null one in their packets.
  SysShape::Model* model = mgr->createDiffModel({"material1"}, 0x4020000);
  ASSERT_NE(model, nullptr);
  Q3DModel& kit = *model->mModel;
  EXPECT_EQ(kit.mDiffFlag, 0x4020000u);
  for (std::uint16_t j = 0; j < 3; ++j) {
    EXPECT_EQ(kit.getShapePacket(j)->mDisplayList != nullptr, j == 1) << "shape " << j;
  }
  // The identity matrix shows that the common steps for every model also ran after the private
  // lists were made.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(kit.mBaseMtx[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
  }
  item_test::expectDrawnAsItStands(*model);
  delete model;
  mgr->mModelData = nullptr;
  EXPECT_EQ(mgr->createDiffModel({"material1"}, 0x4020000), nullptr) << "no model data, no model";
  EXPECT_EQ(panics_.only(), "");
}

// The probes are first read without an archive, for the defaults, and then loaded again from one,
// for the values in the file.
TEST_F(EnemyTest, TheParameterArchiveFillsTheBlockAndMissingFilesLeaveDefaults) {
  Probe::Mgr* mgr = makeProbes(2);
  EXPECT_FLOAT_EQ(mgr->mProbeParms->mGeneral.mLife(), 100.0f) << "no parameter archive: defaults";
  EXPECT_EQ(mgr->mAnimMgr, nullptr);
  EXPECT_EQ(mgr->mStoneInfo.mCount, 0);
  EXPECT_EQ(mgr->mCollFactory, nullptr);
  EXPECT_NE(mgr->getGenerator(), nullptr);
  EXPECT_STREQ(mgr->getGenerator()->getName(), "EnemyGenerator");
  EXPECT_EQ(mgr->getGenerator()->getVersion(), makeFourCharId("????"));

  // The file below has three sections, each closed by _eof. The first is empty, the second sets
  // fp00 of the general block to 250, and the third sets fp01 of the probe's own block to 3.
  test_support::RarcWriter writer("parm");
  // The disc's archives store their names in lower case.
  writer.add("kovodizo/enemyparm.txt", bytes("_eof\nfp00 4 250.0\n_eof\nfp01 4 3.0\n_eof\n"));
  std::vector<std::uint8_t> image = writer.build();
  auto* copy = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[image.size()];
  std::copy(image.begin(), image.end(), copy);
  Game::enemyParmArchive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  ASSERT_NE(Game::enemyParmArchive, nullptr);
  // loadParms finds the archive through the global, so that has to be mounted and set first.
  mgr->loadParms();
  mgr->initStoneSetting();
  EXPECT_FLOAT_EQ(mgr->mProbeParms->mGeneral.mLife(), 250.0f);
  EXPECT_FLOAT_EQ(mgr->mProbeParms->mProbe.mValue(), 3.0f);
  // The objects hold a pointer to the manager's block, so loading it again reaches them without a
  // pass over the pool.
  EXPECT_EQ(mgr->getEnemy(1)->parms(), mgr->mProbeParms) << "every object shares the block";
  EXPECT_EQ(mgr->mStoneInfo.mCount, 0) << "no stone layout in the archive";
  Game::enemyParmArchive->dismount();
  // The global would otherwise still point to a dismounted archive when a later test makes its
  // managers.
  Game::enemyParmArchive = nullptr;
  mgr->setDebugParm(0x5);
  // Setting 0x5 turns on bits 0 and 2, and resetting 0x1 clears bit 0 alone, which leaves 0x4.
  mgr->resetDebugParm(0x1);
  EXPECT_EQ(mgr->mProbeParms->mDebugWord, 0x4u);
  EXPECT_EQ(panics_.only(), "");
}

// Covers setupAnimSounds without a key archive, then with one that has tables for two of the three
// animations.
TEST_F(EnemyTest, TheAnimationsSoundTablesComeFromTheKeyArchiveByTheFamilysSoundFolder) {
  Probe::Mgr* mgr = makeProbes(2);
  common_test::TextReader list("3\nwalk kw.bck -1\nidle ki.bck 0 0 39 1 -1\nbite kb.bck -1\n");
  SysShape::AnimMgr anims;
  anims.read(list.stream());
  // The manager only borrows this local, so the pointer is taken back before the test ends.
  mgr->mAnimMgr = &anims;
  const auto soundOf = [&](int id) { return anims.getAnimInfo(id)->mSoundData; };

  // Without the sound system's key archive no animation has sounds.
  mgr->setupAnimSounds();
  for (int id = 0; id < 3; ++id) EXPECT_EQ(soundOf(id), nullptr) << id;

  // Type 1 reads the folder "Kovodizo"; each animation's file name with
  // "bas" after its dot. The walk's table under another folder is not
  // the Kovodizo's.
  const std::vector<std::uint8_t> walk(40, 0x11);
  // Length and fill both differ from the walk's table, so a swap of the two would show in the
  // bytes and in the sizes.
  const std::vector<std::uint8_t> idle(72, 0x22);
  test_support::RarcWriter writer("key");
  writer.add("kovodizo/kw.bas", walk);
  writer.add("kovodizo/ki.bas", idle);
  writer.add("vodizo/kb.bas", walk);
  std::vector<std::uint8_t> image = writer.build();
  auto* copy = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[image.size()];
  std::copy(image.begin(), image.end(), copy);
  // setupAnimSounds takes no argument and still finds this object, so creating it is enough to
  // make it the current key archive manager.
  auto* keys = new TSGame::KeyArcMgr();
  keys->mArchive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  ASSERT_NE(keys->mArchive, nullptr);
  mgr->setupAnimSounds();
  ASSERT_NE(soundOf(0), nullptr);
  ASSERT_NE(soundOf(1), nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(soundOf(0)),
                                      static_cast<const std::uint8_t*>(soundOf(0)) + walk.size()),
            walk);
  EXPECT_EQ(anims.getAnimInfo(0)->mSoundDataSize, walk.size());
  EXPECT_EQ(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(soundOf(1)),
                                      static_cast<const std::uint8_t*>(soundOf(1)) + idle.size()),
            idle);
  EXPECT_EQ(anims.getAnimInfo(1)->mSoundDataSize, idle.size());
  // The archive does hold a kb.bas, but in the folder "vodizo". The folder must match as a whole,
  // and the animation is left without sounds and without a report.
  EXPECT_EQ(soundOf(2), nullptr);
  mgr->mAnimMgr = nullptr;
  keys->mArchive->dismount();
  delete keys;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// The enemies in use of a manager.
std::vector<Game::EnemyBase*> inUse(Game::EnemyMgrBase* mgr) {
  std::vector<Game::EnemyBase*> out;
  // Goes by slot over the whole pool. A null manager gives an empty list, so an expected empty
  // result also holds when the manager was never made.
  for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
    if (mgr->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse)) out.push_back(mgr->getEnemy(i));
  }
  return out;
}

// Gathers three times with a different set of met kinds: none, then type 1 with its ring, then
// type 34 with a single enemy at the centre. Last comes the report when there is no play data.
TEST_F(EnemyTest, TheDayEndGatheringPlacesMetKindsByTheirPatternInsideTheSphere) {
  Game::PlayData play;
  Game::playData = &play;
  Probe::install<1>();
  Probe::install<34>();
  general()->addEnemyNum(1, 4, nullptr);
  general()->addEnemyNum(34, 1, nullptr);
  general()->allocateEnemys(0, -1);
  const Sys::Sphere sphere(Vector3f(300.0f, 0.0f, -200.0f), 180.0f);

  general()->gatherDayEndEnemies(sphere);
  EXPECT_TRUE(inUse(general()->getEnemyMgr(1)).empty()) << "no kind met yet: the list is walked once";
  EXPECT_TRUE(inUse(general()->getEnemyMgr(34)).empty());

  // A kind must have been met to be chosen. Type 34 is still unmet here, so the ring has to come
  // from type 1.
  play.mTekiStat.getTekiInfo(1)->mFlags = Game::TekiStat::TekiInfo::kMet;
  general()->gatherDayEndEnemies(sphere);
  const std::vector<Game::EnemyBase*> ring = inUse(general()->getEnemyMgr(1));
  EXPECT_EQ(ring.size(), 4u) << "a ring never births past the manager's objects";
  for (Game::EnemyBase* enemy : ring) {
    const Vector3f p = enemy->getPosition();
    // The distance is measured on the ground plane, x and z, and leaves the height out.
    const float distance = std::hypot(p.x - sphere.mPosition.x, p.z - sphere.mPosition.z);
    EXPECT_LE(distance, sphere.mRadius);
    EXPECT_EQ(enemy->mHomePosition, p);
    EXPECT_EQ(enemy->mRecordStats, 0) << "nothing counts until the day ends";
    EXPECT_TRUE(enemy->isMovieExtra());
  }
  // The ring used up all four objects. They are freed so that the next gathering starts with empty
  // pools.
  general()->killAllEnemies();

  // Type 1 loses its met flag again, which leaves type 34 as the only kind that can be chosen.
  play.mTekiStat.getTekiInfo(1)->mFlags = 0;
  play.mTekiStat.getTekiInfo(34)->mFlags = Game::TekiStat::TekiInfo::kMet;
  general()->gatherDayEndEnemies(sphere);
  const std::vector<Game::EnemyBase*> centre = inUse(general()->getEnemyMgr(34));
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_EQ(centre[0]->getPosition(), sphere.mPosition) << "one at the centre";
  EXPECT_EQ(panics_.only(), "");

  Game::playData = nullptr;
  // The global is null now, so the met kinds cannot be looked up and the call must end in a
  // report.
  general()->gatherDayEndEnemies(sphere);
  EXPECT_EQ(panics_.only(), "T2Assert") << "no statistics record";
}

}  // namespace

namespace {

// One enemy of a day-end kind and one of another kind are alive when the day end is prepared. The
// first is killed, and the second lives on but no longer counts in the statistics.
TEST_F(EnemyTest, PrepareDayEndKillsTheDayEndKindsAndStopsTheOthersCounting) {
  Probe::install<1>();
  Probe::install<82>();
  general()->addEnemyNum(1, 2, nullptr);
  general()->addEnemyNum(82, 2, nullptr);
  general()->allocateEnemys(0, -1);
  bear(0, {}, 1);
  Game::EnemyBase* pom = bear(0, {}, 82);
  ASSERT_NE(pom, nullptr);
  // Recording is on from birth, so the 0 checked later can only come from prepareDayEnd.
  EXPECT_EQ(pom->mRecordStats, 1);
  general()->prepareDayEnd();
  EXPECT_TRUE(inUse(general()->getEnemyMgr(1)).empty()) << "Kovodizo is a day-end kind";
  ASSERT_EQ(inUse(general()->getEnemyMgr(82)).size(), 1u);
  EXPECT_EQ(pom->mRecordStats, 0);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
