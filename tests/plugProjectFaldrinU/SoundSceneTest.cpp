// The scene chain: deleting the current scene (nothing without one, no
// wait for sequences already stopped, a bounded wait for one that never
// stops with the sound step running), the bounded load wait, the deepest
// scene, the object scenes' and picture-book scene's sound rules, and the
// object scenes' listener cameras.
#include <gtest/gtest.h>

#include "Game/CameraMgr.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/BankMgr.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

class SoundScene : public sound_test::SoundTest {
 protected:
  // A scene of the factory hung under the global scene.
  TSSystem::Scene* hang(std::uint8_t kind, std::uint8_t wave) {
    TSGame::SceneInfo info;
    info.mKind = kind;
    ensureFader();
    TSSystem::Scene* scene = scenes()->newSceneObj(wave, info.clone());
    scenes()->getGlobalScene()->setChild(scene);
    return scene;
  }
};

// What a sequence was told, kept outside it: the sequence goes with its
// scene.
struct SeqTally {
  int stopFrames = -1;
  int frames = 0;
};

SeqTally& unwatched() {
  static SeqTally tally;
  return tally;
}

// A sequence that plays until told otherwise and whose loads never end.
class EndlessBgm : public TSSystem::BgmSeq {
 public:
  explicit EndlessBgm(SeqTally& counts = unwatched()) : BgmSeq(nullptr, TSSystem::otherSeqInfo()), tally(counts) {}
  bool isPlaying() override { return playing; }
  void stopSeq(std::uint32_t frames) override { tally.stopFrames = static_cast<int>(frames); }
  void exec() override { ++tally.frames; }
  void loadSeqAsync(TSSystem::LoadStatus* status) override { status->add(1); }
  SeqTally& tally;
  bool playing = true;
};

TEST_F(SoundScene, DeletingWithoutACurrentSceneDoesNothingAndStoppedSequencesDoNotWait) {
  TSSystem::Scene* global = scenes()->getGlobalScene();
  scenes()->deleteCurrentScene();
  EXPECT_EQ(scenes()->getGlobalScene(), global);
  EXPECT_EQ(waits(), 0);

  TSSystem::Scene* scene = hang(2, 255);
  EXPECT_EQ(scene->getWaveLoader(), nullptr) << "wave scene 255: no wave data";
  EXPECT_EQ(scenes()->getCurrentScene(), scene);
  EXPECT_EQ(scenes()->getDeepestScene(), scene);
  auto* seq = new EndlessBgm();
  seq->playing = false;
  scene->appendSeq(seq);
  scenes()->deleteCurrentScene();
  EXPECT_EQ(waits(), 0);
  EXPECT_EQ(scenes()->getCurrentScene(), nullptr);
  EXPECT_EQ(scenes()->getDeepestScene(), global) << "the deepest scene is the global one again";
}

TEST_F(SoundScene, ASequenceThatNeverStopsEndsTheDeletionAtItsCapWithTheSoundStepRunning) {
  TSSystem::Scene* scene = hang(2, 255);
  SeqTally tally;
  scene->appendSeq(new EndlessBgm(tally));
  // A child scene goes first.
  TSSystem::Scene* child = scenes()->newSceneObj(255, TSGame::SceneInfo().clone());
  scene->setChild(child);
  EXPECT_EQ(scenes()->getDeepestScene(), child);
  testing::internal::CaptureStdout();
  scenes()->deleteCurrentScene();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(tally.stopFrames, 10) << "every sequence fades out over 10 frames";
  EXPECT_EQ(waits(), TSSystem::SceneMgr::kDeleteWaitCap);
  EXPECT_EQ(tally.frames, TSSystem::SceneMgr::kDeleteWaitCap) << "the sound step ran each frame";
  EXPECT_NE(out.find("sequences still playing after 600 frames"), std::string::npos) << out;
  EXPECT_EQ(scenes()->getCurrentScene(), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// The kit running, but its audio thread never gets an output interrupt:
// the music's root track is never stopped, so the deletion gives up at its
// cap and the scene goes.
class SoundSceneStalledAudio : public sound_test::SoundAudioTest {};

TEST_F(SoundSceneStalledAudio, TheDeletionGivesUpAtItsCap) {
  TSGame::SceneInfo info;
  info.mKind = 20;
  TSSystem::Scene* scene = scenes()->newScene(info);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->loadAndWait());
  TSSystem::SeqBase* music = scene->getSeqMgr().getFirstSeq();
  music->startSeq();
  // The root track starts on the game thread's sound step.
  const auto rootPlays = [&] { return music->mRootTrack != nullptr && music->mRootTrack->mState == QASTrack::kPlaying; };
  for (int i = 0; i < 30 && !rootPlays(); ++i) {
    sound()->mainLoop();
    qas_test::waitForDiscTasks();
  }
  ASSERT_TRUE(rootPlays());
  waits() = 0;
  testing::internal::CaptureStdout();
  scenes()->deleteCurrentScene();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(waits(), TSSystem::SceneMgr::kDeleteWaitCap);
  EXPECT_NE(out.find("sequences still playing after 600 frames"), std::string::npos) << out;
  EXPECT_EQ(scenes()->getCurrentScene(), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundScene, ALoadThatNeverCompletesIsGivenUpAtItsCap) {
  TSSystem::Scene* scene = hang(13, 36);
  ASSERT_NE(scene->getWaveLoader(), nullptr);
  EXPECT_EQ(scene->getWaveLoader()->mNumbers[0], 36);
  EXPECT_EQ(scene->getWaveLoader()->mNumbers[1], 255);
  auto* seq = new EndlessBgm();
  seq->playing = false;
  scene->appendSeq(seq);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(scene->loadAndWait());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(waits(), TSSystem::Scene::kLoadWaitCap);
  EXPECT_NE(out.find("loads still pending after 1800 frames"), std::string::npos) << out;
}

TEST_F(SoundScene, ObjectScenesRefuseSoundsUntilStartedAndThePictureBookFiltersCategories) {
  auto* objects = static_cast<TSM::Scene_Objects*>(hang(2, 255));
  EXPECT_FALSE(objects->isSoundAllowed(nullptr, 0x1000));
  objects->exec();
  EXPECT_EQ(objects->mFrameCounter, TSM::Scene_Objects::kNotStarted) << "no frames counted before the start";
  objects->startObjects();
  EXPECT_TRUE(objects->isSoundAllowed(nullptr, 0x1000));
  objects->exec();
  objects->startObjects();
  EXPECT_EQ(objects->mFrameCounter, 1u) << "a second start changes nothing";
  EXPECT_TRUE(objects->isSoundAllowed(nullptr, 0x1000));
  scenes()->deleteCurrentScene();

  TSM::SceneBase* book = static_cast<TSM::SceneBase*>(hang(13, 255));
  struct Case {
    std::uint32_t id;
    bool allowed;
  };
  for (const Case c : {Case{0x1000, true}, Case{0x2000, false}, Case{0x3005, true}, Case{0x5000, true},
                       Case{0x4001, false}, Case{0x0000, false}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(book->isSoundAllowed(nullptr, c.id), c.allowed);
  }
  EXPECT_EQ(panics_.only(), "");
  book->isSoundAllowed(nullptr, 0x80000000u);
  EXPECT_EQ(panics_.only(), "T2Assert") << "only effects are asked about";
  panics_.messages().clear();
  static_cast<TSM::SceneBase*>(scenes()->getGlobalScene())->isSoundAllowed(nullptr, 0x1000);
  EXPECT_EQ(panics_.only(), "T2Assert") << "the global scene is never asked";
}

// Each frame the object scenes take the game cameras' pull-back from what
// they look at and their music dimming, for the listeners the scene has.
TEST_F(SoundScene, ObjectScenesFollowTheGameCamerasOfTheirListeners) {
  struct View {
    float distance;
    Vector3f target;
    bool dims;
  };
  const View views[] = {{131.25f, {50.0f, 20.0f, -30.0f}, false}, {400.0f, {-700.0f, 5.0f, 90.0f}, true}};
  auto* mgr = new Game::CameraMgr();
  Game::cameraMgr = mgr;
  mgr->mCameraCount = 2;
  for (int i = 0; i < 2; ++i) {
    auto* camera = new Game::PlayCamera();
    camera->mTarget = views[i].target;
    camera->mDistance = views[i].distance;
    camera->mYaw = 0.7f + static_cast<float>(i);
    camera->mElevation = 0.4f;
    camera->mDimsMusic = views[i].dims ? 1 : 0;
    camera->updateMatrix();
    mgr->mCameras[i] = camera;
  }
  struct Case {
    std::uint8_t listeners;
    bool withCameras;
    float volume[2];
    float music[2];
  };
  // 131.25 is the value before any update.
  for (const Case c : {Case{2, true, {0.8f, 0.62f}, {1.0f, 0.45f}}, Case{1, true, {0.8f, 131.25f}, {1.0f, 1.0f}},
                       Case{2, false, {131.25f, 131.25f}, {1.0f, 1.0f}}}) {
    SCOPED_TRACE(testing::Message() << int{c.listeners} << " listeners, cameras " << c.withCameras);
    Game::cameraMgr = c.withCameras ? mgr : nullptr;
    TSGame::SceneInfo info;
    info.mKind = 20;
    info.mListenerCount = c.listeners;
    TSSystem::Scene* scene = scenes()->newSceneObj(255, info.clone());
    scenes()->getGlobalScene()->setChild(scene);
    auto* objects = static_cast<TSM::Scene_Objects*>(scene);
    objects->exec();
    for (std::uint32_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(objects->getCamDistVol(i), c.volume[i], 1e-3f) << "camera " << i;
      EXPECT_FLOAT_EQ(objects->mCameras->getBgmVolFactor(i), c.music[i]) << "camera " << i;
    }
    scenes()->deleteCurrentScene();
  }
  EXPECT_EQ(panics_.only(), "");
  Game::cameraMgr = mgr;
  for (int i = 0; i < 2; ++i) delete mgr->mCameras[i];
  delete mgr;
  EXPECT_EQ(Game::cameraMgr, nullptr);
}

TEST_F(SoundScene, TheCurrentSceneLookupStopsWithoutOne) {
  EXPECT_EQ(TSM::getCurrentScene(), nullptr);
  EXPECT_EQ(panics_.only(), "get sound scene at\ninvalid timming\n");
  panics_.messages().clear();
  TSSystem::Scene* scene = hang(11, 255);
  EXPECT_EQ(TSM::getCurrentScene(), scene);
  EXPECT_EQ(TSM::getDeepestScene(), scene);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundScene, WaveAreasLoadNothingWithoutTheKitAndEraseOnlyWhatTheyHold) {
  TSSystem::LoadStatus status;
  TSSystem::WaveScene::WaveArea area;
  // No kit loading here: the load is refused and the count restored.
  EXPECT_FALSE(area.load(0, 3, &status));
  EXPECT_EQ(status.pending(), 0);
  EXPECT_EQ(area.mState, TSSystem::WaveScene::WaveArea::kEmpty);
  area.erase();  // never loaded: nothing
  EXPECT_EQ(panics_.only(), "");
  TSSystem::WaveScene scene;
  EXPECT_FALSE(scene.loadArea(0, 3, 2, &status));
  EXPECT_EQ(panics_.only(), "T2Assert") << "an area index above 1";
}

}  // namespace
