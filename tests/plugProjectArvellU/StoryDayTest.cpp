// A story day run headless by the section's own machine: the world map
// (A chooses the course), the load that shows the course's title before
// the disc thread builds the day, the tuffs falling from the sky and the
// course's first-visit scene, the day's ticks
// until the clock passes the day's end, the day end with its cut scenes
// (the formation into the nests, the tuffs left outside lost and running
// from the take-off), the day's result (its cut scene and the day-end
// pages), the world map and the next day's load. Two runs from a
// reset of the world's globals, and runs in two other processes, give the
// same per-tick digests and random-draw counts, and the HUD switch changes
// neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Screen/Game2DMgr.h"
#include "Game/ItemCave.h"
#include "Game/PlayData.h"
#include "Game/SingleGameSection.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/StoryResultStates.h"
#include "Game/StorySelectState.h"
#include "hd/WorldMap.h"
#include "sysVTU/Controller.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/Navi.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "support/game_boot_files.h"
#include "support/hud_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "support/sound_disc.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/DrawBuffer.h"

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

int kTicks = 140;

struct DayRun {
  std::vector<std::uint64_t> digests;
  std::vector<int> draws;
  std::vector<int> states;
  std::vector<std::uint32_t> days;
  int firstFall = 0;
  int secondFall = 0;
  int lost = 0;
  int stored = 0;
  std::vector<std::string> movies;
  std::vector<std::string> titles;
};

int drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n < 100000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

std::uint64_t digest(int tick) {
  std::uint64_t h = test_support::fnv1a64(14695981039346656037ull, &tick, sizeof tick);
  const std::uint32_t rng = qstl::rng::get_sim_state();
  h = test_support::fnv1a64(h, &rng, sizeof rng);
  if (Game::gameSystem != nullptr && Game::gameSystem->mTimeMgr != nullptr) {
    const Game::TimeMgr& t = *Game::gameSystem->mTimeMgr;
    h = test_support::fnv1a64(h, &t.mHour, sizeof t.mHour);
    h = test_support::fnv1a64(h, &t.mDayCount, sizeof t.mDayCount);
  }
  if (Game::tuffMgr != nullptr) {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      const Vector3f p = tuff.getPosition();
      const int state = tuff.getStateID();
      h = test_support::fnv1a64(h, &p, sizeof p);
      h = test_support::fnv1a64(h, &state, sizeof state);
      h = test_support::fnv1a64(h, &tuff.mColourKind, sizeof tuff.mColourKind);
    }
  }
  return h;
}

int liveTuffs() {
  int n = 0;
  if (Game::tuffMgr == nullptr) return 0;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) n += Game::tuffMgr->isLive(i) ? 1 : 0;
  return n;
}

// The ground HUD's archive, which the day opens for real.
std::pair<std::string, std::vector<std::uint8_t>> hudFile() {
  return {"/new_screen/eng/res_ground.szs", test_support::hud_archive()};
}

class StoryDayRun : public story_test::StoryTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    return test_support::game_boot_files_with({hudFile()});
  }
  // The day's digests and draw counts folded into one line.
  static std::string folded(const DayRun& run) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint64_t d : run.digests) h = test_support::fnv1a64(h, &d, sizeof d);
    for (int d : run.draws) h = test_support::fnv1a64(h, &d, sizeof d);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }
  // The first `count` tuffs join the first captain; the others are taken
  // far from the ship's landing place, where the day's end leaves them.
  static void joinFormation(int count) {
    Game::Navi* navi = Game::naviMgr != nullptr ? Game::naviMgr->getAt(0) : nullptr;
    ASSERT_NE(navi, nullptr);
    float x = 900.0f;
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      if (count-- > 0) {
        TuffAI::ActFormationInitArg arg(navi, 0, 0);
        tuff.mBrain->start(0, &arg);
      } else {
        tuff.setPosition(Vector3f(x, 0.0f, 900.0f), false);
        x += 20.0f;
      }
    }
  }
  DayRun run(bool hideHud) {
    Game::reset_world_globals();
    Game::hudHidden = hideHud;
    qstl::rng::srand(4242);
    // A play data over the one course of the list (made outside the
    // section's heaps).
    list_.mCourseCount = 1;
    if (list_.getChild() == nullptr) list_.add(&course_);
    Game::stageList = &list_;
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    Game::PlayData* data = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    Game::playData = data;
    data->reset();
    Game::TuffContainer& field = data->mCaveSaveData.mFormation;
    field.clear();
    field.getCount(0, 0) = 6;
    field.getCount(1, 1) = 4;
    field.getCount(2, 2) = 2;
    makeStory();
    section_->runMovies = true;
    // The day's screen is the real HUD, under which the day end gathers
    // the tuffs.
    section_->realGroundHud = true;
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    testing::internal::GetCapturedStdout();
    Game::gameSystem->mTimeMgr->mDayCount = 29;
    DayRun out;
    for (int tick = 0; tick < kTicks; ++tick) {
      // Eight of the day's tuffs join the first captain; the other four
      // are left outside when the day ends.
      if (tick == 50) joinFormation(8);
      // Half-way through the first day the clock is put past its end.
      if (tick == 60) Game::gameSystem->mTimeMgr->setTime(Game::gameSystem->mTimeMgr->mParms.mEndHour() + 0.5f);
      // A on the fourth frame of the result cut scene opens the pages.
      auto* result = dynamic_cast<Game::SingleGame::MainResultState*>(section_->mCurrentState);
      const bool pressA = result != nullptr && result->mStage == Game::SingleGame::MainResultState::kMovie &&
                          result->mFrameCount == 3;
      if (pressA) result->mPad->mButton.mTrigger = 0x100;
      // The world map answers its first running frame with the course (its
      // flight and dive are the map's own tests').
      auto* map = dynamic_cast<Game::SingleGame::SelectState*>(section_->mCurrentState);
      if (map != nullptr && map->mStage == Game::SingleGame::SelectState::kRunning && map->mWorldMap != nullptr) {
        map->mWorldMap->mAnswer = hd::Screen::WorldMap::kCourseChosen;
      }
      const std::uint32_t before = qstl::rng::get_sim_state();
      testing::internal::CaptureStdout();
      section_->doUpdate();
      // The disc thread does the frame's jobs (the HUD's archive) while
      // the frame waits, as in the program's runs.
      finishDiscJobs();
      if (pressA) result->mPad->mButton.mTrigger = 0;
      // The cut scenes asked for play through in the frame.
      section_->playPendingMovies();
      // The load's title is drawn (the other states' draws are the
      // world's, which the digest leaves out).
      if (section_->mCurrentState->mId == Game::SingleGame::kLoadState) {
        section_->mCurrentState->draw(*section_, *section_->mGraphics);
      }
      // What the frame's draw does with the entered models.
      if (section_->mOpaBuffers != nullptr) section_->mOpaBuffers->frameInitAll();
      if (section_->mXluBuffers != nullptr) section_->mXluBuffers->frameInitAll();
      testing::internal::GetCapturedStdout();
      out.draws.push_back(drawsBetween(before, qstl::rng::get_sim_state()));
      out.states.push_back(section_->mCurrentState->mId);
      out.days.push_back(Game::gameSystem->mTimeMgr->mDayCount);
      out.digests.push_back(digest(tick));
      if (auto* dayEnd = dynamic_cast<Game::SingleGame::DayEndState*>(section_->mCurrentState)) {
        out.lost = dayEnd->mLost.getTotal();
      }
      if (tick == 4) out.firstFall = liveTuffs();
      if (tick == kTicks - 1) out.secondFall = liveTuffs();
    }
    out.stored = data->mContainer.getTotal();
    for (const auto& movie : section_->movies) out.movies.push_back(movie.name);
    out.titles = section_->titles;
    // Left mid-day as the story's ways out leave it: the screens closed
    // (their archives let go), once the disc thread is done with them.
    finishDiscJobs();
    if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
    if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
    delete section_;
    section_ = nullptr;
    Game::hudHidden = false;
    Game::playData = &play_;
    delete data;
    Game::stageList = nullptr;
    return out;
  }
  void TearDown() override {
    while (list_.getChild() != nullptr) list_.getChild()->remove();
    Game::stageList = nullptr;
    StoryTest::TearDown();
  }

  Game::CourseInfo course_;
  Game::StageList list_;
};

TEST_F(StoryDayRun, ADayAndTheNextRunTheSameTwiceAndWithTheHudHidden) {
  if (const char* t = std::getenv("STORY_TICKS")) kTicks = std::atoi(t);
  const DayRun first = run(false);
  // The machine ran the world map (set up, loaded, then A) into the load,
  // which showed the course's title for a frame before the day was built.
  const std::vector<int> start(first.states.begin(), first.states.begin() + 5);
  EXPECT_EQ(start, (std::vector<int>{Game::SingleGame::kSelectState, Game::SingleGame::kSelectState,
                                     Game::SingleGame::kLoadState, Game::SingleGame::kLoadState,
                                     Game::SingleGame::kGameState}));
  EXPECT_EQ(first.draws[4], 12 * 6) << "six draws for each of the twelve falling tuffs (the fall's five and its drag)";
  EXPECT_EQ(first.firstFall, 12);
  // The day ended through the day end at the clock: the tuffs in the
  // formation went into the nests, the others were lost and ran from the
  // take-off (two draws each: the place and the escape's side), and the
  // result led to the next day's load.
  EXPECT_EQ(first.states[59], Game::SingleGame::kGameState);
  EXPECT_EQ(first.states[60], Game::SingleGame::kDayEndState);
  EXPECT_EQ(first.days[61], 29u);
  EXPECT_EQ(first.states[62], Game::SingleGame::kMainResultState);
  EXPECT_EQ(first.days[62], 30u);
  EXPECT_GT(first.lost, 0);
  EXPECT_GT(first.stored, 0);
  EXPECT_EQ(first.lost + first.stored, 12);
  // The tick the day-end scenes start: one idle draw of a free tuff in
  // the world's update, two for each tuff of the formation scattered round
  // the ship (angle and distance) and two for each lost tuff born to run
  // from the take-off (its escape side and place).
  EXPECT_EQ(first.draws[61], 1 + 2 * first.stored + 2 * first.lost);
  // The course's first visit, then the day's result: its cut scene, A on
  // its fourth frame opening the pages, their answers (-1, 0, then 1)
  // letting the cut scene end, the world map and the next day's load with
  // the course's later scene and, as red tufflets now wait in the nests,
  // the red nest's first-visit scene before the HUD.
  EXPECT_EQ(first.movies, (std::vector<std::string>{"x01_gamestart", "s01_dayend", "s21_dayend_takeoff",
                                                    "s02_dayend_result", "s00_coursein", "g2C_inout_red"}));
  EXPECT_EQ(first.titles,
            (std::vector<std::string>{"course 0", "ground hud", "day-end result 0", "course 0", "ground hud"}));
  const std::vector<int> result(first.states.begin() + 62, first.states.begin() + 71);
  EXPECT_EQ(result, std::vector<int>(9, Game::SingleGame::kMainResultState));
  const std::vector<int> next(first.states.begin() + 71, first.states.begin() + 77);
  EXPECT_EQ(next, (std::vector<int>{Game::SingleGame::kSelectState, Game::SingleGame::kSelectState,
                                    Game::SingleGame::kSelectState, Game::SingleGame::kLoadState,
                                    Game::SingleGame::kLoadState, Game::SingleGame::kGameState}));
  EXPECT_EQ(first.states.back(), Game::SingleGame::kGameState);
  EXPECT_EQ(first.secondFall, 0) << "the day's tuffs wait in the nests";

  const DayRun second = run(false);
  EXPECT_EQ(second.digests, first.digests);
  // Other processes run the same day to the same digests and draws.
  const std::string want = folded(first);
  for (int process = 0; process < 2; ++process) {
    const std::map<std::string, std::string> env{{"QUISTAL_STORY_DIGEST", "1"}};
    const test_support::ProcessResult child =
        test_support::run_process({"/proc/self/exe", "--gtest_filter=StoryDayRun.PrintsTheFoldedDay"}, env);
    ASSERT_EQ(child.exit_code, 0) << child.err;
    EXPECT_NE(child.out.find("story-day " + want), std::string::npos) << "process " << process << ": " << child.out;
  }
  EXPECT_EQ(second.draws, first.draws);
  const DayRun hidden = run(true);
  EXPECT_EQ(hidden.digests, first.digests) << "presentation leaves the world alone";
  EXPECT_EQ(hidden.draws, first.draws);
  EXPECT_EQ(panics_.only(), "");
}

// A day with a cave visit as the section's machine runs it, under the
// sound system with a current scene as in the program: the day, the five
// red tufflets joining the first captain, the cave chosen at its hole (the
// hole's scene, the save prompt before the cave), the cave floor's load
// and its floor with the tufflets that came along, the way out by the
// geyser, the cave's result, and the load back above ground into the same
// day. The game's card manager then saves the story onto a card image,
// whose body is the play data's and reads back to the same body. Two runs
// give the same digests.
class StoryCaveVisit : public StoryDayRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    return test_support::game_boot_files_with(test_support::sound_scene_files());
  }
  void SetUp() override {
    StoryDayRun::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    ASSERT_TRUE(sound_->ready());
    // The section makes its own boss fader.
    delete TSM::BossBgmFader::Mgr::sInstance;
  }
  // Every tufflet has landed from its fall and walks.
  static bool allWalking() {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (Game::tuffMgr->isLive(i) && Game::tuffMgr->mArray[i].getStateID() != 0) return false;
    }
    return true;
  }
  // Every tufflet follows the first captain, as whistled.
  static void followCaptain() {
    Game::Navi* navi = Game::naviMgr != nullptr ? Game::naviMgr->getAt(0) : nullptr;
    ASSERT_NE(navi, nullptr);
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      tuff.mNavi = navi;
      t2_tuff_set_navi(&tuff, navi);
      TuffAI::ActFormationInitArg arg(navi, 0, 0);
      tuff.mBrain->start(0, &arg);
    }
  }
  struct Visit {
    std::vector<int> states;
    std::vector<std::uint64_t> digests;
    std::vector<std::string> movies, titles;
    // The tufflets the cave menu counted, those live in the cave on its
    // tenth tick and when the geyser is chosen, and those back above
    // ground at the end.
    int withCaptain = -1, inCave = -1, leaving = -1, back = -1;
    // Those live when the hole to the next floor is chosen, and on that
    // floor's tenth tick.
    int falling = -1, onNextFloor = -1;
    int keptOfFloor = 0;
    int caveRows = -1;
    std::vector<std::uint8_t> body;
  };
  Visit visit() {
    Game::reset_world_globals();
    // The cave's entrance, naming the cave's information file (made
    // outside the section's heaps).
    QKRHeap* wasHeap = QKRHeap::makeCurrent(previous_);
    Game::ItemCave::Item hole;
    QKRHeap::makeCurrent(wasHeap);
    cave_.mCaveId.setID('t', 'c', '0', '1');
    hole.setNames("caveinfo.txt", "", cave_.mCaveId);
    qstl::rng::srand(4242);
    list_.mCourseCount = 1;
    if (list_.getChild() == nullptr) list_.add(&course_);
    cave_.mCaveId.setID('t', 'c', '0', '1');
    cave_.mTreasureCount = 1;
    cave_.mTreasureFile = "caveinfo.txt";
    if (course_.mCaveList.getChild() == nullptr) course_.mCaveList.add(&cave_);
    course_.mCaveCount = 1;
    Game::stageList = &list_;
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    Game::PlayData* data = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    Game::playData = data;
    data->reset();
    Game::TuffContainer& field = data->mCaveSaveData.mFormation;
    field.clear();
    field.getCount(1, 0) = 5;
    makeStory();
    section_->runMovies = true;
    section_->saveDone = true;
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    testing::internal::GetCapturedStdout();
    Game::gameSystem->mTimeMgr->mDayCount = 3;
    Visit out;
    int dayTicks = 0, caveTicks = 0, followed = -1, floor = -1;
    for (int tick = 0; tick < ticks_; ++tick) {
      const int state = section_->mCurrentState->mId;
      // The world map answers its first running frame with the course.
      auto* map = dynamic_cast<Game::SingleGame::SelectState*>(section_->mCurrentState);
      if (map != nullptr && map->mStage == Game::SingleGame::SelectState::kRunning && map->mWorldMap != nullptr) {
        map->mWorldMap->mAnswer = hd::Screen::WorldMap::kCourseChosen;
      }
      testing::internal::CaptureStdout();
      // Once the tufflets have landed (sixty ticks into the day at the
      // earliest) they follow the captain; ten ticks later
      // the cave's hole is chosen (the cave menu counting the
      // captain's tufflets, then its yes); twenty ticks into
      // the cave the geyser.
      if (state == Game::SingleGame::kGameState && ++dayTicks >= 60 && followed < 0 && allWalking()) {
        followCaptain();
        followed = dayTicks;
      }
      if (state == Game::SingleGame::kGameState && followed >= 0 && dayTicks == followed + 10) {
        section_->answer = Game::SingleGameSection::kAnswerYes;
        section_->openCaveInMenu(&hole, cave_.mCaveId.mId, 0);
        out.withCaptain = section_->lastCount;
      }
      if (state != Game::SingleGame::kGameState) section_->answer = 0;
      if (state == Game::SingleGame::kCaveState) {
        // Each floor counts its own ticks: twenty ticks into a floor that
        // is not the cave's last the hole to the next, into the last the
        // geyser.
        if (section_->mFloorIndex != floor) {
          floor = section_->mFloorIndex;
          caveTicks = 0;
        }
        ++caveTicks;
        if (caveTicks == 10 && floor == 0) out.inCave = liveTuffs();
        if (caveTicks == 10 && floor == 1) out.onNextFloor = liveTuffs();
        if (caveTicks == 20 && floor + 1 < floors_) {
          out.falling = liveTuffs();
          section_->onNextFloorChosen(nullptr);
        } else if (caveTicks == 20) {
          out.leaving = liveTuffs();
          section_->onGeyserChosen(nullptr);
        }
      }
      section_->doUpdate();
      section_->playPendingMovies();
      if (section_->mCurrentState->mId == Game::SingleGame::kLoadState) {
        section_->mCurrentState->draw(*section_, *section_->mGraphics);
      }
      if (section_->mOpaBuffers != nullptr) section_->mOpaBuffers->frameInitAll();
      if (section_->mXluBuffers != nullptr) section_->mXluBuffers->frameInitAll();
      testing::internal::GetCapturedStdout();
      out.states.push_back(section_->mCurrentState->mId);
      out.digests.push_back(digest(tick));
      if (section_->caveRecord != nullptr && out.caveRows < 0) out.caveRows = section_->caveRecord->mRowCount;
    }
    out.back = liveTuffs();
    for (const auto& movie : section_->movies) out.movies.push_back(movie.name);
    out.titles = section_->titles;
    RamStream stream(bodyBytes_, sizeof bodyBytes_);
    if (data->write(stream)) out.body.assign(bodyBytes_, bodyBytes_ + stream.mPosition);
    saveOntoCard();
    if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
    // The captains outlive the floor: they keep nothing of it (no cell, no
    // partner, no follower).
    for (int i = 0; i < Game::naviMgr->mCount; ++i) {
      const Game::Navi& navi = *Game::naviMgr->mNavis[i];
      for (const Game::CellLeg& leg : navi.mLegs) out.keptOfFloor += leg.mCell != nullptr ? 1 : 0;
      out.keptOfFloor += navi.mCollisionBuffer.mCount + navi.mPlate->mUsedCount;
    }
    delete section_;
    section_ = nullptr;
    Game::playData = &play_;
    delete data;
    Game::stageList = nullptr;
    return out;
  }
  // The game's card manager makes the save file on a card image in the
  // scratch folder and saves player 1 into it.
  void saveOntoCard() {
    MemoryCardInterface::restoreDefaults();
    vesper::card::reset_card_module();
    vesper::card::set_file_type(vesper::card::kFileTypeImage);
    std::filesystem::remove_all(cardFolder());
    std::filesystem::create_directories(cardFolder());
    CARDSetBasePath(cardFolder().string().c_str(), -1);
    auto* mgr = new Game::MemoryCard::Mgr();
    mgr->init();
    sys->mCardMgr = mgr;
    const auto drain = [&] {
      for (int i = 0; i < 16 && mgr->runQueuedCommand(); ++i) {
      }
    };
    EXPECT_TRUE(mgr->checkCard());
    drain();
    EXPECT_TRUE(mgr->requestCreateFile());
    drain();
    EXPECT_TRUE(mgr->requestSavePlayer(0));
    drain();
    EXPECT_EQ(mgr->getCardStatus(), 2) << "saved";
    sys->mCardMgr = nullptr;
    delete mgr;
    vesper::card::reset_card_module();
  }
  std::filesystem::path cardFolder() const { return scratch_.path() / "card"; }
  // The body of player 1's one saved slot on the card image.
  std::vector<std::uint8_t> cardBody(std::size_t size) const {
    std::ifstream in(cardFolder() / "MemoryCardA.USA.raw", std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::uint8_t> body;
    for (std::size_t i = 0; i + Game::MemoryCard::kPlayerBodyOffset + size <= image.size(); ++i) {
      if (std::memcmp(&image[i], "aVlP3000", 8) != 0 || image[i + 8] != 0) continue;
      EXPECT_TRUE(body.empty()) << "one slot";
      const auto* at = &image[i + Game::MemoryCard::kPlayerBodyOffset];
      body.assign(at, at + size);
    }
    return body;
  }
  void TearDown() override {
    while (course_.mCaveList.getChild() != nullptr) course_.mCaveList.getChild()->remove();
    course_.mCaveCount = 0;
    sound_.reset();
    StoryDayRun::TearDown();
  }
  // The cave's floors (as its information file has them) and the run's
  // ticks.
  int floors_ = 1;
  int ticks_ = 200;
  Game::CaveOtakara cave_;
  std::uint8_t bodyBytes_[64 * 1024] = {};
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
  test_support::ScratchDir scratch_{"story-cave-visit"};
};

TEST_F(StoryCaveVisit, ADayGoesIntoTheCaveOutByTheGeyserThroughItsResultAndBackAboveGround) {
  using namespace Game::SingleGame;
  const Visit first = visit();
  std::vector<int> changes;
  for (int s : first.states) {
    if (changes.empty() || changes.back() != s) changes.push_back(s);
  }
  EXPECT_EQ(changes, (std::vector<int>{kSelectState, kLoadState, kGameState, kLoadState, kCaveState,
                                       kCaveResultState, kLoadState, kGameState}));
  EXPECT_EQ(first.withCaptain, 5) << "the cave menu counts the captain's tufflets";
  EXPECT_EQ(first.inCave, 5) << "the tufflets came along";
  EXPECT_EQ(first.leaving, 5);
  EXPECT_EQ(first.back, 5) << "and came out again";
  EXPECT_EQ(first.keptOfFloor, 0);
  // Nothing was collected or lost in the cave: the result has no row.
  EXPECT_EQ(first.caveRows, 0);
  // The hole's scene, the save prompt before the cave, the cave's entry
  // scenes, its floor title and HUD (the one floor is the last), the
  // geyser's escape, the cave's result and the return's scenes above
  // ground.
  EXPECT_EQ(first.movies, (std::vector<std::string>{"x01_gamestart", "s09_holein", "s0B_cv_coursein",
                                                    "g07_cv_gamestart", "s0C_cv_escape", "s0E_return_cave",
                                                    "g08_first_return"}));
  EXPECT_EQ(first.titles, (std::vector<std::string>{"course 0", "ground hud", "save 1", "floor 1", "cave hud 2 last",
                                                    "cave result 0", "course 0", "ground hud"}));
  ASSERT_FALSE(first.body.empty());
  // The card holds the play data's body.
  EXPECT_EQ(cardBody(first.body.size()), first.body);
  const Visit second = visit();
  EXPECT_EQ(second.digests, first.digests);
  EXPECT_EQ(second.body, first.body);
  EXPECT_EQ(panics_.only(), "");
}

// The same day into a cave of two floors: twenty ticks into the first the
// hole to the next is chosen (its scene, the save prompt), the next floor
// loads behind its title with the tufflets that fell along, and from there
// the geyser leads out as before. Two runs give the same digests.
class StoryCaveFloors : public StoryCaveVisit {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = test_support::sound_scene_files();
    // The boot disc's cave with its one floor block over floors 0 and 1.
    const std::string info =
        "{c000} 4 2\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 1\r\n{f002} 4 0\r\n{f005} 4 3\r\n"
        "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nKovodizo 4 0\r\nPelplant 5 0\r\n0\r\n0\r\n";
    files.emplace_back("/user/Jossi/mapunits/caveinfo/caveinfo.txt",
                       std::vector<std::uint8_t>(info.begin(), info.end()));
    return test_support::game_boot_files_with(files);
  }
  void SetUp() override {
    floors_ = 2;
    ticks_ = 280;
    StoryCaveVisit::SetUp();
  }
};

TEST_F(StoryCaveFloors, TheHoleLeadsToTheNextFloorWhoseLoadShowsItsTitle) {
  using namespace Game::SingleGame;
  const Visit first = visit();
  std::vector<int> changes;
  for (int s : first.states) {
    if (changes.empty() || changes.back() != s) changes.push_back(s);
  }
  EXPECT_EQ(changes, (std::vector<int>{kSelectState, kLoadState, kGameState, kLoadState, kCaveState, kLoadState,
                                       kCaveState, kCaveResultState, kLoadState, kGameState}));
  EXPECT_EQ(first.inCave, 5);
  EXPECT_EQ(first.falling, 5);
  EXPECT_EQ(first.onNextFloor, 5) << "the tufflets fell along";
  EXPECT_EQ(first.back, 5);
  EXPECT_EQ(first.keptOfFloor, 0);
  std::string titles;
  for (const std::string& t : first.titles) titles += t + ";";
  EXPECT_NE(titles.find("floor 1;"), std::string::npos) << titles;
  EXPECT_NE(titles.find("floor 2;"), std::string::npos) << titles;
  std::string movies;
  for (const std::string& m : first.movies) movies += m + ";";
  EXPECT_NE(movies.find("s09_holein;s0B_cv_coursein;g07_cv_gamestart;s09_holein;"), std::string::npos) << movies;
  const Visit second = visit();
  EXPECT_EQ(second.digests, first.digests);
  EXPECT_EQ(panics_.only(), "");
}

// What another process prints of the day (only when asked for, by the
// test above).
TEST_F(StoryDayRun, PrintsTheFoldedDay) {
  if (std::getenv("QUISTAL_STORY_DIGEST") == nullptr) GTEST_SKIP() << "run by the two-process check";
  const DayRun day = run(false);
  std::printf("story-day %s\n", folded(day).c_str());
}

}  // namespace
