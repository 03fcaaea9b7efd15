// Prints the moving scene's hash, for the test that compares it with the
// optimised build's.
#include <cinttypes>
#include <cstdio>

#include "Quarto/math/QMath.h"
#include "sysCommonU/determinism/MotionHashScene.h"

int main() {
  QMath::buildTables();
  std::printf("%016" PRIx64 "\n", motion_hash::runScene());
  return 0;
}
