// The present passes on lavapipe: a known game image goes through the
// resample pass and the opaque copy into an offscreen surface-sized target
// and is read back.
#include <cstdlib>
#include <utility>

#include "gpu_fixture.h"

namespace vesper::test {
namespace {

// A pattern with every channel varying and alpha 0 on every third pixel.
Image pattern(uint32_t width, uint32_t height) {
  Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.bytes[(size_t{y} * width + x) * 4];
      // The casts keep the value modulo 256: x = 7, y = 0 gives 259, stored as 3. Neighbouring
      // pixels therefore differ strongly, and a shifted or swapped sample shows up.
      p[0] = static_cast<uint8_t>(x * 37 + y * 11);
      p[1] = static_cast<uint8_t>(x * 5 + y * 53);
      p[2] = static_cast<uint8_t>((x ^ y) * 29);
      // Alpha is 0 or 200 and never 255, so a pass that let the source alpha through would fail
      // the checks for 255.
      p[3] = (x + y) % 3 == 0 ? 0 : 200;
    }
  }
  return image;
}

// The alpha of 255 matters to the letterbox test, which tells image pixels from bars partly by it.
Image solid(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (size_t i = 0; i < image.bytes.size(); i += 4) {
    image.bytes[i] = r;
    image.bytes[i + 1] = g;
    image.bytes[i + 2] = b;
    image.bytes[i + 3] = 255;
  }
  return image;
}

using PresentPasses = GpuRuntime;

// Each output pixel covers exactly one 2 x 2 block of the source, so the expected value can be
// computed from four texels without any weights.
TEST_F(PresentPasses, AreaResamplingAtTwoToOneGivesTheBlockMeans) {
  set_resampler(1);
  const Image source = pattern(64, 64);
  const gpu::RenderTarget target = upload_target(source);
  const Image out = present_offscreen(target, 32, 32);
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int sum = source.at(2 * x, 2 * y)[c] + source.at(2 * x + 1, 2 * y)[c] +
                        source.at(2 * x, 2 * y + 1)[c] + source.at(2 * x + 1, 2 * y + 1)[c];
        // The output is multiplied by 4 instead of dividing the sum, which keeps the comparison in
        // integers. Rounding a mean alone can cost 2 (sum 10, output 2 gives 8), and one further
        // level of error costs 4.
        ASSERT_LE(std::abs(out.at(x, y)[c] * 4 - sum), 4 + 2) << x << "," << y << " channel " << c;
      }
      // The opaque copy writes alpha 1 although the image has alpha 0 there.
      ASSERT_EQ(out.at(x, y)[3], 255) << x << "," << y;
    }
  }
}

TEST_F(PresentPasses, BilinearAtTheSameSizeCopiesTheImageOpaque) {
  set_resampler(5);  // anything but 1 selects bilinear
  // The setter stores 0 for an unknown value and does not keep the 5.
  EXPECT_EQ(get_resampler(), 0u);
  // At equal size every output pixel samples a texel centre, where bilinear filtering returns that
  // texel unchanged; hence exact equality for the colours and no tolerance.
  const Image source = pattern(40, 30);
  const Image out = present_offscreen(upload_target(source), 40, 30);
  for (uint32_t y = 0; y < 30; ++y) {
    for (uint32_t x = 0; x < 40; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out.at(x, y)[c], source.at(x, y)[c]) << x << "," << y;
      ASSERT_EQ(out.at(x, y)[3], 255);
    }
  }
}

struct BoxCase {
  uint32_t width, height;
  uint32_t x, y, w, h;  // where the image must land
};

// GpuRuntime already is a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class Letterboxing : public GpuRuntime, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(Letterboxing, PutsTheImageInsideBlackBars) {
  const BoxCase& c = GetParam();
  const Image out = present_offscreen(upload_target(solid(608, 448, 250, 120, 30)), c.width, c.height);
  auto is_image = [&](uint32_t x, uint32_t y) { return out.at(x, y)[3] == 255 && out.at(x, y)[1] == 120; };
  // Bars must have alpha 0 too, which tells an untouched cleared pixel from black that was drawn
  // with the opaque copy.
  auto is_bar = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = out.at(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
  };
  EXPECT_TRUE(is_image(c.x, c.y));
  // The far corner is inclusive: 151 + 977 - 1 = 1127 is the last image column, and 1128, checked
  // below, is the first column of the right bar.
  EXPECT_TRUE(is_image(c.x + c.w - 1, c.y + c.h - 1));
  EXPECT_TRUE(is_image(c.x + c.w / 2, c.y + c.h / 2));
  // A zero offset means there is no bar on that axis; without the test the unsigned c.x - 1 would
  // wrap round and index far outside the image.
  if (c.x > 0) {
    EXPECT_TRUE(is_bar(c.x - 1, c.y + c.h / 2));
    EXPECT_TRUE(is_bar(c.x + c.w, c.y + c.h / 2));
  }
  if (c.y > 0) {
    EXPECT_TRUE(is_bar(c.x + c.w / 2, c.y - 1));
    EXPECT_TRUE(is_bar(c.x + c.w / 2, c.y + c.h));
  }
}

// For 1280 x 720 the height limits the scale: 608 * 720 / 448 is about 977 columns, leaving 151 on
// the left. For 1280 x 1024 the width limits it: 448 * 1280 / 608 is about 943 rows, leaving 40
// above.
INSTANTIATE_TEST_SUITE_P(Windows, Letterboxing,
                         ::testing::Values(BoxCase{1280, 720, 151, 0, 977, 720},
                                           BoxCase{1280, 1024, 0, 40, 1280, 943}));

// Only alpha is replaced; the colours are not multiplied by it, so a caller who needs
// premultiplied pixels passes them that way.
Image solid_rgba(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Image image = solid(width, height, r, g, b);
  for (size_t i = 3; i < image.bytes.size(); i += 4) image.bytes[i] = a;
  return image;
}

TEST_F(PresentPasses, UiLayerAsOverlayOrCompletePicture) {
  // A premultiplied half-transparent layer: 100 in channel 0 at alpha 128.
  const gpu::RenderTarget layer = upload_target(solid_rgba(64, 48, 100, 0, 0, 128));
  gpu::Handle<WGPUBindGroup> group;
  gpu::run_on_render_worker([&] { group.reset(gpu::copy_bind_group(layer.ref())); });
  const gpu::RenderTarget game = upload_target(solid(32, 48, 0, 200, 0));  // narrow: pillarboxed

  // Overlay: the game image first, the layer blended over the whole surface.
  const Image over = present_offscreen(game, 64, 48, group.get(), true);
  const uint8_t* centre = over.at(32, 24);
  // A premultiplied colour is added as it is, and the game image has 0 in this channel, so 100
  // stays 100. Multiplying by alpha again would give about 50.
  EXPECT_NEAR(centre[0], 100, 1);
  EXPECT_NEAR(centre[1], 200 * 127 / 255, 2);  // one minus source alpha
  // The 32 wide game image sits in columns 16 to 47, so x = 2 lies in the left bar: the layer must
  // reach it, with no green from the game beneath.
  const uint8_t* bar = over.at(2, 24);
  EXPECT_NEAR(bar[0], 100, 1);
  EXPECT_EQ(bar[1], 0);

  // Complete picture: the layer alone, opaque, over the whole surface.
  const Image complete = present_offscreen(game, 64, 48, group.get(), false);
  // The same two points as above. Green 0 at the centre shows that the game image is not visible
  // under the layer, and alpha 255 that the layer's own 128 is not passed on.
  for (const auto& [x, y] : {std::pair{32u, 24u}, std::pair{2u, 24u}}) {
    EXPECT_NEAR(complete.at(x, y)[0], 100, 1);
    EXPECT_EQ(complete.at(x, y)[1], 0);
    EXPECT_EQ(complete.at(x, y)[3], 255);
  }
}

TEST_F(PresentPasses, ResampleTargetFollowsTheLetterboxSize) {
  const gpu::RenderTarget source = upload_target(solid(64, 64, 1, 2, 3));
  // Records one resample pass and returns the target it chose. The commands are finished but not
  // submitted, because the checks look only at the target's size and identity, not at its pixels.
  auto resample = [&](float size) {
    gpu::RenderTargetRef result;
    gpu::run_on_render_worker([&] {
      gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
      const gpu::RenderTargetRef ref = source.ref();
      result = gpu::resample_for_present(encoder.get(), {0, 0, size, size, 0, 1}, &ref);
      gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    });
    return result;
  };
  // A letterbox smaller than one pixel must still give a 1 x 1 target, since a texture cannot have
  // a zero size.
  const gpu::RenderTargetRef tiny = resample(0.4f);
  EXPECT_EQ(tiny.width, 1u);
  EXPECT_EQ(tiny.height, 1u);
  const gpu::RenderTargetRef a = resample(32);
  const gpu::RenderTargetRef b = resample(32);
  EXPECT_EQ(a.texture, b.texture);  // unchanged size: reused
  const gpu::RenderTargetRef c = resample(16);
  EXPECT_NE(c.texture, b.texture);
  EXPECT_EQ(c.width, 16u);
}

}  // namespace
}  // namespace vesper::test
