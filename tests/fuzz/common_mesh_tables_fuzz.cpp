// Fuzz target: the stream forms of the vertex table, the triangle table
// and an index list, one after the other from arbitrary bytes in either
// mode. Counts larger than the data are refused before anything is
// allocated; what was read is written back in binary and read again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "fuzz/common/common_fuzz_kit.h"
#include "sysCommonU/Triangle.h"

namespace {

template <typename Table>
struct Owned : Table {
  ~Owned() override { QKRHeap::freeFromAnyHeap(this->mObjects); }
};

template <typename Table>
void roundTrip(Table& table) {
  common_fuzz::Output out(false, 64 + static_cast<size_t>(table.mLimit) * 80);
  table.write(out.stream());
  if (out.stream().hasFailed()) std::abort();
  RamStream in = out.reader();
  Owned<Table> back;
  back.read(in);
  if (back.mCount != table.mLimit || in.hasFailed() || in.mPosition != out.stream().mPosition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common_fuzz::Input input(data, size);
  RamStream& in = input.stream();
  Owned<Sys::VertexTable> vertices;
  Owned<Sys::TriangleTable> triangles;
  Owned<Sys::IndexList> indices;
  vertices.read(in);
  triangles.read(in);
  indices.read(in);
  // Each element takes at least one byte of the input.
  if (vertices.mCount + triangles.mCount + indices.mCount > static_cast<int>(size)) std::abort();
  vertices.recomputeBox();
  roundTrip<Sys::VertexTable>(vertices);
  roundTrip<Sys::TriangleTable>(triangles);
  roundTrip<Sys::IndexList>(indices);
  // Spheres from the vertices, for triangles whose corners exist.
  for (int i = 0; i < triangles.mCount; ++i) {
    Sys::Triangle& t = triangles.mObjects[i];
    bool valid = true;
    for (int v : t.mVertices) valid = valid && v >= 0 && v < vertices.mCount;
    if (valid) t.createSphere(vertices);
  }
  return 0;
}
