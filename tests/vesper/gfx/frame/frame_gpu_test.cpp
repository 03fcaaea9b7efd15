// The renderer on lavapipe with Dawn's validation on (any WebGPU error is
// fatal and fails the test): frames recycle their packets and staging
// buffers, a synthetic frame reaches the window, texture uploads and
// copies arrive byte-exact, a cancelled staging mapping is survived.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/clear.h"
#include "gfx/pass/depth_peek.h"
#include "gfx/pass/error_scope.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/texture/copy_conversion.h"
#include "gfx/texture/tex_palette_conv.h"
#include "gfx/texture/texture_handles.h"
#include "gpu/gpu_state.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/log.h"
#include "vesper/vesper.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/gfx/frame/solid_pipeline.h"
#include "vesper/gpu/png_artifact.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

// This list is filled by collect and read by warned, possibly from different threads, so go
// through warnings_mutex for every access. The function-local static lives as long as the process,
// which is why bring_up has to empty it for each test.
std::vector<std::string>& warnings() {
  static std::vector<std::string> lines;
  return lines;
}
std::mutex& warnings_mutex() {
  static std::mutex m;
  return m;
}
// Warnings and errors both land in the list, so warned can count either; levels below a warning
// are dropped. The message comes as a pointer and a length, hence the precision in the format
// string and the two-argument emplace_back.
void collect(int32_t level, const char*, const char* message, uint32_t length) {
  if (level < kVesperLogWarning) return;
  // Errors (WebGPU validation among them) stay visible: they fail the test.
  if (level >= kVesperLogError) std::fprintf(stderr, "%.*s\n", static_cast<int>(length), message);
  std::lock_guard lock(warnings_mutex());
  warnings().emplace_back(message, length);
}
// Counts lines, not occurrences: a line that holds the text twice adds 1. An expected count
// therefore says how many times something was logged since bring_up.
size_t warned(std::string_view text) {
  std::lock_guard lock(warnings_mutex());
  size_t n = 0;
  for (const auto& line : warnings()) n += line.find(text) != std::string::npos;
  return n;
}

class RendererGpu : public ::testing::Test {
 protected:
  void SetUp() override { bring_up(); }
  // Kept apart from SetUp so that SyntheticFrame can point DISPLAY at its own server first and
  // then run the same steps.
  void bring_up() {
    {
      // The inner block drops the lock before initialization starts. The mutex is not recursive
      // and collect takes it too, so a warning logged while it was still held would block.
      std::lock_guard lock(warnings_mutex());
      warnings().clear();
    }
    // Process-wide state, so it is set before the device is brought up and put back in TearDown
    // after the shutdown; otherwise the setting would carry over into later tests.
    gpu::state().keep_validation = true;
    config_ = vulkan_config();
    config_.logCallback = collect;
    info_ = initialize_vulkan(config_);
    // A failed ASSERT returns from bring_up only. GoogleTest then skips the test body because
    // SetUp had a fatal failure, but TearDown still runs.
    ASSERT_EQ(info_.backend, uint32_t{kVesperBackendVulkan});
    // Runs frames until the colour target has a size, at most 50 of them. Running out of tries is
    // not reported here, so tests that divide the target into areas check the width themselves.
    for (int i = 0; i < 50 && gpu::color_target().width == 0; ++i) {
      update();
      // A frame that did not begin must not be ended, so end_frame depends on the result of
      // begin_frame.
      if (begin_frame()) end_frame(false);
    }
    gfx::wait_idle();
  }
  void TearDown() override {
    // The order matters: first the worker finishes what it was given, then the cached pipelines
    // are released while their device still exists, and only then does the renderer shut down.
    gfx::wait_idle();
    release_solid_pipelines();
    vesper::shutdown();
    gpu::state().keep_validation = false;
  }
  // Waits (processing events) until every staging buffer is back.
  static bool pools_full() {
    // The sleeps alone add up to one second (5000 times 200 microseconds) before this gives up. It
    // returns false instead of failing, so the caller decides whether a missing buffer ends the
    // test.
    for (int i = 0; i < 5000; ++i) {
      gfx::wait_idle();
      // Both counts have to be full in the same round. An idle worker is not enough, because a
      // staging buffer comes back through its map callback, and that needs events to be processed.
      if (gfx::free_packets() == gfx::kPacketCount &&
          gfx::free_staging_buffers() == gfx::kStagingBufferCount) {
        return true;
      }
      gfx::enqueue_process_events();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  VesperConfig config_{};
  VesperInfo info_{};
};

// A present callback that only submits the frame's work.
void submit(WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
  // The handle owns the finished command buffer and releases it when the function returns, which
  // is after the queue has taken the work.
  gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  // These run after the submit, in list order, and before the present callback returns. A callback
  // that replaces this one has to run the list as well, as the depth peek test does by calling
  // submit.
  for (auto& callback : callbacks) callback();
}

// A texture handle with no view, for uploads and copies.
gfx::TextureRef plain_texture(uint32_t width, uint32_t height, WGPUTextureFormat format,
                              WGPUTextureUsage usage, const char* label) {
  auto t = std::make_shared<gfx::Texture>();
  t->size = {width, height, 1};
  t->format = format;
  t->label = label;
  // The lambda captures the arguments and t by reference, and callers use t->texture right after
  // the return. This depends on run_on_render_worker coming back only when the lambda has
  // finished.
  gpu::run_on_render_worker([&] {
    WGPUTextureDescriptor descriptor{};
    descriptor.label = gpu::str(label);
    descriptor.usage = usage;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {width, height, 1};
    descriptor.format = format;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    t->texture = wgpuDeviceCreateTexture(gpu::device(), &descriptor);
  });
  return t;
}

// Signed ints rather than bytes, so that near can subtract two channels without wrapping.
struct Rgba {
  int r, g, b, a;
};
// Puts the channels in RGBA order whichever way the target stores them, so expected colours are
// written once. With bgra set, the stored bytes 255, 0, 0, 255 read as blue.
Rgba pixel(const Image& image, uint32_t x, uint32_t y, bool bgra) {
  const uint8_t* p = image.at(x, y);
  return bgra ? Rgba{p[2], p[1], p[0], p[3]} : Rgba{p[0], p[1], p[2], p[3]};
}
// Allows a difference of 1 in each colour channel for rounding and ignores alpha: {254, 0, 1, 0}
// is near {255, 0, 0, 255}. A test that cares about alpha has to compare it itself.
bool near(Rgba p, Rgba q) {
  return std::abs(p.r - q.r) <= 1 && std::abs(p.g - q.g) <= 1 && std::abs(p.b - q.b) <= 1;
}

// Nothing is submitted by the present callback here, yet each frame must still give back its
// packet and its staging buffer. Vertex and uniform data are pushed so that the staging buffer has
// contents in each frame.
TEST_F(RendererGpu, ThousandFramesWithAnEmptyPresentLeaveBothPoolsFull) {
  const uint8_t bytes[64] = {1, 2, 3};
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(gfx::begin_frame()) << i;
    gfx::detail::push_verts(bytes, sizeof bytes, 4);
    gfx::detail::push_uniform(bytes, sizeof bytes);
    gfx::finish();
    gfx::end_frame({});
  }
  EXPECT_TRUE(pools_full());
  // Matches the start of the message that the cancelled mapping test counts, so a mapping that
  // failed with some other status would be noticed here too.
  EXPECT_EQ(warned("Buffer mapping"), 0u);
}

TEST_F(RendererGpu, ACancelledStagingMappingFailsOneFrameAndTheNextSucceeds) {
  ASSERT_TRUE(pools_full());
  ASSERT_TRUE(gfx::begin_frame());
  // The index has to be read while the packet is current. It names the one staging buffer that
  // both injected failures are aimed at.
  const uint32_t s = static_cast<uint32_t>(gfx::detail::current_packet()->staging_index);
  // The mapping after this frame is cancelled, and so is the next one.
  gfx::detail::inject_map_status(s, WGPUMapAsyncStatus_CallbackCancelled);
  gfx::finish();
  gfx::end_frame({});
  // Waits for the first cancellation to take effect, seen as map state 0, before a second status
  // is injected. That way the two failures happen one after the other and each logs its own
  // warning.
  for (int i = 0; i < 5000 && gfx::staging_map_state(s) != 0; ++i) {
    gfx::wait_idle();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(pools_full());
  gfx::detail::inject_map_status(s, WGPUMapAsyncStatus_CallbackCancelled);
  // Every other staging buffer is mapped; take them so s is the one tried.
  EXPECT_FALSE(gfx::begin_frame());
  // A begin_frame that fails must hand back whatever it had already taken. There is no end_frame
  // for it, so both pools have to be full again straight away.
  EXPECT_EQ(gfx::free_packets(), gfx::kPacketCount);
  EXPECT_EQ(gfx::free_staging_buffers(), gfx::kStagingBufferCount);
  ASSERT_TRUE(gfx::begin_frame());
  gfx::finish();
  gfx::end_frame({});
  // One warning comes from the mapping after the first frame and one from the begin_frame that
  // failed. The last frame had no status injected and must add none.
  EXPECT_EQ(warned("Buffer mapping CallbackCancelled: "), 2u);
  EXPECT_TRUE(pools_full());
}

TEST_F(RendererGpu, TextureUploadsArriveByteExactAlsoThroughTheOverflowBuffer) {
  // 300 x 7 at a 1280-byte pitch; then one row more than 24 MiB holds.
  const std::pair<uint32_t, uint32_t> sizes[] = {{300, 7}, {2048, 24 * 1024 * 1024 / 8192 + 1}};
  // The first size has 1200-byte rows, which are padded to the next multiple of 256, so padding is
  // tested. The second has 8192-byte rows that need none: 24 MiB holds 3072 of them and the height
  // is 3073, so the upload has to take the overflow path.
  for (const auto& [width, height] : sizes) {
    std::vector<uint8_t> rows(size_t{width} * 4 * height);
    // The second term makes neighbouring rows differ. Multiplying by 7 repeats after 256 bytes,
    // and 8192 is a multiple of 256, so with the first term alone all rows of the large texture
    // would be equal and a misplaced row would pass.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + i / 1200);
    gfx::TextureRef texture =
        plain_texture(width, height, WGPUTextureFormat_RGBA8Unorm,
                      WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc, "Upload Test");
    ASSERT_TRUE(texture && texture->texture);
    ASSERT_TRUE(gfx::begin_frame());
    gfx::record_texture_upload(rows.data(), width * 4, height, texture, 0, {width, height, 1});
    // Has to be read before finish, while the packet that holds the upload is still the current
    // one.
    const bool overflow = gfx::detail::current_packet()->texture_uploads.back().overflow
                              ? true
                              : false;
    // Only the 3073-row texture may overflow; the 7-row one has to fit in the staging buffer.
    EXPECT_EQ(overflow, height > 7) << height;
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
    const Image image = read_texture(texture->texture, width, height);
    // Compares the whole image with the tightly packed source, so it would also fail if row
    // padding got into the texture or into the bytes read back.
    EXPECT_TRUE(image.bytes == rows) << height;
  }
}


// A copy destination that can be read back: render texture usage plus
// CopySrc, with its attachment view.
gfx::TextureRef readable_render_texture(uint32_t width, uint32_t height) {
  // The size is that of the destination, not of the EFB area copied into it; the conversion tests
  // shrink the whole target into 8 x 8 texels.
  gfx::TextureRef t = plain_texture(width, height, WGPUTextureFormat_RGBA8Unorm,
                                    WGPUTextureUsage_RenderAttachment |
                                        WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopySrc,
                                    "Copy Conv Texture");
  gpu::run_on_render_worker([&] {
    t->view = wgpuTextureCreateView(t->texture, nullptr);
    // The view and attachment_view fields hold the same object, so a second reference is taken to
    // give each field one of its own.
    wgpuTextureViewAddRef(t->view);
    t->attachment_view = t->view;
  });
  return t;
}

// One clear colour and depth with the four bytes the copy should produce, in RGBA order. The
// clear_z value is a 24-bit console depth and matters to the depth formats only; the colour cases
// leave it 0.
struct ConversionCase {
  uint32_t format;
  std::array<float, 4> clear;
  uint32_t clear_z;
  std::array<int, 4> expected;
};

// The conversion formulas in 8-bit units, from the EFB's 8-bit channels.
std::array<int, 4> converted(uint32_t format, std::array<float, 4> clear) {
  // The EFB stores 8 bits a channel, so the formulas must start from the stored value and not from
  // the float. For example 0.5 becomes 128/255, a little over one half.
  const double r = std::round(clear[0] * 255) / 255, g = std::round(clear[1] * 255) / 255,
               b = std::round(clear[2] * 255) / 255, a = std::round(clear[3] * 255) / 255;
  // Luma with an offset of 16, so black gives 16 and white 235. For the mixed colour (0.2, 0.6,
  // 0.4) it is about 0.456, which is stored as 116.
  const double i = 0.257 * r + 0.504 * g + 0.098 * b + 16.0 / 255.0;
  // Cuts to 4 bits by flooring sixteenths but scales back by fifteenths. An intensity of 0.456
  // gives floor(7.29) = 7, then 7/15, stored as 119. An input of 1.0 gives 16/15, which u8 clamps
  // to 255.
  auto q4 = [](double v) { return std::floor(v * 16.0) / 15.0; };
  auto u8 = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  auto all = [&](double v) { return std::array<int, 4>{u8(v), u8(v), u8(v), u8(v)}; };
  // The first value fills red, green and blue and the second goes to alpha. The two-channel
  // formats are all laid out this way, RG8 and GB8 included.
  auto three = [&](double v, double w) { return std::array<int, 4>{u8(v), u8(v), u8(v), u8(w)}; };
  switch (format) {
    case 0: return all(q4(i));                                // I4
    case 1: return all(i);                                    // I8
    case 2: return three(q4(i), q4(a));                       // IA4
    case 3: return three(i, a);                               // IA8
    // The channels keep their 8-bit values here and are not cut to 5 or 6 bits; only alpha is
    // replaced, by 255.
    case 4: return std::array<int, 4>{u8(r), u8(g), u8(b), 255};  // RGB565
    case 32: return all(q4(r));                               // R4
    case 34: return three(q4(r), q4(a));                      // RA4
    case 35: return three(r, a);                              // RA8
    case 39: return all(a);                                   // A8
    case 40: return all(r);                                   // R8
    case 41: return all(g);                                   // G8
    case 42: return all(b);                                   // B8
    case 43: return three(r, g);                              // RG8
    case 44: return three(g, b);                              // GB8
    default: return {-1, -1, -1, -1};
  }
}

TEST_F(RendererGpu, CopyConversionsMatchTheirFormulas) {
  // Every colour format over one colour whose channels all differ, then
  // the edge cases of the formulas and both depth formats.
  const std::array<float, 4> mixed = {0.2f, 0.6f, 0.4f, 0.8f};
  std::vector<ConversionCase> cases;
  for (const uint32_t format : {0u, 1u, 2u, 3u, 4u, 32u, 34u, 35u, 39u, 40u, 41u, 42u, 43u, 44u}) {
    cases.push_back({format, mixed, 0, converted(format, mixed)});
  }
  // These results are written out by hand instead of calling converted, so a mistake shared by the
  // shader and the helper would show. In the last row the depth 0x123456 puts 0x12 in the colour
  // channels and 0x34 in alpha; the low byte 0x56 is dropped.
  const ConversionCase edges[] = {
      {1, {1, 1, 1, 1}, 0, {235, 235, 235, 235}},    // I8 of white
      {1, {0, 0, 0, 1}, 0, {16, 16, 16, 16}},        // I8 of black
      {0, {1, 1, 1, 1}, 0, {238, 238, 238, 238}},    // I4: quantize4(0.922) = 14/15
      {32, {1, 0, 0, 1}, 0, {255, 255, 255, 255}},   // R4 of 1.0: 16/15, stored as 255
      {32, {0.5f, 0, 0, 1}, 0, {136, 136, 136, 136}},  // R4 of 128/255: 8/15
      {3, {1, 0, 0, 0.5f}, 0, {82, 82, 82, 128}},    // IA8
      {2, {1, 0, 0, 0.5f}, 0, {85, 85, 85, 136}},    // IA4: intensity 0.320 to 5/15, alpha 128/255 to 8/15
      {34, {0.5f, 0, 0, 0.3f}, 0, {136, 136, 136, 68}},  // RA4: red 8/15, alpha 77/255 to 4/15
      {17, {0, 0, 0, 1}, 0xFFFFFF, {255, 255, 255, 255}},  // Z8 of GPU depth 0.0
      {17, {0, 0, 0, 1}, 0, {0, 0, 0, 0}},           // Z8 of GPU depth 1.0
      {17, {0, 0, 0, 1}, 0xA1B2C3, {0xA1, 0xA1, 0xA1, 0xA1}},  // Z8: bits 23-16
      {19, {0, 0, 0, 1}, 0x123456, {0x12, 0x12, 0x12, 0x34}},  // Z16 byte split
  };
  cases.insert(cases.end(), std::begin(edges), std::end(edges));
  for (const ConversionCase& c : cases) {
    ASSERT_TRUE(gfx::has_copy_conversion(c.format)) << c.format;
    // The frame draws nothing, so the copy reads the clear values themselves. They are set before
    // begin_frame, as in the other tests.
    vx::state().clear_color = c.clear;
    vx::state().clear_depth = c.clear_z;
    gfx::TextureRef destination = readable_render_texture(8, 8);
    ASSERT_TRUE(gfx::begin_frame());
    const gfx::TextureSize size = gfx::current_target_size();
    gfx::EfbCopy copy;
    copy.texture = destination;
    copy.rect[0] = 0;
    copy.rect[1] = 0;
    copy.rect[2] = static_cast<int32_t>(size.width);
    copy.rect[3] = static_cast<int32_t>(size.height);
    copy.copy_format = c.format;
    copy.pixel_format = 1;
    gfx::record_efb_copy(copy);
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
    const Image image = read_texture(destination->texture, 8, 8);
    // The source is one flat colour, so scaling the whole target down to 8 x 8 changes nothing and
    // a single texel near the middle stands for the image.
    const uint8_t* p = image.at(4, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(p[i], c.expected[i], 1) << "format " << c.format << " channel " << i;
    }
  }
  // Format 6 is the plain RGBA8 copy, which other tests use without a conversion. Format 22 is one
  // of the depth formats that the next test expects to be refused.
  EXPECT_FALSE(gfx::has_copy_conversion(6));
  EXPECT_FALSE(gfx::has_copy_conversion(22));
}

TEST_F(RendererGpu, DepthCopiesWithoutAConversionAreRefusedOnce) {
  gfx::TextureRef destination = readable_render_texture(8, 8);
  // Five different formats, with 22 both first and last. The repeat shows that the warning is
  // remembered per format and across frames: 22 is reported once, and all formats together give 5
  // lines.
  for (const uint32_t format : {22u, 48u, 57u, 58u, 60u, 22u}) {
    ASSERT_TRUE(gfx::begin_frame());
    const gfx::TextureSize size = gfx::current_target_size();
    gfx::EfbCopy copy;
    copy.texture = destination;
    copy.rect[2] = static_cast<int32_t>(size.width);
    copy.rect[3] = static_cast<int32_t>(size.height);
    copy.copy_format = format;
    copy.pixel_format = 1;
    gfx::record_efb_copy(copy);
    // A refused copy must leave the frame usable, so the frame is finished and submitted as usual.
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
  }
  EXPECT_EQ(warned("Depth copy format 22 has no conversion; such copies are skipped"), 1u);
  EXPECT_EQ(warned("has no conversion"), 5u);
}

// A copy destination of the EFB's own format that can be read back.
gfx::TextureRef readable_efb_texture(uint32_t width, uint32_t height) {
  // A texture-to-texture copy needs matching formats on both sides, so the format is taken from
  // the colour target. CopyDst is what allows that direct copy; RenderAttachment serves the blit.
  gfx::TextureRef t = plain_texture(width, height, static_cast<WGPUTextureFormat>(gpu::color_target().format),
                                    WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding |
                                        WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst,
                                    "Resolved Texture");
  gpu::run_on_render_worker([&] {
    t->view = wgpuTextureCreateView(t->texture, nullptr);
    wgpuTextureViewAddRef(t->view);
    t->attachment_view = t->view;
  });
  return t;
}

// The EFB of the next frame: red left of x = split, blue from it on.
void draw_red_blue(uint32_t split, uint32_t width, uint32_t height) {
  // Packed with red in the highest byte and alpha in the lowest, so 0xFF0000FF is opaque red and
  // 0x0000FFFF opaque blue.
  constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF;
  gfx::record_viewport(0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1);
  // The scissor alone separates the two draws. In a target 640 wide with split 320, red covers x 0
  // to 319 and blue 320 to 639.
  gfx::record_scissor(0, 0, split, height);
  gfx::push_draw(solid_draw, &kRed, sizeof kRed);
  // The width is what remains after the split, not split again, so an odd target width leaves no
  // uncovered column.
  gfx::record_scissor(split, 0, width - split, height);
  gfx::push_draw(solid_draw, &kBlue, sizeof kBlue);
}

// An unscaled RGBA8 copy of the EFB's format is a plain texture copy from
// the rectangle's corner; a copy into a smaller texture is a blit with the
// linear sampler, which averages the two pixels either side of its sample.
TEST_F(RendererGpu, UnscaledCopiesCopyDirectlyAndScaledOnesBlitLinearly) {
  const gfx::TextureSize size = gfx::current_target_size();
  const uint32_t W = size.width, H = size.height, split = W / 2;
  // Keeps the quarter and half sizes below from becoming zero or running together; split - W / 4 -
  // 1 would wrap if the target were too narrow.
  ASSERT_GT(W, 16u);
  const bool bgra = gpu::color_target().format == WGPUTextureFormat_BGRA8Unorm;
  gfx::TextureRef direct = readable_efb_texture(W / 2, H / 2);
  gfx::TextureRef scaled = readable_efb_texture(1, 1);
  ASSERT_TRUE(gfx::begin_frame());
  draw_red_blue(split, W, H);
  gfx::EfbCopy copy;
  copy.texture = direct;
  // The rectangle is exactly as large as the destination, which makes this the unscaled case. It
  // starts away from the corner so that a copy that ignored its origin would move the colour edge.
  copy.rect[0] = static_cast<int32_t>(W / 4);
  copy.rect[1] = static_cast<int32_t>(H / 4);
  copy.rect[2] = static_cast<int32_t>(W / 2);
  copy.rect[3] = static_cast<int32_t>(H / 2);
  copy.copy_format = 6;
  copy.pixel_format = 1;
  gfx::record_efb_copy(copy);
  // Two pixels, red then blue, into one.
  copy.texture = scaled;
  // Starts on the last red column and is two pixels wide. The single destination texel samples
  // midway between them, so red and blue should each come out near 127.5.
  copy.rect[0] = static_cast<int32_t>(split) - 1;
  copy.rect[1] = static_cast<int32_t>(H / 2);
  copy.rect[2] = 2;
  copy.rect[3] = 1;
  gfx::record_efb_copy(copy);
  gfx::finish();
  gfx::end_frame(submit);
  gfx::wait_idle();
  const Image d = read_texture(direct->texture, W / 2, H / 2);
  // EFB x = W / 4 + x: red below the split, blue from it on.
  EXPECT_TRUE(near(pixel(d, 0, 0, bgra), {255, 0, 0, 255}));
  // With W = 640 the copy starts at EFB x = 160, so its column 159 is EFB column 319, the last red
  // one, and column 160 is the first blue one. A shift of one pixel fails one of the two checks.
  EXPECT_TRUE(near(pixel(d, split - W / 4 - 1, H / 4, bgra), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(d, split - W / 4, H / 4, bgra), {0, 0, 255, 255}));
  EXPECT_TRUE(near(pixel(d, W / 2 - 1, H / 2 - 1, bgra), {0, 0, 255, 255}));
  const Rgba blended = pixel(read_texture(scaled->texture, 1, 1), 0, 0, bgra);
  EXPECT_NEAR(blended.r, 128, 2);
  EXPECT_EQ(blended.g, 0);
  EXPECT_NEAR(blended.b, 128, 2);
}

// create_pass: draws after it land in an offscreen target of the asked
// size, resolve_pass hands its colour over as a snapshot, and the EFB,
// untouched by them, continues.
TEST_F(RendererGpu, AnOffscreenPassRendersApartAndResolvesIntoASnapshot) {
  constexpr uint32_t kGreen = 0x00FF00FF, kRed = 0xFF0000FF;
  vx::state().clear_color = {0.0f, 0.0f, 1.0f, 1.0f};
  ASSERT_TRUE(gfx::begin_frame());
  const gfx::TextureSize efb = gfx::current_target_size();
  ASSERT_TRUE(gfx::create_pass(64, 32));
  // A refused nested pass must leave the first one in force, which the target width of 64 then
  // confirms.
  EXPECT_FALSE(gfx::create_pass(16, 16));
  EXPECT_EQ(warned("create_pass: an offscreen pass is already active (nesting is unsupported)"), 1u);
  EXPECT_EQ(gfx::current_target_size().width, 64u);
  // No viewport or scissor is recorded for the offscreen target, so the corner pixels checked
  // later also show that the draw covers all 64 x 32 of it.
  gfx::push_draw(solid_draw, &kGreen, sizeof kGreen);
  gfx::SnapshotResult result;
  // The three flags ask for colour, depth and normals, in that order; a target that is not asked
  // for stays empty in the result.
  ASSERT_TRUE(gfx::resolve_pass({true, false, false}, result));
  ASSERT_TRUE(result.color);
  EXPECT_EQ(result.width, 64u);
  EXPECT_EQ(result.height, 32u);
  EXPECT_EQ(gfx::current_target_size().width, efb.width) << "the EFB resumes";
  // A draw after the resolve lands on the EFB's right half.
  gfx::record_viewport(0, 0, static_cast<float>(efb.width), static_cast<float>(efb.height), 0, 1);
  // The left half keeps the blue clear colour. Green there would mean the offscreen draw had
  // reached the EFB; the red right half shows that drawing there goes on after the resolve.
  gfx::record_scissor(efb.width / 2, 0, efb.width - efb.width / 2, efb.height);
  gfx::push_draw(solid_draw, &kRed, sizeof kRed);
  gfx::finish();
  gfx::end_frame(submit);
  gfx::wait_idle();
  const bool bgra = result.color_format == WGPUTextureFormat_BGRA8Unorm;
  // The result still holds the texture after the frame, so it can be read back once the worker is
  // idle.
  const Image snapshot = read_texture(result.color->texture, 64, 32);
  EXPECT_TRUE(near(pixel(snapshot, 0, 0, bgra), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(snapshot, 63, 31, bgra), {0, 255, 0, 255}));
  const bool efb_bgra = gpu::color_target().format == WGPUTextureFormat_BGRA8Unorm;
  const Image scene = read_texture(gpu::resolved_target().texture, efb.width, efb.height);
  EXPECT_TRUE(near(pixel(scene, 10, 10, efb_bgra), {0, 0, 255, 255})) << "the offscreen draw stayed off the EFB";
  EXPECT_TRUE(near(pixel(scene, efb.width - 10, efb.height / 2, efb_bgra), {255, 0, 0, 255}));
}

// A normal snapshot asked for before the normal target exists returns none
// and has the next frame enable the target; from then on it is taken.
TEST_F(RendererGpu, NormalSnapshotsStartTheFrameAfterTheRequest) {
  if (!gpu::capabilities().core_features || gpu::sample_count() != 1) {
    GTEST_SKIP() << "normal targets need CoreFeaturesAndLimits and one sample";
  }
  // The test depends on starting without the target, since it is the first request that has it
  // created for the following frame.
  ASSERT_EQ(gpu::normals_target().view, nullptr);
  gfx::SnapshotResult first, later;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(gfx::begin_frame());
    // The call succeeds in both frames. A normal target that is not there yet shows only as an
    // empty normal field, so callers have to check that field and not just the return value.
    ASSERT_TRUE(gfx::resolve_pass({false, false, true}, frame == 0 ? first : later));
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
  }
  EXPECT_FALSE(first.normal);
  EXPECT_GT(first.width, 0u) << "the result still has the pass size";
  ASSERT_TRUE(later.normal);
  EXPECT_NE(gpu::normals_target().view, nullptr);
  EXPECT_EQ(later.normal->format, uint32_t{WGPUTextureFormat_RGB10A2Unorm});
  EXPECT_EQ(later.normal->size.width, later.width);
  EXPECT_EQ(later.normal->size.height, later.height);
  EXPECT_FALSE(later.color);
}

// Fixed pipelines of the synthetic frame, built on the render worker for
// the pass they draw into: a solid red full-screen triangle, and one that
// shows a texture mirrored left to right.
constexpr const char* kSolidSource = R"(
@vertex fn vs_main(@builtin(vertex_index) i: u32) -> @builtin(position) vec4f {
    var p = array<vec2f, 3>(vec2f(-1.0, 1.0), vec2f(-1.0, -3.0), vec2f(3.0, 1.0));
    return vec4f(p[i], 0.5, 1.0);
}
@fragment fn fs_main() -> @location(0) vec4f { return vec4f(1.0, 0.0, 0.0, 1.0); }
)";
// The fragment position is in target pixels, so with a copy 640 wide the pixel at x = 0 loads
// texel 639. The row is kept, and textureLoad does no filtering, so the copy has to be as large as
// the target.
constexpr const char* kMirrorSource = R"(
@group(0) @binding(0) var copy: texture_2d<f32>;
@vertex fn vs_main(@builtin(vertex_index) i: u32) -> @builtin(position) vec4f {
    var p = array<vec2f, 3>(vec2f(-1.0, 1.0), vec2f(-1.0, -3.0), vec2f(3.0, 1.0));
    return vec4f(p[i], 0.5, 1.0);
}
@fragment fn fs_main(@builtin(position) pos: vec4f) -> @location(0) vec4f {
    let size = vec2i(textureDimensions(copy));
    return textureLoad(copy, vec2i(size.x - 1 - i32(pos.x), i32(pos.y)), 0);
}
)";

// Travels through the draw stream as raw bytes, so it must stay trivially copyable. The texture
// pointer owns nothing: the test has to keep its TextureRef until the worker has encoded the draw.
struct TestDraw {
  int kind;  // 0 solid, 1 mirrored copy
  gfx::Texture* texture;
};

// The handles are static and would outlive the device, so the test that uses them resets both
// before TearDown. The index is not checked: kind must be 0 or 1.
gpu::Handle<WGPURenderPipeline>& test_pipeline(int kind) {
  static gpu::Handle<WGPURenderPipeline> pipelines[2];
  return pipelines[kind];
}

void draw_test(const uint8_t* data, WGPURenderPassEncoder pass, const gfx::detail::RenderPass& record) {
  TestDraw draw;
  // Copied out instead of cast, because the byte pointer says nothing about alignment.
  std::memcpy(&draw, data, sizeof draw);
  auto& pipeline = test_pipeline(draw.kind);
  if (!pipeline) {
    WGPUShaderSourceWGSL wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
    wgsl.code = gpu::str(draw.kind == 0 ? kSolidSource : kMirrorSource);
    WGPUShaderModuleDescriptor module_descriptor{};
    module_descriptor.nextInChain = &wgsl.chain;
    gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(gpu::device(), &module_descriptor));
    WGPUColorTargetState target{};
    // Colour format, depth format and sample count come from the recorded pass, since a pipeline
    // must match the pass it is used in. The pipeline is cached by kind alone, so later draws of
    // that kind need a pass of the same make-up.
    target.format = static_cast<WGPUTextureFormat>(record.attachments[0].format);
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module.get();
    fragment.entryPoint = gpu::str("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPUDepthStencilState depth{};
    depth.format = static_cast<WGPUTextureFormat>(record.depth_format);
    // The draws pass whatever depth is there and leave it unchanged, so the order in which they
    // are pushed decides the picture.
    depth.depthWriteEnabled = WGPUOptionalBool_False;
    depth.depthCompare = WGPUCompareFunction_Always;
    WGPURenderPipelineDescriptor descriptor{};
    descriptor.label = gpu::str("Synthetic Frame Pipeline");
    descriptor.vertex.module = module.get();
    descriptor.vertex.entryPoint = gpu::str("vs_main");
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    // Only a pass that has a depth view may be given a depth state; the struct above is filled
    // either way and simply not used without one.
    descriptor.depthStencil = record.depth_view != nullptr ? &depth : nullptr;
    descriptor.multisample.count = record.sample_count;
    descriptor.multisample.mask = 0xFFFFFFFF;
    descriptor.fragment = &fragment;
    pipeline.reset(wgpuDeviceCreateRenderPipeline(gpu::device(), &descriptor));
  }
  wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
  gpu::Handle<WGPUBindGroup> group;
  if (draw.kind == 1) {
    WGPUBindGroupEntry entry{};
    entry.binding = 0;
    entry.textureView = draw.texture->view;
    WGPUBindGroupDescriptor descriptor{};
    // The pipeline has no explicit layout, so its bind group layout is derived from the shader and
    // has to be fetched from it. The call returns a reference of our own, which is released once
    // the group exists.
    descriptor.layout = wgpuRenderPipelineGetBindGroupLayout(pipeline.get(), 0);
    descriptor.entryCount = 1;
    descriptor.entries = &entry;
    group.reset(wgpuDeviceCreateBindGroup(gpu::device(), &descriptor));
    wgpuBindGroupLayoutRelease(descriptor.layout);
    wgpuRenderPassEncoderSetBindGroup(pass, 0, group.get(), 0, nullptr);
  }
  wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
}


TEST_F(RendererGpu, PassSnapshotsHoldTheTargetsAndThePoolIsReused) {
  // Checked with no frame open: a zero width is refused with a warning that gives the size as
  // width x height.
  EXPECT_FALSE(gfx::create_pass(0, 100));
  EXPECT_EQ(warned("create_pass: invalid size 0x100"), 1u);
  vx::state().clear_color = {0.0f, 1.0f, 0.0f, 1.0f};
  vx::state().clear_depth = 0x400000;  // GPU depth 0.75
  gfx::TextureRef first_color;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(gfx::begin_frame());
    gfx::SnapshotResult result;
    ASSERT_TRUE(gfx::resolve_pass({true, true, false}, result));
    ASSERT_TRUE(result.color && result.depth);
    EXPECT_FALSE(result.normal);
    const uint32_t W = result.width, H = result.height;
    // Resolving ends the pass it copies from, so the EFB goes on in a new pass at the end of the
    // list. This must be checked before finish, while the packet is current.
    EXPECT_EQ(gfx::detail::current_packet()->passes.back().name, "EFB");  // continued
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
    if (frame == 0) {
      first_color = result.color;
      const bool bgra = result.color_format == WGPUTextureFormat_BGRA8Unorm;
      const Image color = read_texture(result.color->texture, W, H);
      EXPECT_TRUE(near(pixel(color, W / 2, H / 2, bgra), {0, 255, 0, 255}));
      const Image depth = read_texture(result.depth->texture, W, H);
      float d;
      // Each texel of the depth snapshot is one 32-bit float, so its four bytes are copied into a
      // float. The expected value is 1 - 0x400000 / 0xFFFFFF, because GPU depth runs opposite to
      // console depth.
      std::memcpy(&d, depth.at(W / 2, H / 2), sizeof d);
      EXPECT_NEAR(d, 1.0f - 4194304.0f / 16777215.0f, 1e-6);
    }
    // Each frame is retired before the next begins, so every frame records
    // into packet 0 and takes the same pool entry again.
    if (frame > 0) {
      // Compares the handles and not the pixels: the same Texture object has to come back, even
      // though the test still holds a reference to it.
      EXPECT_EQ(result.color, first_color);
    }
  }
}

TEST_F(RendererGpu, DepthPeekReadsTheConsoleDepthAndIsRateLimited) {
  uint32_t value = 0;
  // Nothing has been peeked yet, so there is no depth to return, not even for a pixel inside the
  // picture.
  EXPECT_FALSE(gfx::read_peeked_depth(0, 0, value));
  vx::state().clear_depth = 0x800000;
  // Taken before the first request: whenever the renderer starts the
  // interval, it is no earlier than this.
  const auto start = std::chrono::steady_clock::now();
  gfx::request_depth_peek();
  gfx::request_depth_peek();  // two requests, one peek
  ASSERT_TRUE(gfx::begin_frame());
  gfx::finish();
  gfx::end_frame([](WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
    submit(encoder, callbacks);
    gfx::after_present();
  });
  gfx::wait_idle();
  EXPECT_FALSE(gfx::depth_peek_pending());
  // A request right after a peek waits for the interval (33.3 ms). On a
  // loaded machine the frames may take longer than that; the request is
  // then served at once, so it is checked only when both frames were quick.
  gfx::request_depth_peek();
  ASSERT_TRUE(gfx::begin_frame());
  gfx::finish();
  gfx::end_frame(submit);
  gfx::wait_idle();
  // The limit of 30 ms stays below the 33.3 ms interval, so the request cannot have come due when
  // the pending flag is checked.
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(30)) {
    EXPECT_TRUE(gfx::depth_peek_pending());
  }
  // The depth arrives through a buffer mapping, so events must be processed until it can be read.
  // The loop ends silently when time runs out; the ASSERT after it is what reports that.
  for (int i = 0; i < 5000 && !gfx::read_peeked_depth(10, 10, value); ++i) {
    gfx::enqueue_process_events();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(gfx::read_peeked_depth(10, 10, value));
  // The clear depth 0x800000 is 8388608. It goes through a float and back, so it may be off by 1.
  EXPECT_NEAR(static_cast<double>(value), 8388608.0, 1.0);
  // Valid columns are 0 to 639, so 640 is the first one outside and must be refused even though a
  // peek is now available.
  EXPECT_FALSE(gfx::read_peeked_depth(640, 0, value));  // the render mode's 640 x 480
}

// A sampled texture holding the bytes (4 bytes per texel, or 2 for R16Sint).
gfx::TextureRef filled_texture(uint32_t width, WGPUTextureFormat format,
                               const std::vector<uint8_t>& bytes) {
  gfx::TextureRef t = plain_texture(width, 1, format,
                                    WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst,
                                    "Palette Test Texture");
  gpu::run_on_render_worker([&] {
    t->view = wgpuTextureCreateView(t->texture, nullptr);
    WGPUTexelCopyTextureInfo destination{};
    destination.texture = t->texture;
    destination.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    // The height is 1, so the whole vector is a single row: 1024 bytes for 256 RGBA8 texels, 8
    // bytes for 4 R16Sint ones. Queue writes do not need the 256-byte row alignment that buffer
    // copies do.
    layout.bytesPerRow = static_cast<uint32_t>(bytes.size());
    layout.rowsPerImage = 1;
    const WGPUExtent3D size{width, 1, 1};
    wgpuQueueWriteTexture(gpu::queue(), &destination, bytes.data(), bytes.size(), &layout, &size);
  });
  return t;
}

TEST_F(RendererGpu, PaletteConversionsLookUpTheTlutAndGiveBlackPastItsEnd) {
  std::vector<uint8_t> tlut256, tlut16;
  // Each entry holds its own index in red, so the output shows which entry was looked up. The
  // constant green 7 and alpha 255 tell entry 0 apart from transparent black.
  for (int i = 0; i < 256; ++i) tlut256.insert(tlut256.end(), {uint8_t(i), 7, 9, 255});
  tlut16.assign(tlut256.begin(), tlut256.begin() + 16 * 4);
  const gfx::TextureRef big = filled_texture(256, WGPUTextureFormat_RGBA8Unorm, tlut256);
  const gfx::TextureRef small = filled_texture(16, WGPUTextureFormat_RGBA8Unorm, tlut16);
  // Red 255, 0, 16 and 128 in an RGBA8 source; indices 5, 0, 300, 15 as R16Sint.
  const gfx::TextureRef floats = filled_texture(
      4, WGPUTextureFormat_RGBA8Unorm, {255, 0, 0, 255, 0, 0, 0, 255, 16, 0, 0, 255, 128, 0, 0, 255});
  // Two bytes per index with the low byte first, so 0x2C, 0x01 is 300, which lies past the
  // 16-entry palette.
  const gfx::TextureRef indices =
      filled_texture(4, WGPUTextureFormat_R16Sint, {5, 0, 0, 0, 0x2C, 0x01, 15, 0});
  struct Case {
    uint32_t variant;
    gfx::TextureRef source, tlut;
    std::array<int, 4> expected_red;  // -1: transparent black
  };
  // The 4-bit variant scales to 0 to 15 and truncates: red 128 gives 7.53 and so entry 7, and red
  // 16 gives 0.94 and so entry 0. With the 16-entry palette the 8-bit variant keeps only index 0;
  // 16 is the first index past the end.
  const Case cases[] = {
      {gfx::tex_palette_conv::kFromFloat4, floats, big, {15, 0, 0, 7}},
      {gfx::tex_palette_conv::kFromFloat8, floats, big, {255, 0, 16, 128}},
      {gfx::tex_palette_conv::kFromFloat8, floats, small, {-1, 0, -1, -1}},
      {gfx::tex_palette_conv::kDirect, indices, small, {5, 0, -1, 15}},
  };
  for (const Case& c : cases) {
    gfx::TextureRef destination = readable_render_texture(4, 1);
    ASSERT_TRUE(gfx::begin_frame());
    gfx::record_palette_conversion({c.variant, c.source, c.tlut, destination});
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
    const Image image = read_texture(destination->texture, 4, 1);
    for (uint32_t x = 0; x < 4; ++x) {
      const uint8_t* p = image.at(x, 0);
      if (c.expected_red[x] < 0) {
        // Joining the four channels with OR checks them in one comparison: the result is 0 only
        // when all of them are.
        EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "variant " << c.variant << " x " << x;
      } else {
        EXPECT_EQ(p[0], c.expected_red[x]) << "variant " << c.variant << " x " << x;
        EXPECT_EQ(p[1], 7);
        EXPECT_EQ(p[3], 255);
      }
    }
  }
}

TEST_F(RendererGpu, APartialCopyClearsOnlyItsRectangleThroughTheClearDraw) {
  vx::state().clear_color = {0.0f, 0.0f, 1.0f, 1.0f};
  ASSERT_TRUE(gfx::begin_frame());
  const gfx::TextureSize size = gfx::current_target_size();
  const uint32_t W = size.width, H = size.height;
  gfx::TextureRef destination = gfx::new_efb_texture_2d(W / 2, H / 2, 6, "Resolved Texture");
  gfx::EfbCopy copy;
  copy.texture = destination;
  // In a 640 x 480 target the rectangle covers x 160 to 479 and y 120 to 359. The pixels checked
  // below are its centre, its first corner and one just outside on the left, right and bottom.
  copy.rect[0] = static_cast<int32_t>(W / 4);
  copy.rect[1] = static_cast<int32_t>(H / 4);
  copy.rect[2] = static_cast<int32_t>(W / 2);
  copy.rect[3] = static_cast<int32_t>(H / 2);
  // The clear belongs to the copy but is limited to the copied rectangle. A pass clear would cover
  // the whole target and turn the blue surroundings red.
  copy.clear_color = copy.clear_alpha = copy.clear_depth = true;
  copy.color[0] = copy.color[3] = 1.0f;  // red
  copy.depth = 0.25f;
  copy.copy_format = 6;
  copy.pixel_format = 1;
  gfx::record_efb_copy(copy);
  gfx::finish();
  gfx::end_frame(submit);
  gfx::wait_idle();
  const bool bgra = gpu::color_target().format == WGPUTextureFormat_BGRA8Unorm;
  const Image efb = read_texture(gpu::resolved_target().texture, W, H);
  EXPECT_TRUE(near(pixel(efb, W / 2, H / 2, bgra), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(efb, W / 4, H / 4, bgra), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(efb, W / 4 - 1, H / 2, bgra), {0, 0, 255, 255}));
  EXPECT_TRUE(near(pixel(efb, 3 * W / 4, H / 2, bgra), {0, 0, 255, 255}));
  EXPECT_TRUE(near(pixel(efb, W / 2, 3 * H / 4, bgra), {0, 0, 255, 255}));
  // Drawn with a pipeline of the clear family, which has no prepass.
  gfx::clear::PipelineConfig key;
  key.color = key.alpha = key.depth = true;
  gfx::CompiledPipeline built;
  // The key is hashed as raw bytes together with the target layout, so this finds the pipeline
  // only if the recorded clear used the same flags on the scene target. Finding it shows that the
  // clear was drawn.
  ASSERT_TRUE(gfx::try_get_pipeline(
      gfx::pipeline_id(gfx::ShaderType::Clear, gfx::pipeline_config_hash(gfx::ShaderType::Clear, &key, sizeof key),
                       gfx::scene_render_target_layout()),
      built));
  EXPECT_FALSE(built.prepass);
}

TEST_F(RendererGpu, ARefusedObjectIsReportedByItsErrorScopeNotAsAnUncapturedError) {
  std::string message;
  gpu::run_on_render_worker([&] {
    // Opened before the shader module is created, so that the error lands in this scope. An
    // uncaptured validation error would be fatal here.
    gfx::ErrorScope scope;
    WGPUShaderSourceWGSL wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
    // Malformed WGSL on purpose; creating the module is what raises the validation error.
    wgsl.code = gpu::str("fn broken( {");
    WGPUShaderModuleDescriptor descriptor{};
    descriptor.nextInChain = &wgsl.chain;
    gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(gpu::device(), &descriptor));
    EXPECT_FALSE(scope.ok(&message));
  });
  EXPECT_FALSE(message.empty());
  ASSERT_TRUE(gfx::begin_frame());  // the device goes on working
  gfx::finish();
  gfx::end_frame(submit);
  gfx::wait_idle();
}

// Clear to blue; red over the left half; an EFB copy of the whole target
// that clears it to green; the copy drawn mirrored over the bottom half.
// Top: green. Bottom left: blue (the copy's right half). Bottom right: red.
// On an X server of its own, so no other test's window covers it.
class SyntheticFrame : public RendererGpu {
 protected:
  void SetUp() override {
    // The server is a member, so it is already running when SetUp begins. If it could not start,
    // DISPLAY is left alone and the test uses whatever display there is.
    const char* old = std::getenv("DISPLAY");
    if (old != nullptr) old_display_ = old;
    if (server_.ok()) setenv("DISPLAY", server_.display().c_str(), 1);
    bring_up();
  }
  void TearDown() override {
    // The renderer shuts down first, while DISPLAY still names the server its window is on. The
    // server itself goes away later, with the fixture object.
    RendererGpu::TearDown();
    if (!old_display_.empty()) setenv("DISPLAY", old_display_.c_str(), 1);
  }
  test_support::XvfbServer server_{1280, 960};
  std::string old_display_;
};

TEST_F(SyntheticFrame, PresentsClearDrawCopyAndASampledCopy) {
  const char* display = std::getenv("DISPLAY");
  // Grabs a single pixel to find out whether the screen can be read at all. Without that the test
  // still checks the EFB and skips only the part about the window.
  const bool can_grab = display != nullptr && !test_support::grab_screen(display, 1, 1).empty();
  vx::state().clear_color = {0.0f, 0.0f, 1.0f, 1.0f};
  gfx::TextureRef copy;
  const uint32_t W = gpu::color_target().width, H = gpu::color_target().height;
  ASSERT_GT(W, 0u);
  const bool bgra = gpu::color_target().format == WGPUTextureFormat_BGRA8Unorm;
  std::vector<test_support::Rgb> screen;
  const int sw = info_.windowSize.native_width, sh = info_.windowSize.native_height;
  // A presented picture may take a while to show up on screen, so the same frame is drawn and
  // presented again until it does, at most 20 times.
  for (int attempt = 0; attempt < 20; ++attempt) {
    update();
    if (!begin_frame()) continue;
    if (!copy) copy = gfx::new_efb_texture_2d(W, H, 6, "Resolved Texture");
    gfx::record_viewport(0, 0, static_cast<float>(W), static_cast<float>(H), 0, 1);
    gfx::record_scissor(0, 0, W / 2, H);
    // The solid triangle covers the whole viewport; the scissor set before it limits it to the
    // left half.
    const TestDraw solid{0, nullptr};
    gfx::push_draw(draw_test, &solid, sizeof solid);
    gfx::EfbCopy efb;
    efb.texture = copy;
    efb.rect[2] = static_cast<int32_t>(W);
    efb.rect[3] = static_cast<int32_t>(H);
    efb.clear_color = efb.clear_alpha = efb.clear_depth = true;
    // Only green and alpha are set. The clear takes place after the copy was taken, so the copy
    // keeps red and blue while the EFB becomes green.
    efb.color[1] = efb.color[3] = 1.0f;
    efb.copy_format = 6;
    efb.pixel_format = 1;
    gfx::record_efb_copy(efb);
    gfx::record_scissor(0, H / 2, W, H - H / 2);
    const TestDraw mirrored{1, copy.get()};
    gfx::push_draw(draw_test, &mirrored, sizeof mirrored);
    end_frame(true);
    gfx::wait_idle();
    if (!can_grab) break;
    screen = test_support::grab_screen(display, sw, sh);
    if (screen.empty()) continue;
    // The pixel a quarter of the way down and in the middle lies in the green area. The limits are
    // loose because this only asks whether the picture has arrived; the strict colour checks come
    // later.
    const test_support::Rgb centre = screen[size_t(sh) / 4 * sw + sw / 2];
    if (centre.g > 200 && centre.r < 50) break;  // presented
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Image efb = read_texture(gpu::resolved_target().texture, W, H);
  EXPECT_TRUE(near(pixel(efb, W / 2, H / 4, bgra), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(efb, W / 4, 3 * H / 4, bgra), {0, 0, 255, 255}));
  EXPECT_TRUE(near(pixel(efb, 3 * W / 4, 3 * H / 4, bgra), {255, 0, 0, 255}));
  // Released before the possible skip below, which returns from the test, so that neither pipeline
  // outlives the device that TearDown shuts down.
  test_pipeline(0).reset();
  test_pipeline(1).reset();
  if (!can_grab) GTEST_SKIP() << "no X display to read the presented picture from";
  // Written before the screen colours are checked, so that a picture is there to look at when one
  // of them fails.
  EXPECT_TRUE(write_png(test_support::artifact_path("synthetic_frame.png"), screen, sw, sh));
  // The window shows the image letterboxed: sample well inside each area.
  auto at = [&](int x, int y) { return screen[size_t(y) * sw + x]; };
  const test_support::Rgb top = at(sw / 2, sh / 4), bottom_left = at(sw / 4, 3 * sh / 4),
            bottom_right = at(3 * sw / 4, 3 * sh / 4);
  EXPECT_TRUE(top.g > 250 && top.r < 5 && top.b < 5) << top.r << "," << top.g << "," << top.b;
  EXPECT_TRUE(bottom_left.b > 250 && bottom_left.r < 5 && bottom_left.g < 5);
  EXPECT_TRUE(bottom_right.r > 250 && bottom_right.g < 5 && bottom_right.b < 5);
}

}  // namespace
}  // namespace vesper::test
