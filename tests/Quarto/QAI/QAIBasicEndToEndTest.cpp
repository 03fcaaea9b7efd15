// The audio system end to end: a synthetic disc with the setup file, the
// wave archive and the sequence archive; the engine started with its real
// task and audio threads over a device that renders with the port's mixer;
// a sequence started by id, read from the archive into the sequence data
// cache and driven by game frames at 60 Hz while the test pumps the output
// interrupts and sub-frame mails the audio thread waits for. The output is
// checked for the note's onset, period, level and length and written to
// build/test-artifacts; the final fade silences it and finishes the
// system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASMusicFixture.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "qstl/audio/dsp.h"
#include "support/rarc_writer.h"
#include "support/sound_setup_writer.h"

namespace {

using QAInter::AudioSettings;

// The disc the game would bring: the setup file under the resource folder
// with the info table (sequence 0 on player 0, archive entry 0) and the two
// bank lists, the wave archive in the bank folder and the sequence archive.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> testDisc() {
  test_support::SoundInfoTableSpec info;
  info.rows[QAInter::kSequenceRow] = {{0, 10, 0, 0, 1.0f, 127, 0}};
  test_support::SetupFileWriter setup;
  setup.block(1, test_support::write_sound_info_table(info));
  // Wave bank 0 is loaded at start-up, 1 (the same archive) at the first
  // frame.
  setup.bankList(3, {{qas_test::testWaveBank(), 0, 0}, {qas_test::testWaveBank(), 0, 1}});
  setup.bankList(2, {{qas_test::testBank(), 0, 0}});      // plays from wave bank 0
  test_support::RarcWriter archive("seqs");
  archive.add("note.bms", qas_test::testSequence(false), 0x10, 0);
  return {{"/AudioRes/QaiInit.aaf", setup.finish()},
          {"/AudioRes/Banks/t.aw", qas_test::testWaveArchive()},
          {"/AudioRes/Seqs/QaiSeqs.arc", archive.build()}};
}

// The game's own start-up sequence hook: the effect sequence is started
// elsewhere, only its slot is cleared.
void clearEffectSequence(QAIBasic* system) { *system->getEffectSequenceSlot() = nullptr; }

class QAIBasicEndToEndTest : public kit_test::KitHeapTest {
 protected:
  QAIBasicEndToEndTest() : KitHeapTest(8u << 20) {}

  void SetUp() override {
    KitHeapTest::SetUp();
    QAInter::resetProcessState();
    qas_test::fake() = qas_test::FakeDevice{};
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    qas_test::fake().dsp = dsp_.get();
    QASDriver::setDevice(qas_test::fakeDevice());
    QAIBasic::setAudioSwitch(&qai_test::audioOn);
    QAIBasic::setStartSequenceHook(&clearEffectSequence);
    kit().insertDisc(testDisc());
    system_ = std::make_unique<QAIBasic>();
    ASSERT_TRUE(system_->initDriver(heap_, vesper::ar::aram().size() - 0x4000));
    ASSERT_NE(QASAudioThread::get(), nullptr);
    ASSERT_TRUE(system_->initInterface());
    ASSERT_NE(system_->getSeqControl(), nullptr);
  }
  void TearDown() override {
    QASAudioThread::stopAndJoin();
    QASDiscTask::stopThread();
    system_.reset();
    QASDriver::setDevice(QASDriver::portDevice());
    qas_test::fake() = qas_test::FakeDevice{};
    QAInter::resetProcessState();
    KitHeapTest::TearDown();
  }

  // One game frame at 60 Hz: the audio the device has asked for by then,
  // the disc reads, then the frame.
  void gameFrame() {
    frames_ = pump_.frame();
    system_->processFrame();
  }
  static bool audioThreadRuns() { return qas_test::OutputPump::audioThreadRuns(); }
  static std::size_t framesOut() { return qas_test::OutputPump::samplesOut(); }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  std::unique_ptr<QAIBasic> system_;
  qas_test::OutputPump pump_;
  int frames_ = 0;
};

TEST_F(QAIBasicEndToEndTest, SequenceByIdPlaysTheNoteAndTheFinalFadeSilencesIt) {
  // The banks were registered from the setup file and the wave archive
  // reached auxiliary memory through the task thread.
  qas_test::waitForDiscTasks();
  // The engine start-up set the output volume (0.5) and the mixer level.
  EXPECT_EQ(QASDriver::getOutputVolume(), 8191);
  EXPECT_FLOAT_EQ(QASDriver::getMixerLevel(), 1.2f);
  EXPECT_EQ(system_->getStopState(), 0);
  EXPECT_EQ(system_->getWaveBankCount(), 2u);
  EXPECT_EQ(system_->getWaveBankState(0), 2);
  EXPECT_EQ(system_->getWaveBankGroup(0), 0);
  EXPECT_EQ(system_->getLastBankLoad(), 0);
  EXPECT_EQ(system_->getWaveBankState(1), 0);
  EXPECT_EQ(system_->getWaveBankGroup(1), -1);
  // The start-up loads run once.
  QAIBasic::loadBanksAtStart(system_.get());
  EXPECT_EQ(system_->getWaveBankState(0), 2);
  ASSERT_NE(QAIBasic::getSequenceArchive(), nullptr);

  ASSERT_TRUE(system_->startSoundById(0x80000000u, nullptr, nullptr, 0, 0));
  ASSERT_NE(*system_->getDefaultSequenceSlot(0), nullptr);
  for (int i = 0; i < 80; ++i) gameFrame();
  EXPECT_EQ(system_->getWaveBankState(1), 2);
  EXPECT_EQ(system_->getLastBankLoad(), 1 << 16);

  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("audio_system_sequence.wav", s));
  // 8192 x 5791/32768 x mixer level 1.2 (the start-up level) in full
  // scale; loaded and started within the first frames, then the
  // pipeline's latency.
  const double level = 8192.0 / 32768.0 * (5791.0 / 32768.0) * 1.2 * 32767.0;
  ASSERT_NO_FATAL_FAILURE(qas_test::expectTestNote(s, level, 6 * 560 + 3 * 533));
  // The sequence data has ended its root track.
  EXPECT_EQ(system_->getSeqControl()->getPlayer(0).root.mState, QASTrack::kStopped);

  // The note again, then the final fade while it sounds.
  ASSERT_TRUE(system_->startSoundById(0x80000000u, nullptr, nullptr, 0, 0));
  for (int i = 0; i < 12; ++i) gameFrame();
  const std::size_t stopAt = framesOut();
  ASSERT_GT(std::abs(qas_test::deviceOutput().left.back()), 0);
  system_->stopAll(10, 1);
  EXPECT_EQ(system_->getStopState(), 1);
  const int subFramesAtStop = pump_.delivered();
  while (pump_.delivered() < subFramesAtStop + 14) pump_.pumpBlock();
  EXPECT_NEAR(QASDriver::getMixerLevel(), 0.0f, 1e-30f);
  for (int i = 0; i < 12 && system_->getStopState() != 2; ++i) gameFrame();
  EXPECT_EQ(system_->getStopState(), 2);
  EXPECT_FALSE(audioThreadRuns());
  // The silencing step stopped the sequence at once.
  EXPECT_EQ(*system_->getDefaultSequenceSlot(0), nullptr);
  // Past the 14 sub-frames of the fade and the three output blocks the
  // engine had mixed ahead of the device, only silence: the level never
  // reaches the 0 that the mixer would read as full scale.
  const test_support::Stereo after = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("audio_system_stop_all.wav", after));
  const std::size_t silentFrom = stopAt + 14 * 80 + 3 * 560;
  ASSERT_GT(after.left.size(), silentFrom);
  for (std::size_t i = silentFrom; i < after.left.size(); ++i) {
    ASSERT_EQ(after.left[i], 0) << i;
    ASSERT_EQ(after.right[i], 0) << i;
  }
}

}  // namespace
