// Rescue: a blue tuff walks to a drowning one, picks it up, carries it
// toward the nearest dry open way point and throws it there.
#include "Game/AIConstants.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace TuffAI {

namespace {

// A rescue runs in three phases: approach the target, carry it towards a way point, and throw it.
// The approach action is owned here and reused for both walks, with init called again for the
// second one. Before each walking step checkTarget decides whether the rescue still makes sense,
// and the target's own state records who is holding it. In the last phase, key events of the throw
// motion set flags that exec reads on its next step.
constexpr const char* kFile = "aiRescue";
constexpr int kThrowMotion = 33;

// Open way points out of the water.
struct DryOpen : public Condition<Game::WayPoint> {
  bool satisfy(Game::WayPoint* wp) override {
    return !wp->isFlag(Game::WayPoint::kClosed) && !wp->isFlag(Game::WayPoint::kWater);
  }
};

// Falls back to the default while the constants object does not exist.
float gravity() {
  return Game::aiConstants != nullptr ? Game::aiConstants->mParms.mGravity() : Game::AIConstants::kDefaultGravity;
}

}  // namespace

ActRescue::ActRescue(Game::Tuff* tuff) : Action(tuff, "Rescue"), mApproach(new ActApproachPos(tuff)) {}

ActRescue::~ActRescue() { delete mApproach; }

// A target held by another rescuer, or one that is out of the water, gives kFinished rather than
// kFailed, as nothing is left to do. Only a dead target fails.
int ActRescue::checkTarget() {
  // The qualified name runs Creature's own test and bypasses any override.
  if (!mTarget->Creature::isAlive()) return kFailed;
  const int state = mTarget->getStateID();
  if (state == Game::TUFF_Drown) return kRunning;
  if (state == Game::TUFF_WaterHanged) {
    // The cast relies on the state ID just tested.
    auto* hanged = static_cast<Game::TuffWaterHangedState*>(mTarget->mCurrentState);
    return hanged->mRescuer == mTuff ? kRunning : kFinished;
  }
  return mTarget->inWater() ? kRunning : kFinished;
}

void ActRescue::init(ActionArg* arg) {
  auto* rescue = static_cast<CreatureActionArg*>(checkArg(arg, ArgKind::Creature, "CreatureActionArg", kFile, 92));
  if (rescue == nullptr) return;
  if (rescue->mCreature == nullptr || !rescue->mCreature->isTuff()) {
    Sys::panic(kFile, 95, "T2Assert");
    return;
  }
  mTarget = static_cast<Game::Tuff*>(rescue->mCreature);
  mWayPoint = nullptr;
  mPhase = 0;
  mKeyFlags = 0;
  // The time limit of -1 turns the approach's timer off, and the distance of 10 lets it finish
  // between 10 and 16 units away.
  ApproachPosActionArg approach(mTarget->getPosition(), 10.0f, -1.0f, false, false);
  mApproach->init(&approach);
}

void ActRescue::startCarry() {
  // Set even if no way point is found; the next step in phase 1 then fails on the null pointer,
  // and the target has not changed state.
  mPhase = 1;
  Game::RouteMgr* route = Game::mapMgr != nullptr ? Game::mapMgr->mRouteMgr : nullptr;
  mWayPoint = nullptr;
  if (route != nullptr) {
    DryOpen dry;
    Game::WPSearchArg search(mTarget->getPosition(), &dry, false, 0.0f);
    mWayPoint = route->getNearestWayPoint(search);
  }
  if (mWayPoint != nullptr) {
    ApproachPosActionArg approach(mWayPoint->mPosition, 250.0f, -1.0f, false, false);
    mApproach->init(&approach);
    // Names this tuff as the rescuer, which checkTarget compares on each carrying step.
    Game::WaterHangedStateArg hang(mTuff);
    mTarget->mFsm->transit(mTarget, Game::TUFF_WaterHanged, &hang);
  }
  mCarryTicks = 100;
}

// The carried tuff at the rescuer's right hand.
void ActRescue::holdTarget() {
  SysShape::Joint* hand = mTuff->mModel != nullptr ? mTuff->mModel->getJoint("rhandjnt") : nullptr;
  if (hand == nullptr) {
    Sys::panic(kFile, 240, "T2Assert");
    return;
  }
  const Matrix34& m = *hand->getWorldMatrix();
  // Column 3 is the joint's place and column 0 its x axis, so the target sits 3 units along that
  // axis from the hand.
  mTarget->setPosition(m.getColumn(3) + m.getColumn(0) * 3.0f, false);
}

// Needs a way point, which phase 1 guarantees by failing without one. The target leaves the held
// state before its velocity is written.
void ActRescue::throwTarget() {
  mTarget->mBrain->start(1, nullptr);
  mTarget->mFsm->transit(mTarget, Game::TUFF_Flying, nullptr);
  // Clears both flags so that the throw happens once and the end has to be signalled by a later
  // event.
  mKeyFlags = 0;
  const Vector3f from = mTuff->getPosition();
  const Vector3f to = mWayPoint->mPosition;
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  const float angle = atan2Radian(dx, dz);
  const float d = sqrtfSafe(dx * dx + dz * dz);
  float h = to.y - from.y;
  if (h < 0.0f) h = -h;
  mTarget->mFaceDir = angle;
  const float t = mTarget->mColourKind == Game::Tuff::kBlack ? 0.25f : 0.5f;
  // The ground distance is covered in 2t seconds: with t at 0.5, a distance of 200 gives a speed
  // of 200.
  const float horizontal = d / (2.0f * t);
  // Solves v * t - g * t * t / 2 = H for v, where H is the throw height plus the height difference
  // plus 50. The target is thus at H after t seconds, and a black one, with half the time, needs a
  // steeper start.
  const float vertical = (mTarget->getThrowHeight() + h + 50.0f) / t + 0.5f * gravity() * t;
  const Vector3f velocity(horizontal * sinByTable(angle), vertical, horizontal * cosByTable(angle));
  mTarget->mVelocity = velocity;
  mTarget->mTargetVelocity = velocity;
}

int ActRescue::exec() {
  if (mTarget == nullptr) return kFailed;
  switch (mPhase) {
    case 0: {
      const int check = checkTarget();
      if (check != kRunning) return check;
      // Refreshed on each step because the target can move; writing the field avoids running init
      // again and restarting the walk motion.
      mApproach->mPosition = mTarget->getPosition();
      const int result = mApproach->exec();
      if (result == kFailed) return kFailed;
      if (result == kFinished) startCarry();
      return kRunning;
    }
    case 1: {
      const int check = checkTarget();
      if (check != kRunning) return check;
      if (mWayPoint == nullptr) return kFailed;
      int result = mApproach->exec();
      // Counts from 100, so the hundredth carrying step forces the throw even if the walk has not
      // arrived.
      if (mCarryTicks-- == 1) result = kFinished;
      if (result == kFailed) return kFailed;
      if (result == kFinished) {
        mPhase = 2;
        mTuff->startMotion(kThrowMotion, kThrowMotion, this, nullptr);
        mKeyFlags = 0;
      }
      holdTarget();
      return kRunning;
    }
    default:
      if (!mTuff->isMotion(kThrowMotion)) return kFailed;
      // Tested before the end flag, so if both are set the throw still takes place.
      if ((mKeyFlags & 0x01) != 0) {
        throwTarget();
        return kRunning;
      }
      if ((mKeyFlags & 0x02) != 0) return kFinished;
      return kRunning;
  }
}

void ActRescue::onKeyEvent(const SysShape::KeyEvent& event) { mKeyFlags |= event.mType == 2 ? 0x01 : 0x02; }

}  // namespace TuffAI
