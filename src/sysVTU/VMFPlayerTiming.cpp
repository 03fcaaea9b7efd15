// The movie player's interrupt-level work: the retrace handler that starts
// playback, paces the pictures and detects the end, the mix callback that
// hands the decoded sound to the audio output with the movie's volume and
// level curve, and the volume ramp. Neither callback ever waits.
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

bool frameDue(Player& p, std::uint32_t retrace) {
  if (fieldTimed(p)) return onOurField(p, retrace);
  const std::int64_t rate = static_cast<std::int64_t>(p.header.frameRate * 100.0f);
  const std::int64_t divisor = vesper::vi::get_tv_format() == 1 ? 5000 : 5994;
  p.currentPace = static_cast<std::int32_t>(rate * p.retraceCount / divisor);
  if (p.currentPace == p.previousPace) return false;
  p.previousPace = p.currentPace;
  return true;
}

std::int16_t clampSample(float v) {
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(v);
}

void fillMix(Player& p, std::int16_t* out, int frames) {
  int done = 0;
  while (done < frames) {
    if (p.mixing == nullptr) {
      void* message = nullptr;
      if (!qstl::os::receive_message(&p.decodedAudio.queue, &message, 0)) {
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

}  // namespace

void retraceHandler(std::uint32_t count) {
  Player& p = player();
  if (p.previousRetrace != nullptr) p.previousRetrace(count);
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

std::int16_t* mixCallback(std::int32_t samples) {
  Player& p = player();
  if (!p.open || p.internalState != kVMFPlaying || !p.hasAudio) return nullptr;
  // The output adds 2 samples per stereo frame; at most one block.
  int frames = samples / 2;
  if (frames > kMixFrames) frames = kMixFrames;
  if (frames < 0) frames = 0;
  // The output block's interrupt runs this with the other interrupts held
  // back; unlike the console it does not let them in while it mixes, so a
  // retrace never runs in the middle of a fill.
  p.mixIndex ^= 1;
  std::int16_t* out = p.mix[p.mixIndex];
  fillMix(p, out, frames);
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
