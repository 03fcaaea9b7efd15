// The effect sequence behind the effect control: its tracks' ports,
// interrupts and parameter slots, and the ducking of the other sequences
// under effects.
#include "Quarto/QAI/QAISeqControl.h"

#include "Quarto/QAI/QAIBasic.h"

namespace QAInter {

namespace {

constexpr std::uint32_t kEffectSequenceId = 0x80000800u;
// Info flag 8 of a sequence: it ducks for effects itself, so it is never
// ducked by them.
constexpr std::uint32_t kOwnEffectDuck = 0x8;
constexpr int kEffectDuckMove = 9;

// Per effect parameter (volume, pitch, fx, pan, dolby): the slot's value
// and pending bit.
float& paramOf(TrackParamSlot& slot, EffectTracks::Param param) {
  switch (param) {
    case EffectTracks::kVolume: return slot.volume;
    case EffectTracks::kPitch: return slot.pitch;
    case EffectTracks::kFx: return slot.fx;
    case EffectTracks::kPan: return slot.pan;
    default: return slot.dolby;
  }
}
constexpr std::uint32_t kParamBits[EffectTracks::kParams] = {
    TrackParamSlot::kVolumeBit, TrackParamSlot::kPitchBit, TrackParamSlot::kFxBit,
    TrackParamSlot::kPanBit, TrackParamSlot::kDolbyBit};

}  // namespace

SeqEffectTracks::~SeqEffectTracks() = default;

QAISequence* SeqControl::getEffectSequence() const {
  QAISequence* s = static_cast<QAISequence*>(mEffectSequence);
  return s != nullptr && s->mTrack < kPlayers && mPlayers[s->mTrack].handle == s ? s : nullptr;
}

void SeqControl::startEffectSequence(QAIBasic* system) {
  SeqControl* control = getCurrent();
  if (control == nullptr) return;
  const std::uint32_t id = kEffectSequenceId;
  if (system != nullptr) {
    system->startSoundById(id, &control->mEffectSequence, nullptr, 1, QAISound::kAllListeners);
  } else {
    control->startSequence(&control->mEffectSequence, nullptr, id, 1, QAISound::kAllListeners,
                           soundInfoTable().find(id));
  }
}

void SeqControl::duckForEffects(float value, std::uint32_t frames) {
  const QAISequence* effects = getEffectSequence();
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s == nullptr || s == effects) continue;
    if (s->mInfo != nullptr && (s->mInfo->flags() & kOwnEffectDuck) != 0) continue;
    if (s->volumeMove(kEffectDuckMove).set(value, frames) != QAIMove::kUnchanged) {
      p.flags |= kVolumeChanged;
    }
  }
}

std::uint16_t SeqEffectTracks::readPort(std::uint8_t track, std::uint8_t port) {
  QAISequence* s = mControl.getEffectSequence();
  std::uint16_t value = 0;
  if (s != nullptr && track < QAISequence::kTracks && port < QAISequence::kPorts) {
    const std::uint32_t address = (static_cast<std::uint32_t>(port) << 16) | s->trackPath(track);
    QASTrack::readPortByPath(s->mRoot, address, &value);
  }
  return value;
}

void SeqEffectTracks::writePort(std::uint8_t track, std::uint8_t port, std::uint16_t value) {
  if (QAISequence* s = mControl.getEffectSequence()) mControl.setTrackPort(s, track, port, value);
}

void SeqEffectTracks::requestInterrupt(std::uint8_t track) {
  if (QAISequence* s = mControl.getEffectSequence()) mControl.requestTrackInterrupt(s, track, 1);
}

std::uint8_t SeqEffectTracks::pauseMode() {
  const QAISequence* s = mControl.getEffectSequence();
  return s != nullptr ? s->mPauseMode : 0;
}

void SeqEffectTracks::setParam(std::uint8_t track, Param param, float value) {
  QAISequence* s = mControl.getEffectSequence();
  if (s == nullptr || track >= QAISequence::kTracks || param < 0 || param >= kParams) return;
  TrackParamSlot& slot = mControl.mPlayers[s->mTrack].trackSlots[track];
  paramOf(slot, param) = value;
  slot.pending |= kParamBits[param];
}

void SeqEffectTracks::queue(std::uint8_t track) {
  QAISequence* s = mControl.getEffectSequence();
  if (s == nullptr || track >= QAISequence::kTracks) return;
  SeqControl::Player& p = mControl.mPlayers[s->mTrack];
  TrackParamSlot& slot = p.trackSlots[track];
  // Values for a track not open yet wait in the slot; the track takes the
  // effect's values from the effect control when it starts the effect.
  if ((p.initialisedTracks.load() & (1u << track)) == 0 || slot.pending == 0) return;
  if (!slot.node.isQueued()) QASDriver::queueCommand(&slot.node);
}

void SeqEffectTracks::duckOthers(float value, std::uint32_t frames) {
  mControl.duckForEffects(value, frames);
}

}  // namespace QAInter
