// Effects of particular enemy families.
#include "efx/efxEnemyFamily.h"

#include "sysCommonU/SysMath.h"

namespace efx {

namespace {
// Tailors the general effects to single enemies by choosing effect IDs, tuning emitter fields and
// combining several effects into one. IDs are picked before the base create runs, because it reads
// them, while scale, colour and placement are written afterwards to the emitters it made. Rate
// levels go through one shared table lookup. The fire and water streams share a particle callback
// that ends particles past a distance limit and reports the spot to a hit effect, and this
// callback is detached before a fade.
constexpr const char* kFile = "efxEnemyFamily";

void setColour(QPAEmitter* emitter, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (emitter == nullptr) return;
  const std::uint8_t c[3] = {r, g, b};
  // Both colours get the same value, and alpha at index 3 is left alone.
  for (int i = 0; i < 3; ++i) emitter->mGlobalPrmColour[i] = emitter->mGlobalEnvColour[i] = c[i];
}
}  // namespace

bool TUmiAttack::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimpleMtx1::create(a)) return false;
  setScale(mEmitters[0], a->mScale);
  return true;
}

bool TChouDown::create(Arg* arg) {
  auto* a = argAs<ArgChou>(arg, "ArgChou", kFile, __LINE__);
  if (a == nullptr) return false;
  // Kinds 0, 1 and 2 select IDs 23, 22 and 21. Any other kind keeps the ID already set.
  if (a->mKind >= 0 && a->mKind <= 2) mEffectID = static_cast<std::uint16_t>(23 - a->mKind);
  return TSync::create(a);
}

bool TImoEat::create(Arg* arg) {
  auto* a = argAs<ArgImoEat>(arg, "ArgImoEat", kFile, __LINE__);
  if (a == nullptr) return false;
  // A kind other than 0 or 1 leaves mEffectID as it was.
  if (a->mKind == 0) mEffectID = 183;
  if (a->mKind == 1) mEffectID = 182;
  return TSync::create(a);
}

bool TUjinkoMtx2::create(Arg* arg) {
  if (!TSimpleMtx2::create(arg)) return false;
  for (QPAEmitter* e : mEmitters) setScale(e, 1.3f);
  return true;
}

bool THebiAphd_base::create(Arg* arg) {
  if (arg == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  if (!TSimple4::create(arg)) return false;
  for (QPAEmitter* e : mEmitters) e->mMaxFrame = mLife;
  return true;
}

void TKevodizoTest::setGlobalAlpha(std::uint8_t alpha) {
  for (TChaseMtx& item : mItems) {
    if (item.mEmitter != nullptr) item.mEmitter->mGlobalPrmColour[3] = alpha;
  }
}

void TKevodizoTest::setGlobalScale(const Vector3f& scale) {
  // Starts at 1, so item 0 keeps its own scale. The length, bristle and vibration setters skip it
  // in the same way, while the alpha setter covers it too.
  for (int i = 1; i < 3; ++i) {
    if (QPAEmitter* e = mItems[i].mEmitter) {
      e->mGlobalScale[0] = scale.x;
      e->mGlobalScale[1] = scale.y;
      e->mGlobalScale[2] = scale.z;
    }
  }
}

void TKevodizoTest::setLength(float length) {
  for (int i = 1; i < 3; ++i) {
    // Only the second component changes, so the particles grow along one axis and keep their
    // width.
    if (QPAEmitter* e = mItems[i].mEmitter) e->mGlobalParticleScale[1] = length;
  }
}

void TKevodizoTest::setBristle(float bristle) {
  for (int i = 1; i < 3; ++i) {
    if (QPAEmitter* e = mItems[i].mEmitter) e->mInitVelOmni = bristle;
  }
}

void TKevodizoTest::setVibration(float vibration) {
  for (int i = 1; i < 3; ++i) {
    if (QPAEmitter* e = mItems[i].mEmitter) e->mSpread = vibration;
  }
}

namespace {
template <typename Group>
void groupRates(Group& group, const float (*rates)[3], int level) {
  if (level < 0) return;
  const int row = level > 2 ? 2 : level;
  int m = 0;
  for (auto& item : group.mItems) {
    if (item.mEmitter != nullptr) item.mEmitter->mRate = rates[m][row];
    // Counts items without an emitter as well, so the later ones still read their own row.
    ++m;
  }
}
}  // namespace

void TYakiBody::setRateLevel(int level) {
  // The first two emitters keep one rate at each level; the other two thin out and stop at level
  // 2.
  static constexpr float kRates[4][3] = {{0.2f, 0.2f, 0.2f}, {1.0f, 1.0f, 1.0f}, {0.082f, 0.05f, 0.0f}, {2.3f, 1.7f, 0.0f}};
  groupRates(*this, kRates, level);
}

void THibaFire::setRateLevel(int level) {
  static constexpr float kRates[4][3] = {
      {0.85f, 0.5f, 0.35f}, {0.3f, 0.2f, 0.0f}, {0.25f, 0.25f, 0.2f}, {0.25f, 0.15f, 0.0f}};
  groupRates(*this, kRates, level);
}

bool TGasuHiba::create(Arg* arg) {
  auto* a = argAs<ArgGasuHiba>(arg, "ArgGasuHiba", kFile, __LINE__);
  if (a == nullptr) return false;
  // The pair of IDs has to be in place before TForever2::create makes the emitters.
  if (a->mAlternative != 0) {
    setIds(692, 693);
  } else {
    setIds(116, 117);
  }
  return TForever2::create(a);
}

void TGasuHiba::setRateLevel(int level) {
  static constexpr float kRates[2][3] = {{0.5f, 0.4f, 0.25f}, {0.35f, 0.2f, 0.1f}};
  groupRates(*this, kRates, level);
}

void TNewkurageSui::setGlobalTranslation(const Vector3f& position) {
  for (TForever& item : mItems) setTranslation(item.mEmitter, position);
}

void TKurageSui::setGlobalTranslation(const Vector3f& position) {
  for (TForever& item : mItems) setTranslation(item.mEmitter, position);
}

void TNewkurageHire::setParticleLife(std::int16_t frames) {
  for (TChaseMtx& item : mItems) {
    if (item.mEmitter != nullptr) item.mEmitter->mLifeTime = frames;
  }
}

void TKurageHire::setParticleLife(std::int16_t frames) {
  for (TChaseMtx& item : mItems) {
    if (item.mEmitter != nullptr) item.mEmitter->mLifeTime = frames;
  }
}

bool TBabaHe::create(Arg* arg) {
  auto* a = argAs<ArgRotY>(arg, "ArgRotY", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  Matrix34 m;
  makeRotY(m, a->mPosition, a->mAngle);
  for (QPAEmitter* e : mEmitters) setFromMatrix(e, m);
  // Moves the second emitter 35 units back along the Z axis. At angle 0 and position (100, 0, 50)
  // it lands at (100, 0, 15). This must follow setFromMatrix, which writes the translation as
  // well.
  setTranslation(mEmitters[1], a->mPosition - m.getColumn(2) * 35.0f);
  return true;
}

TParticleCallBack_TankFire::~TParticleCallBack_TankFire() = default;

// Measures how far the particle is from the emitter's current position. At a limit of 1000, a
// particle at exactly 1000 lives on, while one at 1001 is marked for deletion and its position is
// added to the hit effect, if there is one.
void TParticleCallBack_TankFire::calc(QPAEmitter* emitter, QPAParticle* particle) {
  const Vector3f at(particle->mPosition[0], particle->mPosition[1], particle->mPosition[2]);
  const Vector3f origin(emitter->mGlobalTranslate[0], emitter->mGlobalTranslate[1], emitter->mGlobalTranslate[2]);
  const float d = sqrtfSafe((at - origin).sqrMagnitude());
  if (d <= mLimit) return;
  particle->mFlags |= QPAParticle::kDeleteRequest;
  if (mHit != nullptr) mHit->add(at);
}

namespace {
template <typename Group>
bool createWithFire(Group& group, Arg* arg, TParticleCallBack_TankFire& callBack, TOneEmitterSimple& hit) {
  callBack.mHit = &hit;
  hit.create(nullptr);
  callBack.mLimit = 1000.0f;
  bool all = true;
  for (auto& item : group.mItems) {
    if (!item.create(arg)) {
      all = false;
      break;
    }
  }
  // The callback is attached only when each item has started, because the loop uses mEmitter
  // without a null test. After a partial start, the items that did start run without a distance
  // limit.
  if (all) {
    for (auto& item : group.mItems) item.mEmitter->mParticleCallBack = &callBack;
  }
  return true;
}

// Faded emitters keep nothing of the effect.
template <typename Group>
void releaseFire(Group& group) {
  for (auto& item : group.mItems) {
    if (item.mEmitter != nullptr) item.mEmitter->mParticleCallBack = nullptr;
  }
}
}  // namespace

bool TTankFireABC::create(Arg* arg) { return createWithFire(*this, arg, mCallBack, mHit); }

void TTankFireABC::forceKill() {
  TChaseMtx3::forceKill();
  mHit.forceKill();
}

void TTankFireABC::fade() {
  // Must run before the base fade, which gives up the emitter pointers that releaseFire goes
  // through.
  releaseFire(*this);
  TChaseMtx3::fade();
  mHit.fade();
}

bool TTankFireIND::create(Arg* arg) {
  if (TSync::create(arg)) mEmitter->mParticleCallBack = &mCallBack;
  return true;
}

void TTankFireIND::fade() {
  // Detached while the pointer is still held, so the fading emitter no longer calls into this
  // object.
  if (mEmitter != nullptr) mEmitter->mParticleCallBack = nullptr;
  TChaseMtx::fade();
}

bool TTankFire::create(Arg* arg) {
  // The two parts start independently; a failure in one does not hold back the other.
  mABC.create(arg);
  mIND.create(arg);
  return true;
}

void TTankFire::forceKill() {
  mABC.forceKill();
  mIND.forceKill();
}

void TTankFire::fade() {
  mABC.fade();
  mIND.fade();
}

bool TTankWat::create(Arg* arg) { return createWithFire(*this, arg, mCallBack, mHit); }

void TTankWat::forceKill() {
  TChaseMtx4::forceKill();
  mHit.forceKill();
}

void TTankWat::fade() {
  releaseFire(*this);
  TChaseMtx4::fade();
  mHit.fade();
}

void TDnkmsThunder::updateEmitter(QPAEmitter* emitter) {
  if (mPosA == nullptr || mPosB == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  Matrix34 m;
  makePosPosMatrix(m, *mPosA, *mPosB);
  setFromMatrix(emitter, m);
  // The stretch axis is chosen by mAxis, which must be 0, 1 or 2. Points 60 apart give a scale of
  // 0.5, set anew on each update.
  emitter->mLocalScale[mAxis] = sqrtfSafe((*mPosB - *mPosA).sqrMagnitude()) / 120.0f;
}

bool TDenkiHiba::create(Arg* arg) {
  auto* a = argAs<ArgDenkiHiba>(arg, "ArgDenkiHiba", kFile, __LINE__);
  if (a == nullptr || !TForever3::create(a)) return false;
  Matrix34 m;
  makePosPosMatrix(m, a->mPosA, a->mPosB);
  // The ratio of the gap to a length of 120: points 240 apart give 2.
  const float d = sqrtfSafe((a->mPosB - a->mPosA).sqrMagnitude()) / 120.0f;
  for (TForever& item : mItems) {
    setFromMatrix(item.mEmitter, m);
    // Kind 1 turns the emitters red and kind 2 blue; other values leave the colours as created.
    if (a->mColourKind == 1) setColour(item.mEmitter, 255, 0, 0);
    if (a->mColourKind == 2) setColour(item.mEmitter, 0, 0, 255);
  }
  // The emitters are stretched along different local axes: the first along Z, the second along Y.
  // The third multiplies its existing Y scale and keeps X and Z as created.
  QPAEmitter* e1 = mItems[0].mEmitter;
  e1->mLocalScale[0] = 1.0f;
  e1->mLocalScale[1] = 1.0f;
  e1->mLocalScale[2] = d;
  QPAEmitter* e2 = mItems[1].mEmitter;
  e2->mLocalScale[0] = 1.0f;
  e2->mLocalScale[1] = d;
  e2->mLocalScale[2] = 1.0f;
  mItems[2].mEmitter->mLocalScale[1] *= d;
  return true;
}

bool TDenkiHibaMgr::create(Arg* arg) {
  auto* a = argAs<ArgDenkiHiba>(arg, "ArgDenkiHiba", kFile, __LINE__);
  if (a == nullptr) return false;
  // The end points are kept because createBolt takes its positions from here, so this call has to
  // come first.
  mPosA = a->mPosA;
  mPosB = a->mPosB;
  Arg first(mPosA), second(mPosB);
  mSign1.create(&first);
  mSign2.create(&second);
  return true;
}

bool TDenkiHibaMgr::createBolt(std::int32_t colourKind) {
  // The argument's own position is left at the origin, since TDenkiHiba places its emitters from
  // the two end points.
  ArgDenkiHiba arg(Vector3f(0.0f, 0.0f, 0.0f), mPosA, mPosB, colourKind);
  mHiba.create(&arg);
  Arg first(mPosA), second(mPosB);
  mPole1.create(&first);
  mPole2.create(&second);
  // The signs shown since create give way only after the bolt and poles have been started.
  mSign1.fade();
  mSign2.fade();
  return true;
}

void TDenkiHibaMgr::forceKill() {
  mHiba.forceKill();
  mPole1.forceKill();
  mPole2.forceKill();
  mSign1.forceKill();
  mSign2.forceKill();
}

void TDenkiHibaMgr::fade() {
  mHiba.fade();
  mPole1.fade();
  mPole2.fade();
  mSign1.fade();
  mSign2.fade();
}

void TDenkiHibaMgr::setRateLevel(int level) {
  // Only the third emitter reacts to the level, dropping from 0.15 to 0.07 and then 0.02.
  static constexpr float kRates[3][3] = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.15f, 0.07f, 0.02f}};
  groupRates(mHiba, kRates, level);
}

bool TBombrock::create(Arg* arg) {
  auto* a = argAs<ArgEnemyType>(arg, "ArgEnemyType", kFile, __LINE__);
  // The second group starts only if the first one succeeded.
  if (a == nullptr || !mABCD.create(a)) return false;
  return mEFGH.create(a);
}

}  // namespace efx

namespace efx {

// One value drives both size and opacity: 0.5 halves the scale and gives alpha 127, as 127.5 is
// cut off. Keep the strength between 0 and 1, because converting a float outside the byte's range
// is undefined.
void TQuriGlow::setStrength(float strength) {
  if (mEmitter == nullptr) return;
  setScale(mEmitter, strength);
  mEmitter->mGlobalPrmColour[3] = static_cast<std::uint8_t>(strength * 255.0f);
}

}  // namespace efx
