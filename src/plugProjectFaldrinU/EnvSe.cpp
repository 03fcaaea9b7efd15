// Environment sounds, their list and the grid builder of positioned ones.
#include "TSSystem/EnvSe.h"

#include "Quarto/QAI/QAISound.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSCommon.h"

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSEnvSe";
constexpr std::uint32_t kEnvInfo = 60;
constexpr std::uint32_t kFadeInFrames = 20;

}  // namespace

EnvSeBase::EnvSeBase(std::uint32_t soundId, float volume) : mSoundId(soundId), mVolume(volume) {}

EnvSeBase::~EnvSeBase() {
  // The kit must not write into a slot that is gone.
  if (mHandle != nullptr) mHandle->stop(0);
  // Tested again because the slot's address was given out at the start, and stop may have cleared
  // it.
  if (mHandle != nullptr) mHandle->releaseHandle();
}

// Starts the sound once and then returns the slot. A failed start leaves it null, so the next exec
// tries again.
QAISound* EnvSeBase::startSound() {
  if (mHandle == nullptr && SysIF::sInstance != nullptr) {
    SysIF::sInstance->startSoundWithHandle(mSoundId, &mHandle, kEnvInfo);
  }
  return mHandle;
}

// There is one pending request per sound: a second call before the next exec replaces the first.
void EnvSeBase::setPending(float value, std::int32_t frames, std::uint8_t channel, std::int32_t kind) {
  mPendingValue = value;
  mPendingFrames = frames;
  mPendingChannel = channel;
  mPendingKind = kind;
}

// An inactive sound is muted on channel 5 and keeps running, so activating it again needs no new
// start. One that has not started yet stays unstarted.
void EnvSeBase::exec() {
  if (mActive == 0) {
    if (mHandle != nullptr) mHandle->setVolume(0.0f, 0, 5);
    return;
  }
  // Frozen sends nothing and leaves the pending request waiting.
  if (mMode == kFrozen) return;
  if (mMode != kOn && mMode != kBaseLevel) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QAISound* sound = startSound();
  // Returning here also keeps the pending request for a later frame.
  if (sound == nullptr) return;
  onFrame(sound);
  // The sound's own volume uses channel 0 and the mode's level uses channel 5, so neither replaces
  // the other.
  sound->setVolume(mVolume, 0, 0);
  sound->setFxMix(mEffectMix, 0, 0);
  if (mMode == kOn) {
    sound->setVolume(1.0f, kFadeInFrames, 5);
  } else {
    sound->setVolume(mBaseLevel, 0, 5);
  }
  // Negative lengths become 0; cast directly, -1 would turn into 4294967295 frames.
  const auto frames = static_cast<std::uint32_t>(mPendingFrames < 0 ? 0 : mPendingFrames);
  // Sent after the two levels above, so a pending volume on channel 0 or 5 comes last in this
  // frame.
  if (mPendingKind == kPendingVolume) {
    sound->setVolume(mPendingValue, frames, mPendingChannel);
  } else if (mPendingKind == kPendingPitch) {
    sound->setPitch(mPendingValue, frames, mPendingChannel);
  }
  // Cleared so that the request goes out once.
  mPendingValue = 0.0f;
  mPendingFrames = 0;
  mPendingChannel = 0;
  mPendingKind = kPendingNone;
}

EnvSeList::EnvSeList() { mReservator.mOwner = this; }

// The list owns its sounds. The next pointer is read before the delete that destroys it.
EnvSeList::~EnvSeList() {
  while (mHead != nullptr) {
    EnvSeBase* sound = mHead;
    mHead = sound->mNext;
    delete sound;
  }
}

// Takes ownership and keeps insertion order. The sound must not already be in a list: clearing
// mNext would cut off whatever followed it.
void EnvSeList::append(EnvSeBase* sound) {
  if (sound == nullptr) return;
  sound->mList = this;
  sound->mNext = nullptr;
  EnvSeBase** tail = &mHead;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = sound;
}

int EnvSeList::count() const {
  int n = 0;
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) ++n;
  return n;
}

void EnvSeList::setAllMode(std::uint8_t mode) {
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) s->setMode(mode);
}

void EnvSeList::activateAll() {
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) s->mActive = 1;
}

void EnvSeList::deactivateAll() {
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) s->mActive = 0;
}

// With match true this picks the sounds with the id; with false it picks the others.
// deactivateById reads the flag the same way.
void EnvSeList::activateById(std::uint32_t id, bool match) {
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) {
    if ((s->mSoundId == id) == match) s->mActive = 1;
  }
}

void EnvSeList::deactivateById(std::uint32_t id, bool match) {
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) {
    if ((s->mSoundId == id) == match) s->mActive = 0;
  }
}

void EnvSeList::setPendingAll(float value, std::int32_t frames, std::uint8_t channel) {
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) s->setPending(value, frames, channel);
}

void EnvSeList::exec() {
  // A countdown of 3 switches the sounds to kOn on the third call, before they run in that same
  // frame. Zero means nothing is reserved.
  if (mReservator.mCountdown != 0 && --mReservator.mCountdown == 0) setAllMode(EnvSeBase::kOn);
  for (EnvSeBase* s = mHead; s != nullptr; s = s->mNext) s->exec();
}

}  // namespace TSSystem

namespace TSGame {

namespace {

constexpr const char* kBuilderFile = "src/plugProjectFaldrinU/TSEnvSeBuilder";
constexpr float kCellSize = 1000.0f;

}  // namespace

EnvSe_Perspective::EnvSe_Perspective(std::uint32_t soundId, float volume, const float position[3])
    : EnvSeBase(soundId, volume), mPosition{position[0], position[1], position[2]} {}

// Keeps the start-once rule of EnvSeBase::startSound but passes a position. The position is set on
// each call, not just at the start.
QAISound* EnvSe_Perspective::startSound() {
  if (mHandle == nullptr && TSSystem::SysIF::sInstance != nullptr) {
    TSSystem::SysIF::sInstance->startSound(mSoundId, &mHandle, mPosition, 0, 4);
  }
  // The sound follows the source (its own copy of the position is only
  // the start's).
  if (mHandle != nullptr) mHandle->mPosition = mPosition;
  return mHandle;
}

void EnvSe_Pan::onFrame(QAISound* sound) {
  sound->setPan(mPan, 0, 0);
  sound->setDolby(mSurround, 0, 0);
}

// Pan and surround move separately between 0 and 1 and reflect at the ends: pan 0.95 with speed
// 0.1 reaches 1.05, becomes 0.95 and turns to falling. One reflection is enough for speeds from 0
// to 1; a larger one could land outside the range.
void EnvSe_AutoPan::step() {
  if (mPanRising != 0) {
    mPan += mPanSpeed;
    if (mPan > 1.0f) {
      mPan = 2.0f - mPan;
      mPanRising = 0;
    }
  } else {
    mPan -= mPanSpeed;
    if (mPan < 0.0f) {
      mPan = -mPan;
      mPanRising = 1;
    }
  }
  if (mSurroundRising != 0) {
    mSurround += mSurroundSpeed;
    if (mSurround > 1.0f) {
      mSurround = 2.0f - mSurround;
      mSurroundRising = 0;
    }
  } else {
    mSurround -= mSurroundSpeed;
    if (mSurround < 0.0f) {
      mSurround = -mSurround;
      mSurroundRising = 1;
    }
  }
}

void EnvSe_AutoPan::onFrame(QAISound* sound) {
  step();
  sound->setPan(mPan, 0, 0);
  sound->setDolby(mSurround, 0, 0);
}

// The box is two corners, elements 0 to 2 and 3 to 5, in either order. Sorting per axis keeps the
// sizes in build from being negative.
Builder_EvnSe_Perspective::Builder_EvnSe_Perspective(const float box[6]) {
  for (int axis = 0; axis < 3; ++axis) {
    const float a = box[axis];
    const float b = box[axis + 3];
    mMin[axis] = a <= b ? a : b;
    mMax[axis] = a <= b ? b : a;
  }
}

Builder_EvnSe_Perspective::~Builder_EvnSe_Perspective() {
  while (mIds != nullptr) {
    IdNode* node = mIds;
    mIds = node->mNext;
    delete node;
  }
}

TSSystem::EnvSeBase* Builder_EvnSe_Perspective::newEnvSe(std::uint32_t soundId, float volume,
                                                         const float position[3]) {
  return new EnvSe_Perspective(soundId, volume, position);
}

// Keeps the order of calls, and an id added twice gets two turns. The first id also sets the
// cursor that build deals from.
void Builder_EvnSe_Perspective::appendId(std::uint32_t soundId) {
  auto* node = new IdNode();
  if (node == nullptr) return;
  node->mId = soundId;
  IdNode** tail = &mIds;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = node;
  if (mCursor == nullptr) mCursor = mIds;
}

// Lays one sound in the middle of each grid cell and gives it to the list. Ids are dealt in turn,
// and the cursor survives the call: with two ids and three cells the order is first, second,
// first, and the next build begins with the second.
void Builder_EvnSe_Perspective::build(float volume, TSSystem::EnvSeList* list) {
  TS_ASSERT(kBuilderFile, list != nullptr);
  if (list == nullptr) return;
  const float dx = mMax[0] - mMin[0];
  const float dz = mMax[2] - mMin[2];
  if (mExplicitCounts != 0) {
    TS_ASSERT(kBuilderFile, mCountX > 0 && mCountZ > 0);
  } else {
    // The fraction is cut off: 3500 by 2000 gives 3 by 2 cells. A side shorter than 1000 gives 0,
    // and nothing is built.
    mCountX = static_cast<std::int32_t>(dx / kCellSize);
    mCountZ = static_cast<std::int32_t>(dz / kCellSize);
  }
  if (mCountX < 1 || mCountZ < 1) return;
  for (std::int32_t i = 0; i < mCountX; ++i) {
    for (std::int32_t j = 0; j < mCountZ; ++j) {
      if (mCursor == nullptr) {
        Sys::panic(kBuilderFile, __LINE__, "リンクがありません");
        return;
      }
      const std::uint32_t id = mCursor->mId;
      mCursor = mCursor->mNext != nullptr ? mCursor->mNext : mIds;
      // Half a cell is added to reach the centre: from 0 to 3000 with three columns, x is 500,
      // 1500 and 2500. The height comes from mHeight, not from the box.
      const float position[3] = {mMin[0] + dx / static_cast<float>(mCountX) * (static_cast<float>(i) + 0.5f), mHeight,
                                 mMin[2] + dz / static_cast<float>(mCountZ) * (static_cast<float>(j) + 0.5f)};
      TSSystem::EnvSeBase* sound = newEnvSe(id, volume, position);
      TS_ASSERT(kBuilderFile, sound != nullptr);
      if (sound == nullptr) return;
      // Runs before append, so the hook sees a sound that is not linked yet.
      onNewEnvSe(sound);
      list->append(sound);
    }
  }
}

}  // namespace TSGame
