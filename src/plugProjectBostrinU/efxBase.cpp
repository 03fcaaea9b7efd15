// The effect framework: simple, synchronised and grouped effects over the
// particle manager's emitters.
#include "efx/efxBase.h"

#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAMath.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/mtx/mtx.h"

namespace efx {

namespace {
// Starts emitters through the particle manager and keeps them placed, coloured and culled. Simple
// effects store their emitters and hand them to one shared clipping callback. A synchronised
// effect owns a single emitter and is its callback: beforeCalc ends a finished effect or calls
// updateEmitter, where the chasing kinds copy a position or matrix, and afterCalc applies colour,
// culling and the hidden flag. The chase targets are read through pointers on each update, so they
// must stay valid while the effect runs.
constexpr const char* kFile = "efxBase";
}  // namespace

void assertFail(const char* file, int line) { Sys::panic(file, line, "T2Assert"); }

// Scales the emitter and its particles alike. Null is accepted, so callers can pass an emitter
// that was never created.
void setScale(QPAEmitter* emitter, float scale) {
  if (emitter == nullptr) return;
  for (float& s : emitter->mGlobalScale) s = scale;
  emitter->mGlobalParticleScale[0] = scale;
  emitter->mGlobalParticleScale[1] = scale;
}

void setFromMatrix(QPAEmitter* emitter, const Matrix34& matrix) {
  if (emitter == nullptr) return;
  QPAGetRotation(matrix.mMatrix, emitter->mGlobalRotation, emitter->mGlobalTranslate);
}

void setTranslation(QPAEmitter* emitter, const Vector3f& position) {
  if (emitter == nullptr) return;
  emitter->mGlobalTranslate[0] = position.x;
  emitter->mGlobalTranslate[1] = position.y;
  emitter->mGlobalTranslate[2] = position.z;
}

// The angle is in radians. The fourth column carries the position, so setFromMatrix can set
// rotation and translation together.
void makeRotY(Matrix34& out, const Vector3f& position, float angle) {
  vesper::mtx::rot_rad(out.mMatrix, 'y', angle);
  out.mMatrix[0][3] = position.x;
  out.mMatrix[1][3] = position.y;
  out.mMatrix[2][3] = position.z;
}

// Builds a frame halfway between two points with its Z axis running from a to b. For a = (0, 0, 0)
// and b = (0, 0, 10), Z is (0, 0, 1), X is (1, 0, 0), Y is (0, 1, 0) and the origin is (0, 0, 5).
void makePosPosMatrix(Matrix34& out, const Vector3f& a, const Vector3f& b) {
  Vector3f d = b - a;
  const float sq = d.sqrMagnitude();
  // Coinciding points have no direction, and these tests keep the division away from zero.
  if (sq > 0.0f) {
    const float len = sqrtfSafe(sq);
    if (len > 0.0f) d = d * (1.0f / len);
  }
  const Vector3f x(d.z, 0.0f, -d.x);
  const Vector3f y = d.cross(x);
  out.setColumn(0, x);
  out.setColumn(1, y);
  out.setColumn(2, d);
  out.setColumn(3, (a + b) * 0.5f);
}

TCallBack_StaticClipping TCallBack_StaticClipping::sInstance;

TCallBack_StaticClipping::~TCallBack_StaticClipping() = default;

void TCallBack_StaticClipping::afterCalc(QPAEmitter* emitter) {
  if (ParticleMgr::sInstance == nullptr) return;
  ParticleMgr::sInstance->setGlobalColor(emitter);
  ParticleMgr::sInstance->cullEmitter(emitter);
}

bool TSimpleBase::create(Arg* arg) {
  if (arg == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  return createAt(arg->mPosition);
}

bool TSimpleBase::createAt(const Vector3f& position) {
  for (int i = 0; i < mCount; ++i) {
    QPAEmitter* emitter =
        ParticleMgr::sInstance != nullptr ? ParticleMgr::sInstance->create(mIdsPtr[i], position, 0) : nullptr;
    mEmittersPtr[i] = emitter;
    if (emitter == nullptr) return false;
    // The callback holds no reference to this effect, so the emitter does not depend on the object
    // that started it.
    emitter->mEmitterCallBack = &TCallBack_StaticClipping::sInstance;
  }
  return true;
}

bool TSimpleBase::createAtMatrix(const Matrix34* matrix) {
  if (!createAt(Vector3f(0.0f, 0.0f, 0.0f))) return false;
  if (matrix == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  // The matrix brings its own translation, which replaces the origin used as the start point.
  for (int i = 0; i < mCount; ++i) setFromMatrix(mEmittersPtr[i], *matrix);
  return true;
}

TSync::~TSync() = default;

bool TSync::create(Arg* arg) {
  if (mEmitter != nullptr || ParticleMgr::sInstance == nullptr) return false;
  // An argument is optional here; without one the emitter starts at the origin, and a chasing kind
  // moves it in its first update.
  const Vector3f position = arg != nullptr ? arg->mPosition : Vector3f(0.0f, 0.0f, 0.0f);
  mEmitter = ParticleMgr::sInstance->create(mEffectID, position, 0);
  if (mEmitter == nullptr) return false;
  mEmitter->mEmitterCallBack = this;
  mEmitter->mFlags |= QPAEmitter::kImmortal;
  // A hidden state left from an earlier run is dropped, so a restarted effect is visible.
  mFlags &= static_cast<std::uint8_t>(~kHidden);
  return true;
}

void TSync::forceKill() {
  if (mEmitter != nullptr) ParticleMgr::forceKill(mEmitter);
  mEmitter = nullptr;
}

void TSync::fade() {
  if (mEmitter == nullptr) return;
  // A hidden effect has nothing to show while dying out, so it is removed at once.
  if (mFlags & kHidden) {
    forceKill();
    return;
  }
  // The emitter outlives its link to this object, so the shared callback takes over colour and
  // culling for its last frames.
  mEmitter->mEmitterCallBack = &TCallBack_StaticClipping::sInstance;
  ParticleMgr::fadeEmitter(mEmitter);
  mEmitter = nullptr;
}

void TSync::beforeCalc(QPAEmitter* emitter) {
  // Emission being over is not enough: particles and their children may still be alive, and the
  // effect ends only when both counts are zero.
  if ((emitter->mFlags & QPAEmitter::kEmitFinished) && emitter->getParticleCount() == 0 &&
      emitter->getChildCount() == 0) {
    fade();
    // fade has cleared mEmitter by now, so the update must be skipped.
    return;
  }
  updateEmitter(emitter);
}

void TSync::afterCalc(QPAEmitter* emitter) {
  if (ParticleMgr::sInstance != nullptr) {
    ParticleMgr::sInstance->setGlobalColor(emitter);
    // The hidden flag is applied only to an emitter that was not culled; for a culled one the draw
    // flag stays as cullEmitter left it.
    if (!ParticleMgr::sInstance->cullEmitter(emitter)) {
      if (mFlags & kHidden) {
        emitter->mFlags |= QPAEmitter::kNotDrawn;
      } else {
        emitter->mFlags &= ~QPAEmitter::kNotDrawn;
      }
    }
  }
  updateEmitterAfter(emitter);
}

void TChasePos::updateEmitter(QPAEmitter* emitter) {
  if (mPosition == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  setTranslation(emitter, *mPosition);
}

void TChasePosYRot::updateEmitter(QPAEmitter* emitter) {
  if (mPosition == nullptr || mRotation == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  Matrix34 m;
  makeRotY(m, *mPosition, *mRotation);
  setFromMatrix(emitter, m);
}

void TChaseMtx::updateEmitter(QPAEmitter* emitter) {
  if (mMtx == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  setFromMatrix(emitter, *mMtx);
}

void TChaseMtxT::updateEmitter(QPAEmitter* emitter) {
  if (mMtx == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  // Takes only the translation column, so the emitter keeps its own rotation.
  setTranslation(emitter, mMtx->getColumn(3));
}

float TChasePosPos::placeBetween(QPAEmitter* emitter) {
  if (mPosA == nullptr || mPosB == nullptr) {
    assertFail(kFile, __LINE__);
    return 0.0f;
  }
  Matrix34 m;
  makePosPosMatrix(m, *mPosA, *mPosB);
  setFromMatrix(emitter, m);
  // The distance goes back to the caller so that the stretching kinds can derive their scale from
  // it.
  return sqrtfSafe((*mPosB - *mPosA).sqrMagnitude());
}

void TChasePosPos::updateEmitter(QPAEmitter* emitter) { placeBetween(emitter); }

void TChasePosPosLocalYScale::updateEmitter(QPAEmitter* emitter) {
  const float distance = placeBetween(emitter);
  // With a base length of 100, points 250 apart give a scale of 2.5. The value is assigned afresh
  // on each update, so it does not build up; mBaseLength must not be zero.
  emitter->mLocalScale[1] = distance / mBaseLength;
}

void TChasePosPosLocalZScale::updateEmitter(QPAEmitter* emitter) {
  const float distance = placeBetween(emitter);
  emitter->mLocalScale[2] = distance / mBaseLength;
}

}  // namespace efx
