// The Pom flowers as the game runs them: their manager made by the factory
// with the kinds' planned counts, on the flat floor, with tuffs, the
// sprouts' manager and test motions (the opening opens at 5, the shot
// shoots at 5; the idle and the sway play once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/BirthMgr.h"
#include "Game/GameSystem.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/MoviePlayer.h"
#include "Game/NaviDemoCheck.h"
#include "Game/ItemTuffhead.h"
#include "Game/PlayData.h"
#include "Game/Pom.h"
#include "efx/TTfEffectMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Pom = Game::Pom;
namespace ID = Game::Pom::StateID;

constexpr const char* kMotions =
    "6\nidle pi.bck -1\nwither pw.bck -1\nopen po.bck 5 2 -1\nclose pc.bck -1\nshoot ps.bck 5 2 -1\n"
    "sway pb.bck -1\n";

// A section with a cave id and a current floor.
struct CaveSection : public Game::BaseGameSection {
  explicit CaveSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  std::uint32_t getCaveID() override { return mCave; }
  int getCurrFloor() override { return mFloor; }
  std::uint32_t mCave = 0;
  int mFloor = 0;
};

class PomTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Pom", {"root", "jnt_center"}}});
    sprouts_ = new Game::ItemTuffhead::Mgr();
    Game::ItemTuffhead::mgr = sprouts_;
    // The sprouts' falling trail.
    efx::TTfEffectMgr::createInstance();
  }
  void TearDown() override {
    if (Game::gameSystem != nullptr) {
      Game::gameSystem->mSection = nullptr;
      Game::gameSystem->mIsInCave = 0;
    }
    delete section_;
    delete sprouts_;
    Game::ItemTuffhead::mgr = nullptr;
    efx::TTfEffectMgr::deleteInstance();
    FamilyTest::TearDown();
  }
  // The manager of the kinds (type, count).
  Game::EnemyMgrBase* makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    for (const auto& [type, count] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(Pom::kManagerType);
    if (mgr != nullptr) animate(mgr, motions_);
    return mgr;
  }
  Pom::Obj* pom(int type) { return static_cast<Pom::Obj*>(bearAt(type, Vector3f(0.0f, 0.0f, 0.0f))); }
  // Open, its mouth open: ready to swallow.
  void openUp(Pom::Obj* p) {
    ASSERT_GT(tickUntil(p, ID::kOpen, 5), 0);
    for (int i = 0; i < 10 && !p->mCanSwallow; ++i) tick();
    ASSERT_TRUE(p->mCanSwallow);
  }
  bool swallow(Pom::Obj* p, Game::Tuff* t) { return p->pressCallback(t, 1.0f, p->getMouthSlots()->getSlot(0)); }
  // The sprouts in use, by colour.
  std::vector<int> sproutColours() {
    std::vector<int> out;
    sprouts_->forEach([&](Game::ItemTuffhead::Item& s) { out.push_back(s.mColour); });
    return out;
  }

  // The story's cave at that floor.
  void inCave(std::uint32_t cave, int floor) {
    if (section_ == nullptr) {
      QKRHeap* previous = QKRHeap::getCurrentHeap();
      QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
      section_ = new CaveSection(heap);
      QKRHeap::makeCurrent(previous);
    }
    section_->mCave = cave;
    section_->mFloor = floor;
    Game::gameSystem->mSection = section_;
    Game::gameSystem->mIsInCave = 1;
  }
  bool born(int type) {
    Game::EnemyBirthArg arg;
    Game::EnemyBase* e = general()->birth(type, arg);
    if (e == nullptr) return false;
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->init(nullptr);
    e->kill(&quiet);
    return true;
  }

  CaveSection* section_ = nullptr;
  MotionSet motions_{kMotions, {10, 10, 10, 10, 10, 10}};
  Game::ItemTuffhead::Mgr* sprouts_ = nullptr;
};

TEST_F(PomTest, TheKindsTakeConsecutiveBlocksOfTheObjectsAndNeverPassTheirEnd) {
  Game::EnemyMgrBase* mgr = makeKinds({{3, 2}, {4, 1}, {8, 2}});
  ASSERT_NE(mgr, nullptr);
  EXPECT_STREQ(mgr->getName(), "ポンガシ草マネージャ");
  std::vector<int> types;
  for (int i = 0; i < mgr->getMaxObjects(); ++i) types.push_back(mgr->getEnemy(i)->getEnemyTypeID());
  EXPECT_EQ(types, (std::vector<int>{3, 3, 4, 8, 8}));
  dropEnemies();
  // Planned counts past the 255 objects a manager holds: the last kind is
  // cut short, never written past the array.
  Game::EnemyMgrBase* big = makeKinds({{5, 200}, {7, 100}});
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(big->getMaxObjects(), 255);
  EXPECT_EQ(big->getEnemy(199)->getEnemyTypeID(), 5);
  EXPECT_EQ(big->getEnemy(200)->getEnemyTypeID(), 7);
  EXPECT_EQ(big->getEnemy(254)->getEnemyTypeID(), 7);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PomTest, AnOwnColourTuffComesBackASproutWithoutUsingUpTheCapacity) {
  makeKinds({{4, 1}});
  Pom::Obj* p = pom(4);
  ASSERT_EQ(p->mColourIndex, 1);
  openUp(p);
  Game::Tuff* red = tuff(Vector3f(0.0f, 0.0f, 0.0f), 1);
  Game::Tuff* blue = tuff(Vector3f(0.0f, 0.0f, 0.0f), 0);
  ASSERT_TRUE(swallow(p, red));
  ASSERT_TRUE(swallow(p, blue));
  EXPECT_EQ(p->mSwallowCount, 2);
  p->mFsm->transit(p, ID::kClose, nullptr);
  ASSERT_GT(tickUntil(p, ID::kShot, 20), 0);
  ASSERT_GT(tickUntil(p, ID::kWait, 20), 0);
  EXPECT_EQ(p->mSwallowCount, 1) << "the red one gave its count back";
  EXPECT_EQ(sproutColours(), (std::vector<int>{1, 1})) << "both come back red";
  EXPECT_FALSE(red->isAlive());
  EXPECT_FALSE(blue->isAlive());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PomTest, TheRandPomSwallowsIp11ShootsIp13EachAndWithers) {
  makeKinds({{8, 1}});
  Pom::Obj* p = pom(8);
  EXPECT_EQ(p->mCapacity, 1);
  EXPECT_EQ(p->mShotMultiplier, 5);
  openUp(p);
  Game::Tuff* t = tuff(Vector3f(0.0f, 0.0f, 0.0f), p->mColourIndex);
  ASSERT_TRUE(swallow(p, t));
  EXPECT_FALSE(swallow(p, tuff(Vector3f(0.0f, 0.0f, 0.0f), 2))) << "full";
  // The bump sways it; full, it closes and shoots.
  p->mFsm->transit(p, ID::kSwing, nullptr);
  ASSERT_GT(tickUntil(p, ID::kShot, 20), 0);
  ASSERT_GT(tickUntil(p, ID::kDead, 20), 0);
  EXPECT_EQ(p->mSprouts, 5);
  EXPECT_EQ(p->mSwallowCount, 1) << "its own colour counts for the RandPom";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PomTest, ARandPomWithOnlyItsColourMetNeverChangesColourAndWithOthersMetCyclesToTheNext) {
  makeKinds({{8, 2}});
  Game::playData->setMeetTuff(1);
  Pom::Obj* p = pom(8);
  for (int i = 0; i < 200; ++i) p->cycleColour();
  EXPECT_EQ(p->mColourIndex, 1);
  // Yellow (2) met: the next after red.
  Game::playData->setMeetTuff(2);
  for (int i = 0; i < 60 && p->mColourIndex == 1; ++i) p->cycleColour();
  EXPECT_EQ(p->mColourIndex, 2);
  EXPECT_EQ(p->mPetalColour[0], 255);
  EXPECT_EQ(p->mPetalColour[2], 20);
  // Blue (0) met too: the next after yellow comes round to blue.
  Game::playData->setMeetTuff(0);
  for (int i = 0; i < 60 && p->mColourIndex == 2; ++i) p->cycleColour();
  EXPECT_EQ(p->mColourIndex, 0);
}

TEST_F(PomTest, OnlyAnOpenMouthWithRoomSwallowsATuffLandingOnIt) {
  makeKinds({{3, 2}});
  Pom::Obj* p = pom(3);
  Game::Tuff* t = tuff(Vector3f(0.0f, 0.0f, 0.0f), 0);
  Game::CollPart body;
  EXPECT_FALSE(swallow(p, t)) << "not open yet";
  openUp(p);
  EXPECT_FALSE(p->pressCallback(t, 1.0f, &body)) << "a part other than its mouth";
  EXPECT_FALSE(p->pressCallback(t, 1.0f, nullptr)) << "no part";
  EXPECT_FALSE(p->pressCallback(captain(0, Vector3f(0.0f, 0.0f, 0.0f)), 1.0f, p->getMouthSlots()->getSlot(0)))
      << "a captain";
  EXPECT_EQ(p->mSwallowCount, 0);
  EXPECT_TRUE(swallow(p, t));
  // A thrown tuff lands on a part of the Pom's own collision tree: the
  // bloom's part, named "slot" in its file, takes it in as the slot does.
  Game::CollPart bloom;
  bloom.mPartId.setID('s', 'l', 'o', 't');
  Game::Tuff* thrown = tuff(Vector3f(0.0f, 0.0f, 0.0f), 0);
  EXPECT_TRUE(p->pressCallback(thrown, 1.0f, &bloom));
  EXPECT_EQ(p->mSwallowCount, 2);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PomTest, ADropBornPomIsInvincibleOnlyFromTheTickAfterItLands) {
  makeKinds({{4, 2}});
  Game::EnemyBirthArg arg;
  arg.mPosition = Vector3f(0.0f, 80.0f, 0.0f);
  arg.mBirthType = 1;
  auto* p = static_cast<Pom::Obj*>(general()->birth(4, arg));
  ASSERT_NE(p, nullptr);
  p->init(nullptr);
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kInvincible)) << "falling";
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kDamageAnim));
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kStatic)) << "its mass restored";
  p->doUpdate();
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kInvincible)) << "still in the air";
  // It lands.
  p->mBounceTriangle = &map_->mFloorTriangle;
  p->doUpdate();
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kStatic));
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kInvincible)) << "the landing tick";
  p->doUpdate();
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kInvincible)) << "the tick after";
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kDamageAnim));
  // One born in place is invincible at once.
  EXPECT_TRUE(pom(4)->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PomTest, TheStorysCavesBearTheKindsByTheColoursMetAndTheBlackPomByTheFloorAndTheBlackTuffs) {
  makeKinds({{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}});
  // Outside a cave every kind is born.
  for (int type = 3; type <= 8; ++type) EXPECT_TRUE(born(type)) << type;
  const struct {
    const char* what;
    std::uint32_t cave;
    int floor;
    int blackInNests;
    bool blackPom;
  } cases[] = {{"second floor, 9 black", makeFourCharId("c_01"), 1, 9, true},
               {"second floor, 10 black: the nests' count added to all 10", makeFourCharId("c_01"), 1, 10, false},
               {"second floor, 20 black", makeFourCharId("c_01"), 1, 20, false},
               {"first floor, 25 black", makeFourCharId("c_01"), 0, 25, false},
               {"third floor, 25 black", makeFourCharId("c_01"), 2, 25, true},
               {"the first cave's third floor, 25 black", makeFourCharId("t_01"), 2, 25, false},
               {"the first cave's third floor, 9 black", makeFourCharId("t_01"), 2, 9, true}};
  for (const auto& c : cases) {
    inCave(c.cave, c.floor);
    Game::playData->mContainer.getCount(3, 0) = c.blackInNests;
    EXPECT_EQ(born(6), c.blackPom) << c.what;
  }
  // The blue and yellow kinds only once their colour is met; the red and
  // the RandPom always.
  EXPECT_FALSE(born(3));
  EXPECT_FALSE(born(5));
  EXPECT_TRUE(born(4));
  EXPECT_TRUE(born(8));
  Game::playData->setMeetTuff(0);
  Game::playData->setMeetTuff(2);
  EXPECT_TRUE(born(3));
  EXPECT_TRUE(born(5));
  // The white kind, its colour not met: only in "f_02".
  EXPECT_FALSE(born(7));
  inCave(makeFourCharId("f_02"), 0);
  EXPECT_TRUE(born(7));
  // Its colour met, the floor rule with "f_02" as the first cave.
  Game::playData->setMeetTuff(4);
  const struct {
    const char* what;
    std::uint32_t cave;
    int floor;
    int whiteInNests;
    bool whitePom;
  } white[] = {{"second floor, 9 white", makeFourCharId("c_01"), 1, 9, true},
               {"second floor, 10 white: the nests' count added to all 10", makeFourCharId("c_01"), 1, 10, false},
               {"third floor, 25 white", makeFourCharId("c_01"), 2, 25, true},
               {"f_02's third floor, 25 white", makeFourCharId("f_02"), 2, 25, false}};
  for (const auto& c : white) {
    inCave(c.cave, c.floor);
    Game::playData->mContainer.getCount(4, 0) = c.whiteInNests;
    EXPECT_EQ(born(7), c.whitePom) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

// In the story the white and the black Pom each ask for their first-find
// scene once a tuff or a captain comes within 350 of their bounding
// sphere; a Pom of another colour asks for none.
TEST_F(PomTest, TheWhiteAndTheBlackPomAskForTheirFirstFindScenesOnceInReach) {
  Game::EnemyMgrBase* mgr = makeKinds({{3, 1}, {6, 1}, {7, 1}});
  ASSERT_NE(mgr, nullptr);
  Game::gameSystem->mMode = Game::kModeStory;
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  Game::moviePlayer = new Game::MoviePlayer();
  Game::EnemyBase* blue = bearAt(3, Vector3f(0.0f, 0.0f, 0.0f));
  Game::EnemyBase* black = bearAt(6, Vector3f(4000.0f, 0.0f, 0.0f));
  Game::EnemyBase* white = bearAt(7, Vector3f(0.0f, 0.0f, 300.0f));
  ASSERT_NE(blue, nullptr);
  ASSERT_NE(black, nullptr);
  ASSERT_NE(white, nullptr);
  Sys::Sphere bound;
  white->getBoundingSphere(bound);
  // Just within the white Pom's reach, the blue one's too; the black is far.
  tuff(Vector3f(0.0f, 0.0f, 300.0f + bound.mRadius + 340.0f));
  const Vector3f away(-5000.0f, 0.0f, -5000.0f);
  EXPECT_TRUE(Game::checkDemoAt(0, away));
  EXPECT_TRUE(Game::playData->isDemoFlag(Game::DemoFlag::kWhitePom));
  EXPECT_FALSE(Game::playData->isDemoFlag(Game::DemoFlag::kBlackPom));
  EXPECT_FALSE(Game::checkDemoAt(0, away)) << "each scene once";
  tuff(Vector3f(4000.0f, 0.0f, 100.0f));
  EXPECT_TRUE(Game::checkDemoAt(0, away));
  EXPECT_TRUE(Game::playData->isDemoFlag(Game::DemoFlag::kBlackPom));
  delete Game::moviePlayer;
  Game::moviePlayer = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

