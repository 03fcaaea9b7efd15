// File: TSM/WorkItem.h
//
// The sound object of the items plant creatures work on (gates, barrels,
// bridges, rocks, floors, geysers): a creature object of kind 10 with the
// work-music calls a work item makes as its work starts, resumes after a
// quiet spell, pauses and ends. The calls are counted (the work music
// itself belongs to the music director). Game thread only.
#pragma once

#include <cstdint>

#include "TSM/ObjBase.h"

namespace TSM {

class WorkItem : public CreatureObj {
 public:
  explicit WorkItem(Game::Creature* creature) : CreatureObj(creature, 2) {}
  int getKind() const override { return kWorkItem; }

  void startWork() { ++mStarts; }
  void resumeWork() { ++mResumes; }
  void pauseWork() { ++mPauses; }
  void endWork() { ++mEnds; }

  int mStarts = 0;
  int mResumes = 0;
  int mPauses = 0;
  int mEnds = 0;
};

}  // namespace TSM
