// The VX pipeline key from the decoded state: vertex layout offsets, cull
// and depth-bias choice, the normalisations that make equal renderings give
// equal bytes, and the check of records read back from outside.
#include "gfx/pipeline/vx_config.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vesper/log.h"
#include "vesper/vx/enums.h"
#include "vx/state.h"

namespace vesper::vx {
namespace {

// Drives populate_pipeline_config from the global VxState and compares the key it fills with
// values worked out by hand. The fixture resets that shared state before and after each test and
// starts from a direct three-float position and one TEV stage; a test then changes a few fields
// and calls make() for a fresh key. check_pipeline_config is the other half: it must accept a key
// made from valid state and refuse copies of one with damaged fields.
class VxConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    VxState& s = state();
    s.vtx_desc[VX_VA_POS] = VX_DIRECT;
    s.vtx_fmts[0][VX_VA_POS] = {1, 4, 0};  // three f32
    s.num_tev_stages = 1;
  }
  void TearDown() override { reset_state(); }

  PipelineConfig make(uint32_t primitive = VX_TRIANGLES) {
    PipelineConfig c;
    std::memset(&c, 0xAB, sizeof c);  // every byte must be written
    populate_pipeline_config(c, primitive, 0);
    return c;
  }
};

// Offsets add up in attribute order: the position takes 3 * 4 = 12 bytes and the normal 3 * 2 = 6,
// so the colour starts at 18. The colour is indexed, so the vertex carries only its one index
// byte, 18 + 1 = 19 in all; the 4 bytes of the RGBA8 value show up only in the array stride.
TEST_F(VxConfigTest, VertexOffsetsFollowTheAttributeSizes) {
  VxState& s = state();
  s.vtx_desc[VX_VA_NRM] = VX_DIRECT;
  s.vtx_fmts[0][VX_VA_NRM] = {0, 3, 14};  // three s16
  s.vtx_desc[VX_VA_CLR0] = VX_INDEX8;
  s.vtx_fmts[0][VX_VA_CLR0] = {1, 5, 0};  // RGBA8
  s.arrays[VX_VA_CLR0].stride = 4;
  s.arrays[VX_VA_CLR0].host_order = 1;
  const PipelineConfig c = make();
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_POS].offset, 0);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_NRM].offset, 12);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_CLR0].offset, 18);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_CLR0].arrayStride, 4);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_CLR0].arrayLittleEndian, 1);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_NRM].arrayStride, 0);
  EXPECT_EQ(c.shader.vertexStride, 19);
  // Slots without an attribute must hold one fixed 8-byte pattern. Bytes left over from the memory
  // the key was built in would make equal layouts differ.
  const VertexAttrDesc absent{0, 0xFF, 0xFF, 0, 0, 0, 1, 0};
  for (uint32_t a = 21; a < 26; ++a) EXPECT_EQ(std::memcmp(&c.shader.vertexAttrs[a], &absent, 8), 0) << a;
  EXPECT_EQ(c.version, 13u);
  EXPECT_EQ(c.reserved1, 1u);
  EXPECT_EQ(check_pipeline_config(c), "");
}

// This normal format reads three separate indices, one for each of its three vectors (count 9 = 3
// * 3). At 16 bits an index that is 3 * 2 = 6 bytes, so TEX0 starts at 12 + 6 = 18, and its two
// floats end the vertex at 26.
TEST_F(VxConfigTest, ThreeIndexNormalTakesSixBytes) {
  VxState& s = state();
  s.vtx_desc[VX_VA_NRM] = VX_INDEX16;
  s.vtx_fmts[0][VX_VA_NRM] = {2, 3, 14};
  s.vtx_desc[VX_VA_TEX0] = VX_DIRECT;
  s.vtx_fmts[0][VX_VA_TEX0] = {1, 4, 0};
  const PipelineConfig c = make();
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_NRM].count, 9);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_NRM].nbt3, 1);
  EXPECT_EQ(c.shader.vertexAttrs[VX_VA_TEX0].offset, 18);
  EXPECT_EQ(c.shader.vertexStride, 26);
}

// The bias row follows the cull mode that ends up in the key, not the one in the state. Triangles
// with cull 1 take row 1 (3, 4), while lines with cull 1 have their culling dropped to 0 and so
// take row 0 (1, 2). Quads behave as triangles do.
TEST_F(VxConfigTest, CullAndDepthBiasByPrimitive) {
  VxState& s = state();
  s.depth_bias[0][0] = 1;
  s.depth_bias[0][1] = 2;
  s.depth_bias[1][0] = 3;
  s.depth_bias[1][1] = 4;
  s.depth_bias_clamp = 5;
  struct Case {
    uint32_t primitive, cull, want_cull;
    float bias, slope;
  };
  const Case cases[] = {
      {VX_TRIANGLES, 1, 1, 3, 4}, {VX_TRIANGLES, 0, 0, 1, 2}, {VX_TRIANGLES, 2, 2, 1, 2},
      {VX_TRIANGLES, 3, 3, 1, 2}, {VX_LINES, 1, 0, 1, 2},     {VX_LINESTRIP, 2, 0, 1, 2},
      {VX_POINTS, 1, 0, 1, 2},    {VX_QUADS, 1, 1, 3, 4},
  };
  for (const Case& k : cases) {
    s.cull_mode = k.cull;
    const PipelineConfig c = make(k.primitive);
    EXPECT_EQ(c.cullMode, k.want_cull) << k.primitive;
    EXPECT_EQ(c.depthBias, k.bias) << k.primitive;
    EXPECT_EQ(c.depthBiasSlope, k.slope) << k.primitive;
    EXPECT_EQ(c.depthBiasClamp, 5.0f);
    // The low two flag bits tell the shader lines (1), line strips (2) and points (3) apart;
    // triangles and quads share 0.
    const uint32_t mode = k.primitive == VX_LINES ? 1 : k.primitive == VX_LINESTRIP ? 2 : k.primitive == VX_POINTS ? 3 : 0;
    EXPECT_EQ(c.shader.flags & 3u, mode);
  }
}

TEST_F(VxConfigTest, StateThatCannotMatterGivesTheSameBytes) {
  VxState& s = state();
  // Taken before the changes, so the comparison below shows that none of them reaches the key.
  const PipelineConfig base = make();
  // A stage beyond the count, a generator beyond the count, an indirect
  // stage beyond the count, unlit channel details, always/always references.
  s.tev_stages[5].color_in[0] = 3;
  s.tex_gens[6].kind = 0;
  s.ind_stages[2].tex_map = 5;
  s.channel_ctrl[1].amb_src = 1;
  s.channel_ctrl[1].diff_fn = 2;
  // With both functions at 7 the alpha test passes whatever the reference and the operator are, so
  // neither may show in the key.
  s.alpha_func0 = s.alpha_func1 = 7;
  s.alpha_ref0 = 9;
  s.alpha_op = 2;
  s.fog.type = 8;  // orthographic projection, fog off
  s.fog.range_enabled = 1;
  EXPECT_EQ(make(), base);
  // The counterpart: once one alpha function is no longer 7, the key has to change. This guards
  // against a normalisation that drops too much.
  s.alpha_func1 = 4;
  EXPECT_FALSE(make() == base);
}

// Without stored alpha, destination alpha reads as 1, so blend factor 6 becomes 1 (one) and its
// inverse 7 becomes 0 (zero). Alpha writes go off as well, and 0xFFFFFFFF marks the constant
// destination alpha as unused; it lies outside the 8-bit range, so it can't be mistaken for a real
// value such as 0x40.
TEST_F(VxConfigTest, FrameBufferWithoutAlphaDropsDestinationAlpha) {
  VxState& s = state();
  s.blend_src = 6;
  s.blend_dst = 7;
  s.alpha_update = 1;
  s.dst_alpha = 0x40;
  s.pixel_format = 0;
  PipelineConfig c = make();
  EXPECT_EQ(c.srcFactor, 1u);
  EXPECT_EQ(c.dstFactor, 0u);
  EXPECT_EQ(c.alphaUpdate, 0);
  EXPECT_EQ(c.dstAlpha, 0xFFFFFFFFu);
  s.pixel_format = 1;
  c = make();
  EXPECT_EQ(c.srcFactor, 6u);
  EXPECT_EQ(c.dstFactor, 7u);
  EXPECT_EQ(c.alphaUpdate, 1);
  EXPECT_EQ(c.dstAlpha, 0x40u);
  // The pixel format still has alpha here; turning alpha writes off is enough by itself to drop
  // the constant.
  s.alpha_update = 0;
  EXPECT_EQ(make().dstAlpha, 0xFFFFFFFFu);
}

TEST_F(VxConfigTest, CheckRefusesDamagedRecords) {
  // The untouched key has to pass first, or a refusal below would say nothing about the damage. It
  // has one TEV stage and a 12-byte vertex, which is why a change to stage 3 or a stride of 13
  // counts as damage.
  const PipelineConfig good = make();
  ASSERT_EQ(check_pipeline_config(good), "");
  struct Damage {
    const char* what;
    void (*apply)(PipelineConfig&);
  };
  const Damage cases[] = {
      {"version", [](PipelineConfig& c) { c.version = 12; }},
      {"reserved", [](PipelineConfig& c) { c.shader.reserved2 = 1; }},
      {"stage count", [](PipelineConfig& c) { c.shader.numTevStages = 17; }},
      {"stage beyond count", [](PipelineConfig& c) { c.shader.tevStages[3].colorIn[0] = 0; }},
      {"colour input", [](PipelineConfig& c) { c.shader.tevStages[0].colorIn[1] = 16; }},
      {"swap table", [](PipelineConfig& c) { c.shader.swapTables[1][2] = 4; }},
      {"texture map", [](PipelineConfig& c) { c.shader.tevStages[0].texMap = 9; }},
      {"stride", [](PipelineConfig& c) { c.shader.vertexStride = 13; }},
      {"attribute type", [](PipelineConfig& c) { c.shader.vertexAttrs[9].type = 4; }},
      {"unused attribute", [](PipelineConfig& c) { c.shader.vertexAttrs[22].type = 1; }},
      {"indirect count", [](PipelineConfig& c) { c.shader.numIndStages = 5; }},
      {"depth function", [](PipelineConfig& c) { c.depthFunc = 8; }},
      {"blend factor", [](PipelineConfig& c) { c.srcFactor = 8; }},
      {"logic op", [](PipelineConfig& c) { c.blendMode = 2; c.logicOp = 6; }},
      {"post matrix", [](PipelineConfig& c) { c.shader.texGens[0].postMtx = 65; }},
      {"fog type", [](PipelineConfig& c) { c.shader.fogType = 3; }},
      {"alpha compare", [](PipelineConfig& c) { c.shader.alphaCompare.ref0 = 5; }},
  };
  for (const Damage& d : cases) {
    // Each case starts from a new copy, so a refusal comes from that case's damage alone.
    PipelineConfig c = good;
    d.apply(c);
    EXPECT_NE(check_pipeline_config(c), "") << d.what;
  }
}

// In the threadsafe style the child process runs the test again from its start, and the bad state
// is set inside the death statement, so the parent's VxState stays as it was. The pattern's
// backslashes match the parentheses of the printed name literally.
TEST(VxConfigDeathTest, InvalidVertexTypeIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(attr_type_name(2), "VX_INDEX8");
  // A value with no name of its own is printed as a number, the form the fatal message below
  // relies on for type 5.
  EXPECT_EQ(attr_type_name(7), "VXAttrType(7)");
  EXPECT_DEATH(
      {
        set_log_callback(nullptr);
        reset_state();
        state().vtx_desc[VX_VA_POS] = 5;
        PipelineConfig c;
        populate_pipeline_config(c, VX_TRIANGLES, 0);
      },
      "populate_pipeline_config: Invalid vertex type VXAttrType\\(5\\)");
}

}  // namespace
}  // namespace vesper::vx
