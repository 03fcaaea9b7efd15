// File: efx/efxBigTreasure.h
//
// The BigTreasure boss's own effects: its feet, its coming out of the
// ground, its treasures' smoke, its change when the last element treasure
// is lost, its death, the glow at its home, and the four element attacks'
// fire, gas streams, water bombs and electric balls with their chain.
// Game thread only.
#pragma once

#include "efx/efxBase.h"
#include "efx/efxEnemyBoss.h"

namespace efx {

// Leg segments are stretched over a base length of 100.
constexpr float kOootaLegLength = 100.0f;

struct TOootaFoot : TChasePos2 {
  explicit TOootaFoot(const Vector3f* p = nullptr) : TChasePos2(p, 273, 274) {}
};
struct TOootaStartBody : TChaseMtx {
  explicit TOootaStartBody(const Matrix34* m = nullptr) : TChaseMtx(m, 617) {}
};
struct TOootaStartOta : TChaseMtxT {
  explicit TOootaStartOta(const Matrix34* m = nullptr) : TChaseMtxT(m, 619) {}
};
struct TOootaStartLeg : TChasePosPosLocalYScale {
  TOootaStartLeg() : TChasePosPosLocalYScale(nullptr, nullptr, kOootaLegLength, 618) {}
};
struct TOootaDeadLeg : TChasePosPosLocalYScale3 {
  TOootaDeadLeg() : TChasePosPosLocalYScale3(nullptr, nullptr, kOootaLegLength, 614, 615, 638) {}
};
struct TOootaDeadBody : TChaseMtx3 {
  explicit TOootaDeadBody(const Matrix34* m = nullptr) : TChaseMtx3(m, 612, 613, 637) {}
};
struct TOootaDeadAwa : TChaseMtx {
  explicit TOootaDeadAwa(const Matrix34* m = nullptr) : TChaseMtx(m, 611) {}
};
struct TOootaChangeLeg : TChasePosPosLocalYScale {
  TOootaChangeLeg() : TChasePosPosLocalYScale(nullptr, nullptr, kOootaLegLength, 632) {}
};
struct TOootaChangeBody : TChaseMtx {
  explicit TOootaChangeBody(const Matrix34* m = nullptr) : TChaseMtx(m, 631) {}
};
struct TOootaParticle : TChasePos {
  explicit TOootaParticle(const Vector3f* p = nullptr) : TChasePos(p, 640) {}
};
struct TOootaWalk : TSimple2 {
  TOootaWalk() : TSimple2(277, 278) {}
};
struct TOootaPartsoff : TSimple1 {
  TOootaPartsoff() : TSimple1(616) {}
};
struct TOootaStartSmoke : TSimple1 {
  TOootaStartSmoke() : TSimple1(620) {}
};
struct TOootaBombBody : TSimple1 {
  TOootaBombBody() : TSimple1(609) {}
};

// The attacks.
struct TOootaGas : TChasePosYRot2 {
  TOootaGas(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot2(p, r, 275, 276) {}
};
struct TOootaWbomb : TChasePos4 {
  explicit TOootaWbomb(const Vector3f* p = nullptr) : TChasePos4(p, 279, 280, 281, 282) {}
};
struct TOootaWbShot : TSimpleMtx2 {
  explicit TOootaWbShot(const Matrix34* m = nullptr) : TSimpleMtx2(m, 287, 288) {}
};
struct TOootaWbHit : TSimple4 {
  TOootaWbHit() : TSimple4(283, 284, 285, 286) {}
};
struct TOootaElec : TChasePosPosLocalZScale3 {
  TOootaElec() : TChasePosPosLocalZScale3(nullptr, nullptr, 300.0f, 264, 265, 266) {}
};
struct TOootaElecparts : TChasePos {
  explicit TOootaElecparts(const Vector3f* p = nullptr) : TChasePos(p, 584) {}
};
struct TOootaPhouden : TChasePos2 {
  explicit TOootaPhouden(const Vector3f* p = nullptr) : TChasePos2(p, 586, 587) {}
};
struct TOootaElecLeg : TChasePosPosLocalYScale {
  TOootaElecLeg() : TChasePosPosLocalYScale(nullptr, nullptr, kOootaLegLength, 267) {}
};
struct TOootaElecAttack1 : TChasePos {
  explicit TOootaElecAttack1(const Vector3f* p = nullptr) : TChasePos(p, 591) {}
};
struct TOootaElecAttack2 : TChasePos2 {
  explicit TOootaElecAttack2(const Vector3f* p = nullptr) : TChasePos2(p, 592, 593) {}
};
struct TOootaPdead : TSimple1 {
  TOootaPdead() : TSimple1(585) {}
};

}  // namespace efx
