// File: tests/Quarto/QAS/QASMusicFixture.h
//
// A playable engine for music tests: the test wave (one 64-sample sine
// period at amplitude 8192, PCM16 at 32028.5 Hz, looping) in archive
// "/Banks/t.aw" on a test disc, loaded into auxiliary RAM by the real task
// thread; bank 0 with instrument 0 (a flat attack, a 60-unit linear
// release); a track pool; and a root track. Sub-frames are driven by
// hand; the task thread is stopped at the end.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "support/audio_writers.h"

namespace qas_test {

inline std::vector<std::uint8_t> testWaveArchive() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 64; ++i) {
    const double s = std::sin(2.0 * 3.14159265358979323846 * i / 64.0) * 8192.0;
    const auto v = static_cast<std::int16_t>(std::lround(s));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  return bytes;
}

inline std::vector<std::uint8_t> testWaveBank() {
  test_support::WaveSpec w;
  w.id = 0;
  w.format = 3;
  w.baseKey = 60;
  w.rate = 32028.5f;
  w.offset = 0;
  w.size = 128;
  w.loopFlag = 1;
  w.loopStart = 0;
  w.loopEnd = 64;
  w.samples = 64;
  return test_support::write_wave_bank({{"t.aw", {w}}});
}

inline std::vector<std::uint8_t> testBank() {
  test_support::InstSpec inst;
  test_support::OscSpec osc;
  osc.attack = {{0, 0, 32767}, {14, 0, 0}};
  osc.release = {{0, 60, 0}, {15, 0, 0}};
  inst.oscillators = {osc};
  return test_support::write_bank(0, {inst});
}

// The sequence of the end-to-end checks: bank 0 program 0, key 60 at
// velocity 127 for 48 ticks, a wait of 48, the end; `panZero` first sets
// the track pan to 0 at once.
inline std::vector<std::uint8_t> testSequence(bool panZero) {
  test_support::SeqWriter s;
  s.program(0, 0);
  if (panZero) s.bytes({0x94, 0x03, 0x00});
  s.note(60, 127, 100, 48).wait(48).end();
  return s.data();
}

class MusicTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startVoices();
    QASDriver::setOutputVolume(0.5f);  // 8191, as the audio system sets it
    kit().insertDisc({{"/Banks/t.aw", testWaveArchive()}});
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
    waveBank_ = testWaveBank();
    bank_ = testBank();
    ASSERT_TRUE(QASBankRegistry::initWaveBankTable(256));
    ASSERT_TRUE(QASBankRegistry::registerWaveBank(0, waveBank_.data(),
                                                  static_cast<std::uint32_t>(waveBank_.size())));
    ASSERT_TRUE(QASBankRegistry::initBankTable(256));
    ASSERT_TRUE(QASBankRegistry::registerBank(0, bank_.data(), static_cast<std::uint32_t>(bank_.size())));
    ASSERT_TRUE(QASBankRegistry::assignWaveBank(0, 0));
    ASSERT_TRUE(QASBankRegistry::loadWaveArc(0, 0, nullptr));
    waitForTasks();
    ASSERT_EQ(QASBankRegistry::getWaveArc(0, 0)->getLoadState(), 2);
    ASSERT_TRUE(QASTrack::initPool(16));
  }
  void TearDown() override {
    // The root lives in the fixture: it lets go of its channels (which
    // live in the test arena) before the arena goes.
    QASDriver::rejectCallback(&QASTrack::onSubFrame, &root_);
    root_.close();
    QASDiscTask::stopThread();
    EngineTest::TearDown();
  }
  // Blocks until the task thread has run everything posted so far.
  void waitForTasks() {
    static qstl::os::MessageQueue queue;
    static void* slots[1];
    qstl::os::init_message_queue(&queue, slots, 1);
    ASSERT_TRUE(QASDiscTask::postNotify(1, nullptr, [](std::int32_t) {
      qstl::os::send_message(&queue, nullptr, 0);
    }));
    qstl::os::receive_message(&queue, nullptr, qstl::os::kMessageBlock);
  }
  void startSequence(bool panZero) {
    sequence_ = testSequence(panZero);
    root_.startRoot(sequence_.data(), static_cast<std::uint32_t>(sequence_.size()));
    root_.startPlaying();
  }

  std::vector<std::uint8_t> waveBank_;
  std::vector<std::uint8_t> bank_;
  std::vector<std::uint8_t> sequence_;
  QASTrack root_;
};

}  // namespace qas_test
