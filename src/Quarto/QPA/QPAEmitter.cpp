// Emitters: initialisation from a resource, particle creation, emission
// and the resource's per-frame calculation of one emitter.
#include "Quarto/QPA/QPAEmitter.h"

#include <initializer_list>

#include "Quarto/QPA/QPAField.h"
#include "Quarto/QPA/QPAMath.h"
#include "vesper/mtx/mtx.h"

// Sets up an emitter from its resource and runs it for one frame. QPAResource::calc is the driver:
// it checks start delay and end conditions, applies keys, fills the shared QPAEmitterWork,
// prepares the fields, emits, and then calculates particles before children. Particle nodes move
// between the emitter's two lists and a free list it only points to. A true result from calc asks
// the caller to delete the emitter, which is also how an end request made in a callback takes
// effect.
QPAEmitterCallBack::~QPAEmitterCallBack() = default;
QPAParticleCallBack::~QPAParticleCallBack() = default;

// Resets the emitter to the resource's values, with neutral global transform and colours. The free
// list, manager, callbacks and group are not set here; createEmitter fills them in afterwards.
void QPAEmitter::initFromResource(QPAResource* resource, std::uint32_t seed) {
  const QPAEmitterData* d = resource->mEmitter->mData;
  for (int i = 0; i < 3; ++i) {
    mLocalScale[i] = d->scale[i];
    mLocalTranslate[i] = d->translate[i];
    mLocalDirection[i] = d->direction[i];
    mLocalRotation[i] = d->rotation[i];
  }
  QPAMath::normalise(mLocalDirection);
  mMaxFrame = d->maxFrame;
  mRate = d->rate;
  mVolumeSweep = d->volumeSweep;
  mVolumeMinRad = d->volumeMinRad;
  mInitVelOmni = d->initVelOmni;
  mInitVelAxis = d->initVelAxis;
  mInitVelDir = d->initVelDir;
  mSpread = d->spread;
  mInitVelRandom = d->initVelRandom;
  mAirResist = d->airResist;
  mLifeTime = d->lifeTime;
  mVolumeSize = d->volumeSize;
  mRateStep = d->rateStep;
  mRandom = seed;
  vesper::mtx::identity(mGlobalRotation);
  for (int i = 0; i < 3; ++i) {
    mGlobalScale[i] = 1.0f;
    mGlobalTranslate[i] = 0.0f;
  }
  mGlobalParticleScale[0] = mGlobalParticleScale[1] = 1.0f;
  const QPABaseShapeData* s = resource->mBaseShape->mData;
  for (int i = 0; i < 4; ++i) {
    // 255 is the neutral multiplier of the draw steps' colour product.
    mGlobalPrmColour[i] = mGlobalEnvColour[i] = 255;
    mPrmColour[i] = s->prmColour[i];
    mEnvColour[i] = s->envColour[i];
  }
  mUserWord = 0;
  // The lists are simply emptied, so nodes must already have gone back to the free list, as
  // deleteAllParticles does; otherwise they would be lost to the pool.
  mParticles = QPAParticleList{};
  mChildren = QPAParticleList{};
  mResource = resource;
  // Both flags are set so that the first call to emit already emits, without waiting for the rate
  // step.
  mFlags = kFirstEmit | kEmitFrame;
  mEmitRemainder = 0.0f;
  mParticleBaseScale = 1.0f;
  mFrame = 0;
  mStartFrameCount = mRateStepCount = 0;
  mDrawTimes = 1;
  mTexIndex = 0;
}

// Takes a node from the free list, or returns null when that is empty. The volume function runs on
// the shared work before initParticle gets it, so the work must already be prepared for this
// emitter.
QPAParticle* QPAEmitter::createParticle() {
  QPAParticleNode* node = mFreeList->popFront();
  if (node == nullptr) return nullptr;
  mParticles.pushFront(node);
  QPAEmitterWork* work = mManager->mWork;
  mResource->mEmitter->mVolume(work);
  node->mParticle.initParticle(work);
  return &node->mParticle;
}

QPAParticle* QPAEmitter::createChild(QPAParticle* parent) {
  QPAParticleNode* node = mFreeList->popFront();
  if (node == nullptr) return nullptr;
  mChildren.pushFront(node);
  node->mParticle.initChild(mManager->mWork, parent);
  return &node->mParticle;
}

void QPAEmitter::deleteAllParticles() {
  for (QPAParticleList* list : {&mParticles, &mChildren}) {
    // unlink moves mTail back by one, which ends the loop when the list is empty.
    while (QPAParticleNode* node = list->mTail) {
      list->unlink(node);
      mFreeList->pushFront(node);
    }
  }
}

// Reads the shared work, so the value belongs to the emitter calculated last. It is the number
// requested, which can exceed the number created when the pool runs out or emission is stopped.
std::uint32_t QPAEmitter::getEmitCount() const { return mManager->mWork->mEmitCount; }

void QPAEmitter::getOriginPosition(float out[3]) const {
  Mtx m;
  vesper::mtx::scale_apply(mGlobalRotation, m, mGlobalScale[0], mGlobalScale[1], mGlobalScale[2]);
  // The translation is written after scaling, so the global scale does not touch it.
  for (int r = 0; r < 3; ++r) m[r][3] = mGlobalTranslate[r];
  QPAMath::mulFull(m, mLocalTranslate, out);
}

namespace {

// Emission of the frame (when it is an emission frame) and the rate step.
void emit(QPAEmitterWork* work, QPAEmitter* e) {
  const QPAEmitterData* d = work->mResource->mEmitter->mData;
  if (e->mFlags & QPAEmitter::kEmitFrame) {
    std::uint32_t count;
    if (d->flags & 2) {
      const std::uint32_t div = d->divNumber;
      // The count is fixed by the division number: with 2 it is 4 * 2 * 2 + 2 = 18 for volume kind
      // 1, and 2 for the others.
      count = ((d->flags >> 8) & 7) == 1 ? 4 * div * div + 2 : div;
      work->mFixedIndex = 0;
    } else {
      const float n = (QPAMath::signedUnit(e->nextRandom()) * d->rateRandom + 1.0f) * e->mRate;
      const float a = e->mEmitRemainder + n;
      // Counts beyond the pool, or of a NaN rate, would only fail later.
      const std::int32_t whole = QPAMath::truncInt(a);
      // The fraction is carried over, so low rates still emit over time. At a steady rate of 0.4
      // the sums run 0.4, 0.8, 1.2, and the third yields one particle and keeps 0.2.
      e->mEmitRemainder = a - static_cast<float>(whole);
      count = whole > 0 ? static_cast<std::uint32_t>(whole) : 0;
      // A rate below one would leave the first frame empty, so one particle is forced. The
      // remainder is not charged for it.
      if ((e->mFlags & QPAEmitter::kFirstEmit) && n > 0.0f && n < 1.0f) count = 1;
    }
    work->mEmitCount = count;
    // Stopping only withholds creation; the remainder, count and rate step keep running.
    if (!(e->mFlags & QPAEmitter::kStopEmit)) {
      for (std::uint32_t i = 0; i < count; ++i) {
        if (e->createParticle() == nullptr) break;
      }
    }
  }
  // Decides whether the next call emits. A step of 0 emits on each call; a step of 2 counts 1, 2,
  // 3 and so emits on every third call.
  if (++e->mRateStepCount > e->mRateStep) {
    e->mRateStepCount = static_cast<std::int16_t>(e->mRateStepCount - (e->mRateStep + 1));
    e->mFlags |= QPAEmitter::kEmitFrame;
  } else {
    e->mFlags &= ~QPAEmitter::kEmitFrame;
  }
  e->mFlags &= ~QPAEmitter::kFirstEmit;
}

// Copies the emitter's state into the work that all emitters of the manager share. It has to run
// again for each emitter, before fields are prepared or particles are created.
void prepareWork(QPAEmitterWork* w, QPAEmitter* e) {
  const QPAEmitterData* d = w->mResource->mEmitter->mData;
  w->mVolumeSize = e->mVolumeSize;
  w->mVolumeMinRad = e->mVolumeMinRad;
  w->mVolumeSweep = e->mVolumeSweep;
  w->mSpherePoint = 0;
  w->mSphereRingPoints = 1;
  w->mSphereRing = 0;
  w->mSphereRings = 2u * d->divNumber + 1;
  Mtx local, global;
  QPAGetXYZRotateMtx(static_cast<std::int16_t>(e->mLocalRotation[0] * 182),
                     static_cast<std::int16_t>(e->mLocalRotation[1] * 182),
                     static_cast<std::int16_t>(e->mLocalRotation[2] * 182), local);
  vesper::mtx::scale_apply(e->mGlobalRotation, global, e->mGlobalScale[0], e->mGlobalScale[1],
                           e->mGlobalScale[2]);
  for (int r = 0; r < 3; ++r) global[r][3] = e->mGlobalTranslate[r];
  vesper::mtx::copy(e->mGlobalRotation, w->mGlobalRotation);
  // This rotation carries no scale, so fields can turn directions with it; the scaled variant is
  // kept separately below.
  vesper::mtx::concat(e->mGlobalRotation, local, w->mEmitterRotation);
  vesper::mtx::scale_apply(w->mEmitterRotation, w->mEmitterRotScale, e->mLocalScale[0], e->mLocalScale[1],
                           e->mLocalScale[2]);
  for (int i = 0; i < 3; ++i) {
    w->mLocalTranslate[i] = e->mLocalTranslate[i];
    w->mTotalScale[i] = e->mGlobalScale[i] * e->mLocalScale[i];
    w->mGlobalScale[i] = e->mGlobalScale[i];
  }
  // QPAGetDirMtx uses the components as sine and cosine, so the direction must have unit length;
  // initFromResource normalises it.
  QPAGetDirMtx(e->mLocalDirection, w->mDirectionMtx);
  QPAMath::mulFull(global, e->mLocalTranslate, w->mEmitterPosition);
}

// Calculates a particle list; dead particles go back to the pool.
void calcList(QPAEmitterWork* work, QPAEmitter* e, QPAParticleList& list, bool children) {
  for (QPAParticleNode* node = list.mHead; node != nullptr;) {
    // Saved first, because unlinking and pushing to the free list both overwrite mNext.
    QPAParticleNode* next = node->mNext;
    const bool died = children ? node->mParticle.calcChild(work) : node->mParticle.calc(work);
    if (died) {
      list.unlink(node);
      e->mFreeList->pushFront(node);
    }
    node = next;
  }
}

}  // namespace

bool QPAResource::calc(QPAEmitterWork* work, QPAEmitter* e) {
  work->mEmitter = e;
  work->mResource = this;
  work->mEmitCount = 0;
  const QPAEmitterData* d = mEmitter->mData;
  if (e->mStartFrameCount < d->startFrame) {
    // Freezing also halts the start delay.
    if (!(e->mFlags & QPAEmitter::kFrozen)) ++e->mStartFrameCount;
    return false;
  }
  if (e->mFlags & QPAEmitter::kEndRequest) return true;
  const bool empty = e->mParticles.mCount == 0 && e->mChildren.mCount == 0;
  // A negative limit stops emission at once and ends the emitter when no particles are left. Zero
  // sets no limit. With 10, emission runs while mFrame is 0 to 9, and then the emitter waits for
  // its particles to die unless it is immortal.
  if (e->mMaxFrame < 0) {
    e->mFlags |= QPAEmitter::kEmitFinished;
    if (empty) return true;
  } else if (e->mMaxFrame > 0 && static_cast<std::uint32_t>(e->mMaxFrame) <= e->mFrame) {
    e->mFlags |= QPAEmitter::kEmitFinished;
    if (!(e->mFlags & QPAEmitter::kImmortal) && empty) return true;
  }
  QPAEmitterCallBack* cb = e->mEmitterCallBack;
  if (e->mFlags & QPAEmitter::kFrozen) {
    if (cb != nullptr) {
      cb->beforeCalc(e);
      // A callback may have ended or deleted the emitter, so the flag is tested again after each
      // one before the emitter is used further.
      if (e->mFlags & QPAEmitter::kEndRequest) return true;
      cb->afterCalc(e);
      if (e->mFlags & QPAEmitter::kEndRequest) return true;
    }
    return false;
  }
  // Keys write emitter values that prepareWork copies, so they come first. They also come before
  // beforeCalc, which lets a callback override them.
  calcKey(work);
  for (std::uint32_t i = mFieldCount; i-- > 0;) mFields[i]->refresh();
  if (cb != nullptr) {
    cb->beforeCalc(e);
    if (e->mFlags & QPAEmitter::kEndRequest) return true;
  }
  prepareWork(work, e);
  for (std::uint32_t i = mEmitterCalcCount; i-- > 0;) mEmitterCalc[i](work);
  // Field preparation reads the rotations and translation that prepareWork has just stored.
  for (std::uint32_t i = mFieldCount; i-- > 0;) mFields[i]->mField->prepare(work, mFields[i]);
  if (!(e->mFlags & QPAEmitter::kEmitFinished)) emit(work, e);
  if (cb != nullptr) {
    cb->afterCalc(e);
    if (e->mFlags & QPAEmitter::kEndRequest) return true;
  }
  // New particles are already in the list, so they are calculated in the frame that emits them.
  calcList(work, e, e->mParticles, false);
  calcList(work, e, e->mChildren, true);
  ++e->mFrame;
  return false;
}
