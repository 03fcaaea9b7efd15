// The plant creatures', captains' and objects' effect classes.
#include "efx/efxTuff.h"

#include "Game/MapMgr.h"
#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAMath.h"
#include "sysCommonU/SysMath.h"

namespace efx {

namespace {
constexpr const char* kFile = "efxTuff";

// Covers as many emitters as the effect has, so it serves two-part and three-part effects alike.
// Call it after create, when the emitter pointers are filled.
void scaleAll(TSimpleBase& effect, float scale) {
  for (int i = 0; i < effect.mCount; ++i) setScale(effect.mEmittersPtr[i], scale);
}
}  // namespace

bool TTfNageBlur::create(Arg* arg) {
  auto* a = argAs<ArgType>(arg, "ArgType", kFile, __LINE__);
  if (a == nullptr) return false;
  static constexpr std::uint16_t kIds[] = {371, 372, 374, 370, 373};
  // A type outside the table keeps the id already set. TTuffEffectSet::createThrown casts its
  // colour to 16 bits, so a colour of -1 arrives as 65535 and ends up here.
  if (a->mType < 5) mEffectID = kIds[a->mType];
  return TSync::create(a);
}

bool TVeskLight::create(Arg* arg) {
  // The ids must be chosen before TChaseMtx2::create starts the emitters. A light type other than
  // 0 or 1 keeps the current pair.
  if (mLightType == 0) setIds(291, 294);
  if (mLightType == 1) setIds(222, 225);
  return TChaseMtx2::create(arg);
}

bool TVeskLightAct::create(Arg* arg) {
  if (mLightType == 0) setIds(292, 293);
  if (mLightType == 1) setIds(223, 224);
  return TChaseMtx2::create(arg);
}

bool TDopingSmoke::create(Arg* arg) {
  auto* a = argAs<ArgDopingSmoke>(arg, "ArgDopingSmoke", kFile, __LINE__);
  if (a == nullptr) return false;
  // Type 0 gives 69, type 1 gives 67 and the rest give 690.
  mEffectID[0] = a->mType == 0 ? 69 : a->mType == 1 ? 67 : 690;
  // Cleared up front so that an early return doesn't leave a pointer from the previous smoke.
  mSecond = nullptr;
  if (!TSimple1::create(a)) return false;
  // Works on a copy, so the caller's direction keeps its length.
  Vector3f d = a->mDirection;
  normalise(d);
  const float dir[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) mEmitters[0]->mLocalDirection[i] = dir[i];
  // Type 0 alone has a second emitter, which gets the same direction as the first.
  if (a->mType != 0) return true;
  mSecond = ParticleMgr::sInstance != nullptr ? ParticleMgr::sInstance->create(68, a->mPosition, 0) : nullptr;
  if (mSecond == nullptr) return false;
  mSecond->mEmitterCallBack = &TCallBack_StaticClipping::sInstance;
  for (int i = 0; i < 3; ++i) mSecond->mLocalDirection[i] = dir[i];
  return true;
}

void TCursor::init(std::uint16_t type, int count) {
  mType = type;
  // An out-of-range count becomes kMaxPoints and not the nearest limit: 0 and -1 both give the
  // full ring. This keeps the index into mPoints within bounds.
  mCount = count >= 1 && count <= kMaxPoints ? count : kMaxPoints;
  mSpeed = kSpeed;
  static constexpr std::uint16_t kIds[] = {25, 27, 26, 106};
  if (type < 4) mEffectID = kIds[type];
}

void TCursor::computePoints(float radius) {
  for (int i = 0; i < mCount; ++i) {
    // Spreads the points evenly round the circle. With four points they lie at 0, 90, 180 and 270
    // degrees, all turned by mPhase.
    const float angle = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(mCount) + mPhase;
    Vector3f p(mCentre.x + radius * cosByTable(angle), mCentre.y, mCentre.z + radius * sinByTable(angle));
    // Each point takes the ground height under itself, so the ring follows slopes. Without a map
    // it stays flat at the height of the centre.
    if (Game::mapMgr != nullptr) p.y = Game::mapMgr->getHeight(p);
    mPoints[i].mPosition = p;
  }
}

bool TCursor::create(Arg* arg) {
  auto* a = argAs<ArgCursor>(arg, "ArgCursor", kFile, __LINE__);
  if (a == nullptr) return false;
  mPhase = 0.0f;
  mCentre = a->mPosition;
  // The points are placed before they are linked and before the emitter starts, so the first
  // emission already has valid positions.
  computePoints(a->mRadius);
  for (int i = 0; i < mCount; ++i) addContext(&mPoints[i]);
  return TOneEmitter::create(a);
}

void TCursor::update(Arg* arg) {
  auto* a = argAs<ArgCursor>(arg, "ArgCursor", kFile, __LINE__);
  if (a == nullptr) return;
  mCentre = a->mPosition;
  mPhase -= mSpeed;
  // One turn is added when the phase drops below zero: 0 minus a speed of 0.1 gives -0.1 and then
  // about 6.18. A single addition is enough as long as the speed is below a full turn.
  if (mPhase < 0.0f) mPhase += 2.0f * kPi;
  computePoints(a->mRadius);
}

bool TFueactCircle::create(Arg* arg) {
  if (!TSync::create(arg)) return false;
  // mEmitter exists only once TSync::create has succeeded. From here on calc places the particles.
  mEmitter->mParticleCallBack = this;
  return true;
}

void TFueactCircle::updateEmitter(QPAEmitter* emitter) {
  if (mMtx == nullptr || mPoint == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  // Column 3 of the matrix is its position, so d runs from there to the target point.
  Vector3f d = *mPoint - mMtx->getColumn(3);
  const float sq = d.sqrMagnitude();
  // Skips the division when the two points practically coincide; d is then passed on as it is.
  if (sq > QPAMath::kEpsilon) d = d * (1.0f / sqrtfSafe(sq));
  emitter->mLocalDirection[0] = d.x;
  emitter->mLocalDirection[1] = d.y;
  emitter->mLocalDirection[2] = d.z;
}

// Lays each particle on the line between the matrix position and the target according to its age.
// As this is redone at each calculation, living particles follow when either end moves. Child
// particles are left alone.
void TFueactCircle::calc(QPAEmitter*, QPAParticle* particle) {
  if (mMtx == nullptr || mPoint == nullptr || (particle->mFlags & QPAParticle::kChild)) return;
  const Vector3f o = mMtx->getColumn(3);
  Vector3f target = *mPoint;
  Vector3f d = target - o;
  const float len = sqrtfSafe(d.sqrMagnitude());
  // Pulls a far target back to kReach along the same line; one at twice that distance ends up
  // halfway.
  if (len > kReach) target = o + d * (kReach / len);
  const float t = particle->mLifeRatio;
  // A particle begins at the matrix position and reaches the target at the end of its life; a
  // ratio of 0.25 puts it a quarter of the way along.
  const Vector3f at = o * (1.0f - t) + target * t;
  // The kit places a particle at its base plus its local offset.
  const float p[3] = {at.x, at.y, at.z};
  for (int i = 0; i < 3; ++i) {
    particle->mBasePosition[i] = p[i];
    particle->mLocalPosition[i] = 0.0f;
    particle->mPosition[i] = p[i];
  }
}

void TFueactBiriBase::updateEmitter(QPAEmitter* emitter) {
  if (mMtx == nullptr || mPoint == nullptr) {
    assertFail(kFile, __LINE__);
    return;
  }
  const Vector3f o = mMtx->getColumn(3);
  Vector3f d = *mPoint - o;
  const float len = normalise(d);
  Matrix34 m;
  // The third axis points at the target and the other two are built from it. For d = (0, 0, 1) the
  // columns are the plain x, y and z axes.
  const Vector3f x(d.z, 0.0f, -d.x);
  m.setColumn(0, x);
  m.setColumn(1, d.cross(x));
  m.setColumn(2, d);
  m.setColumn(3, o);
  setFromMatrix(emitter, m);
  // The length is capped at kReach before it becomes a scale, so a target 50 away gives 0.5 if
  // kReach is at least 50. It is written after setFromMatrix, so this value stands.
  const float s = (len < TFueactCircle::kReach ? len : TFueactCircle::kReach) / 100.0f;
  for (float& g : emitter->mGlobalScale) g = s;
}

// Stores pointers and copies nothing, so matrix and point must outlive the effect. Call it before
// create.
void TFueact::setTargets(const Matrix34* matrix, const Vector3f* point) {
  mCircle.mMtx = mBiri1.mMtx = mBiri2.mMtx = matrix;
  mCircle.mPoint = mBiri1.mPoint = mBiri2.mPoint = point;
}

bool TFueact::create(Arg*) {
  // Checking the circle is enough, as setTargets gives all three parts the same pointers.
  if (mCircle.mMtx == nullptr || mCircle.mPoint == nullptr) {
    assertFail(kFile, __LINE__);
    return false;
  }
  if (!mCircle.create(nullptr)) return false;
  if (!mBiri1.create(nullptr)) return false;
  return mBiri2.create(nullptr);
}

void TFueact::forceKill() {
  mCircle.forceKill();
  mBiri1.forceKill();
  mBiri2.forceKill();
}

void TFueact::fade() {
  // Taken off while the emitter pointer is still held. The fading particles then no longer call
  // calc, which reads the matrix and the point.
  if (mCircle.mEmitter != nullptr) mCircle.mEmitter->mParticleCallBack = nullptr;
  mCircle.fade();
  mBiri1.fade();
  mBiri2.fade();
}

bool TOtakaraDive::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimple3::create(a)) return false;
  // A size of 35 shows the effect at scale 1, so 70 gives 2.
  scaleAll(*this, a->mScale / 35.0f);
  return true;
}

bool TOtakaraApS::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimple2::create(a)) return false;
  scaleAll(*this, a->mScale);
  return true;
}

bool TOtakaraApL::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr || !TSimple3::create(a)) return false;
  scaleAll(*this, a->mScale);
  return true;
}

bool TOtakaraAp::create(Arg* arg) {
  auto* a = argAs<ArgScale>(arg, "ArgScale", kFile, __LINE__);
  if (a == nullptr) return false;
  // The division by 35 happens here, which is why the small and large variants use their scale
  // undivided. Size 34 gives the small one at about 0.97, size 35 the large one at 1.
  ArgScale scaled(a->mPosition, a->mScale / 35.0f);
  if (a->mScale < 35.0f) {
    TOtakaraApS small;
    return small.create(&scaled);
  }
  TOtakaraApL large;
  return large.create(&scaled);
}

bool TTsuyuGrow0::create(Arg* arg) {
  auto* a = argAs<ArgRotY>(arg, "ArgRotY", kFile, __LINE__);
  if (a == nullptr || !TSimple1::create(a)) return false;
  Matrix34 m;
  makeRotY(m, a->mPosition, a->mAngle);
  // The rotation about the vertical axis is applied to the emitter after create, since the emitter
  // doesn't exist earlier.
  setFromMatrix(mEmitters[0], m);
  return true;
}

bool TEgateBC::create(Arg* arg) {
  auto* a = argAs<ArgRotY>(arg, "ArgRotY", kFile, __LINE__);
  if (a == nullptr || !TForever2::create(a)) return false;
  Matrix34 m;
  makeRotY(m, a->mPosition, a->mAngle);
  for (TForever& item : mItems) setFromMatrix(item.mEmitter, m);
  return true;
}

bool TKouhaiDamage::create(Arg* arg) {
  auto* a = argAs<ArgKouhai>(arg, "ArgKouhai", kFile, __LINE__);
  if (a == nullptr || !TSimple1::create(a)) return false;
  static constexpr float kScales[] = {0.35f, 0.6f, 1.0f};
  // Sizes 0, 1 and 2 pick 0.35, 0.6 and 1; from 3 on the emitter is scaled to 0.
  setScale(mEmitters[0], a->mSize < 3 ? kScales[a->mSize] : 0.0f);
  return true;
}

bool TPelkira_ver01::create(Arg* arg) {
  auto* a = argAs<ArgPelType>(arg, "ArgPelType", kFile, __LINE__);
  if (a == nullptr) return false;
  static constexpr std::uint16_t kIds[] = {322, 325, 323, 324};
  if (a->mPelletType < 4) mEffectID = kIds[a->mPelletType];
  return TSync::create(a);
}

bool Container::create(Arg* arg) {
  auto* a = argAs<ArgType>(arg, "ArgType", kFile, __LINE__);
  if (a == nullptr) return false;
  // Types 0 to 2 map to the consecutive ids 261 to 263; others keep the current id.
  if (a->mType < 3) mEffectID = static_cast<std::uint16_t>(261 + a->mType);
  return TSync::create(a);
}

bool ContainerAct::create(Arg* arg) {
  auto* a = argAs<ArgType>(arg, "ArgType", kFile, __LINE__);
  if (a == nullptr) return false;
  // Each type owns two neighbouring ids: type 1 gives 250 and 251, type 2 gives 252 and 253.
  if (a->mType < 3) setIds(248 + 2 * a->mType, 249 + 2 * a->mType);
  return TForever2::create(a);
}

// A level outside 0 to 2 leaves the rates as they are. Rows are the four emitters and columns the
// levels, so emitter 1 at level 2 gets 0.04.
void WarpZone::setRateLevel(int level, bool closed) {
  if (level < 0 || level > 2) return;
  static constexpr float kRates[4][3] = {
      {0.3f, 0.25f, 0.15f}, {0.06f, 0.05f, 0.04f}, {0.225f, 0.2f, 0.15f}, {0.1f, 0.08f, 0.06f}};
  for (int m = 0; m < 4; ++m) {
    QPAEmitter* e = mItems[m].mEmitter;
    if (e == nullptr) continue;
    // Closing the zone silences the third emitter alone; the others keep the rate for the level.
    e->mRate = (m == 2 && closed) ? 0.0f : kRates[m][level];
  }
}

}  // namespace efx
