// The matrix library: exact results where the arithmetic is exact, the
// console's quirks (signed zeros, untouched outputs, ignored axis letters),
// aliasing, projections, and a pinned hash over many inputs so that any
// change of operation order, contraction or trigonometry shows.
#include "vesper/mtx/mtx.h"

#include <gtest/gtest.h>

#include "support/fnv1a.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vesper/mtx/vec.h"

namespace {

// Takes twelve values in row order. The comparison is exact, with no tolerance, but +0 and -0
// count as equal, so tests that care about the sign of zero use signbit or memcmp instead.
void expect_mtx(const Mtx m, std::initializer_list<float> want) {
  const float* w = want.begin();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(m[i][j], w[i * 4 + j]) << "at [" << i << "][" << j << "]";
    }
  }
}

// Entry i is start + 0.75 * i, so a start of 1 gives 1, 1.75, 2.5 up to 9.25. For the starts used
// here these values are exact in binary, and neighbouring entries differ, so a swapped or skipped
// entry shows.
void fill(Mtx m, float start) {
  for (int i = 0; i < 12; ++i) {
    m[i / 4][i % 4] = start + static_cast<float>(i) * 0.75f;
  }
}

TEST(Mtx, ConcatOfTranslationAndScaleIsExactAndOrdered) {
  Mtx t, s, ts, st;
  vesper::mtx::trans(t, 1, 2, 3);
  vesper::mtx::scale(s, 2, 3, 4);
  // The right-hand matrix acts on a point first. In ts the scale comes first and the offset stays
  // 1, 2, 3; in st the offset is scaled too, giving 2*1, 3*2, 4*3 = 2, 6, 12.
  vesper::mtx::concat(t, s, ts);
  vesper::mtx::concat(s, t, st);
  expect_mtx(ts, {2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3});
  expect_mtx(st, {2, 0, 0, 2, 0, 3, 0, 6, 0, 0, 4, 12});
}

TEST(Mtx, ConcatWithOutputEqualToEitherInputMatchesSeparateOutput) {
  Mtx a, b, separate, out_a, out_b;
  fill(a, -2.5f);
  fill(b, 0.125f);
  vesper::mtx::rot_rad(b, 'y', 0.3f);
  vesper::mtx::concat(a, b, separate);
  std::memcpy(out_a, a, sizeof(Mtx));
  // If concat stored results while still reading its inputs, later entries would be built from
  // finished ones. Both the left and the right input are tried, and memcmp compares bit for bit.
  vesper::mtx::concat(out_a, b, out_a);
  std::memcpy(out_b, b, sizeof(Mtx));
  vesper::mtx::concat(a, out_b, out_b);
  EXPECT_EQ(std::memcmp(out_a, separate, sizeof(Mtx)), 0);
  EXPECT_EQ(std::memcmp(out_b, separate, sizeof(Mtx)), 0);
}

// The rotation part adds its third product to +0, so three -0 products
// give +0; the translation column has no such step and keeps -0.
TEST(Mtx, ConcatTurnsNegativeZeroIntoPositiveZeroInTheRotationPart) {
  Mtx a, zero{};
  for (int i = 0; i < 3; ++i) {
    a[i][0] = a[i][1] = a[i][2] = -1.0f;
    a[i][3] = -0.0f;
  }
  Mtx out;
  vesper::mtx::concat(a, zero, out);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // signbit is needed because -0 == +0 holds for floats and an ordinary comparison would pass
      // either way.
      EXPECT_FALSE(std::signbit(out[i][j]));
    }
    EXPECT_TRUE(std::signbit(out[i][3]));
  }
}

TEST(Mtx, InverseOfScaleAndTranslationIsExact) {
  Mtx m, inv;
  vesper::mtx::scale(m, 2, 4, 8);
  // m is now x*2+1, y*4+2, z*8+3. Its inverse has 1/2, 1/4, 1/8 on the diagonal and -1/2, -2/4,
  // -3/8 as offsets; the divisors are powers of two, so nothing is rounded.
  vesper::mtx::trans_apply(m, m, 1, 2, 3);
  ASSERT_EQ(vesper::mtx::inverse(m, inv), 1u);
  expect_mtx(inv, {0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 0.125f, -0.375f});
  ASSERT_EQ(vesper::mtx::inverse(m, m), 1u);  // in place
  EXPECT_EQ(std::memcmp(m, inv, sizeof(Mtx)), 0);
}

TEST(Mtx, InverseUndoesAGeneralTransform) {
  Mtx r, m, inv, product;
  vesper::mtx::rot_rad(r, 'x', 0.7f);
  vesper::mtx::scale_apply(r, m, 2.0f, 0.5f, 3.0f);
  vesper::mtx::trans_apply(m, m, -4, 5, 6);
  ASSERT_EQ(vesper::mtx::inverse(m, inv), 1u);
  vesper::mtx::concat(inv, m, product);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Rotation and the scale by 3 bring rounding, so the product is compared with the identity
      // within a tolerance.
      EXPECT_NEAR(product[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    }
  }
  Mtx it, t;
  ASSERT_EQ(vesper::mtx::inverse_transpose(m, it), 1u);
  vesper::mtx::transpose(inv, t);
  // inverse_transpose must equal the transposed 3x3 part of the inverse exactly, with the
  // translation column set to zero.
  expect_mtx(it, {t[0][0], t[0][1], t[0][2], 0, t[1][0], t[1][1], t[1][2], 0, t[2][0], t[2][1],
                  t[2][2], 0});
}

TEST(Mtx, SingularMatrixLeavesTheOutputUnchanged) {
  Mtx m;
  fill(m, 1.0f);
  // Each product in the determinant takes one factor from this row, so the determinant is exactly
  // 0 and no rounding can hide it.
  m[1][0] = m[1][1] = m[1][2] = 0.0f;  // a zero row
  Mtx out, before;
  fill(out, 42.0f);
  std::memcpy(before, out, sizeof(Mtx));
  // The return value 0 is the sole sign of failure: out keeps its old contents, so callers must
  // test the result before using it.
  EXPECT_EQ(vesper::mtx::inverse(m, out), 0u);
  EXPECT_EQ(std::memcmp(out, before, sizeof(Mtx)), 0);
  EXPECT_EQ(vesper::mtx::inverse_transpose(m, out), 0u);
  EXPECT_EQ(std::memcmp(out, before, sizeof(Mtx)), 0);
}

struct AxisCase {
  char axis;
  float rows[12];  // rot_trig with sine 1 and cosine 0
};

// Holds no state of its own; it ties the test body to the AxisCase rows.
class RotTrigTest : public testing::TestWithParam<AxisCase> {};

TEST_P(RotTrigTest, BuildsTheAxisRotation) {
  Mtx m;
  // Fills the matrix with nonzero values first, so an entry that rot_trig failed to write, a zero
  // or the translation column included, would show.
  fill(m, 9.0f);
  vesper::mtx::rot_trig(m, GetParam().axis, 1.0f, 0.0f);
  const float* r = GetParam().rows;
  expect_mtx(m, {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]});
}

// Sine 1 and cosine 0 make a quarter turn. Reading the columns, 'x' takes +y to +z, 'Y' takes +z
// to +x and 'z' takes +x to +y. The capital Y also shows that an upper-case letter is accepted.
INSTANTIATE_TEST_SUITE_P(
    Axes, RotTrigTest,
    testing::Values(AxisCase{'x', {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}},
                    AxisCase{'Y', {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0}},
                    AxisCase{'z', {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}}));

TEST(Mtx, RotationWithAnUnknownAxisLetterLeavesTheMatrixUnchanged) {
  Mtx m, before;
  fill(m, 3.0f);
  std::memcpy(before, m, sizeof(Mtx));
  vesper::mtx::rot_trig(m, 'w', 1.0f, 0.0f);
  vesper::mtx::rot_rad(m, '\0', 1.0f);
  EXPECT_EQ(std::memcmp(m, before, sizeof(Mtx)), 0);
}

TEST(Mtx, AxisRotationAndQuaternionAgreeWithTheZRotation) {
  Mtx z, axis, q;
  vesper::mtx::rot_rad(z, 'z', 0.5f);
  const Vec up{0, 0, 2};  // normalised inside
  vesper::mtx::rot_axis_rad(axis, &up, 0.5f);
  // A quaternion carries the half angle, so a turn of 0.5 uses the sine and cosine of 0.25. The
  // factor 3 makes its length 3, which quat has to divide out.
  const Quaternion quat{0, 0, 3.0f * std::sin(0.25f), 3.0f * std::cos(0.25f)};  // any length
  vesper::mtx::quat(q, &quat);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(axis[i / 4][i % 4], z[i / 4][i % 4], 1e-6f) << i;
    EXPECT_NEAR(q[i / 4][i % 4], z[i / 4][i % 4], 1e-6f) << i;
  }
  // With w = 0 this is a half turn about z. Its squared length is 4, so the diagonal entry is 1 -
  // 2*2*2/4 = -1, without rounding.
  const Quaternion half_turn{0, 0, 2, 0};
  vesper::mtx::quat(q, &half_turn);
  expect_mtx(q, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0});
}

TEST(Mtx, ReflectMirrorsInThePlane) {
  Mtx m;
  const Vec point{5, 1, -3}, normal{0, 1, 0};
  vesper::mtx::reflect(m, &point, &normal);
  // The plane is y = 1, so y becomes 2 - y: -1 on the diagonal and 2 in the offset. The x and z of
  // the point play no part because the normal has none.
  expect_mtx(m, {1, 0, 0, 0, 0, -1, 0, 2, 0, 0, 1, 0});
}

TEST(Mtx, LookAtPutsTheCameraAtTheOriginLookingDownMinusZ) {
  Mtx m;
  const Vec camera{1, 2, 10}, up{0, 1, 0}, target{1, 2, 0};
  vesper::mtx::look_at(m, &camera, &up, &target);
  // The camera already looks along -z with y up, so the rotation is the identity and the offset is
  // the negated camera position. The target, 10 units ahead, lands at z = -10.
  const float want[12] = {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -10};
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(m[i / 4][i % 4], want[i], 1e-5f) << i;
  }
  Vec p;
  vesper::mtx::mult_vec(m, &target, &p);
  EXPECT_NEAR(p.z, -10.0f, 1e-5f);
}

TEST(Mtx, ApplyFormsWorkInPlaceAndCopyTheRest) {
  Mtx m, out;
  fill(m, 1.0f);
  vesper::mtx::trans_apply(m, out, 1, 2, 3);
  // trans_apply adds to the last column alone: 3.25+1, 6.25+2, 9.25+3.
  expect_mtx(out, {1, 1.75f, 2.5f, 4.25f, 4, 4.75f, 5.5f, 8.25f, 7, 7.75f, 8.5f, 12.25f});
  vesper::mtx::scale_apply(out, out, 2, 0, -1);
  // scale_apply multiplies whole rows, the offset included: 4.25*2 = 8.5 and 12.25*-1 = -12.25.
  expect_mtx(out, {2, 3.5f, 5, 8.5f, 0, 0, 0, 0, -7, -7.75f, -8.5f, -12.25f});
  vesper::mtx::copy(out, out);
  vesper::mtx::copy(m, out);
  EXPECT_EQ(std::memcmp(m, out, sizeof(Mtx)), 0);
  vesper::mtx::transpose(m, m);
  // The result is still 3x4, so the old offsets are dropped and the last column becomes zero.
  expect_mtx(m, {1, 4, 7, 0, 1.75f, 4.75f, 7.75f, 0, 2.5f, 5.5f, 8.5f, 0});
}

TEST(Mtx, VectorProductsAgreeAcrossTheirForms) {
  Mtx m;
  fill(m, -1.25f);
  Vec in[3] = {{1, 2, 3}, {-0.5f, 4, 0.25f}, {7, -8, 9}};
  Vec full[3], sr[3], ro_out[3];
  vesper::mtx::mult_vec_array(m, in, full, 3);
  vesper::mtx::mult_vec_array_sr(m, in, sr, 3);
  ROMtx ro;
  vesper::mtx::reorder(m, ro);
  // The reordered matrix is indexed column first, so ro[3] is the translation.
  EXPECT_EQ(ro[3][1], m[1][3]);
  vesper::mtx::ro_mult_vec_array(ro, in, ro_out, 3);
  for (int k = 0; k < 3; ++k) {
    // The sr form leaves the translation out. Adding it afterwards gives the full result exactly,
    // which holds as long as mult_vec_array adds the translation last.
    EXPECT_EQ(full[k].x, sr[k].x + m[0][3]);
    EXPECT_EQ(full[k].y, ro_out[k].y);
    EXPECT_EQ(full[k].z, ro_out[k].z);
  }
  EXPECT_EQ(full[0].x, -1.25f * 1 + -0.5f * 2 + 0.25f * 3 + 1.0f);
  vesper::mtx::mult_vec(m, &in[2], &in[2]);  // in place
  // y is checked because it needs the original x; had x been stored before y was computed, this
  // would differ.
  EXPECT_EQ(in[2].y, full[2].y);
}

// After the division by w = -z, eye depth -near lands on -1 and -far on 0.
TEST(Mtx44, PerspectiveMapsNearToMinusOneAndFarToZero) {
  Mtx44 p;
  vesper::mtx::perspective(p, 90.0f, 2.0f, 1.0f, 101.0f);
  // Row 3 supplies w = -z. With near 1 and far 101 the two limits require p[2][2] = -0.01 and
  // p[2][3] = -1.01: at z = -1 that is (0.01 - 1.01)/1 = -1, at z = -101 it is (1.01 - 1.01)/101 =
  // 0.
  auto depth = [&](float z) { return (p[2][2] * z + p[2][3]) / (p[3][2] * z); };
  EXPECT_EQ(depth(-1.0f), -1.0f);
  EXPECT_NEAR(depth(-101.0f), 0.0f, 1e-7f);
  EXPECT_NEAR(p[1][1], 1.0f, 1e-6f);
  // Half of 90 degrees has cotangent 1, and the aspect ratio of 2 halves the x scale.
  EXPECT_EQ(p[0][0], p[1][1] / 2.0f);
  EXPECT_EQ(p[3][2], -1.0f);
  EXPECT_EQ(p[3][3], 0.0f);
  EXPECT_EQ(p[0][1], 0.0f);
}

TEST(Mtx44, FrustumAndOrthoGiveExactEntries) {
  Mtx44 f;
  // The order is top, bottom, left, right, near, far. The width is 4, so x gets 2*1/4 = 0.5 and
  // the off-centre term (3-1)/4 = 0.5; depth gets -1/(3-1) = -0.5 and -3*1/(3-1) = -1.5.
  vesper::mtx::frustum(f, 1, -1, -1, 3, 1, 3);
  const float want_f[16] = {0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, -0.5f, -1.5f, 0, 0, -1, 0};
  Mtx44 o;
  vesper::mtx::ortho(o, 2, 0, -1, 3, 0, 4);
  // x runs from -1 to 3, giving scale 2/4 and offset -2/4. Depth is -z/4 - 1 with z negative
  // ahead: 0 maps to -1 and -4 to 0.
  const float want_o[16] = {0.5f, 0, 0, -0.5f, 0, 1, 0, -1, 0, 0, -0.25f, -1, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(f[i / 4][i % 4], want_f[i]) << i;
    EXPECT_EQ(o[i / 4][i % 4], want_o[i]) << i;
  }
}

TEST(Mtx, LightProjectionsScaleAndTranslateTextureCoordinates) {
  Mtx f, o, p;
  vesper::mtx::light_frustum(f, 1, -1, -1, 3, 1, 0.5f, 0.5f, 0.5f, 0.5f);
  // Entry [0][2] is the off-centre term times the scale, minus the shift: 0.5*0.5 - 0.5 = -0.25.
  // The shift is subtracted because the later division is by -z.
  expect_mtx(f, {0.25f, 0, -0.25f, 0, 0, 0.5f, -0.5f, 0, 0, 0, -1, 0});
  vesper::mtx::light_ortho(o, 2, 0, -1, 3, 0.5f, -0.5f, 0.5f, 0.5f);
  // There is no division by depth here, so the shift is added: -0.5*0.5 + 0.5 = 0.25 for x and
  // -1*-0.5 + 0.5 = 1 for y.
  expect_mtx(o, {0.25f, 0, 0, 0.25f, 0, -0.5f, 0, 1, 0, 0, 0, 1});
  vesper::mtx::light_perspective(p, 90.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.25f);
  EXPECT_NEAR(p[0][0], 0.5f, 1e-6f);
  EXPECT_EQ(p[0][2], -0.5f);
  EXPECT_EQ(p[1][2], -0.25f);
  EXPECT_EQ(p[2][2], -1.0f);
  EXPECT_EQ(p[2][3], 0.0f);
}

using test_support::fnv1a64;

// Lockstep play needs every machine to produce these exact bits: the hash
// covers every operation over inputs of several magnitudes and both signs.
TEST(MtxLibrary, ResultsMatchThePinnedHash) {
  // The fixed seed and the wrapping 32-bit arithmetic give the same inputs on each run. An extra
  // draw anywhere shifts the later inputs and changes the hash.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and the divisor is 2^24, so the generated inputs carry
    // no rounding of their own.
    const float unit = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;  // [-0.5, 0.5)
    // The low two bits run 0, 3, 2, 1 and repeat, so one draw in four, beginning with the first,
    // lies in [-500, 500) and the others in [-4, 4).
    return unit * ((seed & 3) == 0 ? 1000.0f : 8.0f);
  };
  uint64_t hash = test_support::kFnv1a64Basis;
  // NaN payloads differ between processors; the hash counts a NaN as one.
  auto mix = [&](const void* p, size_t n) {
    for (size_t i = 0; i < n; i += sizeof(float)) {
      float value;
      std::memcpy(&value, static_cast<const char*>(p) + i, sizeof value);
      // Hashes the bit pattern, so -0 and +0 count as different, as does a change in the last bit.
      const uint32_t canonical = std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value);
      hash = fnv1a64(hash, &canonical, sizeof canonical);
    }
  };
  for (int round = 0; round < 256; ++round) {
    Mtx a, b, out;
    for (int i = 0; i < 12; ++i) {
      a[i / 4][i % 4] = next();
      b[i / 4][i % 4] = next();
    }
    // Braces evaluate their elements from left to right, which fixes the draw each field receives.
    // Function arguments have no such order, so a helper call in place of the braces could change
    // the inputs between compilers.
    const Vec u{next(), next(), next()}, v{next(), next(), next()}, w{next(), next(), next()};
    const Quaternion q{next(), next(), next(), next()};
    const float angle = next();
    Vec r;
    float f;

    // The comma operator finishes the call before mix reads the result.
    vesper::mtx::concat(a, b, out), mix(out, sizeof out);
    // For a singular matrix out would still hold the concat result, and that is hashed again.
    // Reordering these calls therefore changes the hash, even with unchanged arithmetic.
    vesper::mtx::inverse(a, out), mix(out, sizeof out);
    vesper::mtx::inverse_transpose(b, out), mix(out, sizeof out);
    vesper::mtx::rot_rad(out, "xyz"[round % 3], angle), mix(out, sizeof out);
    vesper::mtx::rot_axis_rad(out, &u, angle), mix(out, sizeof out);
    vesper::mtx::quat(out, &q), mix(out, sizeof out);
    vesper::mtx::reflect(out, &u, &v), mix(out, sizeof out);
    vesper::mtx::look_at(out, &u, &v, &w), mix(out, sizeof out);
    vesper::mtx::scale_apply(a, out, u.x, u.y, u.z), mix(out, sizeof out);
    vesper::mtx::trans_apply(a, out, v.x, v.y, v.z), mix(out, sizeof out);
    vesper::mtx::mult_vec(a, &u, &r), mix(&r, sizeof r);
    vesper::mtx::mult_vec_sr(a, &u, &r), mix(&r, sizeof r);
    // The drawn values stand in for bounds, scales and shifts without forming a sensible view;
    // what counts is that the same bits come out.
    vesper::mtx::light_frustum(out, u.x, u.y, u.z, v.x, v.y, angle, q.x, q.y, q.z);
    mix(out, sizeof out);
    vesper::mtx::light_perspective(out, u.x * 10.0f, v.x, angle, q.x, q.y, q.z);
    mix(out, sizeof out);
    vesper::mtx::light_ortho(out, u.x, u.y, u.z, v.x, angle, q.x, q.y, q.z);
    mix(out, sizeof out);
    Mtx44 p;
    vesper::mtx::frustum(p, u.x, u.y, u.z, v.x, v.y, v.z), mix(p, sizeof p);
    vesper::mtx::perspective(p, u.x * 10.0f, v.x, v.y, v.z), mix(p, sizeof p);
    vesper::mtx::ortho(p, u.x, u.y, u.z, v.x, v.y, v.z), mix(p, sizeof p);

    vesper::vec::normalize(&u, &r), mix(&r, sizeof r);
    vesper::vec::normalize_estimate(&u, &r), mix(&r, sizeof r);
    vesper::vec::cross(&u, &v, &r), mix(&r, sizeof r);
    vesper::vec::half_angle(&u, &v, &r), mix(&r, sizeof r);
    vesper::vec::reflect(&u, &v, &r), mix(&r, sizeof r);
    f = vesper::vec::dot(&u, &v), mix(&f, sizeof f);
    f = vesper::vec::mag(&u), mix(&f, sizeof f);
    f = vesper::vec::mag_estimate(&u), mix(&f, sizeof f);
    f = vesper::vec::distance(&u, &v), mix(&f, sizeof f);
    f = vesper::vec::distance_estimate(&u, &v), mix(&f, sizeof f);
  }
  // A mismatch tells that something changed but not which operation; the separate tests above help
  // to narrow it down.
  EXPECT_EQ(hash, 4420667248965191113u);
}

}  // namespace
