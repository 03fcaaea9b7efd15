// The handle base: identity and state, the listener-relative positions, and
// the distance, pan, surround and doppler curves.
#include "Quarto/QAI/QAISound.h"

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "musl_math.h"
#include "vesper/mtx/mtx.h"

#include <new>

using QAInter::AudioSettings;

// Keeps what a playing sound needs whatever its kind: the id, the owner's handle slot, the actor
// and a table of positions relative to the listeners. The table is allocated here from the audio
// heap, one entry per listener, and the curves still give a result when it is absent. init ties
// the handle to a new sound, refreshListenerPosition then updates one listener's entry, and the
// calc methods turn the entries into volume, pan, surround and pitch. The playback controls are
// empty here; a derived kind such as the stream handle supplies them.
QAISound::QAISound() : mLink(this) {
  const std::uint32_t count = AudioSettings::getListenerCount();
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (count != 0 && heap != nullptr) {
    void* block = QKRHeap::allocFrom(
        static_cast<std::uint32_t>(sizeof(QAIListenerPosition)) * count, 4, heap);
    if (block != nullptr) {
      mListenerPositions = static_cast<QAIListenerPosition*>(block);
      for (std::uint32_t i = 0; i < count; ++i) new (&mListenerPositions[i]) QAIListenerPosition{};
      mListenerSlots = count;
    }
  }
}

// The entries go back to the heap as raw memory with no destructor calls, so QAIListenerPosition
// must not come to own anything.
QAISound::~QAISound() {
  if (mListenerPositions != nullptr) QKRHeap::free(mListenerPositions, nullptr);
}

void QAISound::setPortData(std::uint8_t, std::uint16_t) {}
std::uint16_t QAISound::getPortData(std::uint8_t) { return 0; }

// Lifts the hold through setHold, so it has an effect only for ids that can be held, and then
// records the fade length for the start.
void QAISound::startPrepared(std::uint32_t fadeInFrames) {
  setHold(0);
  mFadeFrames = fadeInFrames;
}

void QAISound::stop(std::uint32_t) {}

// Clears the owner's pointer before forgetting where it is, so the owner does not keep pointing at
// a handle that has moved on. A second call does nothing.
void QAISound::releaseHandle() {
  if (mHandleSlot != nullptr) *mHandleSlot = nullptr;
  mHandleSlot = nullptr;
}

void QAISound::setVolume(float, std::uint32_t, std::uint8_t) {}
float QAISound::getVolume(std::uint8_t) { return 0.0f; }
void QAISound::setPan(float, std::uint32_t, std::uint8_t) {}
float QAISound::getPan(std::uint8_t) { return 0.0f; }
void QAISound::setPitch(float, std::uint32_t, std::uint8_t) {}
float QAISound::getPitch(std::uint8_t) { return 0.0f; }
void QAISound::setFxMix(float, std::uint32_t, std::uint8_t) {}
float QAISound::getFxMix(std::uint8_t) { return 0.0f; }
void QAISound::setDolby(float, std::uint32_t, std::uint8_t) {}
float QAISound::getDolby(std::uint8_t) { return 0.0f; }
void QAISound::setTempo(float, std::uint32_t) {}
float QAISound::getTempo() { return 1.0f; }

namespace {
std::uint8_t toU7(float v) { return static_cast<std::uint8_t>(static_cast<std::int32_t>(v * 127.0f)); }
float fromU7(std::uint8_t v) { return static_cast<float>(v) / 127.0f; }
}  // namespace

void QAISound::setVolumeU7(std::uint8_t v, std::uint32_t f, std::uint8_t s) { setVolume(fromU7(v), f, s); }
std::uint8_t QAISound::getVolumeU7(std::uint8_t s) { return toU7(getVolume(s)); }
void QAISound::setPanU7(std::uint8_t v, std::uint32_t f, std::uint8_t s) { setPan(fromU7(v), f, s); }
std::uint8_t QAISound::getPanU7(std::uint8_t s) { return toU7(getPan(s)); }
void QAISound::setFxMixU7(std::uint8_t v, std::uint32_t f, std::uint8_t s) { setFxMix(fromU7(v), f, s); }
std::uint8_t QAISound::getFxMixU7(std::uint8_t s) { return toU7(getFxMix(s)); }
void QAISound::setDolbyU7(std::uint8_t v, std::uint32_t f, std::uint8_t s) { setDolby(fromU7(v), f, s); }
std::uint8_t QAISound::getDolbyU7(std::uint8_t s) { return toU7(getDolby(s)); }

// The fade calls use move slot 6 and the move calls below use slot 2, so a fade and a move on the
// same value do not overwrite each other.
void QAISound::fadeVolume(float v, std::uint32_t f) { setVolume(v, f, 6); }
void QAISound::fadePan(float v, std::uint32_t f) { setPan(v, f, 6); }
void QAISound::fadePitch(float v, std::uint32_t f) { setPitch(v, f, 6); }
void QAISound::fadeFxMix(float v, std::uint32_t f) { setFxMix(v, f, 6); }
void QAISound::fadeDolby(float v, std::uint32_t f) { setDolby(v, f, 6); }
void QAISound::moveVolume(float v, std::uint32_t f) { setVolume(v, f, 2); }
void QAISound::movePan(float v, std::uint32_t f) { setPan(v, f, 2); }
void QAISound::movePitch(float v, std::uint32_t f) { setPitch(v, f, 2); }
void QAISound::moveFxMix(float v, std::uint32_t f) { setFxMix(v, f, 2); }
void QAISound::moveDolby(float v, std::uint32_t f) { setDolby(v, f, 2); }
void QAISound::moveVolumeU7(std::uint8_t v, std::uint32_t f) { setVolumeU7(v, f, 2); }
void QAISound::movePanU7(std::uint8_t v, std::uint32_t f) { setPanU7(v, f, 2); }
void QAISound::moveFxMixU7(std::uint8_t v, std::uint32_t f) { setFxMixU7(v, f, 2); }
void QAISound::moveDolbyU7(std::uint8_t v, std::uint32_t f) { setDolbyU7(v, f, 2); }

std::int32_t QAISound::getFadeFramesLeft() { return 0; }

void QAISound::setHold(std::uint8_t flag) {
  // The signed test is true when bit 31 of the id is set. For other ids the request is dropped
  // before it reaches setHoldImpl.
  if (static_cast<std::int32_t>(mSoundId) < 0) setHoldImpl(flag);
}
void QAISound::setHoldImpl(std::uint8_t) {}

bool QAISound::isPrepared() {
  // Effects are always ready (an effect id's complement is never 0); the
  // kinds that load data override this.
  return ~mSoundId != 0;
}

void QAISound::setMoveFrames(std::uint8_t frames) { mMoveFrames = frames; }
void QAISound::setPriorityOffset(std::int16_t offset) { mPriorityOffset = offset; }

// Sets up the handle for a new sound but does not write to the owner's slot; the caller stores the
// handle there itself.
void QAISound::init(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId,
                    std::uint32_t fadeFrames, std::uint8_t listener,
                    const QAInter::SoundInfo* info) {
  mSoundId = soundId;
  if (actor != nullptr) {
    mActor = actor->actor;
    // The position is a pointer that is read again at each refresh, so it has to stay valid while
    // the sound uses it. An actor record without an actor counts as having no position.
    mPosition = actor->actor != nullptr ? actor->position : nullptr;
    mActorInfo = actor->actorInfo;
    mHolderDriven = actor->holderDriven;
  } else {
    mActor = nullptr;
    mPosition = nullptr;
    mActorInfo = 0;
    mHolderDriven = 0;
  }
  mHandleSlot = handleSlot;
  mFadeFrames = fadeFrames;
  mListener = listener;
  mInfo = info;
  mWaitCountdown = 10;
  mMoveFrames = AudioSettings::getDefaultMoveFrames();
  mPriorityOffset = 0;
  mFrameCount = 0;
  // A placed sound starts out at ten times the maximum distance, so it does not count as close
  // before its first refresh: a maximum of 1000 gives 10000. A sound without a position starts at
  // 0.
  if (mListenerPositions != nullptr) {
    mListenerPositions[0].distance =
        mPosition != nullptr ? 10.0f * AudioSettings::getMaxDistance() : 0.0f;
  }
}

void QAISound::onAcquire(QSUPtrLink*) {}
void QAISound::onRelease(QSUPtrLink*) {}

// Brings one listener's entry up to date. An index beyond the table is ignored.
void QAISound::refreshListenerPosition(std::uint32_t l) {
  if (mListenerPositions == nullptr || l >= mListenerSlots) return;
  QAIListenerPosition& p = mListenerPositions[l];
  if (mPosition == nullptr) {
    p = QAIListenerPosition{};
    return;
  }
  // For a holder-driven sound the entry is left as it is, previous position included.
  if (mHolderDriven != 0) return;
  // The old position must be saved before the new one is written, because calcDopplerPitch takes
  // the movement from the difference.
  p.prevX = p.x;
  p.prevY = p.y;
  p.prevZ = p.z;
  const Vec world{mPosition[0], mPosition[1], mPosition[2]};
  // Without a listener matrix the world position is used unchanged, as if the listener stood at
  // the origin.
  Vec rel = world;
  const QAIBasic* system = QAIBasic::getCurrent();
  const QAIBasic::Listener* listener = system != nullptr ? system->getListener(l) : nullptr;
  if (listener != nullptr && listener->matrix != nullptr) {
    vesper::mtx::mult_vec(listener->matrix, &world, &rel);
  }
  p.x = rel.x;
  p.y = rel.y;
  p.z = rel.z;
  p.distance = musl_sqrtf(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
}

// Gives the distance to the sound's own listener, or the nearest one when it plays for all of
// them. Without a table the distance is 0.
float QAISound::soundDistance() const {
  if (mListenerPositions == nullptr) return 0.0f;
  if (mListener == kAllListeners) {
    float nearest = mListenerPositions[0].distance;
    for (std::uint32_t i = 1; i < mListenerSlots; ++i) {
      if (mListenerPositions[i].distance < nearest) nearest = mListenerPositions[i].distance;
    }
    return nearest;
  }
  // A listener the table does not have counts as the first.
  return mListenerPositions[mListener < mListenerSlots ? mListener : 0].distance;
}

// Volume is 1 inside the full-volume distance and then falls in a straight line over a range that
// the curve number stretches or shortens. If maxDistance is not above the full distance, the range
// test fails and the end value is returned without a division.
float QAISound::calcDistanceVolume(float maxDistance, std::uint8_t curve) {
  const float d = soundDistance();
  const float full = AudioSettings::getFullVolumeDistance();
  if (full > d) return 1.0f;
  const float dd = d - full;
  float m = maxDistance - full;
  if (curve > 3) {
    // Curves 4 to 7 divide the range by 2, 4, 8 or 16 and fall to silence. With full 100, maximum
    // 1100 and curve 4 the range is 500, so a distance of 350 gives 1 - 250/500 = 0.5.
    m /= static_cast<float>(2 << (curve & 3));
    return m > dd ? 1.0f - dd / m : 0.0f;
  }
  // Curves 0 to 3 multiply the range by 1, 2, 4 or 8 and fall to the far volume. With the same
  // distances, curve 1 and far volume 0.2, a distance of 1100 gives 0.2 + 0.5 * 0.8 = 0.6.
  m *= static_cast<float>(1 << curve);
  const float far = AudioSettings::getFarVolume();
  return m > dd ? far + (1.0f - dd / m) * (1.0f - far) : far;
}

float QAISound::calcPan() {
  // With several listeners the position is not used: even listeners get pan 0, odd ones 1, and a
  // sound for all of them stays in the centre.
  if (AudioSettings::getListenerCount() != 1) {
    return mListener == kAllListeners ? 0.5f : static_cast<float>(mListener & 1);
  }
  if (mListenerPositions == nullptr) return 0.5f;
  const float x = mListenerPositions[0].x;
  const float z = mListenerPositions[0].z;
  const float ax = musl_fabsf(x);
  const float az = musl_fabsf(z);
  if ((ax < 1.0f && az < 1.0f) || (x == 0.0f && z == 0.0f)) return 0.5f;
  const float p = AudioSettings::getPanNearDistance();
  const float cx = ax < p ? ax : p;
  const float cz = az < p ? az : p;
  // The sound is at least as far to the side as in depth. With near distance 100, far distance
  // 1000 and scale 2, x = 500 and z = 0 give side = 900/2000 = 0.45, so the pan is 0.55, or 0.45
  // for x = -500.
  if (cz <= cx) {
    const float q = AudioSettings::getPanFarDistance();
    const float side = (q - cx) / ((q - cz) * AudioSettings::getPanScale());
    return x > 0.0f ? 1.0f - side : side;
  }
  // Here cz is greater than cx, so it cannot be zero and x is smaller than cz. The pan therefore
  // stays within 1/divisor of the centre.
  return x / (cz * AudioSettings::getPanDivisor()) + 0.5f;
}

// Maps depth to 0..127 in two straight pieces that meet at the base value d when z is 0. With b =
// -100, d = 64 and f = 200, z = -50 gives 32 and z = 100 gives 95.5.
float QAISound::calcDolby() {
  if (mPosition == nullptr || mListenerPositions == nullptr) return 0.0f;
  const float z = mListenerPositions[0].z;
  const float b = AudioSettings::getDolbyBehindDistance();
  const float d = AudioSettings::getDolbyBase();
  const float f = AudioSettings::getDolbyFarDistance();
  if (z < b) return 0.0f;
  if (z < 0.0f) return (b - z) * d / b;
  if (z < f) return z / f * (127.0f - d) + d;
  return 127.0f;
}

float QAISound::calcDopplerPitch(std::uint32_t strength) {
  if (mListenerPositions == nullptr) return 1.0f;
  const QAIListenerPosition& l = mListenerPositions[0];
  // The next position is guessed by repeating the last frame's movement, so d0 - d1 is the
  // approach expected in one frame, positive when the sound comes closer.
  const float nx = l.x + (l.x - l.prevX);
  const float ny = l.y + (l.y - l.prevY);
  const float nz = l.z + (l.z - l.prevZ);
  const float d0 = musl_sqrtf(l.x * l.x + l.y * l.y + l.z * l.z);
  const float d1 = musl_sqrtf(nx * nx + ny * ny + nz * nz);
  // Only the bits above the low eight count, and they act squared. Strength 0x200 gives k = 2, so
  // a sound speed of 400 becomes 100 and an approach of 20 gives 1/(1 - 0.2) = 1.25. Below 0x100 k
  // is 0, the speed becomes infinite and the pitch stays 1.
  const std::uint32_t k = strength >> 8;
  const float speed = AudioSettings::getSoundSpeed() / static_cast<float>(k * k);
  const float pitch = 1.0f / (1.0f - (d0 - d1) / speed);
  // Past the sound speed the formula turns negative or infinite: the limits
  // hold it to the audible range.
  if (!(pitch >= 0.1f)) return (d0 - d1) > 0.0f ? 2.0f : 0.1f;
  return pitch > 2.0f ? 2.0f : pitch;
}
