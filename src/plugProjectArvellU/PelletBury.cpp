// The pellet's side of burying: the bury depths of its config, the mound
// a buried pellet gets when it is placed, and the saved dug-out flag.
#include "Game/Pellet.h"

#include "Game/GameSystem.h"
#include "Game/ItemTreasure.h"
#include "Game/MapMgr.h"
#include "Game/Onyon.h"
#include "Game/Route.h"
#include "Game/TexCaster.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

float Pellet::getBuryDepth() {
  PelletConfig* config = getConfig();
  return config != nullptr ? config->mParms.mDepth() : 0.0f;
}

float Pellet::getBuryDepthMax() {
  PelletConfig* config = getConfig();
  return config != nullptr ? config->mParms.mDepthMax() : 0.0f;
}

float Pellet::getBuryDepthCurve(float t) {
  PelletConfig* config = getConfig();
  const int i = static_cast<int>(4.0f * t);
  if (!(t >= 0.0f && t <= 1.0f) || i < 0 || i > 4) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return 0.0f;
  }
  if (config == nullptr) return 0.0f;
  const float v[5] = {config->mParms.mDepthA(), config->mParms.mDepthB(), config->mParms.mDepthC(),
                      config->mParms.mDepthD(), config->mParms.mDepthD()};
  const float f = 4.0f * (t - static_cast<float>(i) / 4.0f);
  // At t = 1 the last point repeats: i + 1 stays inside the table.
  return i == 4 ? v[4] : (1.0f - f) * v[i] + f * v[i + 1];
}

bool Pellet::needsMound() {
  if (mDugOut != 0 || mCaptureMatrix != nullptr) return false;
  if (gameSystem != nullptr && gameSystem->mMode == kModePictureBook) return false;
  // A mound digs by quarters of the depth max: without one the pellet
  // could never come out, so it is not buried at all.
  if (getBuryDepthMax() <= 0.0f) return false;
  const bool buried = getBuryDepth() > 0.0f;
  if (gameSystem != nullptr && gameSystem->isVersusMode()) {
    if (mVsKind == kVsRedMarble || mVsKind == kVsBlueMarble) return false;
    if (mVsKind == kVsYellowMarble) return buried || getStateID() != PELSTATE_ScaleAppear;
  }
  return buried;
}

void Pellet::placeInMound() {
  if (!isAlive() || ItemTreasure::mgr == nullptr || !needsMound()) return;
  ItemTreasure::Item* mound = ItemTreasure::mgr->birth();
  if (mound == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "がっかり\n");
    return;
  }
  Vector3f at = mPosition;
  if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
  mPosition = at;
  mound->init(nullptr);
  mound->setPosition(at, false);
  mound->setPellet(this);
}

namespace {

// A way point that is the spot of a colour nest or of the ship.
bool isNestSpot(const WayPoint* wayPoint) {
  if (wayPoint == nullptr || ItemOnyon::mgr == nullptr) return false;
  for (int slot : {0, 1, 2, 4}) {
    const Onyon* nest = ItemOnyon::mgr->mSlots[slot];
    if (nest != nullptr && nest->mNearestWayPoint == wayPoint) return true;
  }
  return false;
}

}  // namespace

void Pellet::setupTextureCaster() {
  if (mTextureCaster != nullptr || TexCaster::mgr == nullptr) return;
  const Sys::Sphere sphere{mPosition, 2.0f * getConfigPRadius()};
  const float angle = static_cast<float>(qstl::rng::rand()) / 32768.0f * 6.2831855f;
  mTextureCaster = TexCaster::mgr->makeCaster(sphere, angle);
  if (mTextureCaster == nullptr) return;
  mHasTextureCaster = 1;
  if (mCaptureMatrix != nullptr) {
    mTextureCaster->hide();
  } else {
    mTextureCaster->fadeIn(0.5f);
  }
}

void Pellet::doSave(Stream& stream) { stream.writeByte(mDugOut); }

void Pellet::doLoad(Stream& stream) {
  mDugOut = stream.readByte();
  if (mapMgr == nullptr || mapMgr->mRouteMgr == nullptr) return;
  WPSearchArg nearest(mPosition, nullptr, false, 10.0f);
  if (!isNestSpot(mapMgr->mRouteMgr->getNearestWayPoint(nearest))) return;
  struct AwayFromNests : public Condition<WayPoint> {
    bool satisfy(WayPoint* wayPoint) override { return !isNestSpot(wayPoint); }
  } away;
  WPSearchArg clear(mPosition, &away, false, 10.0f);
  WayPoint* to = mapMgr->mRouteMgr->getNearestWayPoint(clear);
  if (to == nullptr) return;
  setPosition(to->mPosition + Vector3f(0.0f, getConfigHeight() * 0.5f, 0.0f), false);
}

}  // namespace Game
