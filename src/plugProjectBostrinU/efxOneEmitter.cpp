// Shared emitters that emit at registered or queued points.
#include "efx/efxOneEmitter.h"

#include "Game/ParticleMgr.h"
#include "sysCommonU/SysPanic.h"

namespace efx {

namespace {
constexpr const char* kFile = "efxBase";
}  // namespace

// Empties the list without deleting the nodes, which belong to whoever registered them.
void unlinkChildren(CNode& root) {
  CNode* node = root.getChild();
  while (node != nullptr) {
    // Read before the links are cleared; otherwise the walk would stop after the first node.
    CNode* next = node->getNext();
    node->mParent = nullptr;
    node->mNext = nullptr;
    node->mPrev = nullptr;
    node = next;
  }
  root.mChild = nullptr;
}

TOneEmitterBase::~TOneEmitterBase() = default;

bool TOneEmitterBase::create(Arg*) {
  // An emitter already held is kept and the call returns false, so a wrapper never drives two
  // emitters.
  if (mEmitter != nullptr || ParticleMgr::sInstance == nullptr) return false;
  mEmitter = ParticleMgr::sInstance->create(mEffectID, Vector3f(0.0f, 0.0f, 0.0f), 0);
  if (mEmitter == nullptr) return false;
  // The emitter stays at the origin with its own emission stopped. Particles come from the
  // afterCalc methods, which reach this object through the callback set on the next line.
  mEmitter->mFlags |= QPAEmitter::kImmortal | QPAEmitter::kStopEmit;
  mEmitter->mEmitterCallBack = this;
  if (endless()) mEmitter->mMaxFrame = 0;
  return true;
}

void TOneEmitterBase::forceKill() {
  clearPoints();
  if (mEmitter != nullptr) ParticleMgr::forceKill(mEmitter);
  mEmitter = nullptr;
}

void TOneEmitterBase::fade() {
  clearPoints();
  if (mEmitter != nullptr) {
    // Nothing of this wrapper is reached once it lets go.
    mEmitter->mEmitterCallBack = nullptr;
    ParticleMgr::fadeEmitter(mEmitter);
  }
  // Dropping the pointer lets create start a new emitter while the old one is still fading.
  mEmitter = nullptr;
}

void TOneEmitterBase::setDrawOff() {
  if (mEmitter != nullptr) mEmitter->mFlags |= QPAEmitter::kNotDrawn;
}

void TOneEmitterBase::setDrawOn() {
  if (mEmitter != nullptr) mEmitter->mFlags &= ~QPAEmitter::kNotDrawn;
}

void TOneEmitterBase::emitAt(QPAEmitter* emitter, const Vector3f& point, std::uint32_t count) {
  // Culling is done for each point, because the emitter's own position says nothing about where
  // its particles go.
  if (ParticleMgr::sInstance != nullptr && ParticleMgr::sInstance->cullPoint(point, mEffectID)) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    QPAParticle* particle = emitter->createParticle();
    if (particle == nullptr) continue;
    // The particle moves about the point as it would about the emitter.
    const float at[3] = {point.x, point.y, point.z};
    for (int k = 0; k < 3; ++k) {
      particle->mBasePosition[k] = at[k];
      // Each axis is scaled separately: point 100, scale 2 and local offset 3 give 106, while the
      // base stays at 100.
      particle->mPosition[k] = at[k] + emitter->mGlobalScale[k] * particle->mLocalPosition[k];
    }
  }
}

namespace {
std::uint32_t rateCount(const QPAEmitter* emitter) {
  const float rate = emitter->mRate;
  // The fraction is cut off, so 2.7 gives 2. Rates below 1, negative ones included, give 0 and
  // never reach the unsigned cast.
  return rate >= 1.0f ? static_cast<std::uint32_t>(rate) : 0;
}
}  // namespace

void TOneEmitter::addContext(Context* context) {
  // Taking the context off its list first means that adding it twice moves it and doesn't link it
  // twice.
  context->remove();
  mRoot.add(context);
}

void TOneEmitter::removeContext(Context* context) { context->remove(); }

void TOneEmitter::clearPoints() { unlinkChildren(mRoot); }

void TOneEmitter::afterCalc(QPAEmitter* emitter) {
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->setGlobalColor(emitter);
  // Read once before the loop, so each point gets the same number of particles.
  const std::uint32_t count = emitter->getEmitCount();
  for (CNode* n = mRoot.getChild(); n != nullptr; n = n->getNext()) {
    emitAt(emitter, static_cast<Context*>(n)->mPosition, count);
  }
}

void TOneEmitterChasePos::addContext(ContextChasePos* context) {
  context->remove();
  mRoot.add(context);
}

void TOneEmitterChasePos::removeContext(ContextChasePos* context) { context->remove(); }

void TOneEmitterChasePos::clearPoints() { unlinkChildren(mRoot); }

void TOneEmitterChasePos::afterCalc(QPAEmitter* emitter) {
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->setGlobalColor(emitter);
  const std::uint32_t count = emitter->getEmitCount();
  for (CNode* n = mRoot.getChild(); n != nullptr; n = n->getNext()) {
    // The context holds a pointer that is read anew at each calculation, so the particles start
    // wherever the point is now. The pointed-to vector must live as long as the context is linked.
    const Vector3f* point = static_cast<ContextChasePos*>(n)->mPosition;
    if (point != nullptr) emitAt(emitter, *point, count);
  }
}

bool TOneEmitterSimple::create(Arg* arg) {
  mCount = 0;
  return TOneEmitterBase::create(arg);
}

void TOneEmitterSimple::afterCalc(QPAEmitter* emitter) {
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->setGlobalColor(emitter);
  // A full queue, mCount equal to mCapacity, is valid. Above that the loop would read beyond the
  // stored points, so the queue is dropped.
  if (mCount > mCapacity) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    mCount = 0;
    return;
  }
  const std::uint32_t count = rateCount(emitter);
  for (std::int32_t i = 0; i < mCount; ++i) emitAt(emitter, mPoints[i], count);
  // The queue lasts for one calculation; callers must queue their points again for the next.
  mCount = 0;
}

}  // namespace efx
