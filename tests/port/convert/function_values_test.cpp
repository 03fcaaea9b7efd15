// FVB conversion: paragraph bodies by type in short and long form, the
// string list, notes for types left as stored, the mark, and refusal of
// paragraphs that run past their block.
#include <cstring>

#include <gtest/gtest.h>

#include "qstl/convert/function_values.h"
#include "support/resource_builders.h"

namespace {

using qstl::byteswap::convert_function_values;
using qstl::byteswap::Outcome;
using test_support::BeWriter;
using test_support::with_swaps;

BeWriter fvb_header(uint32_t blocks) {
  BeWriter f;
  f.text("FVB").u8(0).u16(0xFEFF).u16(0x0100).u32(0).u32(blocks);
  return f;
}

// A block: size, a 16-bit pad, the id length and a 3-byte id (padded to 4).
size_t begin_block(BeWriter& f) {
  size_t start = f.size();
  f.u32(0).u16(0).u16(3).text("obj").u8(0);
  return start;
}

void end_block(BeWriter& f, size_t start) { f.put32(start, uint32_t(f.size() - start)); }

std::vector<uint8_t> marked(std::vector<uint8_t> bytes) {
  std::memcpy(bytes.data() + 8, "T2HC", 4);
  return bytes;
}

TEST(ConvertFunctionValues, ParagraphBodiesAreConvertedByType) {
  BeWriter f = fvb_header(2);
  size_t b0 = begin_block(f);
  size_t p1 = f.size();  // short, type 0x01: two values
  f.u16(8).u16(0x01).u32(0x01020304).u32(0x05060708);
  size_t p2 = f.size();  // long, type 0x12: 10 bytes, the last 2 stay
  f.u16(0x8000).u16(10).u32(0x12).u32(0x11121314).u32(0x15161718).u16(0x191A).u16(0);
  size_t p3 = f.size();  // type 0x15: two 16-bit values
  f.u16(4).u16(0x15).u16(0x2122).u16(0x2324);
  size_t p4 = f.size();  // type 0x10: two strings, "ab" and "cdefg"
  f.u16(24).u16(0x10).u32(2).u32(2).text("ab").u16(0).u32(5).text("cdefg").zeros(3);
  f.u16(0).u16(0);       // type 0: ends the block's list
  f.u32(0x31323334);     // after the end: stays
  end_block(f, b0);
  size_t b1 = begin_block(f);
  // type 2: a note, the body stays
  f.u16(4).u16(0x02).u32(0x41424344);
  size_t p6 = f.size();  // the walk goes on after it
  f.u16(4).u16(0x16).u32(0x51525354);
  end_block(f, b1);
  auto file = f.data();

  auto expected = with_swaps(marked(file), {{p1 + 4, 4, 2},
                                            {p2 + 8, 4, 2},
                                            {p3 + 4, 2, 2},
                                            {p4 + 4, 4, 2},
                                            {p4 + 16, 4},
                                            {p6 + 4, 4}});
  auto copy = file;
  auto result = convert_function_values(copy);
  ASSERT_EQ(result.outcome, Outcome::converted) << result.message;
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(result.notes,
            std::vector<std::string>{"qstl: FVB paragraph type 0x2 is not converted for the host"});
  EXPECT_EQ(convert_function_values(copy).outcome, Outcome::already_converted);
  EXPECT_EQ(copy, expected);
}

TEST(ConvertFunctionValues, NoBlocksGetsOnlyTheMark) {
  auto file = fvb_header(0).data();
  auto copy = file;
  EXPECT_EQ(convert_function_values(copy).outcome, Outcome::converted);
  EXPECT_EQ(copy, marked(file));
}

TEST(ConvertFunctionValues, MalformedFilesAreRefusedAndOthersIgnored) {
  auto one_paragraph = [](uint16_t first, uint16_t second) {
    BeWriter f = fvb_header(1);
    size_t b = begin_block(f);
    f.u16(first).u16(second).u32(0x01020304);
    end_block(f, b);
    return f.data();
  };
  BeWriter block_past_end = fvb_header(1);
  block_past_end.u32(0x100).u16(0).u16(0);
  BeWriter zero_size_block = fvb_header(0xFFFFFFFF);
  zero_size_block.u32(0).u32(0);
  struct Case {
    const char* why;
    std::vector<uint8_t> file;
  } cases[] = {
      {"short paragraph larger than its block", one_paragraph(0x40, 0x01)},
      {"long paragraph larger than its block", one_paragraph(0xFFFF, 0xFFFF)},
      {"block past the end of the file", block_past_end.data()},
      {"zero-size block with a huge count", zero_size_block.data()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto copy = c.file;
    EXPECT_EQ(convert_function_values(copy).outcome, Outcome::refused);
    EXPECT_EQ(copy, c.file);
  }
  auto other_order = fvb_header(0).data();
  other_order[4] = 0xFF;
  other_order[5] = 0xFE;
  EXPECT_EQ(convert_function_values(other_order).outcome, Outcome::not_recognised);
  EXPECT_EQ(convert_function_values({}).outcome, Outcome::not_recognised);
}

}  // namespace
