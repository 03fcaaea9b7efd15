// Q3D model conversion: each block family converts exactly the fields it
// should (the whole file is compared, so extra swaps show too), lists stop
// at their end entry or the block end, a second call changes nothing, and
// malformed files are refused untouched.
#include "qstl/convert/q3d.h"

#include <gtest/gtest.h>

#include "support/resource_builders.h"

namespace {

using qstl::byteswap::convert_model;
using qstl::byteswap::Outcome;
using test_support::BeWriter;
using test_support::block_head;
using test_support::finish_block;
using test_support::q3d_file;
using test_support::Swap;
using test_support::with_swaps;

constexpr size_t kFirstBlock = 32;

// Converts `file` and expects exactly `expected`; a second call must
// report the mark and leave it so.
void expect_model(std::vector<uint8_t> file, const std::vector<uint8_t>& expected) {
  auto result = convert_model(file);
  ASSERT_EQ(result.outcome, Outcome::converted) << result.message;
  EXPECT_EQ(file, expected);
  EXPECT_EQ(convert_model(file).outcome, Outcome::already_converted);
  EXPECT_EQ(file, expected);
}

// INF1: count at 8, pad at 0xA, offsets at 0xC, 0x10 and 0x14 (hierarchy).
BeWriter hierarchy_head() {
  BeWriter b = block_head("INF1");
  b.u16(0x0011).u16(0xABCD).u32(0x22334455).u32(0x66778899).u32(0x18);
  return b;
}

TEST(ConvertModel, HierarchyStopsAfterItsEndEntryAndSingleBlockEndsTheWalk) {
  BeWriter b = hierarchy_head();
  b.u16(0x0101).u16(0x0203).u16(0x0201).u16(0x0304);
  b.u16(0x0000).u16(0x0506);  // ends the list, still converted
  b.u16(0x0701).u16(0x0809);  // after the end: stays
  auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
  expect_model(file, with_swaps(file, kFirstBlock,
                                {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 3}, {0x18, 2, 6}}));
}

TEST(ConvertModel, HierarchyWithoutEndEntryStopsAtTheBlockEnd) {
  BeWriter b = hierarchy_head();
  b.u16(0x0101).u16(0x0203).u16(0x0201).u16(0x0304);
  b.u16(0x0301);  // half an entry: would reach past the block end
  auto file = q3d_file("Q3D1", "bmd3", {finish_block(b)});
  expect_model(file, with_swaps(file, kFirstBlock,
                                {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 3}, {0x18, 2, 4}}));
}

TEST(ConvertModel, UnknownBlockGetsTagAndSizeAndANoteAndTheWalkGoesOn) {
  BeWriter mdl = block_head("XYZ1");
  mdl.u32(0x01020304).u32(0x05060708);
  BeWriter tex = block_head("TEX1");
  tex.u16(3).u16(0xEEEE).u32(0x11121314).u32(0x21222324);
  auto mdl_block = finish_block(mdl);
  auto file = q3d_file("Q3D2", "bdl4", {mdl_block, finish_block(tex)});
  size_t tex_at = kFirstBlock + mdl_block.size();
  auto expected = with_swaps(file, kFirstBlock, {{0, 4, 2}});
  expected = with_swaps(expected, tex_at, {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 2}});

  auto copy = file;
  auto result = convert_model(copy);
  ASSERT_EQ(result.outcome, Outcome::converted);
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(result.notes,
            std::vector<std::string>{"qstl: Q3D model block XYZ1 is not converted for the host yet"});
}

TEST(ConvertModel, MaterialDisplayListsKeepTheirBodyInFileOrderWithoutANote) {
  BeWriter mdl = block_head("MDL3");
  mdl.u16(1).u16(0xFFFF).u32(0x01020304).u32(0x05060708);
  auto file = q3d_file("Q3D2", "bdl4", {finish_block(mdl)});
  auto copy = file;
  auto result = convert_model(copy);
  ASSERT_EQ(result.outcome, Outcome::converted);
  EXPECT_EQ(copy, with_swaps(file, kFirstBlock, {{0, 4, 2}}));
  EXPECT_TRUE(result.notes.empty());
}

TEST(ConvertModel, VertexFormatsConvertTheirFirstThreeWordsUntilTheEndAttribute) {
  BeWriter b = block_head("VTX1");
  b.u32(0x40);
  for (uint32_t i = 1; i < 14; ++i) b.u32(0x01000000 * i + 0x00020304);
  b.u32(0x09).u32(0x01).u32(0x04).u32(0xAABBCCDD);  // position, xyz, float, stays
  b.u32(0xFF).u32(0x01).u32(0x00).u32(0xAABBCCDD);  // end attribute
  b.u32(0x0A).u32(0x01).u32(0x05).u32(0x00000000);  // after the end: stays
  auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
  expect_model(file, with_swaps(file, kFirstBlock,
                                {{0, 4, 2}, {0x08, 4, 14}, {0x40, 4, 3}, {0x50, 4, 3}}));
}

TEST(ConvertModel, EnvelopesConvertIndicesWeightsAndOneMatrixPerJointUpToTheLargest) {
  BeWriter b = block_head("EVP1");
  b.u16(2).u16(0x7777).u32(0x1C).u32(0x20).u32(0x28).u32(0x34);
  b.u8(1).u8(2).u16(0x9999);                  // 0x1C: sizes 1 + 2 = three pairs, pad
  b.u16(0x0000).u16(0x0002).u16(0x0001).u16(0x5555);  // 0x20: joints 0, 2, 1; pad
  b.f32(1.0f).f32(0.25f).f32(0.75f);          // 0x28: weights
  for (uint32_t i = 0; i < 36; ++i) b.u32(0x10203040 + i);  // 0x34: 3 matrices of 12
  b.u32(0xDEADBEEF);                          // past the matrices: stays
  auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
  expect_model(file, with_swaps(file, kFirstBlock,
                                {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 4}, {0x20, 2, 3}, {0x28, 4, 3},
                                 {0x34, 4, 36}}));
}

TEST(ConvertModel, EnvelopesWithNoEnvelopesConvertOnlyTheirHeader) {
  BeWriter b = block_head("EVP1");
  b.u16(0).u16(0).u32(0x1C).u32(0x20).u32(0x24).u32(0x28);
  b.u32(0x01020304).u32(0x05060708).u32(0x090A0B0C).u32(0x0D0E0F10);
  auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
  expect_model(file, with_swaps(file, kFirstBlock, {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 4}}));
}

TEST(ConvertModel, DrawMatricesAndJointsConvertTablesSizedByTheirIndices) {
  BeWriter drw = block_head("DRW1");
  drw.u16(3).u16(0).u32(0x14).u32(0x18);
  drw.u8(1).u8(0).u8(1).u8(0);                 // 0x14: byte table stays
  drw.u16(0x0102).u16(0x0304).u16(0x0506).u16(0);  // 0x18: three indices, pad
  BeWriter jnt = block_head("JNT1");
  jnt.u16(3).u16(0).u32(0x20).u32(0x18).u32(0x1E);
  jnt.u16(0).u16(1).u16(1);                    // 0x18: indices: J = 2
  jnt.u16(0x4142);                             // 0x1E: name table stays
  for (uint32_t i = 0; i < 32; ++i) jnt.u32(0x80818283 + i);  // 0x20: two 64-byte joints
  auto drw_block = finish_block(drw);
  auto file = q3d_file("Q3D2", "bmd3", {drw_block, finish_block(jnt)});
  auto expected = with_swaps(file, kFirstBlock, {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 2}, {0x18, 2, 3}});
  size_t j = kFirstBlock + drw_block.size();
  expected = with_swaps(expected, j, {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 3}, {0x18, 2, 3}});
  for (size_t joint = 0; joint < 2; ++joint) {
    expected = with_swaps(expected, j + 0x20 + 64 * joint,
                          {{0, 2}, {4, 4, 3}, {16, 2, 3}, {24, 4, 3}, {36, 4, 7}});
  }
  expect_model(file, expected);
}

// SHP1 with two shapes sharing one attribute list, or (V = 8) its tail;
// either way each list entry is converted once:
//   0x2C indices [1, 0]      -> S = 2
//   0x30 shape entries (40 bytes): C=1 V=0 A=0 B=1, and C=2 V=0|8 A=2 B=0
//        -> G = max(1 + 1, 2 + 2) = 4 groups
//   0x80 attribute list (until 0xFF)
//   0x98 matrix groups (8 bytes): the largest count + first index is T = 5
//   0xB8 group data (two words each), 0xD8 matrix indices, 0xE2 display list
TEST(ConvertModel, ShapesFollowTheirIndicesListsAndMatrixGroups) {
  for (uint16_t second_list : {0, 8}) {
  SCOPED_TRACE(second_list);
  BeWriter b = block_head("SHP1");
  b.u16(2).u16(0).u32(0x30).u32(0x2C).u32(0x00).u32(0x80).u32(0xD8).u32(0xE2).u32(0x98).u32(0xB8);
  b.u16(1).u16(0);
  auto shape = [&](uint16_t c, uint16_t v, uint16_t a, uint16_t bb) {
    b.u8(0x11).u8(0x22).u16(c).u16(v).u16(a).u16(bb).u16(0x3344);
    for (uint32_t i = 0; i < 7; ++i) b.u32(0x51525354 + i);
  };
  shape(1, 0, 0, 1);
  shape(2, second_list, 2, 0);
  b.u32(0x09).u32(0x01).u32(0x0A).u32(0x03).u32(0xFF).u32(0x00);  // 0x80
  const uint16_t counts[] = {1, 2, 3, 1};
  const uint32_t firsts[] = {0, 1, 2, 4};
  for (int i = 0; i < 4; ++i) b.u16(0x6162).u16(counts[i]).u32(firsts[i]);  // 0x98
  for (uint32_t i = 0; i < 8; ++i) b.u32(0x71727374 + i);                      // 0xB8
  for (uint16_t i = 0; i < 5; ++i) b.u16(0x0100 + i);                          // 0xD8
  b.u8(0x98).u8(0x00).u8(0x03).u8(0x00);                                       // 0xE2
  auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
  auto expected = with_swaps(file, kFirstBlock,
                             {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 8}, {0x2C, 2, 2}, {0x80, 4, 6},
                              {0xB8, 4, 8}, {0xD8, 2, 5}});
  for (size_t i = 0; i < 2; ++i) {
    expected = with_swaps(expected, kFirstBlock + 0x30 + 40 * i, {{2, 2, 4}, {12, 4, 7}});
  }
  for (size_t i = 0; i < 4; ++i) {
    expected = with_swaps(expected, kFirstBlock + 0x98 + 8 * i, {{0, 2, 2}, {4, 4}});
  }
  expect_model(file, expected);
  }
}

// MAT3 laid out as:
//   0x084 one 332-byte material entry      0x1D0 material index (1), pad
//   0x1D4 name table (stays)               0x1D8 texture matrices: the field
//   0x23C texture numbers (span 8)               at 0x40 shares 0x44's offset,
//   0x244 TEV colours (span 4)                   so its table is empty and
//   0x248 block end                              the entry converts once
TEST(ConvertModel, MaterialTablesSpanToTheNextTableAndSharedOffsetsAreEmpty) {
  BeWriter b = block_head("MAT3");
  b.u16(1).u16(0xFFFF);
  b.pad_to(0x84);
  b.put32(0x0C, 0x084);
  b.put32(0x10, 0x1D0);
  b.put32(0x14, 0x1D4);
  b.put32(0x40, 0x1D8);
  b.put32(0x44, 0x1D8);
  b.put32(0x48, 0x23C);
  b.put32(0x50, 0x244);
  for (size_t i = 0; i < 332; ++i) b.u8(static_cast<uint8_t>(i * 7 + 1));
  b.u16(0x0000).u16(0xFFFF);
  b.text("ABCD");
  for (size_t i = 0; i < 100; ++i) b.u8(static_cast<uint8_t>(i * 3 + 2));
  b.u16(0x0102).u16(0x0304).u16(0x0506).u16(0x0708);
  b.u16(0x1112).u16(0x1314);
  auto file = q3d_file("Q3D2", "bmt3", {finish_block(b)});
  auto expected = with_swaps(file, kFirstBlock,
                             {{0, 4, 2}, {0x08, 2}, {0x0C, 4, 30}, {0x84 + 8, 2, 74},
                              {0x84 + 188, 2, 72}, {0x1D0, 2}, {0x1D8 + 2, 2}, {0x1D8 + 4, 4, 5},
                              {0x1D8 + 24, 2}, {0x1D8 + 28, 4, 18}, {0x23C, 2, 4}, {0x244, 2, 2}});
  expect_model(file, expected);
}

// Malformed files: each is refused and left exactly as it was.
struct BadModel {
  const char* why;
  std::vector<uint8_t> file;
};

std::vector<BadModel> bad_models() {
  std::vector<BadModel> cases;
  {
    BeWriter b = block_head("DRW1");
    b.u16(0xFFFF).u16(0).u32(0x14).u32(0x14);  // 65535 indices in a 20-byte block
    cases.push_back({"table past the end of the file", q3d_file("Q3D2", "bmd3", {finish_block(b)})});
  }
  {
    auto file = q3d_file("Q3D2", "bmd3", {finish_block(hierarchy_head())});
    test_support::BeWriter w;
    w.bytes(file);
    w.put32(kFirstBlock + 4, 0x10000);
    cases.push_back({"block size past the end of the file", w.data()});
  }
  {
    BeWriter b = block_head("INF1");
    auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
    cases.push_back({"block too short for its header", file});
  }
  {
    auto file = q3d_file("Q3D2", "bmd3", {finish_block(hierarchy_head())});
    BeWriter w;
    w.bytes(file);
    w.put32(12, 2);  // a second block that is not there
    cases.push_back({"block count past the last block", w.data()});
  }
  {
    BeWriter b = block_head("TEX1");
    b.u16(0).u16(0).u32(0).u32(0);
    auto file = q3d_file("Q3D2", "bmd3", {finish_block(b)});
    BeWriter w;
    w.bytes(file);
    w.put32(kFirstBlock + 4, 0);  // size 0 would never advance
    w.put32(12, 0xFFFFFFFF);
    cases.push_back({"zero-size block with a huge block count", w.data()});
  }
  {
    BeWriter b = block_head("MAT3");
    b.u16(1).u16(0xFFFF).u32(0x84);
    b.pad_to(0x84);
    b.put32(0x10, 0x1000);  // material index offset past the block and file
    auto file = q3d_file("Q3D2", "bmt3", {finish_block(b)});
    cases.push_back({"material table offset past the block", file});
  }
  {
    BeWriter b = block_head("DRW1");
    b.u16(2).u16(0).u32(0x14).u32(0x02);  // indices over the block's own tag and size
    b.zeros(8);
    cases.push_back({"table over the block head", q3d_file("Q3D2", "bmd3", {finish_block(b)})});
  }
  {
    BeWriter b = block_head("1NF1");  // a digit at both ends: no mark could tell
    b.zeros(16);
    cases.push_back({"first block tag without a readable mark", q3d_file("Q3D2", "bmd3", {finish_block(b)})});
  }
  return cases;
}

TEST(ConvertModel, MalformedFilesAreRefusedAndLeftAsStored) {
  for (BadModel& bad : bad_models()) {
    SCOPED_TRACE(bad.why);
    auto copy = bad.file;
    auto result = convert_model(copy);
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(copy, bad.file);
  }
}

TEST(ConvertModel, OtherFilesAreNotTouched) {
  EXPECT_EQ(convert_model({}).outcome, Outcome::not_recognised);
  auto inf = finish_block(hierarchy_head());
  struct Case {
    const char* why;
    std::vector<uint8_t> file;
  } cases[] = {
      {"other magic", q3d_file("Q3D3", "bmd3", {inf})},
      {"no blocks", q3d_file("Q3D2", "bmd3", {})},
      {"header cut short", std::vector<uint8_t>(20, 0x51)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto copy = c.file;
    EXPECT_EQ(convert_model(copy).outcome, Outcome::not_recognised);
    EXPECT_EQ(copy, c.file);
  }
}

}  // namespace
