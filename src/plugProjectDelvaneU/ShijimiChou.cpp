// The ShijimiChou family: the butterfly, its swarm's leader and the
// manager that makes swarms.
#include "Game/ShijimiChou.h"

#include <cstring>

#include "Game/CollPart.h"
#include "Game/EnemyMaterial.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "TSM/Cluster.h"
#include "TSM/EnemyBase.h"
#include "TSM/ObjBase.h"
#include "TSM/PositionalSe.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::ShijimiChou {

namespace {

// Runs a swarm as one hidden leader plus coloured followers that hold a pointer to it. The manager
// births the leader first, then createGroup() rings it with followers, whose init() reads the
// leader's group mode. Each frame doUpdate() runs the state, which calls back into step methods
// here such as flyStep(), fallSway() or leaveStep(); these move mPosition directly or set
// velocities. Followers watch the leader's state to decide when to age, take off or vanish, and
// the leader watches mFollowerCount to decide when the swarm is over. A tuff sticking to a
// follower starts the fall that ends in honey.
constexpr const char* kFile = "shijimiChou";
constexpr const char* kWing = "mat_shijimi_hane_v";
constexpr std::uint32_t kWingDiffFlags = 0x1000000u;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
bool pictureBook() { return gameSystem != nullptr && gameSystem->isMode(kModePictureBook); }
const EnemyParmsBase::Parms& general(const EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// Effects are given red or black as they are; other colour kinds go in as 0.
int chouKind(int colorKind) { return colorKind == ColorKind::kRed || colorKind == ColorKind::kBlack ? colorKind : 0; }

}  // namespace

// One draw is split into bands: red first, then black, then normal. With both rates at 0.1, a draw
// of 0.05 is red, 0.15 is black and 0.5 is normal.
int followerColour(float draw, float redRate, float blackRate) {
  if (draw < redRate) return ColorKind::kRed;
  return draw < redRate + blackRate ? ColorKind::kBlack : ColorKind::kNormal;
}

// A leader's colour is red or black, never normal; a draw of exactly 0.5 gives red.
int leaderColour(float draw) { return draw < 0.5f ? ColorKind::kBlack : ColorKind::kRed; }

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mFlightPeriod(this, makeFourCharId("fp01"), "飛行期間", 300.0f, 0.0f, 1000.0f),
      mPlantFlightPeriod(this, makeFourCharId("fp08"), "プランツからの飛行期間", 100.0f, 0.0f, 1000.0f),
      mHoneyRate(this, makeFourCharId("fp02"), "蜜レート", 1.0f, 0.0f, 1.0f),
      mFlightHeight(this, makeFourCharId("fp03"), "飛行高さ", 100.0f, 0.0f, 200.0f),
      mFlapRate(this, makeFourCharId("fp04"), "飛行レート", 0.05f, 0.0f, 1.0f),
      mFlapHeight(this, makeFourCharId("fp05"), "飛行高低", 1.0f, 0.0f, 10.0f),
      mRedRate(this, makeFourCharId("fp06"), "赤蝶率", 0.1f, 0.0f, 1.0f),
      mBlackRate(this, makeFourCharId("fp07"), "黒蝶率", 0.1f, 0.0f, 1.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  // The effect keeps the address of this object's mPosition, so it follows the butterfly without
  // further calls, and the object must not move in memory meanwhile.
  mDownEffectBody.mPosition = &mPosition;
  mDownEffect = &mDownEffectBody;
  // The swarm's sound, made while the section's sound objects exist (as
  // every enemy's sound object is).
  if (TSM::ObjMgr::sInstance != nullptr) {
    mClusterSound = TSM::newSwarmCluster(this);
    if (mClusterSound == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  }
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state, doUpdate() skips the state machine until onInit() has started it.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect | EnemyFlagA::kPlatforms);
  // A random starting phase puts the members of a swarm out of step with one another.
  mFlapPhase = rnd();
  // Home is wherever the butterfly stands at init, so a position has to be set before init() is
  // called; each follower gets a home of its own.
  mTargetPos = mHomePosition = mPosition;
  mHomeHeight = mPosition.y;
  mFlapValue = mGroundHeight = mSwayAngle = 0.0f;
  mIsHit = mHitWall = 0;
  mFlightTimer = 0;
  mPartner = nullptr;
  // A follower reads its leader here, so mLeader must be set before init(). A leader falls back to
  // kGenerator, which is why the birthGroup methods set their mode after init().
  mGroupMode = isFollower() ? mLeader->mGroupMode : GroupMode::kGenerator;
  mFlagsA &= ~EnemyFlagA::kCulling;
  mRecordStats = 0;
  if (shadowMgr != nullptr) shadowMgr->setForceVisible(this, true);
  mWingMaterial = findEnemyMaterial(mMgr != nullptr ? mMgr->getModelData() : nullptr, kWing);
  if (mWingMaterial == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    // Returning here leaves the butterfly without a state, so doUpdate() only refreshes the flap
    // value.
    return;
  }
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  const Parms* p = shijimiParms();
  // The size lies evenly between the two limits: with limits 0.8 and 1.2, a draw of 0.5 gives 1.0.
  // The collision part gets the same factor.
  const float s = rnd() * (p->mScaleMax - p->mScaleMin) + p->mScaleMin;
  mScaleFactor = s;
  mScale = Vector3f(s, s, s);
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(s);
}

void Obj::doEntry() {
  // The leader is the swarm's invisible centre.
  if (isLeader() && !pictureBook()) return;
  EnemyBase::doEntry();
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  // Refreshed after the state has run, so the step methods use the flap value of the previous
  // update. A phase of 0.25 gives 1, and 0.75 gives -1.
  mFlapValue = sinByTable(kTwoPi * mFlapPhase);
}

void Obj::doAnimationCalc() {
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  if (isCarried()) {
    Matrix34& view = getViewMatrix();
    mBaseTrMatrix = view;
    // While carried, the matrix decides the position, not the other way round: its fourth column
    // is the translation and is copied back to mPosition.
    mPosition = Vector3f(view.mMatrix[0][3], view.mMatrix[1][3], view.mMatrix[2][3]);
    onSetPositionPost(mPosition);
  } else {
    mBaseTrMatrix.makeSRT(Vector3f(1.0f, 1.0f, 1.0f), mRotation, mPosition);
  }
  if (isUpdatable() && mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr) mCollTree->update();
  // This can kill the leader, so it comes last, after the matrix, model and collision work.
  updateLeader();
}

void Obj::doAnimationCulled() {
  // Needed here too, or a culled leader would neither keep its sound going nor notice that its
  // swarm is gone.
  updateLeader();
  EnemyBase::doAnimationCulled();
  if (!isFollower()) return;
  // The bound is a square around home, tested on each axis: with a territory of 100, a culled
  // follower is removed once it is more than 300 away in x or z.
  const float limit = 3.0f * general(this).mTerritory();
  const bool leaderLeaves = mLeader->getCurrStateID() == StateID::kLeave;
  const bool strayed = musl_fabsf(mPosition.x - mHomePosition.x) > limit || musl_fabsf(mPosition.z - mHomePosition.z) > limit;
  if (leaderLeaves || strayed) kill(nullptr);
}

void Obj::doSimulation(float frameTime) {
  // Other creatures never push a butterfly.
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  // mIsHit lets this run once per life, however many tuffs stick on later. A butterfly already
  // dying is left alone.
  if (mStickerHead != nullptr && mIsHit == 0 && getCurrStateID() != StateID::kDead) {
    // setupLeader() turns the leader's collision off, so a tuff stuck to a leader means that
    // set-up was skipped.
    if (isLeader()) Sys::panic(kFile, __LINE__, "T2Assert");
    efx::ArgChou chou(mPosition, chouKind(mColorKind));
    mDownEffect->create(&chou);
    ++mDownEffectStarts;
    efx::TSimple1 hit(24);
    efx::Arg at(mPosition);
    hit.create(&at);
    ++mHitEffects;
    mIsHit = 1;
    if (mFsm != nullptr) mFsm->transit(this, StateID::kFall, nullptr);
    for (Creature* c = mStickerHead; c != nullptr; c = c->mNextStick) {
      // Pulls stuck tuffs in close to the body: an offset of 10 becomes 1.
      if (c->isTuff()) c->mStickOffset = c->mStickOffset * 0.1f;
    }
  }
  EnemyBase::doSimulation(frameTime);
  // A petrified butterfly breaks on reaching the ground, either by height or by touching a
  // triangle. Its honey is dropped before kill(), while position and colour still hold.
  if (isEvent(EnemyFlagA::kPetrified) && (mGroundHeight + 2.0f > mPosition.y || mBounceTriangle != nullptr)) {
    if (pictureBook()) {
      mTargetPos.y = mHomeHeight;
    } else {
      dropHoney();
      kill(nullptr);
    }
  }
}

void Obj::collisionCallback(CollEvent& event) {
  if (event.mCollidingCreature != nullptr && event.mCollidingCreature->isTuff()) EnemyBase::collisionCallback(event);
}

bool Obj::ignoresCollisionWith(Creature* other) {
  // At rest it ignores nothing, as it sits on its partner's body; in other states it passes
  // through enemies and captains but still meets tuffs.
  if (getCurrStateID() == StateID::kRest) return false;
  return other != nullptr && (other->isTeki() || other->isNavi());
}

void Obj::getShadowParam(ShadowParam& param) {
  if (mapMgr == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The ground height found for the shadow is also what checkLanded() and doSimulation() compare
  // against, so those tests rely on this method having run.
  mGroundHeight = mapMgr->getHeight(mPosition);
  param.mPosition = Vector3f(mPosition.x, mGroundHeight + 2.0f, mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 20.0f;
  float k = 1.0f;
  if (mPosition.y > mHomePosition.y) {
    // The shadow shrinks with height above home: 50 above gives a radius of 3.5, and 100 or more
    // gives 0. Below home it stays at 7.
    k = 1.0f - (mPosition.y - mHomeHeight) / 100.0f;
    if (k < 0.0f) k = 0.0f;
  }
  param.mRadius = 7.0f * k;
}

void Obj::changeMaterial() {
  static constexpr std::int16_t kTev[3][4] = {{255, 255, 175, 0}, {255, 120, 180, 0}, {90, 30, 210, 0}};
  static constexpr std::uint8_t kKonst[3][4] = {{85, 45, 10, 0}, {80, 10, 5, 0}, {5, 17, 5, 0}};
  const int row = mColorKind == ColorKind::kNormal ? 0 : (mColorKind == ColorKind::kRed ? 1 : 2);
  for (int i = 0; i < 4; ++i) {
    mWingTev[i] = kTev[row][i];
    mWingKonst[i] = kKonst[row][i];
  }
  // The chosen colours are already stored in the members, so they are kept even when there is no
  // material to write to.
  if (mWingMaterial == nullptr || mWingMaterial->mTevBlock == nullptr) return;
  mWingMaterial->mTevBlock->setTevColor(0, Q3DColorS10{mWingTev[0], mWingTev[1], mWingTev[2], mWingTev[3]});
  mWingMaterial->mTevBlock->setTevKColor(0, Q3DColor{mWingKonst[0], mWingKonst[1], mWingKonst[2], mWingKonst[3]});
  // The wing material belongs to the manager's model data, which the butterflies share. The
  // colours written above last only until the next butterfly writes its own, so this model has to
  // take them over right away.
  if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->diffMaterials();
}

void Obj::wallCallback(MoveInfo& info) {
  if (pictureBook()) return;
  if (getCurrStateID() == StateID::kFall) {
    // A falling butterfly has no flight target to change; the flag makes fallSway() stop its
    // sideways motion.
    mHitWall = 1;
    return;
  }
  // Sends it 100 units straight off the wall at the height it was heading for: at x 10 with a
  // normal of 1 in x, the new target is at x 110.
  mTargetPos = Vector3f(mPosition.x + 100.0f * info.mWallNormal.x, mTargetPos.y, mPosition.z + 100.0f * info.mWallNormal.z);
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  // approachPartner() may have taken the mass away for resting; a stone has to get it back.
  restoreMass();
}

void Obj::onKill(CreatureKillArg* arg) {
  // updateLeader() ends the swarm by this count, so each follower's death must lower it once,
  // while mLeader still points to the leader.
  if (isFollower()) --mLeader->mFollowerCount;
  mPartner = nullptr;
  mDownEffect->fade();
  EnemyBase::onKill(arg);
}

void Obj::doEffectsSuspend() { mDownEffect->setDrawOff(); }
void Obj::doEffectsResume() { mDownEffect->setDrawOn(); }

// The swarm's steps.
void Obj::setupLeader() {
  // Without collision no tuff can stick to the leader, which doSimulation() relies on.
  setCollisionActive(false);
  if (!pictureBook()) mFlagsA |= EnemyFlagA::kNoStone;
  if (shadowMgr != nullptr) shadowMgr->disableSimpleShadow(this);
}

void Obj::startDownEffect() {
  if (isLeader()) return;
  efx::ArgChou chou(mPosition, chouKind(mColorKind));
  mDownEffect->create(&chou);
  ++mDownEffectStarts;
}

// Tells whether StateFly may age the butterfly. Followers take wing before their leader does, so
// their time stands still until the leader stops waiting. In the picture book only partner swarms
// age, and the others never leave.
bool Obj::isFlightTimerRunning() {
  if (pictureBook() && mGroupMode != GroupMode::kPartner) return false;
  if (!isFollower()) return true;
  return mLeader->getCurrStateID() != StateID::kWait;
}

bool Obj::checkLanded() {
  const bool landed = mGroundHeight + 10.0f > mPosition.y || mBounceTriangle != nullptr;
  if (landed) mDownEffect->fade();
  return landed;
}

// The limit is counted in StateFly steps and must be exceeded: at 60, a butterfly whose timer runs
// throughout leaves on the 61st step.
float Obj::flightLimit() {
  if (mGroupMode == GroupMode::kPartner) return 60.0f;
  if (mGroupMode == GroupMode::kPlant) return proper().mPlantFlightPeriod();
  return proper().mFlightPeriod();
}

void Obj::flyStep() {
  if (isFollower() && !pictureBook()) mFlagsA |= EnemyFlagA::kCulling;
  mFlapPhase += proper().mFlapRate();
  mPosition.y += mFlapValue * proper().mFlapHeight();
  // The phase stays within one cycle; at the default rate of 0.05 a full flap takes 20 steps.
  if (mFlapPhase > 1.0f) mFlapPhase -= 1.0f;
  mVelocity.y = 0.0f;
  // The distance is squared and ignores height, so a target counts as reached within about 31.6
  // units. A new one is chosen and walking resumes on the next step.
  if (sqrDistanceXZ(mPosition, mTargetPos) < 1000.0f) {
    setRandomTarget();
    return;
  }
  const EnemyParmsBase::Parms& g = general(this);
  walkToTarget(mTargetPos, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  // Closes one hundredth of the height gap per step on top of the flapping: a gap of 50 adds 0.5.
  mPosition.y += (mTargetPos.y - mPosition.y) * 0.01f;
}

void Obj::restFlyStep() {
  // Unwinds a positive pitch left over from resting by turning it on past a full circle: 5.0
  // becomes 6.0, then 7.2, which exceeds two pi and is set to 0. A pitch of 0 stays 0.
  mRotation.x *= 1.2f;
  if (mRotation.x > kTwoPi) mRotation.x = 0.0f;
  mFlapPhase += proper().mFlapRate();
  mPosition.y += mFlapValue * proper().mFlapHeight();
  if (mFlapPhase > 1.0f) mFlapPhase -= 1.0f;
  mVelocity.y = 0.0f;
  if (sqrDistanceXZ(mPosition, mTargetPos) < 1000.0f) {
    setRandomTarget();
  } else {
    const EnemyParmsBase::Parms& g = general(this);
    walkToTarget(mTargetPos, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  // Follows the target's height five times as fast as flyStep(), even on a step that has just
  // picked a new target.
  mPosition.y += (mTargetPos.y - mPosition.y) * 0.05f;
}

void Obj::setRandomTarget() {
  // For the first half of the normal flight period, 150 steps by default, followers of a swarm
  // with mFollowLeader set gather round the leader; after that they roam about their own homes.
  if (mFollowLeader == 1 && getCurrStateID() == StateID::kFly && isFollower() &&
      static_cast<float>(mFlightTimer) < 0.5f * proper().mFlightPeriod()) {
    setTargetNearLeader();
    return;
  }
  const bool near = mGroupMode == GroupMode::kPlant || mGroupMode == GroupMode::kPartner;
  const float c = near ? 100.0f : general(this).mTerritory();
  // The distance is between half and all of the range, so a target never falls right on home: with
  // a range of 100 it is 50 to 100.
  const float d = (0.5f * rnd() + 0.5f) * c;
  const float a = kTwoPi * rnd();
  // Height uses the same angle as x, so targets rise and sink round the circle: a quarter turn at
  // distance 80 gives an offset of 80, 50, 0.
  mTargetPos = mHomePosition + Vector3f(d * sinByTable(a), 50.0f * sinByTable(a), d * cosByTable(a));
}

void Obj::setTargetNearLeader() {
  if (mLeader == nullptr) return;
  const Vector3f l = mLeader->mPosition;
  // The further the follower is above or below the leader, the wider the offset; level with it,
  // the target is the leader's own spot. With a positive factor, a follower above aims up to 10
  // below the leader, and one below aims up to 10 above.
  const float k = (mPosition.y - l.y) * shijimiParms()->mFollowOffsetFactor;
  float s = rnd();
  if (k > 0.0f) s = -s;
  mTargetPos = l + Vector3f(s * k, 10.0f * s, s * k);
}

void Obj::updateLeader() {
  if (!isLeader()) return;
  const int n = mFollowerCount;
  // A waiting leader is kept whatever its count. Once it has left that state, it is removed when
  // the count falls to one or zero.
  if (n > 1 || getCurrStateID() == StateID::kWait) {
    if (mClusterSound != nullptr) {
      mClusterSound->startClusterSe(n < TSM::Cluster::kMaxMembers ? n : TSM::Cluster::kMaxMembers);
    }
    return;
  }
  kill(nullptr);
  mLeader = nullptr;
}

void Obj::dropHoney() {
  if (pictureBook()) return;
  // Set before the draws below, so it does not depend on honey appearing.
  mRecordStats = 1;
  // Plant swarms skip the chance test. Otherwise the draw must not exceed the rate, so at 1.0 a
  // draw below 1 always passes.
  if (mGroupMode != GroupMode::kPlant && rnd() > proper().mHoneyRate()) return;
  if (playData != nullptr) {
    // Red and black butterflies yield honey only after their demo flag, 29 or 30, has been set;
    // without playData there is no such test.
    if (mColorKind == ColorKind::kRed && !playData->isDemoFlag(29)) return;
    if (mColorKind == ColorKind::kBlack && !playData->isDemoFlag(30)) return;
  }
  const float s = 50.0f * sinByTable(mFaceDir);
  const Vector3f throwVelocity(s, 200.0f, s);
  if (ItemHoney::mgr == nullptr) return;
  ItemHoney::Item* honey = ItemHoney::mgr->birth();
  if (honey == nullptr) return;
  honey->init(nullptr);
  honey->mHoneyKind = mColorKind;
  honey->setPosition(mPosition + Vector3f(0.0f, 2.0f, 0.0f), false);
  honey->setVelocity(throwVelocity);
}

void Obj::fallSway() {
  const float maxFall = shijimiParms()->mMaxFallSpeed;
  Vector3f v = mVelocity;
  if (v.y < -maxFall) v.y = -maxFall;
  // After a wall hit the sway stops for good and only the capped fall goes on.
  if (mHitWall == 1) {
    v.x = v.z = 0.0f;
    setVelocity(v);
    return;
  }
  const Parms* p = shijimiParms();
  mSwayAngle += p->mSwayStep;
  if (mSwayAngle > kTwoPi) mSwayAngle -= kTwoPi;
  const float w = sinByTable(mSwayAngle);
  // The sway is set from the fall's starting point rather than added up, so it cannot drift. With
  // an amplitude of 10 and a sine of 1, the butterfly is 10 off in x and 5 in z.
  mPosition.x = mFallStart.x + p->mSwayAmplitude * w;
  mPosition.z = mFallStart.z + 0.5f * p->mSwayAmplitude * w;
  mPosition.y += w;
  setVelocity(v);
}

void Obj::readPartnerSphere(Sys::Sphere& sphere) {
  if (mPartner == nullptr || mPartner->mCollTree == nullptr || mPartner->mCollTree->mPart == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    // A sphere of radius 0 at its own position makes approachPartner() give up, since a distance
    // of 0 is not less than 1.2 times 0.
    sphere = Sys::Sphere(mPosition, 0.0f);
    return;
  }
  mPartner->mCollTree->mPart->getSphere(sphere);
}

bool Obj::approachPartner() {
  // Kept in the member because followPartner() measures the partner's next movement from it.
  readPartnerSphere(mPartnerSphere);
  const Vector3f c = mPartnerSphere.mPosition;
  const float r = mPartnerSphere.mRadius;
  Vector3f to = c - mPosition;
  const float d = musl_sqrtf(to.x * to.x + to.y * to.y + to.z * to.z);
  // Landing begins only within 1.2 radii: for a radius of 50, closer than 60.
  if (d >= 1.2f * r) return false;
  mVelocity = mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  setZeroMass();
  // Outside the surface it closes in by one unit a step; once inside it stays put and only turns.
  if (d > r && d > 0.0f) mPosition = mPosition + to * (1.0f / d);
  const float h = mPosition.y;
  const float top = c.y + r;
  const float bottom = c.y - r;
  // The pitch to reach depends on the height on the sphere: 0 at the top, minus a quarter turn's
  // worth, -pi/2, level with the centre, and -pi at the bottom. Below the sphere it is pi.
  const float t = h > top ? 0.0f : (h < bottom ? kPi : -kPi * (top - h) / (2.0f * r));
  mRotation.x += (t - mRotation.x) * 0.3f;
  // It has landed when it is inside the sphere and the pitch is within 0.01 of its goal; until
  // then pitch and facing each close 30 percent of their gap per step.
  if (d < r && musl_fabsf(t - mRotation.x) < 0.01f) {
    mRotation.x = wrapAngle(mRotation.x);
    return true;
  }
  mFaceDir = wrapAngle(mFaceDir + 0.3f * angleDifference(atan2ByTable(c.x - mPosition.x, c.z - mPosition.z), mFaceDir));
  mRotation.y = mFaceDir;
  return false;
}

void Obj::followPartner() {
  Sys::Sphere now;
  readPartnerSphere(now);
  // Carries the butterfly along by the movement of the sphere's centre. The partner's turning has
  // no effect, and the stored sphere must be that of the previous step or the butterfly would
  // jump.
  mPosition = mPosition + (now.mPosition - mPartnerSphere.mPosition);
  mPartnerSphere = now;
}

bool Obj::leavePartner() {
  const Vector3f c = mPartnerSphere.mPosition;
  const float r = mPartnerSphere.mRadius;
  Vector3f n = c - mPosition;
  const float d2 = n.x * n.x + n.y * n.y + n.z * n.z;
  if (d2 > 0.0f) n = n * (1.0f / musl_sqrtf(d2));
  // Done beyond about 1.41 radii. With a radius of 50 and a start on the surface, moving 2 units a
  // step, it takes 11 steps to pass 70.7.
  if (d2 > 2.0f * r * r) {
    mFlapPhase = 0.0f;
    mTargetPos = mPosition - n * 100.0f;
    return true;
  }
  mPosition = mPosition - n * 2.0f;
  return false;
}

void Obj::checkLeaderMoved() {
  // The leader leaving its wait state is the signal for resting followers to take off. Pitch and
  // mass, both changed for resting, are then put back.
  if (mLeader == nullptr || mLeader->getCurrStateID() == StateID::kWait || getCurrStateID() == StateID::kDead) return;
  startMotion(2, nullptr);
  if (mFsm != nullptr) mFsm->transit(this, StateID::kFly, nullptr);
  mRotation.x = 0.0f;
  restoreMass();
  if (pictureBook()) mFlagsA |= EnemyFlagA::kCulling;
}

void Obj::setLeaveTarget() {
  if (isFollower()) {
    setTargetNearLeader();
    return;
  }
  Navi* captain = t2_nearest_navi(this);
  if (captain == nullptr) return;
  const float g = captain->getFaceDir();
  // A point 500 behind the captain: for a facing of 0, that is 500 lower in z.
  const Vector3f at = captain->getPosition() - Vector3f(500.0f * sinByTable(g), 0.0f, 500.0f * cosByTable(g));
  walkToTarget(at, general(this).mSpeed() * shijimiParms()->mLeaveSpeedFactor, 1.0f, 180.0f);
  // The velocity takes effect at once. leaveStep() never steers a leader, so this one setting
  // gives it its whole course.
  mVelocity = mTargetVelocity;
}

void Obj::leaveStep() {
  // While its leader lives, a follower keeps circling it; the leader itself, or a follower that
  // has lost it, climbs away below.
  if (isFollower() && mLeader->isAlive()) {
    if (sqrDistanceXZ(mPosition, mTargetPos) < 1000.0f) setTargetNearLeader();
    const EnemyParmsBase::Parms& g = general(this);
    walkToTarget(mTargetPos, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
    mPosition.y += (mTargetPos.y - mPosition.y) * 0.02f;
    mFlapPhase += proper().mFlapRate();
    mPosition.y += mFlapValue * proper().mFlapHeight();
    if (mFlapPhase > 1.0f) mFlapPhase -= 1.0f;
    return;
  }
  if (!isUpdatable()) return;
  const float p = mFlapPhase > 1.0f ? 0.0f : mFlapPhase;
  // Both halves of the flap climb: a value of 1 lifts by 3 and a value of -1 by 1. The phase moves
  // slowly through the strong half and five times as fast through the weak one.
  if (mFlapValue >= 0.0f) {
    mFlapPhase = p + 0.01f;
    mPosition.y += 3.0f * mFlapValue;
  } else {
    mFlapPhase = p + 0.05f;
    mPosition.y -= mFlapValue;
  }
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("シジミ蝶マネージャ"); }

void Mgr::doAlloc(int count) { mObjects = new Obj[count]; }

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData != nullptr) mModelData->allocSharedDisplayLists(0x40000);
}

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x80000, mModelType);
  if (model == nullptr || model->mModel == nullptr) return model;
  // Each butterfly carries its own wing colours.
  allocEnemyDiffDisplayLists(model->mModel, kWing, kWingDiffFlags);
  model->mModel->calc();
  model->mModel->makeMaterialDisplayLists();
  model->mModel->lockMaterialPackets();
  return model;
}

EnemyBase* Mgr::birth(EnemyBirthArg& arg) {
  auto* leader = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (leader == nullptr) return nullptr;
  // The argument itself is raised by the flight height, 100 by default, so the caller sees the
  // change.
  arg.mPosition.y += shijimiParms()->mProperParms.mFlightHeight();
  leader->mHomePosition = arg.mPosition;
  leader->onSetPosition(arg.mPosition);
  // A leader is its own leader. The link must be in place before createGroup() attaches followers.
  leader->mLeader = leader;
  leader->mFollowLeader = shijimiParms()->mDefaultFollowLeader;
  leader->mPartner = nullptr;
  leader->mGroupMode = GroupMode::kGenerator;
  createGroup(leader, shijimiParms()->mGroupSize);
  return leader;
}

void Mgr::createGroup(Obj* leader, int count) {
  const Vector3f p = leader->mPosition;
  leader->setupLeader();
  (void)rnd();
  leader->mFaceDir = 0.0f;
  leader->mRotation.y = 0.0f;
  leader->mColorKind = leaderColour(rnd());
  const Parms::ProperParms& prop = shijimiParms()->mProperParms;
  // The count includes the leader: a count of 5 makes four followers, at 72, 144, 216 and 288
  // degrees.
  for (int i = 1; i < count; ++i) {
    const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(count);
    EnemyBirthArg follow;
    follow.mPosition = p;
    follow.mFaceDir = a;
    // Only generator swarms start on a ring of radius 20; the others burst from the leader's own
    // spot. Either way the height varies by up to 25 up or down.
    if (leader->mGroupMode == GroupMode::kGenerator) {
      follow.mPosition = follow.mPosition + Vector3f(20.0f * sinByTable(a), 0.0f, 20.0f * cosByTable(a));
    }
    follow.mPosition.y += 50.0f * rnd() - 25.0f;
    auto* f = static_cast<Obj*>(EnemyMgrBase::birth(follow));
    if (f == nullptr) continue;
    f->mGroupMode = leader->mGroupMode;
    f->mColorKind = followerColour(rnd(), prop.mRedRate(), prop.mBlackRate());
    if (leader->mGroupMode == GroupMode::kPlant) {
      f->startDownEffect();
      // The effect above was started with the drawn colour, but the butterfly itself becomes
      // normal, so the demo flags for red and black honey do not hold it back.
      f->mColorKind = ColorKind::kNormal;
    }
    f->mLeader = leader;
    f->mFollowLeader = leader->mFollowLeader;
    f->init(nullptr);
    // Has to follow init(), which clears mPartner.
    f->mPartner = leader->mPartner;
    leader->mFollowerCount = i;
  }
}

Obj* Mgr::birthGroupFromEnemy(EnemyBirthArg& arg, int count) {
  auto* leader = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (leader == nullptr) return nullptr;
  leader->mHomePosition = arg.mPosition;
  leader->onSetPosition(arg.mPosition);
  leader->mLeader = leader;
  leader->mFollowLeader = 0;
  leader->init(nullptr);
  // Set after init(), which would put it back to kGenerator, and before createGroup(), which hands
  // the mode to the followers.
  leader->mGroupMode = GroupMode::kEnemy;
  createGroup(leader, count);
  return leader;
}

Obj* Mgr::birthGroupFromPlant(EnemyBirthArg& arg, int count) {
  auto* leader = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (leader == nullptr) return nullptr;
  leader->mHomePosition = arg.mPosition;
  leader->onSetPosition(arg.mPosition);
  leader->mLeader = leader;
  // Makes followers gather round the leader in the first half of their flight, unlike a swarm from
  // an enemy.
  leader->mFollowLeader = 1;
  leader->init(nullptr);
  leader->mGroupMode = GroupMode::kPlant;
  createGroup(leader, count);
  return leader;
}

Obj* Mgr::birthGroupWithPartner(EnemyBirthArg& arg, EnemyBase* partner, int count, bool keepPosition) {
  auto* leader = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (leader == nullptr) return nullptr;
  Vector3f at = arg.mPosition;
  // By default the swarm starts 75 units behind the partner; keepPosition, or having no partner,
  // leaves it at the given place.
  if (partner != nullptr && !keepPosition) {
    const float g = partner->getFaceDir();
    at.x -= 75.0f * sinByTable(g);
    at.z -= 75.0f * cosByTable(g);
  }
  leader->onSetPosition(at);
  leader->mLeader = leader;
  leader->mFollowLeader = 1;
  leader->init(nullptr);
  leader->mGroupMode = GroupMode::kPartner;
  leader->mPartner = partner;
  createGroup(leader, count);
  return leader;
}

}  // namespace Game::ShijimiChou
