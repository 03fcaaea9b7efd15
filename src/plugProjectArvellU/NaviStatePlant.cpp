// The captain's spray and honey states.
#include "Game/NaviStatePlant.h"

#include "Game/CPlate.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/NaviWhistle.h"
#include "Game/Tuff.h"
#include "TSM/Navi.h"
#include "efx/efxTuff.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

constexpr const char* kFile = "naviStatePlant";
constexpr int kSprayMotion = 19;
constexpr int kDrinkMotion = 55;

void naviSound(Navi* navi, int id) {
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(static_cast<std::uint32_t>(id), 0);
}

void standStill(Navi* navi) {
  navi->setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
  navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

}  // namespace

// ---- Dope ----

void NaviDopeState::init(Navi* navi, StateArg* arg) {
  ++mInits;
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
  if ((followers == 0 && mKind == 0) || !navi->hasDope(mKind)) return;
  if (followers > 0) centre = centre * (1.0f / static_cast<float>(followers));
  navi->startMotion(kSprayMotion, kSprayMotion, navi, nullptr);
  if (mKind == 1) {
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
  mSprayed = 1;
  navi->sprayDope(mKind, mSprayPoint);
  navi->useDope(mKind);
}

void NaviDopeState::exec(Navi* navi) {
  if (mSprayed == 0 || !navi->isMotion(kSprayMotion)) transit(navi, NSID_Walk, nullptr);
}

void NaviDopeState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (mSprayed != 0 && event.mType == SysShape::KeyEvent::kAnimationEnd) transit(navi, NSID_Walk, nullptr);
}

// ---- Absorb ----

void NaviAbsorbState::init(Navi* navi, StateArg* arg) {
  ++mInits;
  auto* drop = static_cast<NaviCreatureArg*>(arg);
  mItem = drop != nullptr ? static_cast<ItemHoney::Item*>(drop->mCreature) : nullptr;
  if (mItem == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  navi->startMotion(kDrinkMotion, kDrinkMotion, navi, nullptr);
  naviSound(navi, 2060);
  mSubState = 0;
  mAbsorbed = 0;
  navi->turnTo(mItem->getPosition());
}

void NaviAbsorbState::exec(Navi* navi) {
  standStill(navi);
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
      if (mItem == nullptr || !mItem->isAlive() || !mItem->isShrinking()) {
        mSubState = 2;
        navi->finishMotion();
      }
      return;
    case SysShape::KeyEvent::kAnimationEnd:
      if (mAbsorbed != 0 && mItem != nullptr) navi->addDope(mItem->mHoneyKind == 1 ? 0 : 1);
      transit(navi, NSID_Walk, nullptr);
      return;
    default:
      return;
  }
}

}  // namespace Game
