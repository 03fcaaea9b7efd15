// File: Game/CPlate.h
//
// A captain's formation plate: the numbered slots its following tuffs
// occupy (always slots 0 to used count - 1) and the geometry that lays
// them out on the ground behind the captain, an ellipse of half-axes W
// (across) and L (along the plate's axis) with one square of side 2b a
// follower. A slot's listener hears the slot's new index whenever the
// slot moves. The plate is also a container over its followers.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Container.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class Creature;
class Tuff;

struct SlotChangeListener {
  virtual ~SlotChangeListener() = default;
  virtual void inform(int newIndex) = 0;
};

class CPlate : public Container<Creature>, public QKRHeapObject {
 public:
  static constexpr int kGuaranteedSlots = 99;

  struct Parms : public Parameters {
    Parms();
    Parm<float> mHeadOffset;   // p000
    Parm<float> mLengthLimit;  // p001
    Parm<float> mSlotSize;     // p002
  };

  struct Slot {
    Vector3f mLocal{0.0f, 0.0f, 0.0f};
    Vector3f mOffset{0.0f, 0.0f, 0.0f};
    Tuff* mTuff = nullptr;
    SlotChangeListener* mListener = nullptr;
  };

  explicit CPlate(int capacity);
  ~CPlate() override;
  CPlate(const CPlate&) = delete;
  CPlate& operator=(const CPlate&) = delete;

  // The slot index, or -1: without mustGrant when more than 99 slots are
  // taken, and always when the plate is full.
  int requestSlot(Tuff* tuff, SlotChangeListener* listener, bool mustGrant);
  // The slot must hold the tuff (" sorry ...\n" otherwise); later slots
  // move down by one.
  void releaseSlot(Tuff* tuff, int index);
  void swapSlots(int i, int j);
  // Every slot empty without telling its follower: the followers went with
  // their floor while the plate's captain stays.
  void forgetFollowers();
  bool isValidSlot(int index) const { return index >= 0 && index < mUsedCount; }
  // Origin + the slot's offset ("invalid slot idx %d\n" for a bad index).
  Vector3f getSlotPosition(int index);
  // A follower's head grew to its current kind.
  void changeHead(Creature* creature);
  void narrow() { mNarrowCountdown = 10; }
  void tick() {
    if (mNarrowCountdown != 0) --mNarrowCountdown;
  }
  float getSlotSize() const { return mParms.mSlotSize() * (mNarrowCountdown == 0 ? 1.0f : 0.5f); }
  // Lays out n slot positions in the ellipse of shape x (0 widest, 1
  // narrowest).
  void setSlotNum(int n, float shape);
  void setPos(const Vector3f& position, float angle, const Vector3f& velocity, float factor);
  void setPosKeepAngle(const Vector3f& position, const Vector3f& velocity, float factor);
  // Placed along the angle without storing it: the slot pattern keeps its
  // rotation.
  void setPosKeepAngle(const Vector3f& position, float angle, const Vector3f& velocity, float factor);
  // Slots in the colour order from the tuff's colour, heads by kind k (-1:
  // the tuff's own kind first).
  void sortByColour(Tuff* tuff, int headKind);
  void sortByDistance(const Vector3f& point);

  // Container face: the occupied slots in slot order.
  void* getNext(void* position) override { return toPosition(fromPosition(position) + 1); }
  void* getStart() override { return toPosition(0); }
  void* getEnd() override { return toPosition(mUsedCount); }
  Creature* get(void* position) override;

  Parms mParms;
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  float mDepth = 10.0f;
  float mWidth = 10.0f;
  float mCentreDistance = 0.0f;
  int mPositionCount = 0;
  Slot* mSlots = nullptr;
  int mCapacity = 0;
  int mUsedCount = 0;
  Vector3f mCaptainPosition{0.0f, 0.0f, 0.0f};
  Vector3f mOrigin{0.0f, 0.0f, 0.0f};
  Vector3f mCaptainVelocity{0.0f, 0.0f, 0.0f};
  float mAngle = 0.0f;
  std::uint8_t mNarrowCountdown = 0;
  int mHeadCounts[3] = {};
  std::uint8_t mMoved = 1;

 private:
  static void* toPosition(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
  static int fromPosition(void* position) { return static_cast<int>(reinterpret_cast<std::intptr_t>(position)); }
  void place(const Vector3f& position, float angle, const Vector3f& velocity, float factor);
};

}  // namespace Game
