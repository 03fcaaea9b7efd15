// The movie player's interrupt-level work: the retrace handler that starts
// playback, paces the pictures and detects the end, the mix callback that
// hands the decoded sound to the audio output with the movie's volume and
// level curve, and the volume ramp. Neither callback ever waits.
//
// In the stepped mode (a headless run, whose ticks do not wait for the
// host's retraces) the same work is driven by the ticks instead: each
// retrace a tick stands for paces the pictures and mixes that retrace's
// share of the output rate, and the host's retraces and audio output leave
// the movie alone, so the movie lasts the same ticks on any host. A
// stepped retrace waits for a picture or sound buffer the decode threads
// are still making, as long as they can make it without the game thread.
#include <cstdint>

#include "TSM/CreaturePrm.h"
#include "qstl/audio/output.h"
#include "qstl/os/interrupt.h"
#include "sysVTU/VMFPlayer.h"
#include "sysVTU/VMFPlayerState.h"
#include "vesper/vi/vi.h"

namespace vmf_player {

namespace {

// Entry i = floor(32768 x i x i / 16129): 0, 2, 8, 18 ... 32254, 32768.
struct VolumeTable {
  std::int32_t gain[128];
  constexpr VolumeTable() : gain{} {
    for (int i = 0; i < 128; ++i) gain[i] = static_cast<std::int32_t>(32768LL * i * i / 16129);
  }
};
constexpr VolumeTable kVolume;

TextureSet* takeDecodedSet(Player& p) {
  void* message = nullptr;
  if (!qstl::os::receive_message(&p.decodedSets.queue, &message, 0)) return nullptr;
  return static_cast<TextureSet*>(message);
}

// The host presents whole frames; the fields of an interlaced picture are
// taken to alternate with the retraces, so field-timed movies start on a
// retrace of their field and show a picture every second retrace.
std::uint32_t nextField(std::uint32_t retrace) { return retrace & 1; }

bool fieldTimed(const Player& p) { return (p.video.kind & 3) != 0; }

bool onOurField(const Player& p, std::uint32_t retrace) {
  if (p.video.kind & 1) return nextField(retrace) == 0;
  return nextField(retrace) == 1;
}

std::int32_t paceAt(const Player& p, std::int64_t retraceCount) {
  const std::int64_t rate = static_cast<std::int64_t>(p.header.frameRate * 100.0f);
  const std::int64_t divisor = vesper::vi::get_tv_format() == 1 ? 5000 : 5994;
  return static_cast<std::int32_t>(rate * retraceCount / divisor);
}

bool frameDue(Player& p, std::uint32_t retrace) {
  if (fieldTimed(p)) return onOurField(p, retrace);
  p.currentPace = paceAt(p, p.retraceCount);
  if (p.currentPace == p.previousPace) return false;
  p.previousPace = p.currentPace;
  return true;
}

bool errored(const Player& p) { return p.readError != 0 || p.videoError != 0; }

// Whether the pacing at retrace `count` will take a picture (it changes
// nothing).
bool takesPicture(const Player& p, std::uint32_t count) {
  if (p.retraceCount == -1) {
    if (fieldTimed(p) && !onOurField(p, count)) return false;
  } else if (fieldTimed(p) ? !onOurField(p, count) : paceAt(p, p.retraceCount + 1) == p.previousPace) {
    return false;
  }
  const std::int32_t ahead = static_cast<std::int32_t>(p.shownCount - p.begunAudio);
  return !p.hasAudio || ahead <= 1;
}

bool lastShown(const Player& p) { return !p.loop && p.shown != nullptr && isLastFrame(p, p.shown->frame); }

bool allAudioBegun(const Player& p) {
  return !p.loop && static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.startFrame)) + p.begunAudio >=
                        p.header.frameCount;
}

// Whether the read thread goes on reading without the game thread: it is
// in a read, or has a free buffer and has not stopped after the last frame.
bool readerGoesOn(Player& p) {
  if (gDiscReading.load() != 0) return true;
  if (p.readThread.created && qstl::os::is_thread_suspended(&p.readThread.thread)) return false;
  return p.freeReads.queue.count > 0;
}

// Whether the decode threads hand over another picture without the game
// thread: a texture set is not shown, waiting for release or decoded, and
// a frame to decode is there or on its way (the audio thread passes frames
// on only while it has a free sound buffer).
bool pictureOnItsWay(Player& p) {
  const std::int32_t held =
      (p.shown != nullptr ? 1 : 0) + p.releasedSets.queue.count + p.decodedSets.queue.count;
  if (held >= kTextureSets) return false;
  if (p.inMemory) return true;
  if (!p.hasAudio) return p.filledReads.queue.count > 0 || readerGoesOn(p);
  if (p.handedReads.queue.count > 0) return true;
  if (p.freeAudio.queue.count == 0) return false;
  return p.filledReads.queue.count > 0 || readerGoesOn(p);
}

// Whether the audio thread hands over another sound buffer without the
// game thread; asked while no buffer is mixed or decoded, so every sound
// buffer is free or being filled.
bool audioOnItsWay(Player& p) {
  if (errored(p) || allAudioBegun(p)) return false;
  if (p.inMemory) return true;
  return p.filledReads.queue.count > 0 || readerGoesOn(p);
}

// Stepped mode: before the pacing takes a picture, waits until one is
// decoded, unless the last one is shown, an error stopped the decoding or
// the decoder cannot go on without the game thread.
void waitForPicture(Player& p, std::uint32_t count) {
  if (!takesPicture(p, count)) return;
  while (p.decodedSets.queue.count == 0 && !errored(p) && !lastShown(p) && pictureOnItsWay(p)) {
    void* message = nullptr;
    if (!qstl::os::receive_message(&p.decodedSets.queue, &message, qstl::os::kMessageBlock)) return;
    if (message != nullptr) {
      // Back in front for the pacing to take.
      qstl::os::jam_message(&p.decodedSets.queue, message, 0);
      return;
    }
  }
}

// The next decoded sound buffer: false (or a null wake-up message) when
// none is ready. In the stepped mode it waits for one on its way.
bool takeAudio(Player& p, void** message, bool wait) {
  if (qstl::os::receive_message(&p.decodedAudio.queue, message, 0)) return true;
  while (wait && audioOnItsWay(p)) {
    if (!qstl::os::receive_message(&p.decodedAudio.queue, message, qstl::os::kMessageBlock)) return false;
    if (*message != nullptr) return true;
  }
  return false;
}

std::int16_t clampSample(float v) {
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(v);
}

void fillMix(Player& p, std::int16_t* out, int frames, bool wait) {
  int done = 0;
  while (done < frames) {
    if (p.mixing == nullptr) {
      void* message = nullptr;
      if (!takeAudio(p, &message, wait) || message == nullptr) {
        for (int i = 2 * done; i < 2 * frames; ++i) out[i] = 0;
        return;
      }
      p.mixing = static_cast<AudioBuffer*>(message);
      ++p.begunAudio;
    }
    AudioBuffer* buffer = p.mixing;
    if (buffer->left == 0) {
      qstl::os::send_message(&p.freeAudio.queue, buffer, 0);
      p.mixing = nullptr;
      continue;
    }
    const std::uint32_t wanted = static_cast<std::uint32_t>(frames - done);
    const std::uint32_t m = wanted < buffer->left ? wanted : buffer->left;
    for (std::uint32_t j = 0; j < m; ++j) {
      if (p.rampSamples > 0) {
        --p.rampSamples;
        p.volume += p.volumeStep;
      } else {
        p.volume = p.targetVolume;
      }
      int index = static_cast<int>(p.volume);
      index = index < 0 ? 0 : (index > 127 ? 127 : index);
      const std::int32_t gain = kVolume.gain[index];
      for (int channel = 0; channel < 2; ++channel) {
        const std::int32_t s = buffer->read[2 * j + channel];
        const std::int32_t v = (s * gain) >> 15;
        const float level = TSM::CreaturePrm::limitMovieSample(static_cast<float>(v) * (1.0f / 32768.0f));
        out[2 * (done + static_cast<int>(j)) + channel] = clampSample(level * 32768.0f);
      }
    }
    buffer->read += 2 * m;
    buffer->left -= m;
    done += static_cast<int>(m);
    if (buffer->left == 0) {
      qstl::os::send_message(&p.freeAudio.queue, buffer, 0);
      p.mixing = nullptr;
    }
  }
}

void pace(Player& p, std::uint32_t count) {
  if (!p.open || p.state != kVMFPlaying) return;
  if (p.readError != 0 || p.videoError != 0) {
    p.state = kVMFError;
    p.internalState = kVMFError;
    return;
  }
  const std::int64_t g = p.retraceCount++;
  bool due = false;
  TextureSet* taken = nullptr;
  const auto takeWithAudio = [&] {
    taken = takeDecodedSet(p);
    --p.balance;
    ++p.shownCount;
  };
  const std::int32_t ahead = static_cast<std::int32_t>(p.shownCount - p.begunAudio);
  if (g == -1) {
    if (fieldTimed(p) && !onOurField(p, count)) {
      p.retraceCount = -1;
      return;
    }
    due = true;
    if (!p.hasAudio) {
      taken = takeDecodedSet(p);
    } else if (ahead > 1) {
      p.internalState = kVMFPlaying;
    } else {
      takeWithAudio();
    }
  } else {
    if (g == 0) p.internalState = kVMFPlaying;
    due = frameDue(p, count);
    if (due) {
      if (!p.hasAudio) {
        taken = takeDecodedSet(p);
      } else if (ahead <= 1) {
        takeWithAudio();
      }
    }
  }
  if (taken != nullptr) {
    if (p.shown != nullptr) qstl::os::send_message(&p.releasedSets.queue, p.shown, 0);
    p.shown = taken;
  }
  if (p.loop) return;
  const std::uint64_t start = static_cast<std::uint32_t>(p.startFrame);
  if (p.hasAudio) {
    if (start + p.begunAudio == p.header.frameCount && p.mixing == nullptr) {
      p.state = kVMFPlayed;
      p.internalState = kVMFPlayed;
    }
  } else if (due && taken == nullptr && p.shown != nullptr && start + p.shown->frame + 1 == p.header.frameCount) {
    p.state = kVMFPlayed;
    p.internalState = kVMFPlayed;
  }
}

// Stepped mode: the retrace's share of the output rate (59.94 retraces a
// second), in whole stereo frames with the rest carried: 533 or 534 frames
// at 32 kHz, 800 or 801 at 48 kHz.
void mixStep(Player& p) {
  if (!p.open || p.internalState != kVMFPlaying || !p.hasAudio) return;
  const std::uint32_t rate = qstl::audio::ai_get_dsp_sample_rate() == 1 ? 48000 : 32000;
  p.mixCarry += rate * 1001;
  int frames = static_cast<int>(p.mixCarry / 60000);
  p.mixCarry %= 60000;
  while (frames > 0) {
    const int m = frames < kMixFrames ? frames : kMixFrames;
    p.mixIndex ^= 1;
    fillMix(p, p.mix[p.mixIndex], m, true);
    frames -= m;
  }
}

}  // namespace

void retraceHandler(std::uint32_t count) {
  Player& p = player();
  if (p.previousRetrace != nullptr) p.previousRetrace(count);
  // Stepped, the ticks drive the movie.
  if (p.stepped) return;
  pace(p, count);
}

void steppedRetrace(std::uint32_t count) {
  Player& p = player();
  if (p.previousStep != nullptr) p.previousStep(count);
  if (!p.open || !p.stepped || p.state != kVMFPlaying) return;
  waitForPicture(p, count);
  {
    qstl::os::InterruptsOff off;
    pace(p, count);
  }
  mixStep(p);
}

void wakeWaiters(Player& p) {
  qstl::os::send_message(&p.decodedSets.queue, nullptr, 0);
  if (p.hasAudio) qstl::os::send_message(&p.decodedAudio.queue, nullptr, 0);
}

std::int16_t* mixCallback(std::int32_t samples) {
  Player& p = player();
  if (!p.open || p.internalState != kVMFPlaying || !p.hasAudio || p.stepped) return nullptr;
  // The output adds 2 samples per stereo frame; at most one block.
  int frames = samples / 2;
  if (frames > kMixFrames) frames = kMixFrames;
  if (frames < 0) frames = 0;
  // The output block's interrupt runs this with the other interrupts held
  // back; unlike the console it does not let them in while it mixes, so a
  // retrace never runs in the middle of a fill.
  p.mixIndex ^= 1;
  std::int16_t* out = p.mix[p.mixIndex];
  fillMix(p, out, frames, false);
  return out;
}

}  // namespace vmf_player

using namespace vmf_player;

int VMFPlayerSetVolume(float volume, std::int32_t milliseconds) {
  Player& p = player();
  if (!p.open || !p.hasAudio) return 0;
  if (!(volume >= 0.0f)) volume = 0.0f;  // NaN as well
  if (volume > 127.0f) volume = 127.0f;
  qstl::os::InterruptsOff off;
  p.targetVolume = volume;
  if (milliseconds <= 0) {
    p.volume = volume;
    p.rampSamples = 0;
    return 1;
  }
  const std::int32_t perMs = qstl::audio::ai_get_dsp_sample_rate() == 1 ? 48 : 32;
  p.rampSamples = perMs * (milliseconds < 60000 ? milliseconds : 60000);
  p.volumeStep = (p.targetVolume - p.volume) / static_cast<float>(p.rampSamples);
  return 1;
}
