// File: Game/PositionHistory.h
//
// A ring of the recent positions of a moving creature, each stamped with
// the game system's frame counter. A new point is kept only when it lies at
// least 20 units from the newest kept one (the first two are always kept);
// the nearest older point to a position can be looked up, optionally only
// among points kept after a given frame. Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/Vector3.h"

namespace Game {

struct PositionHistoryEntry {
  Vector3f mPosition;
  std::int32_t mFrame;
};
static_assert(sizeof(PositionHistoryEntry) == 16);

class PositionHistory {
 public:
  // Points nearer than this to the newest kept one are not kept.
  static constexpr float kMinStep = 20.0f;
  // The nearest search only finds points within sqrt of this.
  static constexpr float kNearestLimitSqr = 1280000.0f;

  PositionHistory() = default;
  ~PositionHistory();
  PositionHistory(const PositionHistory&) = delete;
  PositionHistory& operator=(const PositionHistory&) = delete;

  // n zeroed entries on the current kit heap, nothing stored (none for
  // n <= 0 or a full heap).
  void alloc(int n);
  void add(const Vector3f& position);
  // The i-th newest stored entry (0 the newest); null outside the count.
  PositionHistoryEntry* get(int i);
  // The stored entry other than the newest that is nearest to position,
  // only among entries kept after afterFrame unless it is -1; null when
  // none lies within the limit.
  PositionHistoryEntry* findNearest(const Vector3f& position, int afterFrame);

  int getCount() const { return mCount; }
  int getCapacity() const { return mCapacity; }

  PositionHistoryEntry* mEntries = nullptr;
  int mWriteIndex = 0;
  int mCount = 0;
  int mCapacity = 0;
  std::int32_t mLastFrame = 0;
  Vector3f mLastOffered{0.0f, 0.0f, 0.0f};
};

}  // namespace Game
