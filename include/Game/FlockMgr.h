// File: Game/FlockMgr.h
//
// Crowds of small things held by one field item (a patch of weeds or
// pebbles, a swarm of insects): not creatures, but light members in a
// fixed array (`TFlock`: a position, a model matrix and a model index).
// `BaseFlockMgr` is the crowd's face: the worker places the plant
// creatures share, the crowd's bounding sphere and which viewports see it,
// the member nearest to a point, a hit on one member by index, and the
// draw of every member with one material set-up per model material.
// `TFlockMgr<T>` keeps the members of one kind. Index checks stop the game
// with "T2Assert". Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Container.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Vector3.h"

class Q3DModelData;
class Viewport;

namespace Game {

// A member: its position is the base.
struct TFlock : public Vector3f {
  TFlock() : Vector3f(0.0f, 0.0f, 0.0f) {}
  virtual ~TFlock() = default;
  virtual void makeMatrix() = 0;
  virtual bool isAlive() { return true; }
  virtual bool isWeed() { return false; }
  virtual int getFlockAttribute() { return 0; }
  virtual float getRadius() { return 0.0f; }
  // True when the hit destroys the member (any hit does by default).
  virtual bool damaged(float) { return true; }
  virtual void onAlloc() {}

  Matrix34 mMatrix;
  std::uint8_t mModelIndex = 0;
};

class BaseFlockMgr : public QKRHeapObject {
 public:
  static constexpr int kViewports = 4;
  // The start distance of the nearest-member search: a member this far or
  // farther is never found.
  static constexpr float kNearestStart = 12800.0f;

  BaseFlockMgr();
  virtual ~BaseFlockMgr() = default;
  BaseFlockMgr(const BaseFlockMgr&) = delete;
  BaseFlockMgr& operator=(const BaseFlockMgr&) = delete;

  virtual int getMaxObjects() = 0;
  virtual int getNumObjects() = 0;
  virtual bool isActive(int index) = 0;
  // Unchecked.
  virtual TFlock* getFlock(int index) = 0;
  // Frees the slot holding the member; a member not in the array changes
  // nothing.
  virtual void killFlock(TFlock* flock) = 0;
  virtual void updateFlocks() {}
  virtual void refreshBoundSphere() {}
  // Every live member of each model, the model's materials set up once.
  virtual void drawFlock(Viewport* viewport, Q3DModelData** models, int modelCount);
  virtual bool isWeed(int index);
  virtual int getFlockAttribute(int index);

  // Once a frame from the owning item: the bounding sphere, the viewports
  // that see it, then the kind's own update.
  void update();
  // The nearest live member (ties keep the lower index), -1 when none.
  int getNearestFlock(const Vector3f& position);
  // 2 no member in the slot, 0 it survived, 1 destroyed and freed.
  int attackFlock(int index, float damage);
  // The member of a slot, after the range check.
  TFlock* getFlockChecked(int index);
  // Whether a plant creature may take one more worker place.
  bool hasWorkerRoom() const { return mWorkerLimit == -1 || mWorkers < mWorkerLimit; }

  // -1 for no limit.
  int mWorkerLimit = -1;
  int mWorkers = 0;
  Sys::Sphere mBoundSphere;
  // Which viewports see the bounding sphere, for the simulation: with the
  // side planes of the viewport's own layout aspect (4:3 for one full
  // view), never widened by the window, so that every window runs the
  // same flight.
  bool mVisible[kViewports] = {true, true, false, false};
  // The same with the camera's own planes (widened by a wide window), for
  // the drawing.
  bool mDrawVisible[kViewports] = {true, true, false, false};

 private:
  bool inRange(int index) { return index >= 0 && index < getMaxObjects(); }
};

// The most members a patch or swarm that a generator record sizes is
// given; a count from the file beyond it is cut to it (below 0: none).
constexpr int kMaxRecordMembers = 100;
inline int boundRecordMembers(int count) {
  return count < 0 ? 0 : (count > kMaxRecordMembers ? kMaxRecordMembers : count);
}

// The members of one kind in a fixed array with a free flag per slot and
// the count in use; as a container it walks the slots in use in index
// order.
template <typename T>
class TFlockMgr : public BaseFlockMgr, public Container<T> {
 public:
  // The members live on the current kit heap.
  explicit TFlockMgr(int capacity) {
    if (capacity <= 0 || static_cast<std::uint64_t>(capacity) * sizeof(T) > 0x7FFFFFFFu) return;
    void* objects = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T) * static_cast<std::size_t>(capacity)), 4, nullptr);
    void* flags = QKRHeap::alloc(static_cast<std::uint32_t>(capacity), 1, nullptr);
    if (objects == nullptr || flags == nullptr) {
      QKRHeap::freeFromAnyHeap(objects);
      QKRHeap::freeFromAnyHeap(flags);
      return;
    }
    mArray = static_cast<T*>(objects);
    mFree = static_cast<std::uint8_t*>(flags);
    mMax = capacity;
    for (int i = 0; i < mMax; ++i) {
      new (&mArray[i]) T();
      mFree[i] = 1;
      mArray[i].onAlloc();
    }
  }
  ~TFlockMgr() override {
    for (int i = 0; i < mMax; ++i) mArray[i].~T();
    QKRHeap::freeFromAnyHeap(mArray);
    QKRHeap::freeFromAnyHeap(mFree);
  }

  int getMaxObjects() override { return mMax; }
  int getNumObjects() override { return mCount; }
  bool isActive(int index) override { return index >= 0 && index < mMax && mFree[index] == 0; }
  TFlock* getFlock(int index) override { return &mArray[index]; }
  void killFlock(TFlock* flock) override {
    for (int i = 0; i < mMax; ++i) {
      if (static_cast<TFlock*>(&mArray[i]) != flock) continue;
      if (mFree[i] == 0) {
        mFree[i] = 1;
        --mCount;
        if (i < mFirstFree) mFirstFree = i;
      }
      return;
    }
  }
  // The first free slot, now in use; null when every slot is used. The
  // slots below mFirstFree are all in use, so filling a patch is linear.
  T* birthFlock() {
    for (int i = mFirstFree; i < mMax; ++i) {
      if (mFree[i] == 0) continue;
      mFree[i] = 0;
      ++mCount;
      mFirstFree = i + 1;
      return &mArray[i];
    }
    mFirstFree = mMax;
    return nullptr;
  }
  T* getMember(int index) { return &mArray[index]; }

  void* getNext(void* position) override { return toPosition(nextUsed(fromPosition(position) + 1)); }
  void* getStart() override { return toPosition(nextUsed(0)); }
  void* getEnd() override { return toPosition(mMax); }
  T* get(void* position) override { return &mArray[fromPosition(position)]; }
  T* getAt(int index) override { return index >= 0 && index < mMax ? &mArray[index] : nullptr; }
  int getCapacity() override { return mMax; }

  T* mArray = nullptr;
  std::uint8_t* mFree = nullptr;
  int mMax = 0;
  int mCount = 0;
  int mFirstFree = 0;

 private:
  int nextUsed(int from) const {
    int i = from;
    while (i < mMax && mFree[i] != 0) ++i;
    return i;
  }
  static void* toPosition(std::intptr_t index) { return reinterpret_cast<void*>(index); }
  static int fromPosition(void* position) { return static_cast<int>(reinterpret_cast<std::intptr_t>(position)); }
};

}  // namespace Game
