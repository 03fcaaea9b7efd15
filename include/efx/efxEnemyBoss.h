// File: efx/efxEnemyBoss.h
//
// The large enemies' effects (DangoMushi, BlackMan, BigTreasure,
// KingVodizo, Houdai, BigFoot): emitters oriented from a direction, an
// angle or two points, and KingVodizo's drool, whose drops that land leave
// ground bursts at floor height and splashes at the water surface.
// Game thread only.
#pragma once

#include "efx/efxEnemyGeneral.h"
#include "efx/efxOneEmitter.h"

namespace efx {

// The create overrides take a plain Arg pointer. TScaledSync in efxEnemyFamily.h shows how one is
// turned back into its real type: argAs is given the expected type together with its name as a
// string, and a null result makes create return false. The string from getName therefore has to
// change together with the struct's name and the strings at the points of use. The vectors are
// held by value, so an argument can be built from temporaries.
struct ArgDir : Arg {
  ArgDir(const Vector3f& position, const Vector3f& direction) : Arg(position), mDirection(direction) {}
  const char* getName() override { return "ArgDir"; }
  Vector3f mDirection;
};

struct ArgRotYScale : Arg {
  ArgRotYScale(const Vector3f& position, float angle, float scale) : Arg(position), mAngle(angle), mScale(scale) {}
  const char* getName() override { return "ArgRotYScale"; }
  float mAngle, mScale;
};

struct ArgPosPos : Arg {
  ArgPosPos(const Vector3f& position, const Vector3f& a, const Vector3f& b) : Arg(position), mPosA(a), mPosB(b) {}
  const char* getName() override { return "ArgPosPos"; }
  Vector3f mPosA, mPosB;
};

// The initialiser list fixes the byte order as r, g, b, a, the same order setGlobalPrmColor packs
// for setPrmColorAlpha.
struct ArgPrmColor : Arg {
  ArgPrmColor(const Vector3f& position, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
      : Arg(position), mColor{r, g, b, a} {}
  const char* getName() override { return "ArgPrmColor"; }
  std::uint8_t mColor[4];
};

struct ArgKchYodare : Arg {
  ArgKchYodare(const Vector3f& position, float waterHeight) : Arg(position), mWaterHeight(waterHeight) {}
  const char* getName() override { return "ArgKchYodare"; }
  float mWaterHeight;
};

// x = (d.z, 0, -d.x), y up, z = d (d normalised when not zero).
void makeDirMatrix(Matrix34& out, const Vector3f& direction);
// y = d, z = (1, 0, 0) x d, x = d x z, translation p.
void makeUpDirMatrix(Matrix34& out, const Vector3f& direction, const Vector3f& position);
// Rotation only (the emitter's translation stays).
void setRotation(QPAEmitter* emitter, const Matrix34& matrix);
// An array parameter is really a pointer, so the 4 is not checked by the compiler: the caller must
// supply four readable bytes.
void setPrmColorAlpha(QPAEmitter* emitter, const std::uint8_t colour[4]);
// The wrappers below pass mEmitter on as it stands, with no null test at the call.
void setParticleScale(QPAEmitter* emitter, float scale);

// The DangoMushi's claw hitting a wall, its claw trail and its rolling
// dust, its death, its hurt and its flight out of the ground.
struct TDangoWallBreak : TChaseMtx {
  // Being explicit, the constructor cannot silently turn a bare matrix pointer into an effect. The
  // other constructors here that take a single pointer follow suit.
  explicit TDangoWallBreak(const Matrix34* m = nullptr) : TChaseMtx(m, 685) {}
};
struct TDangoAttack2 : TChaseMtx {
  explicit TDangoAttack2(const Matrix34* m = nullptr) : TChaseMtx(m, 674) {}
};
// The number at the end of a base's name is the number of ids it is given: two here, three for
// TSimple3, six for TChaseMtx6. Adding or dropping an id means changing the base as well.
struct TDangoRun : TChasePos2 {
  explicit TDangoRun(const Vector3f* p = nullptr) : TChasePos2(p, 681, 682) {}
};
struct TDangoDeadSmoke : TSimpleMtx1 {
  explicit TDangoDeadSmoke(const Matrix34* m = nullptr) : TSimpleMtx1(m, 680) {}
};
struct TDangoDead : TSimpleMtx2 {
  explicit TDangoDead(const Matrix34* m = nullptr) : TSimpleMtx2(m, 678, 679) {}
};
struct TDangoDamage : TSimpleMtx1 {
  explicit TDangoDamage(const Matrix34* m = nullptr) : TSimpleMtx1(m, 677) {}
};
struct TDangoFly : TSimple3 {
  TDangoFly() : TSimple3(689, 690, 691) {}
};

class TDangoCrash : public TSimple2 {
 public:
  TDangoCrash() : TSimple2(675, 676) {}
  bool create(Arg* arg) override;
};

class TDangoTurn : public TSimple2 {
 public:
  TDangoTurn() : TSimple2(683, 684) {}
  bool create(Arg* arg) override;
};

// Adds a colour setter to any kind that has a single mEmitter; a group that keeps its emitters in
// mItems does not fit. The inherited constructors let TKageMove pass (p, r, 665) straight through
// to TChasePosYRot.
template <typename Kind>
class TPrmColored : public Kind {
 public:
  using Kind::Kind;
  // Acts on the emitter held at the moment of the call. No copy of the colour is kept, so nothing
  // here applies it again to an emitter created later.
  void setGlobalPrmColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t c[4] = {r, g, b, a};
    // The base depends on Kind, so the name needs this-> to be looked up in it.
    setPrmColorAlpha(this->mEmitter, c);
  }
};
struct TKageMove : TPrmColored<TChasePosYRot> {
  TKageMove(const Vector3f* p = nullptr, const float* r = nullptr) : TPrmColored<TChasePosYRot>(p, r, 665) {}
};
struct TKageRun : TPrmColored<TChasePosYRot> {
  TKageRun(const Vector3f* p = nullptr, const float* r = nullptr) : TPrmColored<TChasePosYRot>(p, r, 668) {}
};
struct TKageDead1 : TPrmColored<TChaseMtx> {
  explicit TKageDead1(const Matrix34* m = nullptr) : TPrmColored<TChaseMtx>(m, 663) {}
};

class TKageDead2 : public TSimple1 {
 public:
  TKageDead2() : TSimple1(664) {}
  bool create(Arg* arg) override;
};

// The tyre's and the BlackMan's own effects.
struct TKageTyresmoke : TChasePosYRot {
  TKageTyresmoke(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 672) {}
};
struct TKageTyreup : TChasePosYRot {
  TKageTyreup(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 673) {}
};
struct TKageRecov : TSimple2 {
  TKageRecov() : TSimple2(666, 667) {}
};
struct TKageTyredead : TSimple3 {
  TKageTyredead() : TSimple3(669, 670, 671) {}
};
struct TKageFlick : TChasePos {
  explicit TKageFlick(const Vector3f* p = nullptr) : TChasePos(p, 686) {}
};
struct TKageBend1 : TSimpleMtx2 {
  explicit TKageBend1(const Matrix34* m = nullptr) : TSimpleMtx2(m, 661, 662) {}
};

// Stretched between the argument's two points (base length 100).
template <int N>
class TPosPosStretch : public TSimpleN<N> {
 public:
  // N and the id list are written separately and have to agree: THdamaDeadHahen2 names N as 2 and
  // passes 510 and 511.
  template <typename... Ids>
  explicit TPosPosStretch(Ids... ids) : TSimpleN<N>(ids...) {}
  // Only declared in this header, so a kind with a new N links only if create is instantiated for
  // that N where its body is defined. The kinds below use 1 and 2.
  bool create(Arg* arg) override;
};
struct TOootaBombLeg : TPosPosStretch<1> { TOootaBombLeg() : TPosPosStretch<1>(610) {} };
struct THdamaDeadHahen1 : TPosPosStretch<1> { THdamaDeadHahen1() : TPosPosStretch<1>(509) {} };
struct THdamaDeadHahen2 : TPosPosStretch<2> { THdamaDeadHahen2() : TPosPosStretch<2>(510, 511) {} };

class TOootaFire : public TChaseMtx6 {
 public:
  // The ids are not one run: 599 stands fifth, between 271 and 272, so the list cannot be rebuilt
  // from a first id and a count.
  explicit TOootaFire(const Matrix34* m = nullptr) : TChaseMtx6(m, 268, 269, 270, 271, 599, 272) {}
  bool create(Arg* arg) override;
};

// Set from the argument's y rotation and scaled by its scale.
template <int N>
class TRotYScaled : public TSimpleN<N> {
 public:
  template <typename... Ids>
  explicit TRotYScaled(Ids... ids) : TSimpleN<N>(ids...) {}
  // As with TPosPosStretch, a new N needs its own instantiation of create; the kinds below use 2,
  // 3 and 5.
  bool create(Arg* arg) override;
};
struct TKchFlickSand : TRotYScaled<2> { TKchFlickSand() : TRotYScaled<2>(552, 553) {} };
struct TKchApSand : TRotYScaled<3> { TKchApSand() : TRotYScaled<3>(526, 527, 528) {} };
struct TKchApWat : TRotYScaled<5> { TKchApWat() : TRotYScaled<5>(529, 530, 531, 532, 533) {} };

class TKchDamage : public TSimpleMtx4 {
 public:
  explicit TKchDamage(const Matrix34* m = nullptr) : TSimpleMtx4(m, 538, 539, 540, 541) {}
  bool create(Arg* arg) override;
};
struct TKchDownsmoke : TScaledSimple<1> { TKchDownsmoke() : TScaledSimple<1>(551) {} };

// The base is constructed before mHits, so its constructor may keep the array's address but must
// not read or write through it. The 10 passed here is the array's length, and the two must change
// together or the base is told the wrong capacity.
struct TKchYodareHitGr : TOneEmitterSimple {
  TKchYodareHitGr() : TOneEmitterSimple(556, mHits, 10) {}
  Vector3f mHits[10];
};
struct TKchYodareHitWat : TOneEmitterSimple {
  TKchYodareHitWat() : TOneEmitterSimple(557, mHits, 10) {}
  Vector3f mHits[10];
};

// Declared ahead because the two classes refer to each other: the callback points to its owner,
// and the owner holds the callback by value, which needs the callback's full definition first.
class TKchYodareBaseChaseMtx;

class TParticleCallBack_KchYodare : public QPAParticleCallBack {
 public:
  // Runs while the owner is still being constructed, so it may store the pointer but must not use
  // the object behind it.
  explicit TParticleCallBack_KchYodare(TKchYodareBaseChaseMtx* owner) : mOwner(owner) {}
  ~TParticleCallBack_KchYodare() override;
  void calc(QPAEmitter* emitter, QPAParticle* particle) override;
  // The callback has no water height or hit emitters of its own; this pointer is its way to the
  // owner's mWaterHeight, mHitGr and mHitWat.
  TKchYodareBaseChaseMtx* mOwner;
};

// Combines the drool's emitter with the callback for its drops and two further emitters for their
// hits. The invariant is that mCallBack.mOwner points to the enclosing object, so build it where
// it will stay: a memberwise copy would still carry the source's address.
class TKchYodareBaseChaseMtx : public TChaseMtx {
 public:
  TKchYodareBaseChaseMtx(const Matrix34* m, std::uint16_t id) : TChaseMtx(m, id), mCallBack(this) {}
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  // Reaches the drool's own emitter only; the scale is not passed on to mHitGr or mHitWat.
  void setGlobalParticleScale(float scale) { setParticleScale(mEmitter, scale); }

  TParticleCallBack_KchYodare mCallBack;
  TKchYodareHitGr mHitGr;
  TKchYodareHitWat mHitWat;
  // Reads 0 until a height is stored; ArgKchYodare is the argument that carries one.
  float mWaterHeight = 0.0f;
};
// This kind and the next two differ only in the id they pass, so a change in the base class
// affects all three.
struct TKchYodare : TKchYodareBaseChaseMtx {
  explicit TKchYodare(const Matrix34* m = nullptr) : TKchYodareBaseChaseMtx(m, 555) {}
};
struct TKchAttackYodare : TKchYodareBaseChaseMtx {
  explicit TKchAttackYodare(const Matrix34* m = nullptr) : TKchYodareBaseChaseMtx(m, 534) {}
};
struct TKchDeadYodare : TKchYodareBaseChaseMtx {
  explicit TKchDeadYodare(const Matrix34* m = nullptr) : TKchYodareBaseChaseMtx(m, 544) {}
};

// A particle scale for every member holding an emitter.
template <typename Group>
class TParticleScaled : public Group {
 public:
  using Group::Group;
  // Visits the group's members as they are now, three for TKchDiveSand, and stores nothing.
  // TScaledGroup differs: it applies setScale to its members inside create.
  void setGlobalParticleScale(float scale) {
    for (auto& item : this->mItems) setParticleScale(item.mEmitter, scale);
  }
};
// The counterpart for a base with one mEmitter instead of mItems: TChaseMtxT is wrapped by this
// one, TChaseMtx2 by TParticleScaled.
template <typename Kind>
class TParticleScaledOne : public Kind {
 public:
  using Kind::Kind;
  void setGlobalParticleScale(float scale) { setParticleScale(this->mEmitter, scale); }
};
struct TKchDiveSand : TParticleScaled<TChasePosYRot3> {
  TKchDiveSand(const Vector3f* p = nullptr, const float* r = nullptr)
      : TParticleScaled<TChasePosYRot3>(p, r, 545, 546, 547) {}
};
struct TKchDiveWat : TParticleScaled<TChasePosYRot3> {
  TKchDiveWat(const Vector3f* p = nullptr, const float* r = nullptr)
      : TParticleScaled<TChasePosYRot3>(p, r, 548, 549, 550) {}
};
struct TKchCryAB : TParticleScaled<TChasePos2> {
  explicit TKchCryAB(const Vector3f* p = nullptr) : TParticleScaled<TChasePos2>(p, 535, 536) {}
};
struct TKchDeadHana : TParticleScaled<TChaseMtx2> {
  explicit TKchDeadHana(const Matrix34* m = nullptr) : TParticleScaled<TChaseMtx2>(m, 542, 543) {}
};
struct TKchCryInd : TParticleScaledOne<TChaseMtxT> {
  explicit TKchCryInd(const Matrix34* m = nullptr) : TParticleScaledOne<TChaseMtxT>(m, 537) {}
};
struct TKchSmokeHana : TParticleScaledOne<TChaseMtx> {
  explicit TKchSmokeHana(const Matrix34* m = nullptr) : TParticleScaledOne<TChaseMtx>(m, 554) {}
};
// The BigFoot's feet, steps, leg fragments and death fragments.
struct TOdamaFoot : TChasePos2 {
  // Id 37 is also the second id of TDamaFoot in efxEnemyFamily.h, so altering that effect's data
  // alters both feet.
  explicit TOdamaFoot(const Vector3f* p = nullptr) : TChasePos2(p, 241, 37) {}
};
struct TOdamaWalk : TSimple2 {
  TOdamaWalk() : TSimple2(245, 246) {}
};
// Both end points start null and the constructor offers no way to pass them, so the owner has to
// set them afterwards. The two DeadHahen kinds below that use TChasePosPos work alike.
struct TOdamaHahen : TChasePosPos {
  TOdamaHahen() : TChasePosPos(nullptr, nullptr, 244) {}
};
struct TOdamaDeadHahenA : TChasePosPos {
  TOdamaDeadHahenA() : TChasePosPos(nullptr, nullptr, 237) {}
};
struct TOdamaDeadHahenB : TChasePosPos {
  TOdamaDeadHahenB() : TChasePosPos(nullptr, nullptr, 238) {}
};
struct TOdamaDeadHahenC1 : TChaseMtx {
  explicit TOdamaDeadHahenC1(const Matrix34* m = nullptr) : TChaseMtx(m, 239) {}
};
struct TOdamaDeadHahenC2 : TChaseMtx {
  explicit TOdamaDeadHahenC2(const Matrix34* m = nullptr) : TChaseMtx(m, 240) {}
};
struct TOdamaFur1 : TParticleScaledOne<TChaseMtx> {
  explicit TOdamaFur1(const Matrix34* m = nullptr) : TParticleScaledOne<TChaseMtx>(m, 242) {}
};
struct TOdamaFur2 : TParticleScaledOne<TChaseMtx> {
  explicit TOdamaFur2(const Matrix34* m = nullptr) : TParticleScaledOne<TChaseMtx>(m, 243) {}
};

class THdamaShell : public TChasePos {
 public:
  explicit THdamaShell(const Vector3f* p = nullptr) : TChasePos(p, 155) {}
  bool create(Arg* arg) override;
};

// Id 156 appears here alone and again as the last id of THdamaHit1 and THdamaHit2, but not in
// THdamaHit3, so a change to that effect shows in three places.
struct THdamaShootA : TSimple1 { THdamaShootA() : TSimple1(156) {} };
// The shell's bursts: on the floor, on a floor of map attribute 6, in
// water; the muzzle flash on the barrel.
struct THdamaHit1 : TSimple5 { THdamaHit1() : TSimple5(141, 142, 143, 144, 156) {} };
struct THdamaHit2 : TSimple4 { THdamaHit2() : TSimple4(148, 149, 150, 156) {} };
struct THdamaHit3 : TSimple4 { THdamaHit3() : TSimple4(151, 152, 153, 154) {} };
struct THdamaShoot : TSimpleMtx3 {
  explicit THdamaShoot(const Matrix34* m = nullptr) : TSimpleMtx3(m, 157, 158, 583) {}
};

class THdamaHit2W : public TSimple3 {
 public:
  THdamaHit2W() : TSimple3(145, 146, 147) {}
  bool create(Arg* arg) override;
};

class THdamaSight : public TForever {
 public:
  THdamaSight() : TForever(159) {}
  // The base is given an id but no position or matrix pointer, and the class adds no field to
  // remember these values, so a sight that moves needs a fresh call for each new position or
  // direction.
  void setPosDir(const Vector3f& position, const Vector3f& direction);
};

}  // namespace efx
