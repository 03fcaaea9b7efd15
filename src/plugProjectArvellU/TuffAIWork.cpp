// The tuff's autonomous work search: the area search over the cell query
// around it, the start of what it found, the touch rule and the platform
// rule.
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/TuffStatePlant.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/SysPanic.h"

namespace TuffAI {

// Finds a tuff something to do and starts the matching brain action. searchWork gathers the
// creatures around the tuff into a shared buffer, walks them once and leaves the best candidate in
// a WorkFound as an action number and a target; startWork turns that pair into the argument its
// action takes. invokeAI and searchOrFree join the two steps, while touchWorkSearch and
// platformWorkSearch skip the search and judge only the object that was touched. The two counters
// add up objects gathered and searches run, over all tuffs.
std::uint64_t sSearchVisits = 0;
std::uint64_t sSearchCount = 0;

namespace {

using Game::Creature;
using Game::Tuff;

// Creature type ids the search tells apart.
constexpr int kTypeTuff = 0;
constexpr int kTypeNavi = 1;
constexpr int kTypeEnemy = 2;
constexpr int kTypePellet = 1025;
constexpr int kTypeGate = 1028;
constexpr int kTypeHoney = 1030;
constexpr int kTypePlant = 1032;
constexpr int kTypeRock = 1033;
constexpr int kTypeBigFountain = 1036;
constexpr int kTypeBridge = 1037;
constexpr int kTypeTreasure = 1038;
constexpr int kTypeBarrel = 1040;
constexpr int kTypeUjamushi = 1041;
constexpr int kTypeWeed = 1042;

constexpr int kGasHiba = 21;
// Bounds the cell query itself, so a reach parameter above 300 does not by itself bring in objects
// the query leaves out.
constexpr float kSearchRadius = 300.0f;
constexpr float kGasHibaReach = 128.0f;

Game::TuffParms::Parms& parms() { return Tuff::getTuffParms()->mTuffParms; }

bool isVersus() { return Game::gameSystem != nullptr && Game::gameSystem->isVersusMode(); }
bool isStory() { return Game::gameSystem != nullptr && Game::gameSystem->isMode(Game::kModeStory); }

// Blue and colour-5 tuffs go into water; the others skip targets there.
bool swims(Tuff* tuff) { return tuff->mColourKind == Tuff::kBlue || tuff->mColourKind == Tuff::kKovodizo; }

int typeOf(Creature* creature) { return creature->mObjectTypeID; }

// The objects of one cell query, taken out before they are looked at: the
// gate rule asks the cells again, which would disturb a running query's
// marks.
std::vector<Creature*>& queryBuffer() {
  // One buffer serves all searches and keeps its capacity between them. collect clears it, so no
  // search may start while another is still walking the list.
  static std::vector<Creature*> buffer;
  return buffer;
}

void collect(const Vector3f& centre, float radius, std::vector<Creature*>& out) {
  out.clear();
  if (Game::cellMgr == nullptr) return;
  Game::CellIteratorArg arg(Sys::Sphere(centre, radius));
  Game::CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    Game::CellObject* object = *it;
    // Platform instances share the cells; only creatures are objects here.
    if (object->getObjType() == 0xFFFF) continue;
    // The downcast relies on the type test above having dropped the platform instances.
    out.push_back(static_cast<Creature*>(object));
  }
}

// In the story, until white tuffs are met, a non-white tuff leaves a gate
// alone while a living GasHiba is within 128 of it.
bool gateGuarded(Tuff* tuff, Creature* gate) {
  // Each early answer here is false, meaning unguarded: outside the story, for a white tuff, once
  // whites are met, or when the play data or the cells are absent.
  if (!isStory() || tuff->mColourKind == Tuff::kWhite) return false;
  if (Game::playData == nullptr || Game::playData->isTuffColorMet(Tuff::kWhite)) return false;
  if (Game::cellMgr == nullptr) return false;
  const Vector3f at = gate->getPosition();
  Game::CellIteratorArg arg(Sys::Sphere(at, kGasHibaReach));
  Game::CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    Game::CellObject* object = *it;
    // Tested before the cast, so that only enemies are asked for an enemy type.
    if (object->getObjType() != kTypeEnemy) continue;
    auto* enemy = static_cast<Creature*>(object);
    if (!enemy->isAlive() || enemy->getEnemyTypeID() != kGasHiba) continue;
    // Measured between positions in three dimensions and strictly: a GasHiba exactly 128 away does
    // not guard the gate.
    if (length(enemy->getPosition() - at) < kGasHibaReach) return true;
  }
  return false;
}

// The enemy (or versus captain) rule: alive, touchable, living, the water
// rule and the height band.
bool attackable(Tuff* tuff, Creature* target) {
  if (!target->isAlive() || target->isUntouchable() || !target->isLiving()) return false;
  if (!swims(tuff) && target->inWater()) return false;
  Sys::Sphere own;
  Sys::Sphere other;
  tuff->getBoundingSphere(own);
  target->getBoundingSphere(other);
  float dy = tuff->getPosition().y - other.mPosition.y;
  if (dy < 0.0f) dy = -dy;
  // The height gap left after both radii must be under 30. With radii 20 and 5, a height
  // difference of 50 leaves 25 and passes, while 60 leaves 35 and is refused. Overlapping heights
  // give a negative value, which passes too.
  return dy - other.mRadius - own.mRadius < 30.0f;
}

// Whether the pellet may be carried by this tuff at all (the search's and
// the touch rule's shared conditions).
bool carryable(Tuff* tuff, Creature* creature) {
  auto* pellet = static_cast<Game::Pellet*>(creature);
  // A tuff still marked as generated carries nothing, whatever the pellet.
  if (!pellet->isAlive() || tuff->isGenerated()) return false;
  if (pellet->isPickupLocked()) return false;
  // In the story an item is carried only once the captain has found it.
  if (pellet->mListKind == Game::PelletList::kItem && isStory() &&
      (Game::playData == nullptr || !Game::playData->isItemCarryable(pellet->getConfigIndex()))) {
    return false;
  }
  // In the versus mode a tuff leaves its own team's marble alone: the
  // marbles' and the flower's team is their versus colour (none, -1, for
  // every other pellet), not the plain colour, which is 0 on every marble.
  if (isVersus() && pellet->getKindValue() == tuff->mColourKind) return false;
  return true;
}

bool searchStopped(Tuff* tuff) {
  if (Game::moviePlayer == nullptr || Game::moviePlayer->mState == 0) return false;
  const bool demo39 = Game::playData != nullptr && Game::playData->isDemoFlag(39);
  // While a movie runs, only a generated tuff goes on searching, and only until demo flag 39 is
  // set.
  return !(tuff->isGenerated() && !demo39);
}

bool startAttack(Tuff* tuff, Creature* target, Game::CollPart* part) {
  // The argument lives on the stack for the length of this call, so an action must copy what it
  // needs during start and not keep the address. The same holds for the other starters.
  ActAttackArg arg(target, part);
  return tuff->mBrain->start(5, &arg);
}

bool startRock(Tuff* tuff, Creature* item) {
  ActBreakRockArg arg(item);
  return tuff->mBrain->start(7, &arg);
}

bool startGate(Tuff* tuff, Creature* gate) {
  ActBreakGateArg arg(gate);
  return tuff->mBrain->start(6, &arg);
}

bool startBattle(Tuff* tuff, Creature* opponent) {
  // Checked before the downcast below; an opponent of another type panics and starts nothing.
  if (!opponent->isTuff()) {
    Sys::panic("tuffAI", 1529, "T2Assert");
    return false;
  }
  ActBattleArg arg(static_cast<Tuff*>(opponent));
  return tuff->mBrain->start(13, &arg);
}

// The numbers in WorkFound are the brain's own action ids, so each case must build the argument
// type that its action expects. A new kind of work needs a case here as well as a take call in
// searchWork.
bool startWork(Tuff* tuff, const WorkFound& found) {
  Creature* target = found.mTarget;
  switch (found.mAction) {
    case 4: {
      ActTransportArg arg(target);
      return tuff->mBrain->start(4, &arg);
    }
    case 5:
      return startAttack(tuff, target, nullptr);
    case 6:
      return startGate(tuff, target);
    case 7:
      return startRock(tuff, target);
    case 8: {
      ActCropArg arg(target);
      return tuff->mBrain->start(8, &arg);
    }
    case 9: {
      ActWeedArg arg(target);
      return tuff->mBrain->start(9, &arg);
    }
    case 10: {
      // Tested once more: a bridge that stopped taking work starts nothing
      // and still counts as found.
      if (!target->isAlive() || !target->canWorkFrom(tuff->getPosition())) return true;
      ActBridgeArg arg(target);
      return tuff->mBrain->start(10, &arg);
    }
    case 12: {
      CreatureActionArg arg(target);
      return tuff->mBrain->start(12, &arg);
    }
    case 13:
      return startBattle(tuff, target);
    // Reached by a number with no starter, such as the -1 that stands for nothing found.
    default:
      return false;
  }
}

}  // namespace

// True means that a candidate was found, not that work was started. The result is reset first, so
// a stopped search also leaves no old target behind.
bool searchWork(Tuff* tuff, WorkFound& found) {
  found = WorkFound();
  if (searchStopped(tuff)) return false;
  ++sSearchCount;
  std::vector<Creature*>& objects = queryBuffer();
  collect(tuff->getPosition(), kSearchRadius, objects);
  sSearchVisits += objects.size();

  Game::TuffParms::Parms& p = parms();
  const bool versus = isVersus();
  const bool story = isStory();
  Sys::Sphere own;
  tuff->getBoundingSphere(own);
  // Starts beyond the query radius, so the first candidate is limited by its own reach. Most cases
  // then need a strictly smaller distance, so on a tie the earlier object stays: at 90, 60 and 60
  // the second one is kept.
  float best = 400.0f;
  // Set once a versus opponent is chosen, so that nearer things to carry or break do not draw the
  // tuff out of the fight.
  bool battleLock = false;
  auto take = [&](int action, Creature* target, float d) {
    found.mAction = action;
    found.mTarget = target;
    best = d;
  };

  for (Creature* c : objects) {
    // The query is centred on the tuff, so it can return the tuff itself.
    if (c == tuff) continue;
    switch (typeOf(c)) {
      case kTypeTuff: {
        auto* other = static_cast<Tuff*>(c);
        const float d = Creature::calcSphereDistance(*tuff, *other);
        if (versus) {
          // An opponent already in a battle is left out, which keeps fights one against one.
          if (!other->isAlive() || !other->canStartWork() || other->getBattleEnemy() != nullptr) break;
          if (other->mColourKind == tuff->mColourKind || d >= 70.0f) break;
          // The first opponent within 70 wins over any earlier find, however near. After a rock at
          // 20, a rival at 50 is taken and best becomes 50; from then on a rival at 60 is passed
          // over and one at 30 replaces it.
          if (battleLock && d >= best) break;
          take(13, other, d);
          battleLock = true;
        } else if (tuff->mColourKind == Tuff::kBlue && other->isAlive() &&
                   other->getStateID() == Game::TUFF_Drown && d < 140.0f && d < best) {
          // Outside the versus mode another tuff is a target only for a blue one, and only while
          // it is drowning.
          take(12, other, d);
        }
        break;
      }
      case kTypeNavi: {
        if (!versus) break;
        auto* navi = static_cast<Game::Navi*>(c);
        if (!navi->isAlive() || t2_navi_team(navi->mNaviIndex) != tuff->mColourKind) break;
        const float d = Creature::calcSphereDistance(*tuff, *c);
        if (attackable(tuff, c) && d < p.mp041() && d < best) take(5, c, d);
        break;
      }
      case kTypeEnemy: {
        const float d = Creature::calcSphereDistance(*tuff, *c);
        if (attackable(tuff, c) && d < p.mp041() && d < best) take(5, c, d);
        break;
      }
      case kTypePellet: {
        // A pellet held by a capture matrix is not free to be carried.
        if (battleLock || !c->isAlive() || c->mCaptureMatrix != nullptr) break;
        // A slot of -1 means that no carrier can take hold any more.
        if (c->getFreeStickSlot() == -1) break;
        if (!swims(tuff) && c->inWater()) break;
        if (!carryable(tuff, c)) break;
        const float d = Creature::calcSphereDistance(*tuff, *c);
        if (d < p.mp042() && d < best) take(4, c, d);
        break;
      }
      case kTypeGate: {
        // Panic-immune tuffs pass over gates, and over bridges further down.
        if (battleLock || tuff->isPanicImmune() || !c->isAlive()) break;
        if (story && gateGuarded(tuff, c)) break;
        // The object works out this distance itself from the tuff's bounding sphere, unlike the
        // sphere to sphere distance used for enemies and pellets.
        const float d = c->getWorkDistance(own);
        if (d < p.mP011() && d < best) take(6, c, d);
        break;
      }
      case kTypePlant: {
        if (!c->isAlive()) break;
        // Plants are measured from the tuff's sphere centre to the plant's position, with neither
        // radius taken off.
        const float d = length(own.mPosition - c->getPosition());
        if (d < p.mP010() && d < best) take(8, c, d);
        break;
      }
      case kTypeRock:
      case kTypeBigFountain: {
        if (!c->isAlive()) break;
        const float d = c->getWorkDistance(own);
        if (d < p.mP010() && d < best) take(7, c, d);
        break;
      }
      case kTypeBridge: {
        if (tuff->isPanicImmune() || !c->isAlive() || !c->canWorkFrom(tuff->getPosition())) break;
        const float d = c->getWorkDistance(own);
        if (d < p.mP012() && d < best) take(10, c, d);
        break;
      }
      case kTypeTreasure: {
        if (battleLock || !c->isAlive()) break;
        // A treasure still buried is a target for white tuffs alone; once dug out, it is open to
        // the other colours.
        if (!c->isDugOut() && tuff->mColourKind != Tuff::kWhite) break;
        const float d = c->getWorkDistance(own);
        if (d < p.mP014() && d < best) take(7, c, d);
        break;
      }
      case kTypeBarrel: {
        if (!c->isAlive() || (!swims(tuff) && c->inWater())) break;
        const float d = c->getWorkDistance(own);
        if (d < p.mP013() && d < best) take(7, c, d);
        break;
      }
      case kTypeUjamushi:
      case kTypeWeed: {
        Game::WorkRecord record;
        // The order matters: getWorkRecord fills the record, so hasRoom and the position below
        // mean something only after it has answered true.
        if (!c->isAlive() || !c->getWorkRecord(record) || !record.hasRoom()) break;
        const float d = length(tuff->getPosition() - record.mPosition);
        // The patch sets its own reach through the record, and best is not compared. With a radius
        // of 80, a patch at 70 replaces an earlier find at 40, and best becomes 70 for the objects
        // that follow.
        if (d < record.mRadius) take(9, c, d);
        break;
      }
      default:
        break;
    }
  }
  return found.mAction != -1;
}

bool invokeAI(Tuff* tuff, bool immediate, bool testOnly) {
  // The update context decides whether this tuff may search now; immediate skips that test.
  // testOnly runs the whole search but starts nothing, so its true answer means only that work
  // exists.
  if (!immediate && !tuff->mTuffUpdateContext.updatable()) return false;
  WorkFound found;
  if (!searchWork(tuff, found)) return false;
  if (testOnly) return true;
  return startWork(tuff, found);
}

void searchOrFree(Tuff* tuff) {
  WorkFound found;
  // A find whose action refuses to start falls through as well, so the tuff is then sent to action
  // 1 just as if nothing had been found.
  if (searchWork(tuff, found) && startWork(tuff, found)) return;
  tuff->mBrain->start(1, nullptr);
}

// Searches at once, without waiting for the update context to give the tuff its turn.
bool landingWorkSearch(Tuff* tuff) { return invokeAI(tuff, true, false); }

bool touchWorkSearch(Tuff* tuff, Game::CollEvent& event, bool workAllowed) {
  Creature* c = event.mCollidingCreature;
  if (c == nullptr) return false;
  bool loose = false;
  Action* current = tuff->getCurrAction();
  const bool inFormation = tuff->getCurrActionID() == 0;
  // The cast is reached only when the current action id is 0, the id under which the formation
  // action runs. Keep the id test first.
  if (!inFormation || static_cast<ActFormation*>(current)->mSubState == 1) {
    Game::WorkRecord record;
    // Patch work comes before the type switch and does not ask workAllowed, so a tuff out of
    // formation, or in sub-state 1 of it, joins any touched patch with room.
    if (c->isAlive() && c->getWorkRecord(record) && record.hasRoom()) {
      ActWeedArg arg(c);
      return tuff->mBrain->start(9, &arg);
    }
    // Remembered for the treasure case, the only one that reads it.
    loose = true;
  }
  const bool versus = isVersus();
  switch (typeOf(c)) {
    case kTypeTuff: {
      auto* other = static_cast<Tuff*>(c);
      // Versus fights ignore workAllowed, but both the opponent's state and its lack of a battle
      // enemy must allow one.
      if (!versus || !other->isAlive() || !other->canStartWork() || other->getBattleEnemy() != nullptr) return false;
      if (other->mColourKind == tuff->mColourKind) return false;
      return startBattle(tuff, other);
    }
    case kTypeNavi: {
      if (!workAllowed || !versus || !c->isAlive()) return false;
      if (t2_navi_team(static_cast<Game::Navi*>(c)->mNaviIndex) != tuff->mColourKind) return false;
      return startAttack(tuff, c, nullptr);
    }
    case kTypeEnemy:
      // Contact stands in for the reach, water and height tests that the area search makes.
      if (!workAllowed || !c->isLiving() || !c->isAlive()) return false;
      // The part that was touched goes along; the area search has none and passes null.
      return startAttack(tuff, c, event.mHitPart);
    case kTypePellet: {
      if (!workAllowed || !carryable(tuff, c)) return false;
      // Room for one more carrier.
      if (c->getFreeStickSlot() == -1) return false;
      ActTransportArg arg(c);
      return tuff->mBrain->start(4, &arg);
    }
    case kTypeGate:
      if (!workAllowed || gateGuarded(tuff, c)) return false;
      return startGate(tuff, c);
    case kTypeHoney: {
      auto* honey = static_cast<Game::ItemHoney::Item*>(c);
      if (tuff->mHappa == 2 || !honey->isAbsorbable()) return false;
      Game::AbsorbStateArg arg(honey);
      // Absorbing is a state and not a brain action, so this goes through the state machine and
      // answers true without asking whether the change was made.
      tuff->mFsm->transit(tuff, Game::TUFF_Absorb, &arg);
      return true;
    }
    case kTypePlant: {
      if (!workAllowed) return false;
      ActCropArg arg(c);
      return tuff->mBrain->start(8, &arg);
    }
    case kTypeRock:
    case kTypeBarrel:
      if (!workAllowed) return false;
      return startRock(tuff, c);
    case kTypeTreasure: {
      const bool white = tuff->mColourKind == Tuff::kWhite;
      // With work allowed, a white tuff takes any treasure and the others only one dug out.
      // Without it, only a white tuff that is also loose takes it; a white one held in formation
      // does not.
      const bool ok = workAllowed ? (white || c->isDugOut()) : (white && loose);
      if (!ok) return false;
      return startRock(tuff, c);
    }
    case kTypeBigFountain:
      if (!workAllowed || !c->isAlive()) return false;
      return startRock(tuff, c);
    case kTypeBridge:
      if (!c->isAlive() || !c->canWorkFrom(tuff->getPosition())) return false;
      return startRock(tuff, c);
    default:
      return false;
  }
}

bool platformWorkSearch(Tuff* tuff, Game::PlatEvent& event) {
  if (event.mInstance == nullptr || event.mInstance->mOwner == nullptr) return false;
  Creature* item = event.mInstance->mOwner;
  switch (typeOf(item)) {
    case kTypeBridge: {
      const float ny = event.mVector.y;
      // Only a nearly level contact vector counts, with y strictly between -0.2 and 0.2. A vector
      // pointing straight up, as from a floor, has y at 1 and starts nothing.
      if (!(ny < 0.2f && ny > -0.2f) || !item->isAlive() || !item->canWorkFrom(tuff->getPosition())) return false;
      ActBridgeArg arg(item);
      return tuff->mBrain->start(10, &arg);
    }
    case kTypeBigFountain:
      if (!item->isAlive()) return false;
      return startRock(tuff, item);
    case kTypeGate: {
      const auto& id = event.mInstance->mId;
      // Only parts whose id matches one of these two patterns count, so touching another part of
      // the same gate starts no work.
      const bool gatePart =
          id.matchWildcard(makeFourCharId("gate"), '*') || id.matchWildcard(makeFourCharId("elec"), '*');
      // The story's GasHiba rule holds here as it does in the search, so contact is no way around
      // it.
      if (!gatePart || tuff->isPanicImmune() || gateGuarded(tuff, item)) return false;
      return startGate(tuff, item);
    }
    default:
      return false;
  }
}

}  // namespace TuffAI

bool t2_navi_can_touch(Game::Tuff* tuff, Game::Navi* navi) {
  const int count = t2_navi_count();
  // With one or two captains the ownership rule is not consulted at all.
  if (count <= 2) return true;
  const int owner = tuff->mOwnerNaviIndex;
  bool ownerAlive = false;
  // An owner index at or past the count, a missing manager or an empty slot all count as an owner
  // who is not alive, and the rule is still asked.
  if (owner < count && Game::naviMgr != nullptr) {
    Game::Navi* holder = Game::naviMgr->getAt(owner);
    ownerAlive = holder != nullptr && holder->isAlive();
  }
  return touch_rule(true, owner, navi->mNaviIndex, ownerAlive) == 1;
}
