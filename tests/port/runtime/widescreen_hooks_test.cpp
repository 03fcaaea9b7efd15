// The hooks of the kit's 2D drawing against the graphics state they set.
#include <gtest/gtest.h>

#include <array>

#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"

namespace {

namespace ws = qstl::widescreen;

// Left, top, width, height, near and far, in the order set_viewport takes them. Returned as an
// array so that two states can be compared whole.
std::array<float, 6> viewport() {
  std::array<float, 6> v{};
  vesper::vx::get_viewportv(v.data());
  return v;
}

// The first value is the projection type; the tests read index 1, the horizontal scale, and index
// 2, the horizontal offset.
std::array<float, 7> projection() {
  std::array<float, 7> p{};
  vesper::vx::get_projectionv(p.data());
  return p;
}

// The kit's whole-screen orthographic 2D projection over 608 x 448.
void load_screen_ortho() {
  // Maps x from 0..608 to -1..1 and y from 0..448 to 1..-1, for example 608 * 2 / 608 - 1 = 1.
  const float ortho[7] = {1.0f, 2.0f / 608.0f, -1.0f, -2.0f / 448.0f, 1.0f, -0.5f, -0.5f};
  vesper::vx::set_projectionv(ortho);
}

// Mode, scale and graphics state outlive a test, so SetUp sets them all and TearDown puts scale
// and mode back.
class WidescreenHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws::set_mode(false, 1, 16.0f / 9.0f);
    // At scale 2 an x is drawn at 304 + (x - 304) / 2, halfway to the centre of the 608 wide
    // frame. The expected numbers below follow from this.
    ws::testing::set_scale(2.0f);
    load_screen_ortho();
    // The compressed full frame at scale 2: 152 to 456.
    vesper::vx::set_viewport(152.0f, 0.0f, 304.0f, 448.0f, 0.0f, 1.0f);
  }
  void TearDown() override {
    ws::testing::set_scale(1.0f);
    ws::set_mode(false, 1, 16.0f / 9.0f);
  }
};

TEST_F(WidescreenHooksTest, ScissorIsMappedAndSet) {
  uint32_t x = 0, y = 0, w = 0, h = 0;
  // The left edge goes to 304 + (100 - 304) / 2 = 202 and the width is halved.
  ws::adjust_scissor(100, 0, 200, 448);
  vesper::vx::get_scissor(&x, &y, &w, &h);
  EXPECT_EQ(x, 202u);
  EXPECT_EQ(w, 100u);
  // A scissor over the full width is not compressed to 152..456, as that would cut off what is
  // drawn at the sides.
  ws::adjust_scissor(0, 0, 608, 448);
  vesper::vx::get_scissor(&x, &y, &w, &h);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(w, 608u);
}

TEST_F(WidescreenHooksTest, WideningBracketNestsAndRestores) {
  const auto before_viewport = viewport();
  const auto before_projection = projection();
  EXPECT_FALSE(ws::widening());
  ws::widen_begin();
  ws::widen_begin();  // nested: only the outer one acts
  EXPECT_TRUE(ws::widening());
  const auto widened = viewport();
  EXPECT_FLOAT_EQ(widened[0], 0.0f);
  EXPECT_FLOAT_EQ(widened[2], 608.0f);
  // The viewport is twice as wide and the horizontal scale half as large, so shapes keep their
  // size on screen while there is more room beside them.
  EXPECT_FLOAT_EQ(projection()[1], before_projection[1] / 2.0f);
  ws::widen_end();
  EXPECT_FLOAT_EQ(viewport()[2], 608.0f) << "the inner end changes nothing";
  ws::widen_end();
  EXPECT_FALSE(ws::widening());
  EXPECT_EQ(viewport(), before_viewport);
  EXPECT_EQ(projection(), before_projection);
  ws::widen_end();  // unmatched: nothing happens
  EXPECT_EQ(viewport(), before_viewport);

  // A viewport that would leave the frame when widened is left alone.
  vesper::vx::set_viewport(0.0f, 0.0f, 304.0f, 448.0f, 0.0f, 1.0f);
  // Doubled about its centre at 152 this viewport would span -152 to 456, past the left border.
  ws::widen_begin();
  EXPECT_FLOAT_EQ(viewport()[2], 304.0f);
  ws::widen_end();
}

TEST_F(WidescreenHooksTest, ContextWideningCorrectsLoadedProjections) {
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ws::context_widen(0.0f, 608.0f);
  vesper::vx::set_projection(identity, 1);
  ws::load_projection(identity, 1);
  EXPECT_FLOAT_EQ(projection()[1], 1.0f) << "outside widening the projection passes unchanged";
  ws::widen_begin();
  ws::context_widen(100.0f, 300.0f);  // centre 200 maps to 252: offset 0.52
  // The centre moves by 52 pixels, and half of the 200 pixel wide context is 100, which gives 0.52
  // in clip units.
  ws::load_projection(identity, 1);
  EXPECT_FLOAT_EQ(projection()[1], 0.5f);
  EXPECT_FLOAT_EQ(projection()[2], 0.52f);
  ws::widen_end();
}

TEST_F(WidescreenHooksTest, FullWidthFillCoversTheOutputAndIsRestored) {
  EXPECT_TRUE(ws::fill_begin(-10.0f, 620.0f));
  EXPECT_FLOAT_EQ(viewport()[0], 0.0f);
  EXPECT_FLOAT_EQ(viewport()[2], 608.0f);
  EXPECT_FALSE(ws::fill_begin(-10.0f, 620.0f)) << "one fill at a time";
  // The refused second begin opened nothing, so one end is enough to restore the viewport.
  ws::fill_end();
  EXPECT_FLOAT_EQ(viewport()[0], 152.0f);
  EXPECT_FLOAT_EQ(viewport()[2], 304.0f);
  EXPECT_FALSE(ws::fill_begin(10.0f, 620.0f)) << "not the whole width";
  ws::set_mode(false, 2, 0.0f);
  EXPECT_FALSE(ws::fill_begin(-10.0f, 620.0f)) << "a stretched HUD draws as at scale 1";
}

TEST_F(WidescreenHooksTest, PicturesOverTheWholeFrameAreWidened) {
  const float plain[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const float rotated[3][4] = {{0.9f, 0.4f, 0, 0}, {-0.4f, 0.9f, 0, 0}, {0, 0, 1, 0}};
  float left = 0.0f, right = 608.0f;
  int16_t tl = 0, tr = 256, bl = 0, br = 256;
  EXPECT_FALSE(ws::picture_begin(rotated, &left, &right, &tl, &tr, &bl, &br, 32, 1));
  // The left edge lands at 20 * 2 / 608 - 1 = -0.93 in clip space, short of the border.
  float narrow_left = 20.0f, narrow_right = 600.0f;
  EXPECT_FALSE(ws::picture_begin(plain, &narrow_left, &narrow_right, &tl, &tr, &bl, &br, 32, 1))
      << "does not reach clip -0.97";

  // A wide texture that does not wrap is only widened.
  ASSERT_TRUE(ws::picture_begin(plain, &left, &right, &tl, &tr, &bl, &br, 640, 0));
  // The edges must come back unchanged here, because the next call starts from the same variables.
  EXPECT_FLOAT_EQ(left, 0.0f);
  EXPECT_FLOAT_EQ(viewport()[2], 608.0f);
  ws::picture_end();
  EXPECT_FLOAT_EQ(viewport()[2], 304.0f);

  // A small repeating texture reaches the output's borders: at scale 2 the
  // picture spans -304 to 912 and its s coordinates follow.
  ASSERT_TRUE(ws::picture_begin(plain, &left, &right, &tl, &tr, &bl, &br, 32, 1));
  EXPECT_NEAR(left, -304.0f, 1e-3f);
  EXPECT_NEAR(right, 912.0f, 1e-3f);
  // 256 units of s over 608 pixels make 128 units for the 304 pixels added on each side: 0 - 128
  // and 256 + 128. The texture repeats further out and is not stretched.
  EXPECT_EQ(tl, -128);
  EXPECT_EQ(tr, 384);
  EXPECT_EQ(bl, -128);
  EXPECT_EQ(br, 384);
  ws::picture_end();
  EXPECT_FLOAT_EQ(viewport()[2], 304.0f);
}

}  // namespace

namespace {

TEST_F(WidescreenHooksTest, TwoDParticleBracketNarrowsNestsAndRestores) {
  vesper::vx::set_viewport(0.0f, 0.0f, 608.0f, 448.0f, 0.0f, 1.0f);
  const auto before = viewport();
  // With a count of -1 the first begin below would only bring it back to 0 and the outer bracket
  // would be lost.
  ws::end_2d_particles();  // unmatched: nothing happens, the count stays at 0
  ws::begin_2d_particles();
  ws::begin_2d_particles();
  // The reverse of widening: the full frame 0..608 shrinks about its centre to 152..456, and the
  // height stays.
  const auto narrowed = viewport();
  EXPECT_FLOAT_EQ(narrowed[0], 152.0f);
  EXPECT_FLOAT_EQ(narrowed[2], 304.0f);
  EXPECT_FLOAT_EQ(narrowed[3], 448.0f);
  ws::end_2d_particles();
  EXPECT_EQ(viewport(), narrowed) << "the inner end changes nothing";
  ws::end_2d_particles();
  EXPECT_EQ(viewport(), before);
  ws::testing::set_scale(1.0f);
  ws::begin_2d_particles();
  EXPECT_EQ(viewport(), before) << "nothing to narrow at scale 1";
  ws::end_2d_particles();
}

}  // namespace
