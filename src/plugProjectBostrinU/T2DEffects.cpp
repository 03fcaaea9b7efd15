// The screens' named 2D effects and their create-time adjustments.
#include "efx2d/T2DEffects.h"

#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace efx2d {

namespace {
// Creates 2D effects in a common order: check the argument's type, let the base class make the
// emitters, then write scale, colour, direction or rotation into them. The adjustments must follow
// the base create, since there is no emitter to change before it. When the argument or the base
// create fails, create returns false and adjusts nothing. The setScale methods can be called again
// later to resize a running effect.
constexpr const char* kFile = "efx2dEffects";
// Below this frame time the game runs at 60 frames per second.
constexpr float kSixtyHertzFrame = 0.016949153f;

void scaleAll(TSimpleBase& effect, float scale) {
  for (int i = 0; i < effect.mCount; ++i) efx2d::setScale(effect.mEmittersPtr[i], scale);
}
}  // namespace

bool T2DCursor::create(Arg* arg) {
  // The id has to be chosen before the base create runs. A frame of 1/60 s is about 0.0167, below
  // the limit, and selects id 1; 1/30 s is about 0.0333 and keeps the id already set.
  if (sys != nullptr && sys->mDeltaTime < kSixtyHertzFrame) mEffectID = 1;
  if (!TChasePos::create(arg)) return false;
  efx2d::setScale(mEmitter, mScale);
  return true;
}

bool T2DCountKira::create(Arg* arg) {
  if (!TForever::create(arg)) return false;
  efx2d::setScale(mEmitter, mScale);
  return true;
}

bool T2DSensorGet_forVS::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  scaleAll(*this, a->mScale);
  return true;
}

bool T2DSprayset_forVS::create(Arg* arg) {
  auto* a = argAs<ArgScaleColorColor>(arg, "ArgScaleColorColor", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  for (QPAEmitter* e : mEmitters) {
    efx2d::setScale(e, a->mScale);
    efx2d::setPrmColor(e, a->mPrmColor);
    efx2d::setEnvColor(e, a->mEnvColor);
  }
  return true;
}

namespace FileSelect {

// Stretches one effect from mPosition to mPosition2 by turning and scaling its emitter. From (0,
// 0) to (300, 400) the length is 500, the direction (0.6, 0.8) and the scale 2.5.
bool T2DFilecopyBase::create(Arg* arg) {
  auto* a = argAs<ArgFilecopy>(arg, "ArgFilecopy", kFile, __LINE__);
  if (a == nullptr) return false;
  float dx = a->mPosition2.x - a->mPosition.x;
  float dy = a->mPosition2.y - a->mPosition.y;
  const float length = sqrtfSafe(dx * dx + dy * dy);
  // Coinciding points would divide by zero; dx and dy then stay 0 and the scale below is 0 as
  // well.
  if (length > 0.0f) {
    dx /= length;
    dy /= length;
  }
  if (!TForever::create(a)) return false;
  efx2d::setEnvColor(mEmitter, a->mColor);
  // The first column is the unit direction, so the emitter's x axis turns to point at the second
  // position. The fourth column is zeroed, which adds no translation.
  const float rotation[3][3] = {{dx, -dy, 0.0f}, {dy, dx, 0.0f}, {0.0f, 0.0f, 1.0f}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) mEmitter->mGlobalRotation[r][c] = rotation[r][c];
    mEmitter->mGlobalRotation[r][3] = 0.0f;
  }
  // A distance of 200 units corresponds to scale 1.
  const float scale = length / 200.0f;
  for (float& s : mEmitter->mGlobalScale) s = scale;
  return true;
}

bool T2DFileColour::create(Arg* arg) {
  auto* a = argAs<ArgColor>(arg, "ArgColor", kFile, __LINE__);
  if (a == nullptr || !TSimple1::create(a)) return false;
  efx2d::setEnvColor(mEmitters[0], a->mColor);
  return true;
}

}  // namespace FileSelect

namespace WorldMap {

bool TChaseScaled::create(Arg* arg) {
  if (!TChasePosDir::create(arg)) return false;
  // Keeps the emitter's starting scale as the base for setScale, so repeated calls do not
  // compound. With a base of 2, setScale(0.5) gives 1 however often it is called.
  for (int i = 0; i < 3; ++i) mLocalScale[i] = mEmitter->mLocalScale[i];
  return true;
}

void TChaseScaled::setScale(float scale) {
  if (mEmitter == nullptr) return;
  mEmitter->mGlobalParticleScale[0] = scale;
  mEmitter->mGlobalParticleScale[1] = scale;
  for (int i = 0; i < 3; ++i) mEmitter->mLocalScale[i] = mLocalScale[i] * scale;
}

// Changes only the particle size and leaves the emitter's local scale alone, unlike TChaseScaled.
void T2DRocketGlow::setScale(float scale) {
  if (mEmitter == nullptr) return;
  mEmitter->mGlobalParticleScale[0] = scale;
  mEmitter->mGlobalParticleScale[1] = scale;
}

bool TSimple_ArgDirScale::create(Arg* arg) {
  auto* a = argAs<ArgDirScale>(arg, "ArgDirScale", kFile, __LINE__);
  if (a == nullptr || !TSimple1::create(a)) return false;
  efx2d::setScale(mEmitters[0], a->mScale);
  // The direction is written as given, without normalising, and z is 0 to keep it in the screen
  // plane.
  mEmitters[0]->mLocalDirection[0] = a->mDir.x;
  mEmitters[0]->mLocalDirection[1] = a->mDir.y;
  mEmitters[0]->mLocalDirection[2] = 0.0f;
  return true;
}

bool T2DNewmap::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  scaleAll(*this, a->mScale);
  return true;
}

bool T2DShstar2::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimple1::create(a)) return false;
  scaleAll(*this, a->mScale);
  return true;
}

}  // namespace WorldMap

}  // namespace efx2d
