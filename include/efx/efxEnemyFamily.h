// File: efx/efxEnemyFamily.h
//
// Effects of particular enemy families: ids chosen at create (the
// butterfly's fall, the caterpillar's bite, the gas hazard's colours),
// rate levels of the fire and gas hazards, the tank's fire whose particles
// past a distance limit burst where they passed it, the electric hazard's
// bolt between its poles, the snake's appear and dive lives, and the
// scaled simple and chasing effects of the other families.
// Game thread only.
#pragma once

#include "efx/efxEnemyGeneral.h"
#include "efx/efxOneEmitter.h"

namespace efx {

struct ArgChou : Arg {
  ArgChou(const Vector3f& position, std::int32_t kind) : Arg(position), mKind(kind) {}
  const char* getName() override { return "ArgChou"; }
  std::int32_t mKind;
};

struct ArgImoEat : Arg {
  ArgImoEat(const Vector3f& position, std::int32_t kind) : Arg(position), mKind(kind) {}
  const char* getName() override { return "ArgImoEat"; }
  std::int32_t mKind;
};

struct ArgGasuHiba : Arg {
  ArgGasuHiba(const Vector3f& position, std::uint8_t alternative) : Arg(position), mAlternative(alternative) {}
  const char* getName() override { return "ArgGasuHiba"; }
  std::uint8_t mAlternative;
};

struct ArgDenkiHiba : Arg {
  ArgDenkiHiba(const Vector3f& position, const Vector3f& a, const Vector3f& b, std::int32_t colour)
      : Arg(position), mPosA(a), mPosB(b), mColourKind(colour) {}
  const char* getName() override { return "ArgDenkiHiba"; }
  Vector3f mPosA, mPosB;
  std::int32_t mColourKind;
};

// A persistent kind created from an "ArgScale" and scaled by it.
template <typename Kind>
class TScaledSync : public Kind {
 public:
  using Kind::Kind;
  bool create(Arg* arg) override {
    auto* a = argAs<ArgScale>(arg, "ArgScale", "efxEnemyFamily", __LINE__);
    if (a == nullptr || !Kind::create(a)) return false;
    setScale(this->mEmitter, a->mScale);
    return true;
  }
};

// A group created from an "ArgScale", its members scaled by it.
template <typename Group>
class TScaledGroup : public Group {
 public:
  using Group::Group;
  bool create(Arg* arg) override {
    auto* a = argAs<ArgScale>(arg, "ArgScale", "efxEnemyFamily", __LINE__);
    if (a == nullptr) return false;
    const bool ok = Group::create(a);
    for (auto& item : this->mItems) setScale(item.mEmitter, a->mScale);
    return ok;
  }
};

// Scaled by setGlobalScale while held.
template <typename Group>
class TGroupScale : public Group {
 public:
  using Group::Group;
  void setGlobalScale(float scale) {
    for (auto& item : this->mItems) setScale(item.mEmitter, scale);
  }
};
template <typename Kind>
class TOneScale : public Kind {
 public:
  using Kind::Kind;
  void setGlobalScale(float scale) { setScale(this->mEmitter, scale); }
};

struct TChibiHit : TScaledSimple<4> { TChibiHit() : TScaledSimple<4>(565, 566, 567, 568) {} };
struct TUmiFlick : TScaledSimple<3> { TUmiFlick() : TScaledSimple<3>(475, 476, 477) {} };
struct TUmiDeadmelt : TScaledSimple<1> { TUmiDeadmelt() : TScaledSimple<1>(469) {} };
struct TOtaPartsoff : TScaledSimple<1> { TOtaPartsoff() : TScaledSimple<1>(639) {} };
struct TPanApp : TScaledSimple<1> { TPanApp() : TScaledSimple<1>(622) {} };
struct TRuzozeHit : TScaledSimple<2> { TRuzozeHit() : TScaledSimple<2>(197, 198) {} };
struct TRuzozeDive : TScaledSimple<2> { TRuzozeDive() : TScaledSimple<2>(195, 196) {} };

class TUmiAttack : public TSimpleMtx1 {
 public:
  explicit TUmiAttack(const Matrix34* m = nullptr) : TSimpleMtx1(m, 467) {}
  bool create(Arg* arg) override;
};

struct TUmiHamon : TGroupScale<TChasePos2> {
  explicit TUmiHamon(const Vector3f* p = nullptr) : TGroupScale<TChasePos2>(p, 478, 479) {}
};
// The UmiMushi's glow on its weak point and eyes, by the captain's colour.
struct TUmiWeakRed : TChaseMtx2 {
  explicit TUmiWeakRed(const Matrix34* m = nullptr) : TChaseMtx2(m, 482, 483) {}
};
struct TUmiWeakBlue : TChaseMtx2 {
  explicit TUmiWeakBlue(const Matrix34* m = nullptr) : TChaseMtx2(m, 480, 481) {}
};
struct TUmiEyeRed : TChaseMtx2 {
  explicit TUmiEyeRed(const Matrix34* m = nullptr) : TChaseMtx2(m, 473, 474) {}
};
struct TUmiEyeBlue : TChaseMtx2 {
  explicit TUmiEyeBlue(const Matrix34* m = nullptr) : TChaseMtx2(m, 471, 472) {}
};
struct TUmiEat : TOneScale<TChaseMtx> {
  explicit TUmiEat(const Matrix34* m = nullptr) : TOneScale<TChaseMtx>(m, 470) {}
};
struct TUmiDeadawa : TOneScale<TChaseMtx> {
  explicit TUmiDeadawa(const Matrix34* m = nullptr) : TOneScale<TChaseMtx>(m, 468) {}
};
struct TQuriGlow : TOneScale<TChaseMtxT> {
  explicit TQuriGlow(const Matrix34* m = nullptr) : TOneScale<TChaseMtxT>(m, 419) {}
  // The glow's alpha and scale by its strength (0 to 1).
  void setStrength(float strength);
};
// The Qurione's fade-in and fade-out bursts and its knock-down.
struct TQuriApp : TChaseMtx {
  explicit TQuriApp(const Matrix34* m = nullptr) : TChaseMtx(m, 417) {}
};
struct TQuriDisap : TChaseMtx {
  explicit TQuriDisap(const Matrix34* m = nullptr) : TChaseMtx(m, 418) {}
};
struct TQuriHit : TSimple2 {
  TQuriHit() : TSimple2(0x1A4, 0x1A5) {}
};

struct TJgmAttack : TScaledGroup<TChasePos2> {
  explicit TJgmAttack(const Vector3f* p = nullptr) : TScaledGroup<TChasePos2>(p, 185, 186) {}
};
struct TJgmAttackW : TScaledGroup<TChasePosYRot3> {
  TJgmAttackW(const Vector3f* p = nullptr, const float* r = nullptr) : TScaledGroup<TChasePosYRot3>(p, r, 187, 188, 189) {}
};
struct TJgmBackW : TScaledGroup<TChasePosYRot2> {
  TJgmBackW(const Vector3f* p = nullptr, const float* r = nullptr) : TScaledGroup<TChasePosYRot2>(p, r, 191, 192) {}
};
struct TJgmBack : TScaledSync<TChasePos> {
  explicit TJgmBack(const Vector3f* p = nullptr) : TScaledSync<TChasePos>(p, 190) {}
};
struct TJgmBubble : TSimple1 {
  TJgmBubble() : TSimple1(193) {}
};
struct TImoSmoke : TScaledSync<TChasePos> {
  explicit TImoSmoke(const Vector3f* p = nullptr) : TScaledSync<TChasePos>(p, 184) {}
};
struct TPanHide : TScaledSync<TForever> {
  TPanHide() : TScaledSync<TForever>(623) {}
};
struct TPanSmoke : TScaledSync<TChasePos> {
  explicit TPanSmoke(const Vector3f* p = nullptr) : TScaledSync<TChasePos>(p, 624) {}
};
// The Wealthy's sparkle, on its body.
struct TOoganeKira : TChaseMtx {
  explicit TOoganeKira(const Matrix34* m = nullptr) : TChaseMtx(m, 602) {}
};
struct TBabaFly_ver01 : TScaledSync<TChasePos> {
  explicit TBabaFly_ver01(const Vector3f* p = nullptr) : TScaledSync<TChasePos>(p, 0) {}
};

// The butterfly's fall: kinds 0..2 set ids 23, 22, 21 and the id stays.
class TChouDown : public TChasePos {
 public:
  explicit TChouDown(const Vector3f* p = nullptr) : TChasePos(p, 690) {}
  bool create(Arg* arg) override;
};

class TImoEat : public TChaseMtx {
 public:
  explicit TImoEat(const Matrix34* m = nullptr) : TChaseMtx(m, 182) {}
  bool create(Arg* arg) override;
};

// Placed by the "imomushi" joint and scaled by 1.3.
class TUjinkoMtx2 : public TSimpleMtx2 {
 public:
  TUjinkoMtx2(const Matrix34* m, std::uint16_t a, std::uint16_t b) : TSimpleMtx2(m, a, b) {}
  bool create(Arg* arg) override;
};
struct TUjinkoAp_Imo : TUjinkoMtx2 {
  explicit TUjinkoAp_Imo(const Matrix34* m = nullptr) : TUjinkoMtx2(m, 462, 463) {}
};
struct TUjinkoHd_Imo : TUjinkoMtx2 {
  explicit TUjinkoHd_Imo(const Matrix34* m = nullptr) : TUjinkoMtx2(m, 465, 466) {}
};
// A Pom withering, at its position.
struct TPonDead : TSimple1 {
  TPonDead() : TSimple1(625) {}
};
// The Hana's missed bite, on its mouth joint.
struct THanaMiss : TSimpleMtx2 {
  explicit THanaMiss(const Matrix34* m = nullptr) : TSimpleMtx2(m, 600, 601) {}
};
// The egg bug's emergence and its burrowing, on its first joint.
struct TTamagoAp : TSimpleMtx2 {
  explicit TTamagoAp(const Matrix34* m = nullptr) : TSimpleMtx2(m, 575, 576) {}
};
struct TUjinkoHd : TSimpleMtx2 {
  explicit TUjinkoHd(const Matrix34* m = nullptr) : TSimpleMtx2(m, 465, 466) {}
};
// The burrowing worms' emergence on their head joint, their bite and the
// crunch of an eaten tuff at the mouth.
struct TUjinkoAp : TSimpleMtx2 {
  explicit TUjinkoAp(const Matrix34* m = nullptr) : TSimpleMtx2(m, 462, 463) {}
};
struct TUjinkoEat : TSimple1 { TUjinkoEat() : TSimple1(464) {} };
struct TUjinkoTfate : TSimple1 { TUjinkoTfate() : TSimple1(606) {} };

// The snake's appear and dive: each emitter's last frame is the kind's life.
class THebiAphd_base : public TSimple4 {
 public:
  explicit THebiAphd_base(std::int32_t life) : TSimple4(160, 161, 162, 163), mLife(life) {}
  bool create(Arg* arg) override;
  std::int32_t mLife;
};
struct THebiAphd_appear1 : THebiAphd_base { THebiAphd_appear1() : THebiAphd_base(40) {} };
struct THebiAphd_appear2_first : THebiAphd_base { THebiAphd_appear2_first() : THebiAphd_base(65) {} };
struct THebiAphd_appear2_late : THebiAphd_base { THebiAphd_appear2_late() : THebiAphd_base(35) {} };
struct THebiAphd_dive : THebiAphd_base { THebiAphd_dive() : THebiAphd_base(30) {} };
struct THebiAphd_kkabuto_appear : THebiAphd_base { THebiAphd_kkabuto_appear() : THebiAphd_base(30) {} };
struct THebiAphd_kkabuto_dive : THebiAphd_base { THebiAphd_kkabuto_dive() : THebiAphd_base(17) {} };

// The sleeping Vodizo's bubble on its "head" joint.
struct THanachoN : TChaseMtx {
  explicit THanachoN(const Matrix34* m = nullptr) : TChaseMtx(m, 139) {}
};
// The yellow Vodizo's fur falling off, on its "body" joint.
struct TKevodizoOff : TChaseMtx {
  explicit TKevodizoOff(const Matrix34* m = nullptr) : TChaseMtx(m, 660) {}
};

class TKevodizoTest : public TChaseMtx3 {
 public:
  explicit TKevodizoTest(const Matrix34* m = nullptr) : TChaseMtx3(m, 643, 644, 645) {}
  void setGlobalAlpha(std::uint8_t alpha);
  void setGlobalScale(const Vector3f& scale);
  void setLength(float length);
  void setBristle(float bristle);
  void setVibration(float vibration);
};

// setRateLevel: each member's rate by level 0..2 (level 3 keeps level 2's).
class TYakiBody : public TChaseMtx4 {
 public:
  explicit TYakiBody(const Matrix34* m = nullptr) : TChaseMtx4(m, 486, 487, 488, 489) {}
  void setRateLevel(int level);
};

// The FireVodizo's shake-off burst, smoke as it dies burning and steam
// as water puts it out, all on its body (its sleep bubble is the
// Vodizo's with the id 140).
struct TYakiFlick : TChaseMtx {
  explicit TYakiFlick(const Matrix34* m = nullptr) : TChaseMtx(m, 578) {}
};
struct TYakiDeadsmoke : TChaseMtx {
  explicit TYakiDeadsmoke(const Matrix34* m = nullptr) : TChaseMtx(m, 577) {}
};
struct TYakiSteam : TChaseMtx {
  explicit TYakiSteam(const Matrix34* m = nullptr) : TChaseMtx(m, 646) {}
};

class THibaFire : public TForever4 {
 public:
  THibaFire() : TForever4(171, 172, 173, 174) {}
  void setRateLevel(int level);
};

class TGasuHiba : public TForever2 {
 public:
  TGasuHiba() : TForever2(116, 117) {}
  bool create(Arg* arg) override;
  void setRateLevel(int level);
};

struct TNewkurageSui : TForever2 {
  TNewkurageSui() : TForever2(235, 236) {}
  void setGlobalTranslation(const Vector3f& position);
};
struct TKurageSui : TForever2 {
  TKurageSui() : TForever2(220, 221) {}
  void setGlobalTranslation(const Vector3f& position);
};
struct TNewkurageHire : TChaseMtx3 {
  explicit TNewkurageHire(const Matrix34* m = nullptr) : TChaseMtx3(m, 231, 232, 233) {}
  void setParticleLife(std::int16_t frames);
};
struct TKurageHire : TChaseMtx3 {
  explicit TKurageHire(const Matrix34* m = nullptr) : TChaseMtx3(m, 216, 217, 218) {}
  void setParticleLife(std::int16_t frames);
};
// The Kurage's eyes, body sparkle, dying trail, burst and flick.
struct TNewkurageEye : TChaseMtx {
  explicit TNewkurageEye(const Matrix34* m = nullptr) : TChaseMtx(m, 229) {}
};
struct TNewkurageKira : TChasePos {
  explicit TNewkurageKira(const Vector3f* position = nullptr) : TChasePos(position, 234) {}
};
struct TNewkurageDeadrun : TChaseMtxT {
  explicit TNewkurageDeadrun(const Matrix34* m = nullptr) : TChaseMtxT(m, 228) {}
};
struct TNewkurageBomb : TSimple2 {
  TNewkurageBomb() : TSimple2(226, 227) {}
};
struct TNewkurageFlick : TSimple1 {
  TNewkurageFlick() : TSimple1(230) {}
};
// The OniKurage's eyes, body sparkle, release puff, dying trail, burst
// and flick.
struct TKurageEye : TChaseMtx {
  explicit TKurageEye(const Matrix34* m = nullptr) : TChaseMtx(m, 213) {}
};
struct TKurageKira : TChasePos {
  explicit TKurageKira(const Vector3f* position = nullptr) : TChasePos(position, 219) {}
};
struct TKurageGepu : TChasePos {
  explicit TKurageGepu(const Vector3f* position = nullptr) : TChasePos(position, 215) {}
};
struct TKurageDeadrun : TChaseMtxT {
  explicit TKurageDeadrun(const Matrix34* m = nullptr) : TChaseMtxT(m, 212) {}
};
struct TKurageBomb : TSimple2 {
  TKurageBomb() : TSimple2(210, 211) {}
};
struct TKurageFlick : TSimple1 {
  TKurageFlick() : TSimple1(214) {}
};
// The Damagumo's feet, smoke, leg fragments and death bursts.
struct TDamaFoot : TChasePos2 {
  explicit TDamaFoot(const Vector3f* p = nullptr) : TChasePos2(p, 36, 37) {}
};
struct TDamaFootw : TChasePos {
  explicit TDamaFootw(const Vector3f* p = nullptr) : TChasePos(p, 35) {}
};
struct TDamaSmoke : TChasePos {
  explicit TDamaSmoke(const Vector3f* p = nullptr) : TChasePos(p, 39) {}
};
struct TDamaHahen : TChasePosPos {
  TDamaHahen() : TChasePosPos(nullptr, nullptr, 38) {}
};
struct TDamaDeadElecA : TChasePosPos {
  TDamaDeadElecA() : TChasePosPos(nullptr, nullptr, 29) {}
};
struct TDamaDeadElecB : TChasePos {
  explicit TDamaDeadElecB(const Vector3f* p = nullptr) : TChasePos(p, 30) {}
};
struct TDamaDeadHahenA : TChasePosPos {
  TDamaDeadHahenA() : TChasePosPos(nullptr, nullptr, 31) {}
};
struct TDamaDeadHahenB : TChasePosPos {
  TDamaDeadHahenB() : TChasePosPos(nullptr, nullptr, 32) {}
};
struct TDamaDeadHahenC1 : TChaseMtx {
  explicit TDamaDeadHahenC1(const Matrix34* m = nullptr) : TChaseMtx(m, 33) {}
};
struct TDamaDeadHahenC2 : TChaseMtx {
  explicit TDamaDeadHahenC2(const Matrix34* m = nullptr) : TChaseMtx(m, 34) {}
};
struct TDamaDeadBomb : TSimple1 {
  TDamaDeadBomb() : TSimple1(28) {}
};
struct TDamaWalk : TSimple2 {
  TDamaWalk() : TSimple2(43, 44) {}
};
struct TDamaWalkw : TSimple3 {
  TDamaWalkw() : TSimple3(40, 41, 42) {}
};
// The SnakeWhole's dying body and the wings bursting from its mouth.
// The SnakeCrow's spin, its wait around the body, its dying effect and
// the wing burst at its mouth.
struct THebiRot : TForever {
  THebiRot() : TForever(169) {}
};
struct THebiWait : TForever {
  THebiWait() : TForever(170) {}
};
struct THebiDead : TChaseMtxT4 {
  explicit THebiDead(const Matrix34* m = nullptr) : TChaseMtxT4(m, 164, 165, 166, 167) {}
};
struct THebiDeadHane_ver01 : TSimple1 {
  THebiDeadHane_ver01() : TSimple1(168) {}
};
struct TCphebiDead : TChaseMtx4 {
  explicit TCphebiDead(const Matrix34* m = nullptr) : TChaseMtx4(m, 498, 499, 500, 501) {}
};
struct TCphebiDeadHane : TSimple1 {
  TCphebiDeadHane() : TSimple1(502) {}
};

class TBabaHe : public TSimple2 {
 public:
  TBabaHe() : TSimple2(1, 2) {}
  bool create(Arg* arg) override;
};

// Fire particles farther from the emitter than the limit are deleted and
// their positions queued in the hit burst.
class TParticleCallBack_TankFire : public QPAParticleCallBack {
 public:
  ~TParticleCallBack_TankFire() override;
  void calc(QPAEmitter* emitter, QPAParticle* particle) override;
  float mLimit = 1000.0f;
  TOneEmitterSimple* mHit = nullptr;
};

struct TTankFireHit : TOneEmitterSimple {
  TTankFireHit() : TOneEmitterSimple(435, mHits, 10) {}
  Vector3f mHits[10];
};
struct TTankWatHit : TOneEmitterSimple {
  TTankWatHit() : TOneEmitterSimple(442, mHits, 10) {}
  Vector3f mHits[10];
};

class TTankFireABC : public TChaseMtx3 {
 public:
  explicit TTankFireABC(const Matrix34* m = nullptr) : TChaseMtx3(m, 432, 433, 434) {}
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  TParticleCallBack_TankFire mCallBack;
  TTankFireHit mHit;
};

class TTankFireIND : public TChaseMtx {
 public:
  explicit TTankFireIND(const Matrix34* m = nullptr) : TChaseMtx(m, 436) {}
  bool create(Arg* arg) override;
  void fade() override;
  TParticleCallBack_TankFire mCallBack;
};

// The fire jet's embers after the breath.
struct TTankFireYodare : TChaseMtx {
  explicit TTankFireYodare(const Matrix34* m = nullptr) : TChaseMtx(m, 437) {}
};

class TTankFire : public TBase {
 public:
  explicit TTankFire(const Matrix34* m = nullptr) : mABC(m), mIND(m) {}
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  TTankFireABC mABC;
  TTankFireIND mIND;
};

class TTankWat : public TChaseMtx4 {
 public:
  explicit TTankWat(const Matrix34* m = nullptr) : TChaseMtx4(m, 438, 439, 440, 441) {}
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  TParticleCallBack_TankFire mCallBack;
  TTankWatHit mHit;
};

// The water jet's drool after the breath.
struct TTankWatYodare : TChaseMtx {
  explicit TTankWatYodare(const Matrix34* m = nullptr) : TChaseMtx(m, 443) {}
};

// A bolt between two points: local z (A) or y (B) scale = distance / 120.
class TDnkmsThunder : public TSync {
 public:
  TDnkmsThunder(std::uint16_t id, int axis) : TSync(id), mAxis(axis) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Vector3f* mPosA = nullptr;
  const Vector3f* mPosB = nullptr;
  int mAxis;
};
struct TDnkmsThunderA : TDnkmsThunder { TDnkmsThunderA() : TDnkmsThunder(53, 2) {} };
struct TDnkmsThunderB : TDnkmsThunder { TDnkmsThunderB() : TDnkmsThunder(54, 1) {} };

// The electric beetle's glows, following a position.
struct TDnkmsHoudenA : TChasePos {
  explicit TDnkmsHoudenA(const Vector3f* p = nullptr) : TChasePos(p, 51) {}
};
struct TDnkmsHoudenB : TChasePos {
  explicit TDnkmsHoudenB(const Vector3f* p = nullptr) : TChasePos(p, 52) {}
};

class TDenkiHiba : public TForever3 {
 public:
  TDenkiHiba() : TForever3(45, 46, 47) {}
  bool create(Arg* arg) override;
};
struct TDenkiPole : TForever2 { TDenkiPole() : TForever2(48, 49) {} };
struct TDenkipoleSign : TForever { TDenkipoleSign() : TForever(50) {} };

class TDenkiHibaMgr : public TBase {
 public:
  bool create(Arg* arg) override;
  bool createBolt(std::int32_t colourKind = 0);
  void forceKill() override;
  void fade() override;
  void setRateLevel(int level);

  TDenkiHiba mHiba;
  TDenkiPole mPole1, mPole2;
  TDenkipoleSign mSign1, mSign2;
  Vector3f mPosA{0.0f, 0.0f, 0.0f};
  Vector3f mPosB{0.0f, 0.0f, 0.0f};
};

// The egg breaking open.
struct TEggdown : TSimple1 { TEggdown() : TSimple1(73) {} };

// The rock's fall trail and its rolling dust, following its position; its
// splash while it rolls in water, at the surface above it (the rock
// keeps the point, the surface height and whether the splash runs); its
// break.
struct TRockRun : TChasePos {
  explicit TRockRun(const Vector3f* p = nullptr) : TChasePos(p, 426) {}
};
struct TRockGrRun : TChasePos {
  explicit TRockGrRun(const Vector3f* p = nullptr) : TChasePos(p, 425) {}
};
class TRockWRun : public TChasePos3 {
 public:
  TRockWRun() : TChasePos3(&mPoint, 654, 655, 656) {}
  TRockWRun(const TRockWRun&) = delete;
  TRockWRun& operator=(const TRockWRun&) = delete;
  Vector3f mPoint{0.0f, 0.0f, 0.0f};
  float mWaterHeight = 0.0f;
  bool mActive = false;
};
struct TRockDead : TSimple3 { TRockDead() : TSimple3(0x1A6, 0x1A7, 0x1A8) {} };

// The frog's drip while it leaps, following its position; its splash on
// landing in water and its dust on landing on the ground.
struct TFrogPota : TChasePos {
  explicit TFrogPota(const Vector3f* p = nullptr) : TChasePos(p, 98) {}
};
struct TFrogDive : TSimple4 { TFrogDive() : TSimple4(0x5C, 0x5D, 0x5E, 0x5F) {} };
struct TFrogLanddrop : TSimple2 { TFrogLanddrop() : TSimple2(0x60, 0x61) {} };

// The fluff a swaying fluff plant blows.
struct TWatage : TSimple1 { TWatage() : TSimple1(484) {} };

// The bomb rock's fuse light on its "core1" joint, and its explosion: the
// first four emitters, then (when they were made) the other four. The
// explosion lives as long as its particles: nothing kills or fades it.
struct TBombrockLight : TChaseMtx { explicit TBombrockLight(const Matrix34* m = nullptr) : TChaseMtx(m, 608) {} };
struct TBombrockABCD : TSimple4 { TBombrockABCD() : TSimple4(8, 9, 10, 11) {} };
struct TBombrockEFGH : TSimple4 { TBombrockEFGH() : TSimple4(12, 13, 14, 15) {} };
class TBombrock : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}

  TBombrockABCD mABCD;
  TBombrockEFGH mEFGH;
};

}  // namespace efx
