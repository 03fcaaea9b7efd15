// The large enemies' effects.
#include "efx/efxEnemyBoss.h"

#include "Game/MapMgr.h"
#include "Quarto/QPA/QPAMath.h"
#include "sysCommonU/SysMath.h"

namespace efx {

namespace {
// Adds orientation, scale, colour and hit handling to the basic effects. Most create methods first
// convert the argument to the type they need, let the base class make the emitters, and only then
// write to them, since the emitters do not exist earlier. Small matrix builders turn directions
// into rotations. The dripping effect also installs a particle callback that deletes drops on
// reaching ground or water and reports the spot to two hit effects.
constexpr const char* kFile = "efxEnemyBoss";
}  // namespace

// Keeps Y upright and turns Z towards the direction: (0, 0, 5) is normalised to (0, 0, 1), which
// gives X = (1, 0, 0). The translation is zero because the matrix serves only for rotation.
void makeDirMatrix(Matrix34& out, const Vector3f& direction) {
  Vector3f d = direction;
  normalise(d);
  out.setColumn(0, Vector3f(d.z, 0.0f, -d.x));
  out.setColumn(1, Vector3f(0.0f, 1.0f, 0.0f));
  out.setColumn(2, d);
  out.setColumn(3, Vector3f(0.0f, 0.0f, 0.0f));
}

// Lays the Y axis along the direction and derives the other two by cross products. An upward (0,
// 1, 0) gives Z = (0, 0, 1) and X = (1, 0, 0), so the emitter stays unturned. The direction is
// used at the length it comes in.
void makeUpDirMatrix(Matrix34& out, const Vector3f& direction, const Vector3f& position) {
  const Vector3f z = Vector3f(1.0f, 0.0f, 0.0f).cross(direction);
  out.setColumn(0, direction.cross(z));
  out.setColumn(1, direction);
  out.setColumn(2, z);
  out.setColumn(3, position);
}

void setRotation(QPAEmitter* emitter, const Matrix34& matrix) {
  if (emitter != nullptr) QPAGetRotationMtx(matrix.mMatrix, emitter->mGlobalRotation);
}

void setPrmColorAlpha(QPAEmitter* emitter, const std::uint8_t colour[4]) {
  if (emitter == nullptr) return;
  for (int i = 0; i < 4; ++i) emitter->mGlobalPrmColour[i] = colour[i];
}

void setParticleScale(QPAEmitter* emitter, float scale) {
  if (emitter == nullptr) return;
  emitter->mGlobalParticleScale[0] = scale;
  emitter->mGlobalParticleScale[1] = scale;
}

bool TDangoCrash::create(Arg* arg) {
  auto* a = argAs<ArgDir>(arg, "ArgDir", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  Matrix34 m;
  makeDirMatrix(m, a->mDirection);
  // Only the rotation is written, so the emitters keep the position they were created at.
  for (QPAEmitter* e : mEmitters) setRotation(e, m);
  return true;
}

bool TDangoTurn::create(Arg* arg) {
  auto* a = argAs<ArgRotY>(arg, "ArgRotY", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  Matrix34 m;
  makeRotY(m, a->mPosition, a->mAngle);
  for (QPAEmitter* e : mEmitters) setFromMatrix(e, m);
  return true;
}

bool TKageDead2::create(Arg* arg) {
  auto* a = argAs<ArgPrmColor>(arg, "ArgPrmColor", kFile, __LINE__);
  if (a == nullptr || !TSimple1::create(a)) return false;
  setPrmColorAlpha(mEmitters[0], a->mColor);
  return true;
}

template <int N>
bool TPosPosStretch<N>::create(Arg* arg) {
  auto* a = argAs<ArgPosPos>(arg, "ArgPosPos", kFile, __LINE__);
  if (a == nullptr || !TSimpleN<N>::create(a)) return false;
  Matrix34 m;
  makePosPosMatrix(m, a->mPosA, a->mPosB);
  const float distance = sqrtfSafe((a->mPosB - a->mPosA).sqrMagnitude());
  for (QPAEmitter* e : this->mEmitters) {
    setFromMatrix(e, m);
    // Multiplies the scale the emitter already has, so its own proportions survive: points 250
    // apart stretch Y by 2.5. This is right only once per created emitter.
    e->mLocalScale[1] *= distance / 100.0f;
  }
  return true;
}
// The template bodies live in this source file, so each size used elsewhere needs an instantiation
// here.
template class TPosPosStretch<1>;
template class TPosPosStretch<2>;

bool TOootaFire::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TChaseMtx6::create(a)) return false;
  for (TChaseMtx& item : mItems) setScale(item.mEmitter, a->mScale);
  return true;
}

template <int N>
bool TRotYScaled<N>::create(Arg* arg) {
  auto* a = argAs<ArgRotYScale>(arg, "ArgRotYScale", kFile, __LINE__);
  if (a == nullptr || !TSimpleN<N>::create(a)) return false;
  Matrix34 m;
  makeRotY(m, a->mPosition, a->mAngle);
  for (QPAEmitter* e : this->mEmitters) {
    setFromMatrix(e, m);
    setScale(e, a->mScale);
  }
  return true;
}
template class TRotYScaled<2>;
template class TRotYScaled<3>;
template class TRotYScaled<5>;

bool TKchDamage::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimpleMtx4::create(a)) return false;
  for (QPAEmitter* e : mEmitters) setScale(e, a->mScale);
  return true;
}

TParticleCallBack_KchYodare::~TParticleCallBack_KchYodare() = default;

// Tests one drop against the ground and then the water. With ground at 10, water at 12 and a drop
// at 4, the drop is lifted to 10, counts as a ground hit, and is then still below 12, so it is a
// water hit too. With water at 8 only the ground hit is reported.
void TParticleCallBack_KchYodare::calc(QPAEmitter*, QPAParticle* particle) {
  const float x = particle->mPosition[0], z = particle->mPosition[2];
  float y = particle->mPosition[1];
  const float floor = Game::mapMgr != nullptr ? Game::mapMgr->getHeight(Vector3f(x, y, z)) : 0.0f;
  if (floor > y) {
    particle->mFlags |= QPAParticle::kDeleteRequest;
    // The water test below must see the height of the ground, not the point the drop had sunk to.
    y = floor;
    mOwner->mHitGr.add(Vector3f(x, floor, z));
  }
  if (y < mOwner->mWaterHeight) {
    particle->mFlags |= QPAParticle::kDeleteRequest;
    mOwner->mHitWat.add(Vector3f(x, mOwner->mWaterHeight, z));
  }
}

bool TKchYodareBaseChaseMtx::create(Arg* arg) {
  auto* a = argAs<ArgKchYodare>(arg, "ArgKchYodare", kFile, __LINE__);
  if (a == nullptr) return false;
  // The hit effects and the water height are set up before the callback is attached, because calc
  // uses them for the first drop it sees.
  mHitGr.create(nullptr);
  mHitWat.create(nullptr);
  mWaterHeight = a->mWaterHeight;
  if (TSync::create(a)) mEmitter->mParticleCallBack = &mCallBack;
  return true;
}

void TKchYodareBaseChaseMtx::forceKill() {
  TChaseMtx::forceKill();
  mHitGr.forceKill();
  mHitWat.forceKill();
}

void TKchYodareBaseChaseMtx::fade() {
  // The faded drops no longer reach this effect.
  if (mEmitter != nullptr) mEmitter->mParticleCallBack = nullptr;
  // Has to come after the callback is detached, since this call gives up mEmitter.
  TChaseMtx::fade();
  mHitGr.fade();
  mHitWat.fade();
}

bool THdamaShell::create(Arg* arg) {
  auto* a = argAs<ArgDir>(arg, "ArgDir", kFile, __LINE__);
  if (a == nullptr || !TSync::create(a)) return false;
  mEmitter->mLocalDirection[0] = a->mDirection.x;
  mEmitter->mLocalDirection[1] = a->mDirection.y;
  mEmitter->mLocalDirection[2] = a->mDirection.z;
  return true;
}

bool THdamaHit2W::create(Arg* arg) {
  auto* a = argAs<ArgDir>(arg, "ArgDir", kFile, __LINE__);
  if (a == nullptr) return false;
  const bool ok = TSimple3::create(a);
  if (ok) {
    Matrix34 m;
    makeUpDirMatrix(m, a->mDirection, a->mPosition);
    // Position comes from create, so just the rotation is taken from the matrix.
    for (QPAEmitter* e : mEmitters) setRotation(e, m);
  }
  // The shot effect starts even if the hit effect failed, and its own result does not affect the
  // return value.
  THdamaShootA shoot;
  shoot.create(a);
  return ok;
}

void THdamaSight::setPosDir(const Vector3f& position, const Vector3f& direction) {
  if (mEmitter == nullptr) return;
  Vector3f d = direction;
  // makeUpDirMatrix does not normalise, and a longer vector would lengthen the axes.
  normalise(d);
  Matrix34 m;
  makeUpDirMatrix(m, d, position);
  setFromMatrix(mEmitter, m);
}

}  // namespace efx
