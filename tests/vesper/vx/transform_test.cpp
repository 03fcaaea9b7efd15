// Channel count and control, projection, matrix loads, current matrix,
// viewport and point projection: the bytes written and what they decode
// to.
#include "vesper/vx/transform.h"

#include <gtest/gtest.h>

#include "vesper/vx/shadow.h"
#include "vesper/vx/vertex_format.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

using cmd::StreamBuilder;

// Compares the bytes that the transform calls append to the FIFO with a stream built by hand, then
// publishes them and checks the state the decoder arrives at. Bytes fetched with written() stay in
// the FIFO for a following decode(), while those fetched with take() are dropped and never reach
// the decoder. start_clean() runs before the calls under test, so that pending default state does
// not mix with the expected bytes. The point projection test at the end only does arithmetic and
// runs without the fixture.
class TransformTest : public VxApiTest {};

TEST_F(TransformTest, ChannelControlPacksItsWordAndPicksItsRegisters) {
  struct Case {
    const char* name;
    int32_t channel;
    bool enable;
    uint32_t amb, mat, mask, diff, attn;
    uint32_t word;
    std::vector<uint16_t> registers;
    uint32_t decoded_diff, decoded_attn;
  };
  // In the first word, 0x4747, bit 1 is the enable, bits 0 and 6 the two sources, and bits 7-8 the
  // diffuse function. The light mask is split: light 0 lands in bit 2 and light 7 in bit 14. Spot
  // attenuation sets bits 9 and 10, specular only bit 9, none only bit 10. Channels 4 and 5 write
  // the same word to two registers, two apart.
  const Case cases[] = {
      {"lit spot with clamp, lights 0 and 7", 1, true, 1, 1, 0x81, VX_DF_CLAMP, VX_AF_SPOT, 0x4747,
       {0x100F}, VX_DF_CLAMP, VX_AF_SPOT},
      {"specular drops the diffuse function", 4, true, 0, 0, 0, VX_DF_CLAMP, VX_AF_SPEC, 0x202,
       {0x100E, 0x1010}, VX_DF_NONE, VX_AF_SPEC},
      {"no attenuation", 5, false, 0, 0, 0, VX_DF_SIGN, VX_AF_NONE, 0x480, {0x100F, 0x1011},
       VX_DF_SIGN, VX_AF_NONE},
  };
  for (const Case& c : cases) {
    start_clean();
    set_chan_ctrl(c.channel, c.enable, c.amb, c.mat, c.mask, c.diff, c.attn);
    StreamBuilder s;
    for (uint16_t r : c.registers) s.xf(r, {c.word});
    EXPECT_EQ(written(), s.bytes()) << c.name;
    decode();
    // Registers count up from 0x100E, so 0x1010 gives index 2. For a channel that writes a pair,
    // this looks at the second register.
    const ChannelCtrl& ctrl = state().channel_ctrl[c.registers.back() - 0x100E];
    EXPECT_EQ(ctrl.diff_fn, c.decoded_diff) << c.name;
    EXPECT_EQ(ctrl.atten_fn, c.decoded_attn) << c.name;
    EXPECT_EQ(ctrl.lighting, c.enable ? 1 : 0) << c.name;
    EXPECT_EQ(state().channel_color[c.registers.back() - 0x100E].light_mask, c.mask) << c.name;
  }
}

TEST_F(TransformTest, ChannelCountGoesToTheTransformUnitNowAndTheRasteriserAtTheFlush) {
  start_clean();
  set_num_chans(2);
  StreamBuilder now;
  now.xf(XF_REG_NUM_COLORS_ID, {2});
  // Taking the bytes drops the transform unit's write, so the count decoded at the end can only
  // come from the general mode word that the flush writes.
  EXPECT_EQ(take(), now.bytes());
  EXPECT_EQ((shadow().gen_mode >> 4) & 7, 2u);
  EXPECT_TRUE(shadow().dirty & kDirtyGenMode);
  flush();
  StreamBuilder later;
  later.bp(shadow().gen_mode);
  EXPECT_EQ(written(), later.bytes());
  decode();
  EXPECT_EQ(state().num_channels, 2);
}

TEST_F(TransformTest, ProjectionKeepsSixValuesAndTheType) {
  start_clean();
  // The 9s sit in the fourth column, which a perspective load must skip: its x and y offsets come
  // from the third.
  const float persp[4][4] = {{2, 0, 0.5f, 9}, {0, 3, 0.25f, 9}, {0, 0, -1.5f, -2}, {0, 0, -1, 0}};
  set_projection(persp, VX_PERSPECTIVE);
  StreamBuilder expected;
  // The length field holds the word count minus one: six floats and the type make seven words,
  // hence 6.
  expected.u8(VX_CMD_LOAD_XF_REG).u32(6u << 16 | XF_REG_PROJECTION_ID);
  for (float v : {2.0f, 0.5f, 3.0f, 0.25f, -1.5f, -2.0f}) expected.f32(v);
  expected.u32(VX_PERSPECTIVE);
  EXPECT_EQ(take(), expected.bytes());

  float v[7];
  get_projectionv(v);
  // The vector form puts the type first, as a float, followed by the six values in register order.
  EXPECT_EQ(std::vector<float>(v, v + 7), (std::vector<float>{0, 2, 0.5f, 3, 0.25f, -1.5f, -2}));

  const float ortho[4][4] = {{2, 0, 7, 0.5f}, {0, 3, 7, 0.25f}, {0, 0, -1.5f, -2}, {0, 0, 0, 1}};
  set_projection(ortho, VX_ORTHOGRAPHIC);
  get_projectionv(v);
  EXPECT_EQ(std::vector<float>(v, v + 7), (std::vector<float>{1, 2, 0.5f, 3, 0.25f, -1.5f, -2}))
      << "orthographic offsets come from the fourth column";
  const std::vector<uint8_t> ortho_bytes = take();
  set_projectionv(v);
  EXPECT_EQ(take(), ortho_bytes) << "the vector form writes what it reads back";

  // Both earlier orthographic writes were taken, so the matrix is set once more to give the
  // decoder something to read.
  set_projection(ortho, VX_ORTHOGRAPHIC);
  decode();
  EXPECT_EQ(state().proj_type, VX_ORTHOGRAPHIC);
  EXPECT_EQ(state().proj_mtx[3], 0.5f);
  // This element is not among the six values sent; the decoder fills it in from the projection
  // type.
  EXPECT_EQ(state().proj_mtx[15], 1.0f);
}

TEST_F(TransformTest, MatrixLoadsAddressTheirMemory) {
  float m[3][4];
  // The elements run from 1 to 12 in row order, so a wrong row, column or stride shows up in the
  // expected words.
  for (int i = 0; i < 12; ++i) m[i / 4][i % 4] = static_cast<float>(i + 1);
  struct Case {
    const char* name;
    void (*load)(const float (*)[4]);
    uint16_t address;
    std::vector<float> words;
  };
  const std::vector<float> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Position and texture ids count rows of four floats: 3 gives 12 and 30 gives 120. Normal rows
  // have three floats, so id 3 gives 0x400 + 9, and the fourth column is left out. Post matrices
  // start at id 64 and address 0x500.
  const Case cases[] = {
      {"position 3", [](const float (*x)[4]) { load_pos_mtx_imm(x, 3); }, 12, all},
      {"normal 3", [](const float (*x)[4]) { load_nrm_mtx_imm(x, 3); }, 0x409,
       {1, 2, 3, 5, 6, 7, 9, 10, 11}},
      {"texture 30", [](const float (*x)[4]) { load_tex_mtx_imm(x, 30, VX_MTX3x4); }, 120, all},
      {"texture 30, two rows", [](const float (*x)[4]) { load_tex_mtx_imm(x, 30, VX_MTX2x4); }, 120,
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"post 64", [](const float (*x)[4]) { load_tex_mtx_imm(x, 64, VX_MTX3x4); }, 0x500, all},
      {"post identity", [](const float (*x)[4]) { load_tex_mtx_imm(x, VX_PTIDENTITY, VX_MTX3x4); },
       0x5F4, all},
  };
  for (const Case& c : cases) {
    start_clean();
    c.load(m);
    StreamBuilder s;
    s.u8(VX_CMD_LOAD_XF_REG).u32(static_cast<uint32_t>(c.words.size() - 1) << 16 | c.address);
    for (float v : c.words) s.f32(v);
    EXPECT_EQ(written(), s.bytes()) << c.name;
    decode();
  }
  // The decoded state outlives start_clean(), which only empties the FIFO, so the results of all
  // the cases can be checked here. Matrix ids step by three per matrix, so position id 3 is entry
  // 1.
  EXPECT_EQ(state().pos_nrm_mtx[1].pos[11], 12.0f);
  EXPECT_EQ(state().pos_nrm_mtx[1].nrm[10], 11.0f);  // row 2, column 2
  EXPECT_EQ(state().tex_mtx[0][7], 8.0f);
  EXPECT_EQ(state().post_mtx[0][5], 6.0f);

  start_clean();
  load_pos_mtx_indx(7, 6);
  StreamBuilder indexed;
  // The upper four bits hold the word count minus one, 11 for twelve floats, and the rest the
  // address, 6 * 4 = 24. The 7 before it is the array index.
  indexed.u8(VX_CMD_LOAD_INDX_A).u16(7).u16(0xB000 | 24);
  EXPECT_EQ(take(), indexed.bytes());
}

TEST_F(TransformTest, CurrentMatrixWritesBothIndexRegisters) {
  start_clean();
  set_current_mtx(6);
  const uint32_t word = shadow().mtx_idx_a;
  EXPECT_EQ(word & 0x3F, 6u);
  StreamBuilder s;
  s.cp(CP_REG_MTXIDXA_ID, word).xf(XF_REG_MTX_INDEX_A_ID, {word});
  EXPECT_EQ(written(), s.bytes());
  decode();
  // The register holds the row id 6, while the decoder reports the matrix number, 6 / 3 = 2.
  EXPECT_EQ(state().current_pn_mtx, 2u);
}

TEST_F(TransformTest, ViewportWritesScaleAndOffsetAndReadsBack) {
  start_clean();
  set_viewport(0, 0, 640, 480, 0, 1);
  StreamBuilder s;
  // The scales are half the width and minus half the height, as window y runs downwards. The
  // offsets are the centre plus 340: 320 + 340 = 660 and 240 + 340 = 580. Depth is scaled by
  // 16777215.
  s.xf_floats(XF_REG_VIEWPORT_ID, {320, -240, 16777215, 660, 580, 16777215});
  EXPECT_EQ(take(), s.bytes());

  set_viewport_jitter(10, 20, 600, 400, 0.25f, 0.75f, 0);
  float v[6];
  get_viewportv(v);
  EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{10, 19.5f, 600, 400, 0.25f, 0.75f}))
      << "field 0 moves up by half a line";
  StreamBuilder jitter;
  // The depth scale is written as a difference of two products because the bytes must match
  // exactly, and another order of float operations could round differently.
  jitter.xf_floats(XF_REG_VIEWPORT_ID, {300, -200, 0.75f * 16777215 - 0.25f * 16777215, 650,
                                        (200 + 19.5f) + 340, 0.75f * 16777215});
  EXPECT_EQ(written(), jitter.bytes());
  decode();
  EXPECT_FLOAT_EQ(state().game_viewport[1], 19.5f);
  EXPECT_FLOAT_EQ(state().game_viewport[4], 0.25f);

  start_clean();
  set_clip_mode(1);
  StreamBuilder clip;
  clip.xf(XF_REG_CLIP_DISABLE_ID, {1});
  EXPECT_EQ(take(), clip.bytes());
}

TEST(ProjectTest, PointsLandInWindowCoordinates) {
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // Swaps x and y, then moves by (0.5, 0, -1).
  const float moved[3][4] = {{0, 1, 0, 0.5f}, {1, 0, 0, 0}, {0, 0, 1, -1}};
  const float viewport[6] = {0, 0, 640, 480, 0, 1};
  const float ortho[7] = {1, 1, 0, 1, 0, 1, 0};
  const float persp[7] = {0, 1, 0, 1, 0, -1, -1};
  struct Case {
    const char* name;
    const float* projection;
    const float (*model)[4];
    float x, y, z;
    float sx, sy, sz;
  };
  // In the perspective case z = -2 gives w = 2, so x = 1 / 2 lands at 320 + 160 = 480 and y at 240
  // - 120 = 120. Depth is (-1 * -2 - 1) / 2 = 0.5, added to the far value 1. The last case turns
  // (0.5, 0, 0.5) into (0.5, 0.5, -0.5) before projecting.
  const Case cases[] = {
      {"orthographic centre", ortho, identity, 0, 0, -0.5f, 320, 240, 0.5f},
      {"orthographic top right", ortho, identity, 1, 1, 0, 640, 0, 1},
      {"perspective", persp, identity, 1, 1, -2, 480, 120, 1.5f},
      {"model matrix rows and translation", ortho, moved, 0.5f, 0, 0.5f, 480, 120, 0.5f},
  };
  for (const Case& c : cases) {
    float sx, sy, sz;
    project(c.x, c.y, c.z, c.model, c.projection, viewport, &sx, &sy, &sz);
    EXPECT_FLOAT_EQ(sx, c.sx) << c.name;
    EXPECT_FLOAT_EQ(sy, c.sy) << c.name;
    EXPECT_FLOAT_EQ(sz, c.sz) << c.name;
  }
}

}  // namespace
}  // namespace vesper::vx::test
