// The tuff: its colours, birth and end, its tick, water, doping, speeds
// and strengths, and the things its head looks at.
#include "Game/Tuff.h"
#include "Game/Radar.h"

#include <cinttypes>
#include <cstring>

#include "Game/AIConstants.h"
#include "Game/BirthMgr.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/TuffAI.h"
#include "Game/TuffEffectSet.h"
#include "Game/TuffMgr.h"
#include "Game/VsGameSection.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "TSM/Tuff.h"
#include "qstl/game/navi_rules.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Triangle.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "tuff";
// The voice-gate frames a plant creature's sounds wait after a reset.
constexpr std::int32_t kVoiceGate = 90;

// Stays below 1 as long as rand() gives at most 32767.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

TuffParms::Parms* tuffParms() { return &Tuff::getTuffParms()->mTuffParms; }

}  // namespace

// Several of these numbers stand again as literals in the methods below: the scales in
// getColourScale(), the radii in changeShape(), the 10 of the black row in getDownfloorMass() and
// the last column in attachRadar(). A change to a row does not reach those methods.
const TuffColourInfo Tuff::kColours[kColourCount] = {
    {"tuff_t2_blue", {0, 50, 255, 255}, 1.0f, 4.0f, 1, 4},
    {"tuff_t2_red", {255, 30, 0, 255}, 1.0f, 4.0f, 1, 3},
    {"tuff_t2_yellow", {255, 210, 0, 255}, 1.0f, 4.0f, 1, 5},
    {"tuff_t2_black", {28, 0, 52, 255}, 1.2f, 4.0f, 10, 6},
    {"tuff_t2_white", {255, 230, 255, 255}, 0.8f, 4.0f, 1, 7},
    {"tuff_kovodizo", {255, 140, 0, 255}, 1.0f, 7.0f, 1, 8},
    {"tuff_ninjin", {255, 255, 255, 0}, 1.0f, 4.0f, 1, -1},
};

// ---- Construction, birth and end ----

Tuff::Tuff() {
  mFsm = new TuffFSM();
  mFsm->mPreviousID = -1;
  mFsm->init(this);
  mBoundingSphere.mRadius = 4.0f;
  mBrain = new TuffAI::Brain(this);
  // One collision sphere, the bounding sphere on the model's root joint
  // (the model is attached at each birth).
  mCollTree->createSingleSphere(nullptr, 0, mBoundingSphere, nullptr);
  mObjectTypeID = 0;
  mNavi = nullptr;
  // There is no state until onInit() starts the state machine; until then getStateID() gives -1
  // and the questions put to the state answer false.
  mCurrentState = nullptr;
  mEffectSet = new TuffEffectSet();
  mSoundObject = new TSM::Tuff(this);
}

// Deletes the helpers in the reverse order of their creation.
Tuff::~Tuff() {
  delete mSoundObject;
  delete mEffectSet;
  delete mBrain;
  delete mFsm;
}

FSMState<Tuff>* Tuff::getCurrState() { return mCurrentState; }

// The cast is unchecked, so each state handed in must be a TuffState.
void Tuff::setCurrState(FSMState<Tuff>* state) { mCurrentState = static_cast<TuffState*>(state); }

// Sets the tuff up again at each birth, so a field left out here would keep its value from the
// life before. The argument may be null, but otherwise must be a TuffInitArg, as the cast is
// unchecked.
void Tuff::onInit(CreatureInitArg* arg) {
  auto* init = static_cast<TuffInitArg*>(arg);
  mKillerEnemyType = -1;
  mNavi = nullptr;
  mOwnerNaviIndex = 255;
  initFakeTuff();
  setVelocitySteering(true);
  setAutoFacing(true);
  setTransformUpdate(true);
  mPanicImmunity = 0;
  mColourKind = 0;
  mHappa = 0;
  mLookAroundTimer = 0.0f;
  mBoundingSphere.mRadius = 4.0f;
  mScale = Vector3f(1.0f, 1.0f, 1.0f);

  // The model has to be in place before the collision tree is attached to it and the leaf joints
  // are looked up in it.
  if (tuffMgr != nullptr) tuffMgr->setupModel(this);
  initMotion();

  mEffectSet->init();
  mEffectSet->bind(&mLeafTip, &mLeafBase, &mPosition, &mBaseTrMatrix);
  mEffectSet->setColour(-1);
  if (mCollTree != nullptr && mModel != nullptr) mCollTree->attachModel(mModel);

  if (init != nullptr && init->mCreature != nullptr) {
    TuffAI::CreatureActionArg follow(init->mCreature);
    // The action must start before changeShape(): with action 11 current, isPlayerOwned() is
    // false, and the new shape is kept out of GameStat::aliveTuffs. In the other order the tuff
    // would be counted, as its kFollowsEnemy mark is set only afterwards.
    mBrain->start(11, &follow);
    changeShape(kKovodizo);
    mMoveFlags |= kFollowsEnemy;
  } else {
    // Action 1 is ActFree. A tuff born this way enters the living count under colour kind 0, and a
    // later changeShape() moves that count to its new colour.
    mBrain->start(1, nullptr);
    GameStat::aliveTuffs.incColor(mColourKind);
  }

  // An initial state of -1, like a missing argument, means walking.
  const int state = init != nullptr && init->mInitState != -1 ? init->mInitState : TUFF_Walk;
  mFsm->start(this, state, nullptr);

  mTuffUpdateContext.init(tuffMgr != nullptr ? tuffMgr->mUpdateMgr : nullptr);

  lookupLeafJoints();

  // The doping fields are reset by hand and not through endDope(), which would lower the manager's
  // count of doped tuffs if a stale mDopeKind were still set.
  mDopeTimer = 0.0f;
  mDopeKind = -1;
  setDopeEffect(false);
}

// Having no model is allowed and leaves both joints null, which updateJointPositions() copes with.
// A model that lacks either joint is a fatal error.
void Tuff::lookupLeafJoints() {
  mLeafTipJoint = mModel != nullptr ? mModel->getJoint("happajnt3") : nullptr;
  if (mModel != nullptr && mLeafTipJoint == nullptr) Sys::panic(kFile, __LINE__, "happajnt3 not found!\n");
  mLeafBaseJoint = mModel != nullptr ? mModel->getJoint("happajnt1") : nullptr;
  if (mModel != nullptr && mLeafBaseJoint == nullptr) Sys::panic(kFile, __LINE__, "happajnt1 not found!\n");
}

void Tuff::changeShape(int colour) {
  const int old = mColourKind;
  mBoundingSphere.mRadius = colour == kKovodizo ? 7.0f : 4.0f;
  mColourKind = static_cast<std::uint8_t>(colour);
  // Runs after mColourKind is written, so that the model is set up with the new kind already in
  // place. The leaf and head joints are fetched again below because they belong to the model.
  if (tuffMgr != nullptr) tuffMgr->setupModel(this);
  const float scale = getColourScale();
  mScale = Vector3f(scale, scale, scale);
  // Moves the living count from the old colour to the new one, unless the tuff becomes a Kovodizo
  // that follows an enemy. onKill() makes the same exception, and the two must agree or the counts
  // drift.
  if (!(colour == kKovodizo && !isPlayerOwned())) {
    GameStat::aliveTuffs.decColor(old);
    GameStat::aliveTuffs.incColor(colour);
  }
  mEffectSet->setColour(colour);
  lookupLeafJoints();
  mHeadJoint = mModel != nullptr ? mModel->getJoint("headjnt") : nullptr;
  if (mHeadJoint != nullptr && mHeadJoint->mKitJoint != nullptr) mHeadJoint->mKitJoint->mCallback = &headJointCalc;
}

float Tuff::getColourScale() const {
  if (mColourKind == kBlack) return 1.2f;
  if (mColourKind == kWhite) return 0.8f;
  return 1.0f;
}

// Ends the tuff's life in a fixed order: the versus seed, the doping, the effects and death
// counts, then the release of everything it holds, and last the return to the manager. Bit 0 of
// the flags asks for a silent removal, with no death message, effect, sound or statistics. The
// versus seed depends on the sign of the flags alone, so it is given whether or not that bit is
// set.
void Tuff::onKill(CreatureKillArg* arg) {
  // Any kill argument carries the flags word, not only a TuffKillArg: it
  // is read through the base, never cast down to a kind it may not be.
  CreatureKillArg* kill = arg;
  // In versus a negative flags word (a tuff that lost a battle) gives
  // the nest of its colour one more seed to spit out.
  if (kill != nullptr && kill->mFlags < 0 && gameSystem != nullptr && gameSystem->isVersusMode() &&
      ItemOnyon::mgr != nullptr && mColourKind <= kYellow) {
    if (Onyon* nest = ItemOnyon::mgr->getOnyon(mColourKind)) nest->addVersusSeed();
  }
  // Has to run while mDopeKind is still set, since that is how endDope() knows to lower the
  // manager's doped count.
  endDope();
  mEffectSet->killAll();
  if (kill == nullptr || (kill->mFlags & 1) == 0) {
    const bool challenge = gameSystem != nullptr && gameSystem->isChallengeMode();
    if (challenge && isPlayerOwned() && gameSystem->mSection != nullptr) {
      GameMessageVsTuffletDead message;
      gameSystem->mSection->sendMessage(&message);
    }
    mEffectSet->killAll();
    mEffectSet->createDeathEffect(mPosition, mColourKind);
    playSound(10256, false);
    // Deaths while the day is ending still show and sound, but do not enter the statistics.
    if (gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kDayEnding)) {
      if (mColourKind <= kWhite && !isGenerated() && !isPlayerOwned()) DeathMgr::inc(7);
      // The enemy that dealt the lethal blow counts the kill in the story.
      const bool story = gameSystem != nullptr && gameSystem->isMode(kModeStory);
      // A killer type of -1 means that no enemy is to blame. The upper bound keeps the index
      // inside the statistics table.
      if (story && playData != nullptr && mKillerEnemyType >= 0 && mKillerEnemyType < TekiStat::Mgr::kCount) {
        if (TekiStat::TekiInfo* info = playData->mTekiStat.getTekiInfo(mKillerEnemyType)) info->addTuffKill();
      }
    }
  }
  releaseShadow();
  setFreeGlow(false);
  setDopeEffect(false);
  // The action cleans up while it is still the current one; only then is the index dropped.
  if (TuffAI::Action* action = mBrain->getCurrentAction()) action->cleanup();
  mBrain->mCurrent = -1;
  mTuffUpdateContext.exit();
  // The action index is already -1 here, so isPlayerOwned() answers from the kFollowsEnemy mark
  // alone.
  if (!(mColourKind == kKovodizo && !isPlayerOwned())) GameStat::aliveTuffs.decColor(mColourKind);
  if (tuffMgr != nullptr) tuffMgr->kill(this);
  mNavi = nullptr;
  Radar::Mgr::detach(this);
}

// ---- Questions ----

bool Tuff::isAlive() { return Creature::isAlive() && !(mCurrentState != nullptr && mCurrentState->isDead()); }

int Tuff::getStateID() { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

bool Tuff::canStartWork() { return mCurrentState != nullptr && mCurrentState->canStartWork(); }

bool Tuff::canBeHeld() { return mCurrentState != nullptr && mCurrentState->canBeHeld(); }

// The ID is the action's position in the list filled by the Brain constructor: 0 is ActFormation,
// 11 ActTeki and 13 ActBattle. The unchecked casts in the questions below rest on that order, so
// each one tests the ID first.
int Tuff::getCurrActionID() { return mBrain->mCurrent; }

TuffAI::Action* Tuff::getCurrAction() { return mBrain->getCurrentAction(); }

// Drops the action without calling its cleanup(), unlike Brain::start(), which cleans up the
// running action before it starts another.
void Tuff::clearCurrAction() { mBrain->mCurrent = -1; }

bool Tuff::isFollowing(Creature* creature) {
  return getCurrActionID() == 11 && static_cast<TuffAI::ActTeki*>(getCurrAction())->mEnemy == creature;
}

// A tuff that follows an enemy, or that still carries the mark of one born
// following an enemy while the enemy-follow switch keeps such tuffs apart,
// is none of the enemies' prey; nor is one being swallowed.
bool Tuff::isTargetable() {
  if (isFollowingEnemy() || isStickToMouth()) return false;
  return !(sEnemyFollowSwitch == 1 && (mMoveFlags & kFollowsEnemy) != 0);
}

// Null whenever the tuff is not in the battle action.
Creature* Tuff::getBattleEnemy() {
  return getCurrActionID() == 13 ? static_cast<TuffAI::ActBattle*>(getCurrAction())->mTarget : nullptr;
}

int Tuff::getFormationSlotID() {
  return getCurrActionID() == 0 ? static_cast<TuffAI::ActFormation*>(getCurrAction())->mSlotID : -1;
}

// A hanging tuff adds no weight to the floor; otherwise a black one weighs as much as ten others.
int Tuff::getDownfloorMass() {
  if (getStateID() == TUFF_Hanged) return 0;
  return mColourKind == kBlack ? 10 : 1;
}

// Asks only whether the tuff belongs to an enemy. mNavi is not looked at, so a free tuff with no
// captain counts as player-owned too.
bool Tuff::isPlayerOwned() { return !(getCurrActionID() == 11 || (mMoveFlags & kFollowsEnemy) != 0); }

bool Tuff::isWalking() {
  if (getCurrActionID() != 0) return false;
  if (static_cast<TuffAI::ActFormation*>(getCurrAction())->mSubState != 1) return false;
  // Compared as squares to spare a root: 400 stands for a speed of 20.
  return mTargetVelocity.sqrMagnitude() > 400.0f;
}

bool Tuff::isMovieStopped() { return tuffMgr != nullptr && (tuffMgr->mMovieStopFlags & 1) != 0; }

bool Tuff::ignoresCollisionWith(Creature* other) {
  return mCurrentState != nullptr && mCurrentState->ignoresContactWith(this, other);
}

// Asks the base class whether the tuff lives, so one whose state already counts as dead can still
// be acted on. actTuff() is reached only when actCommon() accepts.
bool Tuff::stimulate(Interaction& interaction) {
  if (!Creature::isAlive()) return false;
  return interaction.actCommon(this) && interaction.actTuff(this);
}

// ---- Events ----

void Tuff::onKeyEvent(const SysShape::KeyEvent& event) {
  if (mCurrentState != nullptr) mCurrentState->onKeyEvent(this, event);
}

void Tuff::bounceCallback(Sys::Triangle* triangle) {
  if (mCurrentState == nullptr) return;
  // The state reacts first, and aiActive() is then asked of whichever state is current after that.
  // The action hears of the contact only if that state lets the brain run. The collision, platform
  // and wall callbacks keep the same order.
  mCurrentState->onBounce(this, triangle);
  if (mCurrentState->aiActive()) {
    if (TuffAI::Action* action = getCurrAction()) action->onBounce(this, triangle);
  }
}

void Tuff::collisionCallback(CollEvent& event) {
  if (mCurrentState == nullptr) return;
  mCurrentState->onCollision(this, event);
  if (mCurrentState->aiActive()) {
    if (TuffAI::Action* action = getCurrAction()) action->onCollision(this, event);
  }
}

void Tuff::platCallback(PlatEvent& event) {
  if (mCurrentState == nullptr) return;
  mCurrentState->onPlatform(this, event);
  if (mCurrentState->aiActive()) {
    if (TuffAI::Action* action = getCurrAction()) action->onPlatform(this, event);
  }
  // A living tuff on an electric plate takes its shock, from itself and
  // with no damage; yellow ones stand on it unharmed.
  PlatInstance* plate = event.mInstance;
  if (plate == nullptr || !isAlive() || mColourKind == kYellow) return;
  if (!plate->mId.matchWildcard(makeFourCharId("elec"), '*')) return;
  // Clears any earlier attacker, so that onKill() does not credit an enemy with a death by the
  // plate.
  mKillerEnemyType = -1;
  InteractDenki shock(this, 0.0f, Vector3f(0.0f, 0.0f, 0.0f));
  stimulate(shock);
}

void Tuff::wallCallback(WallEvent& event) {
  if (mCurrentState == nullptr) return;
  mCurrentState->onWallHit(this, event);
  if (mCurrentState->aiActive()) {
    if (TuffAI::Action* action = getCurrAction()) action->onWallHit(event);
  }
}

void Tuff::onMovieEnd(bool resetAnim) {
  if (resetAnim) startMotion(kMotionStand, kMotionStand, nullptr, nullptr);
}

void Tuff::movieStartDemoAnim(SysShape::AnimInfo* info) {
  mPrimaryAnimator.startExMotion(info);
  mSecondaryAnimator.startExMotion(info);
}

// Stops all motion before the jump, so that no leftover speed or push carries the tuff off its
// mark. mOldPosition keeps the place it left.
void Tuff::moviePlace(const Vector3f& position, float faceDir) {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  mOldPosition = mPosition;
  setPosition(position, false);
  mFaceDir = faceDir;
}

void Tuff::getShadowParam(ShadowParam& param) {
  Vector3f at = mPosition;
  // In this state the shadow follows the centre of the collision sphere, which can lie away from
  // mPosition.
  if (getStateID() == TUFF_Nukare && mCollTree != nullptr && mCollTree->mPart != nullptr) at = mCollTree->mPart->mCentre;
  param.mPosition = at + Vector3f(0.0f, 0.5f, 0.0f);
  param.mRadius = 2.0f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 10.0f;
}

// Letting go can leave the tuff below the ground. It is only ever lifted: on a floor at 12, a tuff
// at 10 goes up to 12 and one at 15 stays where it is.
void Tuff::onStickEndSelf(Creature*) {
  if (mapMgr == nullptr) return;
  const float floor = mapMgr->getHeight(mPosition);
  if (floor > mPosition.y) setPosition(Vector3f(mPosition.x, floor, mPosition.z), false);
}

// ---- The tick ----

void Tuff::update() {
  mSoundObject->frameUpdate();
  // Counts down one per tick and stops at zero.
  if (mPanicImmunity != 0) --mPanicImmunity;
  updateLook();
  updateLookCreature();
  // During a movie the state machine stands still, except for a tuff that plays an extra in it.
  if (!(isInMovie() && !isMovieExtra())) mFsm->exec(this);
  // Asked after the state machine has run, as a state may have ended the tuff's life in this very
  // tick. The state ID below is read late for the same reason.
  const bool alive = isAlive();
  if (alive) {
    mEffectSet->update();
    mEffectContext = mLeafTip;
  }
  const int state = getStateID();
  const bool moviePlays = moviePlayer != nullptr && moviePlayer->mState != 0;
  // Repeats the test of inWaterCallback(). A tuff passed over there because a movie was playing or
  // because it was rising faster than 0.1 drowns on a later tick, once nothing holds that off and
  // it is still in the water.
  if (alive && mWaterBox != nullptr && state != TUFF_WaterHanged && state != TUFF_Drown &&
      !(mCurrentState != nullptr && mCurrentState->isDead()) && mColourKind != kBlue && mColourKind != kKovodizo &&
      !moviePlays && mVelocity.y <= 0.1f) {
    mFsm->transit(this, TUFF_Drown, nullptr);
    mEffectSet->setWaterHeight(mWaterBox->getSeaLevel());
  }
}

void Tuff::doAnimation() {
  FakeTuff::doAnimation();
  // The doping timer runs with the animation step, not with update().
  updateDope();
}

// Sends a tuff that cannot swim into drowning. Blue and Kovodizo tuffs, and those already drowning
// or hanging in water, skip that part and get only the water effects and the voice.
void Tuff::inWaterCallback(WaterBox* water) {
  const int state = getStateID();
  if (state != TUFF_WaterHanged && state != TUFF_Drown && !(mCurrentState != nullptr && mCurrentState->isDead()) &&
      mColourKind != kBlue && mColourKind != kKovodizo) {
    const bool moviePlays = moviePlayer != nullptr && moviePlayer->mState != 0;
    // Leaves before the effects as well, so a tuff rising through the surface makes no splash or
    // sound here.
    if (moviePlays || mVelocity.y > 0.1f) return;
    mFsm->transit(this, TUFF_Drown, nullptr);
  }
  if (water != nullptr) mEffectSet->setWaterHeight(water->getSeaLevel());
  if (isAlive()) {
    mEffectSet->setInWater(true);
    playVoice(10257, 6);
  }
}

void Tuff::outWaterCallback() {
  if (mCurrentState != nullptr) mCurrentState->onLeaveWater(this);
  mEffectSet->setInWater(false);
}

// The effects hold the addresses of mLeafTip and mLeafBase from onInit(), so both must get a
// usable place on each path. Without the level of detail bit, the joints or their matrices, the
// tuff's own position stands in.
void Tuff::updateJointPositions() {
  if ((mLod & 0x04) == 0 || mLeafTipJoint == nullptr || mLeafBaseJoint == nullptr) {
    mLeafTip = mPosition;
    mLeafBase = mPosition;
    return;
  }
  Matrix34* tip = mLeafTipJoint->getWorldMatrix();
  Matrix34* base = mLeafBaseJoint->getWorldMatrix();
  if (tip == nullptr || base == nullptr) {
    mLeafTip = mPosition;
    mLeafBase = mPosition;
    return;
  }
  // Column 3 is the joint's place and column 0 its x axis, so the tip lies 5 units along that
  // axis, stretched by any scale in the matrix.
  mLeafTip = tip->getColumn(3) + tip->getColumn(0) * 5.0f;
  mLeafBase = base->getColumn(3);
}

void Tuff::startMotion(int primaryId, int secondaryId, SysShape::MotionListener* primaryListener,
                       SysShape::MotionListener* secondaryListener) {
  // Only the primary motion decides the voice. Motion 50 is voiced about one time in five, the
  // other two each time they start.
  if (primaryId == 52) {
    playVoice(10299, 8);
  } else if (primaryId == 51) {
    playVoice(10298, 8);
  } else if (primaryId == 50) {
    if (random01() < 0.2f) playVoice(10297, 8);
  }
  FakeTuff::startMotion(primaryId, secondaryId, primaryListener, secondaryListener);
}

void Tuff::lookAround() {
  // A tuff held by a movie looks straight ahead, and its old target and timer are dropped.
  if (isInMovie() && !isMovieExtra()) {
    mLookYaw = 0.0f;
    mLookPitch = 0.0f;
    mLookTarget = nullptr;
    mLookTimer = 0;
    return;
  }
  if (optimiseController == nullptr || !optimiseController->isTuffNeckOn()) return;
  // Keeps the present target until the timer runs out, then falls through to choose another. A
  // target further than 200 away is dropped at once, but no new one is chosen in that same tick.
  if (mLookCreature != nullptr) {
    mLookAroundTimer -= frameTime();
    if (mLookAroundTimer > 0.0f) {
      const Vector3f d = mLookCreature->getPosition() - mPosition;
      if (d.sqrMagnitude() > 200.0f * 200.0f) clearLook();
      return;
    }
  }
  // The search through the cells waits for the ticks that the update context allows.
  if (!mTuffUpdateContext.updatable()) return;
  // Some motions do not let the head turn; they also end a look already under way.
  if (!allowsLook(motionOf(mPrimaryAnimator))) {
    clearLook();
    return;
  }
  if (cellMgr == nullptr) return;
  // One draw per candidate until one is picked (the first with chance
  // 1/n, the next with 1/(n-1) ...); the last one left takes no draw.
  constexpr int kCandidates = 128;
  Creature* candidates[kCandidates];
  int n = 0;
  Sys::Sphere sphere(mPosition, 200.0f);
  CellIteratorArg arg(sphere);
  CellIterator it(arg);
  // Stops at 128 candidates, the size of the array; further creatures are ignored. Other tuffs are
  // left out.
  for (it.first(); !it.isDone() && n < kCandidates; it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (creature == nullptr || creature->isTuff()) continue;
    candidates[n++] = creature;
  }
  if (n == 0) return;
  // Gives each candidate the same chance. With three, the first is taken with 1/3, the second with
  // 2/3 * 1/2 = 1/3, and the last gets the remaining third.
  Creature* picked = candidates[n - 1];
  for (int i = 0; i < n - 1; ++i) {
    if (random01() < 1.0f / static_cast<float>(n - i)) {
      picked = candidates[i];
      break;
    }
  }
  lookAt(picked);
  // Holds the new target for 3 to 6 seconds.
  mLookAroundTimer = 3.0f + 3.0f * random01();
}

// ---- Speeds and strengths ----

float Tuff::getSpeed(float ratio) {
  TuffParms::Parms& p = *tuffParms();
  // A doped tuff runs at one fixed speed; the ratio, mHappa and colour no longer count.
  if (isDoped()) return p.mP009();
  float max = p.mp001();
  if (mHappa == 1) max = p.mp065();
  if (mHappa == 2) max = p.mp054();
  // Runs in a straight line from mp000 at ratio 0 to the maximum at ratio 1, and mHappa changes
  // only the upper end. With ends of 20 and 100, a ratio of 0.5 would give 60. The ratio is not
  // clamped, so a value above 1 goes past the maximum.
  float speed = p.mp000() + ratio * (max - p.mp000());
  if (mColourKind == kBlack) speed *= p.mP002();
  if (mColourKind == kWhite) speed *= p.mP001();
  return speed;
}

// A negative ratio means backwards at the same speed. The sign is taken off first because
// getSpeed() would otherwise run below mp000. The direction is used as it comes, so it needs
// length 1 for the speed to hold.
void Tuff::setSpeed(float ratio, Vector3f& direction) {
  const float speed = getSpeed(ratio < 0.0f ? -ratio : ratio);
  mTargetVelocity = direction * (ratio < 0.0f ? -speed : speed);
}

float Tuff::getSpeedWithin(float ratio, float distance) {
  const float speed = getSpeed(ratio);
  // The speed that covers the distance in exactly one frame. A distance of 2 at 1/30 second per
  // frame caps the speed at 60, so the tuff does not step past its goal. The frame time must not
  // be zero.
  const float limit = distance / frameTime();
  return speed > limit ? limit : speed;
}

void Tuff::setSpeed(float ratio, Vector3f& direction, float distance) {
  const float speed = getSpeedWithin(ratio < 0.0f ? -ratio : ratio, distance);
  mTargetVelocity = direction * (ratio < 0.0f ? -speed : speed);
}

float Tuff::getAttackDamage() {
  TuffParms::Parms& p = *tuffParms();
  // The order of the tests matters: doping outranks everything, and versus mode outranks colour,
  // giving each undoped tuff the value that red has elsewhere.
  if (isDoped()) return p.mP008();
  if (gameSystem != nullptr && gameSystem->isVersusMode()) return p.mp012();
  switch (mColourKind) {
    case kRed:
      return p.mp012();
    case kYellow:
      return p.mp013();
    case kBlack:
      return p.mP003();
    case kWhite:
      return p.mP004();
    default:
      return p.mp004();
  }
}

float Tuff::getCarryPower() {
  TuffParms::Parms& p = *tuffParms();
  float power = 1.0f;
  if (mColourKind == kWhite) power = p.mP006();
  if (mColourKind == kBlack) power = p.mP005();
  // The bonus is added to the colour's base power. Doping gives the same bonus as mHappa 2 and
  // does not add to it, so a doped tuff gains P021 once, whatever its mHappa.
  if (isDoped() || mHappa == 2) {
    power += p.mP021();
  } else if (mHappa == 1) {
    power += p.mP020();
  }
  return power;
}

float Tuff::getThrowHeight() {
  // The heights come from the captain's parameters, so without a captain there is none to give.
  if (mNavi == nullptr) return 0.0f;
  const NaviParms::Parms& p = mNavi->getParms()->mNaviParms;
  switch (mColourKind) {
    case kYellow:
      return p.mThrowHeightYellow();
    case kBlack:
      return p.mThrowHeightBlack();
    case kWhite:
      return p.mThrowHeightWhite();
    default:
      return p.mThrowHeightMin();
  }
}

TuffParms* Tuff::getTuffParms() {
  if (tuffMgr != nullptr && tuffMgr->mParms != nullptr) return tuffMgr->mParms;
  // Built on first use when the manager has no parameters, so the result is never null and
  // tuffParms() can use it unchecked.
  static TuffParms storage;
  return &storage;
}

// ---- Doping and glows ----

bool Tuff::startDope(int kind) {
  // A second dose is refused: it neither restarts the timer nor counts the tuff twice in
  // mDopedCount.
  if (isDoped()) return false;
  if (tuffMgr != nullptr) ++tuffMgr->mDopedCount;
  mDopeKind = static_cast<std::int16_t>(kind);
  mDopeTimer = tuffParms()->mP007();
  setDopeEffect(true);
  playSound(10321, false);
  playSound(10325, false);
  // Demo flag 10 makes the first-doping movie play once. It is set even when there is no movie
  // player, so the movie is not made up for later.
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && playData != nullptr &&
      !playData->isDemoFlag(10)) {
    if (moviePlayer != nullptr) {
      MoviePlayArg play;
      play.mFolder = "g1A_red_doping";
      play.mPosition = mPosition;
      play.mAngle = mFaceDir;
      play.mFollow = this;
      moviePlayer->play(play);
    }
    playData->setDemoFlag(10);
  }
  return true;
}

void Tuff::endDope() {
  // Makes a second call harmless, which onKill() needs as it calls this for doped and undoped
  // tuffs alike.
  if (!isDoped()) return;
  mDopeKind = -1;
  if (tuffMgr != nullptr && tuffMgr->mDopedCount > 0) --tuffMgr->mDopedCount;
  mDopeTimer = 0.0f;
  setDopeEffect(false);
}

void Tuff::updateDope() {
  // A timer that starts at zero or below is never counted down, so such a doping lasts until
  // endDope() is called from elsewhere.
  if (!isDoped() || mDopeTimer <= 0.0f) return;
  mDopeTimer -= frameTime();
  if (mDopeTimer <= 0.0f) {
    // Played here and not in endDope(), so a doping cut short by death ends without this sound.
    playSound(10323, false);
    endDope();
  }
}

void Tuff::setDopeEffect(bool on) { mEffectSet->setFlag(TuffEffectSet::kDopeGlow, on); }

void Tuff::setFreeGlow(bool on) { mEffectSet->setFlag(TuffEffectSet::kFreeGlow, on); }

bool Tuff::canBury() {
  // The ground decides first: a triangle that forbids burying settles it without a search.
  if (mBounceTriangle != nullptr && mBounceTriangle->mCode.isBuryForbidden() != 0) return false;
  if (cellMgr == nullptr) return true;
  // One creature of the three types below among those the cells yield for this sphere is enough to
  // refuse. Without a cell manager the ground alone decides.
  CellIteratorArg arg(Sys::Sphere(mPosition, 100.0f));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    const int type = static_cast<Creature*>(*it)->mObjectTypeID;
    if (type == 1029 || type == 1034 || type == 1036) return false;
  }
  return true;
}

void Tuff::attachRadar() {
  // Blue, red, yellow, black, white and the Kovodizo kind; the others are
  // not shown.
  static constexpr int kRadarKinds[6] = {4, 3, 5, 6, 7, 8};
  // The test also keeps the index inside the six entries.
  if (mColourKind <= kKovodizo) Radar::Mgr::attach(this, kRadarKinds[mColourKind], 0);
}

// ---- Sounds ----

void Tuff::playSound(int id, bool) { mSoundObject->startSound(static_cast<std::uint32_t>(id), kVoiceGate, 0); }

void Tuff::playVoice(int id, int kind) {
  // Kinds 0 to 7 are the effect manager's repeat guards.
  if (kind < 0 || kind > 7) {
    mSoundObject->startSound(static_cast<std::uint32_t>(id), kVoiceGate, 0);
  } else {
    // A null result means that the guard held the voice back.
    const bool sounded =
        mSoundObject->startSpacedSound(static_cast<std::uint32_t>(id), kind, kVoiceGate, 0) != nullptr;
    // The tick trace tells each spaced voice: its sound, its guard kind, the
    // tuff's slot and whether the guard let it sound.
    if (qstl::harness::tick_trace()) {
      qstl::os::report("spaced tick %" PRIu32 " %d kind %d tuff %d %d\n", qstl::harness::current_tick(), id, kind,
                       mMgrIndex, sounded ? 1 : 0);
    }
  }
}

void Tuff::playSoundWith(Creature* partner, int id, bool) { mSoundObject->startSoundWith(partner, id, 0); }

}  // namespace Game

void t2_tuff_set_navi(Game::Tuff* tuff, Game::Navi* navi) {
  // 255 stands for no captain, as in onInit(). mNavi is not touched, so a caller that changes the
  // captain sets both.
  tuff->mOwnerNaviIndex = static_cast<std::uint8_t>(navi != nullptr ? navi->mNaviIndex : 255);
}

Game::Navi* t2_tuff_return_navi(Game::Tuff* tuff) {
  if (Game::naviMgr == nullptr) return nullptr;
  constexpr int kMax = 4;
  float distances[kMax] = {};
  int teams[kMax] = {};
  std::uint8_t alive[kMax] = {};
  // Capped at the size of the arrays above.
  const int count = t2_navi_count() < kMax ? t2_navi_count() : kMax;
  for (int i = 0; i < count; ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    alive[i] = navi != nullptr && navi->isAlive() ? 1 : 0;
    teams[i] = t2_navi_team(i);
    if (alive[i] != 0) {
      const Vector3f d = navi->getPosition() - tuff->getPosition();
      distances[i] = length(d);
    } else {
      // Absent and dead captains keep their entries, so that an index in the arrays is still the
      // captain's index in naviMgr. The huge distance puts them out of reach.
      distances[i] = 1.0e30f;
    }
  }
  // The pick weighs the tuff's team, its last owner and the distances, with the same reach of 300
  // as Brain::findNearestNavi(). A negative result means that no captain fits.
  const int pick = search_pick(t2_color_team(tuff->mColourKind), tuff->mOwnerNaviIndex, distances, teams, alive,
                               count, 300.0f);
  return pick < 0 ? nullptr : Game::naviMgr->getAt(pick);
}
