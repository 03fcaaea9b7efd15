// The vents' shared steps: set-up, random start, level of detail, the
// hurting column and the break.
#include "Game/HibaVent.h"

#include "Game/CellPyramid.h"
#include "Game/EnemyParmsBase.h"
#include "Game/Interaction.h"
#include "Game/ShadowMgr.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "qstl/os/rng.h"

namespace Game::HibaVent {

namespace {

constexpr std::uint32_t kBreakSe = 22540;

}  // namespace

void initVent(EnemyBase* vent) {
  // The mask clears three flags at once and leaves the others as the base set-up put them, so this
  // has to follow EnemyBase::onInit.
  vent->mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect | EnemyFlagA::kPlatforms);
  vent->mFlagsA |= EnemyFlagA::kNoStone;
  vent->setZeroMass();
  vent->setBattleSoundOff();
  if (shadowMgr != nullptr) shadowMgr->delShadow(vent);
}

// Dividing by 32768 brings the draw below 1, so the result runs from 0 up to, but not including,
// the whole wait.
float randomStart(float wait) { return static_cast<float>(qstl::rng::rand()) / 32768.0f * wait; }

void setLod(EnemyBase* vent, float nearSize, float middleSize) {
  vent->mLodParms.mNear = nearSize;
  vent->mLodParms.mFar = middleSize;
  vent->mLodParms.mUseCylinder = 0;
}

// An upright cylinder whose bounds are all exclusive. With a radius of 20, a point 12 off in x and
// 16 off in z gives 144 + 256 = 400, which is not below 400, so it is outside.
bool inColumn(const Vector3f& base, const Vector3f& point, float up, float down, float radius) {
  if (!(point.y > base.y - down && point.y < base.y + up)) return false;
  const float dx = point.x - base.x;
  const float dz = point.z - base.z;
  return dx * dx + dz * dz < radius * radius;
}

int blowColumn(EnemyBase* vent, Blow blow) {
  if (cellMgr == nullptr) return 0;
  const EnemyParmsBase::Parms& g = vent->parms()->mGeneral;
  const Vector3f base = vent->getPosition();
  // The general parameters are used here by place, not by name: the attack range is the height
  // above the vent and the attack angle the depth below it, both as lengths.
  const float up = g.mAttackRange();
  const float down = g.mAttackAngle();
  const float radius = g.mAttackHitRange();
  const float damage = g.mAttackDamage();
  CellIteratorArg query(Sys::Sphere(base, radius));
  // Every creature of a cell the sphere touches; the column decides.
  query.mIgnoreDistance = 1;
  CellIterator it(query);
  int sent = 0;
  for (it.first(); !it.isDone(); it.next()) {
    auto* c = static_cast<Creature*>(*it);
    // Only living captains and Tuffs can be hurt; other creatures in the cells are passed over.
    if (!c->isAlive() || !(c->isNavi() || c->isTuff())) continue;
    if (!inColumn(base, c->getPosition(), up, down, radius)) continue;
    if (blow == Blow::kFire) {
      InteractFire fire(vent, damage);
      c->stimulate(fire);
    } else {
      InteractGas gas(vent, damage);
      c->stimulate(gas);
    }
    // This counts interactions sent, whatever stimulate answers, so the result is not a count of
    // creatures harmed.
    ++sent;
  }
  return sent;
}

// The vent stays in place as a creature after it breaks. The flags are changed first, so it is
// already invincible, with no damage animation or life gauge, when the motion, sound and blast
// begin.
void breakVent(EnemyBase* vent) {
  vent->mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kFlying;
  vent->mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kLifeGauge);
  vent->releaseGenerator();
  vent->startMotion(0, nullptr);
  // The sound object can be null, and then only this sound is left out.
  if (TSM::EnemyBase* sound = vent->getJAIObject()) sound->startSound(kBreakSe);
  vent->startScaledSe();
  efx::ArgEnemyType arg(vent->getPosition(), vent->getEnemyTypeID(), vent->mScaleFactor);
  efx::TEnemyBomb().create(&arg);
  ++vent->mBurstEffects;
}

}  // namespace Game::HibaVent
