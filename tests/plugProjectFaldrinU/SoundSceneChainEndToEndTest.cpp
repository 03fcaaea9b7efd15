// The scene chain out of the mixer: the sound system built at the resident
// load on the synthetic disc, with the kit's real task and audio threads
// over the test device rendering with the port's mixer. A screen's system
// sound plays under the global scene; then a ground scene starts its music
// and the game frames run at 60 Hz while the test pumps the output
// interrupts. The test measures the onsets, the music's level before and
// after the option volume is halved, and the fade and silence once the
// scene is deleted. The capture is written to test-artifacts beside the
// per-frame trace of the scene chain and the sequence states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugProjectFaldrinU/SoundFixture.h"
#include "qstl/audio/dsp.h"
#include "support/artifacts.h"
#include "support/stereo_capture.h"
#include "sysVTU/SectionHooks.h"

namespace {

class SoundSceneChain : public sound_test::SoundAudioTest {
 protected:
  void prepareDevice() override {
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    qas_test::fake().dsp = dsp_.get();
    sCurrent = this;
  }
  void SetUp() override {
    SoundAudioTest::SetUp();
    // While a scene is deleted, each waited frame is a game frame of audio.
    TSSystem::SceneMgr::setFrameWait([] { sCurrent->pumpFrame(); });
  }
  void TearDown() override {
    SoundAudioTest::TearDown();
    sCurrent = nullptr;
  }

  // The audio the device has asked for by the end of this 60 Hz frame.
  void pumpFrame() {
    frames_ = pump_.frame();
    traceFrame();
  }
  // One game frame: the audio, then the sound step.
  void gameFrame() {
    pumpFrame();
    sound()->mainLoop();
  }
  // The chain and each sequence's state, a line whenever it changes.
  void traceFrame() {
    std::ostringstream line;
    for (TSSystem::Scene* scene = scenes()->getGlobalScene(); scene != nullptr; scene = scene->getChild()) {
      line << (scene == scenes()->getGlobalScene() ? "global[" : " > scene[");
      for (TSSystem::SeqBase* seq = scene->mSeqMgr.getFirstSeq(); seq != nullptr; seq = seq->mNext) {
        line << (seq == scene->mSeqMgr.getFirstSeq() ? "" : " ") << (seq->isPlaying() ? "playing" : "idle");
      }
      line << "]";
    }
    if (line.str() != lastTrace_) {
      trace_ << "frame " << frames_ << ": " << line.str() << "\n";
      lastTrace_ = line.str();
    }
  }
  // RMS of the left channel over [from, to) in samples.
  static double rms(const test_support::Stereo& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s.left[i]) * s.left[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  }
  // The level the notes hold over frames [from, to): the upper quartile
  // of the frames' RMS, so the releases and gaps between notes (fewer
  // than half the frames) do not count.
  static double sustainLevel(const test_support::Stereo& s, int from, int to) {
    std::vector<double> levels;
    for (int f = from; f < to; ++f) levels.push_back(rms(s, at(f), at(f + 1)));
    std::sort(levels.begin(), levels.end());
    return levels[levels.size() * 3 / 4];
  }
  static std::size_t at(int frame) { return qas_test::OutputPump::at(frame); }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  qas_test::OutputPump pump_;
  int frames_ = 0;
  std::ostringstream trace_;
  std::string lastTrace_;
  static inline SoundSceneChain* sCurrent = nullptr;
};

// Level in dB of full scale.
double dB(double level) { return 20.0 * std::log10((level + 1e-9) / 32767.0); }

TEST_F(SoundSceneChain, TheGroundScenesMusicFollowsTheVolumeAndFadesOutWhenItsSceneIsDeleted) {
  ASSERT_EQ(panics_.only(), "");
  for (int i = 0; i < 5; ++i) gameFrame();  // the effect sequence starts
  // A screen's system sound while only the global scene plays.
  const int seFrame = frames_;
  EXPECT_NE(TSSystem::playSystemSe(0x1001), nullptr);
  for (int i = 0; i < 40; ++i) gameFrame();
  // Twice in one frame: one effect, so one voice.
  const int twiceFrame = frames_;
  QAISound* first = TSSystem::playSystemSe(0x1001);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(TSSystem::playSystemSe(0x1001), first);
  for (int i = 0; i < 40; ++i) gameFrame();
  const int seSilentFrame = frames_;

  // The ground scene (the tutorial's main music) under the global one,
  // started as the section starts its scene sound.
  TSGame::SceneInfo info;
  info.mKind = 20;
  TSSystem::Scene* scene = scenes()->newScene(info);
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(dynamic_cast<TSM::Scene_Ground*>(scene), nullptr);
  ASSERT_TRUE(scene->loadAndWait());
  ASSERT_STREQ(scene->mSeqMgr.getSeq(0)->getName(), "n_tutorial.bms");
  const int startFrame = frames_;
  scene->startMainSeq();
  for (int i = 0; i < 60; ++i) gameFrame();
  sound()->setBgmVolume(0.5f);
  const int volumeFrame = frames_;
  for (int i = 0; i < 40; ++i) gameFrame();
  const int deleteFrame = frames_;
  scenes()->deleteCurrentScene();
  const int deletedFrame = frames_;
  for (int i = 0; i < 30; ++i) gameFrame();
  EXPECT_EQ(panics_.only(), "");

  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("sound_scene_chain.wav", s));
  ASSERT_GT(s.left.size(), at(frames_ - 1));
  const auto onsetAfter = [&](int frame) {
    std::size_t i = at(frame);
    while (i < s.left.size() && std::abs(s.left[i]) <= 64) ++i;
    return static_cast<int>(i * 60 / 32000);
  };
  // The effect sounds within a few frames of its call, then ends; the
  // same id twice in one frame sounds once, at the level of one voice.
  const int seOnset = onsetAfter(0);
  EXPECT_GE(seOnset, seFrame);
  EXPECT_LE(seOnset, seFrame + 8) << "the system sound is heard within a few frames";
  EXPECT_LT(dB(rms(s, at(twiceFrame - 5), at(twiceFrame))), -60.0) << "the effect has ended";
  const int twiceOnset = onsetAfter(twiceFrame);
  EXPECT_EQ(twiceOnset - twiceFrame, seOnset - seFrame);
  const double once = sustainLevel(s, seOnset, seOnset + 12);
  const double twice = sustainLevel(s, twiceOnset, twiceOnset + 12);
  EXPECT_GT(dB(once), -30.0);
  EXPECT_NEAR(dB(twice), dB(once), 0.5) << "one voice, not two";
  EXPECT_LT(dB(rms(s, at(seSilentFrame - 5), at(seSilentFrame))), -60.0) << "and it ends once";
  // The music: onset, level, then half the volume is 6 dB down.
  const int onset = onsetAfter(seSilentFrame);
  EXPECT_GE(onset, startFrame);
  EXPECT_LE(onset, startFrame + 8) << "the music sounds within a few frames of its start";
  const double full = sustainLevel(s, volumeFrame - 45, volumeFrame);
  const double half = sustainLevel(s, volumeFrame + 15, volumeFrame + 15 + 45);
  EXPECT_GT(dB(full), -30.0);
  EXPECT_NEAR(dB(half) - dB(full), -6.0, 0.5) << "setBgmVolume(0.5)";
  // The deletion fades the music out over its 10 frames while the sound
  // step runs, then silence once the notes are released.
  EXPECT_GE(deletedFrame - deleteFrame, 10) << "the deletion waits for the fade";
  EXPECT_LE(deletedFrame - deleteFrame, 13) << "and not much longer";
  int silentFrom = frames_;
  while (silentFrom > deleteFrame && dB(rms(s, at(silentFrom - 1), at(silentFrom))) < -60.0) --silentFrom;
  const int latency = onset - startFrame;
  EXPECT_GE(silentFrom, deleteFrame + latency + 8) << "a fade, not a cut";
  EXPECT_LE(silentFrom, deleteFrame + latency + 10 + 3) << "silent after the fade and the release";
  EXPECT_EQ(scenes()->getCurrentScene(), nullptr);

  // The chain's states: the effect sequence plays from the start, the
  // ground scene's music while it lives; the scene goes with its music.
  std::vector<std::string> lines;
  std::istringstream in(trace_.str());
  for (std::string line; std::getline(in, line);) {
    line = line.substr(line.find(": ") + 2);
    // A load that takes a frame shows the new scene idle before its start.
    if (lines.size() == 2 && line == "global[playing idle] > scene[idle idle]") continue;
    lines.push_back(line);
  }
  const std::vector<std::string> golden = {
      "global[idle idle]",
      "global[playing idle]",
      "global[playing idle] > scene[playing idle]",
      "global[playing idle] > scene[idle idle]",
      "global[playing idle]",
  };
  EXPECT_EQ(lines, golden) << trace_.str();
  std::ofstream(test_support::artifact_path("sound_scene_chain.txt"))
      << trace_.str() << "system sound at frame " << seFrame << ", heard from " << seOnset << ", " << dB(once)
      << " dB; twice in frame " << twiceFrame << ", heard from " << twiceOnset << ", " << dB(twice) << " dB\nmusic at frame "
      << startFrame << ", heard from " << onset << ", " << dB(full) << " dB, at half volume " << dB(half)
      << " dB\ndeletion frames " << deleteFrame << " to " << deletedFrame << ", silent from " << silentFrom << "\n";
}

// A section's end: the section loop's scene stop (the program's own hook)
// asks the current scene to stop over the fade frames; the music falls
// over them while the sound step runs and then stays silent, its scene
// still current.
TEST_F(SoundSceneChain, ASectionsEndFadesTheCurrentScenesMusicOverTheFadeFrames) {
  SectionHooks::restoreDefaults();
  for (int i = 0; i < 5; ++i) gameFrame();
  TSGame::SceneInfo info;
  info.mKind = 20;
  TSSystem::Scene* scene = scenes()->newScene(info);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->loadAndWait());
  const int startFrame = frames_;
  scene->startMainSeq();
  for (int i = 0; i < 60; ++i) gameFrame();
  ASSERT_TRUE(scene->mSeqMgr.getSeq(0)->isPlaying());
  constexpr int kFadeFrames = 30;  // a section's 0.5 s
  const int stopFrame = frames_;
  SectionHooks::get().stopScene(kFadeFrames);
  for (int i = 0; i < kFadeFrames + 20; ++i) gameFrame();
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(scenes()->getCurrentScene(), scene) << "the scene stays; its music stops";
  EXPECT_FALSE(scene->mSeqMgr.getSeq(0)->isPlaying());

  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("section_end_fade.wav", s));
  ASSERT_GT(s.left.size(), at(frames_ - 1));
  std::size_t first = at(startFrame);
  while (first < s.left.size() && std::abs(s.left[first]) <= 64) ++first;
  const int latency = static_cast<int>(first * 60 / 32000) - startFrame;
  ASSERT_GE(latency, 0);
  // The level over each third of the fade, against the music before it.
  const int from = stopFrame + latency;
  const double full = sustainLevel(s, from - 45, from);
  const double thirds[3] = {sustainLevel(s, from, from + 10), sustainLevel(s, from + 10, from + 20),
                            sustainLevel(s, from + 20, from + 30)};
  EXPECT_GT(dB(full), -30.0);
  EXPECT_LT(thirds[0], full * 1.05);
  EXPECT_LT(thirds[1], thirds[0]) << "falling";
  EXPECT_LT(thirds[2], thirds[1]) << "falling";
  EXPECT_GT(dB(thirds[1]), -60.0) << "a fade, not a cut";
  EXPECT_LT(dB(rms(s, at(from + kFadeFrames + 8), at(frames_))), -60.0) << "silent after the fade";
  std::ofstream(test_support::artifact_path("section_end_fade.txt"))
      << "stop at frame " << stopFrame << ", latency " << latency << ", full " << dB(full) << " dB, thirds "
      << dB(thirds[0]) << " " << dB(thirds[1]) << " " << dB(thirds[2]) << " dB\n";
  scenes()->deleteCurrentScene();

  // Without a current scene there is nothing to stop; without the scene
  // manager or the sound system the section's end stops on the game's
  // check rather than reaching through a null.
  SectionHooks::get().stopScene(kFadeFrames);
  EXPECT_EQ(panics_.only(), "");
  TSSystem::SceneMgr* const manager = TSSystem::SceneMgr::sInstance;
  TSSystem::SceneMgr::sInstance = nullptr;
  SectionHooks::get().stopScene(kFadeFrames);
  TSSystem::SceneMgr::sInstance = manager;
  EXPECT_EQ(panics_.only(), "T2Assert") << "no scene manager";
  panics_.messages().clear();
  TSSystem::SysIF* const system = TSSystem::SysIF::sInstance;
  TSSystem::SysIF::sInstance = nullptr;
  SectionHooks::get().stopScene(kFadeFrames);
  TSSystem::SysIF::sInstance = system;
  EXPECT_EQ(panics_.only(), "T2Assert") << "no sound system";
  panics_.messages().clear();
}

}  // namespace
