// The versus and challenge play state: who lost a battle and why, the
// outcome and the tallies, the marble race through the section's
// messages, the challenge clock's floor time and the first floor's cut
// scenes; the cut scenes the state asks for are recorded, not played.
#include "Game/VsGameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/CameraMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemBigFountain.h"
#include "Game/BaseItem.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/Tuff.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISequence.h"
#include "Screen/Game2DMgr.h"
#include "TSM/DirectorMgr.h"
#include "TSM/SoundScene.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/Director.h"
#include "TSSystem/SoundRequest.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/System.h"

namespace {

using Game::VsGame::GameState;

// A way out standing at a point.
class Exit : public Game::BaseItem {
 public:
  Exit(float x, float z) { mPosition = Vector3f(x, 0.0f, z); }
};

// The state with its cut scenes recorded (each one "plays" until the test
// ends it) and its inner steps reachable.
struct RecordingGameState : public GameState {
  using GameState::checkKeyScene;
  using GameState::checkNoTuffs;
  using GameState::execChallenge;
  using GameState::giveUp;
  using GameState::sceneDone;
  bool playScene(Game::VsGameSection&, const char* name, const Vector3f&, float angle, Game::Creature* object,
                 std::uint32_t value) override {
    scenes.emplace_back(name);
    angles.push_back(angle);
    values.push_back(value);
    objects.push_back(object);
    return true;
  }
  std::vector<std::string> scenes;
  std::vector<float> angles;
  std::vector<std::uint32_t> values;
  std::vector<Game::Creature*> objects;
};

// A cut scene's record as the player hands it over.
struct Scene {
  explicit Scene(const char* name) { std::snprintf(config.mFolder, sizeof config.mFolder, "%s", name); }
  Game::MovieConfig config;
};

// Sounds play on a stand-in output while it lives.
struct StandInOutput {
  StandInOutput() {
    qas_test::fake() = qas_test::FakeDevice{};
    QASDriver::setDevice(qas_test::fakeDevice());
    QAIBasic::setAudioSwitch([] { return true; });
  }
  ~StandInOutput() {
    QASDriver::setDevice(QASDriver::portDevice());
    qas_test::fake() = qas_test::FakeDevice{};
  }
  StandInOutput(const StandInOutput&) = delete;
  StandInOutput& operator=(const StandInOutput&) = delete;
};

class VsGameStateTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    section_ = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
    section_->mCurrentState = &state_;
    Game::GameStat::clear();
    tallies_ = Game::VsGame::tallies;
  }
  void TearDown() override {
    Game::VsGame::tallies = tallies_;
    section_->mCurrentState = nullptr;
    // The section's heap is current from its making on: the captains and
    // their pad that a test made are on it and go before it.
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    delete pad_;
    pad_ = nullptr;
    Game::TuffMgr* tuffs = Game::tuffMgr;
    Game::UpdateMgr* updates = Game::updateMgr;
    Game::tuffMgr = nullptr;
    Game::updateMgr = nullptr;
    delete section_;
    Game::tuffMgr = tuffs;
    Game::updateMgr = updates;
    Game::GameStat::clear();
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  void mode(Game::GameMode m) { Game::gameSystem->mMode = m; }

  RecordingGameState state_;
  Game::VsGameSection* section_ = nullptr;
  Game::VsGame::Tallies tallies_;
};

// Both teams without tufflets in one frame: reasons (2, 2), a draw. One
// team without: that team's reason, the other wins. A captain down counts
// before the tufflets.
TEST_F(VsGameStateTest, TheLossesGiveTheReasonsAndTheOutcome) {
  mode(Game::kModeVersus);
  struct Case {
    const char* what;
    int red, blue;    // tufflets of colour 1 (team 0) and colour 0 (team 1)
    int captainDown;  // -1 none
    int reasons[2];
    int outcome, winner;
  };
  const Case cases[] = {
      {"both without tufflets", 0, 0, -1, {2, 2}, 3, -1},
      {"team 1 without tufflets", 5, 0, -1, {-1, 2}, 1, 0},
      {"team 0 without tufflets", 0, 5, -1, {2, -1}, 2, 1},
      {"team 0's captain down, team 1 without tufflets", 5, 0, 0, {1, 2}, 3, -1},
      {"team 1's captain down", 5, 5, 1, {-1, 1}, 1, 0},
  };
  for (const Case& c : cases) {
    Game::GameStat::clear();
    for (int i = 0; i < c.red; ++i) Game::GameStat::aliveTuffs.incColor(1);
    for (int i = 0; i < c.blue; ++i) Game::GameStat::sproutTuffs.incColor(0);
    state_.mTeamLoss[0] = state_.mTeamLoss[1] = 0;
    state_.mDecided = 0;
    section_->mWinner = 7;
    if (c.captainDown >= 0) state_.onNaviDown(*section_, c.captainDown);
    state_.checkNoTuffs();
    int reasons[2] = {0, 0};
    state_.lossReasons(reasons);
    EXPECT_EQ(reasons[0], c.reasons[0]) << c.what;
    EXPECT_EQ(reasons[1], c.reasons[1]) << c.what;
    const Game::VsGame::Tallies before = Game::VsGame::tallies;
    EXPECT_EQ(state_.decideOutcome(*section_), c.outcome) << c.what;
    EXPECT_EQ(section_->mWinner, c.winner) << c.what;
    EXPECT_EQ(Game::VsGame::tallies.mDraws - before.mDraws, c.outcome == 3 ? 1 : 0) << c.what;
    EXPECT_EQ(Game::VsGame::tallies.mWon[0] - before.mWon[0], c.outcome == 1 ? 1 : 0) << c.what;
    EXPECT_EQ(Game::VsGame::tallies.mWon[1] - before.mWon[1], c.outcome == 2 ? 1 : 0) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The nest that swallows its fourth yellow marble wins the battle outright
// (decided); a team marble in the winning nest loses the race for the
// other team; either way the loser's reason is the marble race (3).
TEST_F(VsGameStateTest, TheMarbleRaceDecidesTheBattleThroughTheSectionsMessages) {
  mode(Game::kModeVersus);
  for (int i = 0; i < 3; ++i) {
    Game::GameMessageVsGetOtakara yellow(1);
    section_->sendMessage(&yellow);
  }
  EXPECT_EQ(state_.mDecided, 0);
  EXPECT_EQ(state_.mTeamLoss[0], 0);
  Game::GameMessageVsGetOtakara fourth(1);
  section_->sendMessage(&fourth);
  EXPECT_EQ(state_.mDecided, 1);
  EXPECT_EQ(state_.mTeamLoss[0], GameState::kLossMarbleRace);
  EXPECT_EQ(state_.mTeamLoss[1], 0);
  int reasons[2] = {0, 0};
  state_.lossReasons(reasons);
  EXPECT_EQ(reasons[0], -1);
  EXPECT_EQ(reasons[1], 3);
  EXPECT_FALSE(state_.mayUseCard(*section_)) << "no card once decided";

  state_.mDecided = 0;
  state_.mTeamLoss[0] = 0;
  EXPECT_TRUE(state_.mayUseCard(*section_));
  Game::GameMessageVsBattleFinished marble(0);
  section_->sendMessage(&marble);
  EXPECT_EQ(state_.mTeamLoss[1], GameState::kLossMarbleRace);
  EXPECT_EQ(state_.mDecided, 0) << "the reason screen follows at once";
  state_.lossReasons(reasons);
  EXPECT_EQ(reasons[0], 3);
  EXPECT_EQ(reasons[1], -1);

  // The red marble starting into a nest: decided, lost by the marble
  // scene, which plays at the loser's nest (none here).
  state_.mDecided = 0;
  state_.mTeamLoss[0] = state_.mTeamLoss[1] = 0;
  Game::GameMessageVsRedOrSuckStart red(1, false);
  section_->sendMessage(&red);
  EXPECT_EQ(state_.mDecided, 1);
  EXPECT_EQ(state_.mTeamLoss[0], GameState::kLossMarbleRace | GameState::kLossByMarbleScene);
  EXPECT_EQ(panics_.only(), "");
}

// A challenge floor adds its floor time to the clock: 100 s and a 50 s
// clock start at 150 s; a floor past the course's table adds nothing.
// Both cameras see from 1 to 12800 and the deaths count from 0.
TEST_F(VsGameStateTest, AChallengeFloorAddsItsTimeToTheClock) {
  mode(Game::kModeChallenge1P);
  Game::ChallengeGame::StageData stage;
  stage.mFloorCount = 2;
  float times[2] = {100.0f, 40.0f};
  stage.mFloorTimes = times;
  section_->mChallengeStage = &stage;
  section_->mTimeLeft = 50.0f;
  // The init also sets both players' cameras and counts deaths afresh.
  Game::PlayCamera first;
  Game::PlayCamera second;
  section_->mPlayCameras[0] = &first;
  section_->mPlayCameras[1] = &second;
  Game::DeathMgr::inc(2);
  state_.init(section_, nullptr);
  section_->mPlayCameras[0] = section_->mPlayCameras[1] = nullptr;
  for (const Game::PlayCamera* camera : {&first, &second}) {
    EXPECT_FLOAT_EQ(camera->getNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera->getFar(), 12800.0f);
  }
  EXPECT_EQ(Game::DeathMgr::getDeathsSinceReset(), 0);
  EXPECT_FLOAT_EQ(section_->mTimeLeft, 150.0f);
  EXPECT_FLOAT_EQ(state_.mFloorBonus, 100.0f);
  EXPECT_EQ(state_.scenes, (std::vector<std::string>{"s0B_cv_coursein"}));
  section_->mFloorIndex = 1;
  state_.init(section_, nullptr);
  EXPECT_FLOAT_EQ(section_->mTimeLeft, 190.0f);
  section_->mFloorIndex = 2;
  state_.init(section_, nullptr);
  EXPECT_FLOAT_EQ(section_->mTimeLeft, 190.0f);
  stage.mFloorTimes = nullptr;
  section_->mChallengeStage = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// The course-in scene looks along the ship's facing. Giving the course up
// plays its scene at the ship and every captain lets go of what it holds;
// without a ship it is fatal.
TEST_F(VsGameStateTest, TheCourseInFacesAlongTheShipAndGivingUpLetsTheCaptainsGo) {
  mode(Game::kModeChallenge1P);
  Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
  Game::Onyon* ship = Game::ItemOnyon::mgr->birth(Game::Onyon::kPod, 0);
  ASSERT_NE(ship, nullptr);
  ship->mFaceDir = 1.25f;
  state_.init(section_, nullptr);
  ASSERT_EQ(state_.scenes, (std::vector<std::string>{"s0B_cv_coursein"}));
  EXPECT_FLOAT_EQ(state_.angles[0], 1.25f);

  Exit holder(40.0f, 0.0f);
  Game::Navi* held = captain(0, Vector3f(40.0f, 0.0f, 0.0f));
  Game::Navi* free = captain(1, Vector3f(-30.0f, 0.0f, 0.0f));
  ASSERT_TRUE(held->startStick(&holder, nullptr));
  state_.scenes.clear();
  state_.giveUp(*section_);
  EXPECT_EQ(state_.scenes, (std::vector<std::string>{"s12_cv_giveup"}));
  EXPECT_EQ(state_.objects.back(), ship);
  EXPECT_FALSE(held->isStickTo());
  EXPECT_FALSE(free->isStickTo());
  EXPECT_FALSE(Game::gameSystem->isFlag(Game::GameSystem::kPlayActive));

  delete Game::ItemOnyon::mgr;
  Game::ItemOnyon::mgr = nullptr;
  state_.scenes.clear();
  state_.giveUp(*section_);
  EXPECT_TRUE(state_.scenes.empty());
  EXPECT_EQ(panics_.only(), "no pod demo 12");
}

// A versus or challenge floor is a cave to the screens from its start (the
// pause ring's cave page, the map of the generated floor), until their
// reset.
TEST_F(VsGameStateTest, TheFloorsStartPutsTheScreensInCaveMode) {
  Screen::Game2DMgr* hud = Screen::Game2DMgr::create();
  ASSERT_NE(hud, nullptr);
  newScreen::Mgr* screens = hud->getScreenMgr();
  for (const Game::GameMode game : {Game::kModeVersus, Game::kModeChallenge1P}) {
    mode(game);
    ASSERT_EQ(screens->mIsCaveMode, 0);
    state_.init(section_, nullptr);
    EXPECT_EQ(screens->mIsCaveMode, 1) << game;
    hud->reset();
  }
  screens->reset();
  QKRDelete(hud);
  QKRDelete(screens);
  QKRDelete(cw::Lib2D::sInstance);
  EXPECT_EQ(panics_.only(), "");
}

// The first floor of a challenge plays the cave's start scene after the
// course-in until the key scene has been seen in the save (two players
// watch it on one screen); then and on later floors the floor starts with
// the ready-go. The captain-down scene ending is impossible in versus.
TEST_F(VsGameStateTest, TheFirstFloorPlaysTheCaveStartUntilTheKeySceneWasSeen) {
  mode(Game::kModeChallenge1P);
  CommonSaveData* common = sys->getCommonSaveData();
  ASSERT_NE(common, nullptr);
  state_.sceneDone(*section_, "s0B_cv_coursein");
  EXPECT_EQ(state_.scenes, (std::vector<std::string>{"e00_E3_cavestart"}));
  EXPECT_NE(state_.mFlags & GameState::kFloorRunning, 0);
  EXPECT_EQ(state_.mFlags & GameState::kReadyGo, 0);
  state_.sceneDone(*section_, "e00_E3_cavestart");
  EXPECT_NE(state_.mFlags & GameState::kReadyGo, 0);

  EXPECT_TRUE(common->takeKeyScene());
  state_.scenes.clear();
  state_.mFlags = 0;
  state_.sceneDone(*section_, "s0B_cv_coursein");
  EXPECT_TRUE(state_.scenes.empty());
  EXPECT_NE(state_.mFlags & GameState::kReadyGo, 0) << "readygo2 at once";

  // Two players see the cave's start on one screen.
  state_.scenes.clear();
  mode(Game::kModeChallenge2P);
  CommonSaveData fresh;
  CommonSaveData* kept = sys->mCommonSaveData;
  section_->mPlayerViewMode = Game::BaseGameSection::kViewSplit;
  sys->mCommonSaveData = &fresh;
  state_.sceneDone(*section_, "s0B_cv_coursein");
  sys->mCommonSaveData = kept;
  EXPECT_EQ(state_.scenes, (std::vector<std::string>{"e00_E3_cavestart"}));
  EXPECT_EQ(section_->mPlayerViewMode, Game::BaseGameSection::kViewFirst);
  mode(Game::kModeChallenge1P);

  state_.sceneDone(*section_, "s03_veskdown");
  EXPECT_EQ(panics_.only(), "");
  mode(Game::kModeVersus);
  state_.sceneDone(*section_, "s03_veskdown");
  EXPECT_EQ(panics_.only(), "cannot happen !\n");
}

// A ground that rises with x (height x / 10).
struct SlopeMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -1000.0f;
    rect[2] = rect[3] = 1000.0f;
  }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-1000.0f, -100.0f, -1000.0f);
    box.mMax = Vector3f(1000.0f, 100.0f, 1000.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f& position) override { return position.x / 10.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

// A challenge floor with no tufflet left anywhere asks for the
// all-tufflets-lost scene once, and the rest of that frame still runs:
// the clock goes on until the scene plays.
TEST_F(VsGameStateTest, TheLastTuffletLostPlaysItsSceneOnceAndTheFrameGoesOn) {
  mode(Game::kModeChallenge1P);
  SlopeMap map;
  panics_.clear();  // the stand-in map's sea has no archive to load
  Game::mapMgr = &map;
  Game::gameSystem->mFlags |= Game::GameSystem::kPlayActive;
  captain(0, Vector3f(10.0f, 0.0f, 20.0f));
  Game::GameStat::aliveTuffs.clear();
  state_.mFlags = GameState::kFloorRunning;
  section_->mTimeLeft = 50.0f;
  sys->mDeltaTime = 0.5f;
  state_.exec(section_);
  EXPECT_EQ(state_.scenes, (std::vector<std::string>{"s05_tuffletzero"}));
  EXPECT_NE(state_.mFlags & GameState::kAllTuffsLost, 0);
  EXPECT_FLOAT_EQ(section_->mTimeLeft, 49.75f) << "the clock ran in that frame";
  state_.exec(section_);
  EXPECT_EQ(state_.scenes.size(), 1u) << "asked for once";
  Game::mapMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// The course-in's end lands every tufflet of the course: each stands on
// the map right under it, with neither velocity left from its fall.
TEST_F(VsGameStateTest, TheCourseInsEndPutsEveryTuffletOnTheGround) {
  mode(Game::kModeChallenge1P);
  SlopeMap map;
  panics_.clear();  // the stand-in map's sea has no archive to load
  Game::mapMgr = &map;
  Game::Tuff* high = born(0);
  Game::Tuff* low = born(2);
  high->setPosition(Vector3f(120.0f, 400.0f, 30.0f), false);
  low->setPosition(Vector3f(-60.0f, 250.0f, -70.0f), false);
  for (Game::Tuff* tuff : {high, low}) {
    tuff->mVelocity = Vector3f(5.0f, -250.0f, 3.0f);
    tuff->mTargetVelocity = Vector3f(-4.0f, -90.0f, 7.0f);
  }
  state_.sceneDone(*section_, "s0B_cv_coursein");
  struct Landed {
    Game::Tuff* tuff;
    Vector3f at;
  };
  const Landed rows[] = {{high, Vector3f(120.0f, 12.0f, 30.0f)}, {low, Vector3f(-60.0f, -6.0f, -70.0f)}};
  for (const Landed& row : rows) {
    SCOPED_TRACE(row.at.x);
    const Vector3f at = row.tuff->getPosition();
    EXPECT_FLOAT_EQ(at.x, row.at.x);
    EXPECT_FLOAT_EQ(at.y, row.at.y);
    EXPECT_FLOAT_EQ(at.z, row.at.z);
    for (const Vector3f& v : {row.tuff->mVelocity, row.tuff->mTargetVelocity}) {
      EXPECT_FLOAT_EQ(v.x, 0.0f);
      EXPECT_FLOAT_EQ(v.y, 0.0f);
      EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
  }
  EXPECT_NE(state_.mFlags & GameState::kFloorRunning, 0);
  Game::mapMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// At the course-in's end the music starts on a later floor that is not
// the last; the first floor's ready-go and the final floor's banner start
// it when they are done, so there the course-in's end leaves it.
TEST_F(VsGameStateTest, TheCourseInsEndStartsTheMusicOnALaterFloorButTheLast) {
  mode(Game::kModeChallenge1P);
  StandInOutput output;
  sound_scene_test::SoundScene sound(6, [this](const auto& files) { kit().insertDisc(files); }, 1);
  ASSERT_TRUE(sound.ready());
  ASSERT_TRUE(sound.mScene->loadAndWait());
  TSSystem::SeqBase* main = sound.mScene->getSeqMgr().getSeq(0);
  ASSERT_NE(main, nullptr);
  Game::ChallengeGame::StageData stage;
  stage.mFloorCount = 3;
  section_->mChallengeStage = &stage;
  static std::vector<const void*> started;
  const TSSystem::SoundObserver before = TSSystem::setSoundObserver([](const TSSystem::SoundRequest& r) {
    if (r.kind == TSSystem::SoundRequest::kSeqStart) started.push_back(r.object);
  });
  struct Case {
    int floor;
    bool starts;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    started.clear();
    section_->mFloorIndex = c.floor;
    state_.mFlags = 0;
    state_.sceneDone(*section_, "s0B_cv_coursein");
    EXPECT_EQ(std::count(started.begin(), started.end(), main), c.starts ? 1 : 0) << "floor " << c.floor;
  }
  TSSystem::setSoundObserver(before);
  section_->mChallengeStage = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// The display records as the screens receive them: the fixed values at
// open, the floor title's name code, and a team's fourth marble shown as
// 3 with both won-by-marble flags 0 while its scene plays.
TEST_F(VsGameStateTest, TheDisplayRecordsCarryTheirFixedValuesNameCodesAndMarbles) {
  auto checkChallenge = [](const auto& record, const char* kind) {
    EXPECT_EQ(record.mCounters.mOwnedTotal, 1234) << kind;
    EXPECT_EQ(record.mCounters.mFieldCount, 50) << kind;
    EXPECT_EQ(record.mPokosCollected, 2540) << kind;
    EXPECT_FLOAT_EQ(record.mTimeLeft, 2469.0f) << kind;
    EXPECT_EQ(record.mDeadTufflets, 4242) << kind;
    EXPECT_FLOAT_EQ(record.mDayEndCount.mCurrent, 0.9f) << kind;
    EXPECT_FLOAT_EQ(record.mDayEndCount.mStart, 0.9f) << kind;
    for (const cw::Screen::NaviStatus& navi : record.mNavi) {
      EXPECT_FLOAT_EQ(navi.mLife, 1.0f) << kind;
      EXPECT_EQ(navi.mSquad, 1) << kind;
      EXPECT_EQ(navi.mHeldKind, 2) << kind;
      EXPECT_EQ(navi.mSpray0, 10) << kind;
      EXPECT_EQ(navi.mSpray1, 10) << kind;
    }
  };
  checkChallenge(cw::Screen::DispMemberChallenge1P(), "one player");
  checkChallenge(cw::Screen::DispMemberChallenge2P(), "two players");
  const cw::Screen::DispMemberVs fresh;
  EXPECT_EQ(fresh.mFinishState, 0u);
  EXPECT_EQ(std::vector<int>(fresh.mFixed, fresh.mFixed + 7), (std::vector<int>{0, 0, 1234, 0, 50, 0, 0}));
  EXPECT_EQ(fresh.mTeamTuffs[0], 111);
  EXPECT_EQ(fresh.mTeamTuffs[1], 222);
  EXPECT_FLOAT_EQ(fresh.mHideTimer[0], 99999.0f);
  EXPECT_FLOAT_EQ(fresh.mHideTimer[1], 99999.0f);
  EXPECT_EQ(fresh.mNavi[0].mActive, 1);
  EXPECT_EQ(fresh.mNavi[1].mActive, 1);

  EXPECT_EQ(Game::VsGame::floorNameCode(true, 7), cw::Screen::makeId("c_07"));
  EXPECT_EQ(Game::VsGame::floorNameCode(false, 12), cw::Screen::makeId("vs12"));

  mode(Game::kModeVersus);
  section_->mYellowsSucked[0] = 4;
  section_->mYellowsSucked[1] = 2;
  section_->mHideTimer[1] = 12.5f;
  state_.mTeamLoss[1] = GameState::kLossMarbleRace | GameState::kLossByMarbleScene;
  for (bool movie : {true, false}) {
    cw::Screen::DispMemberVs record;
    state_.fillVsHud(*section_, record, movie);
    EXPECT_EQ(record.mMarbles[0], movie ? 3 : 4) << movie;
    EXPECT_EQ(record.mMarbles[1], 2) << movie;
    EXPECT_EQ(record.mWonByMarble[0], movie ? 0 : 1) << movie;
    EXPECT_EQ(record.mWonByMarble[1], 0) << movie;
    EXPECT_EQ(record.mHideRunning[0], 0);
    EXPECT_EQ(record.mHideRunning[1], 1);
    EXPECT_FLOAT_EQ(record.mHideTimer[1], 12.5f);
  }
}

// A way out's cut scene: the tufflets within 200 of the hole or geyser
// go along to the next floor (the section's start container, by colour
// and growth), the others die and are counted lost;
// the way out is forgotten. Giving up makes every tufflet join its scene.
TEST_F(VsGameStateTest, TheWayOutsSceneKeepsTheTuffletsThatGoAlongAndTheOthersDie) {
  mode(Game::kModeChallenge1P);
  Game::gameSystem->mIsInCave = 1;
  for (const char* name : {"s09_holein", "s0C_cv_escape"}) {
    SCOPED_TRACE(name);
    Exit exit(100.0f, -40.0f);
    const bool hole = std::string(name) == "s09_holein";
    (hole ? section_->mMenuHole : section_->mMenuFountain) = &exit;
    Game::Tuff* near = born(2);
    near->setPosition(Vector3f(100.0f + 120.0f, 0.0f, -40.0f + 150.0f), false);  // 192 away
    Game::Tuff* flower = born(0);
    flower->setPosition(Vector3f(100.0f, 0.0f, -40.0f), false);
    flower->changeHappa(2);
    Game::Tuff* left = born(1);
    left->setPosition(Vector3f(100.0f + 150.0f, 0.0f, -40.0f + 150.0f), false);  // 212 away
    section_->mNoTuffletLost = 1;
    section_->mDeadTuffletCount = 0;
    Game::DeathMgr::clear();
    section_->mStartTufflets.getCount(4, 1) = 9;
    Game::MovieConfig config;
    std::snprintf(config.mFolder, sizeof config.mFolder, "%s", name);
    state_.onMovieStart(*section_, &config, 0, 0);
    EXPECT_TRUE(near->isAlive());
    EXPECT_TRUE(flower->isAlive());
    EXPECT_FALSE(left->isAlive());
    EXPECT_EQ(section_->mStartTufflets.getCount(2, 0), 1);
    EXPECT_EQ(section_->mStartTufflets.getCount(0, 2), 1);
    EXPECT_EQ(section_->mStartTufflets.getCount(1, 0), 0);
    EXPECT_EQ(section_->mStartTufflets.getCount(4, 1), 0) << "the container holds only this floor's";
    EXPECT_EQ(Game::DeathMgr::getCave(0), 1);
    EXPECT_EQ(section_->mNoTuffletLost, 0);
    EXPECT_EQ(section_->mDeadTuffletCount, 1);
    EXPECT_EQ(section_->mMenuHole, nullptr);
    EXPECT_EQ(section_->mMenuFountain, nullptr);
    Game::TuffKillArg gone(1);
    near->kill(&gone);
    flower->kill(&gone);
  }

  Game::Tuff* idle = born(0);
  Game::MovieConfig giveUp;
  std::snprintf(giveUp.mFolder, sizeof giveUp.mFolder, "%s", "s12_cv_giveup");
  state_.onMovieStart(*section_, &giveUp, 0, 0);
  EXPECT_TRUE(idle->isMovieExtra());
  EXPECT_EQ(panics_.only(), "");
}

// The escape scene takes the chosen geyser in as an extra; its end lets
// it go again before the result (the scene player's stop lets no item go).
TEST_F(VsGameStateTest, TheEscapeScenesEndLetsTheGeyserItTookInGo) {
  mode(Game::kModeChallenge1P);
  Game::ItemBigFountain::Mgr* previous = Game::ItemBigFountain::mgr;
  Game::ItemBigFountain::Mgr geysers;
  Game::ItemBigFountain::mgr = &geysers;
  Game::ItemBigFountain::Item* chosen = geysers.birth();
  Game::ItemBigFountain::Item* other = geysers.birth();
  ASSERT_NE(chosen, nullptr);
  ASSERT_NE(other, nullptr);
  section_->mMenuFountain = chosen;
  chosen->movie_begin(false);
  Scene escape("s0C_cv_escape");
  state_.onMovieStart(*section_, &escape.config, 0, 0);
  EXPECT_TRUE(chosen->isMovieExtra()) << "in the scene while it plays";
  state_.onMovieDone(*section_, &escape.config, 0, 0);
  EXPECT_FALSE(chosen->isInMovie());
  EXPECT_FALSE(chosen->isMovieExtra());
  EXPECT_FALSE(other->isInMovie());
  Game::ItemBigFountain::mgr = previous;
  EXPECT_EQ(panics_.only(), "");
}

// The way out appearing puts the exit on the HUD, until the screens are
// reset; other scenes leave it. The captain-down scene is played with the
// downed captain's index, and that captain leaves play when it ends.
TEST_F(VsGameStateTest, TheWayOutShowsOnTheHudAndTheDownedCaptainRetiresAfterHisScene) {
  mode(Game::kModeChallenge1P);
  captain(0, Vector3f(10.0f, 0.0f, 20.0f));
  captain(1, Vector3f(-30.0f, 0.0f, 40.0f));
  Screen::Game2DMgr* hud = Screen::Game2DMgr::create();
  ASSERT_NE(hud, nullptr);
  for (const char* name : {"g2F_appear_hole", "g30_appear_fountain"}) {
    SCOPED_TRACE(name);
    Scene other("s16_find_key");
    state_.onMovieStart(*section_, &other.config, 0, 0);
    EXPECT_FALSE(hud->isExitShown());
    Scene exit(name);
    state_.onMovieStart(*section_, &exit.config, 0, 0);
    EXPECT_TRUE(hud->isExitShown());
    hud->reset();
    EXPECT_FALSE(hud->isExitShown()) << "the screens' reset";
  }
  newScreen::Mgr* screens = hud->getScreenMgr();
  screens->reset();
  QKRDelete(hud);
  QKRDelete(screens);
  QKRDelete(cw::Lib2D::sInstance);

  state_.onNaviDown(*section_, 1);
  EXPECT_EQ(state_.scenes, (std::vector<std::string>{"s03_veskdown"}));
  EXPECT_EQ(state_.values, (std::vector<std::uint32_t>{1}));
  EXPECT_FALSE(Game::naviMgr->isDead(1)) << "not before the scene ends";
  Scene down("s03_veskdown");
  state_.onMovieDone(*section_, &down.config, 0, 1);
  EXPECT_TRUE(Game::naviMgr->isDead(1));
  EXPECT_FALSE(Game::naviMgr->isDead(0));
  EXPECT_EQ(panics_.only(), "");
}

// After the way out's scene a challenge stage's key-get music takes over
// from the main music (not in versus, which has none); after the marble
// scene the versus music fades away only when a team lost by it.
TEST_F(VsGameStateTest, TheWayOutsSceneCuesTheKeyGetMusicAndTheMarbleSceneFadesTheVersusMusic) {
  StandInOutput output;
  auto playing = [](TSSystem::Scene* scene, int index) {
    TSSystem::SeqBase* seq = scene->getSeqMgr().getSeq(index);
    EXPECT_NE(seq, nullptr) << index;
    EXPECT_NE(seq != nullptr ? seq->getSound() : nullptr, nullptr) << index;
    return seq != nullptr ? static_cast<QAISequence*>(seq->getSound()) : nullptr;
  };

  // A challenge stage's scene: main music, boss theme, key-get music.
  sound_scene_test::SoundScene sound(6, [this](const auto& files) { kit().insertDisc(files); }, 1);
  ASSERT_TRUE(sound.ready());
  ASSERT_TRUE(sound.mScene->loadAndWait());
  sound.mScene->startMainSeq();
  QAISequence* main = playing(sound.mScene, 0);
  QAISequence* keyGet = playing(sound.mScene, 2);
  ASSERT_TRUE(main != nullptr && keyGet != nullptr);
  for (Game::GameMode m : {Game::kModeVersus, Game::kModeChallenge1P}) {
    mode(m);
    state_.sceneDone(*section_, "g2F_appear_hole");
    const bool challenge = m == Game::kModeChallenge1P;
    EXPECT_FLOAT_EQ(main->volumeMove(1).current, challenge ? 0.0f : 1.0f) << m;
    EXPECT_EQ(keyGet->volumeMove(2).stepsLeft, challenge ? 31 : 0) << m << ": up over 30 frames";
  }

  // The versus battle's scene.
  mode(Game::kModeVersus);
  sound_scene_test::SoundScene::scenes()->deleteCurrentScene();
  if (TSM::BossBgmFader::Mgr::sInstance == nullptr) new TSM::BossBgmFader::Mgr();
  sound.mInfo.mKind = 7;
  sound.mInfo.mChallenge = -1;
  sound.mScene = sound_scene_test::SoundScene::scenes()->newScene(sound.mInfo);
  ASSERT_NE(sound.mScene, nullptr);
  ASSERT_TRUE(sound.mScene->loadAndWait());
  sound.mScene->startMainSeq();
  ASSERT_NE(playing(sound.mScene, 0), nullptr);
  static std::vector<TSSystem::SoundRequest> stops;
  stops.clear();
  const TSSystem::SoundObserver before = TSSystem::setSoundObserver([](const TSSystem::SoundRequest& r) {
    if (r.kind == TSSystem::SoundRequest::kSeqStop) stops.push_back(r);
  });
  state_.mTeamLoss[0] = GameState::kLossMarbleRace;
  state_.sceneDone(*section_, "x19_vs_bedama");
  EXPECT_TRUE(stops.empty()) << "a fourth yellow marble: the music plays on";
  state_.mTeamLoss[1] = GameState::kLossMarbleRace | GameState::kLossByMarbleScene;
  state_.mTeamLoss[0] = 0;
  state_.sceneDone(*section_, "x19_vs_bedama");
  TSSystem::setSoundObserver(before);
  const int count = sound.mScene->getSeqMgr().getCount();
  ASSERT_EQ(stops.size(), static_cast<std::size_t>(count)) << "the red marble in the winning nest";
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(stops[i].object, sound.mScene->getSeqMgr().getSeq(i)) << i;
    EXPECT_EQ(stops[i].value, 30) << i;
  }
  EXPECT_EQ(panics_.only(), "");
}

// In a challenge the music's number layer plays while a tufflet has died
// on the floor and at most nine are left on the field; it is told every
// frame, so it follows the count both ways. The stage's music is adaptive:
// the layer switches its melody arrangers on its conductor's tracks.
TEST_F(VsGameStateTest, AChallengePlaysTheMusicsNumberLayerAfterADeathWithNineTuffletsOrFewer) {
  mode(Game::kModeChallenge1P);
  StandInOutput output;
  sound_scene_test::SoundScene sound(6, [this](const auto& files) { kit().insertDisc(files); }, 1);
  ASSERT_TRUE(sound.ready());
  ASSERT_TRUE(sound.mScene->loadAndWait());
  sound.mScene->startMainSeq();
  sound.bindTracks();
  TSSystem::DirectorBase* number = TSM::getNumberDirector();
  ASSERT_NE(number, nullptr);
  auto* music = dynamic_cast<TSAutoBgm::AutoBgm*>(TSGame::getMainDirectedBgm());
  ASSERT_NE(music, nullptr);
  ASSERT_NE(music->getConductor(), nullptr);
  ASSERT_FALSE(number->isOn());
  struct Case {
    int deaths, alive;
    bool on;
  };
  const Case cases[] = {
      {0, 5, false},   // no death yet, however few are left
      {1, 9, true},    // the first death with nine left
      {1, 10, false},  // ten on the field again
      {3, 9, true},
      {0, 9, false},   // the count since the floor began cleared
      {2, 0, true},    // none left
      {5, 40, false},
  };
  for (const Case& c : cases) {
    Game::DeathMgr::resetDeathsSinceReset();
    for (int i = 0; i < c.deaths; ++i) Game::DeathMgr::inc(1);
    Game::GameStat::aliveTuffs.clear();
    for (int i = 0; i < c.alive; ++i) Game::GameStat::aliveTuffs.incColor(i % 3);
    EXPECT_TRUE(state_.execChallenge(*section_, false, 1.0f / 30.0f));
    EXPECT_EQ(number->isOn(), c.on) << c.deaths << " deaths, " << c.alive << " left";
    EXPECT_EQ(music->mMeloArr.mEnabled, c.on ? 1 : 0) << c.deaths << " deaths, " << c.alive << " left";
  }
  Game::DeathMgr::resetDeathsSinceReset();
  EXPECT_EQ(panics_.only(), "");
}

// On a challenge floor the look for the key asks only the items for their
// configuration: an enemy's carcass lying by the captain (it has none) is
// passed over, and the key (item 12) within its own p_radius + 100 of him
// plays its scene, with the key as the scene's object, once in the save.
TEST_F(VsGameStateTest, TheKeyLookPassesOverACarcassAndFindsTheKeyByTheCaptain) {
  mode(Game::kModeChallenge1P);
  Game::gameSystem->mFlags |= Game::GameSystem::kPlayActive;
  captain(0, Vector3f(10.0f, 0.0f, 20.0f));
  ASSERT_NE(Game::naviMgr->getActiveNavi(), nullptr);
  Game::PelletList::clear();
  Game::PelletList::Mgr::createEmpty();
  // Items 0 to 11 stand before the key; the carcass list is empty.
  std::string items = "13 ";
  for (int i = 0; i < 12; ++i) items += "name item" + std::to_string(i) + " min 1 max 1 end ";
  items += "name key p_radius 30 min 1 max 1 end\n";
  RamStream stream(items.data(), static_cast<int>(items.size()));
  stream.setTextMode();
  Game::PelletList::Mgr::sInstance->mLists[Game::PelletList::kItem].read(stream);
  auto* pellets = new Game::PelletMgr();
  Game::pelletMgr = pellets;
  pellets->setupResources();
  auto born = [pellets](int kind, const char* name, float x) {
    Game::PelletInitArg arg;
    arg.mListKind = kind;
    arg.mConfigName = name;
    Game::Pellet* pellet = pellets->birth(&arg);
    if (pellet != nullptr) pellet->setPosition(Vector3f(x, 0.0f, 20.0f), false);
    return pellet;
  };
  Game::Pellet* carcass = born(Game::PelletList::kCarcass, "shell", 40.0f);
  ASSERT_NE(carcass, nullptr);
  ASSERT_EQ(carcass->getConfig(), nullptr);

  struct Case {
    const char* what;
    bool withKey;
    std::vector<std::string> scenes;
  };
  const Case cases[] = {
      {"the carcass alone", false, {}},
      {"the key 120 from the captain beside the carcass", true, {"s16_find_key"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_.scenes.clear();
    state_.objects.clear();
    Game::Pellet* key = c.withKey ? born(Game::PelletList::kItem, "key", 130.0f) : nullptr;
    if (c.withKey) {
      ASSERT_NE(key, nullptr);
    }
    state_.checkKeyScene(*section_);
    EXPECT_EQ(panics_.only(), "");
    EXPECT_EQ(state_.scenes, c.scenes);
    EXPECT_EQ(state_.mKeySceneDone, c.withKey ? 1 : 0);
    if (c.withKey) {
      EXPECT_EQ(state_.objects, (std::vector<Game::Creature*>{key}));
    }
  }
  EXPECT_FALSE(sys->getCommonSaveData()->takeKeyScene()) << "marked as seen in the save";

  Game::PelletBirthBuffer::clear();
  delete pellets;
  Game::pelletMgr = nullptr;
  Game::PelletList::clear();
}

}  // namespace
