// File: efx/efxQueen.h
//
// The Queen's Babies' effects: the slide out of the Queen that follows the
// Baby, and the splat where a crushed one was. Game thread only.
#pragma once

#include "efx/efxBase.h"

namespace efx {

struct TBabyBorn : TChasePos {
  explicit TBabyBorn(const Vector3f* p = nullptr) : TChasePos(p, 4) {}
};
struct TBabyBecha : TSimple1 {
  TBabyBecha() : TSimple1(3) {}
};

}  // namespace efx
