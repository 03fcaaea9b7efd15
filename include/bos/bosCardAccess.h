// What the card screens ask of the system's card manager.
#pragma once

#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos {

// The system's card manager; null before the system has one.
inline Game::MemoryCard::Mgr* card() { return sys != nullptr ? sys->mCardMgr : nullptr; }

// Nothing queued and no card check under way (status 11), or no manager at all.
inline bool cardIdle() {
  Game::MemoryCard::Mgr* mgr = card();
  return mgr == nullptr || (mgr->isQueueEmpty() && mgr->getStatus() != 11);
}

// The last card status, 0 (ready) without a manager.
inline int cardStatus() { return card() != nullptr ? card()->getCardStatus() : 0; }

}  // namespace bos
