// Prints the cave trace scene's hash, for the test that compares it with
// the optimised build's.
#include <cinttypes>
#include <cstdio>

#include "Quarto/math/QMath.h"
#include "plugProjectArvellU/determinism/CaveTraceScene.h"

int main() {
  QMath::buildTables();
  std::printf("%016" PRIx64 "\n", cave_trace_hash::runScene());
  return 0;
}
