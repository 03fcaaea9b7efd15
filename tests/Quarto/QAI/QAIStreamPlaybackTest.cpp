// A stream file played through the stream control, the engine's stream
// player and the port's mixer, one game frame and one output block at a
// time: the channel mutes and pans reach the output, the stream ends by
// itself, and a replacement is opened only once the player has stopped.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "qstl/audio/dsp.h"
#include "qstl/dvd/dvd.h"
#include "support/audio_writers.h"
#include "support/sound_setup_writer.h"

namespace {

using QAInter::AudioSettings;
using QAInter::StreamControl;

// 2,304 samples a block: a ring of five slots a channel spans many mixes.
constexpr std::uint32_t kBlock = 4608;

// Stream 0 "a.ast" (channel 0 full left, channel 1 full right), stream 1
// "b.ast" (no mutes), stream 2 "c.ast" (a header the player refuses).
std::vector<std::uint8_t> streamTable() {
  std::vector<std::uint8_t> t = {0, 0, 0, 3, 0, 10, 0, 16, 0, 22};
  for (const char* name : {"a.ast", "b.ast", "c.ast"}) {
    for (const char* c = name; *c != 0; ++c) t.push_back(static_cast<std::uint8_t>(*c));
    t.push_back(0);
  }
  return t;
}

std::vector<std::uint8_t> stereoStream(std::int16_t left, std::int16_t right, std::uint32_t blocks) {
  test_support::StreamSpec s;
  s.channels = 2;
  s.blockSize = kBlock;
  s.blocks = blocks;
  s.end = blocks * (kBlock / 2);
  s.levels = {left, right};
  return test_support::write_stream(s);
}

struct Levels {
  long long left = 0;
  long long right = 0;
};

class QAIStreamPlaybackTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qai_test::enterAudio(heap_);
    AudioSettings::setStreamBlockSamples(kBlock);
    AudioSettings::setStreamPath("/Stream/");
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    qas_test::fake().dsp = dsp_.get();
    startVoices();
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
    test_support::SoundInfoTableSpec spec;
    spec.rows[QAInter::kStreamRow] = {{0x21, 10, 0, 0, 1.0f, 127, 0},
                                      {0, 10, 0, 0, 1.0f, 127, 0},
                                      {0, 10, 0, 0, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, info_));
    // Eight blocks of a, three seconds of b.
    std::vector<std::uint8_t> bad = stereoStream(1000, 1000, 8);
    bad[13] = 7;  // seven channels
    kit().insertDisc({{"/Stream/a.ast", stereoStream(3000, -3000, 8)},
                      {"/Stream/b.ast", stereoStream(-2000, -2000, 40)},
                      {"/Stream/c.ast", bad}});
    table_ = streamTable();
    ASSERT_TRUE(qai_test::makeStreamControl(control_, table_));
  }
  void TearDown() override {
    control_.reset();
    qas_test::fake().dsp = nullptr;
    QASDiscTask::stopThread();
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  // One game frame: the control's step, then one output block of audio.
  Levels frame() {
    control_->processFrame();
    pumpBlock();
    qas_test::waitForDiscTasks();
    Levels l;
    const std::vector<std::int16_t>& out = qas_test::fake().submitted.back();
    // The device takes (right, left) pairs.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
      l.right += out[i];
      l.left += out[i + 1];
    }
    return l;
  }
  bool start(std::uint32_t n) {
    return qai_test::startStream(*control_, &slot_, n);
  }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  std::vector<std::uint8_t> info_, table_;
  std::unique_ptr<StreamControl> control_;
  QAISound* slot_ = nullptr;
};

TEST_F(QAIStreamPlaybackTest, StreamPlaysItsChannelsLeftAndRightAndEndsByItself) {
  ASSERT_TRUE(start(0));
  int heard = 0, frames = 0;
  bool wrongSide = false;
  for (; frames < 300 && slot_ != nullptr; ++frames) {
    const Levels l = frame();
    if (l.left > 560 * 500) ++heard;
    // Channel 1 (negative) plays only on the right, channel 0 only left.
    if (l.left < 0 || l.right > 0) wrongSide = true;
  }
  EXPECT_EQ(slot_, nullptr);
  EXPECT_FALSE(wrongSide);
  // Eight blocks of 2,304 samples are about 33 output blocks.
  EXPECT_GE(heard, 28);
  EXPECT_LT(frames, 60);
  EXPECT_EQ(control_->getLastStatus(), 0);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
  EXPECT_EQ(control_->getStreamHandle()->mState, StreamControl::kFree);
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
  // Silence after the end (the device's output lags the mix a little).
  for (int i = 0; i < 4; ++i) frame();
  const Levels after = frame();
  EXPECT_EQ(after.left, 0);
  EXPECT_EQ(after.right, 0);
}

TEST_F(QAIStreamPlaybackTest, ReplacementIsHeardOnlyAfterThePlayerStopped) {
  ASSERT_TRUE(start(0));
  for (int i = 0; i < 15; ++i) frame();
  ASSERT_EQ(control_->getMachineState(), StreamControl::kPlaying);
  ASSERT_TRUE(start(1));  // equal priority: the old one stops at once
  // a is heard on the left (positive), b on both sides (negative); between
  // them the output falls silent: b opens only once a has stopped.
  int frames = 0, firstSilent = -1, firstB = -1, heardB = 0;
  bool aAfterSilence = false;
  for (; frames < 120; ++frames) {
    const Levels l = frame();
    if (l.left == 0 && l.right == 0 && firstSilent < 0) firstSilent = frames;
    if (l.left > 560 * 500 && firstSilent >= 0) aAfterSilence = true;
    if (l.left < -560 * 500 && l.right < -560 * 500) {
      if (firstB < 0) firstB = frames;
      ++heardB;
    }
  }
  EXPECT_GE(firstSilent, 0);
  EXPECT_GT(firstB, firstSilent);
  EXPECT_FALSE(aAfterSilence);
  EXPECT_GE(heardB, 100);
  EXPECT_EQ(slot_, control_->getStreamHandle());
  EXPECT_EQ(control_->getStreamHandle()->mState, StreamControl::kStreaming);
  // A fade-out of ten frames brings it to silence and ends it.
  slot_->stop(10);
  int fade = 0;
  for (; fade < 60 && slot_ != nullptr; ++fade) frame();
  EXPECT_EQ(slot_, nullptr);
  EXPECT_LE(fade, 12);
  for (int i = 0; i < 20 && control_->getMachineState() != StreamControl::kIdle; ++i) frame();
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
  for (int i = 0; i < 4; ++i) frame();
  const Levels after = frame();
  EXPECT_EQ(after.left, 0);
  EXPECT_EQ(after.right, 0);
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
}

TEST_F(QAIStreamPlaybackTest, FileThePlayerRefusesEndsTheStreamAndTheNextOnePlays) {
  ASSERT_TRUE(start(2));
  int frames = 0;
  for (; frames < 20 && slot_ != nullptr; ++frames) frame();
  EXPECT_EQ(slot_, nullptr);
  EXPECT_LE(frames, 3);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
  EXPECT_FALSE(control_->getPlayer().mFileOpen);
  // The player is free for the next stream.
  ASSERT_TRUE(start(1));
  int heard = 0;
  for (int i = 0; i < 30; ++i) {
    const Levels l = frame();
    if (l.left < -560 * 500) ++heard;
  }
  EXPECT_GE(heard, 20);
  slot_->stop(0);
  for (int i = 0; i < 20 && control_->getMachineState() != StreamControl::kIdle; ++i) frame();
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
}

}  // namespace
