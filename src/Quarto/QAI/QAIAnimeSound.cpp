// Animation-driven sounds: firing table entries as the frame passes them,
// range checks for the sounds they started, loops and backwards playback.
#include "Quarto/QAI/QAIAnimeSound.h"

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISound.h"
#include "support/QSUBytes.h"

namespace {

// An id with either bit set is exempt from the frame range test in slotPass() and may take over
// the slot it already plays in.
constexpr std::uint32_t kHeld = 0xC00;

// Table entries are big-endian and read by offset. Past the words here, byte 20 is the volume, 21
// the signed effect of speed on pitch, 22 a loop number, 23 the pan and 24 the signed effect of
// speed on volume.
std::uint32_t entryId(const std::uint8_t* e) { return qsu::be32(e); }
float entryStart(const std::uint8_t* e) { return qsu::beF32(e + 4); }
float entryEnd(const std::uint8_t* e) { return qsu::beF32(e + 8); }
float entryPitch(const std::uint8_t* e) { return qsu::beF32(e + 12); }
std::uint32_t entryFlags(const std::uint8_t* e) { return qsu::be32(e + 16); }
std::int8_t signedByte(const std::uint8_t* e, int at) { return static_cast<std::int8_t>(e[at]); }

}  // namespace

QAIAnimeSound::QAIAnimeSound(const Vec* position, QKRHeap* heap, std::uint8_t slotCount)
    : QAInter::Object(position, slotCount, heap) {
  QKRHeap* from = heap != nullptr ? heap : QKRHeap::getCurrentHeap();
  if (mSlotCount != 0) {
    mSlotState = static_cast<std::uint8_t*>(QKRHeap::alloc(mSlotCount, 4, from));
    mSlotEntry = static_cast<const std::uint8_t**>(QKRHeap::alloc(
        static_cast<std::uint32_t>(sizeof(std::uint8_t*)) * mSlotCount, 4, from));
    // One array alone is of no use: with a count of 0 the slot loops touch neither, and the
    // destructor frees the one that was allocated.
    if (mSlotState == nullptr || mSlotEntry == nullptr) {
      mSlotCount = 0;  // no per-slot records: the holder drives no slot
    } else {
      for (std::uint8_t i = 0; i < mSlotCount; ++i) {
        mSlotState[i] = 0;
        mSlotEntry[i] = nullptr;
      }
    }
  }
}

QAIAnimeSound::~QAIAnimeSound() {
  Object::disable();
  if (mSlotState != nullptr) QKRHeap::free(mSlotState, nullptr);
  if (mSlotEntry != nullptr) QKRHeap::free(mSlotEntry, nullptr);
  mSlotState = nullptr;
  mSlotEntry = nullptr;
}

float QAIAnimeSound::startFrameOf(std::uint32_t i) const { return entryStart(entry(i)); }

// First entry at or after the frame, or mCount if there is none. With starts 0, 10 and 20, frame
// 10 gives 1. Like findEndIndex(), it needs the starts in ascending order.
std::uint32_t QAIAnimeSound::findStartIndex(float frame) const {
  for (std::uint32_t i = 0; i < mCount; ++i) {
    if (startFrameOf(i) >= frame) return i;
  }
  return mCount;
}

// One past the last entry that starts by the frame: with starts 0, 10 and 20, frame 10 gives 2. If
// even the first starts later, the whole table counts.
std::uint32_t QAIAnimeSound::findEndIndex(float frame) const {
  for (std::uint32_t i = 0; i < mCount; ++i) {
    if (startFrameOf(i) > frame) return i == 0 ? mCount : i;
  }
  return mCount;
}

void QAIAnimeSound::setAnimation(const void* table, std::uint32_t size, std::int32_t direction,
                                 float startFrame, float endFrame) {
  mTable = nullptr;
  mCount = 0;
  if (table != nullptr && size >= kHeaderSize) {
    mTable = static_cast<const std::uint8_t*>(table);
    const std::uint32_t count = qsu::be16(mTable);
    const std::uint32_t held = (size - kHeaderSize) / kEntrySize;
    // The header's count is cut to the entries that the given size can hold.
    mCount = count < held ? count : held;
  }
  mDirection = direction;
  if (mTable != nullptr) {
    mStartIndex = findStartIndex(startFrame);
    mEndIndex = findEndIndex(endFrame);
    if (direction == 1) {
      mCurrentIndex = 0;
      mLastFrame = 0.0f;
      mLoopCount = 0;
    } else {
      mCurrentIndex = static_cast<std::int32_t>(mCount) - 1;
      // A negative frame marks playback as not begun; update() puts its first frame there, so that
      // frame is not taken for a loop.
      mLastFrame = -1.0f;
      mLoopCount = -1;
    }
  }
  for (std::uint8_t i = 0; i < mSlotCount; ++i) {
    QAISound* sound = mSlots[i];
    if (sound == nullptr) {
      mSlotState[i] = 0;
      mSlotEntry[i] = nullptr;
      continue;
    }
    const std::uint8_t* e = mSlotEntry[i];
    // Flag 0x4 ends a sound with its animation, as does an id outside kHeld still in state 1.
    // Others go to state 2, which slotPass() passes over, so they play on without frame control.
    if ((e != nullptr && (entryFlags(e) & 0x4) != 0) ||
        ((sound->mSoundId & kHeld) == 0 && mSlotState[i] == 1)) {
      stopSlot(i, 0);
    } else {
      mSlotState[i] = 2;
    }
  }
}

void QAIAnimeSound::stopSlot(std::uint8_t index, std::uint32_t fade) {
  if (index < mSlotCount) {
    mSlotState[index] = 0;
    mSlotEntry[index] = nullptr;
  }
  Object::stopSlot(index, fade);
}

void QAIAnimeSound::startSoundInSlot(std::uint32_t id, QAISound** handleSlot, const Vec* position,
                                     std::uint32_t) {
  QAIBasic* system = QAIBasic::getCurrent();
  if (system == nullptr) return;
  QAISoundActor actor{this, position != nullptr ? &position->x : nullptr, nullptr, 0, 1};
  system->startSoundById(id, handleSlot, &actor, 0, QAISound::kAllListeners);
  if (*handleSlot != nullptr) (*handleSlot)->mHolderDriven = 1;
}

void QAIAnimeSound::updateBySpeed(QAISound* sound, const std::uint8_t* e, float speed) {
  const std::int8_t f21 = signedByte(e, 21);
  const std::int8_t f24 = signedByte(e, 24);
  // At speed 2, a byte 21 of 16 raises the pitch by 16 * 0.03125 = 0.5, and a byte 24 of 10 raises
  // the volume by 20, held to 0 to 127. At speed 1 the entry's own values apply.
  const float pitch = f21 != 0 ? entryPitch(e) + (speed - 1.0f) * f21 * 0.03125f : entryPitch(e);
  std::int32_t volume = e[20];
  if (f24 != 0) volume += static_cast<std::int32_t>((speed - 1.0f) * 2.0f * f24);
  volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
  sound->setPitch(pitch, 0, 5);
  sound->setVolumeU7(static_cast<std::uint8_t>(volume), 0, 5);
}

// Fires the current entry if a slot and its flags allow, and steps the index by mDirection in
// every case. The loops in update() rely on that step to end.
void QAIAnimeSound::startEntry(const Vec* position, float speed, std::uint32_t startFlags) {
  if (mTable == nullptr || mCurrentIndex < 0 ||
      static_cast<std::uint32_t>(mCurrentIndex) >= mCount) {
    mCurrentIndex += mDirection;
    return;
  }
  const std::uint8_t* e = entry(static_cast<std::uint32_t>(mCurrentIndex));
  const std::uint32_t id = entryId(e);
  std::uint8_t slot = 255;
  for (std::uint8_t i = 0; i < mSlotCount && slot == 255; ++i) {
    if (mSlotState[i] == 0) {
      if ((mReservedSlots & (1u << (i & 31))) == 0) slot = i;
      continue;
    }
    // The slot was in use but its handle is now empty, so the sound is over and the slot is free
    // again.
    if (mSlots[i] == nullptr) {
      mSlotState[i] = 0;
      mSlotEntry[i] = nullptr;
      slot = i;
    } else if (mSlots[i]->mSoundId == id) {
      if ((id & kHeld) != 0) slot = i;
      else break;  // the same sound still plays: not fired twice
    }
  }
  const std::uint32_t flags = entryFlags(e);
  bool fire = slot != 255;
  // Flag 0x8 ties an entry to one loop, the one whose number is in byte 22.
  if (fire && (flags & 0x8) != 0 && e[22] != mLoopCount) fire = false;
  if (fire) {
    // Flag 0x1 bars an entry from backwards playback, 0x2 from forwards.
    if (mDirection == -1) fire = (flags & 0x1) == 0;
    else if (mDirection == 1) fire = (flags & 0x2) == 0;
    else fire = false;
  }
  if (fire) {
    startSoundInSlot(id, &mSlots[slot], position, startFlags);
    if (QAISound* sound = mSlots[slot]) {
      mSlotEntry[slot] = e;
      mSlotState[slot] = 1;
      sound->setVolume(static_cast<float>(e[20]) / 127.0f, 0, 5);
      sound->setPitch(entryPitch(e) + (speed - 1.0f) * signedByte(e, 21) * 0.03125f, 0, 5);
      sound->setPan(static_cast<float>(e[23]) / 127.0f, 0, 5);
    }
  }
  mCurrentIndex += mDirection;
}

void QAIAnimeSound::slotPass(const Vec* position, float x, bool moving, std::uint32_t startFlags) {
  const bool forwards = mDirection == 1;
  for (std::uint8_t i = 0; i < mSlotCount; ++i) {
    if (mSlotState[i] != 1 || mSlotEntry[i] == nullptr) continue;
    const std::uint8_t* e = mSlotEntry[i];
    const std::uint32_t id = entryId(e);
    if ((id & kHeld) != 0) {
      if (mSlots[i] == nullptr) {
        mSlotState[i] = 0;
        mSlotEntry[i] = nullptr;
        continue;
      }
    } else if (moving || (entryFlags(e) & 0x20) == 0) {
      const float l = entryStart(e);
      const float m = entryEnd(e);
      // Equal ends mean no limit. Forwards, 10 to 20 holds from 10 up to but not including 20,
      // while 50 to 5 wraps round the loop: above 50 or below 5. Backwards mirrors this, so 20 to
      // 10 holds from 20 down to just above 10.
      const bool inside = forwards ? (l == m || (l < m && l <= x && x < m) ||
                                      (l > m && (x > l || x < m)))
                                   : (l == m || (l > m && m < x && x <= l) ||
                                      (l < m && (x < l || x > m)));
      if (inside) {
        startSoundInSlot(id, &mSlots[i], position, startFlags);
      } else {
        stopSlot(i, 0);
      }
      if (mSlots[i] == nullptr) continue;
    }
    if (mSlots[i] != nullptr) {
      updateBySpeed(mSlots[i], e, mSpeed);
      // Flag 0x10 stops the sound at the entry's end frame even for ids in kHeld, which skipped
      // the range test above.
      if ((entryFlags(e) & 0x10) != 0 && (forwards ? x >= entryEnd(e) : x <= entryEnd(e))) {
        stopSlot(i, 0);
      }
    }
  }
}

void QAIAnimeSound::update(const Vec* position, float x, float speed, std::uint32_t startFlags) {
  if (mTable == nullptr) return;
  if (mLastFrame < 0.0f) mLastFrame = x;
  mSpeed = speed;
  const bool moving = !(speed == 0.0f);
  if (mDirection == 1) {
    // A frame behind the last one means the animation has looped, say from 58 to 2. Entries left
    // before mEndIndex fire first, then the index returns to mStartIndex.
    if (x < mLastFrame) {
      while (mCurrentIndex < static_cast<std::int32_t>(mEndIndex)) startEntry(position, speed, startFlags);
      mCurrentIndex = static_cast<std::int32_t>(mStartIndex);
      mLastFrame = x;
      // Stops at 256, which no byte 22 can equal, so the count does not wrap back to an early
      // loop.
      if (mLoopCount <= 255) ++mLoopCount;
    }
    // Runs before new entries fire, so a sound started below meets its first range test at the
    // next update.
    slotPass(position, x, moving, startFlags);
    while (mCurrentIndex < static_cast<std::int32_t>(mCount) &&
           x >= startFrameOf(static_cast<std::uint32_t>(mCurrentIndex))) {
      startEntry(position, speed, startFlags);
    }
  } else if (mDirection == -1) {
    if (x > mLastFrame) {
      // startFrameOf() reads the table, so mStartIndex is checked against mCount first; the two
      // are equal when no entry starts late enough.
      while (mCurrentIndex >= static_cast<std::int32_t>(mStartIndex) && mCurrentIndex != -1 &&
             mStartIndex < mCount && mLastFrame != startFrameOf(mStartIndex)) {
        startEntry(position, speed, startFlags);
      }
      mCurrentIndex = static_cast<std::int32_t>(mEndIndex) - 1;
      mLastFrame = x;
      if (mLoopCount <= 255) ++mLoopCount;
    }
    slotPass(position, x, moving, startFlags);
    while (mCurrentIndex >= 0 && mCurrentIndex < static_cast<std::int32_t>(mCount) &&
           x <= startFrameOf(static_cast<std::uint32_t>(mCurrentIndex))) {
      startEntry(position, speed, startFlags);
    }
  }
  mLastFrame = x;
}
