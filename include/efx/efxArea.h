// File: efx/efxArea.h
//
// The ambient particles of the above-ground areas: the tutorial's snow,
// the forest's blossom and the last area's autumn leaves. Each keeps one
// emitter on the point it is given (the steered captain's position), which
// must be set before it is created. Game thread only.
#pragma once

#include "efx/efxBase.h"

namespace efx {

struct TTutorialSnow : TChasePos { explicit TTutorialSnow(const Vector3f* p = nullptr) : TChasePos(p, 626) {} };
struct TForestSakura : TChasePos { explicit TForestSakura(const Vector3f* p = nullptr) : TChasePos(p, 91) {} };
struct TLastMomiji : TChasePos { explicit TLastMomiji(const Vector3f* p = nullptr) : TChasePos(p, 636) {} };

}  // namespace efx
