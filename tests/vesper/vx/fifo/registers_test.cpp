// Register writes into the emulated VX state: a table of command streams
// and the state fields they must leave, then the de-duplication and
// re-arming rules that need several steps.
#include "vx/fifo/registers.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <ostream>

#include "decode_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;

// Runs short register streams through the decoder and checks which state fields, dirty bits and
// log lines they leave. Two tables share one parameterised test: the first covers how words map to
// fields, the second sets fields to their largest values so that a lost bit shows. The rule tests
// then replay the same stream several times, because repeated words are normally dropped and only
// certain other writes make them count again. They depend on step order, as the stored register
// words persist between runs within a test.
uint32_t fbits(float f) { return std::bit_cast<uint32_t>(f); }

// One type serves both tables: build fills a stream and check sees the state after that whole
// stream was decoded. The name becomes part of the gtest name, so it must be unique in its table
// and hold no spaces or punctuation.
struct RegisterCase {
  const char* name;
  std::function<void(StreamBuilder&)> build;
  std::function<void(const VxState&)> check;
};

// Failures name the case, not its bytes.
void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

// DecodeTest is already a gtest fixture, so the parameter comes in through the interface class;
// TestWithParam would bring a second test base.
class RegisterTableTest : public test::DecodeTest,
                          public ::testing::WithParamInterface<RegisterCase> {};

// Every row gets a new fixture, so a row can't rely on registers written by another one.
TEST_P(RegisterTableTest, StreamLeavesStateFields) {
  StreamBuilder s;
  GetParam().build(s);
  run_ok(s);
  GetParam().check(state());
}

const RegisterCase kRegisterCases[] = {
    {"GenModeCountsAndSwappedCull",
     [](StreamBuilder& s) { s.bp(BP_REG_GEN_MODE_ID, 2 | 1 << 4 | 3 << 10 | 1 << 14 | 2 << 16); },
     [](const VxState& v) {
       EXPECT_EQ(v.num_tex_gens, 2);
       EXPECT_EQ(v.num_channels, 1);
       // The stage count is stored minus one: a field of 3 means 4 stages.
       EXPECT_EQ(v.num_tev_stages, 4);
       EXPECT_EQ(v.cull_mode, 2u);  // register value 1 is back-face culling here
       EXPECT_EQ(v.num_ind_stages, 2);
       EXPECT_TRUE(v.dirty & kDirtyPipeline);
     }},
    {"MaskLimitsOneWrite",
     [](StreamBuilder& s) {
       // The starting word is zero, so any bit found set later came through the mask.
       s.bp(BP_REG_BLEND_MODE_ID, 0x000000);
       s.bp(BP_REG_MASK_ID, 0x00000F);
       s.bp(BP_REG_BLEND_MODE_ID, 0xFFFFFF);
     },
     [](const VxState& v) {
       // The mask lets the low four bits of the value through and the rest keep their zeros. The
       // stored word also carries the register number, 0x41, in its top byte.
       EXPECT_EQ(v.bp_regs[BP_REG_BLEND_MODE_ID], 0x4100000Fu);
       EXPECT_EQ(v.bp_regs[BP_REG_MASK_ID], 0xFFFFFFu);  // full mask again
     }},
    {"ComparisonCombinerFoldsBiasAndScaleIntoOp",
     [](StreamBuilder& s) { s.bp(BP_REG_TEV_COLOR_ENV_ID, 3 << 16 | 1 << 18 | 2 << 20 | 1 << 22 | 0xA); },
     [](const VxState& v) {
       // Bias 3 marks a comparison. Its operation is 8 + subtract 1 + 2 x scale 2 = 13, and the
       // separate bias and scale then read 0 so that they are not applied on top.
       EXPECT_EQ(v.tev_stages[0].color_op, 13u);
       EXPECT_EQ(v.tev_stages[0].color_bias, 0u);
       EXPECT_EQ(v.tev_stages[0].color_scale, 0u);
       EXPECT_EQ(v.tev_stages[0].color_out, 1u);
       EXPECT_EQ(v.tev_stages[0].color_in[3], 0xAu);
     }},
    {"TevOrderDisabledMapAndChannelTable",
     [](StreamBuilder& s) { s.bp(BP_REG_TEV_ORDER_ID + 1, 5 | 1 << 6 | 6 << 7 | 3 << 12 | 5 << 19); },
     [](const VxState& v) {
       // Each order register serves two stages, so register 1 describes stages 2 and 3. Bit 6
       // enables the map of the even stage; the odd stage names map 3 but has no enable bit, which
       // yields 0xFF.
       EXPECT_EQ(v.tev_stages[2].tex_map, 5u);
       // The raw channel codes 6 and 5 are translated through a table and not stored as they are.
       EXPECT_EQ(v.tev_stages[2].channel, uint32_t{VX_ALPHA_BUMPN});
       EXPECT_EQ(v.tev_stages[3].tex_map, 0xFFu);  // not enabled
       EXPECT_EQ(v.tev_stages[3].channel, uint32_t{VX_ALPHA_BUMP});
     }},
    {"TevRegisterSignedAndKonst",
     [](StreamBuilder& s) {
       // Registers come in red/alpha and blue/green pairs, so offset 2 is register 1. Bit 23 clear
       // selects the TEV register and bit 23 set selects the konst colour with the same number.
       s.bp(BP_REG_TEV_REG_RA_ID + 2, 0x7FF | 0x0FF << 12);        // REG1: red -1, alpha 255
       s.bp(BP_REG_TEV_REG_BG_ID + 2, 1u << 23 | 0x33 | 0x44 << 12);  // konst 1 blue, green
     },
     [](const VxState& v) {
       // The field is signed: 0x7FF is -1, and values are scaled by 1 / 255.
       EXPECT_FLOAT_EQ(v.tev_regs[1][0], -1.0f / 255.0f);
       EXPECT_FLOAT_EQ(v.tev_regs[1][3], 1.0f);
       // The blue/green word holds blue in its low field, so the low bits go to index 2 and the
       // high field to index 1.
       EXPECT_FLOAT_EQ(v.konst[1][2], 0x33 / 255.0f);
       EXPECT_FLOAT_EQ(v.konst[1][1], 0x44 / 255.0f);
     }},
    {"PixelFormatSubtypes",
     [](StreamBuilder& s) {
       s.bp(BP_REG_CONST_ALPHA_ID, 2 << 9 | 1 << 8 | 0x80);
       s.bp(BP_REG_PE_CONTROL_ID, 4 | 2 << 3 | 1 << 6);
     },
     [](const VxState& v) {
       // Pixel format 4 has subtypes, and the subtype comes from bit 9 upwards of the
       // constant-alpha word: 4 + 2 = 6.
       EXPECT_EQ(v.pixel_format, 6u);
       EXPECT_EQ(v.depth_format, 2u);
       EXPECT_EQ(v.early_z, 1);
       EXPECT_EQ(v.dst_alpha, 0x80);
     }},
    {"FogValues",
     [](StreamBuilder& s) {
       // The register holds only the top 20 bits of the float. 1.5 has few enough mantissa bits to
       // survive the cut exactly.
       s.bp(BP_REG_FOG_A_ID, fbits(1.5f) >> 12);
       // This magnitude stands for exactly 1, so b depends on the shift alone: 2^2 = 4.
       s.bp(BP_REG_FOG_B_MAG_ID, 8388638);
       s.bp(BP_REG_FOG_B_SHIFT_ID, 3);
       s.bp(BP_REG_FOG_C_ID, 4 << 21);
       s.bp(BP_REG_FOG_COLOR_ID, 0xFF8000);
     },
     [](const VxState& v) {
       EXPECT_EQ(v.fog.type, 4u);
       EXPECT_FLOAT_EQ(v.fog.a, 12.0f);  // 1.5 * 2^3
       EXPECT_FLOAT_EQ(v.fog.b, 4.0f);   // 1 * 2^(3-1)
       EXPECT_FLOAT_EQ(v.fog.color[1], 128 / 255.0f);
       // The colour word has three channels; alpha is filled in as 1.
       EXPECT_FLOAT_EQ(v.fog.color[3], 1.0f);
     }},
    {"TlutLoadTakesSourceRegister",
     [](StreamBuilder& s) {
       // The source has to be written first, because the load picks up whatever the source
       // register holds at that moment.
       s.bp(BP_REG_TLUT_SRC_ID, 0x1234);
       s.bp(BP_REG_TLUT_LOAD_ID, 3 | 255 << 10);
     },
     [](const VxState& v) {
       // The whole register word is kept, including register number 0x64 in the top byte.
       EXPECT_EQ(v.tluts[3].load_source, 0x64001234u);
       // The count is stored minus one, so 255 means 256 entries.
       EXPECT_EQ(v.tluts[3].entry_count, 256);
     }},
    {"TlutLoadForSlot25ChangesNoSlot",
     [](StreamBuilder& s) { s.bp(BP_REG_TLUT_LOAD_ID, 25 | 15 << 10); },
     [](const VxState& v) {
       // Slot 25 is past the end of the palette table. A slot that took the load would show 15 + 1
       // = 16 entries, so all of them are checked for 0.
       for (const TlutSlot& slot : v.tluts) EXPECT_EQ(slot.entry_count, 0);
     }},
    {"VertexDescriptorAndFormats",
     [](StreamBuilder& s) {
       s.cp(CP_REG_VCD_LO_ID, 1 | VX_DIRECT << 9 | VX_INDEX16 << 11 | VX_INDEX8 << 13);
       s.cp(CP_REG_VCD_HI_ID, VX_DIRECT | VX_INDEX8 << 14);
       s.cp(CP_REG_VAT_A_ID + 3, 1 | 4 << 1 | 7 << 4 | 1u << 31 | 3 << 10 | 1 << 21 | 4 << 22 | 9 << 25);
     },
     [](const VxState& v) {
       EXPECT_EQ(v.vtx_desc[VX_VA_PNMTXIDX], 1u);
       // The checks show the descriptor codes: 1 is direct data, 2 an 8-bit index and 3 a 16-bit
       // index.
       EXPECT_EQ(v.vtx_desc[VX_VA_NRM], 3u);
       EXPECT_EQ(v.vtx_desc[VX_VA_CLR0], 2u);
       EXPECT_EQ(v.vtx_desc[VX_VA_TEX0], 1u);
       EXPECT_EQ(v.vtx_desc[VX_VA_TEX7], 2u);
       const auto& f = v.vtx_fmts[3];
       EXPECT_EQ(f[VX_VA_POS].count, 1u);
       EXPECT_EQ(f[VX_VA_POS].type, 4u);
       EXPECT_EQ(f[VX_VA_POS].frac, 7);
       EXPECT_EQ(f[VX_VA_NRM].count, 2u);  // bit 31: three normal indices
       // No bits of the word give the fraction of a normal; it follows from the component type,
       // and type 3 yields 14.
       EXPECT_EQ(f[VX_VA_NRM].frac, 14);
       EXPECT_EQ(f[VX_VA_TEX0].frac, 9);
       // Vertex size depends on descriptor and format, so no cached size may remain after these
       // writes, or draws would step through their data with an old size.
       EXPECT_EQ(v.vtx_size_cache_fmt, kNoVertexFormat);
     }},
    {"ChannelControlAndColours",
     [](StreamBuilder& s) {
       s.xf(XF_REG_CHAN_CTRL_ID, {1 | 1 << 1 | 0xF << 2 | 1 << 6 | 2 << 7 | 1 << 10 | 0x3 << 11});
       s.xf(XF_REG_AMBIENT_ID + 1, {0xFF000080});
     },
     [](const VxState& v) {
       EXPECT_EQ(v.channel_ctrl[0].lighting, 1);
       EXPECT_EQ(v.channel_ctrl[0].atten_fn, 2u);  // enabled, select clear: specular
       EXPECT_EQ(v.channel_ctrl[0].diff_fn, 2u);
       // The light mask is split in two: four bits from bit 2 and four from bit 11. 0xF and 0x3
       // join to 0x3F.
       EXPECT_EQ(v.channel_color[0].light_mask, 0x3Fu);
       EXPECT_FLOAT_EQ(v.channel_color[1].amb[0], 1.0f);
       // The second ambient register sets colour channel 1 and, from its lowest byte, the alpha
       // channel two places further on: 0x80 is 128 / 255.
       EXPECT_FLOAT_EQ(v.channel_color[3].amb[3], 128 / 255.0f);
     }},
    {"TexGenKindsAndSources",
     [](StreamBuilder& s) {
       s.xf(XF_REG_TEXGEN_ID, {1 << 1 | 0 << 4 | 5 << 7});
       // The three fields are type 1 for emboss, light number 3 from bit 15 and source coordinate
       // 2 from bit 12.
       s.xf(XF_REG_TEXGEN_ID + 1, {1 << 4 | 3 << 15 | 2 << 12});
       s.xf(XF_REG_TEXGEN_ID + 2, {3 << 4 | 5 << 7});
       s.xf(XF_REG_POST_TEXGEN_ID + 2, {7 | 1 << 8});
     },
     [](const VxState& v) {
       EXPECT_EQ(v.tex_gens[0].kind, 0u);
       EXPECT_EQ(v.tex_gens[0].source, 4u);  // row 5: texture coordinate 0
       EXPECT_EQ(v.tex_gens[1].kind, 5u);    // emboss with light 3
       EXPECT_EQ(v.tex_gens[1].emboss_row, 2);
       EXPECT_EQ(v.tex_gens[2].kind, 10u);
       EXPECT_EQ(v.tex_gens[2].source, 20u);  // colour channel 1, row ignored
       // Post-transform rows are stored 64 higher than the register value: 7 + 64 = 71.
       EXPECT_EQ(v.tex_gens[2].post_row, 71u);
       EXPECT_EQ(v.tex_gens[2].normalize, 1);
     }},
    {"OrthographicProjectionBlock",
     [](StreamBuilder& s) {
       // The upper half of the header is the word count minus one, so 6 announces seven words: six
       // floats and the projection type.
       s.u8(VX_CMD_LOAD_XF_REG).u32(6 << 16 | XF_REG_PROJECTION_ID);
       for (float q : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f}) s.f32(q);
       s.u32(1);
     },
     [](const VxState& v) {
       // The floats come in pairs, a scale and an offset for each of the first three rows. Type 1
       // keeps the last row at 0 0 0 1 and puts the offsets in column 3.
       const float expected[16] = {1, 0, 0, 2, 0, 3, 0, 4, 0, 0, 5, 6, 0, 0, 0, 1};
       for (int i = 0; i < 16; ++i) EXPECT_EQ(v.proj_mtx[i], expected[i]) << i;
       EXPECT_EQ(v.proj_type, 1u);
     }},
    {"LightWordsFromColour",
     [](StreamBuilder& s) {
       // 0x603 is the colour word of light 0. Three words each of angle attenuation, distance
       // attenuation, position and direction follow, so the values 1 to 12 tell every word apart.
       s.xf(0x603, {0xFF0000FF, fbits(1), fbits(2), fbits(3), fbits(4), fbits(5), fbits(6),
                    fbits(7), fbits(8), fbits(9), fbits(10), fbits(11), fbits(12)});
     },
     [](const VxState& v) {
       const Light& l = v.lights[0];
       EXPECT_FLOAT_EQ(l.color[0], 1.0f);
       EXPECT_FLOAT_EQ(l.color[1], 0.0f);
       EXPECT_EQ(l.cos_atten[0], 1.0f);
       EXPECT_EQ(l.dist_atten[2], 6.0f);
       EXPECT_EQ(l.pos[0], 7.0f);
       EXPECT_EQ(l.dir[2], 12.0f);
     }},
    {"LightWriteFromEntryStartIgnoresFirstThreeWords",
     [](StreamBuilder& s) {
       // Lights are 0x10 words apart, so 0x610 starts light 1. The three 99s fill its leading
       // words, which no field may pick up, and the colour is the fourth word.
       s.xf(0x610, {fbits(99), fbits(99), fbits(99), 0x00FF00FF, fbits(1), fbits(2), fbits(3),
                    fbits(4), fbits(5), fbits(6), fbits(7), fbits(8), fbits(9), fbits(10),
                    fbits(11), fbits(12)});
     },
     [](const VxState& v) {
       EXPECT_FLOAT_EQ(v.lights[1].color[1], 1.0f);
       EXPECT_EQ(v.lights[1].cos_atten[0], 1.0f);
       EXPECT_EQ(v.lights[1].dir[2], 12.0f);
     }},
    {"LightWriteNeverSpillsIntoTheNextLight",
     [](StreamBuilder& s) { s.xf(0x60E, {fbits(1), fbits(2), fbits(3), fbits(4)}); },
     [](const VxState& v) {
       // 0x60E and 0x60F are the last two direction words of light 0. Words 3 and 4 land on 0x610
       // and 0x611, the ignored start of light 1, and must not reach its colour or attenuation.
       EXPECT_EQ(v.lights[0].dir[1], 1.0f);
       EXPECT_EQ(v.lights[0].dir[2], 2.0f);
       EXPECT_EQ(v.lights[1].color[0], 0.0f);
       EXPECT_EQ(v.lights[1].cos_atten[0], 0.0f);
     }},
    {"NormalMatrixRowsOfFour",
     [](StreamBuilder& s) {
       // Normal matrices take nine words each, so 0x400 + 9 starts matrix 1.
       s.xf(0x400 + 9, {fbits(1), fbits(2), fbits(3), fbits(4), fbits(5), fbits(6), fbits(7),
                        fbits(8), fbits(9)});
     },
     [](const VxState& v) {
       const Mtx34& n = v.pos_nrm_mtx[1].nrm;
       EXPECT_EQ(n[0], 1.0f);
       // Nine packed words spread over rows of four: word 4 opens row 1 at index 4, and word 9 is
       // row 2, column 2, index 10.
       EXPECT_EQ(n[4], 4.0f);
       EXPECT_EQ(n[10], 9.0f);
       EXPECT_EQ(n[3], 0.0f);  // the fourth column is never written
       EXPECT_TRUE(v.dirty & kDirtyUniforms);
     }},
    {"ArrayBaseAndInvalidation",
     [](StreamBuilder& s) {
       s.array_base(2, 0x1000, 64, true);
       s.cp(CP_REG_ARRAYSTRIDE_ID + 2, 8);
       s.u8(VX_CMD_INVL_VC);
     },
     [](const VxState& v) {
       // Array numbers count from the position attribute, so number 2 is the first colour.
       EXPECT_EQ(v.arrays[VX_VA_CLR0].address, 0x1000u);
       EXPECT_EQ(v.arrays[VX_VA_CLR0].size, 64u);
       EXPECT_EQ(v.arrays[VX_VA_CLR0].host_order, 1);
       EXPECT_EQ(v.arrays[VX_VA_CLR0].stride, 8);
       EXPECT_EQ(v.dirty & (kDirtyArrays | kDirtyPipeline), kDirtyArrays | kDirtyPipeline);
     }},
    {"CopyAndDepthBiasEscapes",
     [](StreamBuilder& s) {
       s.escape(VX_VESPER_SET_COPY_SRC).u32(1).u32(2).u32(3).u32(4);
       s.escape(VX_VESPER_SET_COPY_DST).u32(64).u32(32).u32(6).u8(1);
       s.escape(VX_VESPER_SET_COPY_ADDR).u64(0xABCDEF);
       s.escape(VX_VESPER_SET_DEPTH_BIAS).f32(1).f32(2).f32(3).f32(4).f32(5);
     },
     [](const VxState& v) {
       EXPECT_EQ(v.copy_src[3], 4u);
       EXPECT_EQ(v.copy_dst_width, 64u);
       EXPECT_EQ(v.copy_dst_format, 6u);
       EXPECT_EQ(v.copy_dst_set, 1);
       EXPECT_EQ(v.copy_dst_address, 0xABCDEFu);
       // The five floats are two pairs followed by the clamp, so the third float opens the second
       // pair.
       EXPECT_EQ(v.depth_bias[1][0], 3.0f);
       EXPECT_EQ(v.depth_bias_clamp, 5.0f);
     }},
};

// The two tables are instantiated under different prefixes, which keeps their test names apart.
INSTANTIATE_TEST_SUITE_P(Registers, RegisterTableTest, ::testing::ValuesIn(kRegisterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every field at its largest value: a word with all field bits set, so a
// field cut to fewer bits shows. Fields whose neighbours could be mistaken
// for them (blend factors, alpha references) also get a row of their own.
const RegisterCase kMaximumCases[] = {
    {"GenMode",
     [](StreamBuilder& s) { s.bp(BP_REG_GEN_MODE_ID, 0xFFFFFF); },
     [](const VxState& v) {
       EXPECT_EQ(v.num_tex_gens, 15);
       EXPECT_EQ(v.num_channels, 7);
       // The field is four bits and stored minus one, so its largest value 15 means 16 stages.
       EXPECT_EQ(v.num_tev_stages, 16);
       EXPECT_EQ(v.cull_mode, 3u);
       EXPECT_EQ(v.num_ind_stages, 7);
     }},
    {"IndirectMatrix",
     [](StreamBuilder& s) {
       for (uint32_t row = 0; row < 3; ++row) s.bp(BP_REG_IND_MTX_ID + row, 0xFFFFFF);
     },
     [](const VxState& v) {
       for (int row = 0; row < 3; ++row) {
         // A field of ones is -1 in two's complement, and matrix entries count in 1 / 1024 steps.
         EXPECT_FLOAT_EQ(v.ind_mtx[0].m[row][0], -1.0f / 1024.0f);
         EXPECT_FLOAT_EQ(v.ind_mtx[0].m[row][1], -1.0f / 1024.0f);
       }
       EXPECT_EQ(v.ind_mtx[0].scale_code, 31);
       EXPECT_EQ(v.ind_mtx[0].scale_exp, 14);
     }},
    {"TevIndirect",
     [](StreamBuilder& s) { s.bp(BP_REG_TEV_IND_ID + 15, 0xFFFFFF); },
     [](const VxState& v) {
       // There is one indirect register for each stage, so offset 15 reaches the last.
       const TevStage& t = v.tev_stages[15];
       EXPECT_EQ(t.ind_stage, 3u);
       EXPECT_EQ(t.ind_format, 3u);
       EXPECT_EQ(t.ind_bias, 7u);
       EXPECT_EQ(t.ind_alpha, 3u);
       EXPECT_EQ(t.ind_mtx, 15u);
       EXPECT_EQ(t.ind_wrap_s, 7u);
       EXPECT_EQ(t.ind_wrap_t, 7u);
       EXPECT_EQ(t.ind_use_lod, 1);
       EXPECT_EQ(t.ind_add_prev, 1);
     }},
    {"LinePointSize",
     [](StreamBuilder& s) { s.bp(BP_REG_LINE_POINT_SIZE_ID, 0xFFFFFF); },
     [](const VxState& v) {
       // Line and point size share one 16-bit value here, so a field cut to the line size alone
       // would read 0xFF.
       EXPECT_EQ(v.line_point_size, 0xFFFF);
       EXPECT_EQ(v.line_tex_offset, 7u);
       EXPECT_EQ(v.point_tex_offset, 7u);
       EXPECT_EQ(v.line_aspect, 1);
     }},
    {"IndirectScaleAndOrder",
     [](StreamBuilder& s) {
       s.bp(BP_REG_IND_SCALE_ID + 1, 0xFFFFFF);
       s.bp(BP_REG_IND_ORDER_ID, 0xFFFFFF);
     },
     [](const VxState& v) {
       // One order word serves all four stages, 4 x (3 + 3) = 24 bits, while a scale word serves
       // two; scale register 1 therefore reaches stages 2 and 3.
       for (int i = 0; i < 4; ++i) {
         EXPECT_EQ(v.ind_stages[i].tex_map, 7u) << i;
         EXPECT_EQ(v.ind_stages[i].tex_coord, 7u) << i;
       }
       EXPECT_EQ(v.ind_stages[2].scale_s, 15u);
       EXPECT_EQ(v.ind_stages[2].scale_t, 15u);
       EXPECT_EQ(v.ind_stages[3].scale_s, 15u);
       EXPECT_EQ(v.ind_stages[3].scale_t, 15u);
     }},
    {"TevOrder",
     [](StreamBuilder& s) { s.bp(BP_REG_TEV_ORDER_ID + 7, 0xFFFFFF); },
     [](const VxState& v) {
       for (int stage : {14, 15}) {
         // With all bits set the enable bits are set too, so the map reads 7 and not the 0xFF of a
         // disabled one. Channel code 7 translates to the zero colour.
         EXPECT_EQ(v.tev_stages[stage].tex_map, 7u) << stage;
         EXPECT_EQ(v.tev_stages[stage].tex_coord, 7u) << stage;
         EXPECT_EQ(v.tev_stages[stage].channel, uint32_t{VX_COLOR_ZERO}) << stage;
       }
     }},
    {"TexCoordSize",
     [](StreamBuilder& s) {
       // Each coordinate has an S and a T register next to each other, so 14 and 15 both belong to
       // coordinate 7.
       s.bp(BP_REG_TEX_COORD_SIZE_ID + 14, 0xFFFFFF);
       s.bp(BP_REG_TEX_COORD_SIZE_ID + 15, 0xFFFFFF);
     },
     [](const VxState& v) {
       const TexCoordScale& c = v.tex_coord_scales[7];
       EXPECT_EQ(c.s_scale, 0xFFFF);
       EXPECT_EQ(c.t_scale, 0xFFFF);
       // Four one-bit flags summed: any flag that was lost makes the total fall below 4.
       EXPECT_EQ(c.s_bias + c.t_bias + c.s_wrap + c.t_wrap, 4);
       EXPECT_EQ(c.line_offset, 1);
       EXPECT_EQ(c.point_offset, 1);
     }},
    {"DepthAndClear",
     [](StreamBuilder& s) {
       s.bp(BP_REG_Z_MODE_ID, 0xFFFFFF);
       s.bp(BP_REG_PE_CONTROL_ID, 0x000038 | 1 << 6 | 3);  // format 3: no warning
       s.bp(BP_REG_CLEAR_AR_ID, 0xFFFFFF);
       s.bp(BP_REG_CLEAR_GB_ID, 0xFFFFFF);
       s.bp(BP_REG_CLEAR_Z_ID, 0xFFFFFF);
     },
     [](const VxState& v) {
       EXPECT_EQ(v.depth_test, 1);
       EXPECT_EQ(v.depth_func, 7u);
       EXPECT_EQ(v.depth_update, 1);
       EXPECT_EQ(v.depth_format, 7u);
       EXPECT_EQ(v.early_z, 1);
       // Alpha and red come from one clear register, green and blue from the other, so both writes
       // are needed for a full colour.
       for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.clear_color[i], 1.0f) << i;
       EXPECT_EQ(v.clear_depth, 0xFFFFFFu);
     }},
    {"BlendMode",
     [](StreamBuilder& s) { s.bp(BP_REG_BLEND_MODE_ID, 0xFFFFFF); },
     [](const VxState& v) {
       // Several mode bits are set at once here and must resolve to the one mode 3.
       EXPECT_EQ(v.blend_mode, 3u);
       EXPECT_EQ(v.color_update, 1);
       EXPECT_EQ(v.alpha_update, 1);
       EXPECT_EQ(v.blend_dst, 7u);
       EXPECT_EQ(v.blend_src, 7u);
       EXPECT_EQ(v.logic_op, 15u);
     }},
    {"BlendSourceAlone",
     [](StreamBuilder& s) { s.bp(BP_REG_BLEND_MODE_ID, 7 << 8); },
     [](const VxState& v) {
       // The source factor starts at bit 8, directly above the destination factor at bit 5. A
       // shift that is off would leak into the destination, which has to stay 0.
       EXPECT_EQ(v.blend_src, 7u);
       EXPECT_EQ(v.blend_dst, 0u);
       EXPECT_EQ(v.blend_mode, 0u);
     }},
    {"BlendDestinationAlone",
     [](StreamBuilder& s) { s.bp(BP_REG_BLEND_MODE_ID, 7 << 5); },
     [](const VxState& v) {
       EXPECT_EQ(v.blend_dst, 7u);
       EXPECT_EQ(v.blend_src, 0u);
       EXPECT_EQ(v.alpha_update, 0);
     }},
    {"ConstantAlpha",
     [](StreamBuilder& s) { s.bp(BP_REG_CONST_ALPHA_ID, 0x1FF | 2 << 9); },
     [](const VxState& v) { EXPECT_EQ(v.dst_alpha, 255); }},
    {"PaletteLoadOfEveryEntry",
     [](StreamBuilder& s) { s.bp(BP_REG_TLUT_LOAD_ID, 19 | 0x3FF << 10); },
     [](const VxState& v) { EXPECT_EQ(v.tluts[19].entry_count, 1024); }},
    {"TevColorCombiner",
     [](StreamBuilder& s) { s.bp(BP_REG_TEV_COLOR_ENV_ID + 30, 0xFFFFFF); },
     [](const VxState& v) {
       // Colour and alpha registers alternate, two for each stage, so offset 30 is stage 30 / 2 =
       // 15.
       const TevStage& t = v.tev_stages[15];
       for (int i = 0; i < 4; ++i) EXPECT_EQ(t.color_in[i], 15u) << i;
       EXPECT_EQ(t.color_op, 15u);  // comparison: 8 + subtract + 2 x scale 3
       EXPECT_EQ(t.color_clamp, 1);
       EXPECT_EQ(t.color_out, 3u);
     }},
    {"TevAlphaCombiner",
     [](StreamBuilder& s) { s.bp(BP_REG_TEV_ALPHA_ENV_ID + 30, 0xFFFFFF); },
     [](const VxState& v) {
       const TevStage& t = v.tev_stages[15];
       // The alpha word also carries the two swap table selections, and its inputs have three bits
       // each where colour inputs have four.
       EXPECT_EQ(t.ras_swap, 3u);
       EXPECT_EQ(t.tex_swap, 3u);
       for (int i = 0; i < 4; ++i) EXPECT_EQ(t.alpha_in[i], 7u) << i;
       EXPECT_EQ(t.alpha_op, 15u);
       EXPECT_EQ(t.alpha_clamp, 1);
       EXPECT_EQ(t.alpha_out, 3u);
     }},
    {"TevRegistersAndKonst",
     [](StreamBuilder& s) {
       // Bit 23 is left clear so that this still addresses the TEV register; the konst write below
       // sets it.
       s.bp(BP_REG_TEV_REG_RA_ID + 6, 0x7FFFFF);  // REG3 red and alpha: -1
       // 0x3FF is the largest positive value of the signed field, placed at bits 0 and 12. It
       // checks that values above 255 are not clamped.
       s.bp(BP_REG_TEV_REG_BG_ID + 6, 0x3FF3FF);  // REG3 blue and green: 1023
       s.bp(BP_REG_TEV_REG_RA_ID + 4, 0xFFFFFF);  // konst 2
     },
     [](const VxState& v) {
       EXPECT_FLOAT_EQ(v.tev_regs[3][0], -1.0f / 255.0f);
       EXPECT_FLOAT_EQ(v.tev_regs[3][3], -1.0f / 255.0f);
       EXPECT_FLOAT_EQ(v.tev_regs[3][2], 1023.0f / 255.0f);
       EXPECT_FLOAT_EQ(v.tev_regs[3][1], 1023.0f / 255.0f);
       // Konst fields are unsigned and eight bits wide, so all ones read as 255 / 255 and not as a
       // negative value.
       EXPECT_FLOAT_EQ(v.konst[2][0], 1.0f);
       EXPECT_FLOAT_EQ(v.konst[2][3], 1.0f);
     }},
    {"FogRangeAndType",
     [](StreamBuilder& s) {
       s.bp(BP_REG_FOG_RANGE_ID, 0xFFFFFF);
       s.bp(BP_REG_FOG_RANGE_ADJ_ID + 4, 0xFFFFFF);
       s.bp(BP_REG_FOG_B_SHIFT_ID, 0xFFFFFF);
       s.bp(BP_REG_FOG_C_ID, 0xFFFFFF);
     },
     [](const VxState& v) {
       // The register holds the centre with an offset of 342 added, which is taken off: 1023 - 342
       // = 681.
       EXPECT_EQ(v.fog.range_center, 1023 - 342);
       EXPECT_EQ(v.fog.range_enabled, 1);
       // Each adjust register packs two 12-bit factors, so register 4 fills entries 8 and 9.
       EXPECT_EQ(v.fog.range_adjust[8], 0xFFF);
       EXPECT_EQ(v.fog.range_adjust[9], 0xFFF);
       EXPECT_EQ(v.fog.b_shift, 31u);
       // FogValues reads type 4 from bit 21 upwards, which leaves three bits in a 24-bit value;
       // reaching 15 needs a fourth bit from elsewhere in the word.
       EXPECT_EQ(v.fog.type, 15u);
     }},
    {"AlphaCompare",
     [](StreamBuilder& s) { s.bp(BP_REG_ALPHA_COMPARE_ID, 0xFFFFFF); },
     [](const VxState& v) {
       // Two 8-bit references, two 3-bit functions and a 2-bit operation fill the 24 bits exactly.
       EXPECT_EQ(v.alpha_ref0, 255u);
       EXPECT_EQ(v.alpha_ref1, 255u);
       EXPECT_EQ(v.alpha_func0, 7u);
       EXPECT_EQ(v.alpha_func1, 7u);
       EXPECT_EQ(v.alpha_op, 3u);
     }},
    {"AlphaReference1Alone",
     [](StreamBuilder& s) { s.bp(BP_REG_ALPHA_COMPARE_ID, 0xFF << 8); },
     [](const VxState& v) {
       EXPECT_EQ(v.alpha_ref1, 255u);
       EXPECT_EQ(v.alpha_ref0, 0u);
       EXPECT_EQ(v.alpha_func0, 0u);
     }},
    {"KonstSelectionsAndSwapTable",
     [](StreamBuilder& s) {
       s.bp(BP_REG_TEV_KSEL_ID + 6, 0xFFFFFF);
       s.bp(BP_REG_TEV_KSEL_ID + 7, 0xFFFFFF);
     },
     [](const VxState& v) {
       // A swap table is spread over two registers, so registers 6 and 7 together complete table
       // 3. The same words carry the konst selections of two stages each, 12 to 15.
       for (int i = 0; i < 4; ++i) EXPECT_EQ(v.swap_tables[3][i], 3u) << i;
       for (int stage = 12; stage < 16; ++stage) {
         EXPECT_EQ(v.tev_stages[stage].kcolor_sel, 31u) << stage;
         EXPECT_EQ(v.tev_stages[stage].kalpha_sel, 31u) << stage;
       }
     }},
    {"VertexDescriptor",
     [](StreamBuilder& s) {
       // Nine one-bit matrix flags and four two-bit fields make 17 bits; the high register holds
       // eight two-bit texture coordinates.
       s.cp(CP_REG_VCD_LO_ID, 0x1FFFF);
       s.cp(CP_REG_VCD_HI_ID, 0xFFFF);
     },
     [](const VxState& v) {
       for (uint32_t a = VX_VA_PNMTXIDX; a <= VX_VA_TEX7MTXIDX; ++a) EXPECT_EQ(v.vtx_desc[a], 1u) << a;
       for (uint32_t a = VX_VA_POS; a <= VX_VA_TEX7; ++a) EXPECT_EQ(v.vtx_desc[a], 3u) << a;
     }},
    {"VertexFormatWords",
     [](StreamBuilder& s) {
       s.cp(CP_REG_VAT_A_ID + 7, 0xFFFFFFFF);
       s.cp(CP_REG_VAT_B_ID + 7, 0xFFFFFFFF);
       s.cp(CP_REG_VAT_C_ID + 7, 0xFFFFFFFF);
     },
     [](const VxState& v) {
       const auto& f = v.vtx_fmts[7];
       for (uint32_t a : {VX_VA_POS, VX_VA_TEX0, VX_VA_TEX1, VX_VA_TEX2, VX_VA_TEX3, VX_VA_TEX4,
                          VX_VA_TEX5, VX_VA_TEX6, VX_VA_TEX7}) {
         EXPECT_EQ(f[a].count, 1u) << a;
         EXPECT_EQ(f[a].type, 7u) << a;
         EXPECT_EQ(f[a].frac, 31) << a;  // five fraction bits
       }
       // Bit 31 of the first word turns the normal count into 2, where other attributes stop at 1.
       EXPECT_EQ(f[VX_VA_NRM].count, 2u);
       EXPECT_EQ(f[VX_VA_NRM].type, 7u);
       for (uint32_t a : {VX_VA_CLR0, VX_VA_CLR1}) {
         EXPECT_EQ(f[a].count, 1u) << a;
         EXPECT_EQ(f[a].type, 7u) << a;
         // Colours have no fraction field, so nothing of the neighbouring ones may end up here.
         EXPECT_EQ(f[a].frac, 0) << a;
       }
     }},
    {"VertexFormatFractionTopBitAlone",
     [](StreamBuilder& s) {
       // 16 is the top bit of a five-bit fraction. If a field were read with four bits it would
       // give 0, and if it were shifted the bit would show in a count or type.
       s.cp(CP_REG_VAT_A_ID, 16u << 4 | 16u << 25);
       s.cp(CP_REG_VAT_B_ID, 16u << 4 | 16u << 13 | 16u << 22);
       // The last fraction starts at bit 27, so its top bit is bit 31; the unsigned literals keep
       // that shift well defined.
       s.cp(CP_REG_VAT_C_ID, 16u | 16u << 9 | 16u << 18 | 16u << 27);
     },
     [](const VxState& v) {
       for (uint32_t a : {VX_VA_POS, VX_VA_TEX0, VX_VA_TEX1, VX_VA_TEX2, VX_VA_TEX3, VX_VA_TEX4,
                          VX_VA_TEX5, VX_VA_TEX6, VX_VA_TEX7}) {
         EXPECT_EQ(v.vtx_fmts[0][a].frac, 16) << a;
         EXPECT_EQ(v.vtx_fmts[0][a].count, 0u) << a;
         EXPECT_EQ(v.vtx_fmts[0][a].type, 0u) << a;
       }
     }},
    {"MatrixIndicesAndStride",
     [](StreamBuilder& s) {
       s.cp(CP_REG_ARRAYSTRIDE_ID + 15, 0xFFFFFFFF);
       // The first word packs five six-bit rows, the position matrix and coordinates 0 to 3; the
       // second packs the remaining four.
       s.xf(XF_REG_MTX_INDEX_A_ID, {0x3FFFFFFF});
       s.xf(XF_REG_MTX_INDEX_B_ID, {0xFFFFFF});
       s.xf(XF_REG_POST_TEXGEN_ID + 7, {0x1FF});
     },
     [](const VxState& v) {
       EXPECT_EQ(v.arrays[VX_VA_POS + 15].stride, 255);
       // The register gives a matrix row and a matrix has three rows, so 63 / 3 = 21.
       EXPECT_EQ(v.current_pn_mtx, 21u);
       for (int g = 0; g < 8; ++g) EXPECT_EQ(v.tex_gens[g].mtx_row, 63u) << g;
       EXPECT_EQ(v.tex_gens[7].post_row, 63u + 64u);
       EXPECT_EQ(v.tex_gens[7].normalize, 1);
     }},
    {"ChannelControl",
     [](StreamBuilder& s) { s.xf(XF_REG_CHAN_CTRL_ID + 3, {0x7FFF}); },
     [](const VxState& v) {
       const ChannelCtrl& c = v.channel_ctrl[3];
       EXPECT_EQ(c.mat_src, 1u);
       EXPECT_EQ(c.lighting, 1);
       EXPECT_EQ(c.amb_src, 1u);
       EXPECT_EQ(c.diff_fn, 3u);
       // With both attenuation bits set the function is 1; ChannelControlAndColours covers the
       // enabled case with the select bit clear, which gives 2.
       EXPECT_EQ(c.atten_fn, 1u);
       EXPECT_EQ(v.channel_color[3].light_mask, 0xFFu);
     }},
};

INSTANTIATE_TEST_SUITE_P(Maximum, RegisterTableTest, ::testing::ValuesIn(kMaximumCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RegisterRulesTest : public test::DecodeTest {
 protected:
  // Clears the dirty bits but not the stored register words, so the result shows what this stream
  // alone raised and a second call with the same stream shows whether it was dropped.
  uint8_t dirty_after(const StreamBuilder& s) {
    state().dirty = 0;
    run_ok(s);
    return state().dirty;
  }
};

TEST_F(RegisterRulesTest, IdenticalWritesAreDroppedExceptNoDedupeRegisters) {
  StreamBuilder z;
  z.bp(BP_REG_Z_MODE_ID, 0x17);
  EXPECT_EQ(dirty_after(z), kDirtyPipeline);
  EXPECT_EQ(dirty_after(z), 0);  // same word again: no handler, no dirty bits

  StreamBuilder copy;
  copy.bp(BP_REG_COPY_EXECUTE_ID, 0);
  run_ok(copy);
  // The word is the same as before, yet it has to act again, because this register triggers a copy
  // and does not just hold a value.
  run_ok(copy);
  size_t copies = 0;
  for (const auto& pass : renderer_.passes()) {
    // Copies are counted over all passes, as the two need not be recorded in the same one.
    for (const auto& c : pass.commands) copies += c.kind == gfx::null::Command::Kind::tex_copy;
  }
  EXPECT_EQ(copies, 2u);

  StreamBuilder cp;
  cp.cp(CP_REG_ARRAYSTRIDE_ID, 12);
  EXPECT_EQ(dirty_after(cp), kDirtyPipeline);
  EXPECT_EQ(dirty_after(cp), 0);
}

TEST_F(RegisterRulesTest, ChannelCountRearmsBetweenBpAndXf) {
  StreamBuilder gen;
  gen.bp(BP_REG_GEN_MODE_ID, 1 << 4);
  StreamBuilder xf;
  xf.xf(XF_REG_NUM_COLORS_ID, {2});
  run_ok(gen);
  // The XF write replaces the count that the BP word had set, so it must also make that BP word
  // count as new. Without this the repeat below would be dropped as identical and the count would
  // stay 2.
  run_ok(xf);
  EXPECT_EQ(state().num_channels, 2);
  run_ok(gen);  // the same word applies again
  EXPECT_EQ(state().num_channels, 1);
}

TEST_F(RegisterRulesTest, PositionMatrixRearmsBetweenCpAndXf) {
  StreamBuilder cp;
  cp.cp(CP_REG_MTXIDXA_ID, 6);
  StreamBuilder xf;
  xf.xf(XF_REG_MTX_INDEX_A_ID, {9});
  run_ok(cp);
  run_ok(xf);
  // Rows turn into matrix numbers by dividing by three: 9 / 3 = 3 from the XF side and 6 / 3 = 2
  // from the CP side.
  EXPECT_EQ(state().current_pn_mtx, 3u);
  run_ok(cp);
  EXPECT_EQ(state().current_pn_mtx, 2u);
}

TEST_F(RegisterRulesTest, ViewportBlockNeedsAllSixWordsAndIsNeverDeduplicated) {
  StreamBuilder partial;
  // Starts two words into the block and brings four, so the block is incomplete and the viewport
  // must not change.
  partial.xf_floats(0x101C, {1, 2, 3, 4});
  run_ok(partial);
  EXPECT_EQ(state().game_viewport[2], 640.0f) << "still the initial viewport";

  StreamBuilder full;
  // The words are half sizes, depth scale, centre and far depth. The centre is offset by 340: 660
  // - 340 - 320 = 0 for the left edge and 2 x 320 = 640 for the width. Near depth is (16777215 -
  // 16777215) / 16777215 = 0.
  full.xf_floats(0x101A, {320, -240, 16777215, 340 + 320, 340 + 240, 16777215});
  run_ok(full);
  const float expected[6] = {0, 0, 640, 480, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(state().game_viewport[i], expected[i]) << i;
  const size_t commands = renderer_.passes().back().commands.size();
  // Spoiling the stored width makes the second store visible, since the stream would otherwise
  // write the value already there.
  state().game_viewport[2] = 0;  // a repeat must store again
  run_ok(full);
  EXPECT_FLOAT_EQ(state().game_viewport[2], 640);
  EXPECT_EQ(renderer_.passes().back().commands.size(), commands);  // renderer saw no change
}

TEST_F(RegisterRulesTest, ProjectionBlockRebuildsOnceUntilRearmed) {
  StreamBuilder block;
  block.u8(VX_CMD_LOAD_XF_REG).u32(6 << 16 | XF_REG_PROJECTION_ID);
  for (float q : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f}) block.f32(q);
  block.u32(0);
  EXPECT_EQ(dirty_after(block), kDirtyUniforms);
  // Type 0 is a perspective projection, whose last row holds -1 in column 2 and 0 in column 3.
  EXPECT_EQ(state().proj_mtx[14], -1.0f);
  EXPECT_EQ(dirty_after(block), 0);

  StreamBuilder direct;
  direct.escape(VX_VESPER_SET_PROJECTION_MTX);
  for (int i = 0; i < 16; ++i) direct.f32(static_cast<float>(i));
  // The direct matrix overwrites what the register block had built, so the block must apply again
  // even though its words are unchanged.
  run_ok(direct);
  EXPECT_EQ(state().proj_mtx[15], 15.0f);
  EXPECT_EQ(dirty_after(block), kDirtyUniforms);  // applies again
  EXPECT_EQ(state().proj_mtx[15], 0.0f);
}

TEST_F(RegisterRulesTest, TextureObjectAppliesOnlyOnChangeOrAfterImageWrite) {
  StreamBuilder load;
  // Map number, address, width, height and format come first; the last two words are the object's
  // identity, 7, and its version.
  load.escape(VX_VESPER_LOAD_TEXOBJ).u8(2).u64(0x8000).u32(64).u32(32).u32(14).u32(0).u8(1).u32(7).u32(1);
  EXPECT_EQ(dirty_after(load), kDirtyTextures);
  EXPECT_EQ(state().tex_maps[2].flags, kTexMipmapped);
  EXPECT_EQ(dirty_after(load), 0);

  StreamBuilder image;
  image.bp(BP_REG_TEX_IMAGE0_ID + 2, 0x1234);
  run_ok(image);
  // The raw image write replaces the format with a value the load does not carry, so loading the
  // same object again is seen as a change.
  EXPECT_EQ(state().tex_maps[2].format, 0xFFFFFFFFu);
  EXPECT_EQ(dirty_after(load), kDirtyTextures);

  StreamBuilder release;
  // Release goes by identity and not by map number, and marks the map that holds object 7 as
  // stale.
  release.escape(VX_VESPER_RELEASE_TEXOBJ).u32(7);
  run_ok(release);
  EXPECT_TRUE(state().tex_maps[2].flags & kTexStale);
  EXPECT_EQ(dirty_after(load), kDirtyTextures);  // a stale map never matches

  StreamBuilder bad_map;
  // The command is refused only after its full payload has been read; otherwise the remaining
  // bytes would be decoded as opcodes.
  bad_map.escape(VX_VESPER_LOAD_TEXOBJ).u8(8).u64(1).u32(1).u32(1).u32(1).u32(1).u8(0).u32(1).u32(1);
  EXPECT_EQ(dirty_after(bad_map), 0);  // no map 8: consumed, nothing touched
}

TEST_F(RegisterRulesTest, PaletteObjectInvalidatesSamplersOnNewIdentity) {
  StreamBuilder load;
  load.escape(VX_VESPER_LOAD_TLUT).u8(4).u64(0x9000).u32(1).u16(16).u32(3).u32(1);
  const uint64_t before = gfx::texture_generation();
  EXPECT_EQ(dirty_after(load), kDirtyTextures);
  // The generation moves with a new palette, so samplers bound under the old value are not reused.
  EXPECT_NE(gfx::texture_generation(), before);
  EXPECT_EQ(dirty_after(load), 0);
  StreamBuilder release;
  release.escape(VX_VESPER_RELEASE_TLUT).u32(3);
  run_ok(release);
  EXPECT_EQ(dirty_after(load), kDirtyTextures);
  // Loading again after the release also clears the stale mark, or the palette would never match
  // its own load.
  EXPECT_FALSE(state().tluts[4].flags & kTexStale);
}

TEST_F(RegisterRulesTest, LoggedRegisterProblemsLetDecodingGoOn) {
  StreamBuilder s;
  s.cp(CP_REG_ARRAYBASE_ID, 0x1000);
  s.bp(BP_REG_COPY_EXECUTE_ID, 1 << 14);
  // Here 6 is the raw field and is refused, whereas PixelFormatSubtypes reaches a stored format of
  // 6 through raw format 4 plus its subtype.
  s.bp(BP_REG_PE_CONTROL_ID, 6);
  // All three problems sit in one stream, so the last message can only appear if decoding went on
  // past the first two.
  run_ok(s);
  EXPECT_TRUE(logged("CP_REG_ARRAYBASE_ID is not supported. Use VX_VESPER_LOAD_ARRAYBASE instead."));
  EXPECT_TRUE(logged("STUB: display copy is not implemented"));
  EXPECT_TRUE(logged("command_processor: unsupported PE pixel format 6"));
  EXPECT_EQ(state().pixel_format, 0u);
  EXPECT_EQ(state().cp_regs[CP_REG_ARRAYBASE_ID], 0u);  // nothing stored
}

}  // namespace
}  // namespace vesper::vx
