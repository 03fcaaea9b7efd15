// File: efx/efxFusen.h
//
// The balloon enemy's effects: its death burst and its inhale on the
// blowing joint's matrix, its blow on the same matrix, and the blow's
// impact that follows a point on the floor and the enemy's facing.
// Game thread only.
#pragma once

#include "efx/efxBase.h"

namespace efx {

struct TFusenDead : TChaseMtx2 {
  explicit TFusenDead(const Matrix34* m = nullptr) : TChaseMtx2(m, 0x71, 0x72) {}
};
struct TFusenhAirhit : TChasePosYRot2 {
  TFusenhAirhit(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot2(p, r, 0x252, 0x253) {}
};
struct TFusenhAir : TChaseMtx3 {
  explicit TFusenhAir(const Matrix34* m = nullptr) : TChaseMtx3(m, 0x254, 0x255, 0x256) {}
};
// The Mar's blow and its impact.
struct TFusenAirhit : TChasePosYRot2 {
  TFusenAirhit(const Vector3f* p = nullptr, const float* r = nullptr) : TChasePosYRot2(p, r, 0x6C, 0x6D) {}
};
struct TFusenAir : TChaseMtx3 {
  explicit TFusenAir(const Matrix34* m = nullptr) : TChaseMtx3(m, 0x6E, 0x6F, 0x70) {}
};
struct TFusenSui : TChaseMtx {
  explicit TFusenSui(const Matrix34* m = nullptr) : TChaseMtx(m, 0x73) {}
};

}  // namespace efx
