// Primitive starts and ends, the vertex and raw writers, debug labels and
// extension commands.
#include "vesper/vx/primitive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vesper/vx/display_list.h"
#include "vesper/vx/vertex_format.h"
#include "vx_api_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;
using test::VxApiTest;

// Drives the primitive, vertex and extension calls through the fixture and compares the bytes they
// append with a stream from StreamBuilder or one written out by hand. The byte-comparing cases
// call start_clean first, so that take returns just what the case wrote. The round-trip case
// instead runs the decoder and looks at the draws that reach the renderer. Fatal paths run inside
// EXPECT_DEATH, so the abort happens in a child process and the parent's state is unchanged
// afterwards.
class PrimitiveTest : public VxApiTest {};

TEST_F(PrimitiveTest, AutoSizedPrimitiveGetsItsByteSizePatchedIn) {
  start_clean();
  VXBegin(VX_TRIANGLES, 3, VX_AUTO);
  const float v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 3; ++i) position3f32(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  VXEnd();
  StreamBuilder s;
  // 0x93 is the triangle opcode 0x90 with format 3 in its low bits. The size is 3 vertices of
  // three 4-byte floats, 36 bytes, which is known only once the data has been written.
  s.escape(VX_VESPER_DRAW_SIZED).u8(0x93).u32(36);
  for (float f : v) s.f32(f);
  EXPECT_EQ(take(), s.bytes());
}

TEST_F(PrimitiveTest, DrawsRoundTripThroughTheDecoder) {
  // The sized draw carries bytes and no vertex count, so the decoder needs the format: three
  // floats make 12 bytes, and 36 / 12 gives the 3 vertices expected below.
  set_vtx_attr_fmt(3, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_TRIANGLES, 3, VX_AUTO);
  for (int i = 0; i < 3; ++i) position3f32(static_cast<float>(i), 0, 0);
  VXEnd();
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  // Two triangles share the edge between vertices 1 and 2, so 6 indices need just 4 vertices. The
  // indices go in with the start and the vertex data follows.
  VXBeginIndexed(3, 4, indices, 6);
  for (int i = 0; i < 4; ++i) position3f32(static_cast<float>(i), 1, 0);
  VXEnd();
  decode();
  const auto draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertex_count, 3u);
  EXPECT_EQ(draws[1].index_count, 6u);
  EXPECT_EQ(state().vtx_fmts[3][VX_VA_POS].type, VX_F32);
}

TEST_F(PrimitiveTest, CountedPrimitiveWarnsWhenDataDoesNotDivide) {
  struct Case {
    uint32_t bytes;
    bool warns;
  };
  // 40 bytes make 10 per vertex, 41 leave one over, and 0 divides evenly, so an empty primitive
  // draws no warning.
  for (const Case c : {Case{40, false}, Case{41, true}, Case{0, false}}) {
    start_clean();
    // Without this, the warning from the 41-byte case would still be found in the 0-byte case.
    log_.clear();
    VXBegin(VX_QUADS, 7, 4);
    for (uint32_t i = 0; i < c.bytes; ++i) param1u8(static_cast<uint8_t>(i));
    VXEnd();
    const std::vector<uint8_t> b = take();
    // The header is an opcode and a 16-bit count. Data that does not divide is kept as written,
    // neither padded nor dropped.
    ASSERT_EQ(b.size(), 3 + c.bytes);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 3), (std::vector<uint8_t>{0x87, 0, 4}));
    EXPECT_EQ(logged("VXEnd: vertex data not evenly divisible: 41 bytes for 4 vertices"), c.warns)
        << c.bytes;
  }
}

TEST_F(PrimitiveTest, PrimitiveStartFlushesDirtyStateFirst) {
  start_clean();
  set_vtx_attr_fmt(7, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  VXBegin(VX_POINTS, 7, 1);
  StreamBuilder s;
  const ShadowState& sh = shadow();
  // The three words of format 7 must precede the draw, because the decoder reads vertices with the
  // format in force at that point. 0xBF is the point opcode 0xB8 with format 7.
  s.cp(0x77, sh.vat_a[7]).cp(0x87, sh.vat_b[7]).cp(0x97, sh.vat_c[7]).u8(0xBF).u16(1);
  EXPECT_EQ(take(), s.bytes());
}

TEST_F(PrimitiveTest, EndWithoutPrimitiveDoesNothing) {
  start_clean();
  fifo::begin_frame();
  // Taken before the call, so the comparison shows that a stray VXEnd publishes nothing as well as
  // writing nothing.
  const uint64_t published = fifo::state().published.load();
  VXEnd();
  EXPECT_TRUE(written().empty());
  EXPECT_EQ(fifo::state().published.load(), published);
}

TEST_F(PrimitiveTest, IndexedStartWritesHeaderAndHostOrderIndices) {
  start_clean();
  const uint16_t indices[3] = {0x0102, 0, 1};
  VXBeginIndexed(2, 2, indices, 3);
  StreamBuilder s;
  // The counts are big-endian, but the indices are copied as they lie in memory. The value 0x0102
  // has unequal bytes, so a swap would show.
  s.escape(VX_VESPER_DRAW_INDEXED).u8(0x92).u16(2).u32(3).raw(indices, sizeof indices);
  EXPECT_EQ(take(), s.bytes());
}

TEST_F(PrimitiveTest, IndexedStartRefusesBadArgumentsInOrder) {
  const uint16_t idx[4] = {};
  struct Case {
    uint16_t vertices;
    const uint16_t* indices;
    uint32_t count;
    const char* message;
  };
  // The first row also breaks the null and index-count rules, so its message proves which check
  // wins. A count of 0 is divisible by 3 and needs its own check. In the last row two bytes per
  // index make 4294967298, which would wrap to 2 in 32 bits; idx holds 4 entries, so the call must
  // stop before reading them.
  const Case cases[] = {
      // The vertex count is checked before everything else.
      {0, nullptr, 0, "vertex count must be nonzero"},
      {3, nullptr, 3, "indices must not be null"},
      {3, idx, 0, "index count must be nonzero"},
      {3, idx, 4, "index count must describe whole triangles"},
      {3, idx, 0x80000001u, "index data size overflow"},  // 2^31 + 1: whole triangles
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(test::uncaptured([&] { VXBeginIndexed(0, c.vertices, c.indices, c.count); }),
                 std::string("VXBeginIndexed: ") + c.message)
        << c.message;
  }
}

TEST_F(PrimitiveTest, AutoSizeInsideADisplayListIsFatal) {
  alignas(32) uint8_t list[64];
  begin_display_list(list, sizeof list);
  EXPECT_DEATH(test::uncaptured([] { VXBegin(VX_TRIANGLES, 0, VX_AUTO); }),
               "VXBegin: VX_AUTO not supported in display lists");
  // The abort took place in the child, so the parent is still recording and has to close the list.
  end_display_list();
}

TEST_F(PrimitiveTest, WritersAppendBigEndianAtTheirWidth) {
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<uint8_t> bytes;
  };
  // In the halves row 0.5 * 255 = 127.5 is cut to 127, and 1.5 * 255 = 382.5 becomes 382 = 0x17E,
  // whose low byte is 126.
  const Case cases[] = {
      {"position3f32", [] { position3f32(1.0f, -2.0f, 0.5f); },
       {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0}},
      {"param4f32", [] { param4f32(0, 0, 0, 1.0f); }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}},
      {"tex_coord1f32", [] { tex_coord1f32(-1.0f); }, {0xBF, 0x80, 0, 0}},
      {"position3s16", [] { position3s16(-2, 0x1234, 1); }, {0xFF, 0xFE, 0x12, 0x34, 0, 1}},
      {"tex_coord2u16", [] { tex_coord2u16(0xABCD, 2); }, {0xAB, 0xCD, 0, 2}},
      {"normal1x16", [] { normal1x16(0x0102); }, {1, 2}},
      {"color4u8", [] { color4u8(1, 2, 3, 4); }, {1, 2, 3, 4}},
      {"normal3s8", [] { normal3s8(-1, 0, 127); }, {0xFF, 0, 0x7F}},
      {"tex_coord2s8", [] { tex_coord2s8(-128, 1); }, {0x80, 1}},
      {"color1x8", [] { color1x8(9); }, {9}},
      {"color1u32: red on top", [] { color1u32(0x11223344); }, {0x11, 0x22, 0x33, 0x44}},
      // No clamping: -0.5 gives -127, 2.0 gives 510, low bytes kept.
      {"color4f32", [] { color4f32(1.0f, 0.0f, -0.5f, 2.0f); }, {0xFF, 0, 0x81, 0xFE}},
      {"color4f32 halves", [] { color4f32(0.5f, 1.5f, 0, 0); }, {127, 126, 0, 0}},
      {"param1s32", [] { param1s32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"param1u64", [] { param1u64(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"cmd1u16", [] { cmd1u16(0x5000); }, {0x50, 0}},
  };
  start_clean();
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(take(), c.bytes) << c.name;
  }
}

TEST_F(PrimitiveTest, LongDebugLabelIsCutAtTheLengthLimit) {
  start_clean();
  const std::string label(70000, 'x');
  insert_debug_marker(label.c_str());
  const std::vector<uint8_t> b = take();
  // The five leading bytes are the escape 0x50, the 16-bit command 0x0022 and the 16-bit length.
  // That length field is why 70000 characters are cut to 65535.
  ASSERT_EQ(b.size(), 5u + 0xFFFF);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 5),
            (std::vector<uint8_t>{0x50, 0x00, 0x22, 0xFF, 0xFF}));
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_TRUE(logged("Debug marker size over u16 max, truncating"));
}

TEST_F(PrimitiveTest, DebugGroupsAndExtensionCommands) {
  start_clean();
  push_debug_group("ab");
  pop_debug_group();
  set_scissor_direct(1, 2, 3, 4);
  set_viewport_direct(0, 0, 640, 480, 0, 1);
  set_depth_bias(1, 2, 3, 4, 5);
  begin_offscreen(64, 32);
  end_offscreen();
  StreamBuilder s;
  s.label(VX_VESPER_PUSH_DEBUG_GROUP, "ab").escape(VX_VESPER_POP_DEBUG_GROUP);
  s.escape(VX_VESPER_SET_SCISSOR).u32(1).u32(2).u32(3).u32(4);
  s.escape(VX_VESPER_SET_VIEWPORT).f32(0).f32(0).f32(640).f32(480).f32(0).f32(1);
  s.escape(VX_VESPER_SET_DEPTH_BIAS).f32(1).f32(2).f32(3).f32(4).f32(5);
  s.escape(VX_VESPER_BEGIN_OFFSCREEN).u32(64).u32(32).escape(VX_VESPER_END_OFFSCREEN);
  // Comparing the whole sequence at once also shows that no call slips extra state between the
  // commands. Pop and end carry no payload.
  EXPECT_EQ(take(), s.bytes());
}

}  // namespace
}  // namespace vesper::vx
