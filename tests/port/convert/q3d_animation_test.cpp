// Q3D animation conversion: key-frame tables sized by their counts, the
// TTK1 rotation tables at a third of the count, pattern entries, notes for
// blocks left as stored, and the refusal of tables outside the file.
#include <algorithm>

#include <gtest/gtest.h>

#include "qstl/convert/q3d.h"
#include "support/resource_builders.h"

namespace {

using qstl::byteswap::convert_animation;
using qstl::byteswap::Outcome;
using test_support::BeWriter;
using test_support::block_head;
using test_support::finish_block;
using test_support::q3d_file;
using test_support::with_swaps;

constexpr size_t kFirstBlock = 32;

void expect_animation(std::vector<uint8_t> file, const std::vector<uint8_t>& expected) {
  auto result = convert_animation(file);
  ASSERT_EQ(result.outcome, Outcome::converted) << result.message;
  EXPECT_EQ(file, expected);
  EXPECT_EQ(convert_animation(file).outcome, Outcome::already_converted);
  EXPECT_EQ(file, expected);
}

void fill(BeWriter& b, size_t bytes, uint8_t seed) {
  for (size_t i = 0; i < bytes; ++i) b.u8(static_cast<uint8_t>(seed + i * 5));
}

// ANK1 / ANF1 with one joint: the first table holds 27 (key) or 18 (full)
// values per joint; then 2 scales, 3 rotations and 1 translation.
TEST(ConvertAnimation, JointTransformTablesFollowTheirCounts) {
  for (auto [tag, per_joint] : {std::pair{"ANK1", 27}, std::pair{"ANF1", 18}}) {
    SCOPED_TRACE(tag);
    BeWriter b = block_head(tag);
    size_t joints = 0x24, scales = joints + per_joint * 2, rotations = scales + 8,
           translations = rotations + 6;
    b.u8(1).u8(2).u16(30).u16(1).u16(2).u16(3).u16(1);
    b.u32(uint32_t(joints)).u32(uint32_t(scales)).u32(uint32_t(rotations)).u32(uint32_t(translations));
    fill(b, per_joint * 2 + 8 + 6, 0x10);
    fill(b, 4 + 2, 0x80);  // translation, then two bytes of padding that stay
    auto file = q3d_file("Q3D1", "bck1", {finish_block(b)});
    expect_animation(file, with_swaps(file, kFirstBlock,
                                      {{0, 4, 2}, {0x0A, 2, 5}, {0x14, 4, 4},
                                       {joints, 2, size_t(per_joint)}, {scales, 4, 2},
                                       {rotations, 2, 3}, {translations, 4, 1}}));
  }
}

// TTK1 with 4 texture-matrix entries in the first set: 36 key values and
// 4 / 3 = 1 rotation-scale value; the second set is empty.
TEST(ConvertAnimation, TextureTransformRotationTableIsAThirdOfTheCount) {
  BeWriter b = block_head("TTK1");
  b.u8(0).u8(1).u16(20).u16(4).u16(1).u16(1).u16(1);  // 0x08..0x13
  b.u32(0x60).u32(0xA8).u32(0xAC).u32(0xB0).u32(0xB4).u32(0xC4).u32(0xC8).u32(0xCC);
  b.u16(0).u16(0).u16(0).u16(0);
  b.pad_to(0x60);
  fill(b, 72, 0x21);             // 0x60: 36 values
  b.u16(0x0A0B).u16(0xEEEE);     // 0xA8: one value, then a value that stays
  b.text("NM").u16(0);           // 0xAC: name table stays
  b.u8(1).u8(2).u8(3).u8(4);     // 0xB0: matrix ids stay
  fill(b, 16, 0x40);             // 0xB4: four centre values
  b.u32(0x01020304);             // 0xC4: one rotation value
  b.u16(0x0506).u16(0xEEEE);     // 0xC8: one scale value, pad stays
  b.u32(0x0708090A);             // 0xCC: one translation value
  auto file = q3d_file("Q3D1", "btk1", {finish_block(b)});
  expect_animation(file, with_swaps(file, kFirstBlock,
                                    {{0, 4, 2}, {0x0A, 2, 5}, {0x34, 2, 4}, {0x14, 4, 8},
                                     {0x3C, 4, 9}, {0x60, 2, 36}, {0xA8, 2, 1}, {0xB4, 4, 4},
                                     {0xC4, 4, 1}, {0xC8, 2, 1}, {0xCC, 4, 1}}));
}

// Colour, TEV and visibility blocks with every table offset 0: only the
// header fields change, whatever the counts say.
TEST(ConvertAnimation, HeaderFieldsOfBlocksWithoutTables) {
  struct Case {
    const char* tag;
    size_t header;
    std::vector<test_support::Swap> swaps;
  } cases[] = {
      {"PAK1", 0x34, {{0x0C, 2, 6}, {0x18, 4, 7}}},
      {"PAF1", 0x34, {{0x0C, 2, 6}, {0x18, 4, 7}}},
      {"TRK1", 0x58, {{0x0A, 2, 11}, {0x20, 4, 14}}},
      {"VAF1", 0x18, {{0x0A, 2, 3}, {0x10, 4, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    BeWriter b = block_head(c.tag);
    b.u8(1).u8(2);
    while (b.size() < c.header) b.u16(0x0003);  // counts 3, offsets 0x00030003...
    auto raw = finish_block(b);
    // ...so clear the offset fields: 32-bit fields from the second swap run.
    for (size_t i = 0; i < c.swaps[1].count; ++i) {
      std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(c.swaps[1].at + 4 * i), 4, 0);
    }
    auto file = q3d_file("Q3D1", "bpk1", {raw});
    auto expected = with_swaps(file, kFirstBlock, {{0, 4, 2}});
    for (const auto& swap : c.swaps) expected = with_swaps(expected, kFirstBlock, {swap});
    expect_animation(file, expected);
  }
}

// PAK1 with two materials: 24 key values, 2 material indices, and four
// colour tables of 1 to 4 values.
TEST(ConvertAnimation, MaterialColourKeyTablesFollowTheirCounts) {
  BeWriter b = block_head("PAK1");
  b.u8(0).u8(1).u16(40).u16(0).u16(2).u16(1).u16(2).u16(3).u16(4);
  b.u32(0x34).u32(0x64).u32(0x68).u32(0x6C).u32(0x6E).u32(0x72).u32(0x78);
  fill(b, 48, 0x01);          // 0x34
  b.u16(0x0102).u16(0x0304);  // 0x64
  b.text("NM");               // 0x68: name table stays
  b.u16(0);
  b.u16(0x1111);                          // 0x6C: 1 value
  b.u16(0x2121).u16(0x2222);              // 0x6E: 2 values
  b.u16(0x3131).u16(0x3232).u16(0x3333);  // 0x72: 3 values
  b.u16(0x4141).u16(0x4242).u16(0x4343).u16(0x4444);  // 0x78: 4 values
  auto file = q3d_file("Q3D1", "bpk1", {finish_block(b)});
  expect_animation(file, with_swaps(file, kFirstBlock,
                                    {{0, 4, 2}, {0x0C, 2, 6}, {0x18, 4, 7}, {0x34, 2, 24},
                                     {0x64, 2, 2}, {0x6C, 2, 1}, {0x6E, 2, 2}, {0x72, 2, 3},
                                     {0x78, 2, 4}}));
}

TEST(ConvertAnimation, PatternEntriesConvertTheirFirstTwoValues) {
  BeWriter b = block_head("TPT1");
  b.u8(0).u8(0).u16(10).u16(2).u16(3);
  b.u32(0x20).u32(0x30).u32(0x38).u32(0x3C);
  b.u16(0x0102).u16(0x0304).u8(1).u8(2).u8(3).u8(4);  // 0x20: entries
  b.u16(0x1112).u16(0x1314).u8(5).u8(6).u8(7).u8(8);
  b.u16(0x2122).u16(0x2324).u16(0x2526).u16(0);       // 0x30: 3 values, pad
  b.u16(0x3132).u16(0x3334);                           // 0x38: 2 values
  b.text("NAME");                                      // 0x3C: stays
  auto file = q3d_file("Q3D1", "btp1", {finish_block(b)});
  expect_animation(file, with_swaps(file, kFirstBlock,
                                    {{0, 4, 2}, {0x0A, 2, 3}, {0x10, 4, 4}, {0x20, 2, 2},
                                     {0x28, 2, 2}, {0x30, 2, 3}, {0x38, 2, 2}}));
}

TEST(ConvertAnimation, ClusterBlockOfABlk1FileGetsOnlyItsTagSizeAndANote) {
  BeWriter b = block_head("CLK1");
  b.u32(0x01020304).u32(0x05060708);
  auto file = q3d_file("Q3D1", "blk1", {finish_block(b)});
  auto copy = file;
  auto result = convert_animation(copy);
  ASSERT_EQ(result.outcome, Outcome::converted);
  EXPECT_EQ(copy, with_swaps(file, kFirstBlock, {{0, 4, 2}}));
  EXPECT_EQ(result.notes, std::vector<std::string>{
                              "qstl: Q3D animation block CLK1 is not converted for the host yet"});
}

TEST(ConvertAnimation, ModelMagicAndOutOfFileTablesAreLeftAlone) {
  BeWriter b = block_head("VAF1");
  b.u8(0).u8(0).u16(10).u16(2).u16(0).u32(0x18).u32(0);
  b.u16(1).u16(2);  // two shapes need four values: the table ends the file
  auto block = finish_block(b);

  auto model = q3d_file("Q3D2", "bva1", {block});
  auto copy = model;
  EXPECT_EQ(convert_animation(copy).outcome, Outcome::not_recognised);
  EXPECT_EQ(copy, model);

  auto cut = q3d_file("Q3D1", "bva1", {block});
  copy = cut;
  EXPECT_EQ(convert_animation(copy).outcome, Outcome::refused);
  EXPECT_EQ(copy, cut);
}

}  // namespace
