// File: Quarto/QAI/QAIObject.h
//
// Sound holders: the sound side of one game object, a fixed number of
// handle slots its sounds play in, its world position, and starts into a
// free slot (or a stolen one) and stops by slot, by id or all at once.
// `Object` also places every sound of the object at the same listener-
// relative position once per frame, with one pan and one dolby value.
// Holders start their sounds through the current audio system, always for
// all listeners. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/mtx/types.h"

class QAISound;

namespace QAInter {

class ObjectBase : public QKRDisposer {
 public:
  // `slotCount` empty slots from `heap`, or the current heap when null.
  ObjectBase(const Vec* position, std::uint8_t slotCount, QKRHeap* heap);
  ~ObjectBase() override;

  virtual void startSoundInto(QAISound** handleSlot, std::uint32_t id, std::uint32_t fade);
  virtual void startSoundAt(std::uint8_t index, std::uint32_t id, std::uint32_t fade);
  // Null when no slot could be had or the sound did not start.
  virtual QAISound* startSound(std::uint32_t id, std::uint32_t fade);
  virtual void stopAll();
  virtual void stopById(std::uint32_t id, std::uint32_t fade);
  virtual void enable();
  virtual void disable();
  virtual void dispose();
  virtual QAISound** findFreeSlot();
  virtual QAISound** findSlotById(std::uint32_t id);
  virtual void stopSlot(std::uint8_t index, std::uint32_t fade);

  // Slot indices, 255 when there is none.
  std::uint8_t findIndexById(std::uint32_t id) const;
  std::uint8_t findFreeIndex() const;

  std::uint8_t mActive = 1;
  std::uint8_t mSlotCount = 0;
  QAISound** mSlots = nullptr;
  std::uint32_t mReservedSlots = 0;
  const Vec* mPosition = nullptr;

 protected:
  // The slot to start `id` in: the one already holding it (bit 11 clear),
  // else a free one, else the lowest-priority occupied one (the later on a
  // tie; reserved ones skipped when asked), which is stopped first. 255
  // when none may be had.
  std::uint8_t chooseSlot(std::uint32_t id, bool skipReserved);
};

class Object : public ObjectBase {
 public:
  Object(const Vec* position, std::uint8_t slotCount, QKRHeap* heap);
  ~Object() override;

  QAISound* startSound(std::uint32_t id, std::uint32_t fade) override;
  // Effects flagged to outlive their holder go on at its last position for
  // the delayed-stop frames; every other sound stops at once.
  void disable() override;
  // The per-frame placement from the audio system's first listener.
  virtual void process();

  float mRelX = 0.0f, mRelY = 0.0f, mRelZ = 0.0f;
  float mDistance = 0.0f;
  float mPan = 0.5f;
  float mDolby = 0.0f;
};

}  // namespace QAInter
