// Map codes: the code byte and "mapcode.bin" into a triangle table.
#include "sysCommonU/MapCode.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Triangle.h"

namespace {

using common_test::PanicCapture;
using Bytes = std::vector<unsigned char>;

// Packs an attribute, a slide code and a bury flag into one byte and reads them back, then sends
// byte arrays laid out like the file through a stream into the code manager and on to a triangle
// table. Two small holders free the buffers that the manager and the table allocate. The codes
// must be read before they are attached, and attaching overwrites what a triangle held.
TEST(MapCode, SetCodePacksAndTheGettersUnpack) {
  struct Case {
    int attribute, slide, bury;
    std::uint8_t code;
    int wantAttribute;
  };
  // The attribute fills bits 0 to 3, the slide code bits 4 and 5, the bury flag bit 6. So {1, 2,
  // 1} packs as 0x01 + 0x20 + 0x40 = 0x61.
  const Case cases[] = {
      {3, 0, 1, 0x43, 3},
      {1, 2, 1, 0x61, 1},
      {15, 3, 0, 0x3F, 15},
      {0x1B, 1, 0, 0x1B, 11},  // an attribute above 15 keeps its low 4 bits
      {0, 0, 0, 0x00, 0},
  };
  for (const Case& c : cases) {
    MapCode::Code code;
    code.setCode(c.attribute, c.slide, c.bury);
    EXPECT_EQ(code.mContents, c.code);
    EXPECT_EQ(code.getAttribute(), c.wantAttribute);
    EXPECT_EQ(code.getSlideCode(), c.slide);
    EXPECT_EQ(code.isBuryForbidden(), c.bury);
  }
  MapCode::Code raw;
  raw.mContents = 0xE5;  // bit 7 is not read
  EXPECT_EQ(raw.getAttribute(), 5);
  EXPECT_EQ(raw.getSlideCode(), 2);
  EXPECT_EQ(raw.isBuryForbidden(), 1);
}

struct Codes {
  explicit Codes(const Bytes& file) : bytes(file) {
    RamStream in(bytes.data(), static_cast<int>(bytes.size()));
    mgr.read(in);
  }
  ~Codes() { QKRHeap::freeFromAnyHeap(mgr.mCodeArray.mObjects); }
  Bytes bytes;
  MapCode::Mgr mgr;
};

struct Table {
  explicit Table(int n) {
    triangles.alloc(n);
    triangles.mCount = n;
    // 0x0F marks a triangle that no attach has written.
    for (int i = 0; i < n; ++i) triangles.mObjects[i].mCode.mContents = 0x0F;
  }
  ~Table() { QKRHeap::freeFromAnyHeap(triangles.mObjects); }
  Sys::TriangleTable triangles;
};

TEST(MapCode, MapcodeBinGivesEveryTriangleItsCode) {
  // The first four bytes are a big-endian count, 3 here, followed by one code byte per triangle.
  Codes codes({0, 0, 0, 3, 0x43, 0x61, 0x02});
  EXPECT_EQ(codes.mgr.mCodeArray.mCount, 3);
  Table table(3);
  codes.mgr.attachCodes(&table.triangles);
  EXPECT_EQ(table.triangles.mObjects[0].mCode.mContents, 0x43);
  EXPECT_EQ(table.triangles.mObjects[1].mCode.mContents, 0x61);
  EXPECT_EQ(table.triangles.mObjects[2].mCode.mContents, 0x02);
}

TEST(MapCode, AnEmptyFileAttachesNothingAndALongerOneStopsAtTheTriangles) {
  Codes empty({0, 0, 0, 0});
  Table table(2);
  empty.mgr.attachCodes(&table.triangles);
  EXPECT_EQ(table.triangles.mObjects[0].mCode.mContents, 0x0F);

  Codes longer({0, 0, 0, 4, 1, 2, 3, 4});
  longer.mgr.attachCodes(&table.triangles);  // the surplus is unused
  EXPECT_EQ(table.triangles.mObjects[0].mCode.mContents, 1);
  EXPECT_EQ(table.triangles.mObjects[1].mCode.mContents, 2);
}

TEST(MapCode, ACountLargerThanTheDataIsRefused) {
  // The capture must exist before the codes do, because the read that panics runs inside their
  // constructor.
  PanicCapture panics;
  Codes codes({0, 0, 1, 0, 1, 2});
  EXPECT_EQ(panics.only(), "ArrayContainer::read: count 256 does not fit the 2 bytes left\n");
  EXPECT_EQ(codes.mgr.mCodeArray.mCount, 0);
  EXPECT_EQ(codes.mgr.mCodeArray.mLimit, 0);
}

}  // namespace
