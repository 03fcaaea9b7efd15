// Prints the animated scene's hash, for the test that compares it with
// the optimised build's.
#include <cinttypes>
#include <cstdio>

#include "Quarto/Q3D/determinism/AnmHashScene.h"
#include "Quarto/math/QMath.h"

int main() {
  QMath::buildTables();
  std::printf("%016" PRIx64 "\n", anm_hash::runScene(600));
  return 0;
}
