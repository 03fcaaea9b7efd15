// The in-game sound scenes and the scene-level sound functions: which
// environment sounds each scene kind and cave floor gets, the nearest-three
// choice of ambience sources and their distance volume, the pollution
// drone under boss music, the music started with the fader linked, the
// day-end fades, the twin fanfare's wait, the random voice's chance, the
// concert floor's boss music, jingles, pauses for screens (which stop the
// captains' held loops, as a cut scene's start does) and the cancel of a
// cut scene's reserved resume.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Navi.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/BossBgmFader.h"
#include "TSM/GameEnvSe.h"
#include "TSM/Navi.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SoundRequest.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"
#include "support/sound_disc.h"
#include "sysVTU/Controller.h"

namespace {

// What the scene functions asked, by kind.
struct Requests {
  // The list is a function-local static because the observer is a plain function pointer without
  // an object. It therefore outlives each test, and SetUp has to clear it.
  static std::vector<TSSystem::SoundRequest>& list() {
    static std::vector<TSSystem::SoundRequest> l;
    return l;
  }
  static void observe(const TSSystem::SoundRequest& r) { list().push_back(r); }
  // An id of 0 matches any id, so requests whose own id is 0 cannot be counted apart from the
  // others of their kind.
  static int count(TSSystem::SoundRequest::Kind kind, std::uint32_t id = 0) {
    int n = 0;
    for (const auto& r : list()) n += r.kind == kind && (id == 0 || r.id == id) ? 1 : 0;
    return n;
  }
};

// Taking the base as a parameter gives the silent and the audio fixture the same additions.
// Members of the base need the Base:: prefix, since unqualified lookup does not search a dependent
// base class.
template <typename Base>
class GameSceneBase : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    objects_ = new TSM::ObjMgr();
    // The base's SetUp made this fader, and the pointer is only borrowed. An in-game scene deletes
    // the fader with itself, so fader_ must not be used after such a scene has gone.
    fader_ = TSM::BossBgmFader::Mgr::sInstance;
    navis_ = new Game::NaviMgr();
    Requests::list().clear();
    // Installed last, on an emptied list, so that requests made while the system is being built
    // are not counted.
    TSSystem::setSoundObserver(&Requests::observe);
  }
  void TearDown() override {
    // Removed first, so that the teardown below records nothing. The captains go next, then a
    // scene still hung, then the object manager, and the base comes last.
    TSSystem::setSoundObserver(nullptr);
    delete navis_;
    if (Base::scenes() != nullptr && Base::scenes()->getCurrentScene() != nullptr) Base::scenes()->deleteCurrentScene();
    delete objects_;
    Base::TearDown();
  }
  // A scene of the factory, not hung under the global scene.
  TSM::Scene_Game* make(TSGame::SceneInfo* info) {
    // The caller has to delete this scene. It is not the current scene, so TearDown does not find
    // it.
    return static_cast<TSM::Scene_Game*>(Base::scenes()->newSceneObj(255, info));
  }
  // A scene without a list and a scene with an empty one both give an empty vector, so the caller
  // cannot tell them apart here.
  std::vector<std::uint32_t> ids(TSM::Scene_Game* scene) {
    std::vector<std::uint32_t> out;
    TSSystem::EnvSeList* list = scene->getEnvList();
    for (TSSystem::EnvSeBase* s = list != nullptr ? list->first() : nullptr; s != nullptr; s = s->mNext) {
      out.push_back(s->mSoundId);
    }
    return out;
  }

  TSM::ObjMgr* objects_ = nullptr;
  TSM::BossBgmFader::Mgr* fader_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
};

class GameScene : public GameSceneBase<sound_test::SoundTest> {};
class GameSceneAudio : public GameSceneBase<sound_test::SoundAudioTest> {};

// x and z are the map's extents, not coordinates. With 3000 and 1000 the box runs from (-500, 100)
// to (2500, 1100), which keeps the low corner away from the origin.
TSGame::SceneInfo* groundInfo(int kind, bool twoPlayer, float x, float z) {
  auto* info = new TSGame::SceneInfo();
  info->mKind = static_cast<std::uint8_t>(kind);
  info->setFlag(twoPlayer ? 1 : 0, TSGame::SceneInfo::kTwoPlayer);
  const float box[6] = {-500.0f, 0.0f, 100.0f, -500.0f + x, 50.0f, 100.0f + z};
  for (int i = 0; i < 6; ++i) info->mMapBox[i] = box[i];
  return info;
}

// Only the width varies and the depth stays 1000. In the cases below the default 3000 gives three
// placed sources and 10000 gives ten.
TSGame::CaveFloorInfo* caveInfo(int kind, int floor, bool twoPlayer, float x = 3000.0f) {
  auto* info = new TSGame::CaveFloorInfo();
  info->mKind = static_cast<std::uint8_t>(kind);
  info->mFloorIndex = static_cast<std::uint8_t>(floor);
  info->mCaveId = 0x31000000u;  // a cave of row 0
  info->setFlag(twoPlayer ? 1 : 0, TSGame::SceneInfo::kTwoPlayer);
  const float box[6] = {0.0f, 0.0f, 0.0f, x, 0.0f, 1000.0f};
  for (int i = 0; i < 6; ++i) info->mMapBox[i] = box[i];
  return info;
}

TEST_F(GameScene, EachKindAndFloorGetsItsEnvironmentSounds) {
  using Ids = std::vector<std::uint32_t>;
  struct Case {
    const char* what;
    TSGame::SceneInfo* info;
    Ids ids;
  };
  // The ids are compared in list order. Cave rows that have sounds end with 12409 and 12410
  // whatever the width, and the ids before them number one for each 1000 by 1000 cell. The
  // ten-cell row shows the challenge ring in full; the three-cell row takes its first three.
  const Case cases[] = {
      {"area kind 2: set B", groundInfo(2, false, 3000.0f, 1000.0f), {16439, 16440, 16441}},
      {"area kind 3: set A", groundInfo(3, false, 2000.0f, 2000.0f), {16431, 16435, 16437, 16432}},
      {"area kind 4 lists 16442 twice: two cells of four", groundInfo(4, false, 4000.0f, 1000.0f),
       {16442, 16443, 16442, 16444}},
      {"tutorial: two drones", groundInfo(1, false, 2000.0f, 2000.0f), {16429, 16429}},
      {"kind 20: two drones", groundInfo(20, false, 2000.0f, 2000.0f), {16429, 16429}},
      {"two players on an area: none", groundInfo(3, true, 2000.0f, 2000.0f), {}},
      {"two players in a cave: none", caveInfo(2, 0, true), {}},
      {"cave floor 0", caveInfo(2, 0, false), {16408, 16410, 16408, 12409, 12410}},
      {"cave floor 15 takes floor 11's ids", caveInfo(2, 15, false), {16425, 16423, 16421, 12409, 12410}},
      {"challenge kind 6, even for two players", caveInfo(6, 0, true), {16406, 16408, 16410, 12409, 12410}},
      {"cave floor 1", caveInfo(2, 1, false), {16409, 16411, 16409, 12409, 12410}},
      {"cave floor 2", caveInfo(2, 2, false), {16408, 16411, 16412, 12409, 12410}},
      {"cave floor 3", caveInfo(2, 3, false), {16410, 16413, 16406, 12409, 12410}},
      {"cave floor 4", caveInfo(2, 4, false), {16412, 16407, 16414, 12409, 12410}},
      {"cave floor 5", caveInfo(2, 5, false), {16406, 16415, 16416, 12409, 12410}},
      {"cave floor 6", caveInfo(2, 6, false), {16414, 16417, 16426, 12409, 12410}},
      {"cave floor 7", caveInfo(2, 7, false), {16416, 16427, 16418, 12409, 12410}},
      {"cave floor 8", caveInfo(2, 8, false), {16426, 16419, 16424, 12409, 12410}},
      {"cave floor 9", caveInfo(2, 9, false), {16418, 16425, 16422, 12409, 12410}},
      {"cave floor 10", caveInfo(2, 10, false), {16425, 16423, 16420, 12409, 12410}},
      {"cave floor 11", caveInfo(2, 11, false), {16425, 16423, 16421, 12409, 12410}},
      {"challenge: ten cells take the whole ring", caveInfo(6, 0, false, 10000.0f),
       {16406, 16408, 16410, 16412, 16414, 16407, 16409, 16411, 16413, 16415, 12409, 12410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Deleting the scene at the end of a round can take the fader with it, so each round makes
    // sure that one exists.
    ensureFader();
    TSM::Scene_Game* scene = make(c.info);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ids(scene), c.ids);
    // The list can be null, as for two players in a cave, so it is tested before the walk.
    if (scene->getEnvList() != nullptr && c.info->isCaveFloor()) {
      for (TSSystem::EnvSeBase* s = scene->getEnvList()->first(); s != nullptr; s = s->mNext) {
        // The tag decides which static_cast is valid. A new kind of sound on cave floors would
        // need its own branch here, or it would be read as a perspective source.
        if (s->getTag() == TSM::Env_Pollutin::kTag) {
          EXPECT_FLOAT_EQ(static_cast<TSM::Env_Pollutin*>(s)->mFloor, 0.28f);
        } else {
          EXPECT_FLOAT_EQ(static_cast<TSM::EnvSe_Perspective_AvoidY*>(s)->mHeightOffset, 0.0f) << "on the ground";
        }
      }
    }
    // The size is tested first, which also keeps ids[0] from being read on an empty list. Scenes
    // with only the two 16429 drones have nothing to choose between and so get no selector.
    EXPECT_EQ(scene->mSelector != nullptr, c.ids.size() > 2 && c.ids[0] != 16429);
    delete scene;
  }
}

TEST_F(GameScene, TheNearestThreeSourcesSoundAndAnEqualDistanceKeepsTheEarlier) {
  TSSystem::EnvSeList list;
  // Measured on the ground from the origin, the distances are 100, 300, 300 and 200. Sources 0 and
  // 3 come first, then 1 and 2 tie for the last place. The captain's height of 90 adds the same to
  // each, so the tie holds.
  const float at[4][3] = {{100, 0, 0}, {0, 0, 300}, {-300, 0, 0}, {200, 0, 0}};
  TSM::EnvSe_Perspective_AvoidY* sources[4];
  for (int i = 0; i < 4; ++i) {
    sources[i] = new TSM::EnvSe_Perspective_AvoidY(16431 + i, 1.0f, at[i]);
    list.append(sources[i]);
  }
  TSM::PerspectiveSelector selector(&list);
  // Updating without a captain must be harmless and leave the choice empty.
  selector.update();
  EXPECT_EQ(selector.mChosen[0], nullptr) << "no captain: nothing chosen";
  Game::Navi* captain = navis_->birth(0);
  // The captain under control holds a pad.
  Controller pad(-1);
  captain->mController = &pad;
  captain->mPosition = Vector3f(0.0f, 90.0f, 0.0f);
  selector.update();
  EXPECT_EQ(selector.mChosen[0], sources[0]);
  EXPECT_EQ(selector.mChosen[1], sources[3]);
  EXPECT_EQ(selector.mChosen[2], sources[1]) << "300 units: the earlier of two";
  EXPECT_FALSE(selector.isChosen(sources[2]));

  // Set A's shape, unclamped at both ends.
  TSM::EnvSe_Perspective_AvoidY& s = *sources[0];
  s.mFarLimit = 1500.0f;
  s.mSilentInside = 479.0f;
  s.mFullFrom = 707.0f;
  s.mFullUntil = 808.0f;
  s.mMaxVolume = 1.0f;
  struct Case {
    float d, volume;
  };
  // The volume rises from 479 to 707, holds to 808 and falls to 1500. At 593 it is 114 / 228 =
  // 0.5, and at 1154 it is 346 / 692 = 0.5. At 251 it is -228 / 228 = -1, which shows that this
  // function does not clamp; a caller has to allow for values outside 0 to 1.
  for (const Case c : {Case{479.0f, 0.0f}, Case{593.0f, 0.5f}, Case{707.0f, 1.0f}, Case{808.0f, 1.0f},
                       Case{1154.0f, 0.5f}, Case{1500.0f, 0.0f}, Case{251.0f, -1.0f}}) {
    EXPECT_NEAR(s.volumeAt(c.d), c.volume, 1e-5f) << c.d;
  }
}

TEST_F(GameScene, ThePollutionDroneDucksUnderTheBossMusic) {
  TSM::Env_Pollutin drone(12409, 1.0f, 0.0f, 1.0f, 0.0018554f, 0.0008554f);
  drone.mFloor = 0.28f;
  EXPECT_FLOAT_EQ(drone.duckedVolume(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(drone.duckedVolume(1.0f), 0.28f);
  // The ducking is linear between full volume and the floor: 1 - 0.5 * (1 - 0.28) = 0.64.
  EXPECT_FLOAT_EQ(drone.duckedVolume(0.5f), 0.64f);
  // Set to a value other than the expected one, so that the 1.0 below must come from startSound.
  drone.mVolume = 0.5f;
  drone.startSound();
  EXPECT_FLOAT_EQ(drone.mVolume, 1.0f) << "no boss music: full volume";
}

TEST_F(GameScene, ConcertFloorsStartTheirBossMusicOnceAndTheRandomVoiceIsRare) {
  TSGame::CaveFloorInfo* info = caveInfo(2, 3, false);
  info->mFloorMusic = TSGame::CaveFloorInfo::kConcentration;
  auto* cave = static_cast<TSM::Scene_Cave*>(make(info));
  ASSERT_TRUE(cave->isCaveConcFloor());
  EXPECT_EQ(cave->mFader, nullptr) << "the concert floor plays its boss music itself";
  cave->appendSeq(new TSSystem::BgmSeq("caveconc.bms", TSSystem::mainSeqInfo()));
  auto* boss = new TSSystem::JumpBgmSeq("m_boss.bms", TSSystem::bossSeqInfo(), nullptr);
  cave->appendSeq(boss);
  cave->startBossBgm(nullptr, 3);
  EXPECT_EQ(boss->mJumps.mCountdown, 180);
  // The countdown is zeroed by hand so that a second start would show as a fresh 180.
  boss->mJumps.mCountdown = 0;
  cave->startBossBgm(nullptr, 5);
  EXPECT_EQ(boss->mJumps.mCountdown, 0) << "the second call does nothing";
  EXPECT_FALSE(cave->allowRandomVoice());
  delete cave;

  ensureFader();
  TSM::Scene_Game* ground = make(groundInfo(2, false, 1000.0f, 1000.0f));
  // Resetting the generator makes the draws below the same on each run.
  QAInter::resetRandom();
  int refused = 0;
  for (int i = 0; i < 10000; ++i) refused += ground->allowRandomVoice() ? 0 : 1;
  // About 30 percent of the calls are allowed. For 10000 draws the standard deviation is about 46,
  // so a margin of 150 is a little over three of them.
  EXPECT_NEAR(refused, 7000, 150);
  delete ground;
}

// The ground scene of kind 2 with a third sequence, hung and started.
class GameSceneRunning : public GameSceneAudio {
 protected:
  // The usual disc with the captains' held loop 2164 in the sound table.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    // Only the sound table is swapped for the changed one. The rest of the base's disc stays,
    // including the files its scenes are built from.
    auto files = GameSceneAudio::discFiles();
    test_support::SoundDiscChanges changes;
    changes.effects = {kHeldLoop};
    for (auto& file : test_support::sound_disc_files(changes)) {
      if (file.first != "/AudioRes/TSound.aaf") continue;
      for (auto& f : files) {
        if (f.first == file.first) f.second = file.second;
      }
    }
    return files;
  }
  static constexpr std::uint32_t kHeldLoop = 2164;
  void SetUp() override {
    GameSceneAudio::SetUp();
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    // Hung with newScene, so TearDown deletes it as the current scene; the tests must not delete
    // it themselves.
    scene_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
    ASSERT_NE(scene_, nullptr);
    // The third sequence is added before loadAndWait so that it loads with the others. The count
    // of 3 shows that the scene brought two of its own, and this one has index 2.
    auto* third = new TSSystem::BgmSeq("cavekeyget.bms", TSSystem::keyGetSeqInfo());
    third->init();
    scene_->appendSeq(third);
    ASSERT_TRUE(scene_->loadAndWait());
    ASSERT_EQ(scene_->mSeqMgr.getCount(), 3);
  }
  // Gives null until the sequence has been started, so callers check it or call startMainSeq
  // first.
  QAISound* handle(int i) { return scene_->mSeqMgr.getSeq(i)->getSound(); }
  TSM::Scene_Game* scene_ = nullptr;
};

TEST_F(GameSceneRunning, TheFaderLinkedSceneStartsAllMusicWithTheOthersSilent) {
  ASSERT_EQ(scene_->mFader, fader_);
  scene_->startMainSeq();
  for (int i = 0; i < 3; ++i) ASSERT_NE(handle(i), nullptr) << i;
  // Reads the handles without a check, which the ASSERT loop above makes possible. The volume is
  // read right after the start, before any main loop could move it.
  auto volume = [&](int i) { return static_cast<QAISequence*>(handle(i))->volumeMove(0).current; };
  EXPECT_FLOAT_EQ(volume(0), 1.0f) << "the first at its own volume";
  EXPECT_FLOAT_EQ(volume(1), 0.0f);
  EXPECT_FLOAT_EQ(volume(2), 0.0f);
  EXPECT_EQ(scene_->mSinceStart, 0);
  EXPECT_EQ(scene_->getEnvList()->first()->mActive, 1) << "the ambience is on";
}

TEST_F(GameSceneRunning, DayEndFadesTakeThreeTimesTheFramesForTheMusic) {
  scene_->startMainSeq();
  scene_->setBgmAndEnvVolume(1.0f, 150, 0);
  auto* music = static_cast<QAISequence*>(handle(0));
  EXPECT_EQ(music->volumeMove(2).stepsLeft, 0) << "already at 1.0";
  scene_->setBgmAndEnvVolume(0.0f, 150, 0);
  // A fade over 150 frames is held as 151 steps, one more than asked.
  EXPECT_EQ(music->volumeMove(2).stepsLeft, 151) << "to silence over the frames themselves";
  // 200 rounds outlast the 151 steps, so the music is really silent before it is asked to come
  // back.
  for (int i = 0; i < 200; ++i) sound()->mainLoop();
  scene_->setBgmAndEnvVolume(1.0f, 150, 0);
  // 3 * 150 + 1 = 451. Only the way up is stretched; the way down above took the frames as given.
  EXPECT_EQ(music->volumeMove(2).stepsLeft, 451) << "back up over three times the frames";
  const TSSystem::EnvSeBase* ambience = scene_->getEnvList()->first();
  EXPECT_EQ(ambience->mPendingKind, TSSystem::EnvSeBase::kPendingVolume);
  // The ambience keeps the 150 frames unstretched, so it is back before the music. The change is
  // still pending here, not yet carried out.
  EXPECT_EQ(ambience->mPendingFrames, 150);
  EXPECT_EQ(ambience->mPendingChannel, 2);
}

TEST_F(GameSceneRunning, TheTwinFanfareWaitsTenFramesAfterTheStart) {
  scene_->startMainSeq();
  scene_->startTwinSe();
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kSystemSe, 14461), 0) << "at most 10 frames";
  // The wait is strict: after 10 frames the call is still refused, and the eleventh lets it
  // through. A refused call is dropped, not queued, which is why the count is exactly 1 after the
  // third call.
  for (int i = 0; i < 10; ++i) scene_->exec();
  scene_->startTwinSe();
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kSystemSe, 14461), 0) << "10 frames";
  scene_->exec();
  scene_->startTwinSe();
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kSystemSe, 14461), 1);
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kSystemSe, 14462), 1);
}

TEST_F(GameSceneRunning, AScreenPausesAndResumesOnceAndResetCancelsAReservedResume) {
  scene_->startMainSeq();
  // A captain whose idle voice (a held loop) plays: the pause stops it,
  // and so does the start of a cut scene.
  Game::Navi* captain = navis_->birth(0);
  captain->mLod |= 0x0C;
  TSM::Navi* voice = captain->mSoundObj;
  ASSERT_NE(voice, nullptr);
  // Looks through both handle slots on each call, since the loop may sit in either, and gives null
  // when neither holds it.
  const auto heldSlot = [&]() -> QAISound** {
    for (int i = 0; i < 2; ++i) {
      QAISound** slot = voice->mObject->getHandleSlot(i);
      if (*slot != nullptr && (*slot)->mSoundId == kHeldLoop) return slot;
    }
    return nullptr;
  };
  QAISound* held = voice->startSound(static_cast<int>(kHeldLoop), 0);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(voice->mHeldLoop, held);
  TSM::pauseSceneForScreen();
  EXPECT_EQ(voice->mHeldLoop, nullptr);
  // The pause clears mHeldLoop at once, but the handle slot is only checked after a main loop has
  // run.
  sound()->mainLoop();
  EXPECT_EQ(heldSlot(), nullptr) << "the paused captain's loop stopped";
  TSM::resumeSceneAfterScreen();
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kScenePause), 1);
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kSceneUnpause), 1);
  TSSystem::EnvSeBase* ambience = scene_->getEnvList()->first();
  EXPECT_EQ(ambience->mMode, TSSystem::EnvSeBase::kBaseLevel) << "ducked until the resume's 31 frames";
  for (int i = 0; i < 31; ++i) scene_->getEnvList()->exec();
  EXPECT_EQ(ambience->mMode, TSSystem::EnvSeBase::kOn);
  held = voice->startSound(static_cast<int>(kHeldLoop), 0);
  ASSERT_NE(held, nullptr);
  scene_->onDemoBegin();
  EXPECT_EQ(voice->mHeldLoop, nullptr);
  sound()->mainLoop();
  EXPECT_EQ(heldSlot(), nullptr) << "a cut scene's start stopped it";
  // The count is still the one from the screen's pause, so the cut scene's start stopped the loop
  // without asking for a scene pause.
  EXPECT_EQ(Requests::count(TSSystem::SoundRequest::kScenePause), 1) << "the music plays on";

  // A cut scene's end reserved the resume; the reset cancels it.
  scene_->pause(2, 2);
  TSSystem::SeqBase* music = scene_->mSeqMgr.getSeq(0);
  // The ducked state is confirmed first; otherwise the same check at the end would prove nothing
  // about the cancel.
  ASSERT_EQ(music->mPauseState, TSSystem::SeqBase::kDucked);
  // Music and ambience each hold their own reservation, so both are made here and the reset has to
  // cancel both.
  scene_->mSeqMgr.reservePauseOffAll();
  scene_->getEnvList()->reservePauseOff();
  EXPECT_EQ(TSM::resetSceneSeqs(), scene_->getEnvList());
  // 40 frames are more than the 31 after which the ambience came back from the screen's pause.
  for (int i = 0; i < 40; ++i) sound()->mainLoop();
  EXPECT_EQ(music->mPauseState, TSSystem::SeqBase::kDucked) << "the music stays paused";
  EXPECT_EQ(ambience->mMode, TSSystem::EnvSeBase::kBaseLevel);
}

TEST_F(GameSceneRunning, JinglesRestartWithTheSecondIdAndMutingNothingDoesNothing) {
  TSM::startGlobalJingle(0xC0011002u);
  TSM::startGlobalJingle(0xC0011003u);
  std::vector<std::uint32_t> started;
  // Filtered by object as well as kind, so that starts of other sequences do not enter the
  // comparison. The order matters: the second jingle must follow the first.
  for (const auto& r : Requests::list()) {
    if (r.kind == TSSystem::SoundRequest::kSeqStart && r.object == scenes()->getGlobalScene()->mSeqMgr.getSeq(1)) {
      started.push_back(r.id);
    }
  }
  EXPECT_EQ(started, (std::vector<std::uint32_t>{0xC0011002u, 0xC0011003u}));
  auto* jingle = static_cast<TSSystem::StreamBgm*>(scenes()->getGlobalScene()->mSeqMgr.getSeq(1));
  EXPECT_EQ(jingle->getStreamId(), 0xC0011003u);

  TSSystem::SeqBase* se = scenes()->getGlobalScene()->mSeqMgr.getSeq(0);
  QAISound** slot = se->getHandle();
  // The handle is emptied to imitate a sequence that was never started. The real one is kept and
  // put back before the unmute, because the sequence is still in use by the global scene.
  QAISound* before = *slot;
  *slot = nullptr;
  TSM::muteSystemSeSeq();
  EXPECT_EQ(*slot, nullptr) << "nothing started, nothing touched";
  *slot = before;
  TSM::unmuteSystemSeSeq();
}

}  // namespace
