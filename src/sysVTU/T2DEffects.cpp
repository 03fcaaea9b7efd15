// The HUD's 2D particle effects (their request log).
#include "efx2d/T2DEffects.h"

#include <utility>

namespace efx2d {

std::vector<Request>& requestLog() {
  static std::vector<Request> log;
  return log;
}

namespace {
// The log keeps the latest requests only.
void record(Request request) {
  std::vector<Request>& log = requestLog();
  if (log.size() >= 1024) log.erase(log.begin(), log.begin() + 512);
  log.push_back(std::move(request));
}
}  // namespace

void TSimple::create(const Arg& arg) { record({mKind, arg.x, arg.y}); }

void T2DCursor::create(const float* x, const float* y) {
  mX = x;
  mY = y;
  record({"T2DCursor", x != nullptr ? *x : 0.0f, y != nullptr ? *y : 0.0f});
}

void T2DCursor::kill() {
  if (mX == nullptr) return;
  record({"kill T2DCursor", *mX, *mY});
  mX = mY = nullptr;
}

}  // namespace efx2d
