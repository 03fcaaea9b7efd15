// Fuzz target: "mapcode.bin" (a big-endian count, then one code byte per
// triangle) from arbitrary bytes, attached to a triangle table whose size
// the first input byte gives. A count larger than the data is refused; a
// longer code file than the table leaves its surplus unused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/MapCode.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Triangle.h"

namespace {
void quiet(const char*, int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Sys::PanicHook previous = Sys::setPanicHook(&quiet);
  const int triangleCount = size > 0 ? data[0] % 64 : 0;
  std::vector<uint8_t> file(size > 0 ? data + 1 : data, data + size);
  RamStream in(file.data(), static_cast<int>(file.size()));
  MapCode::Mgr mgr;
  mgr.read(in);
  Sys::TriangleTable triangles;
  triangles.alloc(triangleCount);
  triangles.mCount = triangleCount;
  mgr.attachCodes(&triangles);
  const int attached = mgr.mCodeArray.mCount < triangleCount ? mgr.mCodeArray.mCount : triangleCount;
  for (int i = 0; i < attached; ++i) {
    if (triangles.mObjects[i].mCode.mContents != mgr.mCodeArray.mObjects[i].mContents) std::abort();
    const MapCode::Code& code = triangles.mObjects[i].mCode;
    if (code.getAttribute() > 15 || code.getSlideCode() > 3 || code.isBuryForbidden() > 1) std::abort();
  }
  QKRHeap::freeFromAnyHeap(triangles.mObjects);
  QKRHeap::freeFromAnyHeap(mgr.mCodeArray.mObjects);
  Sys::setPanicHook(previous);
  return 0;
}
