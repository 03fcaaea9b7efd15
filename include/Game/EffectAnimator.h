// File: Game/EffectAnimator.h
//
// Drives three look parameters of the yellow Vodizo's fur effect
// (vibration, bristle, length) from piecewise-linear curves over the
// frames of the enemy's current motion, one curve set per motion number
// (`EffectAnimator`). A curve is (frame, value) pairs in increasing frame
// order ended by a negative frame; a frame past the last point keeps the
// last point's value. Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

namespace efx {
class TKevodizoTest;
}

namespace EffectAnimator {

struct CurvePoint {
  float mFrame;
  float mValue;
};

class Obj : public CNode, public QKRHeapObject {
 public:
  Obj() : CNode("effectObj") {}
  // Stores the curve and counts the points before the first negative
  // frame.
  void setCurve(const CurvePoint* curve);
  // The curve's value at the frame (an empty curve stops the game).
  float evaluate(float frame) const;
  virtual void apply(efx::TKevodizoTest* /*effect*/, float /*frame*/) {}

  const CurvePoint* mCurve = nullptr;
  int mPointCount = 0;
};

class VibrationObj : public Obj {
 public:
  void apply(efx::TKevodizoTest* effect, float frame) override;
};
class BristleObj : public Obj {
 public:
  void apply(efx::TKevodizoTest* effect, float frame) override;
};
class LengthObj : public Obj {
 public:
  void apply(efx::TKevodizoTest* effect, float frame) override;
};

// Three curves (vibration, bristle, length) and a null entry.
struct CurveRecord {
  const CurvePoint* mCurves[4];
};

constexpr int kMotionCount = 9;

// The set of one motion: a plain node whose children are a VibrationObj,
// a BristleObj and a LengthObj in that order.
CNode* buildSet(const CurveRecord& record);
void applySet(CNode* set, efx::TKevodizoTest* effect, float frame);
// The built-in table of 9 sets by motion number (motions 0, 2, 3, 4, 7;
// the others null).
CNode** buildTable();
// A motion without a set gives vibration 0, bristle 0.25, length 1. The
// motion number must be 0-8.
void applyTable(CNode** table, efx::TKevodizoTest* effect, int motion, float frame);

}  // namespace EffectAnimator
