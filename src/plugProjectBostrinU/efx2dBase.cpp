// The screens' particle effects: simple, held, chasing and grouped kinds.
#include "efx2d/efx2dBase.h"

#include "Game/Particle2dMgr.h"

namespace efx2d {

namespace {
// Asks the 2D particle manager for emitters by effect ID and then steers them by writing to their
// fields. The simple kind only stores the pointers it gets, while a held effect keeps one emitter
// until forceKill or fade clears the pointer, so a non-null pointer also marks the effect as
// running. Chasing kinds register themselves as the emitter's callback, and their beforeCalc
// copies a position read through a pointer. Groups pass each call on to their items.
constexpr const char* kFile = "efx2dBase";

TParticle2dMgr* mgr() { return TParticle2dMgr::sInstance; }
}  // namespace

void setEnvColor(QPAEmitter* emitter, const Colour& c) {
  if (emitter == nullptr) return;
  emitter->mGlobalEnvColour[0] = c.r;
  emitter->mGlobalEnvColour[1] = c.g;
  emitter->mGlobalEnvColour[2] = c.b;
}

void setPrmColor(QPAEmitter* emitter, const Colour& c) {
  if (emitter == nullptr) return;
  emitter->mGlobalPrmColour[0] = c.r;
  emitter->mGlobalPrmColour[1] = c.g;
  emitter->mGlobalPrmColour[2] = c.b;
}

bool TSimpleBase::create(Arg* arg) {
  if (arg == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  // Stops at the first failure: if the second of three IDs fails, slot 0 holds a live emitter,
  // slot 1 is null and slot 2 keeps its earlier value.
  for (int i = 0; i < mCount; ++i) {
    mEmittersPtr[i] =
        mgr() != nullptr ? mgr()->create(mIdsPtr[i], arg->mPosition.x, arg->mPosition.y, mGroup, mResourceSlot) : nullptr;
    if (mEmittersPtr[i] == nullptr) return false;
  }
  return true;
}

TForever::~TForever() = default;

bool TForever::createAt(float x, float y, bool chase) {
  // A running effect refuses a second start and keeps its emitter, so forceKill or fade has to
  // come first.
  if (mEmitter != nullptr || mgr() == nullptr) return false;
  mEmitter = mgr()->create(mEffectID, x, y, mGroup, mResourceSlot);
  if (mEmitter == nullptr) return false;
  // From here the emitter points back at this object, which must stay alive until the link is cut.
  if (chase) mEmitter->mEmitterCallBack = this;
  return true;
}

bool TForever::create(Arg* arg) {
  if (arg == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  return createAt(arg->mPosition.x, arg->mPosition.y, false);
}

void TForever::forceKill() {
  TParticle2dMgr::forceKill(mEmitter);
  mEmitter = nullptr;
}

void TForever::fade() {
  if (mEmitter != nullptr) {
    // It dies out on its own; nothing of this effect is reached any more.
    if (mEmitter->mEmitterCallBack == this) mEmitter->mEmitterCallBack = nullptr;
    TParticle2dMgr::fadeEmitter(mEmitter);
  }
  // Clearing the pointer lets createAt start a new emitter while the old one is still dying out.
  mEmitter = nullptr;
}

void TForever::setGlobalScale(float scale) { efx2d::setScale(mEmitter, scale); }

void TForever::setEnvColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  efx2d::setEnvColor(mEmitter, Colour{r, g, b, 255});
}

void TForever::setAlpha(std::uint8_t alpha) {
  if (mEmitter != nullptr) mEmitter->mGlobalPrmColour[3] = alpha;
}

// The argument is ignored; the start point comes from mPosition, which must be set beforehand.
bool TChasePos::create(Arg*) {
  if (mPosition == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  return createAt(mPosition->x, mPosition->y, true);
}

void TChasePos::beforeCalc(QPAEmitter* emitter) {
  if (mPosition == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  emitter->mGlobalTranslate[0] = mPosition->x;
  emitter->mGlobalTranslate[1] = mPosition->y;
  emitter->mGlobalTranslate[2] = 0.0f;
}

bool TChasePosDir::create(Arg*) {
  if (mPosition == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  return createAt(mPosition->x, mPosition->y, true);
}

void TChasePosDir::beforeCalc(QPAEmitter* emitter) {
  // create needs only the position, but the direction must also be set by the time this runs.
  if (mPosition == nullptr || mDirection == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  emitter->mGlobalTranslate[0] = mPosition->x;
  emitter->mGlobalTranslate[1] = mPosition->y;
  emitter->mGlobalTranslate[2] = 0.0f;
  emitter->mLocalDirection[0] = mDirection->x;
  emitter->mLocalDirection[1] = mDirection->y;
  emitter->mLocalDirection[2] = 0.0f;
}

bool TForeverNBase::create(Arg* arg) {
  bool all = true;
  for (int i = 0; i < mCount; ++i) {
    // A failing item does not stop the rest, so a false result can still leave part of the group
    // running.
    if (!mItems[i].create(arg)) all = false;
  }
  return all;
}

void TForeverNBase::forceKill() {
  for (int i = 0; i < mCount; ++i) mItems[i].forceKill();
}

void TForeverNBase::fade() {
  for (int i = 0; i < mCount; ++i) mItems[i].fade();
}

void TForeverNBase::setGroup(std::uint8_t group) {
  for (int i = 0; i < mCount; ++i) mItems[i].setGroup(group);
}

void TForeverNBase::setGlobalAlpha(std::uint8_t alpha) {
  for (int i = 0; i < mCount; ++i) mItems[i].setAlpha(alpha);
}

}  // namespace efx2d
