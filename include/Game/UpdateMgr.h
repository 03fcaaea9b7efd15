// File: Game/UpdateMgr.h
//
// The update manager spreads the work of many objects over several frames:
// each frame its phase advances by one, wrapping at its slot count, and a
// client (`UpdateContext`, embedded in the object) whose slot equals the
// phase does its full update. Clients join the slot with the fewest clients.
// The game system advances it at the start of every frame. Null outside a
// game section. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class UpdateMgr;

struct UpdateContext {
  // Joins the manager (unless always-update).
  void init(UpdateMgr* mgr);
  // Leaves the manager (unless always-update).
  void exit();
  // Always-update, or in the manager's current slot.
  bool updatable() const;

  UpdateMgr* mMgr = nullptr;
  int mSlot = -1;
  std::uint8_t mCountedFlag = 0;
  bool mAlwaysUpdate = false;
};

class UpdateMgr : public QKRHeapObject {
 public:
  static constexpr int kMaxSlots = 16;

  explicit UpdateMgr(int slotCount = 1)
      : mSlotCount(slotCount < 1 ? 1 : (slotCount > kMaxSlots ? kMaxSlots : slotCount)) {}

  void update() {
    if (++mPhase >= mSlotCount) mPhase = 0;
  }
  void addClient(UpdateContext& context);
  void removeClient(UpdateContext& context);

  int mPhase = 0;
  int mSlotCount;
  int mClientCount = 0;
  int mClientsPerSlot[kMaxSlots] = {};
  int mFlaggedPerSlot[kMaxSlots] = {};
};

extern UpdateMgr* updateMgr;

}  // namespace Game
