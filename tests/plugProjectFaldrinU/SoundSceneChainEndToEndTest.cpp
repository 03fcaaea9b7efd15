// The scene chain out of the mixer: the sound system built at the resident
// load on the synthetic disc, with the kit's real task and audio threads
// over the test device rendering with the port's mixer; the global scene
// and a ground scene start, the game frames run at 60 Hz while the test
// pumps the output interrupts. The test measures the music's onset and
// level and the silence once the deleted scene has gone and its notes
// have been released. The capture is written to test-artifacts beside a
// golden trace of the scene chain and the sequence states.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Quarto/QAS/QASTask.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "qstl/audio/dsp.h"
#include "qstl/os/thread.h"
#include "support/stereo_capture.h"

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

  static bool audioThreadRuns() {
    return QASAudioThread::get() != nullptr &&
           !qstl::os::is_thread_terminated(QASAudioThread::get()->getThreadRecord());
  }
  void pumpBlock() {
    qas_test::fake().dmaHandler();
    qstl::os::yield_thread();
    while (delivered_ < qas_test::fake().subFramesRequested) {
      ++delivered_;
      qas_test::fake().dspHandler();
      qstl::os::yield_thread();
    }
  }
  std::size_t samplesOut() const {
    std::size_t n = 0;
    for (const auto& block : qas_test::fake().submitted) n += block.size() / 2;
    return n;
  }
  // The audio the device has asked for by the end of this 60 Hz frame.
  void pumpFrame() {
    ++frames_;
    const std::size_t due = static_cast<std::size_t>(frames_) * 32000 / 60;
    while (audioThreadRuns() && samplesOut() < due) pumpBlock();
    qas_test::waitForDiscTasks();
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
  static std::size_t at(int frame) { return static_cast<std::size_t>(frame) * 32000 / 60; }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  int delivered_ = 0;
  int frames_ = 0;
  std::ostringstream trace_;
  std::string lastTrace_;
  static inline SoundSceneChain* sCurrent = nullptr;
};

TEST_F(SoundSceneChain, TheScenesMusicSoundsThenFallsSilentWhenItsSceneIsDeleted) {
  ASSERT_EQ(panics_.only(), "");
  for (int i = 0; i < 5; ++i) gameFrame();  // the effect sequence starts
  // The high-score scene: its music sequence (index 2, of the further-music
  // record) started as the title starts it.
  TSGame::SceneInfo info;
  info.mKind = 8;
  TSSystem::Scene* scene = scenes()->newScene(info);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->loadAndWait());
  const int startFrame = frames_;
  ASSERT_STREQ(scene->mSeqMgr.getSeq(2)->getName(), "hiscore.bms");
  scene->mSeqMgr.getSeq(2)->startSeq();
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
  std::size_t onset = 0;
  while (onset < s.left.size() && std::abs(s.left[onset]) <= 64) ++onset;
  ASSERT_LT(onset, s.left.size());
  const int onsetFrame = static_cast<int>(onset * 60 / 32000);
  EXPECT_GE(onsetFrame, startFrame);
  EXPECT_LE(onsetFrame, startFrame + 8) << "the music sounds within a few frames of its start";
  const double full = rms(s, at(startFrame + 20), at(startFrame + 50));
  EXPECT_GT(full, 100.0);
  EXPECT_GT(rms(s, at(volumeFrame + 10), at(volumeFrame + 35)), 0.0);
  EXPECT_LE(deletedFrame - deleteFrame, 30) << "the deletion's wait ends";
  const double after = rms(s, at(deletedFrame + 5), at(frames_ - 1));
  EXPECT_LT(20.0 * std::log10((after + 1e-9) / 32767.0), -60.0) << "silence after the deletion";
  EXPECT_EQ(scenes()->getCurrentScene(), nullptr);

  // The chain's states: the effect sequence plays from the start, the
  // ground scene's music while it lives; the scene goes with its music.
  std::vector<std::string> lines;
  std::istringstream in(trace_.str());
  for (std::string line; std::getline(in, line);) {
    line = line.substr(line.find(": ") + 2);
    // A load that takes a frame shows the new scene idle before its start.
    if (lines.size() == 2 && line == "global[playing idle] > scene[idle idle idle idle]") continue;
    lines.push_back(line);
  }
  const std::vector<std::string> golden = {
      "global[idle idle]",
      "global[playing idle]",
      "global[playing idle] > scene[idle idle playing idle]",
      "global[playing idle] > scene[idle idle idle idle]",
      "global[playing idle]",
  };
  EXPECT_EQ(lines, golden) << trace_.str();
}

}  // namespace
