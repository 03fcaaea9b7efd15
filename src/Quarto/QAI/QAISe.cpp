// The effect handle's moves and its per-frame 3D update.
#include "Quarto/QAI/QAISe.h"

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISoundId.h"

using QAInter::AudioSettings;

namespace {

// The kit's holders keep one pan and dolby for all their sounds.
float noHolderPan(void* actor) {
  // The cast requires a non-null actor to be a QAInter::Object. ObjectBase passes null as the
  // actor, which gives the middle value here.
  return actor != nullptr ? static_cast<QAInter::Object*>(actor)->mPan : 0.5f;
}
float noHolderDolby(void* actor) {
  return actor != nullptr ? static_cast<QAInter::Object*>(actor)->mDolby : 0.0f;
}
float noActorFx(std::uint32_t) { return 0.0f; }

// These are never null, because the setters put the default back for a null argument; the update
// code calls them without a check.
QAISe::HolderValue gHolderPan = &noHolderPan;
QAISe::HolderValue gHolderDolby = &noHolderDolby;
QAISe::ActorFx gActorFx = &noActorFx;

// Info flags of effects.
constexpr std::uint32_t kNoDistanceVolume = 0x2;
constexpr std::uint32_t kNoDistanceFx = 0x4;
constexpr std::uint32_t kPitchLowering = 0x10;
constexpr std::uint32_t kPitchJitter = 0xC0;
constexpr std::uint32_t kDoppler = 0x300;
constexpr std::uint32_t kNoActorFx = 0x400;
constexpr std::uint32_t kPitchRise = 0x4000;

}  // namespace

void QAISe::setHolderHooks(HolderValue pan, HolderValue dolby) {
  gHolderPan = pan != nullptr ? pan : &noHolderPan;
  gHolderDolby = dolby != nullptr ? dolby : &noHolderDolby;
}
void QAISe::setActorFxHook(ActorFx hook) { gActorFx = hook != nullptr ? hook : &noActorFx; }
void QAISe::resetHooks() {
  gHolderPan = &noHolderPan;
  gHolderDolby = &noHolderDolby;
  gActorFx = &noActorFx;
}

// The value at which a move changes nothing: 1 for the groups that combine multiplies, and the
// base from which it measures offsets for the others.
float QAISe::groupStart(Group group) {
  switch (group) {
    case kVolume:
    case kPitch: return 1.0f;
    case kPan: return 0.5f;
    case kDolby: return AudioSettings::getDolbyBase() / 127.0f;
    default: return 0.0f;
  }
}

// These values hold only until resetParams, which SeControl runs on each start; that call also
// turns the override slot off, which this constructor does not do.
QAISe::QAISe() {
  for (int g = 0; g < kGroups; ++g) {
    const float start = g == kDolby ? 1.0f : groupStart(static_cast<Group>(g));
    for (int m = 0; m < kMoves; ++m) mMoves[g][m].reset(start);
  }
}

QAISe::~QAISe() = default;

void QAISe::stop(std::uint32_t fadeOutFrames) {
  QAInter::SeControl* control = QAInter::SeControl::getCurrent();
  if (control != nullptr) control->stopEffect(this, fadeOutFrames);
}

void QAISe::resetParams() {
  for (int g = 0; g < kGroups; ++g) {
    const float start = groupStart(static_cast<Group>(g));
    for (int m = 0; m < kOverride; ++m) mMoves[g][m].reset(start);
    // -1 marks the override as off, and combine tests for exactly this value.
    mMoves[g][kOverride].reset(-1.0f);
    mExternal[g] = nullptr;
  }
  mPortDirty = 0;
  mState = 1;
  mTrack = 0xFF;
}

void QAISe::stepMoves() {
  for (auto& group : mMoves) {
    for (QAIMove& m : group) m.step();
  }
}

// An active override wins outright. Otherwise an external value, if set, replaces move 0, and the
// rest are merged: volume and pitch as a product, so 0.5 and 0.5 give 0.25, the others as offsets
// from the base. With a pan base of 0.5, moves at 0.7 and 0.6 give 0.5 + 0.2 + 0.1 = 0.8. Only the
// sum is clamped to 0..1.
float QAISe::combine(Group group) {
  QAIMove* moves = mMoves[group];
  if (moves[kOverride].current != -1.0f) return moves[kOverride].current;
  if (mExternal[group] != nullptr) moves[0].current = *mExternal[group];
  if (group == kVolume || group == kPitch) {
    float v = 1.0f;
    for (int m = 0; m < kOverride; ++m) v *= moves[m].current;
    return v;
  }
  const float base = groupStart(group);
  float v = base;
  for (int m = 0; m < kOverride; ++m) v += moves[m].current - base;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The override slot is accepted too: a value there takes over the group, and -1 gives it back to
// the other moves.
void QAISe::setGroup(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot) {
  if (moveSlot >= kMoves) return;
  mMoves[group][moveSlot].set(value, frames);
}

namespace {

// The effect sequence's tracks, while it plays.
QAInter::EffectTracks* effectTracks() {
  QAInter::SeControl* control = QAInter::SeControl::getCurrent();
  return control != nullptr ? control->getEffectSequence() : nullptr;
}

}  // namespace

void QAISe::setPortData(std::uint8_t port, std::uint16_t value) {
  if (port >= 16) return;
  QAInter::EffectTracks* tracks = effectTracks();
  // State 2 has a voice chosen but not yet started, so its ports are still stored; startOnVoice
  // writes them out.
  if (mState > 2 && mTrack != 0xFF && tracks != nullptr) {
    tracks->writePort(mTrack, port, value);
    return;
  }
  // Kept for the voice track: the dirty ports are written to it when the
  // effect gets its voice.
  mPorts[port] = static_cast<std::int16_t>(value);
  mPortDirty = static_cast<std::uint16_t>(mPortDirty | (1u << port));
}

// Without a track the last value read is returned again, whichever port it came from.
std::uint16_t QAISe::getPortData(std::uint8_t port) {
  if (QAInter::soundKind(mSoundId) != QAInter::SoundKind::Effect) return 0;
  QAInter::EffectTracks* tracks = effectTracks();
  if (port < 16 && mTrack != 0xFF && tracks != nullptr) {
    mLastPortRead = tracks->readPort(mTrack, port);
  }
  return mLastPortRead;
}

void QAISe::setVolume(float v, std::uint32_t f, std::uint8_t s) { setVolumeVaried(s, v, f, 0); }
float QAISe::getVolume(std::uint8_t s) { return s < kMoves ? mMoves[kVolume][s].current : 0.0f; }
void QAISe::setPan(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPan, v, f, s); }
float QAISe::getPan(std::uint8_t s) { return s < kMoves ? mMoves[kPan][s].current : 0.0f; }
void QAISe::setPitch(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPitch, v, f, s); }
float QAISe::getPitch(std::uint8_t s) { return s < kMoves ? mMoves[kPitch][s].current : 0.0f; }
void QAISe::setFxMix(float v, std::uint32_t f, std::uint8_t s) { setGroup(kFx, v, f, s); }
float QAISe::getFxMix(std::uint8_t s) { return s < kMoves ? mMoves[kFx][s].current : 0.0f; }
void QAISe::setDolby(float v, std::uint32_t f, std::uint8_t s) { setGroup(kDolby, v, f, s); }
float QAISe::getDolby(std::uint8_t s) { return s < kMoves ? mMoves[kDolby][s].current : 0.0f; }

// Slot 6 carries the fades. A move over n frames takes n + 1 steps, so a fade just set to 10
// frames reports 10, and no fade reports -1.
std::int32_t QAISe::getFadeFramesLeft() { return mMoves[kVolume][6].stepsLeft - 1; }

namespace {

// Spreads a value at random, in thousandths. Variation 127 gives e = 1000 and r from -999 to 1000,
// so up to 1.0 is added; 64 gives e = 503. A variation of 0 takes no draw, which leaves the shared
// sequence alone, and returns the value without clamping.
float varied(float value, std::uint8_t variation) {
  if (variation == 0) return value;
  const float draw = QAInter::sharedRandom01();
  const std::uint32_t e = static_cast<std::uint32_t>(variation) * 1000u / 127u;
  if (e == 0) return value;
  // The draw is below 1, so the product stays under 2^32 and fits the integer.
  const auto scaled = static_cast<std::uint32_t>(static_cast<std::uint64_t>(
      static_cast<double>(draw) * 4294967296.0));
  const std::int32_t r = static_cast<std::int32_t>(scaled % (2 * e) + 1) - static_cast<std::int32_t>(e);
  const float v = value + static_cast<float>(r) / 1000.0f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace

void QAISe::setVolumeVaried(std::uint8_t s, float v, std::uint32_t f, std::uint8_t variation) {
  setGroup(kVolume, varied(v, variation), f, s);
}
void QAISe::setPanVaried(std::uint8_t s, float v, std::uint32_t f, std::uint8_t variation) {
  setGroup(kPan, varied(v, variation), f, s);
}
void QAISe::setDolbyVaried(std::uint8_t s, float v, std::uint32_t f, std::uint8_t variation) {
  setGroup(kDolby, varied(v, variation), f, s);
}

// In state 2 the effect is only about to start, so the moves jump to their values and it does not
// slide in from the neutral ones. Later updates glide over mMoveFrames. Slot 4 of each group takes
// the placement; doppler and actor fx use slots 1 and 3, so they combine with it and do not
// overwrite it.
void QAISe::updateParams() {
  const std::uint32_t f = mState == 2 ? 0 : mMoveFrames;
  updateDistanceVolume(f);
  updatePan(f);
  updatePitch(f);
  updateDoppler();
  updateFxMix(f);
  updateExtra(f);
  if (mInfo != nullptr && (mInfo->flags() & kNoActorFx) == 0) {
    mMoves[kFx][3].set(gActorFx(mActorInfo), 0);
  }
  updateDolby(f);
}

void QAISe::updateDistanceVolume(std::uint32_t f) {
  const std::uint32_t flags = mInfo != nullptr ? mInfo->flags() : 0;
  // Bits 16 to 18 of the flags are passed on as a number from 0 to 7; flags of 0x30000 give 3.
  const float v = (flags & kNoDistanceVolume) != 0
                      ? 1.0f
                      : calcDistanceVolume(AudioSettings::getMaxDistance(),
                                           static_cast<std::uint8_t>((flags >> 16) & 7));
  mMoves[kVolume][4].set(v, f);
}

void QAISe::updatePan(std::uint32_t f) {
  mMoves[kPan][4].set(mHolderDriven != 0 ? gHolderPan(mActor) : calcPan(), f);
}

// The parts add up into one factor for slot 4. The lowering draws n from 0 to 15 anew at each
// update, down to 1 - 15/192, about 0.92. The distance rise is left out for effects with doppler
// or without distance volume, and with several listeners. The jitter was drawn once in
// startOnVoice, so it stays the same while the effect plays.
void QAISe::updatePitch(std::uint32_t f) {
  const std::uint32_t flags = mInfo != nullptr ? mInfo->flags() : 0;
  float v = 1.0f;
  if ((flags & kPitchLowering) != 0) {
    const std::uint32_t n =
        static_cast<std::uint32_t>(QAInter::sharedRandom01() * 16.0f) & 15u;
    v = 1.0f - static_cast<float>(n) / 192.0f;
  }
  if ((flags & kPitchRise) != 0 && (flags & (kNoDistanceVolume | kDoppler)) == 0 &&
      AudioSettings::getListenerCount() == 1) {
    float r = soundDistance() / AudioSettings::getMaxDistance();
    if (r > 1.0f) r = 1.0f;
    v += AudioSettings::getDistancePitchRise() * r;
  }
  if ((flags & kPitchJitter) != 0) v += static_cast<float>(mPitchJitter) / 192.0f;
  mMoves[kPitch][4].set(v, f);
}

void QAISe::updateDoppler() {
  const std::uint32_t flags = mInfo != nullptr ? mInfo->flags() : 0;
  if (AudioSettings::getListenerCount() != 1 || (flags & kDoppler) == 0) return;
  // Slot 1 multiplies with the pitch in slot 4. Even at the start this is a short glide: 1 frame
  // means two steps.
  mMoves[kPitch][1].set(calcDopplerPitch(flags & kDoppler),
                        mState == 2 ? 1 : AudioSettings::getDopplerMoveFrames());
}

void QAISe::updateFxMix(std::uint32_t f) {
  const std::uint32_t flags = mInfo != nullptr ? mInfo->flags() : 0;
  std::uint32_t n = 0;
  if ((flags & kNoDistanceFx) == 0 && AudioSettings::getListenerCount() == 1) {
    const float d = soundDistance();
    const float max = AudioSettings::getMaxDistance();
    const std::uint32_t top = AudioSettings::getDistanceFxMax();
    // With top = 100 and d at half the maximum, n is 50 and the mix 50/127, about 0.39. The far
    // case is taken first so that n cannot pass top.
    n = d >= max ? top : static_cast<std::uint32_t>(static_cast<float>(top) * d / max);
  }
  mMoves[kFx][4].set(static_cast<float>(n < 127 ? n : 127) / 127.0f, f);
}

void QAISe::updateExtra(std::uint32_t) {}

void QAISe::updateDolby(std::uint32_t f) {
  const float x = mHolderDriven != 0 ? gHolderDolby(mActor) : calcDolby();
  // Going through a signed integer keeps a small negative value defined. The fraction is dropped:
  // 63.9 becomes 63, then 63/127.
  const auto level = static_cast<std::uint8_t>(static_cast<std::int32_t>(x));
  mMoves[kDolby][4].set(static_cast<float>(level) / 127.0f, f);
}
