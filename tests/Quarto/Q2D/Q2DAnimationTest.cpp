// Evaluation of the 2D animations over host-order tables built here: the
// full-frame clamps, the key search and Hermite curve with both tangent
// modes, and each kind's defaults, clamps and rotation shift.
#include "Quarto/Q2D/Q2DAnimation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Host-order bytes of a list of values.
template <class T>
std::vector<std::uint8_t> bytes(std::initializer_list<T> values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}
std::vector<std::uint8_t> keyTracks(std::initializer_list<Q2DKeyTrack> tracks) {
  std::vector<std::uint16_t> v;
  for (const Q2DKeyTrack& t : tracks) v.insert(v.end(), {t.count, t.first, t.tangentMode});
  std::vector<std::uint8_t> out(v.size() * 2);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

TEST(Q2DAnimation, FullFrameTracksClampAndTruncate) {
  const auto values = bytes<std::uint8_t>({7, 11, 13, 99});
  const auto entries = bytes<std::uint16_t>({3, 0});
  Q2DAnmVisibilityFull anm;
  anm.mEntryCount = 1;
  anm.mEntries = entries.data();
  anm.mValues = values.data();
  struct Row {
    float frame;
    std::uint8_t expected;
  } rows[] = {{-0.5f, 7}, {0.0f, 7}, {1.99f, 11}, {2.9f, 13}, {3.0f, 13}, {100.0f, 13}};
  for (const Row& r : rows) {
    anm.setFrame(r.frame);
    std::uint8_t out = 0;
    anm.getVisibility(0, &out);
    EXPECT_EQ(out, r.expected) << r.frame;
  }
  std::uint8_t out = 5;
  anm.getVisibility(1, &out);  // beyond the entry count
  EXPECT_EQ(out, 0);
}

TEST(Q2DAnimation, KeyTracksSearchTheSegmentAndUseTheRightTangents) {
  // Keys at frames 10, 20, 40; mode 0 has one tangent per key.
  const auto mode0 = bytes<float>({10, 1, 0, 20, 3, 0.5f, 40, -1, 0});
  const Q2DKeyTrack t0{3, 0, 0};
  const auto* k0 = reinterpret_cast<const float*>(mode0.data());
  EXPECT_EQ(Q2DInterpolateKeys(0.0f, t0, k0), 1.0f);
  EXPECT_EQ(Q2DInterpolateKeys(9.99f, t0, k0), 1.0f);
  EXPECT_EQ(Q2DInterpolateKeys(40.0f, t0, k0), -1.0f);
  EXPECT_EQ(Q2DInterpolateKeys(1000.0f, t0, k0), -1.0f);
  EXPECT_EQ(Q2DInterpolateKeys(20.0f, t0, k0), 3.0f);
  // Midway 10..20: value 2, plus the tangents' terms 0 × d/8 − 0.5 × d/8.
  EXPECT_FLOAT_EQ(Q2DInterpolateKeys(15.0f, t0, k0), 2.0f - 0.5f * 10.0f / 8.0f);
  // Mode 1: frame, value, incoming, outgoing. Between keys 0 and 1 the
  // outgoing tangent of key 0 (4) and the incoming of key 1 (−2) count.
  const auto mode1 = bytes<float>({0, 0, 100, 4, 8, 0, -2, 100});
  const Q2DKeyTrack t1{2, 0, 1};
  const float u = 0.25f, d = 8.0f;
  const float expected = 4.0f * d * (u * u * u - 2 * u * u + u) + -2.0f * d * (u * u * u - u * u);
  EXPECT_FLOAT_EQ(Q2DInterpolateKeys(2.0f, t1, reinterpret_cast<const float*>(mode1.data())), expected);
  // 16-bit keys, from a later first index.
  const auto keys16 = bytes<std::int16_t>({99, 99, 0, 0, 0, 10, 100, 0});
  EXPECT_FLOAT_EQ(Q2DInterpolateKeys(5.0f, Q2DKeyTrack{2, 2, 0}, keys16.data()), 50.0f);
}

// Colour components clamp to 0..255 when interpolated and keep the low
// byte of a single key; TEV colour registers clamp to −1024..1023 and keep
// a single key whole.
TEST(Q2DAnimation, ColourAndTevRegisterClamps) {
  // red: one key 300; green: 0 -> 255.7 by an overshooting tangent; blue:
  // falls to −3; alpha: no keys.
  const auto red = bytes<std::int16_t>({300});
  const auto green = bytes<std::int16_t>({0, 0, 0, 10, 255, 0});
  const auto blue = bytes<std::int16_t>({0, 0, 0, 10, -3, 0});
  const auto entries = keyTracks({{1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}});
  Q2DAnmColorKey colour;
  colour.mEntryCount = 1;
  colour.mEntries = entries.data();
  colour.mValues[0] = red.data();
  colour.mValues[1] = green.data();
  colour.mValues[2] = blue.data();
  colour.setFrame(10.0f);
  std::uint8_t c[4];
  colour.getColor(0, c);
  EXPECT_EQ(c[0], 44);
  EXPECT_EQ(c[1], 255);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 0);
  // 255.7 truncates to 255 rather than wrapping; 127.5 truncates to 127.
  const auto over = bytes<std::int16_t>({0, 255, 0, 10, 256, 0});
  colour.mValues[1] = over.data();
  colour.setFrame(7.0f);
  colour.getColor(0, c);
  EXPECT_EQ(c[1], 255);
  colour.mValues[1] = green.data();
  colour.setFrame(5.0f);
  colour.getColor(0, c);
  EXPECT_EQ(c[1], 127);

  const auto low = bytes<std::int16_t>({0, 0, 0, 10, -2000, 0});
  const auto single = bytes<std::int16_t>({-2000});
  const auto high = bytes<std::int16_t>({0, 0, 0, 10, 2000, 0});
  std::vector<std::uint8_t> tev = keyTracks({{2, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}});
  tev.resize(28);
  Q2DAnmTevRegKey reg;
  reg.mCRegCount = reg.mKRegCount = 1;
  reg.mCRegEntries = reg.mKRegEntries = tev.data();
  reg.mCRegValues[0] = reg.mKRegValues[0] = low.data();
  reg.mCRegValues[1] = reg.mKRegValues[1] = single.data();
  reg.mCRegValues[2] = reg.mKRegValues[2] = high.data();
  reg.setFrame(10.0f);
  std::int16_t r[4];
  reg.getTevColorReg(0, r);
  EXPECT_EQ(r[0], -1024);
  EXPECT_EQ(r[1], -2000);
  EXPECT_EQ(r[2], 1023);
  EXPECT_EQ(r[3], 0);
  reg.getTevKonstReg(0, c);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], static_cast<std::uint8_t>(-2000));
  EXPECT_EQ(c[2], 255);
}

TEST(Q2DAnimation, TransformDefaultsAndRotationShift) {
  // Rotation keys 0 -> 2 over frames 0..10 reach 1.9 at 9.5...; the
  // linear-looking curve is found by search.
  const auto rot = bytes<std::int16_t>({0, 0, 0, 10, 2, 0});
  const auto trans = bytes<float>({7.5f});
  // X: no scale keys, rotation keys, one translation; Y and Z empty.
  std::vector<std::uint8_t> entries =
      keyTracks({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  Q2DAnmTransformKey anm;
  anm.mEntryCount = 1;
  anm.mEntries = entries.data();
  anm.mRotationValues = rot.data();
  anm.mTranslationValues = trans.data();
  anm.mRotationShift = 3;
  // Find a frame where the curve gives 1.9 exactly enough: u with
  // 2(3u² − 2u³) = 1.9.
  float frame = 0.0f;
  for (float f = 0.0f; f < 10.0f; f += 0.01f) {
    const float v = Q2DInterpolateKeys(f, Q2DKeyTrack{2, 0, 0}, rot.data());
    if (v >= 1.9f) {
      frame = f;
      break;
    }
  }
  Q2DTransformRecord t;
  anm.calcTransform(frame, 0, &t);
  EXPECT_EQ(t.rotationX, 8);  // truncated to 1, shifted by 3
  EXPECT_EQ(t.scaleX, 1.0f);
  EXPECT_EQ(t.scaleY, 1.0f);
  EXPECT_EQ(t.translationX, 7.5f);
  EXPECT_EQ(t.translationY, 0.0f);
  // A shift that pushes bits past 16 keeps the low 16.
  anm.mRotationShift = 15;
  anm.calcTransform(10.0f, 0, &t);
  EXPECT_EQ(t.rotationX, 0);
  anm.calcTransform(frame, 3, &t);  // beyond the count: the defaults
  EXPECT_EQ(t.translationX, 0.0f);
  EXPECT_EQ(t.scaleZ, 1.0f);
}

TEST(Q2DAnimation, TextureSrtEntriesComeInThreesAndReadTheirTracks) {
  const auto scale = bytes<float>({2.0f, 3.0f});
  const auto rot = bytes<std::int16_t>({0x100});
  const auto trans = bytes<float>({0.25f, 0.75f});
  std::vector<std::uint8_t> entries = keyTracks(
      {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
  entries.resize(54 * 2);
  Q2DAnmTextureSRTKey anm;
  anm.mTrackGroupCount = 7;
  EXPECT_EQ(anm.getUpdateMaterialNum(), 2);
  anm.mEntries = entries.data();
  anm.mScaleValues = scale.data();
  anm.mRotationValues = rot.data();
  anm.mTranslationValues = trans.data();
  anm.mRotationShift = 2;
  Q2DTexSrtRecord s;
  anm.calcTransform(0.0f, 0, &s);
  EXPECT_EQ(s.scaleS, 2.0f);
  EXPECT_EQ(s.scaleT, 3.0f);
  EXPECT_EQ(s.rotation, 0x400);
  EXPECT_EQ(s.translationS, 0.25f);
  EXPECT_EQ(s.translationT, 0.75f);
  anm.calcTransform(0.0f, 1, &s);  // the zeroed second entry: defaults
  EXPECT_EQ(s.scaleS, 1.0f);
  EXPECT_EQ(s.rotation, 0);
  anm.calcTransform(0.0f, 2, &s);  // 7 / 3 = 2 entries
  EXPECT_EQ(s.scaleT, 1.0f);
}

TEST(Q2DAnimation, TexturePatternWithoutTableGivesNoImage) {
  const auto numbers = bytes<std::uint16_t>({0, 1, 5});
  const auto entries = bytes<std::uint16_t>({3, 0, 2, 0});
  Q2DAnmTexPattern anm;
  anm.mEntryCount = 1;
  anm.mEntries = entries.data();
  anm.mValues = numbers.data();
  anm.setFrame(2.0f);
  std::uint16_t n = 0;
  anm.getTexNo(0, &n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(anm.getTexMapSlot(0), 2);
  EXPECT_EQ(anm.getImage(0), nullptr);
  EXPECT_EQ(anm.getPalette(0), nullptr);
}

}  // namespace
