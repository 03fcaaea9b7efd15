// The position history ring: keeping, indexing and the nearest search.
#include "Game/PositionHistory.h"

#include "Game/GameSystem.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

// Keeps the latest positions of something that moves in a ring of fixed capacity, each with the
// frame it was stored on. alloc() must give the ring its entries before add() can store any; get()
// counts back from the newest, and findNearest() searches from the oldest on.
PositionHistory::~PositionHistory() { QKRHeap::freeFromAnyHeap(mEntries); }

// All fields describe an empty ring before n is looked at, so a count of 0 or a failed allocation
// leaves one that stores nothing.
void PositionHistory::alloc(int n) {
  QKRHeap::freeFromAnyHeap(mEntries);
  mEntries = nullptr;
  mCapacity = 0;
  mWriteIndex = 0;
  mCount = 0;
  if (n <= 0) return;
  void* memory = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(PositionHistoryEntry)) * static_cast<std::uint32_t>(n), 4,
                                nullptr);
  if (memory == nullptr) return;
  mEntries = static_cast<PositionHistoryEntry*>(memory);
  for (int i = 0; i < n; ++i) mEntries[i] = PositionHistoryEntry{Vector3f(0.0f, 0.0f, 0.0f), 0};
  mCapacity = n;
}

void PositionHistory::add(const Vector3f& position) {
  mLastOffered = position;
  if (mCapacity <= 0) return;
  // The first two positions are stored however close they are; later ones must lie at least
  // kMinStep from the newest.
  if (mCount >= 2) {
    const PositionHistoryEntry& newest = mEntries[(mWriteIndex - 1 + mCapacity) % mCapacity];
    const Vector3f d = position - newest.mPosition;
    const float sqr = d.sqrMagnitude();
    if (sqr == 0.0f || length(d) < kMinStep) return;
  }
  const std::int32_t frame = gameSystem != nullptr ? gameSystem->mFrameCounter : 0;
  mEntries[mWriteIndex] = PositionHistoryEntry{position, frame};
  mWriteIndex = (mWriteIndex + 1) % mCapacity;
  if (mCount != mCapacity) ++mCount;
  mLastFrame = frame;
}

PositionHistoryEntry* PositionHistory::get(int i) {
  if (i < 0 || i >= mCount) return nullptr;
  // With capacity 4 and mWriteIndex 1, i = 0 gives slot 0 and i = 2 gives slot 2.
  return &mEntries[(mWriteIndex - 1 - i + mCapacity) % mCapacity];
}

PositionHistoryEntry* PositionHistory::findNearest(const Vector3f& position, int afterFrame) {
  if (mCount < 2) return nullptr;
  PositionHistoryEntry* best = nullptr;
  float bestSqr = kNearestLimitSqr;
  int index = (mWriteIndex - mCount + mCapacity) % mCapacity;
  // Stops short of the newest entry. The strict comparison below keeps the older of two equally
  // near entries, and null comes back when none is within the limit.
  for (int n = 0; n < mCount - 1; ++n) {
    PositionHistoryEntry& entry = mEntries[index];
    index = (index + 1) % mCapacity;
    if (afterFrame != -1 && entry.mFrame <= afterFrame) continue;
    const float sqr = (position - entry.mPosition).sqrMagnitude();
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = &entry;
    }
  }
  return best;
}

}  // namespace Game
