// The engine through the port's real mixer: the note of the voice-trace
// test rendered into 32 kHz stereo blocks, checked for its length, period,
// amplitude and channel order, and written to a WAV file in
// build/test-artifacts for listening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Quarto/QAS/QASMusicFixture.h"
#include "qstl/audio/dsp.h"

namespace {

class QASMixerOutputTest : public qas_test::MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    dsp_->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
    qas_test::fake().dsp = dsp_.get();
    QASDriver::setMixerLevel(1.0f);
  }
  void TearDown() override {
    qas_test::fake().dsp = nullptr;
    MusicTest::TearDown();
  }
  // What the host device plays: every submitted block with its pairs
  // turned from (right, left) into left and right.
  test_support::Stereo render(bool panZero, int blocks) {
    startSequence(panZero);
    for (int i = 0; i < blocks; ++i) pumpBlock();
    return qas_test::deviceOutput();
  }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
};

TEST_F(QASMixerOutputTest, NoteIsASixtyFourSamplePeriodAtTheComputedLevel) {
  const test_support::Stereo s = render(false, 64);
  ASSERT_TRUE(test_support::write_wav_artifact("audio_engine_note.wav", s));
  // The level the mixer applies: 8192 x 5791/32768 x mixer level 1.0 x
  // 32767 full scale, below the soft clipper's knee; the onset within the
  // pipeline's few blocks of latency.
  const double level = 8192.0 / 32768.0 * (5791.0 / 32768.0) * 32767.0;
  ASSERT_NO_FATAL_FAILURE(qas_test::expectTestNote(s, level, 6 * 560));
}

TEST_F(QASMixerOutputTest, PanZeroIsLeftOnly) {
  const test_support::Stereo s = render(true, 48);
  ASSERT_TRUE(test_support::write_wav_artifact("audio_engine_note_pan0.wav", s));
  int loud = 0;
  for (std::size_t i = 0; i < s.left.size(); ++i) {
    ASSERT_EQ(s.right[i], 0) << i;
    if (std::abs(s.left[i]) > 1000) ++loud;
  }
  EXPECT_GT(loud, 1000);
}

}  // namespace
