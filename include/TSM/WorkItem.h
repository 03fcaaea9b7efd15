// File: TSM/WorkItem.h
//
// The sound object of the items plant creatures work on (gates, barrels,
// bridges, rocks, floors, geysers): a creature object of kind 10 whose
// event link puts the item into the event director's list while it is
// worked on, so the music reacts. The item starts the event when its
// work starts, unlinks it over a quiet spell and links it again when the
// work resumes, and ends it with the work. Game thread only.
#pragma once

#include "TSM/ObjBase.h"
#include "TSM/Otakara.h"

namespace TSM {

class WorkItem : public CreatureObj {
 public:
  explicit WorkItem(Game::Creature* creature) : CreatureObj(creature, 2), mEventLink(creature) {}
  ~WorkItem() override;
  int getKind() const override { return kWorkItem; }

  void onEventStart() { mEventLink.onEventStart(); }
  void link() { mEventLink.link(); }
  void unlink() { mEventLink.unlink(); }
  void onEventEnd() { mEventLink.onEventEnd(); }

  EventLink mEventLink;
};

}  // namespace TSM
