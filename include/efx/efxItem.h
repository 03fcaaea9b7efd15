// File: efx/efxItem.h
//
// The effects of the gates, barrels, bridges, rocks, plants and geysers: the gate
// falls (following the gate's matrix), the barrel's break, the finished
// bridge stage, the rock's stage clouds, dust and the geyser's eruption
// and idle spray. Game thread only.
#pragma once

#include "efx/efxBase.h"

namespace efx {

struct TGate1Down : TSimpleMtx2 { explicit TGate1Down(const Matrix34* m = nullptr) : TSimpleMtx2(m, 120, 121) {} };
struct TGate2Down : TSimpleMtx2 { explicit TGate2Down(const Matrix34* m = nullptr) : TSimpleMtx2(m, 124, 125) {} };
struct TBarrelDead : TSimple3 { TBarrelDead() : TSimple3(5, 6, 7) {} };
struct TKouhaiFuku : TSimple2 { TKouhaiFuku() : TSimple2(208, 209) {} };
struct TKouhai1 : TForever2 { TKouhai1() : TForever2(199, 200) {} };
struct TKouhai2 : TForever2 { TKouhai2() : TForever2(201, 202) {} };
struct TKouhai3 : TForever2 { TKouhai3() : TForever2(203, 204) {} };
struct TTsuyuGrow1 : TSimpleMtx2 { explicit TTsuyuGrow1(const Matrix34* m = nullptr) : TSimpleMtx2(m, 445, 446) {} };
struct TTsuyuGrow2 : TSimpleMtx2 { explicit TTsuyuGrow2(const Matrix34* m = nullptr) : TSimpleMtx2(m, 447, 448) {} };
struct TFruitsDownP : TSimple2 { TFruitsDownP() : TSimple2(99, 100) {} };
struct TFruitsDownR : TSimple2 { TFruitsDownR() : TSimple2(101, 102) {} };
struct TGeyserAct : TForever3 { TGeyserAct() : TForever3(127, 128, 129) {} };
struct TGeyserSet : TForever2 { TGeyserSet() : TForever2(130, 131) {} };

// The paper-bag floors' reactions, at the floor's matrix: its weight
// taken (on) and its fall or rise (updown), dry or wet (W), by look.
struct TDownf1On : TSimpleMtx1 { explicit TDownf1On(const Matrix34* m = nullptr) : TSimpleMtx1(m, 55) {} };
struct TDownf1Updown : TSimpleMtx1 { explicit TDownf1Updown(const Matrix34* m = nullptr) : TSimpleMtx1(m, 56) {} };
struct TDownf1WOn : TSimpleMtx1 { explicit TDownf1WOn(const Matrix34* m = nullptr) : TSimpleMtx1(m, 57) {} };
struct TDownf1WUpdown : TSimpleMtx1 { explicit TDownf1WUpdown(const Matrix34* m = nullptr) : TSimpleMtx1(m, 58) {} };
struct TDownf2On : TSimpleMtx1 { explicit TDownf2On(const Matrix34* m = nullptr) : TSimpleMtx1(m, 59) {} };
struct TDownf2Updown : TSimpleMtx1 { explicit TDownf2Updown(const Matrix34* m = nullptr) : TSimpleMtx1(m, 60) {} };
struct TDownf2WOn : TSimpleMtx1 { explicit TDownf2WOn(const Matrix34* m = nullptr) : TSimpleMtx1(m, 61) {} };
struct TDownf2WUpdown : TSimpleMtx1 { explicit TDownf2WUpdown(const Matrix34* m = nullptr) : TSimpleMtx1(m, 62) {} };
struct TDownf3Updown : TSimpleMtx1 { explicit TDownf3Updown(const Matrix34* m = nullptr) : TSimpleMtx1(m, 64) {} };
struct TDownf3WOn : TSimpleMtx1 { explicit TDownf3WOn(const Matrix34* m = nullptr) : TSimpleMtx1(m, 65) {} };
struct TDownf3WUpdown : TSimpleMtx1 { explicit TDownf3WUpdown(const Matrix34* m = nullptr) : TSimpleMtx1(m, 66) {} };
struct TPbagOn : TSimpleMtx2 { explicit TPbagOn(const Matrix34* m = nullptr) : TSimpleMtx2(m, 652, 653) {} };
struct TPbagDown : TSimpleMtx3 { explicit TPbagDown(const Matrix34* m = nullptr) : TSimpleMtx3(m, 649, 650, 651) {} };

// A finished bridge stage, placed by a matrix: nothing of its own to emit
// yet beyond the record of its play.
class TBridgeSet : public TBase {
 public:
  explicit TBridgeSet(const Matrix34* m = nullptr) : mMtx(m) {}
  bool create(Arg*) override { return mMtx != nullptr; }
  void forceKill() override {}
  void fade() override {}
  const Matrix34* mMtx;
};

}  // namespace efx
