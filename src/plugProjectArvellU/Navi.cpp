// The captain: construction, birth, the per-tick update, life and damage,
// the nearby holes, caves, geysers and nests, and the cut-scene hooks.
#include "Game/Navi.h"
#include "Game/NaviDemoCheck.h"

#include <cstring>

#include "Game/BaseItem.h"
#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/NaviState.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "TSSystem/SysIF.h"
#include "TSM/Navi.h"
#include "qstl/game/nplayer.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "navi";

bool moviePlays() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

// The first argument is 0 whichever captain asks, so two captains get the same answer. Without
// play data nothing is owned.
bool hasItem(int item) { return playData != nullptr && playData->hasNaviItem(0, item); }

// Height is ignored: points that differ by (3, 50, 4) are 5 apart. The reach tests below therefore
// work on slopes and ledges as on flat ground.
float groundDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return sqrtfSafe(dx * dx + dz * dz);
}

// This reads mTrigger, the fresh presses, whereas the cooldown in update reads mButton, the
// buttons being held. One matching bit is enough, and a captain without a pad presses nothing.
bool pressed(const Controller* pad, std::uint32_t bits) { return pad != nullptr && (pad->mButton.mTrigger & bits) != 0; }

// The card owner: the index, or its team with more than two captains.
int cardTeam(int index) { return qstl::nplayer::card_team(index); }

}  // namespace

// While set, getPosition takes a captain in a movie from his model's root joint instead of from
// mPosition.
bool Navi::sActorPosition = false;

// The one instance is built on first use and shared by all captains. Its hooks may be null, so
// callers test them before the call.
NaviRequests& NaviRequests::get() {
  static NaviRequests requests;
  return requests;
}

Navi::Navi() { construct(); }

// The index is stored before construct runs, because the captain's kind is worked out from it.
Navi::Navi(int index) : mNaviIndex(index) { construct(); }

void Navi::construct() {
  mObjectTypeID = 1;
  // The captain's inverse mass is 1.
  mMass = 1.0f;
  // Anything but 1 is folded to 0, so that the kind can index the two-entry colour tables in
  // onInit.
  mKind = t2_navi_kind(mNaviIndex) == 1 ? 1 : 0;
  mEffects = new efx::TNaviEffect();
  if (mEffects != nullptr) mEffects->init(&mPosition, this, this, mKind);
  mFsm = new NaviFSM();
  if (mFsm != nullptr) mFsm->init(this);
  mPlate = new CPlate(kPlateCapacity);
  mHistory = new PositionHistory();
  if (mHistory != nullptr) mHistory->alloc(kHistoryEntries);
  mSoundObj = new TSM::Navi(this);
}

// The effects are faded while their object still exists, since nothing could reach them after the
// delete. The whistle is not deleted here because it belongs to the day's heap.
Navi::~Navi() {
  if (mEffects != nullptr) {
    mEffects->fadeLight();
    mEffects->fadeLightAct();
    mEffects->fadeCursor();
    mEffects->fadeFueact();
    mEffects->fadeDamage();
  }
  delete mEffects;
  delete mFsm;
  delete mPlate;
  delete mHistory;
  delete mSoundObj;
}

FSMState<Navi>* Navi::getCurrState() { return mCurrentState; }

// The cast is unchecked, so the state handed in must be a NaviState or null.
void Navi::setCurrState(FSMState<Navi>* state) { mCurrentState = static_cast<NaviState*>(state); }

// Having no state gives -1, so callers can compare against a state number without a null test.
int Navi::getStateID() { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

void Navi::transit(int id, StateArg* arg) {
  if (mFsm != nullptr) mFsm->transit(this, id, arg);
}

NaviParms* Navi::getParms() {
  // The defaults are a single object shared by the captains that have no parameters of their own,
  // so a change made through this pointer reaches each of them.
  if (mParms != nullptr) return static_cast<NaviParms*>(mParms);
  // Outside every kit heap: a heap's end must not take the defaults along.
  static NaviParms defaults;
  return &defaults;
}

Vector3f Navi::getPosition() {
  // Column 3 of the joint's matrix is its world translation. If the model, joint or matrix is
  // missing, mPosition is the answer. Code that reads mPosition directly, such as the reach tests,
  // does not follow the joint.
  if (sActorPosition && isInMovie() && mModel != nullptr) {
    if (SysShape::Joint* root = mModel->getJoint("root")) {
      if (Matrix34* m = root->getWorldMatrix()) return m->getColumn(3);
    }
  }
  return mPosition;
}

// ---- Birth ----

void Navi::onInit(CreatureInitArg*) {
  mCStickHoldTicks = 0;
  mStuckCount = 0;
  mDisbandLock = 0;
  mActionCooldown = 0;
  mInvincibleTicks = 0;
  mFormationAngle = 0.0f;
  mSprays[0] = mSprays[1] = 0;

  initFakeTuff();
  // The animators need their manager before the Walk state starts below, because startMotion does
  // nothing while either one is missing.
  mPrimaryAnimator.mMgr = sAnimMgr;
  mSecondaryAnimator.mMgr = sAnimMgr;

  if (naviMgr != nullptr) naviMgr->setupNavi(this);
  // This comes after setupNavi so that the shared defaults are taken only if the manager has
  // supplied nothing.
  if (mParms == nullptr) mParms = getParms();

  mDisplayFlags = 0;
  mHiddenWhenDead = 0;
  mIdleTime = 0.0f;
  // The float heap of the day holds the whistle (the old one went with
  // the last day's heap).
  mWhistle = new NaviWhistle(this);
  if (mWhistle != nullptr) mWhistle->init();
  mNextTuff = nullptr;
  mThrowCharge = mThrowDistance = mThrowHeight = 0.0f;

  // With the captain archive loaded, "naviColl.txt" must give a root part.
  if (naviMgr != nullptr && (naviMgr->mCollFactory != nullptr || naviMgr->mCollRequired != 0)) {
    // mCollRequired alone also leads here, so the root part is checked even when no factory is
    // set.
    mCollTree = new CollTree();
    if (mCollTree != nullptr) mCollTree->createFromFactory(mModel, naviMgr->mCollFactory, nullptr);
    if (mCollTree == nullptr || mCollTree->mPart == nullptr) Sys::panic(kFile, __LINE__, "ザンーー（・д・）−−ネン\n");
  }

  if (mFsm != nullptr) mFsm->start(this, NSID_Walk, nullptr);

  // A joint that is not found stays null, and effectMatrix then falls back to the captain's base
  // matrix.
  mLeafJoint = mModel != nullptr ? mModel->getJoint("happajnt3") : nullptr;
  mHeadJoint = mModel != nullptr ? mModel->getJoint("headjnt") : nullptr;
  // The effects' colours are those of the captain's kind.
  if (mEffects != nullptr) {
    mEffects->setNaviIndex(mKind);
    // Bit 0x02 records that the leaf light is on. onMovieDraw reads it to know whether the light
    // has to come back after a scene.
    mEffects->mFlags |= 0x02;
    mEffects->createLight(effectMatrix(mLeafJoint));
  }

  mLife = getParms()->mNaviParms.mLife();
  mPluckingInRow = 0;
  const float scale = getModelScale();
  // The model scale is applied equally on the three axes.
  mScale = Vector3f(scale, scale, scale);
  mCursorPosition = mWhistle != nullptr ? mWhistle->mPosition : mPosition;
  // The cursor's colour animations of this kind (the last day's are gone
  // with their manager's reload, so they are not taken off first).
  const int kind = mKind == 1 ? 1 : 0;
  mRingAnimator.mAnimation = nullptr;
  mArrowAnimator.mAnimation = nullptr;
  mRingAnimator.start(naviMgr != nullptr ? naviMgr->mRingAnims[kind] : nullptr);
  mRingAnimator.restart();
  mArrowAnimator.start(naviMgr != nullptr ? naviMgr->mArrowAnims[kind] : nullptr);
  // A captain of the dead list stays dead.
  if (naviMgr != nullptr && naviMgr->isDead(mNaviIndex)) setAlive(false);
}

// The result is a pointer into the joint or the captain, not a copy, so it must not be kept beyond
// their lifetime. It is never null.
const Matrix34* Navi::effectMatrix(SysShape::Joint* joint) {
  if (joint != nullptr) {
    if (Matrix34* m = joint->getWorldMatrix()) return m;
  }
  return &mBaseTrMatrix;
}

void Navi::onKill(CreatureKillArg*) {
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  if (mEffects != nullptr) {
    // The bit is cleared together with the fade, so a later onMovieDraw does not remember the
    // light as still burning.
    mEffects->mFlags &= ~0x02u;
    mEffects->fadeLight();
  }
}

void Navi::onSetPosition(const Vector3f& position) {
  mPosition = position;
  updateBoundingSphere();
  // The sphere's centre is set outright after the general update, so it matches the new position.
  mBoundingSphere.mPosition = position;
  Radar::Mgr::attach(this, t2_navi_kind(mNaviIndex) == 0 ? Radar::kFirstCaptain : Radar::kOtherCaptain, 0);
  // The whistle is restarted after the move, then the cursor is taken from it; in the other order
  // the cursor would stay at the old place.
  if (mWhistle != nullptr) mWhistle->init();
  mCursorPosition = mWhistle != nullptr ? mWhistle->mPosition : position;
}

void Navi::setDeadLaydown() {
  setAlive(false);
  // A captain already in the Dead state is not sent there again, which would restart it.
  if (mFsm != nullptr && getStateID() != NSID_Dead) mFsm->transit(this, NSID_Dead, nullptr);
}

// ---- The tick ----

void Navi::update() {
  // The zero test comes first so that the counter stops at 0. isInvincible and loseLife both read
  // it.
  if (mInvincibleTicks != 0) --mInvincibleTicks;
  if (mSoundObj != nullptr) mSoundObj->frameUpdate();
  // The first-time event scenes of the story, before anything nearby can
  // take the tick.
  checkNaviDemo(*this);
  updateLook();
  updateLookCreature();
  // The lock runs down only while the wanted speed is above 20, so a captain standing still keeps
  // it.
  if (mDisbandLock != 0 && length(mTargetVelocity) > 20.0f) --mDisbandLock;
  if (mActionCooldown != 0) {
    if (mController != nullptr && (mController->mButton.mButton & kButtonA) != 0) {
      // Holding A keeps refilling a running cooldown. After the release it takes 9 updates to
      // reach 0: 8 after the first, 0 after the ninth. A cooldown already at 0 is not started
      // here.
      mActionCooldown = 9;
    } else {
      --mActionCooldown;
    }
  }
  if (mEffects != nullptr && mWaterBox != nullptr) mEffects->updateRipples();

  bool requested = false;
  searchNearbyObjects(requested);
  // A request takes the rest of the tick: no history point, no card, no state update and no plate
  // tick.
  if (requested) return;

  // The history keeps a point at most every 10 ticks, across the counter's
  // wrap.
  if (mHistory != nullptr && gameSystem != nullptr) {
    PositionHistoryEntry* last = mHistory->get(0);
    // With the last point at frame 100, a difference of 10 at frame 110 adds nothing and frame 111
    // adds the next. An empty history takes a point at once.
    if (last == nullptr || gameSystem->framesSince(last->mFrame) > 10) mHistory->add(mPosition);
  }

  if (gameSystem != nullptr && !gameSystem->paused() && gameSystem->isVersusMode() && mController != nullptr &&
      pressed(mController, kButtonY) && mCurrentState != nullptr && mCurrentState->canUseVsCard()) {
    GameMessageVsUseCard message(cardTeam(mNaviIndex));
    // An installed hook replaces the message to the section; the two are not both used.
    if (NaviRequests::get().vsCard != nullptr) {
      NaviRequests::get().vsCard(message);
    } else if (gameSystem->mSection != nullptr) {
      gameSystem->mSection->sendMessage(&message);
    }
  }

  if (mFsm != nullptr) mFsm->exec(this);
  // The plate ticks after the state has run, so it works with what the state did in this tick.
  if (mPlate != nullptr) mPlate->tick();
}

// Holes come first, then caves, then geysers, and a request made for one list keeps the later
// lists from being looked at. The search runs only in the Walk state and outside movies.
void Navi::searchNearbyObjects(bool& requested) {
  if (moviePlays() || getStateID() != NSID_Walk) return;
  const bool a = mController != nullptr && pressed(mController, kButtonA);
  NaviRequests& requests = NaviRequests::get();
  // The first object of each list that qualifies; with A pressed its
  // request ends the search (and the tick's update).
  bool found = false;
  if (ItemHole::mgr != nullptr) {
    ItemHole::mgr->forEach([&](ItemHole::Item& hole) {
      // forEach goes through the whole list, so the found flag is what makes the remaining calls
      // do nothing. A barrel on the hole makes it unusable.
      if (found || !hole.isAlive() || !hole.isOpen() || hole.mBlockingBarrel != nullptr) return;
      if (groundDistance(hole.getPosition(), mPosition) >= kHoleReach) return;
      found = true;
      if (a) {
        if (requests.hole != nullptr) requests.hole(&hole, mController);
        // The request counts even when no hook is installed, so the press still ends the tick.
        requested = true;
      }
    });
    if (requested) return;
  }
  found = false;
  if (ItemCave::mgr != nullptr) {
    ItemCave::mgr->forEach([&](ItemCave::Item& cave) {
      if (found || !cave.isAlive() || cave.mBlockingBarrel != nullptr) return;
      if (groundDistance(cave.getPosition(), mPosition) >= kCaveReach) return;
      found = true;
      if (a) {
        // The cave hook is given the captain's index, where the hole and geyser hooks get his
        // controller.
        if (requests.cave != nullptr) requests.cave(&cave, mNaviIndex);
        requested = true;
      }
    });
    if (requested) return;
  }
  found = false;
  if (ItemBigFountain::mgr != nullptr) {
    ItemBigFountain::mgr->forEach([&](ItemBigFountain::Item& geyser) {
      if (found || !geyser.isOpen()) return;
      if (groundDistance(geyser.getPosition(), mPosition) >= kCaveReach) return;
      found = true;
      // An open geyser that is still alive counts as found but takes no request, and geysers after
      // it in the list are not considered.
      if (a && !geyser.isAlive()) {
        if (requests.geyser != nullptr) requests.geyser(&geyser, mController);
        requested = true;
      }
    });
  }
}

// The result is null unless this is a story game past day count 0, with the captain walking and no
// movie playing. With several nests in reach, the last one in the list is returned, not the
// nearest.
Onyon* Navi::findOnyon() {
  if (gameSystem == nullptr || !gameSystem->isMode(kModeStory) || ItemOnyon::mgr == nullptr || moviePlays()) {
    return nullptr;
  }
  if (gameSystem->mTimeMgr == nullptr || gameSystem->mTimeMgr->mDayCount == 0 || getStateID() != NSID_Walk) {
    return nullptr;
  }
  Onyon* found = nullptr;
  // The ship takes part once the play data holds container 3 or 4; until then it is passed over.
  const bool shipUsable = playData != nullptr && (playData->hasContainer(4) || playData->hasContainer(3));
  ItemOnyon::mgr->forEach([&](Onyon& onyon) {
    if (onyon.mKind == Onyon::kPod) return;
    if (onyon.mKind == Onyon::kShip && !shipUsable) return;
    // A nest exactly at kNestReach is out of reach and has its light put out. The pod and an
    // unusable ship return earlier, so their lights are not touched.
    if (groundDistance(onyon.getPosition(), mPosition) < kNestReach) {
      onyon.mReachLight = 1;
      TSSystem::playSystemSe(4123);
      found = &onyon;
    } else {
      onyon.mReachLight = 0;
    }
  });
  return found;
}

void Navi::doAnimation() {
  FakeTuff::doAnimation();
  // Without a map the same steps run without its floor check: the body
  // steers toward its target velocity on flat ground.
  if (mapMgr == nullptr && !isMovieMotion() && mWalkableFloor == nullptr && !(isInMovie() && !isMovieExtra())) {
    updateVelocity();
    turnToVelocity();
  }
  if (mLeafJoint != nullptr) {
    if (Matrix34* m = mLeafJoint->getWorldMatrix()) {
      // The tip is the point 5 units along the leaf joint's own x axis, turned into world space.
      // If the joint exists but has no matrix, the last tip is kept.
      mLeafTip = m->mtxMult(Vector3f(5.0f, 0.0f, 0.0f));
    }
  } else {
    mLeafTip = mPosition;
  }
  if (mWhistle != nullptr) {
    // The cursor effect needs a pad as well, so a captain nobody steers shows none, though his
    // cursor position still follows the whistle.
    if (mEffects != nullptr && mController != nullptr) mEffects->updateCursor(mWhistle->mPosition, mWhistle->mRadius);
    mCursorPosition = mWhistle->mPosition;
  }
  placeCursorModels();
  for (SysShape::Model* model : {mCursorModel, mMarkerModel}) {
    if (model == nullptr || model->mModel == nullptr) continue;
    // The placement is copied in before calc, so the model is worked out from this tick's matrix
    // and not the last one.
    std::memcpy(model->mModel->mBaseMtx, mCursorMatrix.mMatrix, sizeof(mCursorMatrix.mMatrix));
    model->mModel->calc();
  }
}

void Navi::doEntry() {
  FakeTuff::doEntry();
  // The bits 0x10 and 0x20 within 0x34 are the ones doSetView tests for viewports 0 and 1, so a
  // hidden dead captain counts as unseen in both.
  if (!isAlive() && mHiddenWhenDead != 0) mLod &= static_cast<std::uint8_t>(~0x34u);
  mCursorDrawn = 0;
  // Only the captain the player steers shows his cursor.
  if (mController == nullptr) return;
  // onMovieBegin sets this bit and onMovieEnd clears it. The colour animations below run on even
  // while the cursor is hidden.
  const bool shown = (mDisplayFlags & 0x01) == 0;
  mRingAnimator.animate(10.0f);
  mArrowAnimator.animate(0.0f);
  if (shown && mCursorModel != nullptr && mCursorModel->mModel != nullptr) {
    mCursorModel->mModel->entry();
    // The flag is set only when the cursor model really went in for drawing; it was cleared at the
    // top for this tick.
    mCursorDrawn = 1;
  }
  if (mMarkerModel == nullptr || mMarkerModel->mModel == nullptr) return;
  // The marker takes the colour of the tufflet he would throw next.
  Q3DModel* marker = mMarkerModel->mModel;
  Q3DModelData* data = marker->getModelData();
  Q3DMaterial* material = data != nullptr && data->getMaterialTable().mMaterialNum > 0
                              ? data->getMaterialTable().getMaterialNodePointer(0)
                              : nullptr;
  if (material != nullptr && material->mTevBlock != nullptr) {
    // White is used when there is no next tufflet or its colour lies outside the table, and the
    // range test also protects the lookup.
    Q3DColorS10 colour{255, 255, 255, 255};
    if (mNextTuff != nullptr && mNextTuff->mColourKind < Tuff::kColourCount) {
      const std::uint8_t* tint = Tuff::kColours[mNextTuff->mColourKind].mTint;
      colour = Q3DColorS10{static_cast<std::int16_t>(tint[0]), static_cast<std::int16_t>(tint[1]),
                           static_cast<std::int16_t>(tint[2]), static_cast<std::int16_t>(tint[3])};
    }
    // The colour goes in before the two calls that refresh the material, so that both see the new
    // value.
    material->mTevBlock->setTevColor(0, colour);
    marker->calcMaterial();
    marker->diffMaterials();
  }
  if (shown) marker->entry();
}

void Navi::doSetView(int viewportNo) {
  Creature::doSetView(viewportNo);
  if (viewportNo < 0 || viewportNo > 1) return;
  // Viewport 0 tests bit 0x10 and viewport 1 tests 0x20. Other viewport numbers returned above,
  // leaving the cursor models as they were.
  const bool seen = (mLod & (0x10 << viewportNo)) != 0;
  for (SysShape::Model* model : {mCursorModel, mMarkerModel}) {
    if (model == nullptr) continue;
    model->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
    if (seen) {
      model->showAll();
    } else {
      model->hideAll();
    }
  }
}

void Navi::doViewCalc() {
  Creature::doViewCalc();
  for (SysShape::Model* model : {mCursorModel, mMarkerModel}) {
    if (model != nullptr) model->viewCalc();
  }
}

void Navi::doSimulation(float dt) {
  if (moviePlays()) {
    // The velocities and the collision push are cleared before the base step, or the captain would
    // slide on through a scene.
    mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  }
  FakeTuff::doSimulation(dt);
}

// ---- Life ----

bool Navi::isInvincible() {
  if (moviePlays() || mInvincibleTicks != 0) return true;
  // When play is not active, or no game system or state exists, the captain counts as invincible,
  // so a hit cannot land during setup.
  if (gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kPlayActive)) return true;
  if (mCurrentState == nullptr) return true;
  return mCurrentState->isInvincible();
}

// This is the show of a hit and leaves life alone. The shake and rumble go to the camera number
// that belongs to this captain.
void Navi::showHit() {
  if (mSoundObj != nullptr) mSoundObj->startSound(2063, 0);
  if (cameraMgr != nullptr) cameraMgr->startVibration(29, t2_cam_id(mNaviIndex));
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(1, t2_cam_id(mNaviIndex));
  if (mEffects != nullptr) mEffects->createDamage(effectMatrix(mHeadJoint));
  ++mDamageBursts;
  startDamageCue();
}

void Navi::takeDamage(float amount) {
  if (!isAlive() || isInvincible() || NaviRequests::get().noDamage) return;
  // The shield is applied before the damage argument is built, so the state and the life loss use
  // the same amount. With a factor of 0.5, a hit of 10 costs 5.
  if (hasItem(5)) amount *= getParms()->mNaviParms.mShieldDamageFactor();
  // A captain already in the Damaged state ignores further hits, so one blow touching him over
  // several ticks costs life once.
  if (getStateID() == NSID_Damaged) return;
  NaviDamageArg arg(amount);
  transit(NSID_Damaged, &arg);
  mLife -= amount;
  showHit();
  // Death comes below 1, not at 0: a life of 10.5 after a loss of 10 leaves 0.5, and he dies.
  if (mLife < 1.0f && getStateID() != NSID_Dead) transit(NSID_Dead, nullptr);
}

// Unlike takeDamage, this does not send the captain into the Damaged state; he carries on with
// what he was doing unless the loss kills him.
void Navi::loseLife(float amount, bool show) {
  if (moviePlays() || gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kPlayActive)) return;
  if (NaviRequests::get().noDamage) return;
  if (hasItem(5)) amount *= getParms()->mNaviParms.mShieldDamageFactor();
  // The Damaged state stops further hits of takeDamage, not this loss.
  const bool stateInvincible =
      mCurrentState != nullptr && mCurrentState->mId != NSID_Damaged && mCurrentState->isInvincible();
  // The guards stand before the subtraction, so a refused loss changes nothing and shows nothing.
  if (!isAlive() || stateInvincible || mInvincibleTicks != 0) return;
  mLife -= amount;
  if (show) showHit();
  if (mLife < 1.0f && getStateID() != NSID_Dead) transit(NSID_Dead, nullptr);
}

void Navi::resetLife() { mLife = getParms()->mNaviParms.mLife(); }

float Navi::getLifeRatio() const {
  // getParms is not const, so the cast is needed to ask it from here. A full life of 0 gives a
  // ratio of 0 and avoids the division; 25 of 100 gives 0.25.
  const float full = const_cast<Navi*>(this)->getParms()->mNaviParms.mLife();
  return full > 0.0f ? mLife / full : 0.0f;
}

void Navi::layDownDead() {
  // One bit stands for one captain, so index 2 sets the value 4. The byte has room for indices 0
  // to 7, hence the bound.
  if (playData != nullptr && mNaviIndex < 8) playData->mNaviDownFlags |= static_cast<std::uint8_t>(1u << mNaviIndex);
  // The spot is given relative to the map's demo matrix. Captain 0 has his own, and the others
  // share the second.
  const Vector3f local = mNaviIndex == 0 ? Vector3f(-170.0f, 0.0f, 40.0f) : Vector3f(-190.0f, 0.0f, 10.0f);
  const Matrix34* start = mapMgr != nullptr ? mapMgr->getDemoMatrix() : nullptr;
  if (start != nullptr) {
    setPosition(start->mtxMult(local), false);
  } else {
    // With no place to lie, he stays where he is and doEntry takes him out of view.
    mHiddenWhenDead = 1;
  }
  startMotion(5, 5, this, nullptr);
  setAlive(false);
  // The manager's dead list is what onInit consults, so this keeps him dead when he is next
  // initialised.
  if (naviMgr != nullptr) naviMgr->informDeath(mNaviIndex);
  mLife = 0.0f;
}

void Navi::onMovieDraw(bool on) {
  if (isInMovie() || mEffects == nullptr) return;
  if (!on) {
    // The light's state is remembered before the bit is cleared below. Turning drawing back on
    // relies on this, so the off call has to come first.
    mLightWasOn = (mEffects->mFlags & 0x02) != 0 ? 1 : 0;
    mEffectsRemembered = 1;
    mEffects->fadeLight();
    mEffects->fadeLightAct();
    mEffects->fadeCursor();
    mEffects->fadeFueact();
    mEffects->mFlags &= ~0x02u;
  } else if (isAlive() && mEffectsRemembered != 0 && mLightWasOn != 0) {
    // The light returns only for a living captain whose light was on when drawing was turned off.
    mEffects->mFlags |= 0x02;
    mEffects->createLight(effectMatrix(mLeafJoint));
  }
}

// ---- Contacts ----

void Navi::inWaterCallback(WaterBox* water) {
  if (mEffects != nullptr) {
    // The effects are given a pointer to the water's height, not its value. outWaterCallback sets
    // it back to null when he leaves.
    mEffects->mWaterHeight = water != nullptr ? water->getSeaHeightPtr() : nullptr;
    mEffects->mFlags |= efx::TNaviEffect::kRipples;
  }
  if (mSoundObj != nullptr) mSoundObj->startSound(2068, 0);
}

void Navi::outWaterCallback() {
  if (mEffects != nullptr) {
    mEffects->mFlags &= ~efx::TNaviEffect::kRipples;
    mEffects->mWaterHeight = nullptr;
  }
}

void Navi::bounceCallback(Sys::Triangle* triangle) {
  if (mCurrentState != nullptr) mCurrentState->onBounce(this, triangle);
}

void Navi::collisionCallback(CollEvent& event) {
  if (mCurrentState != nullptr) mCurrentState->onCollision(this, event);
}

void Navi::wallCallback(WallEvent& event) {
  if (mCurrentState != nullptr) mCurrentState->onWallHit(this, event);
}

void Navi::platCallback(PlatEvent& event) {
  PlatInstance* instance = event.mInstance;
  if (instance == nullptr) return;
  if (instance->mId.matchWildcard(makeFourCharId("elec"), '*')) {
    // Owning item 1 makes electric plates harmless to him.
    if (hasItem(1)) return;
    // The plate's facing axis.
    Vector3f n = instance->mMatrix != nullptr ? instance->mMatrix->getColumn(2) : Vector3f(0.0f, 0.0f, 1.0f);
    normalise(n);
    const Vector3f from = instance->getPosition();
    // The sign tells which side of the plate he is on, so the flick throws him back the way he
    // came. With the axis (0, 0, 1) and the captain at a smaller z, side is -1 and the push is 150
    // up and 200 toward negative z. Exactly on the plane counts as the positive side.
    const float side = (mPosition - from).dot(n) >= 0.0f ? 1.0f : -1.0f;
    NaviFlickInitArg arg(event.mCreature, Vector3f(side * n.x * 200.0f, 150.0f, side * n.z * 200.0f),
                     getParms()->mNaviParms.mElecGateDamage());
    transit(NSID_Flick, &arg);
  } else if (instance->mId.matchWildcard(makeFourCharId("finl"), '*')) {
    // A "finl" plate does him no harm but narrows his squad's formation.
    if (mPlate != nullptr) mPlate->narrow();
  }
}

void Navi::onStickStart(Creature* other) {
  // Only tufflets are counted, here and in onStickEnd, so the two stay in balance. The zero test
  // there keeps the count from running below 0.
  if (other != nullptr && other->isTuff()) ++mStuckCount;
}

void Navi::onStickEnd(Creature* other) {
  if (other != nullptr && other->isTuff() && mStuckCount != 0) --mStuckCount;
}

bool Navi::ignoresCollisionWith(Creature* other) {
  // Captains in a movie pass through one another, whatever their state would say; this is tested
  // before the state is asked.
  if (moviePlayer != nullptr && isInMovie() && other != nullptr && other->isNavi()) return true;
  if (mCurrentState != nullptr) return mCurrentState->ignoresCollisionWith(this, other);
  return false;
}

// The captain's own handling runs only if the common part accepts the interaction.
bool Navi::stimulate(Interaction& interaction) { return interaction.actCommon(this) && interaction.actNavi(this); }

void Navi::onKeyEvent(const SysShape::KeyEvent& event) {
  if (mCurrentState != nullptr) mCurrentState->onKeyEvent(this, event);
  if (event.mType == 200 || event.mType == 201) {
    // Water shifts the sound choice by 4: event 200 in water asks for base 2112 with 4, on dry
    // ground with 0.
    const std::uint32_t material = mWaterBox != nullptr ? 4 : 0;
    const std::uint32_t base = event.mType == 200 ? 2112 : 2080;
    if (mSoundObj != nullptr) mSoundObj->startRandomVoice(base, material);
  }
}

int Navi::getDownfloorMass() {
  // A tufflet held ready to throw adds its weight to the captain's, and a black one adds 1 more. A
  // base weight of 1 becomes 2, or 3 with a black one.
  int mass = getParms()->mNaviParms.mSeesawWeight();
  if (getStateID() == NSID_ThrowWait && mNextTuff != nullptr) {
    if (mNextTuff->getStateID() == TUFF_Hanged) {
      ++mass;
      if (mNextTuff->mColourKind == Tuff::kBlack) ++mass;
    }
  }
  return mass;
}

// ---- Cut scenes ----

void Navi::resetCursorEffect() {
  if (mEffects == nullptr) return;
  mEffects->fadeCursor();
  mEffects->fadeFueact();
}

void Navi::onMovieBegin(bool) {
  // This bit hides the cursor models in doEntry until onMovieEnd clears it.
  mDisplayFlags |= 0x01;
  if (mEffects != nullptr) {
    mEffects->fadeCursor();
    mEffects->fadeLightAct();
    mEffects->fadeFueact();
  }
}

void Navi::onMovieEnd(bool) {
  mDisplayFlags &= static_cast<std::uint8_t>(~0x01u);
  startMotion(kMotionStand, kMotionStand, this, nullptr);
}

void Navi::movieStartAnim(int animation) {
  startMotion(animation, animation, this, nullptr);
  // The speed is set after the motion starts, so 30 is the value that stands.
  mMotionSpeed = 30.0f;
}

void Navi::movieStartDemoAnim(SysShape::AnimInfo* info) {
  mPrimaryAnimator.startExMotion(info);
  // Both animators get the same motion, so the body does not blend two poses. One that does not
  // fit the model stops the game with a panic.
  mSecondaryAnimator.startExMotion(info);
  if (!mPrimaryAnimator.isValidFor(mModel) || !mSecondaryAnimator.isValidFor(mModel)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  }
}

void Navi::moviePlace(const Vector3f& position, float faceDir) {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  // The old position is saved before the move, so it holds the place he left.
  mOldPosition = mPosition;
  setPosition(position, false);
  mFaceDir = faceDir;
}

void Navi::movieSetFaceDir(float faceDir) {
  mFaceDir = faceDir;
  // The whistle turns with him but keeps its distance, so the cursor stays in front of the new
  // facing.
  if (mWhistle != nullptr) mWhistle->setDirectionKeepLength(faceDir);
}

bool Navi::movieGotoPos(const Vector3f& goal) {
  // The caller repeats this until it returns true, within 20 units on the ground. Beyond that the
  // direction cannot have zero length, so it is fit to be normalised.
  if (groundDistance(goal, mPosition) < 20.0f) {
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    return true;
  }
  Vector3f direction(goal.x - mPosition.x, 0.0f, goal.z - mPosition.z);
  normalise(direction);
  // He walks at half his normal speed: a walk speed of 160 gives 80.
  mTargetVelocity = direction * (getParms()->mNaviParms.mWalkSpeed() * 0.5f);
  return false;
}

// This form passes no flags and no target, so command 100 kills no tufflets and commands 102 and
// 103 end in their panic.
void Navi::movieCommand(int command, MoviePlayer*) { movieCommand(command, 0, nullptr); }

void Navi::movieCommand(int command, std::uint32_t flags, Creature* target) {
  switch (command) {
    case 100:
      mSquadCommand = 100;
      sendAllHome();
      // Flag bit 2 also removes the tufflets, after the squad has been sent home.
      if ((flags & 2) != 0 && tuffMgr != nullptr) tuffMgr->killAllTuffs(0);
      break;
    case 102:
      if (target == nullptr) {
        Sys::panic(kFile, __LINE__, "no target!! HOLEIN\n");
        // The return keeps the null target from being used below should the panic come back.
        return;
      }
      mSquadCommand = 102;
      // The command and its target are stored before the squad is sent off.
      mSquadTarget = target;
      sendIntoHole(target->getPosition());
      break;
    case 103:
      if (target == nullptr) {
        Sys::panic(kFile, __LINE__, "no target!! FOUNTAINON\n");
        return;
      }
      mSquadCommand = 103;
      mSquadTarget = target;
      sendOntoGeyser(target->getPosition());
      break;
    case 104:
      mShadowOff = 1;
      if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
      break;
    case 105:
      onMovieDraw(false);
      break;
    case 106:
      onMovieDraw(true);
      break;
    case 107:
      mShadowOff = 0;
      if (shadowMgr != nullptr) shadowMgr->enableShadow(this);
      break;
    default:
      break;
  }
}

void Navi::getShadowParam(ShadowParam& param) {
  // The shadow starts half a unit above his feet and its normal points straight up, whatever the
  // slope under him.
  param.mPosition = mPosition + Vector3f(0.0f, 0.5f, 0.0f);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 10.0f;
  param.mRadius = 4.0f;
}

void Navi::startMotion(int primaryId, int secondaryId, SysShape::MotionListener* primaryListener,
                       SysShape::MotionListener* secondaryListener) {
  if (mPrimaryAnimator.mMgr == nullptr || mSecondaryAnimator.mMgr == nullptr) return;
  FakeTuff::startMotion(primaryId, secondaryId, primaryListener, secondaryListener);
}

// ---- Small queries ----

int Navi::getNextTuffKind() {
  if (mNextTuff == nullptr) return 0;
  // The result is 0 for no tufflet, otherwise colour times 3 plus the leaf stage plus 1: colour 2
  // with stage 1 gives 8. Stages from 0 to 2 keep the numbers of different colours apart.
  return mNextTuff->mColourKind * 3 + mNextTuff->mHappa + 1;
}

bool Navi::hasDope(int kind) const { return getDopeCount(kind) > 0; }

int Navi::getDopeCount(int kind) const {
  if (kind < 0 || kind > 1) return 0;
  // In versus mode a captain has his own sprays; otherwise the count comes from the play data,
  // which the captains share. Kinds other than 0 and 1 count as none.
  if (gameSystem != nullptr && gameSystem->isVersusMode()) return mSprays[kind];
  return playData != nullptr ? playData->getDope(kind) : 0;
}

void Navi::useDope(int kind) {
  if (kind < 0 || kind > 1) return;
  if (gameSystem != nullptr && gameSystem->isVersusMode()) {
    // Unlimited sprays apply in versus mode only. In both modes the count is tested before it is
    // lowered, so it does not go below 0.
    if (NaviRequests::get().unlimitedSprays) return;
    if (mSprays[kind] > 0) --mSprays[kind];
  } else if (playData != nullptr && playData->getDope(kind) > 0) {
    playData->useDope(kind);
  }
}

void Navi::addDope(int kind) {
  if (kind < 0 || kind > 1) return;
  if (gameSystem != nullptr && gameSystem->isVersusMode()) {
    // The message names the captain's team, not his index, and is sent before his count goes up.
    GameMessageVsGetDoping message(t2_navi_team(mNaviIndex), kind);
    if (gameSystem->mSection != nullptr) gameSystem->mSection->sendMessage(&message);
    ++mSprays[kind];
  } else if (playData != nullptr) {
    playData->incDope(kind);
  }
}

bool Navi::addFollower(Creature* creature) {
  // A null creature or a full party is refused with false and changes nothing. Duplicates are not
  // looked for, so a creature added twice takes two places.
  if (creature == nullptr || mPartyCount >= kPartyCapacity) return false;
  mParty[mPartyCount++] = creature;
  return true;
}

}  // namespace Game
