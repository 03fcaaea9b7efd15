// Draw decoding: index generation per primitive, merging, sized and
// indexed draws, counts past 16 bits, array uploads and fog-range tables.
#include "vx/fifo/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "decode_fixture.h"
#include "vx/fifo/draw_state.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;

// Feeds hand-built command streams to the decoder and checks the draws, indices and storage the
// test renderer recorded. IndexCase rows call generate_indices directly, while DrawTest cases
// first decode a vertex format in SetUp and then send draws through StreamBuilder. Whether a draw
// merges depends on the one before it, so the order of draws within a test is part of what is
// tested. Well-formed streams go through run_ok; streams that must be refused go through run,
// whose error message is compared word for word.
struct IndexCase {
  const char* name;
  uint32_t kind, base, count;
  std::vector<uint16_t> expected;
};

class IndexGenerationTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexGenerationTest, ListsForEveryKind) {
  const IndexCase& c = GetParam();
  // The entry already present plays the part of an earlier draw's indices: the returned count must
  // leave it out, and the comparison starts one past it.
  std::vector<uint16_t> out = {0xAAAA};  // appends after what is there
  const auto n = cmd::generate_indices(out, c.kind, c.base, c.count);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, c.expected.size());
  EXPECT_EQ(std::vector<uint16_t>(out.begin() + 1, out.end()), c.expected);
}

// Each quad becomes two triangles closing on its first vertex, so 6 vertices give one quad and two
// leftovers that add nothing. Every second strip triangle swaps its first two vertices to keep the
// winding: from base 10 that is 10 11 12, then 12 11 13, then 12 13 14. Lines and points ignore
// base and count here and yield one fixed quad, because their count goes into the instance count.
INSTANTIATE_TEST_SUITE_P(
    Draws, IndexGenerationTest,
    ::testing::Values(
        IndexCase{"Quads", VX_QUADS, 0, 8, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        IndexCase{"QuadsTrailingPartialGroupDropped", VX_QUADS, 0, 6, {0, 1, 2, 2, 3, 0}},
        IndexCase{"Triangles", VX_TRIANGLES, 5, 3, {5, 6, 7}},
        IndexCase{"StripWithBase", VX_TRIANGLESTRIP, 10, 5, {10, 11, 12, 12, 11, 13, 12, 13, 14}},
        IndexCase{"Fan", VX_TRIANGLEFAN, 0, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        IndexCase{"StripWithoutWholeTriangle", VX_TRIANGLESTRIP, 0, 2, {}},
        IndexCase{"FanWithoutWholeTriangle", VX_TRIANGLEFAN, 4, 1, {}},
        IndexCase{"EmptyQuads", VX_QUADS, 0, 0, {}},
        IndexCase{"LinesAreOneInstancedQuad", VX_LINES, 9, 6, {0, 1, 3, 3, 2, 0}},
        IndexCase{"Points", VX_POINTS, 0, 1, {0, 1, 3, 3, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refusal is an empty optional, which callers can tell from the valid count of 0 that EmptyQuads
// gets.
TEST(IndexGeneration, OtherKindsAreRefused) {
  std::vector<uint16_t> out;
  EXPECT_FALSE(cmd::generate_indices(out, 0x88, 0, 3).has_value());
  EXPECT_FALSE(cmd::generate_indices(out, 0xC0, 0, 3).has_value());
}

class DrawTest : public test::DecodeTest {
 protected:
  // The format decoded here has 2-byte vertices, which the sizes in later tests rely on: six
  // vertices fill a 12-byte range.
  void SetUp() override {
    DecodeTest::SetUp();
    StreamBuilder s;
    test::simple_format(s);
    run_ok(s);
  }
  // Each call is decoded as a stream of its own, so merges seen in these tests reach across
  // separate runs.
  void draw(uint8_t kind, uint16_t count) {
    StreamBuilder s;
    const auto v = test::vertices(count);
    s.draw(kind, count, v.data(), v.size());
    run_ok(s);
  }
};

TEST_F(DrawTest, InstanceCountsOfLinesAndPoints) {
  // Six vertices make 6 / 2 = 3 separate lines, 6 - 1 = 5 strip segments and 6 points, one
  // instance each; quads are drawn as a single instance.
  const struct {
    uint8_t kind;
    uint32_t instances;
  } rows[] = {{VX_LINES, 3}, {VX_LINESTRIP, 5}, {VX_POINTS, 6}, {VX_QUADS, 1}};
  for (const auto& row : rows) draw(row.kind, 6);
  const auto draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 4u);  // lines never merge, nor does what follows them
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(draws[i].instance_count, rows[i].instances) << i;
  EXPECT_EQ(renderer_.indices_of(draws[0]), (std::vector<uint16_t>{0, 1, 3, 3, 2, 0}));
}

TEST_F(DrawTest, CompatibleDrawsMergeAndBecomeIndexedWhenNeeded) {
  draw(VX_TRIANGLES, 3);
  draw(VX_TRIANGLES, 3);
  auto draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertex_count, 6u);
  EXPECT_EQ(draws[0].index_range, 0u);  // still a plain list
  EXPECT_EQ(cmd::range_size(draws[0].vertex_range), 12u);

  // The six earlier vertices had no indices, so joining a quad first gives them 0 to 5. The quad
  // then starts at base 6 and adds 6 7 8 8 9 6, for 12 indices in all.
  draw(VX_QUADS, 4);
  draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertex_count, 10u);
  EXPECT_EQ(draws[0].index_count, 12u);
  EXPECT_EQ(renderer_.indices_of(draws[0]),
            (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 6}));
  // Three draws went in and the first opened the recorded draw, so two count as merged.
  EXPECT_EQ(renderer_.merged_draws(), 2u);
  // The vertices lie back to back in the vertex data.
  std::vector<uint8_t> expected = test::vertices(3);
  for (auto more : {test::vertices(3), test::vertices(4)}) {
    expected.insert(expected.end(), more.begin(), more.end());
  }
  EXPECT_EQ(renderer_.vertices(), expected);
}

TEST_F(DrawTest, StateChangesLinesAndFormatsStopMerging) {
  draw(VX_TRIANGLES, 3);
  StreamBuilder change;
  change.bp(BP_REG_Z_MODE_ID, 1);
  run_ok(change);
  draw(VX_TRIANGLES, 3);
  draw(VX_LINES, 2);
  draw(VX_TRIANGLES, 3);  // the last draw's line mode is 1: no merge
  draw(VX_TRIANGLES, 3);
  StreamBuilder other_format;
  other_format.cp(CP_REG_VAT_A_ID + 1, 0);
  const auto v = test::vertices(3);
  // The low bits of the opcode select the vertex format, here format 1, so this draw differs from
  // its predecessor even though the primitive is the same.
  other_format.draw(VX_TRIANGLES | 1, 3, v.data(), v.size());
  run_ok(other_format);
  const auto draws = renderer_.draws();
  // Six draws leave five: the first triangle, the one after the depth change, the lines, the two
  // merged triangles and the draw in the other format.
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[3].vertex_count, 6u);
}

TEST_F(DrawTest, CountsAboveSixteenBitsNeverWrap) {
  // A strip of 30000 vertices makes 89994 indices.
  draw(VX_TRIANGLESTRIP, 30000);
  auto draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].index_count, 89994u);
  EXPECT_EQ(renderer_.indices_of(draws[0]).size(), 89994u);

  // Merging stops before a merged draw's indices would pass vertex 65535.
  draw(VX_QUADS, 30000);
  // The first quads bring the draw to 60000 vertices, which 16-bit indices still reach; 8000 more
  // would make 68000, so they open a second draw.
  draw(VX_QUADS, 8000);
  draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertex_count, 60000u);
  // 30000 / 4 = 7500 quads of six indices each add 45000.
  EXPECT_EQ(draws[0].index_count, 89994u + 45000u);
  EXPECT_EQ(draws[1].vertex_count, 8000u);
  const auto indices = renderer_.indices_of(draws[0]);
  // The last quad starts at its own vertex 29996 and its list closes on that vertex, shifted by
  // the 30000 strip vertices before it.
  EXPECT_EQ(indices.back(), 30000 + 29996);
  // ASSERT stops at the first bad index instead of reporting up to 134994 of them.
  for (uint16_t i : indices) ASSERT_LT(i, 60000);
}

TEST_F(DrawTest, SizedDraws) {
  StreamBuilder setup;
  setup.cp(CP_REG_VAT_A_ID, 1 | 4 << 1);  // POS_XYZ F32: 12-byte vertices
  run_ok(setup);
  const auto v = test::vertices(40, 1);
  StreamBuilder three;
  // A sized draw carries a byte length and the decoder derives the count: 36 / 12 = 3 vertices.
  three.draw_sized(VX_TRIANGLES, v.data(), 36);
  run_ok(three);
  ASSERT_EQ(renderer_.draws().size(), 1u);
  EXPECT_EQ(renderer_.draws()[0].vertex_count, 3u);

  StreamBuilder none;
  none.draw_sized(VX_TRIANGLES, v.data(), 0);
  // An empty sized draw is still a whole command on the stream, and decoding must consume it
  // without recording a draw.
  ASSERT_EQ(none.size(), 3u + 5u);
  run_ok(none);
  EXPECT_EQ(renderer_.draws().size(), 1u);

  StreamBuilder ragged;
  // 40 bytes are three vertices and 4 bytes over. Unlike a partial quad, the remainder is an error
  // and is not dropped.
  ragged.draw_sized(VX_TRIANGLES, v.data(), 40);
  const auto r = run(ragged);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message,
            "VX_VESPER_DRAW_SIZED: 40 bytes is not a whole number of size-12 vertices");
}

TEST_F(DrawTest, IndexedDraws) {
  const auto v = test::vertices(4);
  StreamBuilder s;
  s.draw_indexed(VX_TRIANGLES, 4, {0, 1, 2, 2, 3, 0}, v.data(), v.size());
  run_ok(s);
  auto draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].index_count, 6u);
  EXPECT_EQ(renderer_.indices_of(draws[0]), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
  // The new indices are shifted by the 4 vertices already there, not by the 6 indices, and so
  // become 4 5 6.
  draw(VX_TRIANGLES, 3);  // a later draw merges into it
  draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(renderer_.indices_of(draws[0]), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6}));

  StreamBuilder empty;
  empty.draw_indexed(VX_TRIANGLES, 4, {}, v.data(), v.size());
  run_ok(empty);
  EXPECT_EQ(renderer_.draws().size(), 1u);

  StreamBuilder strip;
  strip.draw_indexed(VX_TRIANGLESTRIP, 4, {0, 1, 2}, v.data(), v.size());
  const auto r = run(strip);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message, "VX_VESPER_DRAW_INDEXED: primitive must be VX_TRIANGLES, got 152");
}

TEST_F(DrawTest, IndexCountBeyondTheStreamIsRefused) {
  // 0x80000001 indices are 4 GiB + 2 bytes; in 32 bits the byte count
  // would wrap to 2.
  const auto v = test::vertices(3);
  // With 12 bytes left after the header this gives 7 indices, or 14 bytes: the smallest count that
  // overruns.
  const auto one_too_many = static_cast<uint32_t>((6 + v.size()) / 2 + 1);
  for (uint32_t count : {0x80000001u, 0xFFFFFFFFu, one_too_many}) {
    SCOPED_TRACE(count);
    StreamBuilder s;
    // Written field by field so that the count can disagree with the data. The 3-byte escape,
    // primitive, vertex count and index count take 3 + 1 + 2 + 4 = 10 bytes, the offset named in
    // the error.
    s.escape(VX_VESPER_DRAW_INDEXED).u8(VX_TRIANGLES).u16(3).u32(count);
    s.u16(0).u16(1).u16(2);
    s.raw(v.data(), v.size());
    const auto r = run(s);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->message,
              "Reader overrun: need " + std::to_string(uint64_t{count} * 2) +
                  " bytes at offset 10, have " + std::to_string(6 + v.size()));
    EXPECT_TRUE(renderer_.draws().empty());
  }
}

TEST_F(DrawTest, CutOffVertexDataIsDumpedAndRefused) {
  StreamBuilder s;
  // Three 2-byte vertices need 6 bytes after the 3-byte header, but two follow.
  s.u8(VX_TRIANGLES).u16(3).u8(1).u8(2);
  const auto r = run(s);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message, "draw vertex data overrun: need 6 bytes at pos 3, have 2");
  EXPECT_TRUE(logged("  hex dump around draw cmd (pos 0-5):[90] 00 03 01 02"));

  StreamBuilder unsupported;
  // One whole 2-byte vertex follows, so the data is long enough and the primitive type alone
  // causes the error.
  unsupported.u8(0x88).u16(1).u8(0).u8(0);
  const auto u = run(unsupported);
  ASSERT_TRUE(u.error.has_value());
  EXPECT_EQ(u.error->message, "unsupported primitive type 136");
}

TEST_F(DrawTest, UnsizableAttributeFormatIsRefused) {
  StreamBuilder s;
  s.cp(CP_REG_VAT_A_ID, 5 << 1);  // position type 5 does not exist
  s.u8(VX_TRIANGLES).u16(1);
  const auto r = run(s);
  ASSERT_TRUE(r.error.has_value());
  // The component type numbers are shared between attributes, so type 5 is reported under its
  // colour name.
  EXPECT_EQ(r.error->message, "comp_type_size: Unsupported component type VX_RGBA8");
}

TEST_F(DrawTest, VertexSizeFollowsDescriptorAndFormat) {
  StreamBuilder s;
  // Matrix index, position XYZ s16, normal NBT3 as 8-bit indices, colour
  // RGBA8 direct, two texture coordinates ST f32 and S u8.
  s.cp(CP_REG_VCD_LO_ID, 1 | VX_DIRECT << 9 | VX_INDEX8 << 11 | VX_DIRECT << 13);
  s.cp(CP_REG_VCD_HI_ID, VX_DIRECT | VX_DIRECT << 2);
  s.cp(CP_REG_VAT_A_ID + 2, 1 | 3 << 1 | 1u << 31 | 5 << 14 | 1 << 21 | 4 << 22);
  s.cp(CP_REG_VAT_B_ID + 2, 0);
  run_ok(s);
  // In order: matrix index 1, position 3 x 2, three normal indices, colour 4, first coordinate 2 x
  // 4, second coordinate 1, or 23 bytes.
  EXPECT_EQ(cmd::vertex_size(2, nullptr), 1u + 6u + 3u + 4u + 8u + 1u);
  EXPECT_EQ(state().vtx_size_cache_fmt, 2u);
}

TEST_F(DrawTest, IndexedArraysAreUploadedOncePerBinding) {
  // The stream carries only the address of this vector, so it must stay alive until run_ok has
  // decoded both draws.
  std::vector<uint8_t> positions(64, 7);
  StreamBuilder s;
  s.cp(CP_REG_VCD_LO_ID, VX_INDEX8 << 9);
  s.array_base(0, reinterpret_cast<uintptr_t>(positions.data()), 64, true);
  const uint8_t idx[] = {0, 1, 2};
  s.draw(VX_TRIANGLES, 3, idx, 3);
  s.bp(BP_REG_Z_MODE_ID, 1);  // forbid the merge
  s.draw(VX_TRIANGLES, 3, idx, 3);
  run_ok(s);
  const auto draws = renderer_.draws();
  ASSERT_EQ(draws.size(), 2u);
  // The array once, and once the block of array offsets the shader reads
  // from word storage[3].
  const auto& storage = renderer_.storage();
  // Storage word 3 counts 4-byte words, hence the factor. The block lies behind the 64-byte array
  // and takes 48 bytes, and its first word repeats the array offset in storage word 4.
  const size_t block = size_t{draws[0].storage[3]} * 4;
  ASSERT_GE(block, 64u);
  EXPECT_EQ(storage.size(), block + 48);
  uint32_t offset = 1;
  std::memcpy(&offset, storage.data() + block, 4);
  EXPECT_EQ(offset, draws[0].storage[4]);
  // Equal offsets show that the second draw reused the first upload, although the depth write kept
  // the two apart.
  EXPECT_EQ(draws[1].storage[4], draws[0].storage[4]);
  EXPECT_EQ(draws[1].storage[3], draws[0].storage[3]);
  EXPECT_EQ(draws[0].storage[0], cmd::range_offset(draws[0].vertex_range));
}

TEST_F(DrawTest, PipelineAndUniformsAreRebuiltOnlyWhenDirty) {
  draw(VX_QUADS, 4);
  StreamBuilder same;
  same.bp(BP_REG_Z_MODE_ID, 0);  // first write: dirty
  run_ok(same);
  draw(VX_QUADS, 4);
  draw(VX_LINES, 2);
  // Lines never merge, so this is a fourth recorded draw that still has to reuse the pipeline and
  // uniforms of the third.
  draw(VX_LINES, 2);
  EXPECT_EQ(renderer_.pipeline_builds(), 3u);  // first, after the z mode, lines
  EXPECT_EQ(renderer_.uniform_builds(), 3u);
}

TEST(FogRange, TableFollowsTheFactorsAndIsCached) {
  // The cache outlives a single test, so it is emptied before anything is counted.
  cmd::clear_fog_range_tables();
  cmd::FogRangeKey key;
  for (int i = 0; i < 10; ++i) key.factors[i] = static_cast<uint16_t>(64 * (i + 1));
  key.center = 0;
  key.width = 4;
  key.columns = 4;
  const std::vector<float> table = cmd::build_fog_range_table(key);
  ASSERT_EQ(table.size(), 4u);
  // Column 1: x = -0.25, e = 6.75, between the 7th and 8th factors in
  // pair-swapped order (8 and 7): k = 0.25 * 8 + 0.75 * 7 = 7.25.
  const float k = 7.25f;
  EXPECT_NEAR(table[1], std::sqrt(0.0625f + k * k) / k, 1e-6);
  EXPECT_FLOAT_EQ(table[1], table[2]);  // symmetric about the centre
  // Forty keys differing only in their column count are looked up, yet the cache must hold no more
  // than 32 tables.
  for (uint32_t i = 0; i < 40; ++i) {
    key.columns = i + 1;
    cmd::find_fog_range_table(key);
  }
  EXPECT_EQ(cmd::fog_range_table_count(), 32u);
}

}  // namespace
}  // namespace vesper::vx
