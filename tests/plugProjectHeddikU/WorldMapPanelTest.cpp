// The world map's course panel over a layout of its panes and a play data
// of four courses: invisible until the ship is placed, the course and cave
// rows as the treasures and the debt make them, and the news of the first
// refill with its one sound.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Particle2dMgr.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenTags.h"
#include "hd/WorldMapPanel.h"
#include "plugProjectCorwentU/HudFixture.h"
#include "support/course_list.h"
#include "support/qpa_writer.h"

namespace {

using hd::Screen::WorldMapPanel;
using test_support::HudNode;
using test_support::kWhite;

std::vector<HudNode> panelNodes() {
  std::vector<HudNode> nodes = {{"ROOT", 0, 0, 640, 480}};
  auto digits = [&](const std::string& stem, float x, float y, int depth) {
    nodes.push_back({stem + "1", x + 14, y, 12, 16, kWhite, depth});
    nodes.push_back({stem + "2", x, y, 12, 16, kWhite, depth});
  };
  const char* const sra[4] = {"P0_sra", "P1_sura", "P2_sura", "P3_sra"};
  for (int i = 0; i < 4; ++i) {
    const std::string n(1, static_cast<char>('0' + i));
    const float y = 200.0f + 40.0f * i;
    nodes.push_back({"Ncave" + n, 100, y, 400, 30, -1, 1});
    nodes.push_back({"Pcave_0" + n, 0, 0, 200, 24, -1, 2, 0, true, "cave"});
    digits("P" + n + "_c_0", 220, 4, 2);
    nodes.push_back({sra[i], 250, 4, 8, 16, kWhite, 2});
    digits("P" + n + "_p_0", 262, 4, 2);
    nodes.push_back({"Nca_fl" + n, 300, 4, 16, 16, kWhite, 2});
  }
  nodes.push_back({"Pc_name", 100, 100, 300, 30, -1, 1, 0, true, "name"});
  nodes.push_back({"Ngrand", 100, 140, 400, 40, -1, 1});
  nodes.push_back({"PICT_045", 0, 0, 100, 24, -1, 2, 0, true, "course"});
  digits("Pg_c_0", 120, 4, 2);
  nodes.push_back({"Pg_sra", 150, 4, 8, 16, kWhite, 2});
  digits("Pg_p_0", 162, 4, 2);
  nodes.push_back({"Ngr_fl0", 200, 4, 16, 16, kWhite, 2});
  nodes.push_back({"Nfinal_f", 400, 20, 200, 30, -1, 1});
  for (int i = 1; i <= 5; ++i) {
    nodes.push_back({"Ppoko0" + std::to_string(i), 160.0f - 16.0f * i, 4, 14, 18, kWhite, 2});
  }
  nodes.push_back({"Ncomp_f", 400, 60, 200, 30, -1, 1});
  nodes.push_back({"Pcomp00", 150, 4, 14, 18, kWhite, 2});
  nodes.push_back({"Pcomp02", 134, 4, 14, 18, kWhite, 2});
  return nodes;
}

class WorldMapPanelTest : public hud_test::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    Game::PelletList::clear();
    Game::PelletList::add(3, "t0");
    courses_ = std::make_unique<test_support::CourseList>(std::initializer_list<test_support::CourseSpec>{
        {"course0", {{"c0a0", 5}, {"c0a1", 3}, {"c0a2", 4}}, 1, 1, 12},
        {"course1", {{"c1a0", 4}, {"c1a1", 2}, {"c1a2", 12}, {"c1a3", 1}}, 1, 1, 19},
        {"course2", {{"c2a0", 2}, {"c2a1", 2}, {"c2a2", 2}, {"c2a3", 2}}, 1, 1, 8},
        {"course3", {{"c3a0", 3}, {"c3a1", 3}, {"c3a2", 3}}, 1, 1, 9}});
    data_ = std::make_unique<Game::PlayData>();
    Game::playData = data_.get();
    screen_ = loadNodes(panelNodes());
    // The map's own particle file (slot 1) with the puff and the sparkle,
    // never calculated: every effect made stays as its emitters.
    std::vector<test_support::QpaResource> list;
    for (std::uint16_t id : {7, 8}) list.push_back({id, {test_support::qpa_emitter(), test_support::qpa_base_shape()}});
    particleFile_ = test_support::qpa_container(list);
    TParticle2dMgr::createInstance();
    TParticle2dMgr* particles = TParticle2dMgr::sInstance;
    particles->mResourceManager =
        new (4) QPAResourceManager(particleFile_.data(), static_cast<std::uint32_t>(particleFile_.size()), nullptr);
    particles->mEmitterManager = new (4) QPAEmitterManager(64, 64, nullptr, 8, 2);
    particles->mEmitterManager->registerResourceManager(particles->mResourceManager, 1);
  }
  // The effects alive, by their first emitter's resource id.
  int effects(std::uint16_t firstId) {
    int n = 0;
    QPAEmitterManager* m = TParticle2dMgr::sInstance->mEmitterManager;
    for (std::uint8_t g = 0; g < 8; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        n += static_cast<QPAEmitter*>(l->getObject())->mResource->mId == firstId;
      }
    }
    return n;
  }
  void TearDown() override {
    TParticle2dMgr::deleteInstance();
    Game::playData = nullptr;
    data_.reset();
    courses_.reset();
    Game::PelletList::clear();
    HudTest::TearDown();
  }
  static std::uint32_t id(const char* text) {
    FourCharId key;
    key.setText(text);
    return key.mId;
  }
  void collect(int course, int n) {
    for (int i = 0; i < n; ++i) data_->incCourseOtakara(course);
  }
  void collectCave(int course, const char* cave, int n) {
    for (int i = 0; i < n; ++i) data_->incCaveOtakara(course, id(cave));
  }
  // A panel on course `course`, enabled and refilled.
  void open(WorldMapPanel& panel, int course) {
    panel.setup(screen_, archive_);
    panel.mCourse = course;
    panel.mCourseInfo = Game::stageList->getCourseInfo(course);
    panel.enable();
    frames(screen_, 2);
  }
  bool shown(const char* tag) { return screen_->findByTag(Q2DTag(tag))->isVisible(); }
  std::string userOf(const char* tag) {
    char text[9];
    cw::Screen::tagToText(screen_->findByTag(Q2DTag(tag))->getUserInfo(), text);
    // Seven-character ids: the unused first byte reads '?'.
    return text[0] == '?' ? text + 1 : text;
  }
  float motherX(cw::Screen::CallBack_CounterRV* c) { return c->getMotherPane()->getTranslateX(); }

  std::unique_ptr<test_support::CourseList> courses_;
  std::unique_ptr<Game::PlayData> data_;
  T2DScreen::Mgr* screen_ = nullptr;
  test_support::QpaBytes particleFile_;
};

TEST_F(WorldMapPanelTest, ItStaysInvisibleUntilTheShipIsPlacedAndRefillsOneFadeLater) {
  WorldMapPanel panel;
  panel.setup(screen_, archive_);
  panel.mCourse = 1;
  panel.mCourseInfo = Game::stageList->getCourseInfo(1);
  for (int f = 0; f < 40; ++f) {
    screen_->update();
    ASSERT_EQ(screen_->findByTag(Q2DTag("Ncave0"))->getAlpha(), 0) << f;
  }
  EXPECT_EQ(screen_->findByTag(Q2DTag("Pc_name"))->getUserInfo(), 0u) << "not filled yet";
  panel.enable();
  screen_->update();
  EXPECT_EQ(userOf("Pc_name"), "8391_01") << "refilled as the fade-out completes";
  int frames = 0;
  while (screen_->findByTag(Q2DTag("Pc_name"))->getAlpha() < 255 && frames < 40) {
    screen_->update();
    ++frames;
  }
  EXPECT_EQ(frames, 16) << "in at 16 a frame";
}

// The course row and the cave rows by what was collected, entered and paid.
TEST_F(WorldMapPanelTest, TheRowsShowTheCountsTheMarksAndTheNamesTheTreasuresAndTheDebtGive) {
  // Course 0: all 12 collected; its caves: c0a0 entered and complete,
  // c0a1 entered with 1 of 3, c0a2 never entered. Course 1: 9 of 19.
  collect(0, 12);
  data_->markCaveFinished(0, id("c0a0"));
  collectCave(0, "c0a0", 5);
  data_->markCaveFinished(0, id("c0a1"));
  collectCave(0, "c0a1", 1);
  collect(1, 9);
  for (bool repaid : {false, true}) {
    SCOPED_TRACE(repaid ? "debt repaid" : "debt owed");
    data_->mClearFlags = repaid ? 1 : 0;
    screen_ = loadNodes(panelNodes());
    TParticle2dMgr::sInstance->killAll();
    WorldMapPanel panel;
    open(panel, 0);
    EXPECT_EQ(userOf("Pc_name"), "8390_01");
    EXPECT_EQ(panel.mCourseCollected, 12u);
    EXPECT_TRUE(shown("Ngr_fl0"));
    EXPECT_FLOAT_EQ(motherX(panel.mCourseCounters[0]), 0.0f) << "complete: unshifted";
    EXPECT_TRUE(panel.mCourseCounters[1]->getMotherPane()->isVisible());
    EXPECT_EQ(panel.mCyclers[0]->mEnabled, 1) << "the course row cycles";
    EXPECT_EQ(effects(8), 4 + 2) << "sparkles on four digits of the course's 12 and two of the cave's 5";
    // Row 0 complete, row 1 partial, row 2 not entered, row 3 absent.
    EXPECT_EQ(userOf("Pcave_00"), "8395_01");
    EXPECT_TRUE(shown("Nca_fl0"));
    EXPECT_EQ(panel.mCyclers[1]->mEnabled, 1);
    EXPECT_EQ(userOf("Pcave_01"), "8399_01");
    EXPECT_FALSE(shown("Nca_fl1"));
    EXPECT_FLOAT_EQ(motherX(panel.mRowCounters[1][0]), repaid ? 0.0f : 20.0f);
    EXPECT_EQ(shown("P1_sura"), repaid) << "the total only once repaid";
    EXPECT_EQ(userOf("Pcave_02"), "8419_01") << "not entered";
    EXPECT_EQ(panel.mRowCounters[2][0]->mBlank, repaid) << "blank glyphs once repaid";
    EXPECT_EQ(panel.mRowCounters[2][1]->mBlank, repaid);
    EXPECT_EQ(shown("P2_sura"), repaid) << "owed: only the name";
    EXPECT_FALSE(shown("Ncave3")) << "course 0 has three caves";
    // Both counters pop together every 100 frames while complete.
    int pops[2] = {};
    for (int f = 0; f < 200; ++f) {
      bool idle[2];
      for (int k = 0; k < 2; ++k) idle[k] = panel.mCourseCounters[k]->mDigitRecords[0].mScale.mState == 0;
      screen_->update();
      for (int k = 0; k < 2; ++k) pops[k] += idle[k] && panel.mCourseCounters[k]->mDigitRecords[0].mScale.mState != 0;
    }
    EXPECT_EQ(pops[0], 2);
    EXPECT_EQ(pops[1], 2);
    // Course 1, 9 of 19: owed, only the collected count, shifted right.
    panel.mCourse = 1;
    panel.mCourseInfo = Game::stageList->getCourseInfo(1);
    panel.refreshCourse();
    EXPECT_FALSE(shown("Ngr_fl0"));
    EXPECT_EQ(panel.mCyclers[0]->mEnabled, 0);
    EXPECT_FLOAT_EQ(motherX(panel.mCourseCounters[0]), repaid ? 0.0f : 20.0f);
    EXPECT_EQ(shown("Pg_sra"), repaid);
    EXPECT_TRUE(shown("Ncave3")) << "course 1 has four caves";
    EXPECT_EQ(panel.mCourseCounters[1]->mHidden, !repaid);
    // Back on course 0 its total shows again.
    panel.mCourse = 0;
    panel.mCourseInfo = Game::stageList->getCourseInfo(0);
    panel.refreshCourse();
    EXPECT_FALSE(panel.mCourseCounters[1]->mHidden);
    panel.mCourse = 3;
    panel.mCourseInfo = Game::stageList->getCourseInfo(3);
    panel.refreshCourse();
    EXPECT_FALSE(shown("Ncave3")) << "course 3 has three caves";
    EXPECT_EQ(shown("Ncomp_f"), repaid);
    EXPECT_EQ(shown("Nfinal_f"), !repaid);
  }
}

// A course whose list holds fewer caves than the panel has rows for it
// (course 1 with two of its four): the rows beyond stay hidden, the first
// refill's news skips them, and nothing stops.
TEST_F(WorldMapPanelTest, RowsBeyondTheCoursesCaveListStayHidden) {
  Game::CourseInfo* info = Game::stageList->getCourseInfo(1);
  for (int i = 0; i < 2; ++i) {
    CNode* last = info->mCaveList.getChildAt(info->mCaveList.getChildCount() - 1);
    last->remove();
  }
  ASSERT_EQ(info->mCaveList.getChildCount(), 2);
  WorldMapPanel panel;
  open(panel, 1);
  EXPECT_TRUE(shown("Ncave0"));
  EXPECT_TRUE(shown("Ncave1"));
  EXPECT_FALSE(shown("Ncave2"));
  EXPECT_FALSE(shown("Ncave3"));
  EXPECT_FALSE(panel.mNewsPending) << "the news ran";
}

// The first refill's news compares with what the map showed last and
// sums it up in one sound; a second refill says nothing.
TEST_F(WorldMapPanelTest, TheNewsOfTheFirstRefillPlaysOneSoundForWhatChanged) {
  // Before: c2a0 and c2a1 entered, 1 of c2a1's 2 treasures, 40 pokos.
  const struct Case {
    const char* name;
    bool enterCave;    // c2a2 entered since
    const char* cave;  // where treasures were collected since
    int collected;
    bool morePokos;
    std::uint32_t sound;
  } cases[] = {
      {"new cave completed", true, "c2a2", 2, false, 0x1843},
      {"new cave and a treasure", true, "c2a2", 1, true, 0x1842},
      {"new cave and pokos", true, nullptr, 0, true, 0x1841},
      {"new cave", true, nullptr, 0, false, 0x1840},
      {"cave completed", false, "c2a1", 1, true, 0x183F},
      {"a treasure", false, "c2a0", 1, true, 0x183E},
      {"pokos", false, nullptr, 0, true, 0x183D},
      {"nothing", false, nullptr, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_ = std::make_unique<Game::PlayData>();
    Game::playData = data_.get();
    data_->markCaveFinished(2, id("c2a0"));
    data_->markCaveFinished(2, id("c2a1"));
    collectCave(2, "c2a1", 1);
    data_->mMoney = 40;
    data_->keepWorldMapState();
    if (c.enterCave) data_->markCaveFinished(2, id("c2a2"));
    if (c.cave != nullptr) collectCave(2, c.cave, c.collected);
    if (c.morePokos) data_->mMoney = 65;
    screen_ = loadNodes(panelNodes());
    se().clear();
    TParticle2dMgr::sInstance->killAll();
    WorldMapPanel panel;
    open(panel, 2);
    EXPECT_EQ(count(c.sound), c.sound != 0 ? 1 : 0);
    EXPECT_EQ(effects(7), c.enterCave ? 5 : 0) << "five puffs along the new cave's name";
    EXPECT_EQ(panel.mLastNews, c.sound);
    const size_t sounds = se().size();
    panel.fadeOut();
    frames(screen_, 40);
    EXPECT_EQ(se().size(), sounds) << "a second refill is silent";
    EXPECT_FALSE(panel.mNewsPending);
  }
}

}  // namespace
