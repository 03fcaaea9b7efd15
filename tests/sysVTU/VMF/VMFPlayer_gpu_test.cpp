// A movie picture drawn by the player through VX, the command processor and
// the renderer on lavapipe, read back, saved as "vmf_picture.png" and
// compared with the conversion computed on the CPU from the same decoded
// planes: grey (U = V = 128) just below Y, black where Y is 0, and the
// coloured half within 1 everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/scratch_dir.h"
#include "sysVTU/VMF/VMFPlayerFixture.h"
#include "sysVTU/VMFDecode.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/shadow.h"
#include "vx/state.h"

namespace {

using test_support::Bytes;

constexpr int kW = 64, kH = 32;

// Left half grey levels (a black band first), right half colours.
test_support::RgbPicture fixturePicture() {
  test_support::RgbPicture colours = test_support::gradient_picture(kW, kH, 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW / 2; ++x) {
      std::uint8_t* px = &colours.rgb[(static_cast<std::size_t>(y) * kW + x) * 3];
      const std::uint8_t grey = x < 8 ? 0 : static_cast<std::uint8_t>(40 + x * 6);
      px[0] = px[1] = px[2] = grey;
    }
  return colours;
}

int clampByte(double v) { return v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<int>(v)); }

class PlayerGpu : public vmf_test::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    VMFPlayerStop();
    scene_.stop();
    PlayerTest::TearDown();
  }
  test_support::ScratchDir dir_{"vmf-picture"};
  vesper::test::VxScene scene_;
};

TEST_F(PlayerGpu, TheDrawnPictureMatchesTheConversionOnTheCpu) {
  const Bytes payload = test_support::encode_vmf_picture(fixturePicture(), 90);
  test_support::VmfMovieSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.pictures = {payload, payload};
  ASSERT_TRUE(open(spec));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  retrace();

  // The same planes decoded here: the CPU reference.
  Bytes y(VMFTiledPlaneBytes(kW, kH)), u(VMFTiledPlaneBytes(kW / 2, kH / 2)), v(u.size());
  ASSERT_EQ(VMFDecodePicture(payload.data(), static_cast<std::uint32_t>(payload.size()), y.data(), u.data(), v.data(),
                             kW, kH),
            0);

  const auto mode = vmf_test::frameBuffer(640, 480);
  vesper::vx::state().clear_color = {0.0f, 0.0f, 1.0f, 1.0f};
  int frame = -1;
  ASSERT_TRUE(scene_.draw([&] {
    frame = VMFPlayerDrawFrame(&mode, 0, 0, 640, 480);
    vesper::vx::flush_and_publish();
  }));
  EXPECT_EQ(frame, 0);
  VMFPlayerReleaseShownFrames();
  const vesper::test::ScenePicture target = scene_.read();
  ASSERT_GT(target.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("vmf_picture.png"), target.pixels,
                                      static_cast<int>(target.width), static_cast<int>(target.height)));
  int worst = 0, greys = 0, blacks = 0;
  for (int ty = 0; ty < kH; ++ty) {
    for (int tx = 0; tx < kW; ++tx) {
      // The texel's centre in the 640 x 480 frame, then in the target.
      const auto px = static_cast<std::uint32_t>((tx + 0.5) * 10.0 * target.width / 640.0);
      const auto py = static_cast<std::uint32_t>((ty + 0.5) * 15.0 * target.height / 480.0);
      const auto got = target.at(px, py);
      const double Y = y[VMFTiledOffset(tx, ty, kW)];
      const double U = u[VMFTiledOffset(tx / 2, ty / 2, kW / 2)];
      const double V = v[VMFTiledOffset(tx / 2, ty / 2, kW / 2)];
      const int r = clampByte(Y + 2 * (V * 179 / 255 - 90));
      const int g = clampByte(Y + 135 - U * 88 / 255 - V * 182 / 255);
      const int b = clampByte(Y + 2 * (U * 226 / 255 - 114));
      worst = std::max({worst, std::abs(got.r - r), std::abs(got.g - g), std::abs(got.b - b)});
      if (U == 128 && V == 128) {
        ++greys;
        for (int c : {got.r, got.g, got.b}) {
          EXPECT_LE(c, Y) << tx << "," << ty;
          EXPECT_GE(c, Y - 2) << tx << "," << ty;
        }
        if (Y == 0) {
          ++blacks;
          EXPECT_EQ(got.r + got.g + got.b, 0) << tx << "," << ty;
        }
      }
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(greys, 100) << "the grey half has U = V = 128";
  EXPECT_GT(blacks, 50) << "the black band has Y = 0";
}

}  // namespace
