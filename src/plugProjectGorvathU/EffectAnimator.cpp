// The fur effect's curves per motion and their evaluation.
#include "Game/EffectAnimator.h"

#include "efx/efxEnemyFamily.h"
#include "sysCommonU/SysPanic.h"

namespace EffectAnimator {

namespace {

constexpr const char* kFile = "effectAnimator";

// Motion 0: the bite.
constexpr CurvePoint kBiteVibration[] = {{0, 0}, {32, 0}, {45, 0.3f}, {60, 0}, {-1, 0}};
// Each point is a frame and a value, with frames rising; a negative frame ends the curve. The
// curves in these tables begin and end on the same resting values (vibration 0, bristle 0.25,
// length 1), so one motion can follow another without a jump.
constexpr CurvePoint kBiteBristle[] = {{0, 0.25f}, {20, 0.15f}, {40, 0.15f}, {50, 0.85f}, {60, 0.25f}, {-1, 0}};
constexpr CurvePoint kBiteLength[] = {{0, 1}, {60, 1}, {-1, 0}};
// Motion 2: the shake.
constexpr CurvePoint kShakeVibration[] = {{0, 0}, {10, 1}, {30, 0.5f}, {40, 0}, {80, 0}, {-1, 0}};
constexpr CurvePoint kShakeBristle[] = {{0, 0.25f}, {30, 0.15f}, {35, 1}, {65, 0.4f}, {80, 0.25f}, {-1, 0}};
constexpr CurvePoint kShakeLength[] = {{0, 1}, {30, 1}, {35, 1.25f}, {55, 1}, {80, 1}, {-1, 0}};
// Motion 3: the walk.
constexpr CurvePoint kWalkVibration[] = {{0, 0}, {50, 0}, {-1, 0}};
constexpr CurvePoint kWalkBristle[] = {{0, 0.25f}, {8, 0.3f},  {13, 0.12f}, {22, 0.3f}, {24, 0.3f},
                                       {29, 0.12f}, {36, 0.3f}, {50, 0.25f}, {-1, 0}};
constexpr CurvePoint kWalkLength[] = {{0, 1}, {50, 1}, {-1, 0}};
// Motion 4: the sleep.
constexpr CurvePoint kSleepVibration[] = {{0, 0},      {15, 0},       {20, 1},  {40, 0.7f}, {50, 0},  {102, 0},
                                          {107, 0.25f}, {125, 0.06f}, {129, 0}, {180, 0},   {-1, 0}};
constexpr CurvePoint kSleepBristle[] = {{0, 0.25f},   {15, 0.2f},    {22, 2},      {30, 1.8f},   {45, 0.25f},
                                        {70, 0.12f},  {102, 0.35f},  {130, 0.12f}, {140, 0.25f}, {180, 0.25f},
                                        {-1, 0}};
constexpr CurvePoint kSleepLength[] = {{0, 1}, {180, 1}, {-1, 0}};
// Motion 7: the turn.
constexpr CurvePoint kTurnVibration[] = {{0, 0}, {10, 0}, {14, 0.6f}, {19, 0}, {25, 0}, {-1, 0}};
constexpr CurvePoint kTurnBristle[] = {{0, 0.25f}, {25, 0.25f}, {-1, 0}};
constexpr CurvePoint kTurnLength[] = {{0, 1}, {25, 1}, {-1, 0}};

// The order of the curves matters: buildSet pairs the first three with vibration, bristle and
// length. The fourth place is not read there.
constexpr CurveRecord kRecords[] = {
    {{kBiteVibration, kBiteBristle, kBiteLength, nullptr}},
    {{kShakeVibration, kShakeBristle, kShakeLength, nullptr}},
    {{kWalkVibration, kWalkBristle, kWalkLength, nullptr}},
    {{kSleepVibration, kSleepBristle, kSleepLength, nullptr}},
    {{kTurnVibration, kTurnBristle, kTurnLength, nullptr}},
};
// Runs parallel to kRecords: entry r names the motion that record r belongs to. A new record needs
// its number here, and the loop bound in buildTable raised.
constexpr int kRecordMotions[] = {0, 2, 3, 4, 7};

// The parent node of one motion's three curve objects.
struct SetNode : public CNode, public QKRHeapObject {
  SetNode() : CNode("effectSet") {}
};

}  // namespace

// Counts the points up to the end mark, so the mark itself is never used as a value. The curve is
// not copied and must outlive this object.
void Obj::setCurve(const CurvePoint* curve) {
  mCurve = curve;
  mPointCount = 0;
  if (curve == nullptr) return;
  while (curve[mPointCount].mFrame >= 0.0f) ++mPointCount;
}

// Linear between points and held flat outside them. For the shake's length at frame 32, the
// neighbours are (30, 1) and (35, 1.25), which gives 1 + 0.25 * 2 / 5 = 1.1.
float Obj::evaluate(float frame) const {
  if (mCurve == nullptr || mPointCount <= 0) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0.0f;
  }
  int i = 0;
  while (i < mPointCount && mCurve[i].mFrame < frame) ++i;
  if (i == 0) return mCurve[0].mValue;
  if (i == mPointCount) return mCurve[mPointCount - 1].mValue;
  const CurvePoint& a = mCurve[i - 1];
  const CurvePoint& b = mCurve[i];
  // The search leaves a strictly before frame and b at or after it, so the divisor is above zero.
  return a.mValue + (b.mValue - a.mValue) * (frame - a.mFrame) / (b.mFrame - a.mFrame);
}

void VibrationObj::apply(efx::TKevodizoTest* effect, float frame) { effect->setVibration(evaluate(frame)); }
void BristleObj::apply(efx::TKevodizoTest* effect, float frame) { effect->setBristle(evaluate(frame)); }
void LengthObj::apply(efx::TKevodizoTest* effect, float frame) { effect->setLength(evaluate(frame)); }

// Makes one object per curve under a common node. An object that could not be allocated is left
// out, and applySet then does not touch its value.
CNode* buildSet(const CurveRecord& record) {
  auto* set = new SetNode();
  if (set == nullptr) return nullptr;
  Obj* objs[3] = {new VibrationObj(), new BristleObj(), new LengthObj()};
  for (int i = 0; i < 3; ++i) {
    if (objs[i] == nullptr) continue;
    objs[i]->setCurve(record.mCurves[i]);
    set->add(objs[i]);
  }
  return set;
}

// The children are cast to Obj unchecked, so nothing else may be added to a set.
void applySet(CNode* set, efx::TKevodizoTest* effect, float frame) {
  for (CNode* n = set->getChild(); n != nullptr; n = n->getNext()) static_cast<Obj*>(n)->apply(effect, frame);
}

CNode** buildTable() {
  auto** table = new (QKRHeap::getCurrentHeap(), 4) CNode*[kMotionCount];
  if (table == nullptr) return nullptr;
  // Cleared first because only five motions get a set; applyTable reads null as having no curves.
  for (int i = 0; i < kMotionCount; ++i) table[i] = nullptr;
  for (int r = 0; r < 5; ++r) table[kRecordMotions[r]] = buildSet(kRecords[r]);
  return table;
}

// Sets the three fur values for a motion at a frame. A motion without curves, such as 1, or a
// missing table gets the resting values, so nothing lingers from the motion before.
void applyTable(CNode** table, efx::TKevodizoTest* effect, int motion, float frame) {
  if (motion < 0 || motion >= kMotionCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (table != nullptr && table[motion] != nullptr) {
    applySet(table[motion], effect, frame);
    return;
  }
  effect->setVibration(0.0f);
  effect->setBristle(0.25f);
  effect->setLength(1.0f);
}

}  // namespace EffectAnimator
