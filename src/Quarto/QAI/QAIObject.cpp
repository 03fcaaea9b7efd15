// Sound holders: slot choice and stealing, stops, the hand-over of effects
// that outlive their holder, and the per-frame placement.
#include "Quarto/QAI/QAIObject.h"

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundId.h"
#include "musl_math.h"
#include "vesper/mtx/mtx.h"

namespace QAInter {
namespace {

constexpr std::uint8_t kNoSlot = 255;
constexpr std::uint32_t kOutlivesHolder = 0x8000;

std::uint8_t priorityOf(const QAISound* sound) {
  return sound->mInfo != nullptr ? sound->mInfo->priority() : 0;
}

std::uint8_t priorityOfId(std::uint32_t id) {
  const SoundInfo* info = soundInfoTable().find(id);
  return info != nullptr ? info->priority() : 0;
}

}  // namespace

// A null entry means a free slot, so the array is cleared before use. If the allocation fails the
// count drops to 0, and the slot loops and index checks then find nothing to touch.
ObjectBase::ObjectBase(const Vec* position, std::uint8_t slotCount, QKRHeap* heap)
    : mSlotCount(slotCount), mPosition(position) {
  if (slotCount != 0) {
    mSlots = static_cast<QAISound**>(QKRHeap::alloc(
        static_cast<std::uint32_t>(sizeof(QAISound*)) * slotCount, 4,
        heap != nullptr ? heap : QKRHeap::getCurrentHeap()));
    if (mSlots != nullptr) {
      for (std::uint8_t i = 0; i < slotCount; ++i) mSlots[i] = nullptr;
    } else {
      mSlotCount = 0;
    }
  }
}

// The derived part is already gone here, so the disable reached through dispose is the plain one
// that stops each sound. Object runs its own disable in its destructor, before this, to hand
// effects over while the slots still exist.
ObjectBase::~ObjectBase() { ObjectBase::dispose(); }

void ObjectBase::startSoundInto(QAISound** handleSlot, std::uint32_t id, std::uint32_t fade) {
  QAIBasic* system = QAIBasic::getCurrent();
  if (system == nullptr) return;
  QAISoundActor actor{nullptr, mPosition != nullptr ? &mPosition->x : nullptr, nullptr, 0, 0};
  system->startSoundById(id, handleSlot, &actor, fade, QAISound::kAllListeners);
}

void ObjectBase::startSoundAt(std::uint8_t index, std::uint32_t id, std::uint32_t fade) {
  if (index < mSlotCount) startSoundInto(&mSlots[index], id, fade);
}

// Tries the slot already playing this id, then a free one, then the lowest priority. Ids with
// soundBit11 set skip the first try, so they can play several times at once. Returns kNoSlot when
// the new sound ranks below all candidates.
std::uint8_t ObjectBase::chooseSlot(std::uint32_t id, bool skipReserved) {
  if (!soundBit11(id)) {
    const std::uint8_t same = findIndexById(id);
    if (same != kNoSlot) return same;
  }
  const std::uint8_t free = findFreeIndex();
  if (free != kNoSlot) return free;
  std::uint8_t lowest = kNoSlot;
  for (std::uint8_t i = 0; i < mSlotCount; ++i) {
    if (mSlots[i] == nullptr) continue;
    if (skipReserved && (mReservedSlots & (1u << (i & 31))) != 0) continue;
    // With <= the last of equals wins: priorities 3, 1, 1 pick index 2. A new sound of priority 1
    // may then take that slot, and one of priority 0 is turned away.
    if (lowest == kNoSlot || priorityOf(mSlots[i]) <= priorityOf(mSlots[lowest])) lowest = i;
  }
  if (lowest == kNoSlot || priorityOfId(id) < priorityOf(mSlots[lowest])) return kNoSlot;
  stopSlot(lowest, 0);
  return lowest;
}

QAISound* ObjectBase::startSound(std::uint32_t id, std::uint32_t fade) {
  const std::uint8_t index = chooseSlot(id, false);
  if (index == kNoSlot) return nullptr;
  startSoundAt(index, id, fade);
  return mSlots[index];
}

void ObjectBase::stopAll() {
  for (std::uint8_t i = 0; i < mSlotCount; ++i) stopSlot(i, 0);
}

void ObjectBase::stopById(std::uint32_t id, std::uint32_t fade) {
  const std::uint8_t index = findIndexById(id);
  if (index != kNoSlot) stopSlot(index, fade);
}

void ObjectBase::enable() { mActive = 1; }

void ObjectBase::disable() {
  stopAll();
  mActive = 0;
  mReservedSlots = 0;
}

// The sounds were started with addresses inside this array, so they are stopped before it is
// freed. A second call returns at once because mSlots is null.
void ObjectBase::dispose() {
  if (mSlots == nullptr) return;
  disable();
  QKRHeap::free(mSlots, nullptr);
  mSlots = nullptr;
  mSlotCount = 0;
}

QAISound** ObjectBase::findFreeSlot() {
  const std::uint8_t i = findFreeIndex();
  return i != kNoSlot ? &mSlots[i] : nullptr;
}

QAISound** ObjectBase::findSlotById(std::uint32_t id) {
  const std::uint8_t i = findIndexById(id);
  return i != kNoSlot ? &mSlots[i] : nullptr;
}

void ObjectBase::stopSlot(std::uint8_t index, std::uint32_t fade) {
  if (index < mSlotCount && mSlots[index] != nullptr) mSlots[index]->stop(fade);
}

std::uint8_t ObjectBase::findIndexById(std::uint32_t id) const {
  for (std::uint8_t i = 0; i < mSlotCount; ++i) {
    if (mSlots[i] != nullptr && mSlots[i]->mSoundId == id) return i;
  }
  return kNoSlot;
}

std::uint8_t ObjectBase::findFreeIndex() const {
  for (std::uint8_t i = 0; i < mSlotCount; ++i) {
    if (mSlots[i] == nullptr && (mReservedSlots & (1u << (i & 31))) == 0) return i;
  }
  return kNoSlot;
}

Object::Object(const Vec* position, std::uint8_t slotCount, QKRHeap* heap)
    : ObjectBase(position, slotCount, heap) {}

Object::~Object() { Object::disable(); }

QAISound* Object::startSound(std::uint32_t id, std::uint32_t fade) {
  // Both indices are taken before chooseSlot, which may stop a sound and so change what a later
  // search would find. An index that matches neither means a running sound was pushed out.
  const std::uint8_t same = soundBit11(id) ? kNoSlot : findIndexById(id);
  const std::uint8_t free = findFreeIndex();
  const std::uint8_t index = chooseSlot(id, true);
  if (index == kNoSlot) return nullptr;
  QAIBasic* system = QAIBasic::getCurrent();
  if (system == nullptr) return nullptr;
  QAISoundActor actor{this, mPosition != nullptr ? &mPosition->x : nullptr, nullptr, 0, 1};
  system->startSoundById(id, &mSlots[index], &actor, fade, QAISound::kAllListeners);
  QAISound* sound = mSlots[index];
  const bool stolen = index != same && index != free;
  // QAISe then takes pan and dolby from the holder hooks for this sound, in place of its own
  // calcPan and calcDolby.
  if (sound != nullptr && stolen) sound->mHolderDriven = 1;
  return sound;
}

// Effects flagged kOutlivesHolder move to a delayed-stop entry of the system and play on; other
// sounds stop at once, as do flagged ones when no entry can be had.
void Object::disable() {
  if (mSlots != nullptr) {
    QAIBasic* system = QAIBasic::getCurrent();
    QAIBasic::DelayedStop* entry = nullptr;
    bool entryTried = false;
    for (std::uint8_t i = 0; i < mSlotCount; ++i) {
      QAISound* sound = mSlots[i];
      if (sound == nullptr) continue;
      const bool outlives = soundKind(sound->mSoundId) == SoundKind::Effect &&
                            sound->mInfo != nullptr &&
                            (sound->mInfo->flags() & kOutlivesHolder) != 0;
      if (!outlives) {
        sound->stop(0);
        continue;
      }
      // One entry per disable: every such effect of this holder stays at
      // the same copied position; the entry's slot names the last of them.
      if (!entryTried && system != nullptr) {
        // Set before the result is known, so a failed request is not repeated for the next effect.
        entryTried = true;
        entry = system->addDelayedStop(AudioSettings::getDelayedStopFrames());
        if (entry != nullptr && mPosition != nullptr) {
          entry->position[0] = mPosition->x;
          entry->position[1] = mPosition->y;
          entry->position[2] = mPosition->z;
        }
      }
      if (entry == nullptr) {
        sound->stop(0);
        continue;
      }
      // Position and handle slot must both leave the holder's memory before the holder goes away.
      // Clearing mHolderDriven keeps later updates from asking the holder for pan and dolby, and
      // the old slot is emptied last so that the holder no longer reaches the sound.
      sound->mPosition = entry->position;
      sound->mHolderDriven = 0;
      sound->mHandleSlot = &entry->sound;
      entry->sound = sound;
      mSlots[i] = nullptr;
    }
  }
  mActive = 0;
  mReservedSlots = 0;
}

// The position relative to listener 0 is worked out once, at the first occupied slot, and copied
// to each sound that has listener positions. Without a listener or a position the values of an
// earlier frame stay in use. Pan and dolby likewise come from the first sound and stand for the
// whole holder.
void Object::process() {
  QAIBasic* system = QAIBasic::getCurrent();
  const QAIBasic::Listener* listener = system != nullptr ? system->getListener(0) : nullptr;
  bool first = true;
  for (std::uint8_t i = 0; i < mSlotCount; ++i) {
    QAISound* sound = mSlots[i];
    if (sound == nullptr) continue;
    if (first && mPosition != nullptr && listener != nullptr) {
      Vec rel{};
      vesper::mtx::mult_vec(listener->matrix, mPosition, &rel);
      mRelX = rel.x;
      mRelY = rel.y;
      mRelZ = rel.z;
      const float sq = rel.x * rel.x + rel.y * rel.y + rel.z * rel.z;
      mDistance = sq > 0.0f ? musl_sqrtf(sq) : 0.0f;
    }
    if (sound->mListenerPositions != nullptr) {
      QAIListenerPosition& p = sound->mListenerPositions[0];
      p.x = mRelX;
      p.y = mRelY;
      p.z = mRelZ;
      p.distance = mDistance;
    }
    if (first && mPosition != nullptr) {
      mPan = sound->calcPan();
      mDolby = sound->calcDolby();
    }
    first = false;
  }
}

}  // namespace QAInter
