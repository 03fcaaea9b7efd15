// File: tests/Quarto/QAS/QASTestEngine.h
//
// A headless audio engine for tests: the engine heap, a fake device that
// records what the engine hands it (or a private instance of the port's
// real mixer) and helpers that pump output interrupts and sub-frame mails
// by hand, so no audio thread and no real clock is involved; what the
// device was handed as stereo; a wait for the disc task thread; and the
// output driven by a game clock for tests with the real audio thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/audio/dsp.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"
#include "support/stereo_capture.h"
#include "vesper/ar/aram.h"

namespace qas_test {

struct FakeDevice {
  std::vector<std::vector<std::int16_t>> submitted;
  int mixes = 0;
  int subFramesRequested = 0;  // each owes one mail
  int opens = 0;
  int rateCode = -1;
  void* voiceBlocks = nullptr;
  float mixerLevel = 0.0f;
  // Fills every rendered plane sample with this value (left, right).
  std::int16_t leftValue = 0;
  std::int16_t rightValue = 0;
  // A real mixer over the voice blocks instead of the constant fill.
  qstl::audio::Dsp* dsp = nullptr;
  QASDevice::Handler dmaHandler = nullptr;
  QASDevice::Handler dspHandler = nullptr;
};

inline FakeDevice& fake() {
  static FakeDevice device;
  return device;
}

inline QASDevice fakeDevice() {
  QASDevice d{};
  d.submit = [](const void* block, std::uint32_t length) {
    const auto* s = static_cast<const std::int16_t*>(block);
    fake().submitted.emplace_back(s, s + length / 2);
  };
  d.open = [] { ++fake().opens; };
  d.setDmaCallback = [](QASDevice::Handler h) {
    QASDevice::Handler old = fake().dmaHandler;
    fake().dmaHandler = h;
    return old;
  };
  d.setDspCallback = [](QASDevice::Handler h) { fake().dspHandler = h; };
  d.setSampleRateCode = [](int code) { fake().rateCode = code; };
  d.setVoiceBlocks = [](int count, void* blocks) {
    fake().voiceBlocks = blocks;
    if (fake().dsp != nullptr) {
      fake().dsp->set_voice_table(count, static_cast<qstl::audio::VoiceBlock*>(blocks));
    }
  };
  d.setMixerLevel = [](float level) {
    fake().mixerLevel = level;
    if (fake().dsp != nullptr) fake().dsp->set_mixer_level(level);
  };
  d.mix = [](int n, std::int16_t* left, std::int16_t* right) {
    ++fake().mixes;
    fake().subFramesRequested += n;
    if (fake().dsp != nullptr) {
      fake().dsp->run_frame(n, left, right);
      return;
    }
    for (int i = 0; i < n * 80; ++i) {
      left[i] = fake().leftValue;
      right[i] = fake().rightValue;
    }
  };
  d.mailPending = [] { return true; };
  d.readMail = [] { return qstl::audio::kSubframeMail; };
  return d;
}

// What the fake device was handed, its (right, left) pairs as left and
// right.
inline test_support::Stereo deviceOutput() {
  test_support::Stereo out;
  for (const auto& block : fake().submitted) {
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
      out.right.push_back(block[i]);
      out.left.push_back(block[i + 1]);
    }
  }
  return out;
}

// Blocks until the disc task thread has run everything posted so far.
inline void waitForDiscTasks() {
  static qstl::os::MessageQueue queue;
  static void* slots[1];
  qstl::os::init_message_queue(&queue, slots, 1);
  ASSERT_TRUE(QASDiscTask::postNotify(0, nullptr, [](std::int32_t) {
    qstl::os::send_message(&queue, nullptr, 0);
  }));
  qstl::os::receive_message(&queue, nullptr, qstl::os::kMessageBlock);
}

// The device's output driven by a 60 Hz game clock while the engine's real
// audio thread runs: each frame pumps output interrupts, and every
// sub-frame mail of the mix each one starts (handed to the audio thread
// and run before the next), until the device holds the samples due by the
// end of the frame; then the disc reads posted so far are waited for.
class OutputPump {
 public:
  // Frames at 60 Hz, or at the given rate in thousandths of a hertz
  // (59940 for the console's field rate).
  OutputPump() = default;
  explicit OutputPump(int milliHertz) : milliHertz_(milliHertz) {}
  // One frame of audio; returns the frame number (from 1).
  int frame() {
    ++frames_;
    const std::size_t due = sampleAt(frames_);
    while (audioThreadRuns() && samplesOut() < due) pumpBlock();
    waitForDiscTasks();
    return frames_;
  }
  int frames() const { return frames_; }

  static bool audioThreadRuns() {
    return QASAudioThread::get() != nullptr &&
           !qstl::os::is_thread_terminated(QASAudioThread::get()->getThreadRecord());
  }
  static std::size_t samplesOut() {
    std::size_t n = 0;
    for (const auto& block : fake().submitted) n += block.size() / 2;
    return n;
  }
  // The first sample of frame n (at 60 Hz, and at the pump's rate).
  static std::size_t at(int frame) { return static_cast<std::size_t>(frame) * 32000 / 60; }
  std::size_t sampleAt(int frame) const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(frame) * 32000u * 1000u /
                                    static_cast<std::uint64_t>(milliHertz_));
  }
  // The sub-frame mails handed so far.
  int delivered() const { return delivered_; }

  // One output interrupt and every sub-frame mail of the mix it starts.
  void pumpBlock() {
    fake().dmaHandler();
    qstl::os::yield_thread();
    while (delivered_ < fake().subFramesRequested) {
      ++delivered_;
      fake().dspHandler();
      qstl::os::yield_thread();
    }
  }

 private:
  int delivered_ = 0;
  int frames_ = 0;
  int milliHertz_ = 60000;
};

// The engine set up by hand on the test's heap: memory, a fake device,
// output buffers, voices and the auxiliary-RAM root over the harness's
// ARAM.
class EngineTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    fake() = FakeDevice{};
    ASSERT_TRUE(QASKernel::initMemory(heap_, 8192));
    QASDriver::setDevice(fakeDevice());
    QASKernel::getAramRoot()->setRange(0x4000, vesper::ar::aram().size() - 0x4000);
  }
  void TearDown() override {
    QASDriver::setDevice(QASDriver::portDevice());
    fake() = FakeDevice{};
    KitHeapTest::TearDown();
  }
  void startVoices() {
    ASSERT_TRUE(QASDriver::initOutput());
    ASSERT_TRUE(QASDriver::initVoices());
  }
  // One output interrupt, then every sub-frame mail the mixer owes, as a
  // mixer that renders at once would deliver them.
  void pumpBlock() {
    QASDriver::onOutputInterrupt();
    while (delivered_ < fake().subFramesRequested) {
      ++delivered_;
      QASDriver::onSubFrameDone();
    }
  }
  int delivered_ = 0;
};

}  // namespace qas_test
