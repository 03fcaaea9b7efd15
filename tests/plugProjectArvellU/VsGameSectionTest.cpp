// The versus section's counters and answers: its own graphics FIFO, the
// tufflet-count ratio, the
// spray counts, the yellow-marble slots and suctions, the stage choice,
// the flower pool's pace, the starting tufflets around the nests and the
// escape menu's answer.
#include "Game/VSFifo.h"
#include "Quarto/QUtility/QUTGraphFifo.h"
#include "sysVTU/GameConfig.h"
#include "vesper/vx/shadow.h"
#include "Game/VsGameSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapContext.h"
#include "Game/Cave/RandMapMgr.h"
#include "TSM/DirectorMgr.h"
#include "TSSystem/Director.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemHole.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "support/cave_units.h"
#include "sysCommonU/Stream.h"

namespace {

// The calls the section makes on its current state.
struct RecordingState : public Game::VsGame::State {
  void onBattleFinished(Game::VsGameSection&, int team, bool byYellow) override {
    finished.push_back(std::to_string(team) + (byYellow ? " yellow" : " marble"));
  }
  std::vector<std::string> finished;
};

class VsGameSectionTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    section_ = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
  }
  void TearDown() override {
    // The section takes the program-wide managers with it; these are the
    // fixture's.
    Game::TuffMgr* tuffs = Game::tuffMgr;
    Game::NaviMgr* navis = Game::naviMgr;
    Game::UpdateMgr* updates = Game::updateMgr;
    Game::tuffMgr = nullptr;
    Game::naviMgr = nullptr;
    Game::updateMgr = nullptr;
    delete section_;
    Game::tuffMgr = tuffs;
    Game::naviMgr = navis;
    Game::updateMgr = updates;
    // The pellets go with the test's heap.
    delete Game::ItemOnyon::mgr;
    Game::ItemOnyon::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }

  Game::Pellet* pellet(std::uint8_t vsKind) {
    auto* p = new Game::Pellet();
    p->mVsKind = vsKind;
    pellets_.push_back(p);
    return p;
  }

  Game::VsGameSection* section_ = nullptr;
  std::vector<Game::Pellet*> pellets_;
};

TEST_F(VsGameSectionTest, TheCountRatioComparesTheTeamsAfterTheirHandicaps) {
  const float logTwo = static_cast<float>(std::log10(2.0)) / static_cast<float>(std::log10(50.0));
  const struct {
    int red, blue;  // map tufflets
    int handicapRed, handicapBlue;
    float ratio, logRatio;
  } cases[] = {
      {9, 4, 2, 2, 2.0f, logTwo},    // terms 10 and 5
      {4, 9, 2, 2, 2.0f, -logTwo},   // swapped: negative
      {5, 5, 2, 2, 1.0f, 0.0f},
      {0, 20, 3, 2, 99.0f, 1.0f},    // red term 0: ratio kept, 1.0
      {0, 4, 5, 2, 5.0f, static_cast<float>(std::log10(5.0)) / static_cast<float>(std::log10(50.0)) * -1.0f},
  };
  for (const auto& c : cases) {
    Game::GameStat::clear();
    for (int i = 0; i < c.red; ++i) Game::GameStat::aliveTuffs.incColor(1);
    for (int i = 0; i < c.blue; ++i) Game::GameStat::sproutTuffs.incColor(0);
    section_->mHandicap[0] = c.handicapRed;
    section_->mHandicap[1] = c.handicapBlue;
    section_->mCountRatio = 99.0f;
    section_->updateCountRatio();
    EXPECT_FLOAT_EQ(section_->mCountRatio, c.ratio) << c.red << " " << c.blue;
    EXPECT_FLOAT_EQ(section_->mCountLogRatio, c.logRatio) << c.red << " " << c.blue;
  }
  EXPECT_NEAR(logTwo, 0.177f, 0.001f);
}

TEST_F(VsGameSectionTest, SpraysCountByPlayerAndTypeAndOthersAreFatal) {
  Game::GameMessageVsGetDoping pick(1, 0);
  EXPECT_TRUE(section_->sendMessage(&pick));
  EXPECT_TRUE(section_->sendMessage(&pick));
  EXPECT_EQ(section_->getSprayCount(1, 0), 2);
  EXPECT_EQ(section_->getSprayCount(0, 0), 0);
  EXPECT_EQ(panics_.only(), "");
  section_->getSprayCount(2, 0);
  EXPECT_EQ(panics_.only(), "2 playerID\n");
  panics_.messages().clear();
  section_->getSprayCount(0, 3);
  EXPECT_EQ(panics_.only(), "3 typeID\n");
  section_->clearSprayCounts();
  EXPECT_EQ(section_->getSprayCount(1, 0), 0);
}

TEST_F(VsGameSectionTest, YellowMarblesTakeSevenSlotsAndLeaveThemWhenTheyDie) {
  std::vector<Game::Pellet*> yellows;
  for (int i = 0; i < 8; ++i) yellows.push_back(pellet(Game::Pellet::kVsYellowMarble));
  for (int i = 0; i < 7; ++i) {
    Game::GameMessagePelletBorn born(yellows[i]);
    EXPECT_TRUE(section_->sendMessage(&born)) << i;
  }
  Game::GameMessagePelletBorn eighth(yellows[7]);
  EXPECT_FALSE(section_->sendMessage(&eighth)) << "no space for new yellow";
  Game::GameMessagePelletBorn again(yellows[2]);
  EXPECT_FALSE(section_->sendMessage(&again)) << "already held";
  Game::GameMessagePelletBorn flower(pellet(Game::Pellet::kVsFlower));
  EXPECT_FALSE(section_->sendMessage(&flower));
  Game::GameMessagePelletDead dead(yellows[2]);
  EXPECT_TRUE(section_->sendMessage(&dead));
  EXPECT_EQ(section_->mYellowMarbles[2], nullptr);
  EXPECT_FALSE(section_->sendMessage(&dead)) << "no entry for pellet";
  EXPECT_TRUE(section_->sendMessage(&eighth)) << "the freed slot";
  EXPECT_EQ(section_->mYellowMarbles[2], yellows[7]);
}

// A team that holds exactly three yellow marbles plays its tension music
// in the versus battle: director 3 for team 0 (the red nest), 4 for team 1;
// the fourth wins and ends it.
TEST_F(VsGameSectionTest, TheThirdSuctionPlaysTheTensionAndTheFourthWins) {
  sound_scene_test::SoundScene sound(7, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  sound.bindTracks();
  TSSystem::DirectorBase* tension[2] = {TSM::getVersusDirector(3), TSM::getVersusDirector(4)};
  ASSERT_TRUE(tension[0] != nullptr && tension[1] != nullptr);
  Game::GameMessageVsGetOtakara red(0);
  EXPECT_TRUE(section_->sendMessage(&red));
  EXPECT_EQ(section_->mYellowsSucked[0], 0) << "nothing without a state";
  RecordingState state;
  section_->mCurrentState = &state;
  Game::GameMessageVsGetOtakara blue(1);
  struct Step {
    Game::GameMessageVsGetOtakara* message;
    bool on[2];  // the teams' tension
    const char* finished;
  };
  const Step steps[] = {
      {&red, {false, false}, ""}, {&red, {false, false}, ""},          // fewer than three
      {&red, {true, false}, ""},                                        // three held
      {&blue, {true, false}, ""}, {&blue, {true, false}, ""}, {&blue, {true, true}, ""},
      {&red, {false, true}, "0 yellow"},                                // the fourth
      {&blue, {false, false}, "1 yellow"},
  };
  for (const Step& s : steps) {
    state.finished.clear();
    section_->sendMessage(s.message);
    SCOPED_TRACE(std::to_string(section_->mYellowsSucked[0]) + " red, " +
                 std::to_string(section_->mYellowsSucked[1]) + " blue");
    EXPECT_EQ(tension[0]->isOn(), s.on[0]);
    EXPECT_EQ(tension[1]->isOn(), s.on[1]);
    EXPECT_EQ(state.finished, s.finished[0] != '\0' ? std::vector<std::string>{s.finished} : std::vector<std::string>{});
  }
  Game::GameMessageVsBattleFinished marble(1);
  section_->sendMessage(&marble);
  EXPECT_EQ(state.finished.back(), "1 marble");
  section_->mCurrentState = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsGameSectionTest, MarblesAndFlowersStandWhereTheGeneratedFloorDropsThemBetweenTheNests) {
  // A versus floor of the synthetic units; its builder knows the nests'
  // route scores and answers the section's drop requests.
  qstl::rng::srand(7);
  Game::Cave::setDrawSource(nullptr, nullptr);
  const std::vector<cave_units::UnitDef> defs = cave_units::synthetic();
  Game::MapUnitInterface* units = cave_units::build(defs);
  Game::Cave::GeneratedRandMapMgr floor(1);
  floor.setup(units, static_cast<int>(defs.size()), cave_units::floor(cave_units::syntheticFloor()), false, nullptr);
  floor.generate();
  Game::Cave::randMapMgr = &floor;
  Vector3f nests[2];
  floor.getStartPosition(nests[0], false);
  floor.getStartPosition(nests[1], true);

  struct Row {
    const char* what;
    int count;
    float low, high;
  } rows[] = {{"team marble", 1, 0.2f, 0.8f}, {"flower", 1, 0.6f, 0.8f}, {"three yellow marbles", 3, 0.4f, 0.6f},
              {"seven yellow marbles", 7, 0.4f, 0.6f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Vector3f got[7];
    Vector3f want[7];
    qstl::rng::srand(4242);
    if (row.count == 1) {
      got[0] = section_->routePoint(row.low, row.high);
    } else {
      section_->routePoints(got, row.count, row.low, row.high);
    }
    const std::uint32_t after = qstl::rng::get_sim_state();
    qstl::rng::srand(4242);
    if (row.count == 1) {
      floor.getItemDropPosition(want[0], row.low, row.high);
    } else {
      floor.getItemDropPositions(want, row.count, row.low, row.high);
    }
    EXPECT_EQ(qstl::rng::get_sim_state(), after);
    for (int i = 0; i < row.count; ++i) {
      EXPECT_EQ(got[i], want[i]) << "point " << i;
      // A spot of the floor, not a point of the straight line between the
      // nests.
      const Vector3f a = got[i] - nests[0];
      const Vector3f b = nests[1] - nests[0];
      EXPECT_GT(std::fabs(a.x * b.z - a.z * b.x), 1.0f) << "point " << i;
    }
  }
  Game::Cave::randMapMgr = nullptr;
}

TEST_F(VsGameSectionTest, TheStageDecidesTheYellowMarblesAndAnEmptyListChoosesNothing) {
  EXPECT_EQ(section_->yellowMarbleTarget(7), 7) << "no stage chosen";
  EXPECT_FALSE(section_->chooseVsStage(0)) << "an empty list";
  EXPECT_EQ(section_->mVsStage, nullptr);
  const std::string text =
      "3\r\n4 a.txt 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 60 0 0 1 random 0\r\n"
      "4 b.txt 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 60 0 0 1 random 9\r\n"
      "4 c.txt 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 60 0 0 1 random -2\r\n";
  std::string copy = text;
  RamStream stream(copy.data(), static_cast<int>(copy.size()));
  stream.setTextMode();
  section_->mVsStages.read(stream);
  const int expected[] = {0, 7, 0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(section_->chooseVsStage(i));
    EXPECT_EQ(section_->yellowMarbleTarget(7), expected[i]) << i;
  }
  EXPECT_FALSE(section_->chooseVsStage(3));
  EXPECT_EQ(section_->mVsStageIndex, 2);
  EXPECT_EQ(panics_.only(), "") << "refused rather than indexed";
}

TEST_F(VsGameSectionTest, FlowersDropAtTwentyFiveSecondsThenTenToThirteenApartAndWaitWhileFourLive) {
  const float frame = 1.0f / 30.0f;
  // The time each of the next drops comes after the previous one.
  auto dropTimes = [&](int drops) {
    std::vector<float> times;
    float clock = 0.0f;
    float last = 0.0f;
    const int before = section_->mFlowersPlaced;
    for (int tick = 0; tick < 30 * 90 && static_cast<int>(times.size()) < drops; ++tick) {
      clock += frame;
      const int placed = section_->mFlowersPlaced;
      section_->updateFlowerDrop(frame);
      if (section_->mFlowersPlaced > placed) {
        times.push_back(clock - last);
        last = clock;
      }
    }
    (void)before;
    return times;
  };
  // The pool as the section makes it: born, then killed at once.
  for (int i = 0; i < Game::VsGameSection::kFlowerPool; ++i) {
    section_->mFlowers[i] = pellet(Game::Pellet::kVsFlower);
    section_->mFlowers[i]->kill(nullptr);
  }
  section_->mFlowerCount = Game::VsGameSection::kFlowerPool;
  section_->resetFlowerTimer();
  const std::vector<float> calm = dropTimes(4);

  ASSERT_EQ(calm.size(), 4u);
  EXPECT_NEAR(calm[0], 25.0f, frame * 1.5f);
  for (int i = 1; i < 4; ++i) {
    EXPECT_GE(calm[i], 10.0f - frame) << i;
    EXPECT_LE(calm[i], 13.0f + frame) << i;
  }
  // Four live flowers: none more in the calm case.
  EXPECT_TRUE(dropTimes(1).empty());
  // Far off balance the pace doubles and up to six may live.
  for (Game::Pellet* flower : section_->mFlowers) flower->kill(nullptr);
  section_->mScore[1] = 0.3f;
  section_->resetFlowerTimer();
  const std::vector<float> hurried = dropTimes(1);
  ASSERT_EQ(hurried.size(), 1u);
  EXPECT_NEAR(hurried[0], 12.5f, frame * 1.5f);
  // |c| = 0.5 is the calm case again.
  for (Game::Pellet* flower : section_->mFlowers) flower->kill(nullptr);
  section_->mScore[1] = 0.5f;
  section_->resetFlowerTimer();
  const std::vector<float> calmAgain = dropTimes(1);
  ASSERT_EQ(calmAgain.size(), 1u);
  EXPECT_NEAR(calmAgain[0], 25.0f, frame * 1.5f);
}

// The balance: a yellow marble pulls each team by how near its nest it
// lies, shared by who carries it (a tenth each when held); a team's score
// stops at 1.0; a team marble near the other nest is that team's danger,
// and an absent marble keeps its old danger but counts 0 in the
// advantages; the flowers weigh in the same way.
TEST_F(VsGameSectionTest, TheBalanceWeighsYellowMarblesByNearnessAndCarrierAndCapsTheScore) {
  Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
  Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1)->mPosition = Vector3f(-200.0f, 0.0f, 30.0f);
  Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 0)->mPosition = Vector3f(200.0f, 4.0f, 30.0f);
  const float nearRed = 1.0f / (1.0f + std::exp(-5.0f));
  Matrix34 holder;
  const struct {
    const char* name;
    float x;
    int carried;  // -2 dead, -1 lying, 9 held, else the carriers' colour
    float red, blue;
  } cases[] = {
      {"lying at the red nest", -200.0f, -1, nearRed * 0.25f, (1.0f - nearRed) * 0.25f},
      {"carried by red midway", 0.0f, 1, 0.125f, 0.0f},
      {"carried by blue midway", 0.0f, 0, 0.0f, 0.125f},
      {"carried by mixed colours", 0.0f, 2, 0.125f, 0.125f},
      {"held midway", 0.0f, 9, 0.0125f, 0.0125f},
      {"dead", 0.0f, -2, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game::Pellet* yellow = pellet(Game::Pellet::kVsYellowMarble);
    yellow->setAlive(c.carried != -2);
    yellow->setPosition(Vector3f(c.x, 0.0f, 30.0f), false);
    yellow->mCarried = c.carried >= 0 && c.carried != 9 ? 1 : 0;
    yellow->mCarrierColour = static_cast<std::int16_t>(c.carried >= 0 && c.carried != 9 ? c.carried : -1);
    yellow->mCaptureMatrix = c.carried == 9 ? &holder : nullptr;
    section_->mYellowMarbles[3] = yellow;
    section_->updateBalance();
    EXPECT_NEAR(section_->mScore[0], c.red, 1e-5f);
    EXPECT_NEAR(section_->mScore[1], c.blue, 1e-5f);
    EXPECT_NEAR(section_->mAdvantage[0], c.red - c.blue, 1e-5f);
    EXPECT_NEAR(section_->mAdvantage[1], c.blue - c.red, 1e-5f);
    yellow->mCaptureMatrix = nullptr;
  }

  // Seven yellows at the red nest and three already sucked in: at most 1.
  section_->mYellowsStarted[0] = 3;
  for (Game::Pellet*& slot : section_->mYellowMarbles) {
    slot = pellet(Game::Pellet::kVsYellowMarble);
    slot->setAlive(true);
    slot->setPosition(Vector3f(-200.0f, 0.0f, 30.0f), false);
  }
  // Red's marble lies at the blue nest; blue's marble is gone and keeps
  // its old danger.
  section_->mRedMarble = pellet(Game::Pellet::kVsRedMarble);
  section_->mRedMarble->setPosition(Vector3f(200.0f, 0.0f, 30.0f), false);
  section_->mMarbleDanger[1] = 0.3f;
  // Two flowers: one lying at the blue nest, one dead.
  section_->mFlowerCount = 2;
  section_->mFlowers[0] = pellet(Game::Pellet::kVsFlower);
  section_->mFlowers[0]->setAlive(true);
  section_->mFlowers[0]->setPosition(Vector3f(200.0f, 0.0f, 30.0f), false);
  section_->mFlowers[1] = pellet(Game::Pellet::kVsFlower);
  section_->mFlowers[1]->setAlive(false);
  section_->updateBalance();
  EXPECT_FLOAT_EQ(section_->mScore[0], 1.0f);
  EXPECT_NEAR(section_->mScore[1], 7.0f * (1.0f - nearRed) * 0.25f, 1e-5f);
  EXPECT_NEAR(section_->mMarbleDanger[0], nearRed, 1e-5f);
  EXPECT_FLOAT_EQ(section_->mMarbleDanger[1], 0.3f);
  EXPECT_NEAR(section_->mAdvantage[0], (1.0f - section_->mScore[1]) - nearRed, 1e-5f);
  EXPECT_NEAR(section_->mFlowerWeightSum[1], nearRed, 1e-5f);
  EXPECT_NEAR(section_->mFlowerWeightMax[0], 1.0f - nearRed, 1e-5f);
  EXPECT_NEAR(section_->mFlowerWeightSum[0], 1.0f - nearRed, 1e-5f) << "the dead flower adds nothing";
  EXPECT_EQ(panics_.only(), "");
  // The nests live in the section's heap.
  delete Game::ItemOnyon::mgr;
  Game::ItemOnyon::mgr = nullptr;
}

// The floor's sound-scene record by mode: versus is kind 7 with the stage
// in the floor byte; a challenge is kind 6 with its floor and its course;
// both carry the floor's alpha attribute, and two players set bit 1.
TEST_F(VsGameSectionTest, TheSoundSceneRecordFollowsTheModeStageAndFloor) {
  auto* info = new Game::Cave::CaveInfo();
  for (int f = 0; f < 3; ++f) {
    auto* floor = new Game::Cave::FloorInfo();
    floor->mParms.mFloorMin.mValue = f;
    floor->mParms.mFloorMax.mValue = f;
    floor->mParms.mAlphaType.mValue = f + 1;
    info->addFloor(floor);
  }
  section_->mCaveInfo = info;
  section_->mVsStageIndex = 0x104;
  section_->mChallengeStageIndex = 0x203;
  section_->mFloorIndex = 2;
  const struct {
    std::uint32_t mode;
    std::uint8_t kind, floor;
    std::int16_t course;
    bool twoPlayers;
  } cases[] = {
      {Game::kModeVersus, 7, 0x04, -1, true},
      {Game::kModeChallenge1P, 6, 2, 0x03, false},
      {Game::kModeChallenge2P, 6, 2, 0x03, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Game::gameSystem->mMode = c.mode;
    TSGame::CaveFloorInfo record;
    section_->makeSoundSceneInfo(record);
    EXPECT_EQ(record.mKind, c.kind);
    EXPECT_EQ(record.mFloorIndex, c.floor);
    EXPECT_EQ(record.mChallenge, c.course);
    EXPECT_EQ(record.mCaveId, 0xFFFFu);
    EXPECT_EQ(record.mFloorValue, 3) << "floor 2's alpha attribute";
    EXPECT_EQ(record.mFloorMusic, 0);
    EXPECT_EQ(record.getFlag(TSGame::SceneInfo::kTwoPlayer), c.twoPlayers);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The banners' hand-over starts the current sound scene's music, without
// the story's scene-music flag; with no sound scene it does nothing.
TEST_F(VsGameSectionTest, TheBannersSceneSoundStartsTheCurrentSceneOnly) {
  struct MusicScene : TSSystem::Scene {
    MusicScene() : Scene(255) {}
    void startMainSeq() override { ++starts; }
    int starts = 0;
  };
  section_->startSceneSound();
  auto* scenes = new TSSystem::SceneMgr();
  TSSystem::SceneMgr::sInstance = scenes;
  auto* global = new MusicScene();
  scenes->mGlobal = global;
  section_->startSceneSound();
  auto* current = new MusicScene();
  global->setChild(current);
  section_->startSceneSound();
  EXPECT_EQ(current->starts, 1);
  EXPECT_EQ(global->starts, 0) << "the global scene keeps its own sequences";
  EXPECT_FALSE(Game::gameSystem->isFlag(2)) << "the scene-music flag is the story's";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsGameSectionTest, TheHandicapGivesEachTeamItsLeafTuffletsAroundItsNest) {
  Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
  Game::Onyon* red = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1);
  Game::Onyon* blue = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 0);
  red->mPosition = Vector3f(-300.0f, 5.0f, 40.0f);
  blue->mPosition = Vector3f(280.0f, 7.0f, -60.0f);
  // The stage's own starting tufflets do not count in versus.
  section_->mStartTufflets.getCount(2, 1) = 9;
  section_->mHandicap[0] = 3;
  section_->mHandicap[1] = 1;
  section_->initStartTufflets();
  int counts[2] = {};
  Iterator<Game::Tuff> it(tuffs_);
  for (it.first(); !it.isDone(); it.next()) {
    Game::Tuff& tuff = **it;
    ASSERT_LE(tuff.mColourKind, 1);
    EXPECT_EQ(tuff.mHappa, 0);
    const Vector3f nest = tuff.mColourKind == 1 ? red->mPosition : blue->mPosition;
    const Vector3f at = tuff.getPosition();
    EXPECT_LE(std::hypot(at.x - nest.x, at.z - nest.z), 10.0f + 1e-3f);
    ++counts[tuff.mColourKind];
  }
  EXPECT_EQ(counts[1], 15);
  EXPECT_EQ(counts[0], 5);
  EXPECT_EQ(section_->mStartTufflets.getTotal(), 20);
  EXPECT_EQ(panics_.only(), "");
  delete Game::ItemOnyon::mgr;
  Game::ItemOnyon::mgr = nullptr;
  section_->initStartTufflets();
  EXPECT_EQ(panics_.only(), "T2Assert") << "a missing nest";
}

}  // namespace

namespace {

class VsEscapeMenuTest : public screen_test::Game2DTest {};

// A captain at the exit hole asks the section for the go-down menu: its
// record counts the sprouts left waiting, the game pauses until the answer,
// a no forgets the hole and a yes goes down it (the planted sprouts lost).
TEST_F(VsEscapeMenuTest, TheHoleRequestOpensTheGoDownMenuWhoseAnswerUnpausesAndWhoseYesGoesDown) {
  Game::ItemHole::Item hole;
  auto* section = new Game::VsGameSection(QKRHeap::getCurrentHeap(), false, false);
  ASSERT_NE(Game::NaviRequests::get().hole, nullptr);
  ASSERT_NE(Game::NaviRequests::get().geyser, nullptr);
  Game::GameSystem* previous = Game::gameSystem;
  Game::GameSystem system(section);
  Game::gameSystem = &system;
  Game::GameStat::clear();
  Game::GameStat::sproutTuffs.incColor(1);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    cw::Screen::DispMemberCave cave;
    screens_->openCave(cave, 0);
    settle();
    Game::NaviRequests::get().hole(&hole, nullptr);
    settle();
    EXPECT_EQ(section->mMenuHole, &hole);
    EXPECT_TRUE(system.paused());
    EXPECT_STREQ(system.mPauseReason, "op-c-more");
    auto* record = static_cast<cw::Screen::DispMemberCaveMore*>(mgr()->getDispMember());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mCaveId, 0x32705F63u);
    EXPECT_EQ(record->mTuffletsWith, 10);
    EXPECT_EQ(record->mSomeLeftBehind, 1) << "a sprout waits";
    EXPECT_EQ(record->mAllLeftBehind, 1) << "and nothing else is on the map";
    EXPECT_FALSE(section->checkHoleMenuResult()) << "still open";
    record->mOpen = 0;
    record->mAnswerYes = yes ? 1 : 0;
    EXPECT_EQ(section->checkHoleMenuResult(), yes);
    EXPECT_EQ(section->mMenuHole, nullptr);
    EXPECT_FALSE(system.paused());
    EXPECT_STREQ(system.mPauseReason, yes ? "c-more-yes" : "c-more-no");
  }
  Game::GameStat::clear();
  Game::gameSystem = previous;
  delete section;
  EXPECT_EQ(Game::NaviRequests::get().hole, nullptr) << "the section takes its requests with it";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsEscapeMenuTest, ANoAnswerClearsOnlyTheEscapeMenusBit) {
  // The geyser's parts live on the test's heap, which outlives the
  // section's.
  Game::ItemBigFountain::Item geyser;
  auto* section = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
  cw::Screen::DispMemberCave cave;
  screens_->openCave(cave, 0);
  settle();
  section->mMenuFlags = 0x01;
  ASSERT_TRUE(section->openEscapeMenu(&geyser, nullptr));
  settle();
  EXPECT_EQ(section->mMenuFlags, 0x01 | Game::VsGameSection::kEscapeMenuOpen);
  EXPECT_EQ(section->mMenuFountain, &geyser);
  EXPECT_FALSE(section->checkMenuResult()) << "still open";
  EXPECT_EQ(section->mMenuFlags, 0x01 | Game::VsGameSection::kEscapeMenuOpen);
  auto* answer = static_cast<cw::Screen::DispMemberKanketuMenu*>(mgr()->getDispMember());
  ASSERT_NE(answer, nullptr);
  answer->mOpen = 0;
  answer->mAnswerYes = 0;
  EXPECT_FALSE(section->checkMenuResult());
  EXPECT_EQ(section->mMenuFlags, 0x01) << "only the escape bit is cleared";
  EXPECT_FALSE(section->checkMenuResult()) << "nothing open any more";
  delete section;
  EXPECT_EQ(panics_.only(), "");
}

// In a challenge the menu opens over the challenge's own HUD, in its
// challenge form (the story cave's HUD takes the plain one, above).
TEST_F(VsEscapeMenuTest, OverAChallengesHudTheEscapeMenuOpensInItsChallengeForm) {
  Game::ItemBigFountain::Item geyser;
  auto* section = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
  Game::GameSystem* previous = Game::gameSystem;
  Game::GameSystem system(section);
  Game::gameSystem = &system;
  system.mMode = Game::kModeChallenge1P;
  cw::Screen::DispMemberChallenge1P hud;
  screens_->openChallenge1P(hud, 0);
  settle();
  ASSERT_TRUE(section->openEscapeMenu(&geyser, nullptr));
  settle();
  EXPECT_EQ(screens_->getSceneType(), 10016u);
  auto* answer = static_cast<cw::Screen::DispMemberKanketuMenu*>(mgr()->getDispMember());
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->isId(cw::Screen::kOwnerCW, cw::Screen::makeId("KETU")));
  EXPECT_EQ(answer->mChallengeMode, 1);
  EXPECT_STREQ(system.mPauseReason, "op-kk");
  answer->mOpen = 0;
  answer->mAnswerYes = 0;
  EXPECT_FALSE(section->checkMenuResult());
  Game::gameSystem = previous;
  delete section;
  EXPECT_EQ(panics_.only(), "");
}

// A yes plays the escape scene at the geyser with the section's two
// callbacks (the state leaves the floor at its end), the geyser in it as an
// extra. One the disc does not hold ends at once: the state hears the end
// and leaves the floor.
TEST_F(VsEscapeMenuTest, AYesPlaysTheEscapeSceneWithTheSectionsCallbacksAndAMissingOneEndsAtOnce) {
  struct EndRecorder : public Game::VsGame::State {
    void onMovieDone(Game::VsGameSection&, void* config, std::uint32_t, std::uint32_t) override {
      ends.push_back(static_cast<Game::MovieConfig*>(config)->mFolder);
    }
    std::vector<std::string> ends;
  };
  Game::ItemBigFountain::Item geyser;
  auto* section = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
  EndRecorder state;
  section->mCurrentState = &state;
  auto* player = new Game::MoviePlayer();
  Game::moviePlayer = player;
  Game::MovieList list;
  auto* escape = new Game::MovieConfig();
  std::snprintf(escape->mFolder, sizeof escape->mFolder, "%s", "s0C_cv_escape");
  list.mRoot.add(escape);
  for (const bool onDisc : {true, false}) {
    SCOPED_TRACE(onDisc);
    cw::Screen::DispMemberCave cave;
    screens_->openCave(cave, 0);
    settle();
    // On the disc: a scene under way makes the request wait in the queue,
    // where its arguments can be read.
    Game::movieList = onDisc ? &list : nullptr;
    player->mFlags = onDisc ? Game::MoviePlayer::kActive : 0;
    section->mMenuFlags = 0x01;
    ASSERT_TRUE(section->openEscapeMenu(&geyser, nullptr));
    settle();
    auto* answer = static_cast<cw::Screen::DispMemberKanketuMenu*>(mgr()->getDispMember());
    ASSERT_NE(answer, nullptr);
    answer->mOpen = 0;
    answer->mAnswerYes = 1;
    EXPECT_TRUE(section->checkMenuResult());
    EXPECT_EQ(player->mTargetCreature, &geyser);
    if (onDisc) {
      auto* queued = static_cast<Game::MovieContext*>(player->mQueue.getChild());
      ASSERT_NE(queued, nullptr);
      EXPECT_STREQ(queued->mArg.mFolder, "s0C_cv_escape");
      EXPECT_EQ(queued->mArg.mLoadDoneCallback, &section->mMovieStartDelegate);
      EXPECT_EQ(queued->mArg.mDoneCallback, &section->mMovieDoneDelegate);
      EXPECT_TRUE(geyser.isMovieExtra());
      EXPECT_TRUE(state.ends.empty());
      player->clearQueue();
      player->mFlags = 0;
      geyser.movie_end(false);
    } else {
      EXPECT_EQ(state.ends, (std::vector<std::string>{"s0C_cv_escape"}));
    }
  }
  Game::movieList = nullptr;
  escape->remove();
  delete escape;
  Game::moviePlayer = nullptr;
  delete player;
  section->mCurrentState = nullptr;
  delete section;
  EXPECT_EQ(panics_.only(), "");
}

// With "vsFifo" 0 the section uses the kit's FIFO; with 64 it makes its
// own of 64 KiB, 32-byte aligned with the 128 bytes of the FIFO object
// before it, current while the section lives, and gives the kit's back.
TEST_F(VsGameSectionTest, TheConfigurationsFifoSizeGivesTheSectionItsOwnFifo) {
  EXPECT_EQ(section_->mVsFifo, nullptr) << "the default 0";
  vesper::vx::VXFifoObj* kit = vesper::vx::get_cpu_fifo();
  const int saved = Game::GameConfig::parms.mVsFifo();
  Game::GameConfig::parms.mVsFifo() = 64;
  auto* own = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
  Game::GameConfig::parms.mVsFifo() = saved;
  ASSERT_NE(own->mVsFifo, nullptr);
  const Game::VSFifo& fifo = *own->mVsFifo;
  ASSERT_NE(fifo.mBuffer, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fifo.mBuffer) % 32, 0u);
  EXPECT_EQ(fifo.mSize, 65536);
  EXPECT_EQ(static_cast<char*>(fifo.mBase) - static_cast<char*>(fifo.mBuffer), 128);
  EXPECT_GE(QKRHeap::getCurrentHeap()->getSize(fifo.mBuffer), 65536 + 128);
  EXPECT_EQ(vesper::vx::get_cpu_fifo(), fifo.getFifo());
  EXPECT_EQ(vesper::vx::get_gp_fifo(), fifo.getFifo());
  Game::TuffMgr* tuffs = Game::tuffMgr;
  Game::NaviMgr* navis = Game::naviMgr;
  Game::UpdateMgr* updates = Game::updateMgr;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  Game::updateMgr = nullptr;
  delete own;
  Game::tuffMgr = tuffs;
  Game::naviMgr = navis;
  Game::updateMgr = updates;
  QUTGraphFifo* current = QUTGraphFifo::getCurrent();
  EXPECT_EQ(vesper::vx::get_cpu_fifo(), current != nullptr ? current->getFifo() : kit) << "the kit's again";
  // Sizes round up to 32.
  Game::VSFifo odd(100);
  EXPECT_EQ(odd.mSize, 128);
  Game::VSFifo none(0);
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
