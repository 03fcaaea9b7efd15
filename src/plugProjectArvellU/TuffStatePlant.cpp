// The plant creature's plant states: plucked, pulling itself out, falling
// in, the spray, honey and blooming.
#include "Game/TuffStatePlant.h"

#include "Game/CPlate.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/RumbleMgr.h"
#include "Game/TuffAI.h"
#include "efx/efxEnemyGeneral.h"
#include "efx/efxTuffSets.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

// Runs a plant creature through short, animation-driven states that end in walking. A state starts
// a motion, notes its progress in a small field when key events arrive, and leaves through
// transit; the seed state is the exception and leaves on its first bounce. Drinking leads on to
// blooming if the drink counted, otherwise straight to walking. Several exec methods also test
// isMotion, so a state still ends when another motion has replaced its own and the end key does
// not come. Brain action 0 is the formation and action 1 is started where no captain is involved.
// The hook below is called once a plucked or self-pulled tuff of an unmet colour is out.
void (*tuffColourMetHook)(Tuff* tuff) = nullptr;

namespace {

constexpr const char* kFile = "tuffStatePlant";
constexpr int kEndKey = SysShape::KeyEvent::kAnimationEnd;
constexpr int kFlowerStage = 2;

// The result stays below 1 as long as rand() returns at most 32767.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Without play data every colour counts as met, so neither the new-colour flag nor the hook is
// triggered.
bool colourMet(int colour) { return playData == nullptr || playData->isTuffColorMet(colour); }

// Colours 0..4 not met yet are told to the game state.
void tellColourMet(Tuff* tuff) {
  // Nothing is marked as met here, so the hook runs again for later tuffs of the colour until
  // playData reports it as met.
  if (tuff->mColourKind <= 4 && !colourMet(tuff->mColourKind) && tuffColourMetHook != nullptr) {
    tuffColourMetHook(tuff);
  }
}

void partnerSound(Tuff* tuff, Creature* partner, int id, bool voice) {
  if (tuff->mSoundObject != nullptr) tuff->playSoundWith(partner, id, voice);
}

// The captain is passed in the argument and tuff->mNavi is not touched, so callers set that
// themselves. A plucked tuff uses a resumeDelay of 0, one that pulled itself out uses 1.
void joinFormation(Tuff* tuff, Navi* navi, std::uint8_t resumeDelay) {
  if (tuff->mBrain == nullptr) return;
  TuffAI::ActFormationInitArg arg(navi, 0, resumeDelay);
  tuff->mBrain->start(0, &arg);
}

// The splash in water, else the appear effect; both with the pull sound
// when a captain plucks.
void groundLeaveEffects(Tuff* tuff, Navi* navi, bool appearNeedsCaptain) {
  // Water is looked for within 10 units of the tuff and decides between the two effects. With
  // appearNeedsCaptain set, a tuff leaving dry ground without a captain shows and plays nothing,
  // while in water it still splashes, silently.
  Sys::Sphere sphere(tuff->getPosition(), 10.0f);
  if (tuff->checkWater(nullptr, sphere) != nullptr) {
    efx::TEnemyDive dive;
    efx::ArgScale arg(tuff->getPosition(), 1.2f);
    dive.create(&arg);
    if (navi != nullptr) partnerSound(tuff, navi, 14347, true);
  } else if (navi != nullptr || !appearNeedsCaptain) {
    efx::createTfAp(tuff->getPosition());
  }
  if (navi != nullptr) partnerSound(tuff, navi, 10273, false);
}

}  // namespace

// ---- NUKARE ----

void TuffNukareState::init(Tuff* tuff, StateArg* arg) {
  mTuff = tuff;
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  auto* pluck = static_cast<NukareStateArg*>(arg);
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mNavi = pluck->mNavi;
  if (mNavi != nullptr) tuff->mFaceDir = mNavi->getFaceDir();
  tuff->mNavi = mNavi;
  t2_tuff_set_navi(tuff, mNavi);
  // The kind selects the motion: kind 0 plays 44, kind 2 plays 46. The number is kept because exec
  // compares the running motion with it.
  mAnimation = static_cast<std::int16_t>(44 + pluck->mKind);
  tuff->startMotion(mAnimation, mAnimation, this, nullptr);
  mPhase = 0;
  // The flag is raised as the pluck begins; the hook follows when exec ends the state, and tests
  // the colour again.
  if (!colourMet(tuff->mColourKind) && gameSystem != nullptr) gameSystem->setFlag(GameSystem::kNewTuffMet);
}

void TuffNukareState::exec(Tuff* tuff) {
  // Covers the case where another motion took over and the end key never arrives.
  if (!tuff->isMotion(mAnimation)) mPhase = 1;
  if (mPhase != 1) return;
  // The tuff is put down where its root collision part ended up, at the map's height there,
  // because root motion may have carried the body away from its position. The spot is read before
  // the transition and applied after it.
  Vector3f at = tuff->getPosition();
  if (tuff->mCollTree != nullptr && tuff->mCollTree->mPart != nullptr) at = tuff->mCollTree->mPart->mCentre;
  if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
  transit(tuff, TUFF_Walk, nullptr);
  tuff->setPosition(at, false);
  joinFormation(tuff, tuff->mNavi, 0);
  tellColourMet(tuff);
}

// Undoes the flag that key 2 sets, so the next state does not inherit root motion.
void TuffNukareState::cleanup(Tuff* tuff) { tuff->mMoveFlags &= ~FakeTuff::kRootMotion; }

void TuffNukareState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (tuff == nullptr) return;
  // The end key just marks the phase; the transition itself is left to exec, which also places the
  // tuff.
  if (event.mType == kEndKey) {
    mPhase = 1;
    return;
  }
  if (event.mType != 2) return;
  if (mNavi != nullptr && rumbleMgr != nullptr) rumbleMgr->startRumble(0, t2_cam_id(mNavi->mNaviIndex));
  tuff->mMoveFlags |= FakeTuff::kRootMotion;
  Sys::Sphere sphere(tuff->getPosition(), 10.0f);
  const bool inWater = tuff->checkWater(nullptr, sphere) != nullptr;
  // A pluck needs a captain by this key; the panic text tells whether the tuff stood in water.
  if (mNavi == nullptr) {
    Sys::panic(kFile, __LINE__, inWater ? "getNavi():pullW" : "getNavi():Pull");
    return;
  }
  groundLeaveEffects(tuff, mNavi, false);
}

// ---- AUTONUKI ----

void TuffAutoNukiState::init(Tuff* tuff, StateArg*) {
  mTuff = tuff;
  // A draw that keeps the sequence of the random numbers.
  (void)qstl::rng::rand();
  tuff->startMotion(48, 48, this, nullptr);
  mPhase = 1;
  // The effects come at once here, whereas a plucked tuff waits for key 2 of its motion.
  groundLeaveEffects(tuff, tuff->mNavi, true);
}

void TuffAutoNukiState::exec(Tuff* tuff) {
  if (mPhase == 1 && !tuff->isMotion(48)) mPhase = 2;
  if (mPhase != 2) return;
  // A tuff that already has a captain joins him; any other gets brain action 1.
  if (tuff->mNavi != nullptr) {
    joinFormation(tuff, tuff->mNavi, 1);
  } else if (tuff->mBrain != nullptr) {
    tuff->mBrain->start(1, nullptr);
  }
  transit(tuff, TUFF_Walk, nullptr);
  tellColourMet(tuff);
}

void TuffAutoNukiState::onKeyEvent(Tuff*, const SysShape::KeyEvent& event) {
  if (event.mType == kEndKey) mPhase = 2;
}

// ---- TANE ----

void TuffTaneState::init(Tuff* tuff, StateArg*) {
  tuff->startMotion(36, 36, nullptr, nullptr);
  // a lies between 9.5 and 10, so seeds fall slightly differently. A draw of 0.5 gives 9.75, hence
  // a horizontal drag of 1.95 and a vertical one of 2.4375.
  const float a = 10.0f - 0.5f * random01();
  mHorizontalDrag = 0.2f * a;
  mVerticalDrag = 0.25f * a;
  // Pushing stays off while the seed is in the air; cleanup turns it on again.
  tuff->setPushable(false);
}

void TuffTaneState::exec(Tuff* tuff) { tuff->applyAirDrag(frameTime(), mHorizontalDrag, mVerticalDrag); }

void TuffTaneState::cleanup(Tuff* tuff) { tuff->setPushable(true); }

void TuffTaneState::onBounce(Tuff* tuff, Sys::Triangle*) {
  if (tuff->mBrain != nullptr) tuff->mBrain->start(1, nullptr);
  transit(tuff, TUFF_Walk, nullptr);
}

// ---- DOPE ----

void TuffDopeState::init(Tuff* tuff, StateArg* arg) {
  mTuff = tuff;
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mKind = static_cast<std::int16_t>(static_cast<DopeStateArg*>(arg)->mKind);
  // A random wait of up to 0.3 keeps tuffs that enter together from moving in step.
  mDelay = random01() * 0.3f;
  mStarted = 0;
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // Cleared so that a whistle from an earlier use of this state cannot redirect the tuff now.
  mWhistler = nullptr;
}

// Reached from the end key and from exec. A captain who whistled meanwhile becomes the tuff's
// captain before the formation starts; without a whistle the old one stays.
void TuffDopeState::finish(Tuff* tuff) {
  if (mWhistler != nullptr) {
    tuff->mNavi = mWhistler;
    t2_tuff_set_navi(tuff, mWhistler);
    joinFormation(tuff, mWhistler, 0);
  }
  transit(tuff, TUFF_Walk, nullptr);
}

void TuffDopeState::exec(Tuff* tuff) {
  // During the wait the motion is not running yet, so the isMotion test below must not be reached
  // or the state would finish immediately.
  if (mStarted == 0) {
    mDelay -= frameTime();
    if (mDelay <= 0.0f) {
      mStarted = 1;
      (void)qstl::rng::rand();
      tuff->startMotion(mAnimation, mAnimation, this, nullptr);
    }
    return;
  }
  if (!tuff->isMotion(mAnimation)) finish(tuff);
}

void TuffDopeState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (event.mType == kEndKey) {
    finish(tuff);
  } else if (event.mType == 2) {
    tuff->startDope(mKind);
  }
}

// The call is remembered until finish, so the motion is not cut short; the last captain to whistle
// wins. InteractFue::actTuff calls this even for a state that cannot be whistled, unless the
// captain is of the other team.
void TuffDopeState::onWhistle(Tuff*, Navi* navi) { mWhistler = navi; }

// ---- ABSORB ----

void TuffAbsorbState::init(Tuff* tuff, StateArg* arg) {
  mTuff = tuff;
  auto* absorb = static_cast<AbsorbStateArg*>(arg);
  if (absorb == nullptr || absorb->mItem == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    mItem = nullptr;
    return;
  }
  mItem = absorb->mItem;
  tuff->startMotion(55, 55, this, nullptr);
  mPhase = 0;
  mDrunk = 0;
  tuff->turnTo(mItem->getPosition());
  partnerSound(tuff, mItem, 10291, false);
  mTicks = 0;
}

void TuffAbsorbState::exec(Tuff* tuff) {
  tuff->setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // Key 0 opens phase 1, and mDrunk then limits the tuff to one stimulate call.
  if (mPhase == 1 && mItem != nullptr && mItem->isAlive() && mDrunk == 0) {
    InteractAbsorb absorb(tuff);
    mItem->stimulate(absorb);
    mDrunk = 1;
  }
  if (mDrunk == 0) {
    ++mTicks;
    // Counts frames, not time. On the 181st frame without a drink the tuff is treated as having
    // drunk, which lets the next loop key end the motion and sends it on to Growup.
    if (mTicks >= 181) {
      mDrunk = 1;
      mTicks = 180;
    }
  }
  if (!tuff->isMotion(55)) transit(tuff, mDrunk != 0 ? TUFF_Growup : TUFF_Walk, nullptr);
}

void TuffAbsorbState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case 0:
      mPhase = 1;
      return;
    case 1:
      if (mItem == nullptr || mItem->mObjectTypeID != ItemHoney::Item::kTypeId) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        return;
      }
      // At the loop key the motion goes on only while the item is alive and shrinking and the tuff
      // has not drunk yet.
      if (!mItem->isAlive() || mDrunk != 0 || !mItem->isShrinking()) {
        mPhase = 2;
        tuff->finishMotion();
      }
      return;
    case kEndKey:
      transit(tuff, mDrunk != 0 ? TUFF_Growup : TUFF_Walk, nullptr);
      return;
    default:
      return;
  }
}

// ---- GROWUP ----

void TuffGrowupState::init(Tuff* tuff, StateArg*) {
  mTuff = tuff;
  // A draw of exactly 0.5 gives 19.
  mAnimation = random01() > 0.5f ? 18 : 19;
  tuff->startMotion(mAnimation, mAnimation, this, nullptr);
  // If the motion could not be started there will be no end key, so the state is left at once.
  if (!tuff->isMotion(mAnimation)) transit(tuff, TUFF_Walk, nullptr);
}

void TuffGrowupState::exec(Tuff* tuff) {
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (!tuff->isMotion(mAnimation)) transit(tuff, TUFF_Walk, nullptr);
}

void TuffGrowupState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (event.mType == kEndKey) {
    transit(tuff, TUFF_Walk, nullptr);
    return;
  }
  // A tuff already in flower skips the sound, the plate update and the cut scene too.
  if (event.mType != 2 || tuff->mHappa == kFlowerStage) return;
  tuff->changeHappa(kFlowerStage);
  if (tuff->mSoundObject != nullptr) tuff->playSound(10309, false);
  TuffAI::Action* running = tuff->mBrain != nullptr ? tuff->mBrain->getCurrentAction() : nullptr;
  // Only a tuff in formation has a place on a captain's plate that must learn of the new head. If
  // it has no captain, the first one alive is taken.
  if (running != nullptr && running == tuff->mBrain->mActions[0]) {
    if (tuff->mNavi == nullptr && naviMgr != nullptr) tuff->mNavi = naviMgr->getAliveOrder(0);
    if (tuff->mNavi != nullptr && tuff->mNavi->mPlate != nullptr) tuff->mNavi->mPlate->changeHead(tuff);
  }
  // Demo flag 20 is tested and then set, so the scene is requested once per play data.
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && playData != nullptr &&
      !playData->isDemoFlag(20)) {
    requestCutScene("g34_yellow_extract", tuff->getPosition(), tuff->getFaceDir(), tuff, nullptr);
    playData->setDemoFlag(20);
  }
}

}  // namespace Game
