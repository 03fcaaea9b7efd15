// The cut-scene sound control: the stream each cut scene plays, the game
// scene's music paused or stopped around it, the day-end drones of a cave,
// and the listener moved to the cut scene's cameras and back.
#include <gtest/gtest.h>

#include "Game/Navi.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QStudio/QStudioSoundAdaptor.h"
#include "TSM/BossBgmFader.h"
#include "TSM/Demo.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/EnvSe.h"
#include "TSSystem/Seq.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"
#include "support/audio_writers.h"
#include "support/game_boot_files.h"
#include "support/sound_disc.h"

namespace {

// The same name appears in several rows where the choice depends on more than the name. With the
// key s10_suck_treasure gives 0xC0011007 and without it 0xC0011001, while s09_holein goes by the
// cave flag: 0xC0011046 inside and 0xC0011026 outside. Numbered names have a limit too, as
// s16_find_item_12 has a stream and s16_find_item_13 has none.
TEST(CutSceneStream, EachNameChoosesItsStream) {
  static const char kKey[] = "key";
  const struct {
    const char* name;
    bool key;
    bool cave;
    // Signed 64 bits hold ids such as 0xC0011007, which are too large for a signed 32-bit integer,
    // so they compare with the result without changing sign.
    std::int64_t stream;
  } cases[] = {
      {"s10_suck_treasure", true, false, 0xC0011007},
      {"s10_suck_treasure", false, false, 0xC0011001},
      {"s22_cv_suck_treasure", true, true, 0xC0011007},
      {"s22_cv_suck_treasure", false, true, 0xC0011001},
      {"s17_suck_equipment", true, false, 0xC0011007},
      {"s22_cv_suck_equipment", false, false, 0x1234},  // the player's id
      {"s01_dayend", false, false, 0x1234},
      {"s02_dayend_result", false, false, 0xC0011012},
      {"s03_veskdown", false, false, 0xC0011005},
      {"s05_tuffletzero", false, false, 0xC0011006},
      {"s11_dope_first_r", true, false, 0xC0011001},
      {"s11_dopebin_first_b", false, false, 0xC0011008},
      {"s04_dayend_veskdown", false, false, 0xC001101D},
      {"g1A_red_doping", false, false, 0xC0011009},
      {"g1B_black_doping", false, false, 0xC0011047},
      {"g20_boot_onyonB", false, false, 0xC001100C},
      {"g27_meet_whitetufflet", false, false, 0xC001100D},
      {"g33_camera_demo", false, false, 0xC0011024},
      {"s09_holein", false, true, 0xC0011046},
      {"s09_holein", false, false, 0xC0011026},
      {"s16_find_item_00", false, false, 0xC0011027},
      {"s16_find_item_12", false, false, 0xC0011027},
      {"s16_find_item_13", false, false, TSM::Demo::kNoStream},
      {"g37_get_tobin", false, false, 0xC0011027},
      {"s0C_cv_escape", false, false, 0xC0011028},
      {"g05_find_cave_y_04", false, false, 0xC0011029},
      {"x13_exp_leafvodizo", false, false, 0xC001102A},
      {"g34_yellow_extract", false, false, 0xC001102B},
      {"x01_gamestart", false, false, 0xC001102C},
      {"x02_watch_red_tufflet", false, false, 0xC001102D},
      {"x06_join", false, false, 0xC001102E},
      {"x10_find_yellow_onyon", false, false, 0xC001102F},
      {"x11_find_blue_onyon", false, false, 0xC0011030},
      {"g36_find_tobin", false, false, 0xC0011031},
      {"x20_blackman", false, false, 0xC0011032},
      {"x18_exp_pellet", false, false, 0xC0011033},
      {"x01_coursein_last", false, false, 0xC0011034},
      {"x05_tobinstart", false, false, 0xC0011035},
      {"s0B_cv_coursein", false, false, 0xC0011036},
      {"s0E_return_cave", false, false, 0xC0011037},
      {"e00_E3_cavestart", false, false, 0xC0011039},
      {"g07_cv_gamestart", false, false, 0xC001103A},
      {"g08_first_return", false, false, 0xC001103B},
      {"x03_find_red_onyon", false, false, 0xC001103C},
      {"g32_get_map", false, false, 0xC0011048},
      {"x07_first_recovery", false, false, 0xC0011049},
      {"g26_inout_black", false, false, 0xC001104A},
      {"s21_dayend_takeoff", false, false, TSM::Demo::kNoStream},
      {"no_such_scene", true, false, TSM::Demo::kNoStream},
  };
  for (const auto& c : cases) {
    TSM::DemoArg arg;
    arg.mName = c.name;
    arg.mParam = c.key ? kKey : nullptr;
    // The player's id is set for each row, not just for the rows that expect 0x1234, so the other
    // rows also show that the name's own stream wins over it.
    arg.mStreamId = 0x1234;
    EXPECT_EQ(TSM::Demo::chooseStream(arg, c.cave), c.stream) << c.name << (c.key ? " key" : "");
  }
  TSM::DemoArg number;
  number.mName = "s10_suck_treasure";
  // The parameter may carry a small number in place of a string pointer. Address 2 cannot be read
  // as text, so the choice has to tell the two apart before looking for the key, and it then gives
  // the stream of the keyless row.
  number.mParam = reinterpret_cast<const void*>(std::uintptr_t{2});
  EXPECT_EQ(TSM::Demo::chooseStream(number, false), 0xC0011001) << "a number is never the key";
}

// A game scene of the factory as the current scene, its music loaded.
class CutSceneSound : public sound_test::SoundAudioTest {
 protected:
  // The base fixture comes first, and both managers must exist before a test builds its scene with
  // ground() or cave().
  void SetUp() override {
    SoundAudioTest::SetUp();
    objects_ = new TSM::ObjMgr();
    navis_ = new Game::NaviMgr();
  }
  // Tears down from the inside out: the cut scene goes before the game scene it hangs under, and
  // the scene before the object manager made ahead of it. The null checks let this run after a
  // test that failed before it had a scene. A test that deletes demo_ itself must null it, or it
  // would be deleted twice here.
  void TearDown() override {
    delete demo_;
    demo_ = nullptr;
    delete navis_;
    if (scenes() != nullptr && scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    delete objects_;
    SoundAudioTest::TearDown();
  }
  void ground() {
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    info.mListenerCount = 1;
    // The scene is given the address of gameCamera_, not its value. The tests compare this pointer
    // to tell whose camera the listener follows, so the vector has to be a member that outlives
    // the scene.
    info.mPositions[0] = &gameCamera_;
    info.mSeconds[0] = &gameCamera_;
    begin(info);
  }
  // Passing a CaveFloorInfo through the SceneInfo reference makes the scene a cave. A test may
  // cast game_ to Scene_Cave only after this call, not after ground().
  void cave() {
    TSGame::CaveFloorInfo info;
    info.mKind = 2;
    info.mCaveId = 0x31000000u;
    const float box[6] = {0.0f, 0.0f, 0.0f, 3000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    begin(info);
  }
  // Returns void because the ASSERT_ macros leave the enclosing function with a plain return. The
  // order matters: the scene is made, its data loaded to the end, and then the main sequence
  // started.
  void begin(const TSGame::SceneInfo& info) {
    game_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
    ASSERT_NE(game_, nullptr);
    ASSERT_TRUE(game_->loadAndWait());
    game_->startMainSeq();
    // At least one sequence means that first() is not null for the tests that use it directly.
    ASSERT_GE(game_->getSeqMgr().getCount(), 1);
  }
  // Runs the two steps of a cut scene's beginning, start() with the cameras and the argument, then
  // onDemoStart(). The stream id matters only for names that take the player's, such as
  // s01_dayend. Each call replaces demo_ without deleting it, so a test that plays twice must
  // delete the first cut scene in between.
  void play(const char* name, std::uint32_t stream = 0) {
    demo_ = new TSM::Demo();
    TSM::DemoArg arg;
    arg.mName = name;
    arg.mStreamId = stream;
    // The array itself lives only for this call, while the vectors it points to are fixture
    // members and stay valid as long as the cut scene does.
    const Vec* cameras[3] = {&cameraAt_, &cameraLook_, nullptr};
    demo_->start(cameras, arg);
    demo_->onDemoStart();
  }
  TSSystem::SeqBase* first() { return game_->getSeqMgr().getFirstSeq(); }
  static TSM::ObjCalcBase* listener() { return TSM::ObjCalcBase::sInstance; }

  TSM::ObjMgr* objects_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
  TSM::Scene_Game* game_ = nullptr;
  TSM::Demo* demo_ = nullptr;
  Vec gameCamera_{-5.0f, 50.0f, 0.0f};
  Vec cameraAt_{10.0f, 20.0f, 30.0f};
  Vec cameraLook_{0.0f, 0.0f, 0.0f};
};

// Even without a stream the cut scene gets a scene of its own below the game scene. That empty
// scene is the deepest one, and the game's music is still held back under it.
TEST_F(CutSceneSound, AnUnknownNameIsSilentButTheGameMusicIsPausedAndResumed) {
  ground();
  play("no_such_scene");
  ASSERT_NE(demo_->mScene, nullptr);
  EXPECT_EQ(demo_->mScene->getSeqMgr().getCount(), 0) << "no music of its own";
  EXPECT_EQ(scenes()->getDeepestScene(), demo_->mScene);
  // No frame has run since the start, so the pause must already be set on each sequence when
  // onDemoStart() returns.
  for (TSSystem::SeqBase* s = first(); s != nullptr; s = s->mNext) {
    EXPECT_NE(s->mPauseState, TSSystem::SeqBase::kNotPaused) << s->getName();
  }
  // The cut scene's cameras are listener 0 and every sound goes to it.
  ASSERT_NE(listener(), nullptr);
  EXPECT_EQ(listener()->mMode, TSM::ObjCalcBase::kCutScene);
  ASSERT_NE(QAIBasic::getCurrent(), nullptr);
  EXPECT_EQ(QAIBasic::getCurrent()->getListener(0)->position, &cameraAt_);

  demo_->onDemoEnd();
  EXPECT_EQ(listener()->mMode, TSM::ObjCalcBase::kNormal);
  EXPECT_EQ(QAIBasic::getCurrent()->getListener(0)->position, &gameCamera_) << "the game's cameras again";
  // The cameras return at once, but the music's state is checked after three frames of the scene
  // manager, which gives the resume time to finish.
  for (int frame = 0; frame < 3; ++frame) scenes()->exec();
  for (TSSystem::SeqBase* s = first(); s != nullptr; s = s->mNext) {
    EXPECT_EQ(s->mPauseState, TSSystem::SeqBase::kNotPaused) << s->getName();
  }
  delete demo_;
  demo_ = nullptr;
  EXPECT_EQ(game_->getChild(), nullptr) << "the demo scene went with it";
  EXPECT_EQ(panics_.only(), "");
}

// The disc also holds the streams of the game start (0xC001102C) and of
// the red onion's finding (0xC001103C) and lists them.
class GameStartSound : public CutSceneSound {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    test_support::SoundDiscChanges changes;
    test_support::StreamSpec stream;
    stream.blockSize = 10080;
    stream.blocks = 2;
    // Each block counts for half its size, so 2 blocks of 10080 put the end at 2 * 5040 = 10080. A
    // change to the block size or count moves the end with it.
    stream.end = stream.blocks * (stream.blockSize / 2);
    stream.levels = {3000, 3000};
    // The number is the low byte of the stream id: 0x2C belongs to 0xC001102C and 0x3C to
    // 0xC001103C.
    changes.streams.emplace_back(0x2C, test_support::write_stream(stream));
    changes.streams.emplace_back(0x3C, test_support::write_stream(stream));
    auto files = test_support::sound_disc_files(changes);
    for (auto& f : files) {
      if (f.first != "/user/Dresmer/StreamList.txt") continue;
      // The list writes the stream numbers in decimal, so 44 is the 0x2C and 60 the 0x3C added
      // above. Both places must change together.
      const std::string list = "gamestart 44 90\nfindred 60 90\nendoffile\n";
      f.second.assign(list.begin(), list.end());
    }
    for (auto& f : test_support::sound_scene_files()) files.push_back(f);
    return test_support::game_boot_files_with(files);
  }
};

// The game start mutes the captains' sound category (2; the test's sound
// table has no category 5, the other one it mutes) while it plays; its cue
// brings it back and ends its music, and its end brings it back when no
// cue came.
TEST_F(GameStartSound, TheGameStartMutesItsCategoriesUntilItsCueOrItsEnd) {
  ground();
  QAInter::SeControl* control = QAIBasic::getCurrent() != nullptr ? QAIBasic::getCurrent()->getSeControl() : nullptr;
  ASSERT_NE(control, nullptr);
  // The second pass starts from the state the first one left, so the block has to be lifted fully
  // each time. In the pass with the cue, the end follows a cue that has already unblocked the
  // category and must leave it that way.
  for (bool cue : {true, false}) {
    SCOPED_TRACE(cue ? "with its cue" : "without a cue");
    play("x01_gamestart");
    EXPECT_TRUE(control->isBlocked(2));
    EXPECT_FALSE(control->isBlocked(1)) << "the interface's cues sound";
    if (cue) {
      demo_->onDemoCue(0);
      EXPECT_FALSE(control->isBlocked(2));
    }
    demo_->onDemoEnd();
    EXPECT_FALSE(control->isBlocked(2));
    delete demo_;
    demo_ = nullptr;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The player tells the sound control each message of the cut scene that
// lets it go on, with the count of messages before it: that is the cut
// scene's cue. The red onion's finding starts its music at its first
// message and not at its start; the game start's first message brings the
// captains' category back and ends its music.
TEST_F(GameStartSound, AMessageLettingTheCutSceneGoOnIsItsCue) {
  ground();
  QAInter::SeControl* control = QAIBasic::getCurrent() != nullptr ? QAIBasic::getCurrent()->getSeControl() : nullptr;
  ASSERT_NE(control, nullptr);
  // Looks the sequence up afresh at each call, because demo_ and its scene are replaced between
  // the two halves of the test.
  auto music = [this] { return demo_->mScene->getSeqMgr().getFirstSeq(); };
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) scenes()->exec();
  };

  play("x03_find_red_onyon");
  // The sequence exists from the start of the cut scene. What waits for the message is its
  // playing, so both are checked separately.
  ASSERT_NE(music(), nullptr);
  frames(3);
  EXPECT_FALSE(music()->isPlaying()) << "silent until its first message";
  // The argument counts the messages before this one, so 0 is the first message and the 1 further
  // down is the second.
  demo_->setSuspendCount(0);
  frames(3);
  EXPECT_TRUE(music()->isPlaying());
  demo_->setSuspendCount(1);
  frames(3);
  EXPECT_TRUE(music()->isPlaying()) << "later messages change nothing";
  demo_->onDemoEnd();
  delete demo_;
  demo_ = nullptr;

  play("x01_gamestart");
  frames(3);
  ASSERT_TRUE(music()->isPlaying());
  EXPECT_TRUE(control->isBlocked(2));
  demo_->setSuspendCount(0);
  // The category returns within the call itself, before any frame has run. The music needs frames
  // for its fade, and 10 are run to cover the 5 it takes.
  EXPECT_FALSE(control->isBlocked(2));
  frames(10);
  EXPECT_FALSE(music()->isPlaying()) << "ended by its 5-frame fade";
  demo_->onDemoEnd();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CutSceneSound, ADayEndCutSceneStopsTheMusicAndKeepsTheDronesOfAnUnstartedCave) {
  cave();
  TSSystem::EnvSeList* env = game_->getEnvSeList();
  ASSERT_NE(env, nullptr);
  // Switches on each of the cave's sounds first, so that the ones still on later were kept by the
  // cut scene and did not merely start that way.
  for (TSSystem::EnvSeBase* s = env->first(); s != nullptr; s = s->mNext) s->mActive = 1;
  ASSERT_TRUE(first()->isPlaying());
  play("s01_dayend", 7);
  EXPECT_EQ(demo_->mStream, 7) << "the player's stream";
  EXPECT_EQ(demo_->mStartSe, 2211);
  EXPECT_EQ(first()->mPauseState, TSSystem::SeqBase::kNotPaused) << "stopped, not paused";
  // Twice the length of the 15-frame fade, so the music has ended whichever frame the fade begins
  // on.
  for (int frame = 0; frame < 30; ++frame) scenes()->exec();
  EXPECT_FALSE(first()->isPlaying()) << "the 15-frame fade has ended it";
  int drones = 0;
  for (TSSystem::EnvSeBase* s = env->first(); s != nullptr; s = s->mNext) {
    const bool drone = s->mSoundId == 12409 || s->mSoundId == 12410;
    drones += drone ? 1 : 0;
    EXPECT_EQ(s->mActive, drone ? 1 : 0) << s->mSoundId;
  }
  // The loop alone would pass if the list lacked the drones, so the count proves that both ids
  // were there and stayed on.
  EXPECT_EQ(drones, 2);
  demo_->onDemoEnd();
  for (TSSystem::EnvSeBase* s = env->first(); s != nullptr; s = s->mNext) {
    EXPECT_EQ(s->mMode, 0) << s->mSoundId;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CutSceneSound, ADayEndCutSceneInAStartedCaveSilencesTheDronesToo) {
  cave();
  // A counter of 0 is what makes the cave count as started here. The test above leaves the counter
  // as the scene set it and keeps the drones.
  static_cast<TSM::Scene_Cave*>(game_)->mEventCounter = 0;
  TSSystem::EnvSeList* env = game_->getEnvSeList();
  ASSERT_NE(env, nullptr);
  for (TSSystem::EnvSeBase* s = env->first(); s != nullptr; s = s->mNext) s->mActive = 1;
  play("s02_dayend_result");
  EXPECT_EQ(demo_->mStream, 0xC0011012);
  // No frame runs between the start and this check, so the sounds are switched off by the start of
  // the cut scene itself.
  for (TSSystem::EnvSeBase* s = env->first(); s != nullptr; s = s->mNext) EXPECT_EQ(s->mActive, 0) << s->mSoundId;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// A cut scene's sound objects start their sounds through the game's sound
// layer: a known id starts at its position, an unknown one starts nothing.
TEST_F(CutSceneSound, StudioSoundObjectsStartThroughTheGameSoundLayer) {
  ground();
  QStudio_QAudio::TSoundStarter* starter = TSM::studioSoundStarter();
  ASSERT_NE(starter, nullptr);
  QAISound* slot = nullptr;
  const float at[3] = {10.0f, 20.0f, 30.0f};
  starter->startSoundAt(QAIBasic::getCurrent(), 0x1001, &slot, at, 0);
  ASSERT_NE(slot, nullptr) << "the effect starts into the slot";
  slot->stop(0);
  // The slot is tested again because it may no longer hold the sound after the stop. A handle
  // still held is released before slot, a local variable, goes out of scope.
  if (slot != nullptr) slot->releaseHandle();
  QAISound* unknown = nullptr;
  starter->startSoundAt(QAIBasic::getCurrent(), 0x1FFF, &unknown, nullptr, 0);
  EXPECT_EQ(unknown, nullptr);
}

class StudioSoundWithoutAudio : public sound_test::SoundTest {};

TEST_F(StudioSoundWithoutAudio, ClearsTheSlotAndStartsNothing) {
  // The slot starts out pointing at a real object, so finding null afterwards proves that the call
  // cleared it. A slot that began as null could not show this.
  QAISound held;
  QAISound* slot = &held;
  TSM::studioSoundStarter()->startSoundAt(QAIBasic::getCurrent(), 0x1001, &slot, nullptr, 0);
  EXPECT_EQ(slot, nullptr);
}

}  // namespace
