// The tuff's states in which others move it: running to the captain's
// hand and hanging there, carried out of water, flying after a throw with
// the flower's glide and the black tuff's dive, blown away and lying on
// the ground, tripping, falling from above and burying itself.
#include "Game/AIConstants.h"
#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/RumbleMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffEffectSet.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "TSM/Navi.h"
#include "efx/efxEnemyGeneral.h"
#include "efx/efxTuffSets.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "tuffState";
constexpr float kPi = 3.1415927f;

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// Falls back to the built-in value while aiConstants does not exist.
float gravity() { return aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity; }

TuffParms::Parms& tuffParms() { return Tuff::getTuffParms()->mTuffParms; }

void motion(Tuff* tuff, int id, SysShape::MotionListener* listener) { tuff->startMotion(id, id, listener, nullptr); }

void stop(Tuff* tuff) {
  tuff->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void toWalk(Tuff* tuff) { tuff->mFsm->transit(tuff, TUFF_Walk, nullptr); }

// After a landing or a contact: work when the search finds some, else
// free.
void freeUnlessWork(Tuff* tuff, bool found) {
  if (!found) tuff->mBrain->start(1, nullptr);
}

void dropFlower(Tuff* tuff) {
  // A happa of 0 means there is nothing to drop, so repeated calls make petals once.
  if (tuff->mHappa == 0) return;
  // The effect takes the current happa value, so it must come before the value is reset.
  efx::createTfPetals(tuff->mLeafTip, tuff->mHappa);
  tuff->changeHappa(0);
}

Sys::Triangle* floorUnder(Tuff* tuff) { return tuff->mBounceTriangle; }

}  // namespace

// ---- GOHANG ----

void TuffGoHangState::init(Tuff* tuff, StateArg*) {
  motion(tuff, FakeTuff::kMotionRun, nullptr);
  tuff->setPushable(false);
}

// Runs to the captain's hand until the captain leaves NSID_ThrowWait. The actual grab is not made
// here.
void TuffGoHangState::exec(Tuff* tuff) {
  Navi* navi = tuff->mNavi;
  if (navi == nullptr) {
    toWalk(tuff);
    return;
  }
  Vector3f d = handPosition(navi) - tuff->getPosition();
  const float distance = normalise(d);
  const float grab = navi->getParms()->mNaviParms.mGrabReach();
  // Beyond twice the grab reach the base speed doubles, and the captain's own speed is added so
  // that a moving captain can be caught. With a reach of 10, a distance of 25 doubles it and 20
  // does not.
  const float speed = tuffParms().mp001() * (distance > 2.0f * grab ? 2.0f : 1.0f) + length(navi->mVelocity);
  tuff->mTargetVelocity = d * speed;
  if (navi->getStateID() != NSID_ThrowWait) toWalk(tuff);
}

void TuffGoHangState::cleanup(Tuff* tuff) { tuff->setPushable(true); }

// ---- HANGED and WATERHANGED ----

void TuffHangedState::init(Tuff* tuff, StateArg*) {
  tuff->playSound(10296, false);
  motion(tuff, 36, this);
  stop(tuff);
  if (tuff->mNavi != nullptr) tuff->playSoundWith(tuff->mNavi, 10242, false);
  // Collisions stay off while the tuff is in the hand; cleanup turns them on for every way out.
  tuff->setCollisionActive(false);
}

void TuffHangedState::exec(Tuff* tuff) {
  if (tuff->mNavi != nullptr && tuff->mNavi->getStateID() != NSID_ThrowWait) toWalk(tuff);
}

void TuffHangedState::cleanup(Tuff* tuff) { tuff->setCollisionActive(true); }

void TuffWaterHangedState::init(Tuff* tuff, StateArg* arg) {
  auto* hanged = static_cast<WaterHangedStateArg*>(arg);
  // Without an argument there is no rescuer, and the first exec sends the tuff back to WALK.
  mRescuer = hanged != nullptr ? hanged->mRescuer : nullptr;
  tuff->playSound(10296, false);
  motion(tuff, 36, this);
  stop(tuff);
  tuff->setCollisionActive(false);
}

void TuffWaterHangedState::exec(Tuff* tuff) {
  auto* rescuer = static_cast<Tuff*>(mRescuer);
  // The hold lasts only while the rescuer is a living tuff that is in WALK and still runs action
  // 12. As soon as one of these fails, the tuff is let go.
  const bool carried = rescuer != nullptr && rescuer->isTuff() && rescuer->Creature::isAlive() &&
                       rescuer->getCurrActionID() == 12 && rescuer->getStateID() == TUFF_Walk;
  if (!carried) toWalk(tuff);
}

void TuffWaterHangedState::cleanup(Tuff* tuff) { tuff->setCollisionActive(true); }

// ---- FLYING ----

void TuffFlyingState::init(Tuff* tuff, StateArg*) {
  motion(tuff, 35, nullptr);
  if (tuff->mNavi != nullptr && tuff->mNavi->mSoundObj != nullptr) {
    tuff->mNavi->mSoundObj->startSound(tuff->mColourKind == Tuff::kKovodizo ? 10347 : 10242, 0);
  }
  tuff->playSound(10243, false);
  mFloating = 0;
  mTicks = 0;
  // exec shapes the flight by writing mVelocity itself, so steering stays off until cleanup.
  tuff->setVelocitySteering(false);
  tuff->mEffectSet->setFlag(TuffEffectSet::kThrowBlur, true);
}

void TuffFlyingState::exec(Tuff* tuff) {
  // A limit for tuffs that never touch anything: the 240th exec ends the flight as if it had
  // landed.
  if (++mTicks > 239) {
    onBounce(tuff, nullptr);
    return;
  }
  // The black tuff starts its dive at the top of the throw, the first time its upward speed is
  // used up.
  if (tuff->mColourKind == Tuff::kBlack && tuff->mVelocity.y <= 0.0f) {
    tuff->mFsm->transit(tuff, TUFF_HipDrop, nullptr);
    return;
  }
  const float g = gravity();
  // The glide eases from a pull of a down to b over its first 0.15. With gravity 100 and a rate of
  // 0.1, that is from 80 down to 10.
  const float a = 0.8f * g;
  const float b = g * tuffParms().mp048();
  const float dt = frameTime();
  if (mFloating == 0) {
    // Only happa 2 glides, and only from the top of the throw; before that the flight is left
    // alone.
    if (tuff->mHappa != 2 || tuff->mVelocity.y > 0.0f) return;
    // This reduces to 0.075 * (a - b), the extra fall speed picked up while the pull eases off.
    // With a = 80 and b = 10 it is 5.25.
    const float c = (a - b) * (-0.075f) + 0.15f * a - 0.15f * b;
    Navi* navi = tuff->mNavi;
    static NaviParms fallback;
    const NaviParms::Parms& p = navi != nullptr ? navi->getParms()->mNaviParms : fallback.mNaviParms;
    const float h = tuff->mColourKind == Tuff::kYellow ? p.mThrowHeightYellow() : p.mThrowHeightMax();
    // Solves the fall from height h: (e - c) / b is the time it takes under pull b with starting
    // speed c. For h = 20, b = 10 and c = 5.25, e is about 20.7 and the time about 1.54.
    const float square = 2.0f * h * b + c * c;
    const float e = square > 0.0f ? sqrtfSafe(square) : 0.0f;
    // A flower gravity rate of 0 (its minimum), or nothing to rise by,
    // would make the glide's scale 0/0: the flower then falls like the
    // rest.
    if (b <= 0.0f || e - c <= 0.0f) return;
    mFloating = 1;
    motion(tuff, 36, nullptr);
    const float t = p.mLandingTime();
    Vector3f direction(tuff->mVelocity.x, 0.0f, tuff->mVelocity.z);
    mSpeed[0] = normalise(direction);
    mSpeed[1] = mSpeed[0] * 0.5f;
    mDirection = direction;
    // Slows the ground speed in proportion to the longer fall, so the glide covers about the
    // distance of a normal second half. A landing time of 1 against a glide of 1.54 gives about
    // 0.32.
    const float k = (0.5f * t) / ((e - c) / b);
    tuff->mVelocity.x *= k;
    tuff->mVelocity.z *= k;
    tuff->mTargetVelocity.x = tuff->mVelocity.x;
    tuff->mTargetVelocity.z = tuff->mVelocity.z;
    tuff->mVelocity.y = 0.0f;
    tuff->mTargetVelocity.y = 0.0f;
    mFloatTimer = 0.0f;
    return;
  }
  tuff->mFaceDir = wrapAngle(tuff->mFaceDir + dt * kPi / 0.42f);
  mFloatTimer += dt;
  // Runs in a straight line from a to b during the first 0.15 and stays at b afterwards.
  const float effective = mFloatTimer < 0.15f ? a - (a - b) / 0.15f * mFloatTimer : b;
  const float r = random01();
  // Pushes up by g less the wanted pull, so that against a downward gravity of g only the wanted
  // pull remains. The random factor varies the push by half a percent either way.
  tuff->mVelocity.y += (1.0f + (r - 0.5f) * 0.01f) * (g - effective) * dt;
}

// The triangle is not used, which lets exec pass null. WALK is entered before the work search, so
// an action it starts is not followed by another change of state here.
void TuffFlyingState::onBounce(Tuff* tuff, Sys::Triangle*) {
  toWalk(tuff);
  freeUnlessWork(tuff, TuffAI::landingWorkSearch(tuff));
  tuff->playSound(10244, false);
}

void TuffFlyingState::onCollision(Tuff* tuff, CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  CollPart* part = event.mHitPart;
  if (other == nullptr) return;
  if (other->isTeki() && other->isAlive()) {
    bool pressed = false;
    // The reactions are tried in order: a press when falling, then a fly collision, and only if
    // both fail does the tuff cling to a stickable part or leave a hit effect.
    if (tuff->mVelocity.y < 0.0f) {
      InteractPress press(tuff, 10.0f, part);
      pressed = other->stimulate(press);
    }
    if (!pressed) {
      InteractFlyCollision fly(tuff, 10.0f, part);
      if (!other->stimulate(fly)) {
        if (part != nullptr && part->isStickable() && other->isLiving()) {
          tuff->startStick(other, part);
          tuff->playSoundWith(other, 10245, false);
        } else {
          efx::createTfInstick(tuff->getPosition());
        }
      }
    }
  }
  // This object is handled apart: the tuff sticks to the part and starts action 8 on it, without a
  // general work search.
  if (other->mObjectTypeID == 1032 && part != nullptr && part->mPartId.mId == makeFourCharId("tops")) {
    tuff->startStick(other, part);
    tuff->playSoundWith(other, 10245, false);
    toWalk(tuff);
    TuffAI::ActCropArg crop(other);
    tuff->mBrain->start(8, &crop);
    return;
  }
  // The state is read again because a reaction above may already have moved the tuff elsewhere,
  // and that change must not be overwritten with WALK.
  if (tuff->getStateID() == TUFF_Flying && other->isPushable()) {
    toWalk(tuff);
    freeUnlessWork(tuff, TuffAI::touchWorkSearch(tuff, event, true));
  }
}

void TuffFlyingState::cleanup(Tuff* tuff) {
  tuff->setVelocitySteering(true);
  tuff->mEffectSet->setFlag(TuffEffectSet::kThrowBlur, false);
}

// ---- HIPDROP ----

void TuffHipDropState::init(Tuff* tuff, StateArg*) {
  stop(tuff);
  mPhase = 0;
  mTimer = 0.25f;
  tuff->mEffectSet->setFlag(TuffEffectSet::kThrowBlur, false);
  tuff->mEffectSet->setFlag(TuffEffectSet::kDiveTrail, true);
}

void TuffHipDropState::exec(Tuff* tuff) {
  switch (mPhase) {
    case 0: {
      // Holds the tuff in the air for 0.25 before the fall.
      tuff->mVelocity.y = 0.0f;
      mTimer -= frameTime();
      if (mTimer > 0.0f) break;
      // Half the gravity value serves as the starting fall speed: a gravity of 100 gives -50.
      tuff->mVelocity.y = gravity() * -0.5f;
      Creature* nearest = nullptr;
      if (cellMgr != nullptr) {
        // Larger than the search radius of 50, so the first suitable creature is taken and nearer
        // ones replace it.
        float best = 12800.0f;
        CellIteratorArg arg(Sys::Sphere(tuff->getPosition(), 50.0f));
        arg.mCellMgr = cellMgr;
        CellIterator it(arg);
        for (it.first(); !it.isDone(); it.next()) {
          auto* creature = static_cast<Creature*>(*it);
          if (!creature->isTeki() || !creature->isAlive() || !creature->isLiving()) continue;
          const float d = length(creature->getPosition() - tuff->getPosition());
          if (d < best) {
            best = d;
            nearest = creature;
          }
        }
      }
      if (nearest != nullptr) {
        Vector3f to = nearest->getPosition() - tuff->getPosition();
        // Only the ground direction is wanted, so the drift of 120 toward the enemy does not
        // change the fall speed.
        to.y = 0.0f;
        normalise(to);
        tuff->mVelocity.x = to.x * 120.0f;
        tuff->mVelocity.z = to.z * 120.0f;
      }
      mPhase = 1;
      motion(tuff, 9, nullptr);
      break;
    }
    case 1:
      // Half a turn every 0.2 until something is hit.
      tuff->mFaceDir = wrapAngle(tuff->mFaceDir + frameTime() * kPi / 0.2f);
      break;
    case 2:
      tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      mTimer -= frameTime();
      if (mTimer <= 0.0f) {
        toWalk(tuff);
        freeUnlessWork(tuff, TuffAI::landingWorkSearch(tuff));
      }
      break;
    default:
      break;
  }
}

// Shared by ground and creature hits. The sound is optional because a hit on an enemy plays its
// own.
void TuffHipDropState::impact(Tuff* tuff, bool sound) {
  const Vector3f at = tuff->getPosition();
  efx::createTfBlackDrop(at);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &at, 2);
  if (cameraMgr != nullptr) cameraMgr->startVibration(6, at, 2);
  if (sound) tuff->playSound(10318, false);
}

void TuffHipDropState::quake(Tuff* tuff) {
  if (cellMgr == nullptr) return;
  const float radius = tuffParms().mP017();
  CellIteratorArg arg(Sys::Sphere(tuff->getPosition(), radius));
  arg.mCellMgr = cellMgr;
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    // Creatures handed out by the cell search are measured again, so the shake keeps to the exact
    // radius.
    if (length(creature->getPosition() - tuff->getPosition()) > radius) continue;
    InteractEarthquake shake(tuff, 1.0f);
    creature->stimulate(shake);
  }
}

void TuffHipDropState::onBounce(Tuff* tuff, Sys::Triangle*) {
  // Phase 2 is the rest after landing. While it lasts, further ground contacts bring no second
  // impact or quake.
  if (mPhase == 2) return;
  impact(tuff, true);
  mPhase = 2;
  mTimer = 0.3f;
  quake(tuff);
}

void TuffHipDropState::onPlatform(Tuff* tuff, PlatEvent&) { onBounce(tuff, nullptr); }

void TuffHipDropState::onCollision(Tuff* tuff, CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  if (other == nullptr || other->isTuff()) return;
  CollPart* part = event.mHitPart;
  const bool enemy = other->isTeki();
  impact(tuff, !enemy);
  if (enemy) {
    // Starts as true, so a tuff that is not falling makes no attempt to stick.
    bool accepted = true;
    if (tuff->mVelocity.y < 0.0f) {
      InteractHipdrop drop(tuff, tuffParms().mP022(), part);
      accepted = other->stimulate(drop);
      quake(tuff);
    }
    // Tested again because the reaction to the drop may have changed the tuff's velocity.
    if (tuff->mVelocity.y < 0.0f) {
      InteractPress press(tuff, 10.0f, part);
      accepted = other->stimulate(press);
    }
    tuff->playSound(10364, false);
    if (!accepted && part != nullptr && part->isStickable() && other->isLiving()) {
      tuff->startStick(other, part);
      tuff->playSoundWith(other, 10245, false);
    }
  }
  // A reaction above may have put the tuff in another state, which must then be kept.
  if (tuff->getStateID() == TUFF_HipDrop) {
    toWalk(tuff);
    freeUnlessWork(tuff, TuffAI::touchWorkSearch(tuff, event, true));
  }
}

void TuffHipDropState::cleanup(Tuff* tuff) { tuff->mEffectSet->setFlag(TuffEffectSet::kDiveTrail, false); }

// ---- BLOW ----

void TuffBlowState::init(Tuff* tuff, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "flick needs TuffBlowInitArg !\n");
    return;
  }
  // Copied whole, because callers such as TuffSuikomiState::exec pass an argument that lives only
  // on their stack, while exec and onBounce need it later.
  mArg = *static_cast<TuffBlowInitArg*>(arg);
  mWhistled = 0;
  motion(tuff, 22, tuff);
  mPhase = 0;
  tuff->mVelocity.y = mArg.mVerticalSpeed * (1.0f + random01() * 0.1f);
  tuff->mFaceDir = wrapAngle(atan2Radian(tuff->mVelocity.x, tuff->mVelocity.z) + kPi);
  // The flag decides the sound as well as the flower: without it one sound plays, with it another
  // plays only if there was something to drop.
  if ((mArg.mFlags & TuffBlowInitArg::kDropFlower) == 0) {
    tuff->playSound(10324, false);
  } else if (tuff->mHappa != 0) {
    dropFlower(tuff);
    tuff->playSound(10310, false);
  }
  if (tuff->isStickTo()) tuff->endStick();
}

void TuffBlowState::exec(Tuff* tuff) {
  // Repeated on each exec, so a hold gained in flight cannot stop the tuff from being blown away.
  if (tuff->isStickTo()) tuff->endStick();
  if (mPhase == 0) {
    // The ground speed is renewed on each exec, so nothing slows the flight before motion 22 is
    // over. In phase 1 it drops by a tenth each time, to about 35 percent after ten.
    tuff->mVelocity.x = mArg.mVelocityX;
    tuff->mVelocity.z = mArg.mVelocityZ;
    if (!tuff->isMotion(22)) {
      mPhase = 1;
      motion(tuff, 23, tuff);
    }
    return;
  }
  tuff->mVelocity.x *= 0.9f;
  tuff->mVelocity.z *= 0.9f;
  if (!tuff->isMotion(23)) {
    toWalk(tuff);
  } else if (Sys::Triangle* floor = floorUnder(tuff)) {
    onBounce(tuff, floor);
  }
}

void TuffBlowState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd && mPhase == 0) {
    mPhase = 1;
    motion(tuff, 23, nullptr);
  }
}

// Only notes the call. The tuff cannot obey in the air, so onBounce hands the note on to
// KOKEDAMAGE.
void TuffBlowState::onWhistle(Tuff* tuff, Navi* navi) {
  mWhistled = 1;
  tuff->mNavi = navi;
}

void TuffBlowState::onBounce(Tuff* tuff, Sys::Triangle*) {
  if (random01() < mArg.mDropChance) {
    dropFlower(tuff);
    if (mArg.mAttacker != nullptr) tuff->playSoundWith(mArg.mAttacker, 10250, false);
  }
  if (mArg.mKill == 1) {
    tuff->playSound(10251, false);
    if (tuff->isPlayerOwned()) DeathMgr::inc(5);
    // The tuff is moved to DEAD before the kill, and the return keeps it from being laid down as
    // well.
    tuff->mFsm->transit(tuff, TUFF_Dead, nullptr);
    tuff->kill(nullptr);
    return;
  }
  const std::uint16_t whistled = mWhistled != 0 ? TuffKokeDamageArg::kWhistled : 0;
  // The blow flags and kWhistled travel in one word, so their bits must not overlap. KOKEDAMAGE
  // later tests kEmotionAfter and kFreeAfter from this same word.
  TuffKokeDamageArg lie(static_cast<std::uint16_t>(whistled | static_cast<std::uint16_t>(mArg.mFlags)), 1.0f);
  tuff->mFsm->transit(tuff, TUFF_KokeDamage, &lie);
}

// ---- KOKEDAMAGE ----

void TuffKokeDamageState::init(Tuff* tuff, StateArg* arg) {
  auto* lie = static_cast<TuffKokeDamageArg*>(arg);
  // Without an argument the tuff gets up as soon as its fall motion ends, with no flags set.
  mTime = lie != nullptr ? lie->mTime : 0.0f;
  mFlags = lie != nullptr ? lie->mFlags : 0;
  motion(tuff, 23, tuff);
  mPhase = 0;
}

void TuffKokeDamageState::exec(Tuff* tuff) {
  stop(tuff);
  // The phases are falling down, lying for mTime and getting up with motion 14.
  switch (mPhase) {
    case 0:
      if (!tuff->isMotion(23)) mPhase = 1;
      break;
    case 1:
      mTime -= frameTime();
      if (mTime <= 0.0f) {
        motion(tuff, 14, tuff);
        mPhase = 2;
      }
      break;
    case 2:
      if (!tuff->isMotion(14)) {
        if ((mFlags & TuffBlowInitArg::kEmotionAfter) != 0) {
          EmotionStateArg emotion(5);
          tuff->mFsm->transit(tuff, TUFF_Emotion, &emotion);
        } else {
          toWalk(tuff);
        }
      }
      break;
    default:
      break;
  }
}

void TuffKokeDamageState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (event.mType != SysShape::KeyEvent::kAnimationEnd) return;
  if (mPhase == 2) {
    toWalk(tuff);
  } else if (mPhase == 0) {
    mPhase = 1;
  }
}

// A whistle cuts the lying time to nothing, but motions 23 and 14 still play out. The captain is
// stored now because cleanup starts the formation with it.
void TuffKokeDamageState::onWhistle(Tuff* tuff, Navi* navi) {
  mFlags |= TuffKokeDamageArg::kWhistled;
  mTime = 0.0f;
  tuff->mNavi = navi;
}

// Decides what the tuff does next, whichever way it leaves. A whistle outranks kFreeAfter, and
// without either the running action is kept. A Kovodizo with kFreeAfter also keeps its action.
void TuffKokeDamageState::cleanup(Tuff* tuff) {
  if (!tuff->Creature::isAlive()) return;
  if ((mFlags & TuffKokeDamageArg::kWhistled) != 0) {
    TuffAI::ActFormationInitArg arg(tuff->mNavi, 0, 1);
    tuff->mBrain->start(0, &arg);
  } else if ((mFlags & TuffBlowInitArg::kFreeAfter) == 0) {
    tuff->playSound(10303, false);
  } else if (tuff->mColourKind != Tuff::kKovodizo) {
    tuff->mBrain->start(1, nullptr);
  }
}

// ---- KOKE ----

void TuffKokeState::init(Tuff* tuff, StateArg*) {
  // Motion 60 is played 99 times in 100, motion 26 otherwise; mLong remembers which, to choose the
  // sound.
  if (random01() < 0.99f) {
    motion(tuff, 60, tuff);
    mLong = 1;
  } else {
    motion(tuff, 26, tuff);
    mLong = 0;
  }
  // The fraction is cut off, giving 3 to 6 loops: a random value of 0.5 gives 5.
  mLoops = static_cast<std::int8_t>(3.0f + random01() * 4.0f);
}

void TuffKokeState::exec(Tuff* tuff) {
  if (!tuff->isMotion(26) && !tuff->isMotion(60)) {
    toWalk(tuff);
    return;
  }
  // Lets the tuff slide to a stop instead of halting at once: after 15 calls about half the speed
  // is left.
  tuff->mTargetVelocity.x *= 0.955f;
  tuff->mTargetVelocity.z *= 0.955f;
}

void TuffKokeState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case 1:
      // Asks the motion to finish rather than changing state, so its closing part still plays and
      // exec or the end event leads to WALK.
      if (--mLoops <= 0) tuff->finishMotion();
      break;
    case 2:
      stop(tuff);
      break;
    case 200:
      tuff->playSound(mLong != 0 ? 10307 : 10308, false);
      break;
    case SysShape::KeyEvent::kAnimationEnd:
      toWalk(tuff);
      break;
    default:
      break;
  }
}

// ---- FALLMECK ----

void TuffFallMeckState::init(Tuff* tuff, StateArg* arg) {
  motion(tuff, 9, nullptr);
  if (tuff->isStickTo()) tuff->endStick();
  auto* fall = static_cast<FallMeckStateArg*>(arg);
  mBury = fall != nullptr ? fall->mBury : 0;
}

void TuffFallMeckState::exec(Tuff* tuff) {
  // Catches a tuff that already has a floor under it, so the state does not wait for a landing
  // that has happened.
  if (Sys::Triangle* floor = floorUnder(tuff)) onBounce(tuff, floor);
}

void TuffFallMeckState::onBounce(Tuff* tuff, Sys::Triangle* triangle) {
  const bool may = triangle != nullptr &&
                   (mBury != 0 || (triangle->mCode.isBuryForbidden() == 0 && tuff->canBury())) &&
                   ItemTuffhead::mgr != nullptr;
  if (may && bury(tuff)) return;
  toWalk(tuff);
}

bool TuffFallMeckState::bury(Tuff* tuff) {
  // With 99 sprouts or more none is added; the tuff is not used up and onBounce sends it to WALK.
  if (GameStat::sproutTuffs.total() >= 99) return false;
  TuffMgr::sBirthMode = 1;
  ItemTuffhead::Item* sprout = ItemTuffhead::mgr->birth();
  // Reset before the result is tested, so a failed birth does not leave the mode set for other
  // births.
  TuffMgr::sBirthMode = 0;
  if (sprout == nullptr) return false;
  Vector3f at = tuff->getPosition();
  if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
  if (tuff->inWater()) {
    efx::ArgScale splash(at, 1.2f);
    efx::TEnemyDive().create(&splash);
  } else {
    efx::createTfAp(at);
    tuff->playSound(10263, false);
  }
  ItemTuffhead::InitArg arg;
  // The new sprout takes over the colour, but its head is always a leaf, whatever the tuff
  // carried.
  arg.mColour = tuff->mColourKind;
  arg.mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  arg.mStartSprouted = 1;
  arg.mHead = ItemTuffhead::kLeaf;
  // An mBury of 1 gives a timer of 10 plus three frames, 10.1 at 30 frames a second; other values
  // give -1.
  arg.mExitTimer = mBury == 1 ? 10.0f + 3.0f * frameTime() : -1.0f;
  sprout->init(&arg);
  sprout->setPosition(at, false);
  TuffKillArg quiet(1);
  // Comes last, once the sprout has its colour and place, so no failure above can cost the tuff.
  tuff->kill(&quiet);
  return true;
}

// Platforms are not ground to be buried in, so the tuff just walks on.
void TuffFallMeckState::onPlatform(Tuff* tuff, PlatEvent&) { toWalk(tuff); }

// ---- FLICK ----

void TuffFlickState::init(Tuff*, StateArg*) { Sys::panic(kFile, __LINE__, "flick:init:erase\n"); }

void TuffFlickState::exec(Tuff*) { Sys::panic(kFile, __LINE__, "flick:exec:erase\n"); }

}  // namespace Game
