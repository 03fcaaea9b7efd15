// File: TSM/Otakara.h
//
// The sound objects of treasures and equipment items: creature objects
// with the carry-music calls a pellet makes as its carrying starts,
// resumes, pauses and ends (the music itself belongs to the music
// director, so the calls are counted). `PelletOtakara` (kind 12) also
// keeps the marble number of a versus marble and the nest its carry
// music links to; `PelletItem` is kind 13. Game thread only.
#pragma once

#include <cstdint>

#include "TSM/ObjBase.h"

namespace Game {
class Onyon;
}

namespace TSM {

class Otakara : public CreatureObj {
 public:
  explicit Otakara(Game::Creature* creature) : CreatureObj(creature, 2) {}
  int getKind() const override { return kOtakara; }

  void startCarry() { ++mStarts; }
  void resumeCarry() { ++mResumes; }
  void pauseCarry() { ++mPauses; }
  void endCarry() { ++mEnds; }

  int mStarts = 0;
  int mResumes = 0;
  int mPauses = 0;
  int mEnds = 0;
};

class PelletOtakara : public Otakara {
 public:
  // versus: made in the versus mode (its carry music follows a nest).
  PelletOtakara(Game::Creature* creature, bool versus) : Otakara(creature), mVersus(versus) {}
  int getKind() const override { return kPelletOtakara; }
  void setNest(Game::Onyon* nest) { mNest = nest; }

  bool mVersus;
  // 0 for an ordinary treasure, 1 to 4 for the versus flower and marbles.
  int mMarbleNumber = 0;
  Game::Onyon* mNest = nullptr;
};

class PelletItem : public Otakara {
 public:
  explicit PelletItem(Game::Creature* creature) : Otakara(creature) {}
  int getKind() const override { return kPelletItem; }
};

}  // namespace TSM
