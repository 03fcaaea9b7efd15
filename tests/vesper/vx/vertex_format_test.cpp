// Vertex descriptor, attribute formats, arrays, texture-coordinate
// generation, line and point settings.
#include "vesper/vx/vertex_format.h"

#include <gtest/gtest.h>

#include "vx_api_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;
using test::VxApiTest;

// Checks how vertex settings are packed into the shadow registers, when they are written, and how
// the decoder reads them back. Descriptor and attribute format calls only change shadow words and
// set dirty bits, and flush() turns those into commands. Arrays, texture-coordinate generation and
// line and point settings append their commands at once. Tests that compare exact bytes therefore
// begin with start_clean(), and those that check deferred settings call flush() before looking at
// the FIFO or decoding.
class VertexFormatTest : public VxApiTest {};

TEST_F(VertexFormatTest, NormalFieldFollowsTheLastNormalTypeGiven) {
  ShadowState& sh = shadow();
  clear_vtx_desc();
  set_vtx_desc(VX_VA_NRM, VX_DIRECT);
  // Bit 9 is the direct position that clear_vtx_desc() leaves on; the normal type sits in bits
  // 11-12, so direct adds 0x800.
  EXPECT_EQ(sh.vcd_lo, 0xA00u);
  set_vtx_desc(VX_VA_NRM, VX_NONE);
  EXPECT_EQ(sh.vcd_lo, 0x200u);
  // The remembered type survives turning the normal off, even though its field in the word is now
  // zero.
  EXPECT_EQ(sh.nrm_type, 1u);
  // Turning one normal attribute off while the other is on keeps the
  // last type given.
  set_vtx_desc(VX_VA_NRM, VX_INDEX8);
  set_vtx_desc(VX_VA_NBT, VX_INDEX16);
  set_vtx_desc(VX_VA_NBT, VX_NONE);
  // Both attributes share this one field. The 16-bit index given for the second replaced the 8-bit
  // one, and it stays because the plain normal is still on.
  EXPECT_EQ((sh.vcd_lo >> 11) & 3, 3u);
  EXPECT_EQ(sh.dirty & kDirtyVtxDesc, kDirtyVtxDesc);
}

TEST_F(VertexFormatTest, DescriptorFlushCountsColoursNormalsAndCoordinates) {
  start_clean();
  const VXVtxDescList list[] = {{VX_VA_PNMTXIDX, VX_DIRECT}, {VX_VA_TEX2MTXIDX, VX_DIRECT},
                                {VX_VA_NBT, VX_INDEX16},     {VX_VA_CLR1, VX_INDEX8},
                                {VX_VA_TEX0, VX_DIRECT},     {VX_VA_TEX7, VX_INDEX16},
                                {VX_LIGHT_ARRAY, VX_DIRECT},  // no field: ignored
                                {VX_VA_NULL, VX_NONE}};
  clear_vtx_desc();
  set_vtx_descv(list);
  flush();
  // Bit 0 is the position matrix index and bit 3 that of texture 2. Bit 9 comes from
  // clear_vtx_desc(), as the list names no position. The normal field at bit 11 holds 3 and the
  // second colour's at bit 15 holds 2.
  const uint32_t lo = 1 | 1u << 3 | 1u << 9 | 3u << 11 | 2u << 15;
  StreamBuilder s;
  // The last word counts what each vertex carries: one colour in the low bits, 2 at bit 2 for the
  // normal with its two extra vectors, and two coordinates at bit 4. Colour 1 and coordinate 7
  // count as one each, whatever their number.
  s.cp(CP_REG_VCD_LO_ID, lo).cp(CP_REG_VCD_HI_ID, 1 | 3u << 14).xf(0x1008, {1 | 8 | 2u << 4});
  EXPECT_EQ(written(), s.bytes());
  decode();
  const VxState& st = state();
  // The three-vector normal is reported under the plain normal attribute.
  EXPECT_EQ(st.vtx_desc[VX_VA_NRM], VX_INDEX16);
  EXPECT_EQ(st.vtx_desc[VX_VA_CLR1], VX_INDEX8);
  EXPECT_EQ(st.vtx_desc[VX_VA_TEX7], VX_INDEX16);
  EXPECT_EQ(st.vtx_desc[VX_VA_TEX2MTXIDX], VX_DIRECT);
}

TEST_F(VertexFormatTest, AttributeFormatFieldsLandInTheirWords) {
  struct Case {
    VXAttr attr;
    VXCompCnt cnt;
    VXCompType type;
    uint8_t frac;
    uint32_t a, b, c;  // the bits set on top of the initial words
  };
  // Most rows are a count bit, a three-bit type above it and a five-bit fraction above that.
  // Position with a signed 16-bit type gives 1 | 3 << 1 = 0x007. The three-index normal also sets
  // bit 31 of word A. Colour 1 as RGB565 adds nothing because both its values are zero.
  const Case cases[] = {
      {VX_VA_POS, VX_POS_XYZ, VX_S16, 0, 0x007, 0, 0},
      {VX_VA_POS, VX_POS_XY, VX_U8, 31, 31u << 4, 0, 0},
      {VX_VA_NRM, VX_NRM_XYZ, VX_S8, 0, 1u << 10, 0, 0},
      {VX_VA_NBT, VX_NRM_NBT3, VX_S16, 0, 1u << 9 | 3u << 10 | 1u << 31, 0, 0},
      {VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0, 1u << 13 | 5u << 14, 0, 0},
      {VX_VA_CLR1, VX_CLR_RGB, VX_RGB565, 0, 0, 0, 0},
      {VX_VA_TEX0, VX_TEX_ST, VX_F32, 3, 1u << 21 | 4u << 22 | 3u << 25, 0, 0},
      {VX_VA_TEX1, VX_TEX_ST, VX_S16, 5, 0, 1 | 3u << 1 | 5u << 4, 0},
      {VX_VA_TEX2, VX_TEX_ST, VX_S8, 9, 0, 1u << 9 | 1u << 10 | 9u << 13, 0},
      {VX_VA_TEX3, VX_TEX_ST, VX_U16, 8, 0, 1u << 18 | 2u << 19 | 8u << 22, 0},
      // Coordinate 4's fraction sits in word C.
      {VX_VA_TEX4, VX_TEX_ST, VX_S16, 15, 0, 1u << 27 | 3u << 28, 15},
      {VX_VA_TEX5, VX_TEX_ST, VX_F32, 2, 0, 0, 1u << 5 | 4u << 6 | 2u << 9},
      {VX_VA_TEX6, VX_TEX_ST, VX_U16, 17, 0, 0, 1u << 14 | 2u << 15 | 17u << 18},
      {VX_VA_TEX7, VX_TEX_ST, VX_S8, 1, 0, 0, 1u << 23 | 1u << 24 | 1u << 27},
      {VX_VA_PNMTXIDX, VX_TEX_ST, VX_S8, 1, 0, 0, 0},  // no field
  };
  for (const Case& c : cases) {
    // Starting again from the defaults keeps one case's bits out of the next, as the words are
    // compared whole. Bit 30 of word A and bit 31 of word B are set from the start.
    init(nullptr, 0);
    set_vtx_attr_fmt(5, c.attr, c.cnt, c.type, c.frac);
    const ShadowState& sh = shadow();
    EXPECT_EQ(sh.vat_a[5], (1u << 30) | c.a) << c.attr;
    EXPECT_EQ(sh.vat_b[5], (1u << 31) | c.b) << c.attr;
    EXPECT_EQ(sh.vat_c[5], c.c) << c.attr;
    // The format is marked dirty even when the attribute has no field in it, as in the last case.
    EXPECT_EQ(sh.dirty_vat, 1u << 5) << c.attr;
    EXPECT_EQ(sh.dirty & kDirtyVtxAttrFmt, kDirtyVtxAttrFmt) << c.attr;
  }
  // A three-index normal turned back to one index clears bit 31.
  set_vtx_attr_fmt(5, VX_VA_NRM, VX_NRM_NBT, VX_S8, 0);
  EXPECT_EQ(shadow().vat_a[5] >> 31, 0u);
}

TEST_F(VertexFormatTest, AttributeFormatsRoundTripThroughTheDecoder) {
  const VXVtxAttrFmtList list[] = {{VX_VA_POS, VX_POS_XYZ, VX_S16, 12},
                                   {VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0},
                                   {VX_VA_TEX4, VX_TEX_ST, VX_U8, 7},
                                   {VX_VA_NULL, VX_POS_XY, VX_U8, 0}};
  set_vtx_attr_fmtv(2, list);
  set_vtx_attr_fmt(6, VX_VA_TEX6, VX_TEX_S, VX_S16, 9);
  // Each format has its own bit, so changes to several formats collect here until one flush writes
  // them.
  EXPECT_EQ(shadow().dirty_vat, 1u << 2 | 1u << 6);
  flush();
  decode();
  const auto& f2 = state().vtx_fmts[2];
  EXPECT_EQ(f2[VX_VA_POS].count, VX_POS_XYZ);
  EXPECT_EQ(f2[VX_VA_POS].type, VX_S16);
  EXPECT_EQ(f2[VX_VA_POS].frac, 12);
  EXPECT_EQ(f2[VX_VA_CLR0].type, VX_RGBA8);
  EXPECT_EQ(f2[VX_VA_TEX4].frac, 7);
  EXPECT_EQ(state().vtx_fmts[6][VX_VA_TEX6].type, VX_S16);
  EXPECT_EQ(state().vtx_fmts[6][VX_VA_TEX6].frac, 9);
}

TEST_F(VertexFormatTest, ArrayWritesHostPointerEscapeAndStride) {
  start_clean();
  static const uint8_t data[32] = {};
  set_array(VX_VA_TEX0, data, 32, 2, 1);
  set_array(VX_VA_NBT, data, 16, 12, 0);  // uses the normal array
  StreamBuilder s;
  // The array number appears twice: 4 for the first coordinate gives escape 0x14 and stride
  // register 0xB4, and 1 for the normal gives 0x11 and 0xB1. The escape carries the full host
  // address, the size and the byte-order flag; the stride travels in the register write.
  s.escape(0x14).u64(reinterpret_cast<uintptr_t>(data)).u32(32).u8(1).cp(0xB4, 2);
  s.escape(0x11).u64(reinterpret_cast<uintptr_t>(data)).u32(16).u8(0).cp(0xB1, 12);
  EXPECT_EQ(written(), s.bytes());
  decode();
  const Array& a = state().arrays[VX_VA_TEX0];
  EXPECT_EQ(a.address, reinterpret_cast<uintptr_t>(data));
  EXPECT_EQ(a.size, 32u);
  EXPECT_EQ(a.stride, 2);
  EXPECT_EQ(a.host_order, 1);
}

TEST_F(VertexFormatTest, TexCoordGenWritesBothWordsAndTheMatrixIndex) {
  start_clean();
  set_tex_coord_gen2(0, VX_TG_MTX2x4, VX_TG_TEX0, 30, false, VX_PTIDENTITY);
  set_tex_coord_gen2(5, VX_TG_MTX3x4, VX_TG_POS, 33, true, 64);
  const ShadowState& sh = shadow();
  // Coordinate 0 keeps its matrix in bits 6-11 of word A, after the position matrix. Word B starts
  // with coordinate 4, so coordinate 5 has the same bits there.
  EXPECT_EQ((sh.mtx_idx_a >> 6) & 63, 30u);
  EXPECT_EQ((sh.mtx_idx_b >> 6) & 63, 33u);
  StreamBuilder s;
  // The second word holds the post matrix row counted from 64, so the identity matrix gives 61 and
  // id 64 gives 0. Normalising adds bit 8, which makes 0x100 for coordinate 5.
  s.xf(0x1040, {0x280}).xf(0x1050, {61});
  s.cp(CP_REG_MTXIDXA_ID, sh.mtx_idx_a).xf(XF_REG_MTX_INDEX_A_ID, {sh.mtx_idx_a});
  s.xf(0x1045, {0x006}).xf(0x1055, {0x100});
  s.cp(CP_REG_MTXIDXB_ID, sh.mtx_idx_b).xf(XF_REG_MTX_INDEX_B_ID, {sh.mtx_idx_b});
  EXPECT_EQ(written(), s.bytes());
  decode();
  EXPECT_EQ(state().tex_gens[5].normalize, 1);
  EXPECT_EQ(state().tex_gens[0].source, VX_TG_TEX0);
}

TEST_F(VertexFormatTest, TexGenWordBySourceAndFunction) {
  struct Case {
    uint32_t func, src, word;
  };
  // The input row starts at bit 7, so 0x280 is row 5. Bit 2 marks a three-component input and bit
  // 1 the projecting 3x4 form. Bump mapping puts 1 at bit 4, the source coordinate 2 at bit 12 and
  // the light 3 at bit 15. The two colour functions put 2 or 3 at bit 4.
  const Case cases[] = {
      {VX_TG_MTX2x4, VX_TG_TEX0, 0x280},  // row 5
      {VX_TG_MTX3x4, VX_TG_POS, 0x006},   // row 0, three-component input, projection
      {VX_TG_MTX2x4, VX_TG_NRM, 0x084},
      {VX_TG_MTX2x4, VX_TG_BINRM, 0x184},
      {VX_TG_MTX2x4, VX_TG_TANGENT, 0x204},
      {VX_TG_MTX2x4, VX_TG_TEXCOORD0 + 6, 0x280},  // generated coordinates read row 5
      {VX_TG_MTX2x4, VX_TG_COLOR1, 0x100},         // colours read row 2
      {VX_TG_MTX2x4, VX_TG_TEX0 + 7, 0x600},
      {VX_TG_BUMP0 + 3, VX_TG_TEXCOORD0 + 2, 0x280 | 0x10 | 2u << 12 | 3u << 15},
      {VX_TG_SRTG, VX_TG_COLOR0, 0x120},
      {VX_TG_SRTG, VX_TG_COLOR1, 0x130},
      {VX_TG_MTX2x4, 30, 0x280},  // sources above 20 read row 5
      {11, VX_TG_TEX0, 0},        // no such function
  };
  for (const Case& c : cases) EXPECT_EQ(tex_gen_word(c.func, c.src), c.word) << c.func << " " << c.src;
}

TEST_F(VertexFormatTest, LineAndPointSettingsShareTheirRegister) {
  start_clean();
  set_line_width(0x12, 3);
  set_point_size(0x34, 5);
  // Filling the low half first shows that enabling the offsets adds bits 18 and 19 and keeps the
  // rest of the word.
  shadow().su_ts0[4] |= 0xABCD;
  enable_tex_offsets(4, true, true);
  invalidate_vtx_cache();
  set_num_tex_gens(4);
  StreamBuilder s;
  // The default point size 6 stays until set_point_size.
  s.bp(0x22, 0x0612 | 3u << 16).bp(0x22, 0x3412 | 3u << 16 | 5u << 19);
  s.bp(0x38, 0xABCD | 1u << 18 | 1u << 19).u8(VX_CMD_INVL_VC).xf(XF_REG_NUM_TEXGENS_ID, {4});
  EXPECT_EQ(written(), s.bytes());
  EXPECT_EQ(shadow().gen_mode & 0xF, 4u);
  EXPECT_EQ(shadow().dirty & kDirtyGenMode, kDirtyGenMode);
  // The coordinate count also sits in the general mode word, which is only marked dirty until this
  // flush.
  flush();
  decode();
  EXPECT_EQ(state().line_point_size, 0x3412);
  EXPECT_EQ(state().num_tex_gens, 4);
  EXPECT_EQ(state().tex_coord_scales[4].line_offset, 1);
}

}  // namespace
}  // namespace vesper::vx

namespace vesper::vx {
namespace {

TEST_F(VertexFormatTest, OutOfRangeIndicesStayInsideTheShadow) {
  // This is a copy, while shadow() returns the live state, so the words that must not change can
  // be compared afterwards.
  const ShadowState before = shadow();
  set_vtx_attr_fmt(8, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);  // read as format 0
  enable_tex_offsets(9, true, false);                      // read as coordinate 1
  const ShadowState& sh = shadow();
  EXPECT_EQ(sh.vat_b[0], before.vat_b[0]);
  // Format 8 wraps to 0, where XYZ with a signed 16-bit type gives 1 | 3 << 1 = 7, and only that
  // format's dirty bit is set.
  EXPECT_EQ(sh.vat_a[0] & 0xF, 0x7u);
  EXPECT_EQ(sh.dirty_vat, 1u);
  EXPECT_EQ(sh.su_ts1[1], before.su_ts1[1]);
  // Coordinate 9 wraps to 1, so the line offset bit appears in that entry.
  EXPECT_EQ(sh.su_ts0[1] >> 18 & 1, 1u);
}

}  // namespace
}  // namespace vesper::vx
