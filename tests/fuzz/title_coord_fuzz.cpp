// Fuzz target: the title scene's logo table read from arbitrary text (huge
// and negative counts, cut pairs, junk tokens, zero bytes). Every input
// ends in a bounded read; no group holds more than 100 points and copying
// writes only inside the 500 points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bos/TCoordMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  bos::title::TCoordMgr coords;
  coords.read(bytes.data(), static_cast<int>(bytes.size()));
  for (std::int32_t count : coords.mCounts) {
    if (count < 0 || count > bos::title::TCoordMgr::kPerGroup) std::abort();
  }
  float points[500][2] = {};
  coords.copyTo(points);
  return 0;
}
