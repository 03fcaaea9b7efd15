// What the card screens ask of the system's card manager.
#pragma once

#include "qstl/game_hooks.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos {

// The system's card manager; null before the system has one.
inline Game::MemoryCard::Mgr* card() { return sys != nullptr ? sys->mCardMgr : nullptr; }

// Nothing queued and no card check under way (status 11), or no manager at all.
// The card works on its own thread in real time: in a harness run the
// question waits until it is done, so a screen moves on at the same frame
// in every run and a replay meets its presses where they were recorded.
inline bool cardIdle() {
  Game::MemoryCard::Mgr* mgr = card();
  if (mgr == nullptr) return true;
  const auto idle = [](void* m) {
    auto* cardMgr = static_cast<Game::MemoryCard::Mgr*>(m);
    return cardMgr->isQueueEmpty() && cardMgr->getStatus() != 11;
  };
  qstl::game_hooks::dvd_wait(idle, mgr, true);
  return idle(mgr);
}

// The last card status, 0 (ready) without a manager.
inline int cardStatus() { return card() != nullptr ? card()->getCardStatus() : 0; }

}  // namespace bos
