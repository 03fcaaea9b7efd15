// How a captain answers what other creatures do to him: snatches, bombs,
// wind and petals, shocks, drops, flicks, crushing, fire, water, burying,
// gas, attacks and mouths, the other captain's whistle and a disband. The
// equipment protects against some; each hook answers whether it was taken.
#include <vector>

#include "Game/CPlate.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "TSM/Navi.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace Game {

namespace {

// Turns a hit on a captain into damage, a state change or a refusal. A hook tests its refusals
// first, so a false answer leaves the captain as he was. Bomb, wind, shock and flick hits go
// through flick(), which starts the Flick state with a sender and a velocity; attack, hipdrop and
// swallow hits share hurt(), which deals damage without a state change. The whistle also passes
// itself on to the captain's followers. With no game system, play counts as inactive, and with no
// play data no equipment or demo flag counts as set.
bool playActive() { return gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive); }

bool versus() { return gameSystem != nullptr && gameSystem->isVersusMode(); }

bool demoFlag(int n) { return playData != nullptr && playData->isDemoFlag(n); }

// The lookup passes 0 and not the struck captain's index, so the answer is the same whichever
// captain is hit.
bool equipped(int item) { return playData != nullptr && playData->hasNaviItem(0, item); }

// The argument lives on this stack frame, so the new state must take what it needs from it before
// transit returns.
void flick(Navi* navi, Creature* from, const Vector3f& velocity, float damage) {
  NaviFlickInitArg arg(from, velocity, damage);
  navi->transit(NSID_Flick, &arg);
}

// Whether the captain still reacts to a gust of this sender.
bool reactingTo(Navi* navi, Creature* sender) {
  NaviState* state = navi->mCurrentState;
  if (state == nullptr) return false;
  // The id check is what makes the cast valid. Senders are compared by identity, so a gust from
  // another creature still gets through.
  if (state->mId == NSID_KokeDamage) return static_cast<NaviKokeDamageState*>(state)->mFrom == sender;
  if (state->mId == NSID_Flick) return static_cast<NaviFlickState*>(state)->mFrom == sender;
  return false;
}

// The damage is a reference to the interaction's own field, so zeroing it is visible to the caller
// afterwards. Such a hit still reaches takeDamage and still counts as taken.
bool hurt(Navi* navi, Creature* sender, float& damage) {
  if (!demoFlag(39) || navi->isInvincible()) return false;
  // A plant creature's hit only makes the captain flinch.
  if (sender != nullptr && sender->isTuff()) damage = 0.0f;
  navi->takeDamage(damage);
  return true;
}

}  // namespace

bool InteractSarai::actNavi(Navi* navi) {
  if (!playActive()) return false;
  // A captain who is already stuck keeps his present hold; the snatch counts as taken without a
  // second startStick.
  if (navi->isStickTo()) return true;
  navi->startStick(mCreature, mMouth);
  navi->transit(NSID_Sarai, nullptr);
  return true;
}

bool InteractBomb::actNavi(Navi* navi) {
  if (!playActive()) return false;
  flick(navi, mCreature, mVector, mDamage);
  return true;
}

bool InteractWind::actNavi(Navi* navi) {
  if (equipped(7) || reactingTo(navi, mCreature)) return false;
  flick(navi, mCreature, mVector, mDamage);
  return true;
}

bool InteractDenki::actNavi(Navi* navi) {
  if (!playActive() || equipped(1)) return false;
  flick(navi, mCreature, mVector, mDamage);
  return true;
}

bool InteractFallMeck::actNavi(Navi* navi) {
  NaviFallMeckArg arg(mValue);
  navi->transit(NSID_FallMeck, &arg);
  return true;
}

bool InteractFlick::actNavi(Navi* navi) {
  if (!playActive() || !demoFlag(39)) return false;
  // An angle below -10 stands for no direction given, and the captain's own facing is used. The
  // velocity is negated, so facing 0, which looks along +z, throws him backwards along -z.
  const float angle = mAngle < -10.0f ? navi->getFaceDir() : mAngle;
  const float r1 = static_cast<float>(qstl::rng::rand());
  const float r2 = static_cast<float>(qstl::rng::rand());
  // Adds up to about a tenth of the strength. With strength 100 and both draws at 16384, the speed
  // is 100 + 0.5 * 10 = 105 and the lift is 0.5 * 50 + 100 = 125.
  const float speed = mStrength + r1 / 32768.0f * (mStrength * 0.1f);
  const Vector3f velocity(-sinByTable(angle) * speed, r2 / 32768.0f * 50.0f + 100.0f, -cosByTable(angle) * speed);
  flick(navi, mCreature, velocity, mDamage);
  return true;
}

bool InteractPress::actNavi(Navi* navi) {
  if (!playActive() || !navi->isAlive()) return false;
  NaviState* state = navi->mCurrentState;
  // It is the current state that decides here, both on invincibility and on whether he can be
  // crushed.
  if (state == nullptr || state->isInvincible() || !state->canBePressed()) return false;
  navi->loseLife(mDamage, true);
  navi->transit(NSID_Pressed, nullptr);
  return true;
}

bool InteractFire::actNavi(Navi* navi) {
  if (equipped(6) || versus() || navi->isInvincible() || NaviRequests::get().noDamage) return false;
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2064, 0);
  navi->takeDamage(mDamage);
  return true;
}

bool InteractBubble::actNavi(Navi* navi) {
  if (!playActive() || versus() || navi->isInvincible()) return false;
  navi->takeDamage(mDamage);
  return true;
}

bool InteractBury::actNavi(Navi* navi) {
  if (navi->isInvincible()) return false;
  navi->takeDamage(mDamage);
  return true;
}

bool InteractGas::actNavi(Navi*) { return false; }

bool InteractAttack::actNavi(Navi* navi) { return hurt(navi, mCreature, mDamage); }

bool InteractHipdrop::actNavi(Navi* navi) { return hurt(navi, mCreature, mDamage); }

bool InteractSwallow::actNavi(Navi* navi) { return hurt(navi, mCreature, mDamage); }

bool InteractFue::actNavi(Navi* navi) {
  // A captain with a controller is being driven by a player and does not answer the whistle.
  if (!navi->isAlive() || navi->mController != nullptr) return false;
  NaviState* state = navi->mCurrentState;
  if (state == nullptr || !state->canBeCalled()) return false;
  if (gameSystem != nullptr && gameSystem->isMode(kModeStory) && gameSystem->mTimeMgr != nullptr &&
      gameSystem->mTimeMgr->mDayCount == 0 && playData != nullptr && !playData->isDemoFlag(39)) {
    return false;
  }
  // A captain who already follows accepts at once, so a repeated whistle neither restarts the
  // state nor hands the squad over again.
  if (state->mId == NSID_Follow) return true;
  NaviFlagArg greet(mNewSquad == 1);
  navi->transit(NSID_Follow, &greet);
  // The squad goes over to the other captain: collected first, since each
  // answer changes the plate.
  Navi* other = naviMgr != nullptr ? naviMgr->getAt(t2_navi_other(navi->mNaviIndex)) : nullptr;
  if (navi->mPlate != nullptr) {
    std::vector<Creature*> members;
    CPlate* plate = navi->mPlate;
    for (void* at = plate->getStart(); at != plate->getEnd(); at = plate->getNext(at)) {
      if (Creature* member = plate->get(at)) members.push_back(member);
    }
    for (Creature* member : members) {
      InteractFue call(other, true, true);
      member->stimulate(call);
    }
  }
  // The answers of the members are not looked at: the captain has taken the call even if some of
  // them refuse.
  return true;
}

bool InteractKaisan::actNavi(Navi* navi) {
  if (navi->mController != nullptr || navi->getStateID() != NSID_Follow) return false;
  navi->transit(NSID_Walk, nullptr);
  return true;
}

}  // namespace Game
