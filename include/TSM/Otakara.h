// File: TSM/Otakara.h
//
// The sound objects of field items, treasures and event-driven objects
// that tell the music directors about an event: while an item is worked
// on or a treasure carried, its link sits in the actor list of the
// current scene's event director and, for treasures, of the treasure
// director, so the music reacts. In the two-player battle a carried
// treasure's link goes to the versus director of the side concerned
// instead. The carry state and target are the pellet code's: 0 not
// carried, 1 carried towards a target, 2 to 4 the states of the goal
// (2 and 3 pick the second and first captain's director, 4 the side of
// the target); a target's side is 0 or 1. Made by the items' constructors
// and destroyed with them. Game thread only.
#pragma once

#include <cstdint>

#include "TSM/Directors.h"
#include "TSM/ObjBase.h"

namespace Game {
class BaseItem;
}

namespace TSM {

// The event director's link.
class EventLink : public DirectorLink {
 public:
  explicit EventLink(void* owner) { mOwner = owner; }
  ~EventLink() override;
  ListDirectorActor* getActorList() override;
};

// The treasure director's link of a treasure (its end leaves it listed
// until the treasure unlinks it).
class OtakaraEventLink : public DirectorLink {
 public:
  explicit OtakaraEventLink(void* owner) { mOwner = owner; }
  ~OtakaraEventLink() override;
  ListDirectorActor* getActorList() override;
  void onEventEnd() override {}
  virtual bool is2PBattle() const { return false; }
};

class Otakara;

// The two-player battle's treasure link: once carried, the versus
// director chosen by the carry state and the target's side.
class OtakaraEventLink_2PBattle : public OtakaraEventLink {
 public:
  // The treasure's sound object (kind 11, 12 or 13; fatal otherwise).
  explicit OtakaraEventLink_2PBattle(Otakara* treasure);
  ~OtakaraEventLink_2PBattle() override;
  // The treasure director's list; only while not carried (fatal else).
  ListDirectorActor* getActorList() override;
  void onEventStart() override { link(); }
  void link() override;
  void unlink() override;
  void onEventEnd() override { unlink(); }
  bool is2PBattle() const override { return true; }

  // The versus director (3 to 6) for a carry state and target, -1 where
  // the state links nothing (fatal for a state or side out of range).
  static int chooseDirector(std::int32_t carryState, const Game::BaseItem* target, int targetSide);
  // Linking and unlinking are skipped in states 2 to 4, and in 1 without a
  // target.
  bool isSkipped() const;
  // Into the director's list (-1: nothing); out of whichever list holds
  // the link.
  void linkTo(int director);
  void unlinkFrom(int director);

  Otakara* mTreasure;
  // The versus director the link belongs to (-1: none); directors 3 and
  // 4 keep no list, so only this tells where it is.
  int mDirector = -1;
};

// A treasure's sound object: an event link and its treasure link.
class Otakara : public CreatureObj {
 public:
  explicit Otakara(Game::Creature* creature);
  ~Otakara() override;
  int getKind() const override { return kOtakara; }
  // The event link (skipped for a carried two-player treasure), then the
  // treasure link (a missing one is fatal).
  virtual void onEventStart();
  virtual void link();
  virtual void unlink();
  virtual void onEventEnd();
  bool skipsEventLink() const;
  // The treasure is gone (killed, or back in its pool): out of every
  // director, not carried, no target.
  void leaveDirectors();

  // What is carried, set by the treasure at its birth: 0 an ordinary
  // treasure, in the two-player battle 1 the card flower, 2 the red
  // marble, 3 the blue marble, 4 a yellow marble.
  std::int32_t mCarryState = 0;
  // The goal the carriers take it to and that goal's side (0 or 1).
  Game::BaseItem* mCarryTarget = nullptr;
  int mCarryTargetSide = 0;
  EventLink mEventLink;
  OtakaraEventLink* mTreasureLink = nullptr;
};

class PelletOtakara : public Otakara {
 public:
  PelletOtakara(Game::Creature* creature, bool twoPlayerBattle);
  ~PelletOtakara() override;
  int getKind() const override { return kPelletOtakara; }
  // The carriers' new goal (side 0 or 1). In the two-player battle a
  // change of target in state 4 moves the link to the other side's
  // director; no target in states 2 and 3 takes it out.
  void setCarryTarget(Game::BaseItem* target, int side);

};

class PelletItem : public Otakara {
 public:
  explicit PelletItem(Game::Creature* creature);
  ~PelletItem() override;
  int getKind() const override { return kPelletItem; }
};

// The object of event-driven pellets.
class EventBase : public CreatureObj {
 public:
  explicit EventBase(Game::Creature* creature) : CreatureObj(creature, 2) {}
  ~EventBase() override;
};

// The plant whose song joins the ground director while it sings.
class Tsuyukusa : public CreatureObj {
 public:
  explicit Tsuyukusa(Game::Creature* creature);
  ~Tsuyukusa() override;
  // Joins the ground director on, leaves it off (nothing without a sound
  // scene or where the scene has no ground director: caves, versus).
  void setInDirector(bool on);

  std::int32_t mInDirector = 0;
  DirectorLink mLink;
};

}  // namespace TSM
