// Light objects: the attenuation helpers and the load into light memory.
#include "vesper/vx/light.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

using cmd::StreamBuilder;

// The spot curve for c, the cosine of the angle off the light's axis: c = 1 is straight ahead and
// smaller values lie further out.
float curve(const VXLightObj& l, float c) { return l.a0 + l.a1 * c + l.a2 * c * c; }

TEST(LightObjTest, SpotOutsideItsRangeOrUnknownIsOff) {
  struct Case {
    float cutoff;
    uint32_t fn;
  };
  // A cut-off that is not a number is not above 0 either.
  for (const Case c : {Case{0.0f, VX_SP_COS}, Case{-5.0f, VX_SP_COS}, Case{91.0f, VX_SP_SHARP},
                       Case{NAN, VX_SP_COS}, Case{45.0f, VX_SP_OFF}, Case{45.0f, 7}}) {
    VXLightObj l{};
    init_light_spot(&l, c.cutoff, c.fn);
    // Off means a constant curve of 1, full brightness at every angle, not a dark light. The
    // object starts zeroed, so the 1 has to come from the call.
    EXPECT_EQ(l.a0, 1.0f) << c.cutoff << " " << c.fn;
    EXPECT_EQ(l.a1, 0.0f);
    EXPECT_EQ(l.a2, 0.0f);
  }
}

TEST(LightObjTest, SpotCurvesVanishAtTheCutOff) {
  const float cr = cosf(30.0f * 3.1415927f / 180.0f);
  struct Case {
    uint32_t fn;
    float at_axis;  // value straight ahead (c = 1)
  };
  // For 30 degrees cr is about 0.866, so VX_SP_FLAT is expected to reach 1000 * 0.134 = 134 on the
  // axis instead of stopping at 1.
  for (const Case c : {Case{VX_SP_COS, 1.0f}, Case{VX_SP_COS2, 1.0f}, Case{VX_SP_SHARP, 1.0f},
                       Case{VX_SP_RING1, 0.0f}, Case{VX_SP_FLAT, 1000.0f * (1.0f - cr)}}) {
    VXLightObj l{};
    init_light_spot(&l, 30.0f, c.fn);
    // Terms of opposite sign cancel at the cut-off, which leaves a rounding error; hence a
    // tolerance and not equality.
    EXPECT_NEAR(curve(l, cr), 0.0f, 2e-2f) << "function " << c.fn;
    EXPECT_NEAR(curve(l, 1.0f), c.at_axis, 2e-2f) << "function " << c.fn;
  }
  // The first ring is lit between the cut-off and the axis.
  VXLightObj ring{};
  init_light_spot(&ring, 30.0f, VX_SP_RING1);
  // A curve of all zeros would pass both end checks for this function, so the midpoint has to be
  // tested as well.
  EXPECT_GT(curve(ring, (cr + 1.0f) / 2.0f), 0.5f);

  VXLightObj wide{};
  init_light_spot(&wide, 90.0f, VX_SP_COS);
  // In float this cosine is a tiny non-zero number. The checks below are exact, so the expected
  // values are built from it and not from 0.
  const float cr90 = cosf(90.0f * 3.1415927f / 180.0f);
  EXPECT_EQ(wide.a0, -cr90 / (1.0f - cr90));
  EXPECT_EQ(wide.a1, 1.0f / (1.0f - cr90));
}

TEST(LightObjTest, DistanceAttenuationReachesTheBrightnessAtTheDistance) {
  // A brightness of 0.25 needs a denominator of 4, so k1 * 10 + k2 * 100 must be 3. The test fixes
  // that sum, not how each function splits it.
  for (uint32_t fn : {VX_DA_GENTLE, VX_DA_MEDIUM, VX_DA_STEEP}) {
    VXLightObj l{};
    init_light_dist_attn(&l, 10.0f, 0.25f, fn);
    EXPECT_EQ(l.k0, 1.0f);
    // Brightness is 1 / (k0 + k1 d + k2 d^2).
    EXPECT_FLOAT_EQ(l.k0 + l.k1 * 10.0f + l.k2 * 100.0f, 4.0f) << "function " << fn;
  }
  struct Off {
    float distance, brightness;
    uint32_t fn;
  };
  // With k1 and k2 at 0 the denominator stays 1 at every distance. A brightness of -0.1 would need
  // a denominator of -10 at the distance, passing through zero on the way there.
  for (const Off c : {Off{10.0f, 1.0f, VX_DA_GENTLE}, Off{10.0f, 1.0f, VX_DA_STEEP},
                      Off{10.0f, -0.1f, VX_DA_MEDIUM}, Off{-1.0f, 0.5f, VX_DA_GENTLE}}) {
    VXLightObj l{};
    init_light_dist_attn(&l, c.distance, c.brightness, c.fn);
    EXPECT_EQ(l.k0, 1.0f);
    EXPECT_EQ(l.k1, 0.0f) << c.distance << " " << c.brightness;
    EXPECT_EQ(l.k2, 0.0f);
  }
}

TEST(LightObjTest, DirectionsAreStoredNegatedAndReadBackAsGiven) {
  VXLightObj l{};
  init_light_dir(&l, 1.0f, -2.0f, 3.0f);
  EXPECT_EQ(l.dx, -1.0f);
  EXPECT_EQ(l.dz, -3.0f);
  float x, y, z;
  get_light_dir(&l, &x, &y, &z);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_EQ(z, 3.0f);

  init_specular_dir(&l, 0.0f, 0.0f, -1.0f);
  // The position lies 2^20 units out, against the given direction. The half-angle vector is the
  // negated direction plus (0, 0, 1).
  EXPECT_EQ(l.pz, 1048576.0f);
  EXPECT_EQ(l.dx, 0.0f);
  EXPECT_EQ(l.dz, 1.0f);  // (0, 0, 2) normalised
  init_specular_dir(&l, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(l.dz, 0.0f) << "a zero half-angle vector scales to zero, not NaN";
  // Here the half-angle vector is supplied by the caller and dy keeps its value, neither negated
  // nor normalised.
  init_specular_dir_ha(&l, 0.0f, 1.0f, 0.0f, 0.5f, 0.25f, 0.125f);
  EXPECT_EQ(l.py, -1048576.0f);
  EXPECT_EQ(l.dy, 0.25f);
}

class LightLoadTest : public VxApiTest {};

TEST_F(LightLoadTest, LoadWritesSixteenWordsAtTheLightsSlot) {
  start_clean();
  VXLightObj l{};
  init_light_color(&l, VXColor{0x11, 0x22, 0x33, 0x44});
  init_light_attn(&l, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
  init_light_pos(&l, 7.0f, 8.0f, 9.0f);
  init_light_dir(&l, 0.0f, 0.0f, 1.0f);
  // The light is chosen by a bit, not an index: 0x10 is bit 4, so light 4 at 0x600 + 4 * 0x10 =
  // 0x640.
  load_light_obj_imm(&l, 0x10);
  StreamBuilder s;
  // The length field holds the word count minus one. Three zero words and the colour precede the
  // twelve floats, making sixteen.
  s.u8(VX_CMD_LOAD_XF_REG).u32(15u << 16 | 0x640).u32(0).u32(0).u32(0).u32(0x11223344);
  // Negating a direction of 0 gives -0.0f, whose sign bit shows in a byte comparison, so a plain
  // 0.0f would not match.
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, -0.0f, -0.0f, -1.0f}) {
    s.f32(v);
  }
  EXPECT_EQ(written(), s.bytes());

  decode();
  const Light& light = state().lights[4];
  EXPECT_EQ(light.color, (Vec4{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f}));
  EXPECT_EQ(light.cos_atten[2], 3.0f);
  EXPECT_EQ(light.dist_atten[0], 4.0f);
  EXPECT_EQ(light.pos[1], 8.0f);
  // Decoding does not undo the negation; the light state keeps the direction as stored.
  EXPECT_EQ(light.dir[2], -1.0f);

  load_light_obj_imm(&l, 1);
  const std::vector<uint8_t> first = take();
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 5),
            (std::vector<uint8_t>{0x10, 0x00, 0x0F, 0x06, 0x00}));
  EXPECT_EQ(first.size(), 5u + 16u * 4u);
}

}  // namespace
}  // namespace vesper::vx::test
