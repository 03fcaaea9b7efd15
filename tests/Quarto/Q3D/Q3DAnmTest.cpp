// Animation values: Hermite keys, the per-quantity track rules, full
// tracks, material numbers and the frame controller.
#include "Quarto/Q3D/Q3DAnm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "support/q3d_anim_writer.h"

namespace {

// Value tables are handed over as raw bytes, so a table's element type is settled by the field it
// is assigned to: rotations, for instance, must be s16 arrays and scales float arrays.
const std::uint8_t* bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

// With zero tangents the curve is 10 + 10 * (3t^2 - 2t^3). Frame 2.5 gives t = 0.25, so 10 + 10 *
// 0.15625 = 11.5625. Frames -1 and 11 lie outside the keys and take the nearest key's value.
TEST(Q3DAnmInterpolationTest, HermiteBetweenTwoFlatKeysAndClampsOutside) {
  const std::uint16_t track[3] = {2, 0, 0};
  const float keys[] = {0, 10, 0, 10, 20, 0};
  // The same keys as s16 go through the other overload, which must give the unrounded float result
  // too.
  const std::int16_t keys16[] = {0, 10, 0, 10, 20, 0};
  struct Row {
    float frame, want;
  };
  for (Row r : {Row{5, 15}, Row{-1, 10}, Row{0, 10}, Row{10, 20}, Row{11, 20}, Row{2.5f, 11.5625f}}) {
    EXPECT_FLOAT_EQ(Q3DGetKeyFrameInterpolation(r.frame, bytes(track), keys), r.want) << r.frame;
    EXPECT_FLOAT_EQ(Q3DGetKeyFrameInterpolation(r.frame, bytes(track), keys16), r.want) << r.frame;
  }
}

TEST(Q3DAnmInterpolationTest, UnitTangentsGiveTheFrameItself) {
  // The words are key count, first index and tangent kind. Kind 0 means keys of frame, value and
  // one shared tangent.
  const std::uint16_t track3[3] = {2, 0, 0};
  const float keys3[] = {0, 0, 1, 10, 10, 1};
  // Four-element keys: in and out tangents, here both 1.
  const std::uint16_t track4[3] = {2, 0, 1};
  const float keys4[] = {0, 0, 1, 1, 10, 10, 1, 1};
  // The last sample is 9.75, so each one falls inside the segment and none is answered by the
  // clamp at the ends.
  for (float x = 0.0f; x < 10.0f; x += 0.75f) {
    EXPECT_NEAR(Q3DGetKeyFrameInterpolation(x, bytes(track3), keys3), x, 1e-5f) << x;
    EXPECT_NEAR(Q3DGetKeyFrameInterpolation(x, bytes(track4), keys4), x, 1e-5f) << x;
  }
}

// Four-element keys: a segment leaves its first key by that key's out
// tangent and reaches the second by the second's in tangent. Here both are
// 1 (the line), while the other two are 7.
TEST(Q3DAnmInterpolationTest, ASegmentTakesTheOutTangentOfItsFirstKeyAndTheInTangentOfItsSecond) {
  const std::uint16_t track[3] = {2, 0, 1};
  const float keys[] = {0, 0, 7, 1, 10, 10, 1, 7};
  const std::int16_t keys16[] = {0, 0, 7, 1, 10, 10, 1, 7};
  // Frame 5 alone can't show swapped tangents: with 7 on both sides their terms cancel at the
  // midpoint and still give 5. At 2.5 they don't cancel, and the swap would give 8.125.
  for (float x : {5.0f, 2.5f}) {
    EXPECT_NEAR(Q3DGetKeyFrameInterpolation(x, bytes(track), keys), x, 1e-5f) << x;
    EXPECT_NEAR(Q3DGetKeyFrameInterpolation(x, bytes(track), keys16), x, 1e-5f) << x;
  }
}

TEST(Q3DAnmInterpolationTest, HalvingFindsTheKeyPairAmongMany) {
  // Keys at frames 0, 2, ..., 30 with values 3 * frame and tangent 3: the
  // curve is the line, found in whichever pair the frame falls.
  std::vector<float> keys;
  for (int k = 0; k < 16; ++k) keys.insert(keys.end(), {2.0f * k, 6.0f * k, 3.0f});
  const std::uint16_t track[3] = {16, 0, 0};
  // The samples cover the first pair, two inner pairs and the last pair (28 to 30), so a search
  // that is off by one at either end shows up.
  for (float x : {0.5f, 7.0f, 13.9f, 29.99f}) {
    EXPECT_NEAR(Q3DGetKeyFrameInterpolation(x, bytes(track), keys.data()), 3 * x, 1e-4f) << x;
  }
}

// Joint tracks: one joint, host-order tables as a converted file has them.
struct KeyJoint {
  // Nine words per axis, x then y then z. Within an axis come scale, rotation and translation,
  // each as count, first index and tangent kind. Zeroed counts make each quantity start at its
  // default.
  std::uint16_t tracks[27] = {};
  Q3DAnmTransformKey anm;
  // The table pointer refers to this object's own array, so a test can fill in tracks after
  // construction and getTransform still sees them.
  KeyJoint() {
    anm.mJointCount = 1;
    anm.mJointTable = bytes(tracks);
  }
};

TEST(Q3DAnmTransformTest, CountZeroGivesDefaultsAndCountOneIsShifted) {
  KeyJoint j;
  // 0x0123 shifted left by 3 is 0x0918.
  const std::int16_t rotations[] = {0x0123};
  const float scales[] = {3.0f};
  j.anm.mRotationValues = bytes(rotations);
  j.anm.mScaleValues = bytes(scales);
  j.anm.mRotationShift = 3;
  j.tracks[9 + 3] = 1;  // y rotation: one value at index 0
  j.tracks[18] = 1;     // z scale: one value
  Q3DTransformInfo t;
  // A nonzero fill proves that the defaults (scale 1, rotation and translation 0) are really
  // written and aren't left over from a cleared record.
  std::memset(&t, 0x55, sizeof t);
  j.anm.getTransform(0, &t);
  EXPECT_EQ(t.rotY, 0x0918);
  EXPECT_EQ(t.rotX, 0);
  EXPECT_EQ(t.scaleX, 1.0f);
  EXPECT_EQ(t.scaleZ, 3.0f);
  EXPECT_EQ(t.transY, 0.0f);
}

TEST(Q3DAnmTransformTest, KeyedRotationIsTruncatedThenShifted) {
  KeyJoint j;
  const std::int16_t rotations[] = {0, 0, 0, 10, 101, 0};
  j.anm.mRotationValues = bytes(rotations);
  // A shift of 1 exposes the order of the steps: 50.5 truncates to 50 and becomes 100, while
  // scaling first would give 101.
  j.anm.mRotationShift = 1;
  j.tracks[3] = 2;  // x rotation: two keys
  j.anm.setFrame(5.0f);
  Q3DTransformInfo t{};
  j.anm.getTransform(0, &t);
  EXPECT_EQ(t.rotX, 50 << 1);  // 50.5 truncates to 50
  // A joint beyond the table leaves the record alone.
  t.rotX = 77;
  j.anm.getTransform(1, &t);
  EXPECT_EQ(t.rotX, 77);
}

TEST(Q3DAnmFullTrackTest, RoundsHalfUpAndHoldsTheLast) {
  // Full tracks have no tangent kind, so each of the nine quantities takes two words: count and
  // first index.
  std::uint16_t tracks[18] = {};
  for (int i = 0; i < 9; ++i) tracks[2 * i] = 1;
  // Pair 4 is axis 1 times 3 quantities, plus 1 for rotation.
  tracks[2 * 4] = 3;  // y rotation: 3 values
  const std::int16_t rotations[] = {10, 20, 30};
  const float one[] = {1.0f};
  const float zero[] = {0.0f};
  Q3DAnmTransformFull anm;
  anm.mJointCount = 1;
  anm.mJointTable = bytes(tracks);
  anm.mRotationValues = bytes(rotations);
  anm.mScaleValues = bytes(one);
  anm.mTranslationValues = bytes(zero);
  struct Row {
    float frame;
    std::int16_t want;
  };
  // The index is the frame plus a half, truncated: 1.49 gives 1 and 1.5 gives 2. Frame 7 is past
  // the three values and keeps the last, and negative frames take the first.
  for (Row r : {Row{1.49f, 20}, Row{1.5f, 30}, Row{7.0f, 30}, Row{-0.5f, 10}, Row{0.0f, 10}}) {
    anm.setFrame(r.frame);
    Q3DTransformInfo t{};
    anm.getTransform(0, &t);
    EXPECT_EQ(t.rotY, r.want) << r.frame;
    EXPECT_EQ(t.scaleZ, 1.0f);
  }
}

TEST(Q3DAnmFullTrackTest, TexturePatternTruncatesWithoutRounding) {
  // Three numbers starting at index 1. The 99 at index 0 lies outside the slot and would appear
  // only if the first index were ignored.
  const std::uint16_t slot[4] = {3, 1, 0, 0};
  const std::uint16_t numbers[] = {99, 4, 5, 6};
  Q3DAnmTexPattern anm;
  anm.mSlotCount = 1;
  anm.mSlotTable = bytes(slot);
  anm.mTexNoTable = bytes(numbers);
  struct Row {
    float frame;
    std::uint16_t want;
  };
  // Frame 1.99 stays on index 1 and gives 5, where the rounding used by full transform tracks
  // would already give 6.
  for (Row r : {Row{1.99f, 5}, Row{-3.0f, 4}, Row{3.0f, 6}, Row{2.5f, 6}, Row{0.0f, 4}}) {
    anm.setFrame(r.frame);
    std::uint16_t got = 0;
    anm.getTexNo(0, &got);
    EXPECT_EQ(got, r.want) << r.frame;
  }
}

TEST(Q3DAnmColorTest, KeyedComponentsClampToByteRange) {
  // Red overshoots above 255 (out-tangent 10), green sits at -3, blue is
  // one value whose low byte is taken, alpha truncates 100.5 to 100.
  const std::int16_t red[] = {0, 250, 10, 10, 250, 0};
  const std::int16_t green[] = {0, -3, 0, 10, -3, 0};
  const std::int16_t blue[] = {0x1234};
  const std::int16_t alpha[] = {0, 100, 0, 10, 101, 0};
  // One triple per component in r, g, b, a order. Each component has its own value array, so the
  // first indices can all be 0.
  const std::uint16_t tracks[12] = {2, 0, 0, 2, 0, 0, 1, 0, 0, 2, 0, 0};
  Q3DAnmColorKey anm;
  anm.mMaterialCount = 1;
  anm.mTrackTable = bytes(tracks);
  anm.mValues[0] = bytes(red);
  anm.mValues[1] = bytes(green);
  anm.mValues[2] = bytes(blue);
  anm.mValues[3] = bytes(alpha);
  anm.setFrame(5.0f);
  Q3DColor c{};
  anm.getColor(0, &c);
  // At t = 0.5 the out tangent adds 0.125 * 10 frames * 10 = 12.5, so red reaches 262.5 before the
  // clamp.
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  // A single value skips the clamp, which would have turned 0x1234 into 255.
  EXPECT_EQ(c.b, 0x34);
  EXPECT_EQ(c.a, 100);
}

TEST(Q3DAnmColorTest, TevRegistersClampToTenBitsExceptSingleValues) {
  const std::int16_t low[] = {0, -2000, 0, 10, -2000, 0};
  const std::int16_t high[] = {0, 1023, 0, 10, 1024, 0};
  const std::int16_t single[] = {-2000};
  const std::int16_t mid[] = {0, 0, 0, 10, 100, 0};
  // Four count, first index and tangent triples, followed by two words left at zero.
  std::uint16_t entry[14] = {2, 0, 0, 2, 0, 0, 1, 0, 0, 2, 0, 0};
  Q3DAnmTevRegKey anm;
  anm.mCRegCount = 1;
  anm.mCRegTable = bytes(entry);
  anm.mCValues[0] = bytes(low);
  anm.mCValues[1] = bytes(high);
  anm.mCValues[2] = bytes(single);
  anm.mCValues[3] = bytes(mid);
  anm.setFrame(8.0f);  // high: 1023 + 0.896 = 1023.896
  Q3DColorS10 c{};
  anm.getTevColorReg(0, &c);
  EXPECT_EQ(c.r, -1024);
  EXPECT_EQ(c.g, 1023);
  // The same -2000 that is clamped to -1024 in red's keyed track passes through unchanged here,
  // because this track has one value.
  EXPECT_EQ(c.b, -2000);
  EXPECT_EQ(c.a, 89);  // 100 * (3 * 0.64 - 2 * 0.512) = 89.6
}

TEST(Q3DAnmTextureSRTTest, MatrixTakesScaleAndTranslationFromSAndTRotationFromThird) {
  // Three tracks of 9 u16: scale, rotation and translation key tracks.
  std::uint16_t tracks[27] = {};
  // Each table holds different values at index 0 and 1, so reading through the wrong track's index
  // changes the result.
  const float scales[] = {2.0f, 3.0f};
  const float translations[] = {0.25f, 0.5f};
  const std::int16_t rotations[] = {0x10, 0x20};
  tracks[0] = 1, tracks[1] = 0;             // s scale -> 2
  tracks[6] = 1, tracks[7] = 0;             // s translation -> 0.25
  tracks[9] = 1, tracks[10] = 1;            // t scale -> 3
  tracks[9 + 6] = 1, tracks[9 + 7] = 1;     // t translation -> 0.5
  tracks[18 + 3] = 1, tracks[18 + 4] = 1;   // third rotation -> 0x20
  // Reading this track by mistake would give 0x10 << 2 = 0x40 instead of the expected 0x80.
  tracks[3] = 1, tracks[4] = 0;             // s rotation is not read
  Q3DAnmTextureSRTKey anm;
  // The count is in tracks, not matrices: three consecutive tracks make up the one matrix at index
  // 0.
  anm.mTrackCount = 3;
  anm.mTrackTable = bytes(tracks);
  anm.mScaleValues = bytes(scales);
  anm.mTranslationValues = bytes(translations);
  anm.mRotationValues = bytes(rotations);
  anm.mRotationShift = 2;
  Q3DTextureSRTInfo srt{};
  // The frame is passed in directly here, so no setFrame call is needed first.
  anm.calcTransform(0.0f, 0, &srt);
  EXPECT_EQ(srt.scaleS, 2.0f);
  EXPECT_EQ(srt.scaleT, 3.0f);
  EXPECT_EQ(srt.rotation, 0x80);
  EXPECT_EQ(srt.transS, 0.25f);
  EXPECT_EQ(srt.transT, 0.5f);
}

TEST(Q3DAnmMaterialIdTest, NamesMapToMaterialNumbersAndMissingOnesToFFFF) {
  const test_support::BeWriter animNames = test_support::name_table({"body", "ghost", "eye"});
  const test_support::BeWriter modelNames = test_support::name_table({"eye", "body"});
  // The 7s are neither a valid result nor the missing marker, so an entry that was skipped would
  // show.
  std::uint16_t index[3] = {7, 7, 7};
  Q3DAnmColorKey anm;
  anm.mMaterialCount = 3;
  // The search writes its results in place through this pointer, which is why the test can read
  // them back from index.
  anm.mMaterialIndex = reinterpret_cast<std::uint8_t*>(index);
  anm.mMaterialNames.setResource(animNames.data().data(), std::uint32_t(animNames.size()));
  const QUTNameTab model(modelNames.data().data(), std::uint32_t(modelNames.size()));
  anm.searchUpdateMaterialID(model);
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(index[1], 0xFFFF);
  EXPECT_EQ(index[2], 0);
}

TEST(Q3DFrameCtrlTest, InitStartsALoopAtFrameZero) {
  Q3DFrameCtrl f;
  f.init(30);
  EXPECT_EQ(f.mAttribute, kQ3DLoopRepeat);
  EXPECT_EQ(f.mEnd, 30);
  EXPECT_EQ(f.mRate, 1.0f);
  EXPECT_EQ(f.mFrame, 0.0f);
  EXPECT_EQ(f.mState, Q3DFrameCtrl::kRunning);
}

TEST(Q3DFrameCtrlTest, LoopModesAtTheEnds) {
  struct Row {
    std::uint8_t mode;
    // from and rate are set before the update; frame, wantRate and state are what it must leave
    // behind.
    float from, rate;
    float frame, wantRate;
    std::uint8_t state;
  };
  // The end is 10. Once stops just short of it at 9.999, and repeat takes 10.5 back by 10 to 0.5.
  // Mirror once reflects about the end itself: 10.5 becomes 9.5. Mirror repeat turns one frame
  // earlier, about 9, so 9.5 becomes 8.5. At the start both mirrors turn -0.5 into 0.5, but mirror
  // once then stops while mirror repeat runs forward again. Mode 7 is no known mode and just
  // advances past the end.
  const Row rows[] = {
      {kQ3DLoopOnce, 9.5f, 1, 9.999f, 0, Q3DFrameCtrl::kStopped},
      {kQ3DLoopOnce, 0.5f, -1, 0.0f, 0, Q3DFrameCtrl::kStopped},
      {kQ3DLoopOnceReset, 9.5f, 1, 0.0f, 0, Q3DFrameCtrl::kStopped},
      {kQ3DLoopRepeat, 9.5f, 1, 0.5f, 1, Q3DFrameCtrl::kWrapped},
      // Below the start with loop start = start: the frame stays below.
      {kQ3DLoopRepeat, 0.5f, -1, -0.5f, -1, Q3DFrameCtrl::kWrapped},
      {kQ3DLoopMirrorOnce, 9.5f, 1, 9.5f, -1, Q3DFrameCtrl::kRunning},
      {kQ3DLoopMirrorOnce, 0.5f, -1, 0.5f, 0, Q3DFrameCtrl::kStopped},
      {kQ3DLoopMirrorRepeat, 8.5f, 1, 8.5f, -1, Q3DFrameCtrl::kRunning},
      {kQ3DLoopMirrorRepeat, 0.5f, -1, 0.5f, 1, Q3DFrameCtrl::kWrapped},
      {kQ3DLoopOnce, 3.0f, 1, 4.0f, 1, Q3DFrameCtrl::kRunning},
      {7, 20.0f, 1, 21.0f, 1, Q3DFrameCtrl::kRunning},
  };
  for (const Row& r : rows) {
    Q3DFrameCtrl f;
    // init must come first, since it sets the attribute, frame, rate and state that the row then
    // overrides.
    f.init(10);
    f.mAttribute = r.mode;
    f.mFrame = r.from;
    f.mRate = r.rate;
    f.mState = Q3DFrameCtrl::kWrapped;  // every update clears it first
    f.update();
    EXPECT_FLOAT_EQ(f.mFrame, r.frame) << int(r.mode) << " from " << r.from;
    EXPECT_EQ(f.mRate, r.wantRate) << int(r.mode) << " from " << r.from;
    EXPECT_EQ(f.mState, r.state) << int(r.mode) << " from " << r.from;
  }
}

TEST(Q3DFrameCtrlTest, LoopWithALoopStartWrapsBackToIt) {
  Q3DFrameCtrl f;
  f.init(10);
  // The wrap length is end minus loop start, 10 - 4 = 6, so frames come back into the range 4 to
  // 10 and not to 0.
  f.mLoop = 4;
  f.mFrame = 9.0f;
  f.mRate = 14.5f;  // 23.5 - 6 - 6 = 11.5 - 6 = 5.5
  f.update();
  EXPECT_FLOAT_EQ(f.mFrame, 5.5f);
  // A frame too far out for the loop length to move it stops the wrap.
  f.mFrame = 3.0e9f;
  // Near 3.0e9 neighbouring floats are 256 apart, so subtracting 6 rounds back to the same frame.
  // Repeating the subtraction until the frame is below the end would not finish.
  f.mRate = 0.0f;
  f.update();
  EXPECT_EQ(f.mState, Q3DFrameCtrl::kWrapped);
}

}  // namespace
