// The letterbox rectangle of the game image on the surface and its scissor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vesper/gpu/present.h"

namespace vesper::gpu {
namespace {

struct LetterboxCase {
  uint32_t surface_w, surface_h, image_w, image_h;
  Viewport expected;
};

class Letterbox : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterbox, PlacesTheImage) {
  const LetterboxCase& c = GetParam();
  EXPECT_EQ(letterbox(c.surface_w, c.surface_h, c.image_w, c.image_h), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Letterbox,
    ::testing::Values(
        // Pillarbox: 608 x 448 is narrower than 16:9.
        LetterboxCase{1280, 720, 608, 448, {151, 0, 977, 720, 0, 1}},
        // Letterbox: taller surface.
        LetterboxCase{1280, 1280, 608, 448, {0, 168, 1280, 943, 0, 1}},
        LetterboxCase{1280, 1024, 608, 448, {0, 40, 1280, 943, 0, 1}},
        // Same aspect: the whole surface.
        LetterboxCase{1280, 960, 640, 480, {0, 0, 1280, 960, 0, 1}},
        // Any zero size: all zero.
        LetterboxCase{0, 720, 608, 448, {0, 0, 0, 0, 0, 1}},
        LetterboxCase{1280, 720, 608, 0, {0, 0, 0, 0, 0, 1}},
        // A sliver image still gets one row.
        LetterboxCase{100, 100, 100000, 1, {0, 49, 100, 1, 0, 1}}));

TEST(Scissor, CoversTheRectangleClampedToTheSurface) {
  EXPECT_EQ(scissor_for({151, 0, 977, 720, 0, 1}, 1280, 720), (Scissor{151, 0, 977, 720}));
  EXPECT_EQ(scissor_for({10.5f, 20.25f, 100, 50, 0, 1}, 1280, 720), (Scissor{10, 20, 101, 51}));
  EXPECT_EQ(scissor_for({-10, -10, 2000, 2000, 0, 1}, 1280, 720), (Scissor{0, 0, 1280, 720}));
  EXPECT_EQ(scissor_for({0, 0, 0, 0, 0, 1}, 1280, 720), (Scissor{0, 0, 0, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(scissor_for({nan, 5, inf, 10, 0, 1}, 1280, 720), (Scissor{0, 5, 0, 10}));
}

}  // namespace
}  // namespace vesper::gpu
