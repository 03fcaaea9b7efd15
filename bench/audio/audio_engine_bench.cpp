// The audio engine with the port's mixer for 64, 256 and 1,024 playing
// voices on one core at 32 kHz, beside a plain loop that decodes and sums
// the same voices' samples, in one run. The engine holds 64 voices at a
// time, so 256 and 1,024 voices are 4 and 16 banks of 64: each bank has
// its own mixer instance and runs the engine's per-voice update once per
// sub-frame. Prints the real-time factor (seconds of audio per second of
// work) of each.
//
//   audio_engine_bench [seconds of audio]   (default 4)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Quarto/QAS/QASChannel.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/audio/dsp.h"
#include "vesper/ar/aram.h"
#include "vesper/os/memory.h"
#include "../host_arena.h"

namespace {

using Clock = std::chrono::steady_clock;

// An offset in auxiliary RAM shared by writeWave, the channels and plainRun. At two bytes a sample
// the wave takes 8,192 bytes, 0x4000 to 0x5FFF.
constexpr std::uint32_t kWaveAddress = 0x4000;
constexpr std::uint32_t kWaveSamples = 4096;

// The device callbacks are plain lambdas without captures, so mix reaches the banks and the mail
// count through these globals.
std::vector<std::unique_ptr<qstl::audio::Dsp>> gBanks;
int gMails = 0;

// A looping PCM16 wave of mixed partials in auxiliary RAM.
void writeWave() {
  std::uint8_t* at = static_cast<std::uint8_t*>(vesper::ar::to_host(kWaveAddress));
  for (std::uint32_t i = 0; i < kWaveSamples; ++i) {
    const double t = static_cast<double>(i) / kWaveSamples;
    // Both partials make whole numbers of cycles over the wave (8 and 37), so the loop joins
    // without a jump. The sum stays within 8,000 either way, well inside 16 bits.
    const double v = 6000.0 * std::sin(2 * 3.14159265 * 8 * t) + 2000.0 * std::sin(2 * 3.14159265 * 37 * t);
    const auto s = static_cast<std::int16_t>(v);
    // High byte first, the order plainRun reads back: -2 is stored as 0xFF, 0xFE.
    at[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8);
    at[2 * i + 1] = static_cast<std::uint8_t>(s);
  }
}

// Counting starts at 1 because the driver's own update stands for the first bank: 16 banks make 15
// extra passes, one bank makes none.
std::int32_t extraEngineWork(void*) {
  // The other banks' voices: the engine's per-voice update once each.
  for (std::size_t b = 1; b < gBanks.size(); ++b) QASVoiceSlot::updateAll();
  return 0;
}

// A device with no hardware behind it: submitted output is dropped and settings are ignored, so
// mix is the only callback that does real work.
QASDevice benchDevice() {
  QASDevice d{};
  d.submit = [](const void*, std::uint32_t) {};
  d.open = [] {};
  d.setDmaCallback = [](QASDevice::Handler) -> QASDevice::Handler { return nullptr; };
  d.setDspCallback = [](QASDevice::Handler) {};
  d.setSampleRateCode = [](int) {};
  d.setVoiceBlocks = [](int, void*) {};
  d.setMixerLevel = [](float) {};
  // Mixes n sub-frames of 80 samples a side. The scratch planes hold 560 samples, so n must not
  // exceed 7.
  d.mix = [](int n, std::int16_t* left, std::int16_t* right) {
    static std::vector<std::int16_t> l(560), r(560);
    std::fill(left, left + n * 80, 0);
    std::fill(right, right + n * 80, 0);
    for (auto& bank : gBanks) {
      bank->run_frame(n, l.data(), r.data());
      for (int i = 0; i < n * 80; ++i) {
        // The sum is formed as int and clamped after each bank, so 30,000 + 5,000 gives 32,767
        // instead of wrapping to a negative value.
        left[i] = static_cast<std::int16_t>(std::clamp(left[i] + l[i], -32768, 32767));
        right[i] = static_cast<std::int16_t>(std::clamp(right[i] + r[i], -32768, 32767));
      }
    }
    // One mail is owed for each sub-frame mixed; engineRun answers them through onSubFrameDone.
    gMails += n;
  };
  d.mailPending = [] { return true; };
  d.readMail = [] { return 0xF355FF00u; };
  return d;
}

// Returns the seconds spent on the given number of output interrupts. The division drops a
// remainder, so voices should be a multiple of 64.
double engineRun(int voices, int blocks) {
  const int banks = voices / 64;
  gBanks.clear();
  for (int b = 0; b < banks; ++b) {
    auto dsp = std::make_unique<qstl::audio::Dsp>();
    // The banks all point at the same 64 voice blocks, so more banks add mixing work but no new
    // notes.
    dsp->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
    dsp->set_mixer_level(0.25f);
    gBanks.push_back(std::move(dsp));
  }
  // Each run registers the same callback, so it is withdrawn first; registered twice, it would
  // double the extra updates.
  QASDriver::rejectCallback(extraEngineWork, nullptr);
  QASDriver::registerSubFrameCallback(extraEngineWork, nullptr);
  // Mails counted before this run must not be answered in it, as delivered starts at 0 again.
  gMails = 0;
  int delivered = 0;
  const auto start = Clock::now();
  for (int i = 0; i < blocks; ++i) {
    QASDriver::onOutputInterrupt();
    // gMails is read again on each pass, so sub-frames mixed during onSubFrameDone are answered
    // too, before the next interrupt.
    while (delivered < gMails) {
      ++delivered;
      QASDriver::onSubFrameDone();
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor: fetch each voice's big-endian samples at its pitch, scale and
// sum into two planes, saturate to 16 bits.
double plainRun(int voices, int blocks, const std::vector<float>& pitches) {
  const std::uint8_t* wave = static_cast<const std::uint8_t*>(vesper::ar::to_host(kWaveAddress));
  std::vector<double> position(static_cast<std::size_t>(voices), 0.0);
  std::vector<float> left(560), right(560);
  std::vector<std::int16_t> out(1120);
  long long guard = 0;
  const auto start = Clock::now();
  for (int b = 0; b < blocks; ++b) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    for (int v = 0; v < voices; ++v) {
      double pos = position[static_cast<std::size_t>(v)];
      // With 64 pitches, larger voice counts reuse them: voice 70 takes pitch 6.
      const double step = pitches[static_cast<std::size_t>(v) % pitches.size()];
      for (int i = 0; i < 560; ++i) {
        // The position is cut to a whole sample, without interpolation, and wrapped at the wave's
        // end: 4,097.5 reads sample 1.
        const std::uint32_t k = static_cast<std::uint32_t>(pos) % kWaveSamples;
        const auto s = static_cast<std::int16_t>((wave[2 * k] << 8) | wave[2 * k + 1]);
        const float x = static_cast<float>(s) * (0.7f / 32768.0f) * 0.25f;
        left[static_cast<std::size_t>(i)] += x;
        right[static_cast<std::size_t>(i)] += x;
        pos += step;
      }
      position[static_cast<std::size_t>(v)] = pos;
    }
    for (int i = 0; i < 560; ++i) {
      // Frames are interleaved with right first and left second.
      out[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(std::clamp(right[static_cast<std::size_t>(i)] * 32767.0f, -32768.0f, 32767.0f));
      out[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(std::clamp(left[static_cast<std::size_t>(i)] * 32767.0f, -32768.0f, 32767.0f));
    }
    // Summing a sample of each block and testing the sum after the clock stops keeps the output in
    // use, so the compiler cannot drop the loop as dead work.
    guard += out[7];
  }
  const double t = std::chrono::duration<double>(Clock::now() - start).count();
  if (guard == 0x7FFFFFFF) std::puts("");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  // A block is 560 samples, so 4 s is 228.57 blocks, cut to 228 (3.99 s). Zero or unreadable text
  // still gives one block.
  const int blocks = std::max(1, static_cast<int>(audioSeconds * 32000.0 / 560.0));

  bench::give_kit_arena(64u << 20);
  static std::uint32_t lengths[4];
  vesper::ar::aram().init(lengths, 4, 16u << 20);
  QKRExpHeap* root = QKRExpHeap::createRoot(2, false);
  QKRExpHeap* heap = root != nullptr ? QKRExpHeap::create(32u << 20, root, false) : nullptr;
  if (heap == nullptr || !QASKernel::initMemory(heap, 8192)) {
    std::fprintf(stderr, "audio_engine_bench: no kit heap\n");
    return 1;
  }
  QASDriver::setDevice(benchDevice());
  QASDriver::initOutput();
  QASDriver::initVoices();
  QASDriver::setOutputVolume(0.5f);
  writeWave();

  // 64 looping notes at spread pitches, each with a held envelope and a
  // looping vibrato oscillator.
  static QASWaveInfo info{};
  // Static because the channels are given its address and go on playing after the setup loop.
  info.mFormat = 3;
  info.mBaseKey = 60;
  info.mSampleRate = 32028.5f;
  info.mLoopFlag = 1;
  info.mLoopEnd = kWaveSamples;
  info.mSampleCount = kWaveSamples;
  static const QASOscPoint hold[] = {{0, 0, 32767}, {14, 0, 0}};
  static const QASOscPoint wobble[] = {{0, 0, 32767}, {0, 12, 31000}, {0, 12, 32767}, {13, 0, 1}};
  static QASOscData volume{0, 1.0f, hold, nullptr, 1.0f, 0.0f, 2, 0, false, false};
  static QASOscData vibrato{1, 1.0f, wobble, nullptr, 0.02f, 0.98f, 4, 0, false, false};
  std::vector<float> pitches;
  for (int v = 0; v < 64; ++v) {
    QASChannel* ch = new QASChannel(nullptr, nullptr);
    if (ch == nullptr) break;
    ch->mWaveInfo = &info;
    ch->mWaveAddress = kWaveAddress;
    // Keys run from 48 to 71 and repeat: voice 30 gets key 54.
    ch->mPitch = QASPitch::ratioForKey(48 + v % 24);
    ch->mPan = static_cast<float>(v) / 63.0f;
    ch->setOscillator(0, &volume);
    ch->setOscillator(1, &vibrato);
    pitches.push_back(ch->mPitch);
    ch->play();
  }
  for (int i = 0; i < 2; ++i) QASDriver::updateSubFrame();  // the voices start

  std::printf("audio engine + mixer against a plain decode-and-sum loop, %.1f s of 32 kHz stereo\n",
              blocks * 560.0 / 32000.0);
  std::printf("  voices   engine+mixer RTF   plain loop RTF\n");
  for (int voices : {64, 256, 1024}) {
    const double engine = engineRun(voices, blocks);
    const double plain = plainRun(voices, blocks, pitches);
    const double audio = blocks * 560.0 / 32000.0;
    // Higher is faster: 3.99 s of audio worked through in 0.1 s prints 39.9.
    std::printf("  %6d   %16.1f   %14.1f\n", voices, audio / engine, audio / plain);
  }
  return 0;
}
