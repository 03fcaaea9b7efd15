// File: efx2d/T2DEffects.h
//
// The 2D particle effects of the HUD: one-shot bursts created at a 2D
// position (the sensor's find, act and complete bursts, the spray set and
// the count-up) and the persistent cursor that follows a position the
// caller owns. This first version keeps the effects' requests in an
// ordered log (kind, position) that the HUD's tests and traces read; the
// emitters come with the 2D particle manager's effects. Game thread.
#pragma once

#include <string>
#include <vector>

namespace efx2d {

struct Arg {
  float x = 0.0f, y = 0.0f;
};

// One request: "T2DSensorGet" ... at (x, y); "kill T2DCursor" for a kill.
struct Request {
  std::string kind;
  float x, y;
};
std::vector<Request>& requestLog();

class TSimple {
 public:
  explicit TSimple(const char* kind) : mKind(kind) {}
  // One burst at the position.
  void create(const Arg& arg);

  const char* mKind;
};

class T2DSensorGet : public TSimple {
 public:
  T2DSensorGet() : TSimple("T2DSensorGet") {}
};
class T2DSensorAct : public TSimple {
 public:
  T2DSensorAct() : TSimple("T2DSensorAct") {}
};
class T2DSensorComp : public TSimple {
 public:
  T2DSensorComp() : TSimple("T2DSensorComp") {}
};
class T2DSprayset : public TSimple {
 public:
  T2DSprayset() : TSimple("T2DSprayset") {}
};
class T2DExtractUp : public TSimple {
 public:
  T2DExtractUp() : TSimple("T2DExtractUp") {}
};

// Follows *x, *y from `create` until `kill`.
class T2DCursor {
 public:
  void create(const float* x, const float* y);
  void kill();
  bool isAlive() const { return mX != nullptr; }

  const float* mX = nullptr;
  const float* mY = nullptr;
};

}  // namespace efx2d
