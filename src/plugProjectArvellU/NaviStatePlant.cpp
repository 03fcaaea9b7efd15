// The captain's spray, honey and nest states.
#include "Game/NaviStatePlant.h"

#include "Game/CPlate.h"
#include "Game/CameraMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/NaviWhistle.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Screen/Game2DMgr.h"
#include "TSM/Navi.h"
#include "efx/efxTuff.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

constexpr const char* kFile = "naviStatePlant";
constexpr int kSprayMotion = 19;
constexpr int kDrinkMotion = 55;

void naviSound(Navi* navi, int id) {
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(static_cast<std::uint32_t>(id), 0);
}

// Both his velocity and his steering target (the captain's setVelocity
// sets only the target).
void standStill(Navi* navi) {
  // Call this each tick for as long as he must not move, as Absorb and Container do.
  navi->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

}  // namespace

// ---- Dope ----

void NaviDopeState::init(Navi* navi, StateArg* arg) {
  ++mInits;
  // Cleared before the early returns below, so that exec sees an unsprayed state and sends him
  // straight back to Walk.
  mSprayed = 0;
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mKind = static_cast<NaviFlagArg*>(arg)->mFlag;
  int followers = 0;
  Vector3f centre(0.0f, 0.0f, 0.0f);
  if (navi->mPlate != nullptr) {
    for (int i = 0; i < navi->mPlate->mUsedCount; ++i) {
      Tuff* tuff = navi->mPlate->mSlots[i].mTuff;
      if (tuff == nullptr || !tuff->isTuff()) continue;
      centre = centre + tuff->getPosition();
      ++followers;
    }
  }
  // Kind 0 needs at least one follower to spray, while kind 1 can be sprayed alone. Both need a
  // dose in stock.
  if ((followers == 0 && mKind == 0) || !navi->hasDope(mKind)) return;
  // Turns the sum of positions into their mean: followers at x = 0 and x = 10 give 5. The test
  // keeps a spray without followers from dividing by zero.
  if (followers > 0) centre = centre * (1.0f / static_cast<float>(followers));
  navi->startMotion(kSprayMotion, kSprayMotion, navi, nullptr);
  // The legs keep walking while the arms spray.
  navi->resetSecondaryMotion();
  if (mKind == 1) {
    // Kind 1 is aimed at the whistle, or at the cursor when he has none, and goes off 70 units
    // along that line. Any other kind goes off where he stands, directed at the middle of his
    // followers.
    const Vector3f cursor = navi->mWhistle != nullptr ? navi->mWhistle->mPosition : navi->mCursorPosition;
    mDirection = cursor - navi->getPosition();
    normalise(mDirection);
    mSprayPoint = navi->getPosition() + mDirection * 70.0f;
    naviSound(navi, 2144);
  } else {
    mDirection = followers > 0 ? centre - navi->getPosition() : Vector3f(0.0f, 1.0f, 0.0f);
    normalise(mDirection);
    mSprayPoint = navi->getPosition();
    naviSound(navi, 2145);
  }
  efx::TDopingSmoke smoke;
  efx::ArgDopingSmoke smokeArg(mSprayPoint, mDirection, static_cast<std::uint16_t>(mKind == 1 ? 1 : 0));
  smoke.create(&smokeArg);
  // Set only once the spray has really gone off; exec and onKeyEvent rely on it.
  mSprayed = 1;
  navi->sprayDope(mKind, mSprayPoint);
  // The dose is taken here, on the same path as the spray itself, so an entry that returned early
  // costs nothing.
  navi->useDope(mKind);
}

void NaviDopeState::exec(Navi* navi) {
  navi->controlStep();
  // Ends an entry that sprayed nothing, and also a spray whose motion was replaced before its end
  // event.
  if (mSprayed == 0 || !navi->isMotion(kSprayMotion)) transit(navi, NSID_Walk, nullptr);
}

void NaviDopeState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (mSprayed != 0 && event.mType == SysShape::KeyEvent::kAnimationEnd) transit(navi, NSID_Walk, nullptr);
}

// ---- Absorb ----

void NaviAbsorbState::init(Navi* navi, StateArg* arg) {
  ++mInits;
  auto* drop = static_cast<NaviCreatureArg*>(arg);
  // The cast is unchecked, so whoever starts this state must pass a honey drop as the creature.
  mItem = drop != nullptr ? static_cast<ItemHoney::Item*>(drop->mCreature) : nullptr;
  if (mItem == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  navi->startMotion(kDrinkMotion, kDrinkMotion, navi, nullptr);
  naviSound(navi, 2060);
  // mSubState becomes 1 at event 0, when drinking may begin, and 2 once the drop is used up.
  // mAbsorbed keeps the drop from being stimulated twice.
  mSubState = 0;
  mAbsorbed = 0;
  navi->turnTo(mItem->getPosition());
  // While he drinks, his own camera leaves his pad alone and takes its
  // nearest view.
  if (cameraMgr != nullptr) {
    cameraMgr->controllerUnLock(t2_cam_id(navi->mNaviIndex));
    cameraMgr->applyCloseView(t2_cam_id(navi->mNaviIndex), 0);
  }
}

void NaviAbsorbState::cleanup(Navi* navi) {
  if (cameraMgr == nullptr) return;
  // Gives the camera back in the reverse sense of init, for the same captain's camera, whichever
  // way the state ends.
  cameraMgr->controllerLock(t2_cam_id(navi->mNaviIndex));
  cameraMgr->applyLevelView(t2_cam_id(navi->mNaviIndex));
}

void NaviAbsorbState::exec(Navi* navi) {
  standStill(navi);
  // The key event only marks the moment; the drop is stimulated here on the next tick, once, and
  // only if it is still alive.
  if (mItem != nullptr && mSubState == 1 && mItem->isAlive() && mAbsorbed == 0) {
    InteractAbsorb absorb(navi);
    mItem->stimulate(absorb);
    mAbsorbed = 1;
  }
  if (!navi->isMotion(kDrinkMotion)) transit(navi, NSID_Walk, nullptr);
}

void NaviAbsorbState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case 0:
      mSubState = 1;
      return;
    case 1:
      // While the drop lives and shrinks, event 1 changes nothing and he keeps drinking. Once it
      // is gone or has stopped shrinking, the motion is told to finish, which leads to the end
      // event.
      if (mItem == nullptr || !mItem->isAlive() || !mItem->isShrinking()) {
        mSubState = 2;
        navi->finishMotion();
      }
      return;
    case SysShape::KeyEvent::kAnimationEnd:
      // The dose is credited at the end of the motion, so a drink broken off through exec gives
      // none. Honey kind 1 adds to dope 0, and any other kind adds to dope 1.
      if (mAbsorbed != 0 && mItem != nullptr) navi->addDope(mItem->mHoneyKind == 1 ? 0 : 1);
      transit(navi, NSID_Walk, nullptr);
      return;
    default:
      return;
  }
}

// ---- Container ----

namespace {

constexpr const char* kMenuReason = "open-cont";
constexpr int kNestLimit = 128000;
constexpr int kPartyLimit = 100;
constexpr int kFieldLimit = 100;

// Followers of this captain of one colour (-1: all).
int followers(Navi* navi, int colour) {
  int count = 0;
  if (navi->mPlate == nullptr) return 0;
  for (int i = 0; i < navi->mPlate->mUsedCount; ++i) {
    Tuff* tuff = navi->mPlate->mSlots[i].mTuff;
    // Dead members can still hold a slot on the plate, so they are passed over.
    if (tuff == nullptr || !tuff->isAlive()) continue;
    if (colour < 0 || tuff->mColourKind == colour) ++count;
  }
  return count;
}

void setMenuHold(bool on) {
  if (gameSystem == nullptr) return;
  // Both holds are set and released under the same reason string, so the call with false must use
  // the text that the call with true used.
  gameSystem->setMenuFreeze(on, kMenuReason);
  gameSystem->setMoviePause(on, kMenuReason);
}

}  // namespace

void NaviContainerState::fillRecord(cw::Screen::DispMemberContena& record, Navi* navi, int colour) {
  record.mColour = colour;
  record.mNestCount = playData != nullptr ? playData->mContainer.getColorSum(colour) : 0;
  record.mNestCapacity = kNestLimit;
  record.mPartyCount = followers(navi, colour);
  record.mPartyLimit = kPartyLimit;
  record.mPartyTotal = followers(navi, -1);
  // Wild ones are taken off both the count and the limit, so the room left stays right: 30 alive
  // with 4 wild shows 26 of 96, still 70 free.
  const int wild = GameStat::getWildTuffs(-1);
  record.mFieldCount = GameStat::getAliveTuffs(-1) - wild;
  record.mFieldLimit = kFieldLimit - wild;
  record.mMovedMagnitude = 0;
  record.mFromShipMenu = 0;
  record.mState = 0;
  record.mMoved = 0;
}

void NaviContainerState::init(Navi* navi, StateArg* arg) {
  ++mInits;
  // Cleared before anything can return, because exec and cleanup use it to tell whether there is a
  // screen to wait for and a hold to release.
  mScreenOpened = 0;
  auto* nest = static_cast<NaviCreatureArg*>(arg);
  mNest = nest != nullptr ? static_cast<Onyon*>(nest->mCreature) : nullptr;
  if (mNest == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens != nullptr) screens->setGamePad(navi->mController);
  const int kind = mNest->getKind();
  if (mNest->isShip()) {
    mGroup.mMenu.mChoice = 1;
    fillRecord(mGroup.mContainer0, navi, Onyon::kShipKind);
    fillRecord(mGroup.mContainer1, navi, Onyon::kPodKind);
    // Container 4 goes with the ship record and container 3 with the pod record. The menu is
    // opened only if at least one of them is there.
    mGroup.mAvailable0 = playData != nullptr && playData->hasContainer(4) ? 1 : 0;
    mGroup.mAvailable1 = playData != nullptr && playData->hasContainer(3) ? 1 : 0;
    mGroup.mDebtRepaid = playData != nullptr ? (playData->mClearFlags & 1) : 0;
    if (screens != nullptr && (mGroup.mAvailable0 != 0 || mGroup.mAvailable1 != 0)) {
      mScreenOpened = screens->openUfoMenu(mGroup) ? 1 : 0;
    }
  } else if (mNest->isOnyon()) {
    fillRecord(mRecord, navi, kind);
    if (screens != nullptr) mScreenOpened = screens->openContena(mRecord) ? 1 : 0;
  }
  // The hold is taken only when a screen really opened; otherwise exec leaves at once and the game
  // was never frozen.
  if (mScreenOpened != 0) setMenuHold(true);
  mDone = 1;
  mColour = kind;
}

void NaviContainerState::exec(Navi* navi) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (mScreenOpened == 0 || screens == nullptr || mNest == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  standStill(navi);
  const bool ship = mNest->isShip();
  const int answer = ship ? screens->checkUfoMenu() : screens->checkContena();
  // Any other answer means the player is still choosing. Answer 2 carries out the moves and answer
  // 1 leaves without them.
  if (answer != 1 && answer != 2) return;
  if (answer == 2) {
    if (ship) {
      int white = 0;
      int purple = 0;
      screens->getUfoMenuMoved(&white, &purple);
      move(navi, Onyon::kShipKind, white);
      move(navi, Onyon::kPodKind, purple);
    } else {
      move(navi, mColour, screens->getContenaMoved());
    }
  }
  navi->transit(NSID_Walk, nullptr);
}

void NaviContainerState::move(Navi* navi, int colour, int count) {
  // The sign gives the direction: -5 calls five out of the nest, while 5 sends up to five
  // followers in.
  if (count < 0) {
    mNest->startCallingOut(-count, colour);
    return;
  }
  if (count == 0 || navi->mPlate == nullptr) return;
  // The plate's order, fixed before any member leaves it.
  Tuff* chosen[Navi::kPlateCapacity];
  // The loop stops at the wanted count, the end of the plate or the size of the array, so a count
  // above the followers at hand sends only those there are.
  int n = 0;
  for (int i = 0; i < navi->mPlate->mUsedCount && n < count && n < Navi::kPlateCapacity; ++i) {
    Tuff* tuff = navi->mPlate->mSlots[i].mTuff;
    if (tuff != nullptr && tuff->isAlive() && tuff->mColourKind == colour) chosen[n++] = tuff;
  }
  for (int i = 0; i < n; ++i) {
    TuffAI::CreatureActionArg enter(mNest);
    chosen[i]->mBrain->start(2, &enter);
  }
}

void NaviContainerState::cleanup(Navi*) {
  // Clearing the flag after the release means that a second cleanup does not release the hold
  // again.
  if (mScreenOpened != 0) setMenuHold(false);
  mScreenOpened = 0;
}

}  // namespace Game
