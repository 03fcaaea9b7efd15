// The BigTreasure's twelve states and what they decide with: attack
// readiness, the walk target, the attack element, the animation choices,
// the blends, the landing, the death and the find cut scene.
#include "Game/BigTreasure.h"
#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/CutSceneRequest.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "TSM/EnemyBoss.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::BigTreasure {

namespace {

// Drives the boss from its wait for someone to come near until its death. A state's init starts or
// resumes a motion, and its exec weighs that motion's key events against life, treasures and
// timers to pick the next state. After the landing, a boss with treasures goes from item walk and
// item wait through preattack, attack and putitem; one without them walks, waits and flicks.
// mNextState can hold a choice until the motion or walk has ended, and mAttackElement carries the
// chosen element from preattack through putitem.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kBlendEnd = SysShape::KeyEvent::kBlendEnd;
constexpr int kFindDemoFlag = 23;

Obj* boss(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
float draw() { return static_cast<float>(qstl::rng::rand()); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
bool byShake(EnemyBase* enemy) { return enemy->isShakeOffTime(false); }
void clearTarget(EnemyBase* enemy) { enemy->mTargetCreature = nullptr; }
void zeroVelocity(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
void shakeAt(int vibration, int rumble, const Vector3f& at) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, at, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &at, 2);
}
// Indexed by element in the same order as kMotions in getPreAttackMotion; StateAttack::init passes
// the entry to bossEvent.
constexpr int kAttackPhases[kElements] = {7, 3, 5, 6};

}  // namespace

// ---- What the states decide with ----

void Obj::startBlendTo(int motion, bool blend) {
  const int current = getCurrentMotion();
  // A hard start, taken when nothing is running yet or when the caller asks for it. It also
  // restarts a motion that is already running, which is how StateWalk loops its walk.
  if (!blend || current < 0) {
    startMotion(motion, nullptr);
    return;
  }
  // A blend to the running motion is no change at all: it goes on from its present frame.
  if (current == motion) return;
  // A motion on its last frame (one below its frame count), as one that
  // has just reported its end, is not blended from: the next starts at
  // once, so its first key events are not lost to the blend.
  if (getMotionFrameInt() < getMotionLastFrame() - 1.0f) {
    // Static because the blend is given its address and goes on after this call returns. With a
    // frame count of 60, frame 58 still blends while frame 59 starts the next motion directly.
    static SysShape::BlendLinearFun linear;
    startBlendMotion(current, motion, &linear, 30.0f, nullptr);
  } else {
    startMotion(motion, nullptr);
  }
}

// Makes the blend's target the ordinary running motion. Its id and frame are read before the blend
// is ended, and the frame is put back after startMotion, so a target that had reached frame 30
// goes on from 30 and not from its beginning.
void Obj::finishBlend() {
  SysShape::Animator& target = mProperAnimator->mBlend.mAnimatorB;
  if (target.mCurrentAnim == nullptr) return;
  const int id = target.mCurrentAnim->mId;
  const float frame = target.mFrame;
  endBlendMotion();
  startMotion(id, nullptr);
  setMotionFrame(frame);
}

int Obj::getCurrentMotion() { return getCurrAnimIndex(); }

// Answers true once the attack timer is past its limit and a living navi or tuff is close. The
// timer moves only when this is called, which the item wait and item walk states do, and it is not
// reset here: past the limit, closeness alone decides until StatePreAttack::init resets it.
bool Obj::isAttackReady() {
  bool found = false;
  float step = frameTime();
  if (cellMgr != nullptr) {
    CellIteratorArg arg(Sys::Sphere(mPosition, 300.0f));
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* c = static_cast<Creature*>(*it);
      if (!c->isAlive() || !(c->isNavi() || c->isTuff())) continue;
      const Vector3f p = c->getPosition();
      // Closeness is a square, less than 225 away along x and along z, and height does not count
      // in it.
      if (musl_fabsf(p.x - mPosition.x) < 225.0f && musl_fabsf(p.z - mPosition.z) < 225.0f) found = true;
      // Someone stuck to anything but the boss makes the timer run three times as fast. The step
      // is assigned, not added to, so two of them still give 3 and not 6.
      if (c->mStickTarget != nullptr && c->mStickTarget != this) step = 3.0f * frameTime();
    }
  }
  // The limit is 12 with four treasures (4 + 2 * 4) and 6 with one, so losing treasures brings
  // attacks closer together.
  if (mAttackTimer > 4.0f + 2.0f * static_cast<float>(getTreasureCount())) return found;
  mAttackTimer += step;
  return false;
}

void Obj::chooseWalkTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  // Level distance, compared as squares. Outside the territory the target is home, and it stays
  // home once the boss is back inside, until the boss gets within 25 of it or a tuff is found.
  if (hx * hx + hz * hz < g.mTerritory() * g.mTerritory()) {
    ConditionNotStickClient condition(this);
    const float sight = g.mSightDistance();
    if (Tuff* t = EnemyFunc::getNearestTuff(this, g.mSightAngle(), sight, nullptr, &condition)) {
      mWalkTarget = t->getPosition();
    } else {
      const float dx = mPosition.x - mWalkTarget.x;
      const float dz = mPosition.z - mWalkTarget.z;
      // 625 is 25 squared. The old target is kept until it is nearly reached, so the course stays
      // steady although the walk states call this every frame.
      if (dx * dx + dz * dz < 625.0f) {
        // Between the home range and the territory: with 100 and 300, a draw of one half gives
        // 200.
        const float r = g.mHomeRange() + draw() * (g.mTerritory() - g.mHomeRange()) / 32768.0f;
        // The angle lies in the half circle across home from the boss. If the boss is out along
        // +z, atan2 gives 0 and a runs from pi/2 to 3pi/2, where the cosine is not positive, so
        // the new point falls on the -z side.
        const float a = atan2ByTable(hx, hz) + draw() * kPi / 32768.0f + kPi / 2.0f;
        mWalkTarget = Vector3f(mHomePosition.x + r * sinByTable(a), mHomePosition.y, mHomePosition.z + r * cosByTable(a));
      }
    }
  } else {
    mWalkTarget = mHomePosition;
  }
  setWalkTarget(mWalkTarget);
}

void Obj::chooseAttackElement() {
  // Each held treasure weighs 12000 minus its life, so a worn one is likelier to be picked. Lives
  // of 9000 and 6000 give weights of 3000 and 6000: r runs from 0 up to 9000, and below 3000 it
  // takes the first, otherwise the second.
  float sum = 0.0f;
  for (int e = 0; e < kElements; ++e) {
    if (hasTreasureOf(e)) sum += 12000.0f - mTreasureLife[e];
  }
  const float r = draw() * sum / 32768.0f;
  // Cleared first, so that with no pick it stays at -1, a value the motion and time getters and
  // the attack states test for.
  mAttackElement = -1;
  float running = 0.0f;
  for (int e = 0; e < kElements; ++e) {
    if (!hasTreasureOf(e)) continue;
    running += 12000.0f - mTreasureLife[e];
    if (running > r) {
      mAttackElement = e;
      return;
    }
  }
}

int Obj::getPreAttackMotion() {
  constexpr int kMotions[kElements] = {Motion::kElecPreAttack, Motion::kFirePreAttack, Motion::kGasPreAttack,
                                       Motion::kWaterPreAttack};
  return mAttackElement >= 0 && mAttackElement < kElements ? kMotions[mAttackElement] : Motion::kDropItem;
}

int Obj::getAttackMotion() {
  switch (mAttackElement) {
    case Element::kElec:
      return 22;
    case Element::kGas:
      return 19;
    case Element::kWater:
      return 16;
    case Element::kFire: {
      // Fire motions come in threes, one set for each direction: 3, 4, 5, then 6, 7, 8, then 9,
      // 10, 11, then 12, 13, 14. The direction is stored nowhere else, so the lead-in must still
      // be the current motion when this is called.
      const int m = getCurrentMotion();
      return m == 3 ? 4 : m == 6 ? 7 : m == 9 ? 10 : 13;
    }
    default:
      return Motion::kDropItem;
  }
}

int Obj::getPutItemMotion() {
  switch (mAttackElement) {
    case Element::kElec:
      return 23;
    case Element::kGas:
      return 20;
    case Element::kWater:
      return 17;
    case Element::kFire: {
      // Second step of the same chain: this has to be read while the attack motion is still
      // current, or the direction is lost.
      const int m = getCurrentMotion();
      return m == 4 ? 5 : m == 7 ? 8 : m == 10 ? 11 : 14;
    }
    default:
      return Motion::kDropItem;
  }
}

int Obj::getFireDirectionMotion() {
  float a;
  if (Navi* navi = EnemyFunc::getNearestNavi(this, 180.0f, 1280.0f)) {
    const Vector3f d = navi->getPosition() - mPosition;
    float to = atan2ByTable(d.x, d.z);
    if (to < 0.0f) to += kTwoPi;
    // Both angles are measured from +z towards +x, and the difference is brought into 0 to a full
    // turn. Facing 270 degrees with the navi at 0 gives -270, which becomes 90 and picks motion 9.
    a = to - mFaceDir;
    if (a < 0.0f) a += kTwoPi;
    if (a >= kTwoPi) a -= kTwoPi;
  } else {
    // With no navi found the angle is random, which makes the four directions equally likely.
    a = draw() * kTwoPi / 32768.0f;
  }
  const float deg = a * 180.0f / kPi;
  // Quarter turns centred on 90, 180 and 270 degrees. What is left, up to 45 and above 315, is the
  // front and needs two ranges, so it is the fallback.
  if (deg > 45.0f && deg <= 135.0f) return 9;
  if (deg > 135.0f && deg <= 225.0f) return 12;
  if (deg > 225.0f && deg <= 315.0f) return 6;
  return 3;
}

float Obj::getPreAttackTime() {
  const Parms::ProperParms& p = proper();
  switch (mAttackElement) {
    case Element::kElec:
      return p.mPreElec();
    case Element::kFire:
      return isTreasureHealthy(Element::kFire) ? p.mPreFire() : p.mPreFireHurt();
    case Element::kGas:
      return p.mPreGas();
    case Element::kWater:
      return p.mPreWater();
    default:
      return 5.0f;
  }
}

float Obj::getAttackTime() {
  // Keeps -1 from being used as an index into the table below.
  if (mAttackElement < 0 || mAttackElement >= kElements) return 5.0f;
  return proper().mAttackTimes[mAttackElement]();
}

// Starts somewhere from 0 up to 2, so the time to the next attack varies.
void Obj::resetAttackTimer() { mAttackTimer = draw() * 2.0f / 32768.0f; }

bool Obj::startFindTobinMovie() {
  // Returns true only when the cut scene has been requested. Outside story mode, or once the flag
  // is set, it returns false and StateStay goes on without the longer pause.
  if (gameSystem == nullptr || !gameSystem->isMode(kModeStory) || moviePlayer == nullptr || playData == nullptr ||
      playData->isDemoFlag(kFindDemoFlag)) {
    return false;
  }
  playData->setDemoFlag(kFindDemoFlag);
  requestCutScene("g36_find_tobin", mPosition, mFaceDir, this, this);
  return true;
}

// ---- The machine ----

void FSM::init(EnemyBase*) {
  // Comes before the registrations and gives the number of ids; a new state needs an id as well as
  // a line here.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateLand());
  registerState(new StateWait());
  registerState(new StateItemWait());
  registerState(new StateFlick());
  registerState(new StatePreAttack());
  registerState(new StateAttack());
  registerState(new StatePutItem());
  registerState(new StateDropItem());
  registerState(new StateWalk());
  registerState(new StateItemWalk());
}

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  b->setAttackColour(false);
  b->stopWalker();
  b->keepLegScale();
  b->deathProcedure();
  zeroVelocity(b);
  b->setBattleSoundPaused();
  b->startBlendTo(Motion::kDead, true);
  // One blast at each of the first three points of every leg.
  for (int leg = 0; leg < LegSystem::kLegs; ++leg) {
    for (int k = 0; k < 3; ++k) {
      efx::Arg arg(b->getLegPoint(leg, k));
      efx::TDamaDeadBomb().create(&arg);
    }
  }
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  if (b->getMotionFrameInt() > 280.0f) {
    // From frame 280 on the shadow's radii shrink with time. The floor keeps the scale above zero.
    b->mShadowScale -= frameTime();
    if (b->mShadowScale < 0.00001f) b->mShadowScale = 0.00001f;
  }
  const int key = keyEvent(b);
  if (key == 2) {
    b->mDeadAwa.create(nullptr);
  } else if (key == 3) {
    b->mDeadBody.create(nullptr);
  } else if (key >= 4 && key <= 7) {
    // Keys 4 to 7 start the effect at points 0 to 3 of every leg at once, and keys 8 to 11 fade
    // them in the same order.
    for (auto& leg : b->mDeadLeg) leg[key - 4].create(nullptr);
  } else if (key >= 8 && key <= 11) {
    const int k = key - 8;
    for (int leg = 0; leg < LegSystem::kLegs; ++leg) {
      // The blast runs along one segment: key 8 goes from the body to point 0, and key 9 from
      // point 0 to point 1. The k == 0 case also keeps k - 1 from going below the array.
      const Vector3f& from = k == 0 ? b->mBodyPoint : b->mLegPoints[leg][k - 1];
      efx::ArgPosPos arg(from, from, b->mLegPoints[leg][k]);
      efx::TOootaBombLeg().create(&arg);
      b->mDeadLeg[leg][k].fade();
    }
    // Key 10 belongs to the range above as well, so this comes on top of its leg segment.
    if (key == 10) {
      b->mDeadAwa.fade();
      shakeAt(21, 12, b->mPosition);
    }
  } else if (key == 100) {
    b->throwupItem();
    b->releaseTobboTreasure();
    efx::Arg arg(b->getThrowupItemPosition());
    efx::TOootaBombBody().create(&arg);
    b->mDeadBody.fade();
  } else if (key == kEnd) {
    b->kill(nullptr);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateDead::cleanup(EnemyBase*) {}

// ---- stay ----

void StateStay::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  b->mNextState = -1;
  b->mStateTimer = 0.0f;
  b->setAttackColour(false);
  // Stays set through the landing too; StateLand::cleanup clears it.
  b->mFlagsA |= EnemyFlagA::kNoStone;
  zeroVelocity(b);
  clearTarget(b);
  // Started and stopped at once, so the boss holds the start of the landing motion.
  // StateLand::init only resumes it, and so relies on this state having run first.
  b->startMotion(Motion::kLand, nullptr);
  b->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  // The timer doubles as a phase: below 0.01 the boss is still waiting for a navi or tuff to come
  // within range, and from 0.01 up it is counting towards the landing.
  if (b->mStateTimer < 0.01f) {
    const float range = b->parms()->mGeneral.mPrivateDistance();
    if (EnemyFunc::isThereNavi(b, range) || EnemyFunc::isThereTuff(b, range)) {
      // With the cut scene the count runs from 0.01 to past 4; without it the timer starts at 4,
      // and the next frame's step takes it over the limit.
      b->mStateTimer = b->startFindTobinMovie() ? 0.01f : 4.0f;
    }
    return;
  }
  b->mStateTimer += frameTime();
  if (b->mStateTimer > 4.0f) transit(b, StateID::kLand, nullptr);
}

void StateStay::cleanup(EnemyBase*) {}

// ---- land ----

void StateLand::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  b->mNextState = -1;
  b->setAttackColour(false);
  zeroVelocity(b);
  clearTarget(b);
  b->setBattleSoundLinked();
  if (shadowMgr != nullptr) shadowMgr->enableJointShadow(b);
  b->resumeMotion();
  b->createLandingEffects();
  // The feet come down in the order 1, 2, 0, 3. Foot 1 gets its effects here and the others at
  // keys 3, 5 and 7, each one key before its landing at 4, 6 and 8.
  b->createStartLegEffects(1);
  b->shakeOff();
  if (TSM::EnemyBoss* s = b->boss()) {
    // The treasure phase is the one the music starts in.
    if (auto* big = dynamic_cast<TSM::EnemyBigBoss*>(s)) big->mFirstSection = static_cast<std::uint8_t>(b->treasurePhase());
    // Activated only after the first section is set, so the music does not begin without it.
    s->setActive(true);
  }
}

void StateLand::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  const int key = keyEvent(b);
  switch (key) {
    case 2:
      b->footLanding(1);
      break;
    case 4:
      b->footLanding(2);
      break;
    case 6:
      b->footLanding(0);
      break;
    case 8:
      b->footLanding(3);
      break;
    case 3:
      b->createStartLegEffects(2);
      break;
    case 5:
      b->createStartLegEffects(0);
      break;
    case 7:
      b->createStartLegEffects(3);
      break;
    case 9:
      shakeAt(2, 5, b->mPosition);
      b->shakeOff();
      break;
    case 10:
      // Without treasure the bare landing takes over here, and its own end event then reaches the
      // kEnd case below.
      if (!b->hasTreasure()) b->startMotion(Motion::kLandBare, nullptr);
      break;
    case kEnd: {
      int next;
      // Death outranks a shake, and a shake outranks walking. The treasures only decide which form
      // of each follows.
      if (b->mLife <= 0.0f) {
        next = StateID::kDead;
      } else if (byShake(b)) {
        next = b->hasTreasure() ? StateID::kPreAttack : StateID::kFlick;
      } else {
        next = b->hasTreasure() ? StateID::kItemWalk : StateID::kWalk;
      }
      transit(b, next, nullptr);
      break;
    }
    default:
      break;
  }
}

void StateLand::cleanup(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  b->mFlagsA &= ~EnemyFlagA::kNoStone;
  // The walker takes over only now, when the landing motion no longer moves the feet.
  b->startWalker();
}

// ---- wait and itemwait ----

namespace {

void enterWait(Obj* b, int motion) {
  b->mNextState = -1;
  // A random head start of up to 5 against the limit of 5, so a wait can last anything from almost
  // nothing to the full time.
  b->mStateTimer = draw() * 5.0f / 32768.0f;
  b->setAttackColour(false);
  clearTarget(b);
  zeroVelocity(b);
  b->startBlendTo(motion, true);
  // Paired with clearLegsAnimated in the cleanup of each state that enters through here.
  b->setLegsAnimated();
}

}  // namespace

void StateWait::init(EnemyBase* enemy, void*) { enterWait(boss(enemy), Motion::kWait); }

void StateWait::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  b->mStateTimer += frameTime();
  int next = -1;
  if (b->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (byShake(b)) {
    next = StateID::kFlick;
  } else if (b->mStateTimer > 5.0f) {
    next = StateID::kWalk;
  }
  if (next >= 0) {
    // The choice is made again every frame until the motion ends, so a pending walk can still turn
    // into a flick or a death.
    b->mNextState = next;
    b->finishMotion();
  }
  const int key = keyEvent(b);
  if (key == 0) {
    if (b->mSoundObj != nullptr) b->mSoundObj->startSound(Se::kWaitKey);
  } else if (key == kEnd) {
    transitAtMotionEnd(b, b->mNextState);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateWait::cleanup(EnemyBase* enemy) { boss(enemy)->clearLegsAnimated(); }

void StateItemWait::init(EnemyBase* enemy, void*) { enterWait(boss(enemy), Motion::kItemWait); }

void StateItemWait::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  // Checked ahead of the rest, since both choices below are states meant for a boss with treasure.
  if (!b->hasTreasure()) {
    transit(b, StateID::kDropItem, nullptr);
    return;
  }
  int next = -1;
  // The shake is tested first, and when it holds isAttackReady is not called, so the attack timer
  // stands still for that frame.
  if (byShake(b) || b->isAttackReady()) {
    next = StateID::kPreAttack;
  } else if (b->mStateTimer > 5.0f) {
    next = StateID::kItemWalk;
  }
  if (next >= 0) {
    b->mNextState = next;
    b->finishMotion();
  }
  b->mStateTimer += frameTime();
  const int key = keyEvent(b);
  if (key == kEnd) {
    transitAtMotionEnd(b, b->mNextState);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateItemWait::cleanup(EnemyBase* enemy) { boss(enemy)->clearLegsAnimated(); }

// ---- flick ----

void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  b->mNextState = -1;
  b->mStateTimer = 0.0f;
  b->setAttackColour(false);
  clearTarget(b);
  zeroVelocity(b);
  b->startBlendTo(Motion::kFlick, true);
  b->setLegsAnimated();
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  const int key = keyEvent(b);
  if (key == 2) {
    // The shaking off waits for this key and not for the start of the state; preattack does the
    // same at its own key 2.
    b->shakeOff();
    b->mInstantDamage = 0.0f;
    b->bossEvent(4);
  } else if (key == kEnd) {
    transit(b, b->mLife <= 0.0f ? StateID::kDead : StateID::kWalk, nullptr);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateFlick::cleanup(EnemyBase* enemy) { boss(enemy)->clearLegsAnimated(); }

// ---- preattack ----

void StatePreAttack::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  b->mNextState = -1;
  b->mStateTimer = 0.0f;
  // The count towards the next attack begins here, at the start of this one.
  b->resetAttackTimer();
  b->setAttackColour(false);
  clearTarget(b);
  zeroVelocity(b);
  // Must come before getPreAttackMotion, which reads the element chosen here.
  b->chooseAttackElement();
  b->startBlendTo(b->getPreAttackMotion(), true);
  b->setLegsAnimated();
  b->bossEvent(2);
}

void StatePreAttack::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  if (!b->hasTreasure()) {
    transit(b, StateID::kDropItem, nullptr);
    return;
  }
  // The chosen treasure is gone but others remain, so the state is entered again to draw a new
  // element. Testing for below 0 first keeps hasTreasureOf from getting -1.
  if (b->mAttackElement < 0 || !b->hasTreasureOf(b->mAttackElement)) {
    transit(b, StateID::kPreAttack, nullptr);
    return;
  }
  // Only asks the motion to finish; the attack state follows when its end event arrives.
  if (b->mStateTimer > b->getPreAttackTime()) b->finishMotion();
  b->mStateTimer += frameTime();
  const int key = keyEvent(b);
  if (key == 2) {
    // Switched on here and left on through the attack state, which does not touch it; the put and
    // drop states switch it off.
    b->setAttackColour(true);
    b->shakeOff();
    b->mInstantDamage = 0.0f;
  } else if (key == 3) {
    const int m = b->getFireDirectionMotion();
    // Turns the lead-in towards the target. If the front motion is picked it is already playing
    // and goes on undisturbed. getAttackMotion later reads the direction back from whichever
    // motion is running.
    if (m != Motion::kFirePreAttack) b->startMotion(m, nullptr);
  } else if (key == kEnd) {
    transit(b, StateID::kAttack, nullptr);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StatePreAttack::cleanup(EnemyBase* enemy) { boss(enemy)->clearLegsAnimated(); }

// ---- attack ----

void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  b->mNextState = -1;
  b->mStateTimer = 0.0f;
  clearTarget(b);
  zeroVelocity(b);
  // The motion is worked out before the blend begins, because for fire it depends on the lead-in
  // that is still running.
  b->startBlendTo(b->getAttackMotion(), true);
  b->setLegsAnimated();
  const int e = b->mAttackElement;
  b->bossEvent(e >= 0 && e < kElements ? kAttackPhases[e] : 3);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  if (!b->hasTreasure()) {
    transit(b, StateID::kDropItem, nullptr);
    return;
  }
  if (b->mAttackElement < 0 || !b->hasTreasureOf(b->mAttackElement)) {
    transit(b, StateID::kPreAttack, nullptr);
    return;
  }
  if (b->mStateTimer > b->getAttackTime()) b->finishMotion();
  b->mStateTimer += frameTime();
  int key = keyEvent(b);
  // finishBlend puts the target in place as the running motion, so the event is read again and a
  // start or end key found then is handled in this same frame.
  if (key == kBlendEnd) {
    b->finishBlend();
    key = keyEvent(b);
  }
  if (key == 2) {
    switch (b->mAttackElement) {
      case Element::kElec:
        // The attack begins at this key and not on entering the state, so a boss that loses the
        // treasure earlier never starts it.
        b->mAttackMgr->startElec();
        break;
      case Element::kFire:
        b->mAttackMgr->startFire();
        break;
      case Element::kGas:
        b->mAttackMgr->startGas();
        break;
      case Element::kWater:
        b->mAttackMgr->startWater();
        break;
      default:
        break;
    }
  } else if (key == kEnd) {
    transit(b, StateID::kPutItem, nullptr);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  b->clearLegsAnimated();
  // Done in cleanup so that it covers every way out, including a treasure lost in the middle of
  // the attack.
  b->mAttackMgr->stopAll();
  b->requestTreasureBgm();
}

// ---- putitem and dropitem ----

namespace {

void enterPut(Obj* b, int motion) {
  b->mNextState = -1;
  b->mStateTimer = 0.0f;
  b->setAttackColour(false);
  clearTarget(b);
  zeroVelocity(b);
  b->startBlendTo(motion, true);
  b->setLegsAnimated();
}

}  // namespace

void StatePutItem::init(EnemyBase* enemy, void*) {
  Obj* b = boss(enemy);
  // The argument is evaluated before enterPut changes the motion, which getPutItemMotion needs in
  // order to follow the fire direction.
  enterPut(b, b->getPutItemMotion());
}

void StatePutItem::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  if (!b->hasTreasure()) {
    transit(b, StateID::kDropItem, nullptr);
    return;
  }
  if (b->mAttackElement < 0 || !b->hasTreasureOf(b->mAttackElement)) {
    transit(b, StateID::kPreAttack, nullptr);
    return;
  }
  const int key = keyEvent(b);
  if (key == kEnd) {
    // A shake while treasures are held leads to a new attack, not to a flick.
    transit(b, byShake(b) ? StateID::kPreAttack : StateID::kItemWalk, nullptr);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StatePutItem::cleanup(EnemyBase* enemy) { boss(enemy)->clearLegsAnimated(); }

void StateDropItem::init(EnemyBase* enemy, void*) { enterPut(boss(enemy), Motion::kDropItem); }

void StateDropItem::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  const int key = keyEvent(b);
  if (key == kEnd) {
    // Item wait, preattack, attack and putitem do not test life themselves; once the treasures are
    // gone they come here, and a boss without life dies at the end of this motion.
    const int next = b->mLife <= 0.0f ? StateID::kDead : byShake(b) ? StateID::kFlick : StateID::kWalk;
    transit(b, next, nullptr);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateDropItem::cleanup(EnemyBase* enemy) { boss(enemy)->clearLegsAnimated(); }

// ---- walk and itemwalk ----

namespace {

void enterWalk(Obj* b, int motion) {
  b->mNextState = -1;
  // Up to 10 of head start against the walk states' limit of 10, so the length of a walk varies.
  b->mStateTimer = draw() * 10.0f / 32768.0f;
  b->setAttackColour(false);
  clearTarget(b);
  zeroVelocity(b);
  b->startBlendTo(motion, true);
  // The legs are not marked as animated here, unlike in the standing states, which is why both
  // walk cleanups are empty.
  b->startWalk();
  b->chooseWalkTarget();
}

}  // namespace

void StateWalk::init(EnemyBase* enemy, void*) { enterWalk(boss(enemy), Motion::kWalk); }

void StateWalk::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  b->chooseWalkTarget();
  if (b->mLife <= 0.0f) {
    transit(b, StateID::kDead, nullptr);
    return;
  }
  if (byShake(b)) {
    b->mNextState = StateID::kFlick;
    // Only asks for the stop; the state is left later, once isWalkFinished reports that the walk
    // is over.
    b->stopWalk();
  } else if (b->mStateTimer > 10.0f) {
    b->mNextState = StateID::kWait;
    b->stopWalk();
  }
  b->mStateTimer += frameTime();
  const int key = keyEvent(b);
  if (key == kEnd) {
    // Both must hold, the motion at its end and the walk finished; otherwise the walk motion plays
    // again.
    if (b->isWalkFinished()) {
      transitAtMotionEnd(b, b->mNextState);
    } else {
      // False is needed, as a blend to the motion already running would return without restarting
      // it.
      b->startBlendTo(Motion::kWalk, false);
    }
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateWalk::cleanup(EnemyBase*) {}

void StateItemWalk::init(EnemyBase* enemy, void*) { enterWalk(boss(enemy), Motion::kItemWalk); }

void StateItemWalk::exec(EnemyBase* enemy) {
  Obj* b = boss(enemy);
  b->chooseWalkTarget();
  if (b->mLife <= 0.0f) {
    transit(b, StateID::kDead, nullptr);
    return;
  }
  const bool carried = b->hasTreasure();
  // Losing the last treasure plays the drop motion inside this state. The test for the walk motion
  // makes it start once, since afterwards another motion is current.
  if (b->getCurrentMotion() == Motion::kItemWalk && !carried) {
    b->setAttackColour(false);
    b->startBlendTo(Motion::kDropItem, true);
  } else if (byShake(b) || b->isAttackReady()) {
    // Without treasure the same signals lead to a flick, as there is no element left to attack
    // with.
    b->mNextState = carried ? StateID::kPreAttack : StateID::kFlick;
    b->stopWalk();
  } else if (b->mStateTimer > 10.0f) {
    b->mNextState = carried ? StateID::kItemWait : StateID::kWait;
    b->stopWalk();
  }
  b->mStateTimer += frameTime();
  // Unlike StateWalk, this does not wait for the motion to end. The test for 0 or above holds it
  // back while no next state has been chosen.
  if (b->isWalkFinished() && b->mNextState >= 0) transit(b, b->mNextState, nullptr);
  const int key = keyEvent(b);
  if (key == kEnd) {
    // The treasures are counted again here, so the motion that follows suits what the boss holds
    // at this moment.
    b->startMotion(b->hasTreasure() ? Motion::kItemWalk : Motion::kWait, nullptr);
  } else if (key == kBlendEnd) {
    b->finishBlend();
  }
}

void StateItemWalk::cleanup(EnemyBase*) {}

}  // namespace Game::BigTreasure
