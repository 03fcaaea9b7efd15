// The captains', plant creatures' and heads' effect sets and the one-shot
// creators.
#include "efx/efxTuffSets.h"

#include "efx/efxEnemyGeneral.h"

namespace efx {

namespace {
constexpr const char* kFile = "efxTuffSets";

// The shared-emitter manager the sets need (fatal without one).
TTfEffectMgr* tf(int line) {
  // The pointer is still returned after the report, so callers test it for null before use.
  if (tfEffectMgr == nullptr) assertFail(kFile, line);
  return tfEffectMgr;
}

template <typename T>
void shoot(const Vector3f& point) {
  // The effect object lives for this call only, so nothing is left to fade or kill it with. The
  // result of create is ignored.
  T effect;
  Arg arg(point);
  effect.create(&arg);
}
}  // namespace

// Shows up to two ripples depending on how far the position lies below the surface. Depth 5
// attaches both, depth 15 the far one alone and depth 30 neither.
void updateRipplePair(const Vector3f* position, const float* waterHeight, Vector3f& point, ContextChasePos& nearRipple,
                      ContextChasePos& farRipple) {
  TTfEffectMgr* mgr = tf(__LINE__);
  if (mgr == nullptr) return;
  // The address of this vector is handed to the manager, so the caller must keep it alive while
  // either context is attached. Rewriting it at each call moves the attached ripples along.
  point = Vector3f(position->x, *waterHeight, position->z);
  const float depth = *waterHeight - position->y;
  if (depth < 12.0f) {
    mgr->attachRippleNear(&nearRipple, &point);
  } else {
    mgr->detachRippleNear(&nearRipple);
  }
  if (depth < 22.0f) {
    mgr->attachRippleFar(&farRipple, &point);
  } else {
    mgr->detachRippleFar(&farRipple);
  }
}

void TNaviEffect::init(const Vector3f* position, const void* ownerA, const void* ownerB, int index) {
  mPosition = position;
  mOwnerA = ownerA;
  mOwnerB = ownerB;
  // No ripples appear until a water height has been supplied.
  mWaterHeight = nullptr;
  setNaviIndex(index);
}

void TNaviEffect::setNaviIndex(int index) {
  // A bad index keeps the cursor and light types already chosen.
  if (index < 0 || index > 3) return;
  static constexpr std::uint16_t kCursorTypes[] = {0, 0, 1, 2};
  static constexpr std::int32_t kLightTypes[] = {0, 1, 0, 1};
  // Indices 0 and 1 share a cursor type, while the light types alternate. Index 2 gives cursor
  // type 1, which TCursor::init turns into id 27, and light type 0.
  mCursor.init(kCursorTypes[index], TCursor::kMaxPoints);
  mLight.mLightType = kLightTypes[index];
  mLightAct.mLightType = kLightTypes[index];
}

void TNaviEffect::updateRipples() {
  // Both pointers are read by updateRipplePair without a test, so they have to be checked here.
  if (mWaterHeight == nullptr || mPosition == nullptr || !(mFlags & kRipples)) return;
  updateRipplePair(mPosition, mWaterHeight, mRipplePoint, mRippleNear, mRippleFar);
}

void TNaviEffect::createLight(const Matrix34* matrix) {
  if (matrix == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  // The matrix goes in before create, so the light has something to follow from the start.
  mLight.setMatrix(matrix);
  mLight.create(nullptr);
}

void TNaviEffect::createLightAct(const Matrix34* matrix) {
  if (matrix == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  mLightAct.setMatrix(matrix);
  mLightAct.create(nullptr);
}

void TNaviEffect::createCursor(const Vector3f& point, float radius) {
  ArgCursor arg(point, radius);
  mCursor.create(&arg);
}

// Moves and turns the ring made by createCursor. It goes through the same kind of argument but
// starts no emitter.
void TNaviEffect::updateCursor(const Vector3f& point, float radius) {
  ArgCursor arg(point, radius);
  mCursor.update(&arg);
}

void TNaviEffect::createFueact(const Matrix34* matrix, const Vector3f* point) {
  if (matrix == nullptr || point == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  // The targets must be set first, as TFueact::create reports a failure when they are null.
  mFueact.setTargets(matrix, point);
  mFueact.create(nullptr);
}

void TNaviEffect::createDamage(const Matrix34* matrix) {
  if (matrix == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  mDamage.setMatrix(matrix);
  mDamage.create(nullptr);
}

void TTuffEffectSet::init() {
  mFlags = 0;
  // Stands for no colour. It matches none of the ids in TTfNageBlur, which then keeps its current
  // one.
  mColour = -1;
  mPosition = nullptr;
  mWaterHeight = nullptr;
  mBurnSmokeCount = 0;
}

// Counts the burn smoke down and then refreshes the ripples. After createBurnSmoke the count falls
// by one per update, and the update that finds it at zero detaches the smoke: a count of 3 lasts
// three updates and ends on the fourth.
void TTuffEffectSet::update() {
  if (mBurnSmokeCount == 0) {
    if (tfEffectMgr != nullptr) tfEffectMgr->detachBurnSmoke(&mBurnSmoke);
  } else {
    --mBurnSmokeCount;
  }
  if (mWaterHeight == nullptr || mPosition == nullptr || !(mFlags & kRipples)) return;
  updateRipplePair(mPosition, mWaterHeight, mRipplePoint, mRippleNear, mRippleFar);
}

// Keeps to the pattern of the other create methods: a missing manager is reported through tf and
// nothing is attached.
void TTuffEffectSet::createKourin(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachKourin(&mKourin, point, mColour);
}

void TTuffEffectSet::fadeKourin() {
  // The fade methods test the manager directly and not through tf, so they stay silent without
  // one. This lets killAll run when no manager exists.
  if (tfEffectMgr != nullptr) tfEffectMgr->detachKourin(&mKourin);
}

void TTuffEffectSet::createDoping(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachDoping(&mDoping, point);
}

void TTuffEffectSet::fadeDoping() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachDoping(&mDoping);
}

void TTuffEffectSet::createThrown(const Vector3f* point, const Matrix34* matrix) {
  // Attached before the matrix is checked, so the thrown effect shows even when the blur can't be
  // made.
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachThrown(&mThrown, point);
  if (matrix == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  mNageBlur.mMtx = matrix;
  // The colour picks the blur's effect id; the position is left at zero, as the blur is given a
  // matrix.
  ArgType arg(Vector3f(0.0f, 0.0f, 0.0f), static_cast<std::uint16_t>(mColour));
  mNageBlur.create(&arg);
}

void TTuffEffectSet::fadeThrown() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachThrown(&mThrown);
  mNageBlur.fade();
}

void TTuffEffectSet::createBurn(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachBurn(&mBurn, point);
  // The second part of the burn doesn't go through the manager, so fadeBurn has to end both.
  mMoeA.mPosition = point;
  mMoeA.create(nullptr);
}

void TTuffEffectSet::fadeBurn() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachBurn(&mBurn);
  mMoeA.fade();
}

void TTuffEffectSet::createGas(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachGas(&mGas, point);
}

void TTuffEffectSet::fadeGas() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachGas(&mGas);
}

void TTuffEffectSet::createWaterPanic(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachWaterPanic(&mWaterPanic, point);
}

void TTuffEffectSet::fadeWaterPanic() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachWaterPanic(&mWaterPanic);
}

void TTuffEffectSet::createBurnSmoke(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachBurnSmoke(&mBurnSmoke, point);
  // Each call starts the countdown afresh, so repeated calls keep the smoke going.
  mBurnSmokeCount = kBurnSmokeFrames;
}

void TTuffEffectSet::createBlackDown(const Vector3f* point) {
  mBlackDown.mPosition = point;
  mBlackDown.create(nullptr);
}

// Ends the lasting effects through their fade methods. The ripples and the burn smoke are contexts
// without a fade method here, so they are taken off their lists directly, which needs no manager.
void TTuffEffectSet::killAll() {
  fadeKourin();
  fadeDoping();
  fadeThrown();
  fadeBurn();
  fadeGas();
  fadeWaterPanic();
  fadeBlackDown();
  mRippleNear.remove();
  mRippleFar.remove();
  mBurnSmoke.remove();
}

void TTuffHeadEffect::init() {
  mColour = -1;
  // Takes the contexts off the lists they may still be on, so a reused head doesn't keep emitting
  // at its former point.
  mHeadFall.remove();
  mKourin.mContext.remove();
}

void TTuffHeadEffect::createHeadFall(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachHeadFall(&mHeadFall, point);
}

void TTuffHeadEffect::fadeHeadFall() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachHeadFall(&mHeadFall);
}

void TTuffHeadEffect::createKourin(const Vector3f* point) {
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->attachKourin(&mKourin, point, mColour);
}

void TTuffHeadEffect::fadeKourin() {
  if (tfEffectMgr != nullptr) tfEffectMgr->detachKourin(&mKourin);
}

void TTuffHeadEffect::createGlow(const Vector3f* point) {
  // Keeps the pointer, not the position, so the point must remain valid while the glow uses it.
  mGlow.mPosition = point;
  mGlow.create(nullptr);
}

void createTfAp(const Vector3f& point) { shoot<TTfAp>(point); }
void createTfGlow2(const Vector3f& point) { shoot<TTfGlow2>(point); }
void createTfInstick(const Vector3f& point) { shoot<TTfInstick>(point); }
void createTfBlackDrop(const Vector3f& point) { shoot<TTfBlackDrop>(point); }
void createGate1Attack(const Vector3f& point) { shoot<TGate1Attack>(point); }
void createGate2Attack(const Vector3f& point) { shoot<TGate2Attack>(point); }
void createBridgeAttack(const Vector3f& point) { shoot<TBridgeAttack>(point); }
void createStoneAttack(const Vector3f& point) { shoot<TStoneAttack>(point); }

void createTfDead(const Vector3f& point, std::int32_t colour) {
  // Colour 5 has its own puff at half scale and doesn't need the manager; the other colours are
  // sent on as requests.
  if (colour == 5) {
    TEnemyDead_ArgScale puff;
    ArgScale arg(point, 0.5f);
    puff.create(&arg);
    return;
  }
  if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->requestDead(point, colour);
}

void createTfPetals(const Vector3f& point, std::int32_t colour) {
  TTfEffectMgr* mgr = tf(__LINE__);
  if (mgr == nullptr) return;
  // Colours 0 to 2 get the first petals, 3 and 4 the second, and any other value gets none.
  if (colour >= 0 && colour <= 2) mgr->requestPetalsA(point);
  if (colour == 3 || colour == 4) mgr->requestPetalsB(point);
}

// Generates one function per request. Inside it __LINE__ is the line where the macro is used, so a
// report of a missing manager tells the functions apart.
#define EFX_REQUEST(name, call)                                 \
  void name(const Vector3f& point) {                            \
    if (TTfEffectMgr* mgr = tf(__LINE__)) mgr->call(point);     \
  }
EFX_REQUEST(createTfBurnEnd, requestBurnEnd)
EFX_REQUEST(createTfGasEnd, requestGasEnd)
EFX_REQUEST(createTfWaterEnd, requestWaterEnd)
EFX_REQUEST(createTfWaterEnter, requestWaterEnter)
EFX_REQUEST(createTfHit, requestHit)
EFX_REQUEST(createTfHitB, requestHitB)
EFX_REQUEST(createTfHitC, requestHitC)
EFX_REQUEST(createTfWalkDust, requestWalkDust)
EFX_REQUEST(createTfWalkDustB, requestWalkDustB)
#undef EFX_REQUEST

}  // namespace efx
