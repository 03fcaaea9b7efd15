// FONT conversion: header mark, block heads and fields, MAP1 entries by
// mapping kind, refusal of blocks outside the buffer, and the resident font.
#include "qstl/convert/font.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/resource_builders.h"

namespace {

using namespace qstl::byteswap;
using test_support::BeWriter;
using test_support::block_head;
using test_support::finish_block;
using test_support::with_swaps;

// The header takes 8 + 4 + 4 + 16 = 32 bytes, which is why the tests look for the first block at
// offset 32. The total size at offset 8 is patched in last, once every block has been appended.
std::vector<uint8_t> font_file(std::initializer_list<std::vector<uint8_t>> blocks) {
  BeWriter f;
  f.text("FONTbfn1").u32(0).u32(uint32_t(blocks.size())).zeros(16);
  for (const auto& b : blocks) f.bytes(b);
  f.put32(8, uint32_t(f.size()));
  return std::move(f.data());
}

// Ten values follow at 0x10 whatever `entries` says, so a conversion that swaps too many or too
// few of them shows up in the whole-file comparison.
std::vector<uint8_t> map_block(uint16_t kind, uint16_t entries) {
  BeWriter m = block_head("MAP1");
  m.u16(kind).u16(0x20).u16(0x7F).u16(entries);
  for (uint16_t i = 0; i < 10; ++i) m.u16(0x0100 + i);
  return finish_block(m);
}

TEST(ConvertFont, BlocksConvertTheirFields) {
  BeWriter inf = block_head("INF1");
  for (uint16_t i = 0; i < 6; ++i) inf.u16(0x1100 + i);
  inf.u32(0xAAAAAAAA);  // padding stays
  BeWriter wid = block_head("WID1");
  wid.u16(0).u16(3).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).u8(8);
  BeWriter gly = block_head("GLY1");
  // Four 16-bit fields fill 0x08 to 0x0F, the 32-bit one sits at 0x10 and five more 16-bit ones
  // start at 0x14. The closing 0xBBBB at 0x1E is outside that run and must keep its stored order.
  gly.u16(1).u16(2).u16(3).u16(4).u32(0x00004000).u16(5).u16(6).u16(7).u16(8).u16(9).u16(0xBBBB);
  gly.u32(0x12345678);  // glyph sheet stays
  auto inf_b = finish_block(inf), wid_b = finish_block(wid), gly_b = finish_block(gly);
  auto file = font_file({inf_b, wid_b, gly_b});
  size_t at = 32;
  // A swap is offset, width and count: the 8-byte mark is reversed as one unit, then the two
  // 32-bit words at 8 and 12.
  auto expected = with_swaps(file, {{0, 8}, {8, 4, 2}});
  expected = with_swaps(expected, at, {{0, 4, 2}, {8, 2, 6}});
  at += inf_b.size();
  expected = with_swaps(expected, at, {{0, 4, 2}, {8, 2, 2}});
  at += wid_b.size();
  expected = with_swaps(expected, at, {{0, 4, 2}, {8, 2, 4}, {0x10, 4}, {0x14, 2, 5}});

  EXPECT_EQ(convert_font(file).outcome, Outcome::converted);
  EXPECT_EQ(file, expected);
  // Swapping twice would restore the stored order, so the second call has to notice the reversed
  // mark and leave the bytes alone.
  EXPECT_EQ(convert_font(file).outcome, Outcome::already_converted);
  EXPECT_EQ(file, expected);
}

TEST(ConvertFont, MappingEntriesFollowTheKind) {
  struct Case {
    uint16_t kind;
    uint16_t entries;
    // Number of 16-bit values expected to change from 0x10 on: none for kinds 0 and 4, one per
    // entry for 1 and 2, two per entry for 3, so 5 entries give 10.
    size_t values;
  } cases[] = {{0, 5, 0}, {1, 5, 5}, {2, 4, 4}, {3, 5, 10}, {4, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto file = font_file({map_block(c.kind, c.entries)});
    auto expected = with_swaps(file, {{0, 8}, {8, 4, 2}});
    expected = with_swaps(expected, 32, {{0, 4, 2}, {8, 2, 4}, {0x10, 2, c.values}});
    EXPECT_EQ(convert_font(file).outcome, Outcome::converted);
    EXPECT_EQ(file, expected);
  }
}

TEST(ConvertFont, MalformedFontsAreRefusedAndLeftAsStored) {
  auto too_many = font_file({map_block(3, 6)});  // 12 values, room for 10
  BeWriter count;
  count.bytes(font_file({map_block(0, 0)}));
  count.put32(12, 5);  // four blocks announced that are not there
  BeWriter short_inf;
  // This INF1 block is only a head, with none of its 16-bit fields behind it.
  short_inf.bytes(font_file({finish_block(block_head("INF1"))}));
  for (auto* file : {&too_many, &count.data(), &short_inf.data()}) {
    auto before = *file;
    EXPECT_EQ(convert_font(*file).outcome, Outcome::refused);
    EXPECT_EQ(*file, before);
  }
  // The kit's entry point: a refused resource gives null, others pass.
  auto copy = too_many;
  EXPECT_EQ(convert_font(copy.data(), copy.size()), nullptr);
  uint8_t other[8] = {'N', 'O', 'T', 'F', 0, 0, 0, 0};
  EXPECT_EQ(convert_font(other, sizeof other), other);
  EXPECT_EQ(convert_font(nullptr, 0), nullptr);
}

TEST(ConvertFont, ResidentFontIsConvertedOnceAndAlwaysTheSame) {
  std::span<const uint32_t> words = resident_font_words();
  ASSERT_EQ(words.size() * 4, 16736u);
  std::span<const uint8_t> font = resident_font();
  ASSERT_EQ(font.size(), 16736u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(font.data()) % 32, 0u);
  // The cast only provides the mutable pointer type that convert_font takes. The result must be
  // the pointer resident_font() returned, so both routes share one converted copy.
  auto* stored = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data()));
  EXPECT_EQ(convert_font(stored, 16736), font.data());
  EXPECT_EQ(resident_font().data(), font.data());

  // Converted: the four blocks read in host order.
  EXPECT_EQ(test_support::host32(font, 8), 16736u);
  EXPECT_EQ(test_support::host32(font, 12), 4u);
  size_t at = 32;
  const char* tags[] = {"INF1", "WID1", "MAP1", "GLY1"};
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(test_support::host32(font, at), test_support::be32(std::span(
                                                   reinterpret_cast<const uint8_t*>(tag), 4), 0));
    // The step uses the converted size, so a size left in file order would throw off the next tag
    // check. The four sizes must end exactly at the file size.
    at += test_support::host32(font, at + 4);
  }
  EXPECT_EQ(at, 16736u);
  // GLY1 is the last block, a 0x20-byte head plus the sheet, so its start is counted back from the
  // end: 16736 - 16416 = 320.
  size_t gly = at - (0x20 + 16384);
  EXPECT_EQ(test_support::host16(font, gly + 0x0C), 12);  // cell width
  EXPECT_EQ(test_support::host16(font, gly + 0x0E), 12);  // cell height
  EXPECT_EQ(test_support::host32(font, gly + 0x10), 16384u);

  // The sheet in 4-bit intensity, 8 x 8 tiles, 64 a row: 'A' (cell 33:
  // column 33, row 0) shows its 5 x 7 dots from 3 right and 2 below the
  // cell corner.
  std::span<const uint8_t> sheet = font.subspan(gly + 0x20, 16384);
  auto dot = [&](uint32_t x, uint32_t y) {
    // A tile is 32 bytes, 4 per row, with the left dot of each pair in the high half. For x = 400,
    // y = 2: tile 50, byte 50 * 32 + 2 * 4 + 0 = 1608, high half.
    uint8_t byte = sheet[((y / 8) * 64 + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
    return (x % 2 == 0 ? byte >> 4 : byte & 0x0F) != 0;
  };
  const char* letter_a[] = {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"};
  for (uint32_t row = 0; row < 7; ++row) {
    std::string drawn;
    for (uint32_t column = 0; column < 5; ++column) drawn += dot(33 * 12 + 3 + column, 2 + row) ? '#' : '.';
    EXPECT_EQ(drawn, letter_a[row]) << "row " << row;
  }
  // Cell 0 is the space, so all 12 x 12 dots must be blank; a wrong tile order could bring in dots
  // from other cells.
  for (uint32_t y = 0; y < 12; ++y) {
    for (uint32_t x = 0; x < 12; ++x) EXPECT_FALSE(dot(x, y)) << "space cell at " << x << "," << y;
  }
}

}  // namespace
