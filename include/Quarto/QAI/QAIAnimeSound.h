// File: Quarto/QAI/QAIAnimeSound.h
//
// A sound holder driven by a model animation: each entry of the
// animation's sound table fires when the animation passes its frame,
// looping sounds run while the animation is inside their range, pitch and
// volume follow the playback speed, and loops and backwards playback are
// handled. The table is game data, big-endian, read in place. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIObject.h"

class QAIAnimeSound : public QAInter::Object {
 public:
  static constexpr std::uint32_t kEntrySize = 32;
  static constexpr std::uint32_t kHeaderSize = 8;

  QAIAnimeSound(const Vec* position, QKRHeap* heap, std::uint8_t slotCount);
  ~QAIAnimeSound() override;

  // Starts following a table of `size` bytes (null: none). Entries the
  // block does not hold are not read. Direction 1 plays forwards, −1
  // backwards.
  void setAnimation(const void* table, std::uint32_t size, std::int32_t direction,
                    float startFrame, float endFrame);
  void update(const Vec* position, float frame, float speed, std::uint32_t startFlags);
  void stopSlot(std::uint8_t index, std::uint32_t fade) override;

  virtual void startEntry(const Vec* position, float speed, std::uint32_t startFlags);
  virtual void startSoundInSlot(std::uint32_t id, QAISound** handleSlot, const Vec* position,
                                std::uint32_t startFlags);
  virtual void updateBySpeed(QAISound* sound, const std::uint8_t* entry, float speed);

  std::uint32_t findStartIndex(float frame) const;
  std::uint32_t findEndIndex(float frame) const;
  std::uint32_t getEntryCount() const { return mCount; }

  std::uint8_t* mSlotState = nullptr;
  const std::uint8_t** mSlotEntry = nullptr;
  std::int32_t mDirection = 1;
  std::uint32_t mStartIndex = 0;
  std::uint32_t mEndIndex = 0;
  std::int32_t mCurrentIndex = 0;
  std::int32_t mLoopCount = 0;
  float mLastFrame = -1.0f;
  float mSpeed = 1.0f;
  const std::uint8_t* mTable = nullptr;

 private:
  const std::uint8_t* entry(std::uint32_t i) const { return mTable + kHeaderSize + kEntrySize * i; }
  float startFrameOf(std::uint32_t i) const;
  void slotPass(const Vec* position, float x, bool moving, std::uint32_t startFlags);

  std::uint32_t mCount = 0;
};
