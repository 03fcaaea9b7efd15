// File: Game/UpdateMgr.h
//
// The update manager spreads periodic work of many objects over several
// ticks. Each client (`UpdateContext`, embedded in the object) is put into
// the least-filled of N round-robin slots when it joins; every tick one slot
// is current, and a client does its spread-out work only in its own slot's
// tick. The game section makes one program-wide manager with 3 slots; the
// game system advances it at the start of every tick. Null outside a game
// section. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class UpdateMgr;

struct UpdateContext {
  // Stores the manager and, unless the client always updates, joins it.
  void init(UpdateMgr* mgr);
  // Leaves the manager (unless the client always updates).
  void exit();
  // Always when alwaysUpdate; never without a manager; otherwise exactly in
  // the tick of the client's slot.
  bool updatable() const;

  UpdateMgr* mMgr = nullptr;
  int mSlot = -1;
  std::uint8_t mCountedFlag = 0;
  bool mAlwaysUpdate = false;
};

class UpdateMgr : public QKRHeapObject {
 public:
  // Clients per slot beyond which a slot is never chosen.
  static constexpr int kSlotLimit = 10000;

  UpdateMgr() = default;
  explicit UpdateMgr(int slots) { create(slots); }
  ~UpdateMgr();

  // At least one slot (fewer than 2 asked give 1); both per-slot arrays
  // come from the current heap, zeroed.
  void create(int slots);
  // Advances the current slot; returns the incremented value before the
  // wrap (slotCount on the tick that wraps to 0).
  int update();
  // Joins the context to the least-filled slot (first lowest); a context
  // already in a slot leaves it first. When every slot is at the limit the
  // context stays out.
  void addClient(UpdateContext& context);
  // Leaves its slot; a slot outside the manager stops the game.
  void removeClient(UpdateContext& context);

  int mSlotCount = 0;
  int mClientCount = 0;
  int* mClientsPerSlot = nullptr;
  int* mFlaggedPerSlot = nullptr;
  int mCurrentSlot = 0;
};

extern UpdateMgr* updateMgr;

}  // namespace Game
