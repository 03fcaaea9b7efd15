// The tadpole: its object, its targets around home, its escape point and
// its splash, its manager and its parameter block.
#include "Game/Tadpole.h"

#include "Game/EnemyFunc.h"
#include "Game/Navi.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace Game::Tadpole {

namespace {

constexpr float kPi = 3.1415927f;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

}  // namespace

// The leap closes a tenth of the gap to this speed each frame: heading straight along x from rest,
// the default of 20 gives 2, then 3.8.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mFlopSpeed(this, makeFourCharId("fp01"), "ピチピチ移動速度", 20.0f, 0.0f, 1000.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  // One animator under two pointers: the typed one for this class, the other for the base.
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state doUpdate skips exec, so nothing runs until onInit calls start.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mStateTimer = 0.0f;
  mNextState = -1;
  mSpinLeft = true;
  // Start comes last because Wait's init writes mNextState and the timer; resetting them
  // afterwards would lose its choice of Move.
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = Vector3f(mPosition.x, mPosition.y + 2.5f, mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsA & EnemyFlagA::kPunch1) != 0 ? 50.0f : 7.5f;
  param.mRadius = 7.5f;
}

bool Obj::hipdropCallback(Creature*, float, CollPart*) {
  if (!isAlive() || isEvent(EnemyFlagA::kPetrified)) return false;
  // The damage equals all the life left, so one hit is enough. A dead or petrified tadpole refuses
  // the hit above.
  addDamage(mLife, 1.0f);
  return true;
}

Creature* Obj::seeCaptain() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return EnemyFunc::getNearestNavi(this, g.mSightAngle(), g.mSightDistance());
}

// Picks a point on the far side of home. The angle is the bearing from home to the tadpole plus a
// quarter to three quarters of a turn, so from due +z of home the target has z at or below home's.
// A leap uses the home range as radius; a swim draws between it and the territory: 50 and 150 with
// a draw of 0.5 give 100.
void Obj::chooseMoveTarget(bool leaping) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float r = leaping ? g.mHomeRange() : g.mHomeRange() + rnd() * (g.mTerritory() - g.mHomeRange());
  const float a = rnd() * kPi + atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z) + kPi / 2.0f;
  mMoveTarget = Vector3f(mHomePosition.x + r * sinByTable(a), mHomePosition.y, mHomePosition.z + r * cosByTable(a));
}

Vector3f Obj::getEscapePoint(Creature* threat) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f from = threat->getPosition();
  float dx = mPosition.x - from.x;
  float dz = mPosition.z - from.z;
  const float d = musl_sqrtf(dx * dx + dz * dz);
  // Standing exactly on the threat leaves the direction at zero, and the point is then the
  // tadpole's own position.
  if (d > 0.0f) {
    dx /= d;
    dz /= d;
  }
  Vector3f p(mPosition.x + g.mSpeed() * dx, mPosition.y, mPosition.z + g.mSpeed() * dz);
  const float hx = p.x - mHomePosition.x;
  const float hz = p.z - mHomePosition.z;
  const float h = musl_sqrtf(hx * hx + hz * hz);
  const float territory = g.mTerritory();
  // Pulls a point outside the territory back to its edge, at home's height. With home at 0, the
  // tadpole at x 90, a threat at x 80 and a speed of 30, the point 120 becomes 100 for a territory
  // of 100.
  if (h > territory) {
    p = Vector3f(mHomePosition.x + territory * hx / h, mHomePosition.y, mHomePosition.z + territory * hz / h);
  }
  return p;
}

void Obj::splash() {
  if (mWaterBox == nullptr) {
    efx::Arg at(mPosition);
    efx::TTfDiveB().create(&at);
    return;
  }
  const float* height = mWaterBox->getSeaHeightPtr();
  // The height behind the pointer is preferred; the sea level is used when there is none.
  const float surface = height != nullptr ? *height : mWaterBox->getSeaLevel();
  // Too deep below the surface, there is no splash at all. A tadpole above the surface gives a
  // negative depth and passes.
  if (!(surface - mPosition.y < kSplashDepth)) return;
  efx::ArgScale at(Vector3f(mPosition.x, surface, mPosition.z), 1.2f);
  efx::TEnemyDive().create(&at);
  startSplashSe(0.3f);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("オタママネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Tadpole
