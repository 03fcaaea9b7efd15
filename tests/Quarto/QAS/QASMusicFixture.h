// File: tests/Quarto/QAS/QASMusicFixture.h
//
// A playable engine for music tests: the test wave (one 64-sample sine
// period at amplitude 8192, PCM16 at 32028.5 Hz, looping) in archive
// "/Banks/t.aw" on a test disc, loaded into auxiliary RAM by the real task
// thread; bank 0 with instrument 0 (a flat attack, a 60-unit linear
// release); a track pool; and a root track. Sub-frames are driven by
// hand; the task thread is stopped at the end.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "support/audio_writers.h"
#include "support/stereo_capture.h"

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

// Checks that `s` holds the note of testSequence(false) as the mixer
// renders it: an onset (the left channel past 64) by `latestOnset`, both
// channels alike, about half a second of 64-sample periods peaking at
// `level` and repeating exactly (one source sample per output sample),
// zero crossings a period apart, a release of about 40 sub-frames, then
// exact silence. Call it inside ASSERT_NO_FATAL_FAILURE.
inline void expectTestNote(const test_support::Stereo& s, double level, int latestOnset) {
  const int n = static_cast<int>(s.left.size());
  ASSERT_EQ(s.right.size(), s.left.size());
  int onset = -1;
  for (int i = 0; i < n; ++i) {
    if (std::abs(s.left[i]) > 64) {
      onset = i;
      break;
    }
  }
  ASSERT_GE(onset, 0);
  EXPECT_LE(onset, latestOnset);
  int lastSound = onset;
  for (int i = onset; i < n; ++i) {
    if (s.left[i] != 0 || s.right[i] != 0) lastSound = i;
  }
  for (int i = 0; i < n; ++i) ASSERT_NEAR(s.left[i], s.right[i], 1) << i;
  // Sustained: each period peaks at the full level.
  int sustainEnd = onset;
  for (int p = onset; p + 64 <= n; p += 64) {
    const int peak = *std::max_element(s.left.begin() + p, s.left.begin() + p + 64);
    if (std::abs(peak - level) > level * 0.01) break;
    sustainEnd = p + 64;
  }
  EXPECT_NEAR(sustainEnd - onset, 16000, 560);
  // The last period may hold the fall's start.
  for (int i = onset + 64; i + 128 < sustainEnd; ++i) {
    ASSERT_NEAR(s.left[i], s.left[i + 64], 1) << i;
  }
  std::vector<int> crossings;
  for (int i = onset + 1; i < sustainEnd; ++i) {
    if (s.left[i - 1] < 0 && s.left[i] >= 0) crossings.push_back(i);
  }
  ASSERT_GE(crossings.size(), 10u);
  for (std::size_t k = 1; k < crossings.size(); ++k) EXPECT_EQ(crossings[k] - crossings[k - 1], 64);
  const int peak = *std::max_element(s.left.begin() + onset, s.left.begin() + sustainEnd);
  EXPECT_NEAR(peak, level, std::max(level * 0.01, 2.0));
  EXPECT_NEAR(lastSound - sustainEnd, 3203, 560);
  ASSERT_LT(lastSound + 1, n);
  for (int i = lastSound + 1; i < n; ++i) ASSERT_EQ(s.left[i], 0) << i;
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
    waitForDiscTasks();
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
