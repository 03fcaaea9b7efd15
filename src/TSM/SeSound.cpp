// The game's sound-effect handle: distance curves, the volume cut, the
// scene's volume factor and echo, and pan and surround.
#include "TSM/SeSound.h"

#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASKernel.h"
#include "TSM/ObjBase.h"
#include "TSM/SceneMgr.h"
#include "musl_math.h"

namespace TSM {

namespace {

// Drives one playing sound effect, working out its volume, pan and surround from the position
// relative to the listener or from the Creature that plays it. init binds the handle to its object
// or position, and the update functions then pass the results of the calc functions to the base
// class's moves, or defer to QAISe when the sound has neither. All handles sit in one linked list
// headed by sHandles, through which forgetObject detaches those of an object that is going away.
// init and onRelease also keep ObjMgr's list in step with the handles an object has.
constexpr const char* kFile = "src/TSM/TSMSeSound";
constexpr float kEcho = 0.07f;

// Holds acos for -1 to 1 in steps of 0.02: entry 0 is pi, entry 50 is pi/2 and entry 100 is 0.
struct AcosTable {
  float values[101];
  AcosTable() {
    for (int i = 0; i <= 100; ++i) values[i] = musl_acosf(-1.0f + static_cast<float>(i) / 50.0f);
  }
};

const AcosTable& acosTable() {
  static const AcosTable table;
  return table;
}

// The sound object whose holder is `actor`, among the live ones.
Creature* objectOf(void* actor) { return actor != nullptr ? Creature::findByHolder(actor) : nullptr; }

}  // namespace

float tableAcos(float v) {
  const float position = (v + 1.0f) * 50.0f;
  // Written as a negated test so that NaN, which fails every comparison, also leaves here before
  // the cast to int.
  if (!(position >= 0.0f)) return 3.141592f;
  if (position > 100.0f) return 0.0f;
  // Truncates to a table step without interpolating: 0.5 gives position 75 and so acos(0.5), about
  // 1.047.
  const int i = static_cast<int>(position);
  return acosTable().values[i > 100 ? 100 : i];
}

// Turns the sideways share of the distance into a pan from 0 to 0.98. With x = -d the angle is 0
// and so is the pan; x = 0 gives about 0.49, and x = d gives about 0.98. A distance of 0 is
// treated as centred, which also avoids dividing by it.
float panOf(float x, float d) {
  const float a = d <= 0.0f ? 1.57f : tableAcos(-x / d);
  const float p = a * 0.98f / 3.1415f;
  return p < 1.0f ? p : 1.0f;
}

float surroundOf(float z, float d) {
  if (d <= 0.0f) return 0.0f;
  const float a = tableAcos(-z / d);
  // The result stays 0 up to 1.0316 radians, rises along two straight ramps that meet at 0.5 near
  // a right angle (z = 0), and stays 1 beyond 2.11. An angle of 1.3 gives about 0.25.
  if (a < 1.0316f) return 0.0f;
  if (a < 1.5708f) return (a - 1.0316f) / (1.5708f - 1.0316f) * 0.5f;
  if (a <= 2.11f) return 0.5f + (a - 1.5708f) / (2.11f - 1.5708f) * 0.5f;
  return 1.0f;
}

SeSound::SeSound() {
  mNextHandle = sHandles;
  if (sHandles != nullptr) sHandles->mPrevHandle = this;
  sHandles = this;
}

SeSound::~SeSound() {
  if (mPrevHandle != nullptr) mPrevHandle->mNextHandle = mNextHandle;
  if (mNextHandle != nullptr) mNextHandle->mPrevHandle = mPrevHandle;
  if (sHandles == this) sHandles = mNextHandle;
}

SeSound* SeSound::sHandles = nullptr;

QAISe* SeSound::make() {
  QKRHeap* heap = QAInter::AudioSettings::getAudioHeap();
  if (heap == nullptr) heap = QASKernel::getEngineHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(SeSound)), 32, heap);
  return block != nullptr ? new (block) SeSound() : nullptr;
}

// Leaves no handle pointing at the dead object. The sounds play on, but mObjectGone makes them
// skip the scene's volume factor and use centre pan 0.5 and surround 0.
void SeSound::forgetObject(const Creature* object) {
  for (SeSound* s = sHandles; s != nullptr; s = s->mNextHandle) {
    if (s->mObject != object) continue;
    s->mObject = nullptr;
    s->mObjectGone = 1;
    s->mActor = nullptr;
    s->mHolderDriven = 0;
  }
}

void SeSound::init(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId,
                   std::uint32_t fadeFrames, std::uint8_t listener, const QAInter::SoundInfo* info) {
  QAISe::init(handleSlot, actor, soundId, fadeFrames, listener, info);
  mCustomCurve = 0;
  mObjectGone = 0;
  mObject = actor != nullptr ? objectOf(actor->actor) : nullptr;
  if (mObject == nullptr && actor != nullptr && actor->actor == nullptr && actor->position != nullptr) {
    // A positioned sound without a holder keeps its own copy: the caller's
    // position may not outlive the sound.
    mOwnPosition[0] = actor->position[0];
    mOwnPosition[1] = actor->position[1];
    mOwnPosition[2] = actor->position[2];
    mPosition = mOwnPosition;
  }
  // An object's first sound puts it on the manager's list, and onRelease takes it off after the
  // last. Testing for zero handles avoids adding it again for each further sound.
  if (mObject != nullptr && mObject->countLiveHandles() == 0 && ObjMgr::sInstance != nullptr) {
    ObjMgr::sInstance->add(mObject);
  }
  TS_ASSERT(kFile, info != nullptr);
  mVolumeCut = 0.0f;
  if (info != nullptr) {
    // Bits 4 to 7 of the flags set the largest random cut in fifteenths: 3 allows up to 0.2. It is
    // drawn once per init, so the sound keeps the same cut while it plays.
    const std::uint32_t cut = (info->flags() >> 4) & 0xF;
    if (cut != 0) {
      float v = QAInter::random01() * (static_cast<float>(cut) / 15.0f);
      mVolumeCut = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
  }
}

void SeSound::onRelease(QSUPtrLink* link) {
  QAISe::onRelease(link);
  // Counted after the base class has released the handle. mObject is cleared last because the
  // removal still needs it.
  if (mObject != nullptr && mObject->countLiveHandles() == 0 && mObject->isListed()) {
    mObject->mList->remove(mObject);
  }
  mObject = nullptr;
}

// The values are copied, so the caller's curve need not outlive the call. init resets
// mCustomCurve, so a curve has to be set after the sound has started.
void SeSound::setDistanceCurve(const TSGame::SoundTable::DistanceCurve& curve) {
  mCurve.mVolume = curve.mVolume;
  mCurve.mNearDistance = curve.mNearDistance;
  mCurve.mNearVolume = curve.mNearVolume;
  mCurve.mFarDistance = curve.mFarDistance;
  mCurve.mMode7Near = curve.mMode7Near;
  mCurve.mDisabled = curve.mDisabled;
  mCustomCurve = 1;
}

const QAIListenerPosition* SeSound::listenerPosition() const {
  if (mListenerPositions == nullptr || mListenerSlots == 0) return nullptr;
  // A listener number beyond the slots falls back to slot 0 instead of reading past the array.
  const std::uint32_t l = mListener < mListenerSlots ? mListener : 0;
  return &mListenerPositions[l];
}

float SeSound::calcGameVolume(std::uint8_t mode) {
  move(kFx, 1).set(kEcho, 0);
  const float d = soundDistance();
  TS_ASSERT(kFile, (mSoundId >> 30) == 0);
  const int category = static_cast<int>((mSoundId >> 12) & 0xF);
  float v;
  if (mCustomCurve != 0) {
    v = mCurve.getVolume(d, 0);
  } else {
    auto* categories = TSGame::SoundTable::CategoryMgr::sInstance;
    TS_ASSERT(kFile, categories != nullptr);
    const TSGame::SoundTable::DistanceCurve* curve = categories != nullptr ? categories->getCurve(category) : nullptr;
    v = curve != nullptr ? curve->getVolume(d, mode) : 0.0f;
  }
  // The cut comes off before the scene factor multiplies: a curve value of 0.8, a cut of 0.2 and a
  // factor of 0.5 give 0.3, where the other order would give 0.2.
  v -= mVolumeCut;
  if (mObjectGone == 0) {
    SceneBase* deepest = getDeepestScene();
    const float f = deepest != nullptr ? deepest->getCamDistVol(mVolumeGroup) : 0.0f;
    // Exactly 0 stands for having no usable scene, so getCamDistVol must not return 0 to mean
    // plain silence.
    if (f == 0.0f) {
      Sys::panic(kFile, __LINE__, "\nSE called at invalid timming\n(%08x)\n", mSoundId);
      return 0.0f;
    }
    v *= f;
    if (SceneBase* current = getCurrentScene()) move(kFx, 2).set(current->getEchoLevel(), 0);
  }
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float SeSound::calcGamePan() const {
  // A holder-driven sound takes the pan stored on its object; its own listener position is not
  // consulted.
  if (mHolderDriven != 0 || mObjectGone != 0) return mObject != nullptr ? mObject->mPan : 0.5f;
  const QAIListenerPosition* p = listenerPosition();
  return p != nullptr ? panOf(p->x, p->distance) : 0.5f;
}

float SeSound::calcGameSurround() const {
  if (mHolderDriven != 0 || mObjectGone != 0) return mObject != nullptr ? mObject->mSurround : 0.0f;
  const QAIListenerPosition* p = listenerPosition();
  return p != nullptr ? surroundOf(p->z, p->distance) : 0.0f;
}

void SeSound::updateDistanceVolume(std::uint32_t frames) {
  if (mPosition == nullptr && mObject == nullptr) {
    QAISe::updateDistanceVolume(frames);
    return;
  }
  const std::uint32_t flags = mInfo != nullptr ? mInfo->flags() : 0;
  // Bits 16 to 18 of the flags select the curve mode, 0 to 7. A custom curve ignores it and uses
  // mode 0.
  move(kVolume, 4).set(calcGameVolume(static_cast<std::uint8_t>((flags >> 16) & 7)), frames);
}

void SeSound::updatePan(std::uint32_t frames) {
  // The mObjectGone test keeps a sound that lost its object on this class's path, so it goes to
  // centre pan instead of back to QAISe.
  if (mPosition == nullptr && mObject == nullptr && mObjectGone == 0) {
    QAISe::updatePan(frames);
    return;
  }
  move(kPan, 4).set(calcGamePan(), frames);
}

void SeSound::updateDolby(std::uint32_t frames) {
  if (mPosition == nullptr && mObject == nullptr && mObjectGone == 0) {
    QAISe::updateDolby(frames);
    return;
  }
  move(kDolby, 4).set(calcGameSurround(), frames);
}

}  // namespace TSM
