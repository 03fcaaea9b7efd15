// File: efx/efxQueen.h
//
// The effects of the Queen and her Babies: a Baby's slide out of the
// Queen that follows it and the splat where a crushed one was; the
// Queen's twelve. Game thread only.
#pragma once

#include "efx/efxBase.h"

namespace efx {

struct TBabyBorn : TChasePos {
  explicit TBabyBorn(const Vector3f* p = nullptr) : TChasePos(p, 4) {}
};
struct TBabyBecha : TSimple1 {
  TBabyBecha() : TSimple1(3) {}
};


// The Queen's: the lay at "body_end", the rolls and crashes at its
// position and facing, its hurt and shake-off, its death at "body5", its
// waking and its nose's bubble at "head".
struct TQueenLay : TChaseMtx {
  explicit TQueenLay(const Matrix34* m = nullptr) : TChaseMtx(m, 407) {}
};
struct TQueenRollCR : TChasePosYRot3 {
  TQueenRollCR(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot3(p, r, 411, 413, 415) {}
};
struct TQueenRollCL : TChasePosYRot3 {
  TQueenRollCL(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot3(p, r, 410, 412, 414) {}
};
struct TQueenRoll : TChasePosYRot2 {
  TQueenRoll(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot2(p, r, 408, 409) {}
};
struct TQueenCrashR : TChasePosYRot {
  TQueenCrashR(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 397) {}
};
struct TQueenCrashL : TChasePosYRot {
  TQueenCrashL(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 396) {}
};
struct TQueenCrashRock : TChasePosYRot {
  TQueenCrashRock(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 398) {}
};
struct TQueenDamage : TChasePosYRot {
  TQueenDamage(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 399) {}
};
struct TQueenFlick : TChasePosYRot2 {
  TQueenFlick(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot2(p, r, 404, 405) {}
};
struct TQueenDead : TChaseMtx4 {
  explicit TQueenDead(const Matrix34* m = nullptr) : TChaseMtx4(m, 400, 401, 402, 403) {}
};
struct TQueenWakeup : TChasePosYRot {
  TQueenWakeup(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot(p, r, 416) {}
};
struct TQueenHanacho : TChaseMtx {
  explicit TQueenHanacho(const Matrix34* m = nullptr) : TChaseMtx(m, 406) {}
};

}  // namespace efx
