// The item, treasure and event sound objects and their director links.
#include "TSM/Otakara.h"

#include "TSM/DirectorMgr.h"
#include "TSM/WorkItem.h"
#include "TSSystem/TSCommon.h"
#include "sysCommonU/SysPanic.h"

namespace TSM {

namespace {
// Links treasures, items and plants to the music directors that follow them. An Otakara has two
// links: mEventLink for the event director and mTreasureLink for the treasure director, or for a
// versus director while it is carried in a two-player battle. The four event methods pass each
// call to both links, but leave the event link alone during such a carry. The versus link picks
// its director from the carry state, target and side stored in the treasure, so those fields must
// be right before link or unlink is called.
constexpr const char* kFile = "src/TSM/TSMOtakara";
}  // namespace

EventLink::~EventLink() = default;

ListDirectorActor* EventLink::getActorList() { return TSM::getActorList(getEventDirector()); }

OtakaraEventLink::~OtakaraEventLink() = default;

ListDirectorActor* OtakaraEventLink::getActorList() { return TSM::getActorList(getTreasureDirector()); }

OtakaraEventLink_2PBattle::OtakaraEventLink_2PBattle(Otakara* treasure) : OtakaraEventLink(treasure), mTreasure(treasure) {
  const int kind = treasure != nullptr ? treasure->getKind() : -1;
  TS_ASSERT(kFile, kind == Creature::kOtakara || kind == Creature::kPelletOtakara || kind == Creature::kPelletItem);
}

OtakaraEventLink_2PBattle::~OtakaraEventLink_2PBattle() = default;

ListDirectorActor* OtakaraEventLink_2PBattle::getActorList() {
  // Valid only for a treasure that is not carried; link and unlink send carried ones through
  // linkTo and unlinkFrom instead.
  TS_ASSERT(kFile, mTreasure->mCarryState == 0);
  return TSM::getActorList(getTreasureDirector());
}

// Gives the versus director's number, or -1 for none, which linkTo and unlinkFrom ignore. State 2
// gives 4 and state 3 gives 3 whatever the side; state 4 gives 3 for side 1 and 4 for side 0;
// state 1 gives 5 for side 1 and 6 for side 0.
int OtakaraEventLink_2PBattle::chooseDirector(std::int32_t carryState, const Game::BaseItem* target,
                                              int targetSide) {
  if (carryState == 2) return 4;
  if (carryState == 3) return 3;
  if (carryState != 1 && carryState != 4) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  // Tested before the side, so a carry without a target does not need a valid side.
  if (carryState == 1 && target == nullptr) return -1;
  if (targetSide != 0 && targetSide != 1) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  if (carryState == 4) return targetSide == 1 ? 3 : 4;
  return targetSide == 1 ? 5 : 6;
}

// Of the carry states 1 to 4, only state 1 with a target gets past this, so link and unlink reach
// directors 5 and 6 alone. setCarryTarget handles the others by calling linkTo and unlinkFrom
// itself.
bool OtakaraEventLink_2PBattle::isSkipped() const {
  const std::int32_t state = mTreasure->mCarryState;
  return state == 2 || state == 3 || state == 4 || (state == 1 && mTreasure->mCarryTarget == nullptr);
}

void OtakaraEventLink_2PBattle::linkTo(int director) {
  if (director < 0) return;
  // Noted even when there is no sound scene or list to join, so mDirector alone does not prove
  // that the link is in a list.
  mDirector = director;
  if (!hasCurrentSoundScene()) return;
  ListDirectorActor* list = TSM::getActorList(getVersusDirector(director));
  // A link already in this list is not added a second time.
  if (list != nullptr && mLink.getList() != &list->mObjects) list->link(this);
}

void OtakaraEventLink_2PBattle::unlinkFrom(int director) {
  if (director < 0) return;
  // Cleared only for the director named, but the removal below happens for any.
  if (mDirector == director) mDirector = -1;
  // Out of whichever list holds it: a goal changed while carried leaves
  // the link where it was put.
  if (isLinked()) mLink.getList()->remove(&mLink);
}

// Not carried, the link is the treasure director's like a single-player
// one (the two-player theme has none); carried, its side's versus
// director's.
void OtakaraEventLink_2PBattle::link() {
  if (mTreasure->mCarryState == 0) {
    DirectorLink::link();
    return;
  }
  if (isSkipped()) return;
  linkTo(chooseDirector(mTreasure->mCarryState, mTreasure->mCarryTarget, mTreasure->mCarryTargetSide));
}

void OtakaraEventLink_2PBattle::unlink() {
  if (mTreasure->mCarryState == 0) {
    DirectorLink::unlink();
    return;
  }
  if (isSkipped()) return;
  unlinkFrom(chooseDirector(mTreasure->mCarryState, mTreasure->mCarryTarget, mTreasure->mCarryTargetSide));
}

// --- treasures ---

Otakara::Otakara(Game::Creature* creature) : CreatureObj(creature, 2), mEventLink(creature) {}

Otakara::~Otakara() {
  // Both links are members or property of this object, so it must leave the event director before
  // it goes.
  mEventLink.unlink();
  delete mTreasureLink;
  mTreasureLink = nullptr;
}

// True only for a versus treasure in a carry state other than 0.
bool Otakara::skipsEventLink() const {
  return mTreasureLink != nullptr && mTreasureLink->is2PBattle() && mCarryState != 0;
}

void Otakara::onEventStart() {
  if (!skipsEventLink()) mEventLink.onEventStart();
  TS_ASSERT(kFile, mTreasureLink != nullptr);
  if (mTreasureLink != nullptr) mTreasureLink->onEventStart();
}

void Otakara::link() {
  if (!skipsEventLink()) mEventLink.link();
  TS_ASSERT(kFile, mTreasureLink != nullptr);
  if (mTreasureLink != nullptr) mTreasureLink->link();
}

void Otakara::unlink() {
  if (!skipsEventLink()) mEventLink.unlink();
  TS_ASSERT(kFile, mTreasureLink != nullptr);
  if (mTreasureLink != nullptr) mTreasureLink->unlink();
}

void Otakara::onEventEnd() {
  if (!skipsEventLink()) mEventLink.onEventEnd();
  TS_ASSERT(kFile, mTreasureLink != nullptr);
  if (mTreasureLink != nullptr) mTreasureLink->onEventEnd();
}

// Takes the treasure out of everything at once. The versus link's own unlink would do nothing in
// states 2 to 4, so the list is emptied of it directly. With the state back at 0, a later link
// goes to the treasure director again.
void Otakara::leaveDirectors() {
  mEventLink.unlink();
  if (mTreasureLink != nullptr) {
    // Out of whichever list holds it, whatever the carry state says.
    if (mTreasureLink->isLinked()) mTreasureLink->mLink.getList()->remove(&mTreasureLink->mLink);
    if (mTreasureLink->is2PBattle()) static_cast<OtakaraEventLink_2PBattle*>(mTreasureLink)->mDirector = -1;
  }
  mCarryState = 0;
  mCarryTarget = nullptr;
  mCarryTargetSide = 0;
}

// The treasure link is made here and not in Otakara, whose event methods assert that it exists.
PelletOtakara::PelletOtakara(Game::Creature* creature, bool twoPlayerBattle) : Otakara(creature) {
  if (twoPlayerBattle) {
    mTreasureLink = new OtakaraEventLink_2PBattle(this);
  } else {
    mTreasureLink = new OtakaraEventLink(creature);
  }
}

PelletOtakara::~PelletOtakara() = default;

void PelletOtakara::setCarryTarget(Game::BaseItem* target, int side) {
  const bool versus = mTreasureLink != nullptr && mTreasureLink->is2PBattle();
  const bool atGoal = mCarryState == 2 || mCarryState == 3 || mCarryState == 4;
  // A single-player treasure keeps its target once at its goal.
  if (!versus && atGoal) return;
  // The old target and side are needed to find the director to leave, so they are saved before
  // being overwritten.
  const Game::BaseItem* before = mCarryTarget;
  const int sideBefore = mCarryTargetSide;
  mCarryTarget = target;
  mCarryTargetSide = side;
  if (!versus) return;
  auto* link = static_cast<OtakaraEventLink_2PBattle*>(mTreasureLink);
  // In state 4, a change from a target on side 1 to another on side 0 leaves director 3 and joins
  // director 4.
  if (mCarryState == 4 && before != nullptr && before != target) {
    link->unlinkFrom(OtakaraEventLink_2PBattle::chooseDirector(4, before, sideBefore));
    link->linkTo(OtakaraEventLink_2PBattle::chooseDirector(4, target, side));
  } else if (target == nullptr && (mCarryState == 2 || mCarryState == 3)) {
    link->unlinkFrom(OtakaraEventLink_2PBattle::chooseDirector(mCarryState, nullptr, 0));
  }
}

PelletItem::PelletItem(Game::Creature* creature) : Otakara(creature) { mTreasureLink = new OtakaraEventLink(creature); }

PelletItem::~PelletItem() = default;

EventBase::~EventBase() = default;

WorkItem::~WorkItem() = default;

// The link carries the creature itself, so the ground director's list can tell whose it is.
Tsuyukusa::Tsuyukusa(Game::Creature* creature) : CreatureObj(creature, 2) { mLink.mOwner = creature; }

Tsuyukusa::~Tsuyukusa() = default;

void Tsuyukusa::setInDirector(bool on) {
  // Without a sound scene (sections without music) nothing is told.
  if (!hasCurrentSoundScene()) return;
  // Caves and the two-player battle have no ground director: their plants
  // stay out of it.
  ListDirectorActor* list = TSM::getActorList(getGroundDirector());
  if (list != nullptr) {
    // Only a change is passed on, so repeated calls with the same value do not link or unlink
    // twice.
    if (mInDirector == 0 && on) {
      list->link(&mLink);
    } else if (mInDirector == 1 && !on) {
      list->unlink(&mLink);
    }
  }
  mInDirector = on ? 1 : 0;
}

}  // namespace TSM
