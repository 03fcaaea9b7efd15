// The general enemy effects: per-type sizing and the water ripples.
#include "efx/efxEnemyGeneral.h"

namespace efx {

namespace {
constexpr const char* kFile = "efxEnemyGeneral";
}  // namespace

// The table lookup comes before TSync::create, so a type with no piyo entry returns false and
// starts no emitter.
bool TEnemyPiyo::create(Arg* arg) {
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, __LINE__);
  float t = 0.0f;
  if (a == nullptr || !EnemyTables::piyo(a->mEnemyType, &t)) return false;
  if (!TSync::create(a)) return false;
  const float s = t * a->mScale;
  for (float& g : mEmitter->mGlobalScale) g = s;
  // Particles take half of the emitter's departure from 1: s = 1.5 gives 1.25 and s = 0.5 gives
  // 0.75.
  const float particle = (s - 1.0f) * 0.5f + 1.0f;
  mEmitter->mGlobalParticleScale[0] = particle;
  mEmitter->mGlobalParticleScale[1] = particle;
  return true;
}

bool TEnemyDead::create(Arg* arg) {
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, __LINE__);
  float t = 0.0f;
  if (a == nullptr || !EnemyTables::dead(a->mEnemyType, &t)) return false;
  if (!TSimple1::create(a)) return false;
  // Set after create has succeeded, because mEmitters[0] is filled by it.
  setScale(mEmitters[0], t * a->mScale);
  return true;
}

bool TEnemyWalkSmokeS::create(Arg* arg) {
  if (!TSimple1::create(arg)) return false;
  // Only a scale argument carries a scale; any other kind shows at 1.
  setScale(mEmitters[0], arg->is("ArgScale") ? static_cast<ArgScale*>(arg)->mScale : 1.0f);
  return true;
}

bool TEnemyWalkSmoke::create(Arg* arg) {
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, __LINE__);
  int variant = 0;
  float t = 0.0f;
  if (a == nullptr || !EnemyTables::walkSmoke(a->mEnemyType, &variant, &t)) return false;
  // Folds the table value into the scale so that both smokes can take a plain ArgScale. Type 41 at
  // scale 2 has variant 0 and gets 1.5 * 2 = 3.
  ArgScale scaled(a->mPosition, t * a->mScale);
  if (variant == 0) {
    TEnemyWalkSmokeS smoke;
    return smoke.create(&scaled);
  }
  TEnemyWalkSmokeM smoke;
  return smoke.create(&scaled);
}

bool TEnemyDownSmoke::create(Arg* arg) {
  if (!TSimple1::create(arg)) return false;
  // The scale comes from this object and not from the argument, so it has to be set before create
  // is called.
  setScale(mEmitters[0], mScale);
  return true;
}

namespace {
// The small or middle variant by the size table; class 0 makes nothing.
template <typename Small, typename Middle>
bool createBySize(Arg* arg, int line) {
  // The caller passes its own line, so argAs gets the place of the wrapper and not of this
  // template.
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, line);
  if (a == nullptr) return false;
  float t = 0.0f;
  const int size = EnemyTables::size(a->mEnemyType, &t);
  ArgScale scaled(a->mPosition, t * a->mScale);
  // Class 2 is small and class 1 is middle, the reverse of the template parameter order.
  if (size == 2) {
    Small effect;
    return effect.create(&scaled);
  }
  if (size == 1) {
    Middle effect;
    return effect.create(&scaled);
  }
  return false;
}
}  // namespace

bool TEnemyBomb::create(Arg* arg) { return createBySize<TEnemyBombS, TEnemyBombM>(arg, __LINE__); }

bool TEnemyApsmoke::create(Arg* arg) { return createBySize<TEnemyApsmokeS, TEnemyApsmokeM>(arg, __LINE__); }

bool TEnemyHamonBase::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TChasePos::create(a)) return false;
  setScale(mEmitter, a->mScale);
  return true;
}

// Builds the ripple from one or two layers. The second joins when the final scale is above 0.75:
// type 9 at scale 1 gives exactly 0.75 and gets one layer, type 24 gives 0.8 and gets both.
bool TEnemyHamonChasePos::create(Arg* arg) {
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, __LINE__);
  float t = 0.0f;
  if (a == nullptr || !EnemyTables::hamon(a->mEnemyType, &t)) return false;
  const float s = t * a->mScale;
  ArgScale scaled(a->mPosition, s);
  if (!mHamonM.create(&scaled)) return false;
  if (s > 0.75f) return mHamonMInd.create(&scaled);
  return true;
}

void TEnemyHamonChasePos::forceKill() {
  mHamonM.forceKill();
  mHamonMInd.forceKill();
}

void TEnemyHamonChasePos::fade() {
  mHamonM.fade();
  mHamonMInd.fade();
}

// Makes no ripple yet. It stores type and scale and arms update, which creates the ripple once the
// enemy is in shallow water.
bool TEnemyHamon::create(Arg* arg) {
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, __LINE__);
  if (a == nullptr) return false;
  mEnemyType = a->mEnemyType;
  mScale = a->mScale;
  mActive = true;
  return true;
}

void TEnemyHamon::update(const Vector3f& position) {
  if (mSurfaceHeight == nullptr || !mActive) return;
  const float depth = *mSurfaceHeight - position.y;
  const float limit = EnemyTables::hamonLimit(mEnemyType);
  // Depth is measured downwards from the surface, so a position above the water is negative and
  // fails. Type 27 at scale 2 ripples from depth 0 up to, but not including, 17 * 2 = 34.
  if (depth >= 0.0f && depth < limit * mScale) {
    mPosition = Vector3f(position.x, *mSurfaceHeight, position.z);
    // The argument carries a zero position; the surface point is kept in mPosition.
    ArgEnemyType arg(Vector3f(0.0f, 0.0f, 0.0f), mEnemyType, mScale);
    mHamon.create(&arg);
  } else {
    // mActive stays set here, so the ripple returns when the enemy comes back into range. The fade
    // method below clears it, and update then does nothing until the next create.
    mHamon.fade();
  }
}

void TEnemyHamon::forceKill() {
  mHamon.forceKill();
  mActive = false;
}

void TEnemyHamon::fade() {
  mHamon.fade();
  mActive = false;
}

}  // namespace efx
