// The cave entrance: its record's names, id and fog, the complete cave, the
// radar kinds, the warp zone and the barrel that blocks it, the local fog
// around it while the active captain stands near, and its sounds' culling.
#include <gtest/gtest.h>

#include <memory>

#include "Game/BaseGameSection.h"
#include "Game/GameLightMgr.h"
#include "Game/Navi.h"
#include "Game/Radar.h"
#include "Game/StageList.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "support/course_list.h"
#include "sysVTU/Controller.h"

namespace {

using item_test::ItemWorldTest;
namespace CV = Game::ItemCave;

// A section of a course (-1: none) with a light manager of its own.
struct CourseSection : public Game::BaseGameSection {
  explicit CourseSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  int getCurrentCourseIndex() const override { return mCourse; }
  int mCourse = 0;
};

// The world of the cave tests: one course, a section with its own light manager, the radar, the
// two item managers and one captain. It deletes the base fixture's play data and puts a new one in
// play_, which the base TearDown then frees.
class CaveTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    courses_ = std::make_unique<test_support::CourseList>(
        std::initializer_list<test_support::CourseSpec>{{"course0", {{"c0a0", 5}, {"c0a1", 3}}, 0, 0, 8}});
    // The play data sizes its cave records from the course list.
    delete play_;
    play_ = new Game::PlayData();
    // Both play_ and Game::playData have to move to the new object, since the old one is already
    // deleted and the items reach the play data through the global.
    Game::playData = play_;
    QKRHeap* previous = QKRHeap::getCurrentHeap();
    heap_ = QKRExpHeap::create(1u << 20, previous, false);
    section_ = new CourseSection(heap_);
    // The heap that was current before the section was built is made current again, so the
    // managers below are not allocated under a heap the section may have left current.
    QKRHeap::makeCurrent(previous);
    section_->mLightMgr = new Game::GameLightMgr();
    Game::gameSystem->mSection = section_;
    Game::gameSystem->setFlag(Game::GameSystem::kPlayStarted);
    Game::Radar::mgr = new Game::Radar::Mgr();
    caves_ = new CV::Mgr();
    caves_->mModelData = item_test::meshModel({"root", "flag"});
    barrels_ = new Game::ItemBarrel::Mgr();
    Game::ItemBarrel::mgr = barrels_;
    // The pointer is not kept, because the manager registers itself as Game::naviMgr when
    // constructed, and the next line already relies on that.
    new Game::NaviMgr();
    captain_ = Game::naviMgr->birth();
    captain_->init(nullptr);
    pad_ = new Controller(-1);
    // A captain counts as active while he has a controller, so tests take mController away to get
    // a world without an active captain.
    captain_->mController = pad_;
  }
  void TearDown() override {
    Game::ItemBarrel::mgr = nullptr;
    delete barrels_;
    delete caves_;
    // The light manager was put into the section from outside. It is deleted and its pointer
    // cleared before the section goes, so the section's end finds no stale pointer.
    delete section_->mLightMgr;
    section_->mLightMgr = nullptr;
    // The section takes the captains and the radar along; the rest is the
    // fixture's.
    Game::gameSystem->mSection = nullptr;
    // The update manager belongs to the base fixture. Its global is null while the section is
    // deleted, so that the section cannot reach it, and is put back for the base TearDown.
    Game::UpdateMgr* updates = Game::updateMgr;
    Game::updateMgr = nullptr;
    delete section_;
    Game::updateMgr = updates;
    // The section was given this heap, so the heap goes after it, and the pad goes after the
    // captain who pointed to it.
    heap_->destroy();
    delete pad_;
    courses_.reset();
    ItemWorldTest::TearDown();
  }

 public:
  static std::uint32_t id(const char* text) { return item_test::code(text); }
  // An entrance of cave `cave` at the origin, born from its record.
  CV::Item* cave(const char* caveId = "c0a0", const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    CV::GenCaveParm record;
    std::snprintf(record.mName, sizeof record.mName, "%s", "caveinfo.txt");
    std::snprintf(record.mSecondName, sizeof record.mSecondName, "%s", "second");
    record.mCaveId.setText(caveId);
    return static_cast<CV::Item*>(caves_->generatorBirth(at, Vector3f(0.0f, 0.5f, 0.0f), &record));
  }
  // Raises the cave's count in course 0 by one a pass. The cave is complete when the count reaches
  // the number in the course list: 5 for c0a0, 3 for c0a1.
  void collectAll(const char* caveId, int count) {
    for (int i = 0; i < count; ++i) play_->incCaveOtakara(0, id(caveId));
  }
  // The radar point showing the item (null: none).
  static Game::Radar::Point* radarPoint(Game::Creature* item) {
    for (Game::Radar::Point* p = Game::Radar::mgr->getUsedPoints(); p != nullptr;
         p = static_cast<Game::Radar::Point*>(p->mNext)) {
      if (p->shows(item)) return p;
    }
    return nullptr;
  }
  void captainAt(float x) { captain_->setPosition(Vector3f(x, 0.0f, 0.0f), false); }
  Game::GameLightMgr* light() { return section_->mLightMgr; }

  std::unique_ptr<test_support::CourseList> courses_;
  QKRHeap* heap_ = nullptr;
  CourseSection* section_ = nullptr;
  CV::Mgr* caves_ = nullptr;
  Game::ItemBarrel::Mgr* barrels_ = nullptr;
  Controller* pad_ = nullptr;
  Game::Navi* captain_ = nullptr;
};

TEST_F(CaveTest, AnEntranceTakesItsRecordsNamesIdAngleAndFog) {
  CV::GenCaveParm record;
  std::snprintf(record.mName, sizeof record.mName, "%s", "tutorial_1.txt");
  std::snprintf(record.mSecondName, sizeof record.mSecondName, "%s", "units_1.txt");
  record.mCaveId.setText("c0a1");
  // Two fog values are set away from their defaults and green is left alone, so the checks below
  // tell a copied record (200 and 150) from a default that came through (110).
  record.mFog.mRed.mValue = 200;
  record.mFog.mEnterDist.mValue = 150.0f;
  auto* e = static_cast<CV::Item*>(caves_->generatorBirth(Vector3f(10.0f, 0.0f, 20.0f), Vector3f(0.0f, 1.25f, 0.0f),
                                                          &record));
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->mCaveInfoName, "tutorial_1.txt");
  EXPECT_STREQ(e->mSecondName, "units_1.txt");
  EXPECT_EQ(e->mCaveId.mId, id("c0a1"));
  EXPECT_FLOAT_EQ(e->getFaceDir(), 1.25f);
  EXPECT_EQ(e->mPosition, Vector3f(10.0f, 0.0f, 20.0f));
  EXPECT_EQ(e->mFogParms.mRed(), 200);
  EXPECT_EQ(e->mFogParms.mGreen(), 110) << "the other values as the record gave them";
  EXPECT_FLOAT_EQ(e->mFogParms.mEnterDist(), 150.0f);
  EXPECT_TRUE(e->isAlive());
  EXPECT_EQ(panics_.only(), "");

  // Without a record nothing is born: the call returns null and leaves one panic message. The
  // empty check before it shows that the good birth left none.
  EXPECT_EQ(caves_->generatorBirth(Vector3f(), Vector3f(), nullptr), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a birth without its record";
}

TEST_F(CaveTest, AnEntranceStandsOnTheMapFloorUnderIt) {
  CV::Item* c = cave("c0a0", Vector3f(30.0f, 25.0f, -40.0f));
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->mPosition.y, 0.0f) << "the flat map's floor";
  EXPECT_FLOAT_EQ(c->mPosition.x, 30.0f);
  EXPECT_FLOAT_EQ(c->mPosition.z, -40.0f);
  EXPECT_FLOAT_EQ(c->mBaseTrMatrix.mMatrix[1][3], 0.0f) << "its matrix with it";
}

TEST_F(CaveTest, TheRadarKindSaysNeverEnteredCompleteOrOtherwise) {
  CV::Item* fresh = cave("c0a0");
  ASSERT_NE(radarPoint(fresh), nullptr);
  EXPECT_EQ(radarPoint(fresh)->mKind, CV::Item::kRadarFirstTime);
  EXPECT_EQ(static_cast<std::uint32_t>(radarPoint(fresh)->mParameter), id("c0a0")) << "the cave id as its value";

  // Marked before the birth, so the entrance starts as a known cave with 0 of 3 collected, not as
  // one never entered.
  play_->markCaveFinished(0, id("c0a1"));
  CV::Item* visited = cave("c0a1", Vector3f(300.0f, 0.0f, 0.0f));
  EXPECT_EQ(radarPoint(visited)->mKind, CV::Item::kRadarCave);
  collectAll("c0a1", 3);
  // The entrance is placed again where it already stands, and its kind is read after that. The
  // test says nothing of a kind that changes by collecting alone.
  visited->setPosition(visited->mPosition, false);
  EXPECT_EQ(radarPoint(visited)->mKind, CV::Item::kRadarComplete);

  section_->mCourse = -1;
  CV::Item* courseless = cave("c0a0", Vector3f(600.0f, 0.0f, 0.0f));
  EXPECT_EQ(radarPoint(courseless), nullptr) << "no course: not on the radar";
  EXPECT_TRUE(courseless->isComplete()) << "without a course both counts are -1";
}

TEST_F(CaveTest, ACompleteCaveShowsItsFlagAndHasNoWarpZoneFogOrSounds) {
  // Collected before the birth, because the bounding radius is checked straight after it: 65 for a
  // complete cave, 50 for an open one.
  collectAll("c0a0", 5);
  CV::Item* done = cave("c0a0");
  EXPECT_TRUE(done->isComplete());
  EXPECT_FLOAT_EQ(done->mBoundingRadius, 65.0f);
  caves_->resolveDependencies();
  EXPECT_TRUE(Game::itemEffectLog().empty()) << "no warp zone";
  // At 20 the captain is well inside the default enter distance of 190, so completeness is what
  // keeps the fog away.
  captainAt(20.0f);
  for (int frame = 0; frame < 3; ++frame) done->doAI();
  EXPECT_FALSE(done->mFog) << "no fog";
  EXPECT_EQ(light()->getActiveEventCount(), 0);

  CV::Item* open = cave("c0a1", Vector3f(500.0f, 0.0f, 0.0f));
  EXPECT_FALSE(open->isComplete());
  EXPECT_FLOAT_EQ(open->mBoundingRadius, 50.0f);
  // This second pass goes over both entrances, yet the log holds one WarpZone, so the complete
  // cave adds nothing on either pass.
  caves_->resolveDependencies();
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"WarpZone"}) << "only the open cave's";

  // The flag joint (of the model data both share, set as each enters):
  // shown on the complete cave, hidden on the other.
  ASSERT_NE(open->mModel, nullptr);
  // The joint state lives in the shared model data, so each check has to follow its own
  // onEntryModel. After both calls the two models would show the state of the last one.
  open->onEntryModel();
  EXPECT_TRUE(item_test::jointHidden(*open->mModel, "flag"));
  done->onEntryModel();
  EXPECT_FALSE(item_test::jointHidden(*done->mModel, "flag"));
}

TEST_F(CaveTest, ABarrelWithin40BlocksTheEntranceUntilItBreaks) {
  Game::ItemBarrel::Item* barrel = barrels_->birth();
  barrel->init(nullptr);
  // The barrel is 39 from the first entrance, just under the limit of 40, and about 302 from the
  // second.
  barrel->setPosition(Vector3f(0.0f, 0.0f, 39.0f), false);
  CV::Item* under = cave("c0a0");
  CV::Item* free = cave("c0a1", Vector3f(300.0f, 0.0f, 0.0f));
  caves_->resolveDependencies();
  EXPECT_EQ(under->mBlockingBarrel, barrel);
  EXPECT_EQ(free->mBlockingBarrel, nullptr);
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"WarpZone"}) << "only the free entrance's";
  Game::InteractAttack blow(nullptr, 500.0f, nullptr);
  barrel->interactAttack(blow);
  // One frame after the blow is enough: the entrance drops its pointer to the broken barrel and
  // starts its warp zone, which is why the second WarpZone follows TBarrelDead in the log.
  under->doAI();
  EXPECT_EQ(under->mBlockingBarrel, nullptr) << "forgotten in the frame it broke";
  EXPECT_EQ(Game::itemEffectLog(), (std::vector<std::string>{"WarpZone", "TBarrelDead", "WarpZone"}));
}

TEST_F(CaveTest, TheFogStartsInsideEnterDistEndsOutsideExitDistAndKeepsItsStateBetween) {
  CV::Item* e = cave("c0a0");
  struct Step {
    float x;
    bool fog;
    const char* why;
  };
  // The order of the steps matters, as the result depends on the state before: 200 gives no fog
  // when coming from outside and keeps the fog when coming from 189.
  const Step steps[] = {
      {200.0f, false, "between 190 and 240 nothing starts"},
      {189.0f, true, "inside 190 it starts"},
      {200.0f, true, "between the two it stays"},
      {240.0f, true, "240 is not beyond 240"},
      {241.0f, false, "beyond 240 it ends"},
  };
  // A handle of the test's own, so that the request's node can still be read after the entrance
  // has let go of it.
  Game::GameLightEventHandle first;
  for (const Step& s : steps) {
    captainAt(s.x);
    e->doAI();
    EXPECT_EQ(static_cast<bool>(e->mFog), s.fog) << s.why;
    if (s.fog && !first) first = e->mFog;
    if (s.fog) {
      EXPECT_EQ(e->mFog.mNode, first.mNode) << "one request: " << s.why;
    }
  }
  ASSERT_TRUE(first);
  EXPECT_NE(first.mNode->mMode & Game::GameLightMgr::kEventReleased, 0) << "released";
  // The request as the entrance made it.
  EXPECT_EQ(first.mNode->mTargets, 0x11);
  EXPECT_FLOAT_EQ(first.mNode->mColour[1], 110.0f);
  EXPECT_FLOAT_EQ(first.mNode->mFadeIn, 2.0f);
  EXPECT_FLOAT_EQ(first.mNode->mFogEnd, 1200.0f);
  EXPECT_FLOAT_EQ(first.mNode->mRadius, 2000.0f);
  // The request holds the address of the entrance's position and not a copy, so it follows the
  // entrance and must not be read after the entrance is gone.
  EXPECT_EQ(first.mNode->mPosition, &e->mPosition);

  // Not before play has started; without a captain it ends.
  Game::gameSystem->resetFlag(Game::GameSystem::kPlayStarted);
  // At 50 the distance alone would start the fog, so the missing flag is what stops it here, and
  // the missing controller further down.
  captainAt(50.0f);
  e->doAI();
  EXPECT_FALSE(e->mFog) << "play not started";
  Game::gameSystem->setFlag(Game::GameSystem::kPlayStarted);
  e->doAI();
  EXPECT_TRUE(e->mFog);
  captain_->mController = nullptr;
  e->doAI();
  EXPECT_FALSE(e->mFog) << "no active captain";
}

TEST_F(CaveTest, ItsSoundsAreCulledWhileTheActiveCaptainIs700OrMoreAway) {
  CV::Item* e = cave("c0a0");
  // The limit itself counts as far: 699 is heard and 700 is culled. The negative x shows that the
  // distance is measured and not the sign of the coordinate.
  const struct {
    float x;
    bool culled;
  } cases[] = {{699.0f, false}, {700.0f, true}, {-900.0f, true}};
  for (const auto& c : cases) {
    captainAt(c.x);
    EXPECT_EQ(e->isSoundCulled(), c.culled) << c.x;
  }
  // The captain still stands at -900, where the sounds were culled a moment ago. With nobody
  // active there is no distance to judge by, and they are heard.
  captain_->mController = nullptr;
  EXPECT_FALSE(e->isSoundCulled()) << "without an active captain";
}

}  // namespace
