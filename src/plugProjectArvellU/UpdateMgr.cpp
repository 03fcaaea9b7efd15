// The update manager's round-robin slots and its clients.
#include "Game/UpdateMgr.h"

#include "sysCommonU/SysPanic.h"

namespace Game {

// Spreads clients over a ring of slots so that a client's turn comes once per round. Contexts join
// through init, which puts them in the least filled slot, and leave through exit.
// UpdateMgr::update moves the current slot on by one, and updatable compares it with the context's
// own slot. The per-slot counts are right only if joins and leaves stay paired.
UpdateMgr* updateMgr = nullptr;

namespace {
constexpr const char* kFile = "updateMgr";
}  // namespace

namespace {
int* zeroedSlots(int count) {
  auto* slots = static_cast<int*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(int) * count), 4, nullptr));
  if (slots != nullptr) {
    for (int i = 0; i < count; ++i) slots[i] = 0;
  }
  return slots;
}
void freeSlots(int*& slots) {
  if (slots != nullptr) QKRHeap::freeFromAnyHeap(slots);
  slots = nullptr;
}
}  // namespace

UpdateMgr::~UpdateMgr() {
  freeSlots(mClientsPerSlot);
  freeSlots(mFlaggedPerSlot);
  if (updateMgr == this) updateMgr = nullptr;
}

void UpdateMgr::create(int slots) {
  freeSlots(mClientsPerSlot);
  freeSlots(mFlaggedPerSlot);
  mSlotCount = slots < 2 ? 1 : slots;
  mClientsPerSlot = zeroedSlots(mSlotCount);
  mFlaggedPerSlot = zeroedSlots(mSlotCount);
  // If either allocation fails both arrays go, and with no slots addClient leaves contexts at -1.
  if (mClientsPerSlot == nullptr || mFlaggedPerSlot == nullptr) {
    freeSlots(mClientsPerSlot);
    freeSlots(mFlaggedPerSlot);
    mSlotCount = 0;
  }
  mClientCount = 0;
  mCurrentSlot = 0;
}

int UpdateMgr::update() {
  const int next = mCurrentSlot + 1;
  mCurrentSlot = next < mSlotCount ? next : 0;
  // Returns the index before wrapping: leaving slot 3 of 4 returns 4 while the current slot
  // becomes 0.
  return next;
}

void UpdateMgr::addClient(UpdateContext& context) {
  if (context.mSlot != -1) removeClient(context);
  int chosen = -1;
  int best = kSlotLimit;
  for (int i = 0; i < mSlotCount; ++i) {
    // Strictly less, so ties go to the lowest index.
    if (mClientsPerSlot[i] < best) {
      best = mClientsPerSlot[i];
      chosen = i;
    }
  }
  if (chosen < 0) return;
  context.mSlot = chosen;
  ++mClientsPerSlot[chosen];
  if (context.mCountedFlag == 1) ++mFlaggedPerSlot[chosen];
  ++mClientCount;
}

void UpdateMgr::removeClient(UpdateContext& context) {
  const int slot = context.mSlot;
  if (slot == -1) return;
  if (slot < 0 || slot >= mSlotCount) {
    Sys::panic(kFile, __LINE__, "mail to [%d-%d] %d\n", 0, mSlotCount, slot);
    return;
  }
  --mClientsPerSlot[slot];
  // The flag must be the same as when the client was added, or this count drifts.
  if (context.mCountedFlag == 1) --mFlaggedPerSlot[slot];
  --mClientCount;
  context.mSlot = -1;
}

void UpdateContext::init(UpdateMgr* mgr) {
  mMgr = mgr;
  if (!mAlwaysUpdate && mgr != nullptr) mgr->addClient(*this);
}

void UpdateContext::exit() {
  if (mAlwaysUpdate) return;
  if (mMgr != nullptr) mMgr->removeClient(*this);
  mMgr = nullptr;
  mCountedFlag = 0;
}

bool UpdateContext::updatable() const {
  if (mAlwaysUpdate) return true;
  if (mMgr == nullptr) return false;
  // A context without a slot holds -1, which never equals the current slot.
  return mSlot == mMgr->mCurrentSlot;
}

}  // namespace Game
