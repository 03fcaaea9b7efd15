// The update manager of the running game section and its clients.
#include "Game/UpdateMgr.h"

#include "sysCommonU/SysPanic.h"

namespace Game {

UpdateMgr* updateMgr = nullptr;

void UpdateMgr::addClient(UpdateContext& context) {
  if (context.mSlot != -1) removeClient(context);
  int chosen = -1;
  int best = 10000;
  for (int i = 0; i < mSlotCount; ++i) {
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
  if (context.mSlot == -1) return;
  if (context.mSlot < 0 || context.mSlot >= mSlotCount) {
    Sys::panic("updateMgr", __LINE__, "mail to [%d-%d] %d\n", 0, mSlotCount, context.mSlot);
    return;
  }
  --mClientsPerSlot[context.mSlot];
  if (context.mCountedFlag == 1) --mFlaggedPerSlot[context.mSlot];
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
  return mSlot == mMgr->mPhase;
}

}  // namespace Game
