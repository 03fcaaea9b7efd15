// Prints the common library scene's hash, for the test that compares it
// with the optimised build's.
#include <cinttypes>
#include <cstdio>

#include "Quarto/math/QMath.h"
#include "sysCommonU/determinism/CommonHashScene.h"

int main() {
  QMath::buildTables();
  std::printf("%016" PRIx64 "\n", common_hash::runScene());
  return 0;
}
