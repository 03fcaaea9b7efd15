// File: Game/LifeGaugeDrawer.h
//
// The circular life gauge: a fan of flat-colour triangles around a centre,
// as many segments of a whole turn as the value fills (starting at the
// top, clockwise), red below 0.2, yellow below 0.5 and green from there
// on. The shown segments follow a new value with an eased step. Drawn
// with the caller's position matrix. Game thread.
#pragma once

namespace Game {

class LifeGaugeDrawer {
 public:
  // `segments` per turn, `filled` of them shown at once.
  void init(int segments, float filled);
  // Value 0 ... 1; the shown segments move a fifth of the way each call.
  void setValue(float value);
  // The flat-colour drawing state (position and colour per vertex).
  static void initDrawState();
  void draw(float radius, float centreX, float centreY) const;

  int mSegments = 128;
  float mValue = 1.0f;
  float mShown = 128.0f;
};

}  // namespace Game
