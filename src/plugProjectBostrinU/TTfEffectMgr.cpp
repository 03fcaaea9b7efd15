// The plant creatures' shared effects: continuous rows attached by point,
// one-shot rows fed from the request pool.
#include "efx/TTfEffectMgr.h"

#include "Game/ParticleMgr.h"
#include "sysCommonU/SysPanic.h"

namespace efx {

namespace {
constexpr const char* kFile = "efxTTfEffectMgr";
// The instance made by createInstance(); tfEffectMgr below is the pointer that
// TTfOneEmitterSimple::request() goes through.
TTfEffectMgr* gInstance = nullptr;
}  // namespace

TTfEffectMgr* tfEffectMgr = nullptr;

// Entry i is the effect of mContinuous[i], so the order must agree with the row constants such as
// kBurn1 that the attach methods use.
const std::uint16_t TTfEffectMgr::kContinuousIds[kContinuousCount] = {
    362, 363, 365, 361, 364, 641, 347, 375, 368, 369, 338, 380, 381, 353, 354, 366, 376};
// Entry i belongs to mOneShot[i]; requestDead() counts on the rows for colours 0 to 4 lying side
// by side from kDead0.
const std::uint16_t TTfEffectMgr::kOneShotIds[kOneShotCount] = {
    340, 341, 343, 339, 342, 328, 329, 357, 358, 359, 360, 334, 335, 348,
    349, 378, 379, 345, 346, 336, 355, 377, 344, 337, 126, 658, 659};

// Turns the points queued by request() into particles, with one emitter serving them all.
void TTfOneEmitterSimple::afterCalc(QPAEmitter* emitter) {
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->setGlobalColor(emitter);
  const float rate = emitter->mRate;
  // Whole particles per point: a rate of 2.7 gives 2, and a rate below 1 gives 0.
  const std::uint32_t count = rate >= 1.0f ? static_cast<std::uint32_t>(rate) : 0;
  while (QSUPtrLink* link = mPending.getFirst()) {
    // The position is copied out before its link leaves the list; removing the first link is also
    // what lets the loop end.
    const Vector3f point = static_cast<RequestRecord*>(link->getObject())->mPosition;
    mPending.remove(link);
    emitAt(emitter, point, count);
  }
}

void TTfOneEmitterSimple::forceKill() {
  if (mEmitter != nullptr) ParticleMgr::forceKill(mEmitter);
  mEmitter = nullptr;
}

void TTfOneEmitterSimple::fade() {
  if (mEmitter != nullptr) {
    // The callback is cut first, so the emitter no longer calls back into this object while it
    // fades out.
    mEmitter->mEmitterCallBack = nullptr;
    ParticleMgr::fadeEmitter(mEmitter);
  }
  mEmitter = nullptr;
}

// A request is dropped silently when there is no manager or the pool has no record left.
void TTfOneEmitterSimple::request(const Vector3f& point) {
  if (tfEffectMgr == nullptr) return;
  RequestRecord* record = tfEffectMgr->takeRecord();
  if (record == nullptr) return;
  record->mPosition = point;
  // The link is a member of the record, so queueing allocates nothing.
  mPending.append(&record->mLink);
}

TTfEffectMgr::TTfEffectMgr() {
  for (int i = 0; i < kContinuousCount; ++i) mContinuous[i] = new TOneEmitterChasePos(kContinuousIds[i]);
  for (int i = 0; i < kOneShotCount; ++i) mOneShot[i] = new TTfOneEmitterSimple(kOneShotIds[i]);
}

TTfEffectMgr::~TTfEffectMgr() {
  for (TOneEmitterChasePos*& row : mContinuous) {
    // The contexts belong to the callers, so they are unlinked from the row's root before the row
    // is deleted.
    if (row != nullptr) unlinkChildren(row->mRoot);
    delete row;
    row = nullptr;
  }
  for (TTfOneEmitterSimple*& row : mOneShot) {
    delete row;
    row = nullptr;
  }
  // Both globals are cleared only if they point to this object, so deleting another instance
  // leaves them alone.
  if (gInstance == this) gInstance = nullptr;
  if (tfEffectMgr == this) tfEffectMgr = nullptr;
}

void TTfEffectMgr::createInstance() {
  // A second call keeps the existing instance and just sets tfEffectMgr again.
  if (gInstance == nullptr) gInstance = new TTfEffectMgr();
  tfEffectMgr = gInstance;
}

void TTfEffectMgr::deleteInstance() {
  delete gInstance;
  gInstance = nullptr;
  tfEffectMgr = nullptr;
}

void TTfEffectMgr::startEmitters() {
  for (TOneEmitterChasePos* row : mContinuous) {
    if (row != nullptr) row->create(nullptr);
  }
  for (TTfOneEmitterSimple* row : mOneShot) {
    if (row != nullptr) row->create(nullptr);
  }
}

void TTfEffectMgr::killEmitters() {
  for (TOneEmitterChasePos* row : mContinuous) {
    if (row != nullptr) row->forceKill();
  }
  for (TTfOneEmitterSimple* row : mOneShot) {
    if (row != nullptr) row->forceKill();
  }
}

// Hands out pool records in index order; null once kRequestLimit are taken, which request() treats
// as "drop the point".
RequestRecord* TTfEffectMgr::takeRecord() {
  if (mRequestCount >= kRequestLimit) return nullptr;
  return &mPool[mRequestCount++];
}

// Sends the same point to `rows` neighbouring one-shot rows starting at `row`; the caller keeps
// the range inside mOneShot.
void TTfEffectMgr::queue(const Vector3f& point, int row, int rows) {
  for (int i = 0; i < rows; ++i) {
    if (mOneShot[row + i] != nullptr) mOneShot[row + i]->request(point);
  }
}

void TTfEffectMgr::requestDead(const Vector3f& point, std::int32_t colour) {
  // Colour 3, for example, uses row kDead0 + 3. Colours 5 and 6 are accepted but show nothing;
  // others stop with a panic.
  if (colour >= 0 && colour <= 4) {
    queue(point, kDead0 + colour, 1);
  } else if (colour != 5 && colour != 6) {
    Sys::panic(kFile, __LINE__, "unknown color");
  }
}

void TTfEffectMgr::attach(int row, ContextChasePos* context, const Vector3f* point) {
  if (point == nullptr || context == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The address is stored, not the position, so the point must stay alive for as long as the
  // context is attached.
  context->mPosition = point;
  mContinuous[row]->addContext(context);
}

// The row is not needed: a context takes itself out of whatever list it is in.
void TTfEffectMgr::detach(int, ContextChasePos* context) {
  if (context != nullptr) context->remove();
}

void TTfEffectMgr::attachKourin(ContextKourin* context, const Vector3f* point, std::int32_t colour) {
  if (point == nullptr || context == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // Recorded before the range checks, because detachKourin() decides by it whether there is a link
  // to remove.
  context->mColour = colour;
  context->mContext.mPosition = point;
  // -1 stands for no colour: the context is filled in but joins no row.
  if (colour == -1) return;
  if (colour < 0 || colour > 6) {
    Sys::panic(kFile, __LINE__, "illegal kourin color %d\n", colour);
    return;
  }
  // Colours 0 to 4 have a row each, 5 and 6 share one: colour 2 goes to kKourin0 + 2, colour 6 to
  // kKourin56.
  attach(colour >= 5 ? kKourin56 : kKourin0 + colour, &context->mContext, point);
}

void TTfEffectMgr::detachKourin(ContextKourin* context) {
  if (context != nullptr && context->mColour >= 0 && context->mColour <= 6) context->mContext.remove();
}

// The effect is made of two rows that follow the same point, each with its own context;
// detachBurn() has to remove both.
void TTfEffectMgr::attachBurn(ContextDouble* context, const Vector3f* point) {
  attach(kBurn1, &context->mFirst, point);
  attach(kBurn2, &context->mSecond, point);
}

void TTfEffectMgr::detachBurn(ContextDouble* context) {
  context->mFirst.remove();
  context->mSecond.remove();
}

void TTfEffectMgr::attachWaterPanic(ContextDouble* context, const Vector3f* point) {
  attach(kWaterPanic1, &context->mFirst, point);
  attach(kWaterPanic2, &context->mSecond, point);
}

void TTfEffectMgr::detachWaterPanic(ContextDouble* context) {
  context->mFirst.remove();
  context->mSecond.remove();
}

void TTfEffectMgr::attachRippleNear(ContextChasePos* context, const Vector3f* point) {
  // An attached context is left as it is, so repeated calls do not link it twice; the new point is
  // then ignored. A null context goes on to attach(), which reports it.
  if (context != nullptr && context->getParent() != nullptr) return;
  attach(kRippleNear, context, point);
}

void TTfEffectMgr::attachRippleFar(ContextChasePos* context, const Vector3f* point) {
  if (context != nullptr && context->getParent() != nullptr) return;
  attach(kRippleFar, context, point);
}

}  // namespace efx
