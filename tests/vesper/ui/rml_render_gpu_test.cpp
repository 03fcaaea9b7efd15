// The UI layer's WebGPU back end on lavapipe: a small document (boxes,
// borders, opacity, a clipped child, text) and a textured, scissored quad
// are recorded into a frame, drawn into the layer and read back; the
// pixels match the CPU reference rasterizer's. The layer is saved as
// test-artifacts/rml_layer_gpu.png in the build folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <string>

#include "../gpu/gpu_fixture.h"
#include "gfx/frame/frame.h"
#include "gfx/pass/recorder.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "rml/rml.h"
#include "support/artifacts.h"
#include "ui/rml/ui_pipeline.h"
#include "vesper/ui/rml_render.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

// A present callback that only submits the frame's work.
void submit(WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
  gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  for (auto& callback : callbacks) callback();
}

// Records the layer into a frame, as the frame's end does after the game's
// passes, and runs the frame's work.
rmlui::Layer render_in_frame(rmlui::WebGPURenderInterface& renderer, const Rml::DrawList& list, uint32_t width,
                             uint32_t height, const rmlui::Viewport& letterbox = {},
                             const gpu::RenderTargetRef& image = {}) {
  EXPECT_TRUE(gfx::begin_frame());
  gfx::finish();
  rmlui::Layer layer = renderer.render(list, width, height, letterbox, image);
  gfx::end_frame(submit);
  gfx::wait_idle();
  return layer;
}

// The layer texture's pixels, premultiplied as drawn.
Image read_layer(WGPUTexture texture, uint32_t width, uint32_t height) {
  Image out{width, height, {}};
  gpu::run_on_render_worker([&] {
    const uint32_t row = (width * 4 + 255) / 256 * 256;
    WGPUBufferDescriptor bd{};
    bd.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    bd.size = uint64_t{row} * height;
    gpu::Handle<WGPUBuffer> buffer(wgpuDeviceCreateBuffer(gpu::device(), &bd));
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
    WGPUTexelCopyTextureInfo from{};
    from.texture = texture;
    from.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo to{};
    to.buffer = buffer.get();
    to.layout.bytesPerRow = row;
    to.layout.rowsPerImage = height;
    const WGPUExtent3D size{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &from, &to, &size);
    gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer submitted = commands.get();
    wgpuQueueSubmit(gpu::queue(), 1, &submitted);
    bool mapped = false;
    WGPUBufferMapCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPUMapAsyncStatus status, WGPUStringView, void* done, void*) {
      *static_cast<bool*>(done) = status == WGPUMapAsyncStatus_Success;
    };
    callback.userdata1 = &mapped;
    WGPUFutureWaitInfo wait{wgpuBufferMapAsync(buffer.get(), WGPUMapMode_Read, 0, bd.size, callback), 0};
    wgpuInstanceWaitAny(gpu::instance(), 1, &wait, 10'000'000'000);
    ASSERT_TRUE(mapped);
    const auto* data = static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(buffer.get(), 0, bd.size));
    out.bytes.resize(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(&out.bytes[size_t{y} * width * 4], data + size_t{y} * row, width * 4);
    }
    wgpuBufferUnmap(buffer.get());
  });
  return out;
}

// A 4 x 4 texture of four colours in 2 x 2 blocks, one of them half
// transparent, drawn as a 32 x 32 quad with a scissor that cuts it.
// Draws `list` as this frame's UI layer of `width` x `height` on a fresh back
// end and reads the layer back; `overlay` receives whether it stayed an
// overlay. A test failure and a transparent picture when no layer came.
Image draw_layer(const Rml::DrawList& list, uint32_t width, uint32_t height, bool* overlay = nullptr,
                 const rmlui::Viewport& letterbox = {}) {
  rmlui::WebGPURenderInterface renderer;
  rmlui::Layer layer = render_in_frame(renderer, list, width, height, letterbox);
  if (layer.bind_group == nullptr) {
    ADD_FAILURE() << "no layer was drawn";
    return Image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  }
  if (overlay != nullptr) *overlay = layer.overlay;
  wgpuBindGroupRelease(layer.bind_group);
  return read_layer(renderer.layer_texture(), width, height);
}

void add_textured_quad(Rml::DrawList& list) {
  Rml::Texture t;
  t.width = t.height = 4;
  const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {255, 255, 0, 255}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint8_t* c = colours[(y / 2) * 2 + x / 2];
      t.rgba.insert(t.rgba.end(), c, c + 4);
    }
  }
  list.textures.push_back(t);
  Rml::DrawCommand c;
  c.texture = static_cast<int>(list.textures.size()) - 1;
  const Rml::Colour tint{255, 255, 255, 230};
  c.vertices = {{120, 8, tint, 0, 0}, {152, 8, tint, 1, 0}, {152, 40, tint, 1, 1}, {120, 40, tint, 0, 1}};
  c.indices = {0, 1, 2, 0, 2, 3, 0, 1, 9};  // the last triangle names a missing vertex
  c.scissor = {true, 124, 4, 24, 40};
  list.commands.push_back(std::move(c));
}

using RmlRender = GpuRuntime;

TEST_F(RmlRender, LayerMatchesTheReferenceRaster) {
  constexpr int kWidth = 160, kHeight = 100;
  Rml::FreeTypeFontEngine fonts;
  std::string error;
  ASSERT_TRUE(fonts.LoadFace(std::string(QUISTAL_FONT_DIR) + "/Nunito-VF.woff2", "Nunito", true, &error))
      << error;
  Rml::Context context("gpu", kWidth, kHeight);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>"
      "body { display: block; font-family: Nunito; font-size: 18px; color: #204060; }"
      "#box { position: absolute; left: 6px; top: 6px; width: 50px; height: 30px;"
      "  background-color: #c02040; border: 3px #20e080; }"
      "#half { position: absolute; left: 70px; top: 10px; width: 30px; height: 30px;"
      "  background-color: #3060ff; opacity: 0.5; }"
      "#clip { position: absolute; left: 10px; top: 50px; width: 40px; height: 16px; overflow: hidden; }"
      "#wide { display: block; width: 90px; height: 30px; background: #ff00ff; }"
      "#text { position: absolute; left: 60px; top: 60px; }"
      "#inset { position: absolute; left: 112px; top: 56px; width: 40px; height: 36px; background-color: #ffffff;"
      "  border-radius: 6px; box-shadow: inset 0 0 6px 2px #8000ff; }"
      "#group { position: absolute; left: 4px; top: 72px; width: 50px; height: 24px; opacity: 0.6; }"
      "#ga { position: absolute; left: 0; top: 0; width: 30px; height: 20px; background-color: #ff0000; }"
      "#gb { position: absolute; left: 15px; top: 4px; width: 30px; height: 20px; background-color: #0000ff; }"
      "</style></head><body><div id=\"box\"/><div id=\"half\"/><div id=\"inset\"/>"
      "<div id=\"group\"><div id=\"ga\"/><div id=\"gb\"/></div>"
      "<div id=\"clip\"><div id=\"wide\"/></div><p id=\"text\">Play</p></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, &fonts, list);
  add_textured_quad(list);
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);

  bool overlay = false;
  const Image got = draw_layer(list, kWidth, kHeight, &overlay);
  EXPECT_TRUE(overlay);

  // The layer is premultiplied; the reference is straight alpha.
  Rml::Image straight{kWidth, kHeight, std::vector<uint8_t>(got.bytes.size())};
  int off = 0, worst = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* g = got.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      const Rml::Colour w = want.pixel(x, y);
      const int wa = w.alpha;
      const int expect[4] = {(w.red * wa + 127) / 255, (w.green * wa + 127) / 255, (w.blue * wa + 127) / 255, wa};
      int diff = 0;
      for (int k = 0; k < 4; ++k) diff = std::max(diff, std::abs(g[k] - expect[k]));
      worst = std::max(worst, diff);
      if (diff > 3) ++off;
      uint8_t* s = &straight.rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
      for (int k = 0; k < 3; ++k) s[k] = g[3] == 0 ? 0 : static_cast<uint8_t>(std::min(255, g[k] * 255 / g[3]));
      s[3] = g[3];
    }
  }
  const auto artefact = test_support::artifact_path("rml_layer_gpu.png");
  EXPECT_TRUE(Rml::write_png(straight, artefact.string())) << artefact;
  // Glyph and triangle edges may fall a little differently; the rest agrees.
  EXPECT_LE(off, kWidth * kHeight / 200) << "worst channel difference " << worst;
  // Probes: the border, the half-transparent box, the scissored quad.
  EXPECT_EQ(got.at(7, 7)[1], 0xe0);
  EXPECT_NEAR(got.at(80, 20)[3], 128, 2);
  EXPECT_EQ(got.at(121, 20)[3], 0);  // left of the scissor
  EXPECT_NEAR(got.at(130, 12)[0], 230, 2);
  EXPECT_LT(got.at(113, 74)[1], got.at(132, 74)[1]);
  // The group fades as one: where its children overlap only the upper shows.
  EXPECT_EQ(got.at(25, 82)[0], 0);
  EXPECT_NEAR(got.at(25, 82)[2], 153, 2);  // the inner shadow darkens the edge, not the centre
  int ink = 0;  // text is drawn at all
  for (uint32_t y = 60; y < 90; ++y) {
    for (uint32_t x = 60; x < 110; ++x) ink += got.at(x, y)[3] > 128 ? 1 : 0;
  }
  EXPECT_GT(ink, 40);
}

// Worst channel difference and count of pixels off by more than 3 between
// the premultiplied layer and the straight-alpha reference.
std::pair<int, int> compare(const Image& got, const Rml::Image& want) {
  int off = 0, worst = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const uint8_t* g = got.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      const Rml::Colour w = want.pixel(x, y);
      const int wa = w.alpha;
      const int expect[4] = {(w.red * wa + 127) / 255, (w.green * wa + 127) / 255, (w.blue * wa + 127) / 255, wa};
      int diff = 0;
      for (int k = 0; k < 4; ++k) diff = std::max(diff, std::abs(g[k] - expect[k]));
      worst = std::max(worst, diff);
      if (diff > 3) ++off;
    }
  }
  return {worst, off};
}

// Saves a premultiplied layer as a straight-alpha PNG under test-artifacts
// in the build folder.
void save_png(const Image& got, const char* name) {
  Rml::Image straight;
  straight.width = static_cast<int>(got.width);
  straight.height = static_cast<int>(got.height);
  straight.rgba = got.bytes;
  for (size_t i = 0; i + 3 < straight.rgba.size(); i += 4) {
    const int a = straight.rgba[i + 3];
    for (size_t k = 0; k < 3; ++k) {
      straight.rgba[i + k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, straight.rgba[i + k] * 255 / a));
    }
  }
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(Rml::write_png(straight, artefact.string())) << artefact;
}

Rml::DrawCommand quad(float x0, float y0, float x1, float y1, Rml::Colour colour) {
  Rml::DrawCommand c;
  c.vertices = {{x0, y0, colour, 0, 0}, {x1, y0, colour, 0, 0}, {x1, y1, colour, 0, 0}, {x0, y1, colour, 0, 0}};
  c.indices = {0, 1, 2, 0, 2, 3};
  return c;
}

// Opaque stripes, blurred in two regions (one cut by its scissor, one
// reaching past the layer's edge), then a box drawn over the blur: the
// layer follows the reference blur, and the stripes outside stay sharp.
TEST_F(RmlRender, BackdropBlurMatchesTheReferenceRaster) {
  constexpr int kWidth = 96, kHeight = 64;
  Rml::DrawList list;
  for (int x = 0; x < kWidth; x += 4) {
    list.commands.push_back(quad(static_cast<float>(x), 0, static_cast<float>(x + 2), kHeight, {255, 40, 0, 255}));
    list.commands.push_back(
        quad(static_cast<float>(x + 2), 0, static_cast<float>(x + 4), kHeight, {0, 80, 255, 255}));
  }
  Rml::DrawCommand blur;
  blur.kind = Rml::DrawCommand::Kind::backdrop_blur;
  blur.blur_radius = 6;
  blur.rect_x = 8.5f;
  blur.rect_y = 4;
  blur.rect_width = 40;
  blur.rect_height = 30;
  blur.scissor = {true, 0, 0, 40, 64};
  list.commands.push_back(blur);
  blur.rect_x = 70;
  blur.rect_y = 40;
  blur.rect_width = 100;
  blur.rect_height = 100;
  blur.scissor = {};
  list.commands.push_back(blur);
  list.commands.push_back(quad(20, 10, 28, 18, {255, 255, 255, 200}));
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);

  const Image got = draw_layer(list, kWidth, kHeight);
  const auto [worst, off] = compare(got, want);
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  // Blurred stripes mix; beyond the scissor and outside the rectangles
  // they stay as drawn.
  EXPECT_GT(got.at(30, 25)[0], 60);
  EXPECT_GT(got.at(30, 25)[2], 60);
  EXPECT_EQ(got.at(44, 25)[0], 255);
  EXPECT_EQ(got.at(28, 50)[0], 255);
  EXPECT_GT(got.at(24, 14)[1], 190);  // the box drawn over the blur
}

// Nested groups, a blur inside a group (it reads the group's layer only),
// an end with no start and a start never ended: the layer follows the
// reference raster.
TEST_F(RmlRender, GroupLayersMatchTheReferenceRaster) {
  constexpr int kWidth = 64, kHeight = 48;
  using Kind = Rml::DrawCommand::Kind;
  const auto op = [](Kind kind, float opacity = 1) {
    Rml::DrawCommand c;
    c.kind = kind;
    c.opacity = opacity;
    return c;
  };
  Rml::DrawList list;
  list.commands.push_back(op(Kind::end_layer, 0));
  list.commands.push_back(quad(0, 0, 64, 48, {200, 200, 40, 255}));
  list.commands.push_back(op(Kind::begin_layer));
  list.commands.push_back(quad(4, 4, 30, 30, {255, 0, 0, 255}));
  list.commands.push_back(op(Kind::begin_layer));
  list.commands.push_back(quad(10, 10, 40, 40, {0, 0, 255, 200}));
  Rml::DrawCommand blur = op(Kind::backdrop_blur);
  blur.blur_radius = 6;
  blur.rect_x = 20;
  blur.rect_y = 20;
  blur.rect_width = 24;
  blur.rect_height = 24;
  list.commands.push_back(blur);
  list.commands.push_back(op(Kind::end_layer, 0.5f));
  list.commands.push_back(op(Kind::end_layer, 0.75f));
  list.commands.push_back(op(Kind::begin_layer));
  list.commands.push_back(quad(50, 2, 60, 12, {0, 255, 0, 255}));
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);

  const Image got = draw_layer(list, kWidth, kHeight);
  const auto [worst, off] = compare(got, want);
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  EXPECT_EQ(got.at(55, 7)[1], 255);  // the group never ended is drawn
}

// A document's `filter` (a blur and a fade of the element's own layer)
// and a rounded clip mask draw on the GPU as in the reference raster, and
// the layer stays an overlay.
TEST_F(RmlRender, FilterAndClipMaskMatchTheReferenceRaster) {
  constexpr int kWidth = 100, kHeight = 40;
  Rml::Context context("filter", kWidth, kHeight);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; } div { position: absolute; top: 10px; width: 20px; height: 20px; }"
      "#soft { left: 10px; background-color: #ff0000; filter: blur(6px); }"
      "#faded { left: 50px; background-color: #0000ff; filter: opacity(50%) blur(2px); }"
      "#round { left: 74px; top: 4px; width: 24px; height: 32px; overflow: hidden; border-radius: 10px; }"
      "#fill { position: static; display: block; width: 40px; height: 40px; background-color: #ffff00; }"
      "</style></head><body><div id=\"soft\"/><div id=\"faded\"/>"
      "<div id=\"round\"><div id=\"fill\"/></div></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);
  bool overlay = false;
  const Image got = draw_layer(list, kWidth, kHeight, &overlay, rmlui::Viewport{0, 0, 100, 40, 0, 1});
  EXPECT_TRUE(overlay);
  const auto [worst, off] = compare(got, want);
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  EXPECT_GT(got.at(8, 20)[3], 20);  // the blur spreads past the box
  EXPECT_EQ(got.at(75, 5)[3], 0);   // the rounded clip's corner
  EXPECT_EQ(got.at(86, 20)[3], 255);
}

// Conic gradients are worked out at each pixel on the GPU as on the
// reference raster: hard stops, a start angle, a smooth one faded and
// turned by its transform, one inside a rounded box, and one of more stops
// than one draw holds (drawn in runs that share their ends).
TEST_F(RmlRender, ConicGradientsMatchTheReferenceRaster) {
  constexpr int kWidth = 200, kHeight = 48;
  std::string many = "conic-gradient(";
  for (int k = 0; k < 24; ++k) {
    const char* colour = k % 3 == 0 ? "#ff0000" : k % 3 == 1 ? "#00ff00" : "#0000ff";
    many += (k > 0 ? ", " : "") + std::string(colour) + " " + std::to_string(k * 15) + "deg, " + colour + " " +
            std::to_string(k * 15 + 10) + "deg";
  }
  many += ")";
  Rml::Context context("conic", kWidth, kHeight);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "div { position: absolute; top: 4px; width: 40px; height: 40px; }"
      "#hard { left: 0; decorator: conic-gradient(from 30deg, #ff0000 0deg, #ff0000 90deg, #0000ff 90deg,"
      "  #0000ff 180deg, rgba(0, 255, 0, 50%) 180deg); }"
      "#smooth { left: 48px; opacity: 0.6; transform: rotate(30deg);"
      "  decorator: conic-gradient(#000000, #ffffff 75%, #ff00ff); }"
      "#round { left: 96px; border-radius: 12px; decorator: conic-gradient(#ffff00 25%, #00ffff 25%); }"
      "#many { left: 144px; decorator: " +
      many + "; }</style></head><body><div id=\"hard\"/><div id=\"smooth\"/><div id=\"round\"/>"
             "<div id=\"many\"/></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);
  const Image got = draw_layer(list, kWidth, kHeight);
  save_png(got, "rml_conic_gpu.png");
  const auto [worst, off] = compare(got, want);
  // No pixel centre lies on a hard stop's ray, where either side may win.
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  // Every run of the many-stop gradient drew: each of its colours shows.
  int red = 0, green = 0, blue = 0;
  for (uint32_t y = 4; y < 44; ++y) {
    for (uint32_t x = 144; x < 184; ++x) {
      const uint8_t* p = got.at(x, y);
      red += p[0] == 255 && p[3] == 255 ? 1 : 0;
      green += p[1] == 255 && p[3] == 255 ? 1 : 0;
      blue += p[2] == 255 && p[3] == 255 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 200);
  EXPECT_GT(green, 200);
  EXPECT_GT(blue, 200);
  // The last quarter's stops lie in the second run.
  EXPECT_EQ(got.at(150, 6)[3], 255);
}

// Linear and radial gradients take the same per-pixel path on the GPU as on
// the reference raster: hard stops at an angle and towards a side, a radial
// ellipse with hard rings, a smooth radial one in a rounded box, faded and
// turned, the two-colour vertical decorator, and a linear one of more
// stops than one draw holds.
TEST_F(RmlRender, LinearAndRadialGradientsMatchTheReferenceRaster) {
  constexpr int kWidth = 288, kHeight = 48;
  std::string many = "linear-gradient(90deg";
  for (int k = 0; k < 20; ++k) {
    const char* colour = k % 3 == 0 ? "#ff0000" : k % 3 == 1 ? "#00ff00" : "#0000ff";
    many += ", " + std::string(colour) + " " + std::to_string(k * 5) + "%, " + colour + " " +
            std::to_string(k * 5 + 3) + "%";
  }
  many += ")";
  Rml::Context context("gradients", kWidth, kHeight);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "div { position: absolute; top: 4px; width: 40px; height: 40px; }"
      "#angle { left: 0; decorator: linear-gradient(30deg, #ff0000 40%, #0000ff 40%, #0000ff 70%,"
      "  rgba(0, 255, 0, 50%) 70%); }"
      "#side { left: 48px; decorator: linear-gradient(to top, #ffff00 35%, #00ffff 35%); }"
      "#rings { left: 96px; width: 44px; height: 30px;"
      "  decorator: radial-gradient(#ff0000 30%, #0000ff 30%, #0000ff 65%, #00ff00 65%); }"
      "#soft { left: 144px; border-radius: 12px; opacity: 0.6; transform: rotate(30deg);"
      "  decorator: radial-gradient(#ffffff, #000000 80%, #ff00ff); }"
      "#sky { left: 192px; decorator: vertical-gradient(#ff0000 #0000ff); }"
      "#many { left: 240px; decorator: " +
      many + "; }</style></head><body><div id=\"angle\"/><div id=\"side\"/><div id=\"rings\"/>"
             "<div id=\"soft\"/><div id=\"sky\"/><div id=\"many\"/></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);
  const Image got = draw_layer(list, kWidth, kHeight);
  save_png(got, "rml_gradients_gpu.png");
  const auto [worst, off] = compare(got, want);
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  // Each run of the many-stop gradient drew its own bands.
  int red = 0, green = 0, blue = 0;
  for (uint32_t x = 240; x < 280; ++x) {
    const uint8_t* p = got.at(x, 20);
    red += p[0] == 255 && p[3] == 255 ? 1 : 0;
    green += p[1] == 255 && p[3] == 255 ? 1 : 0;
    blue += p[2] == 255 && p[3] == 255 ? 1 : 0;
  }
  EXPECT_GT(red, 4);
  EXPECT_GT(green, 4);
  EXPECT_GT(blue, 4);
  EXPECT_EQ(got.at(279, 20)[3], 255);  // the last stops lie in the second run
}

// The colour functions and drop shadows of `filter` run as passes over the
// group's layer on the GPU and give what the reference raster gives, on
// opaque and half transparent pixels, after a blur and on a group with
// children.
TEST_F(RmlRender, ColourFiltersAndDropShadowsMatchTheReferenceRaster) {
  constexpr int kWidth = 100, kHeight = 60;
  Rml::Context context("colour", kWidth, kHeight);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; } div { position: absolute; top: 4px; width: 16px; height: 16px; }"
      "#sepia { left: 2px; background-color: #3080f0; filter: sepia(80%); }"
      "#spin { left: 22px; background-color: rgba(240, 64, 32, 60%); filter: hue-rotate(90deg) saturate(2); }"
      "#soft { left: 44px; background-color: #20c040; filter: blur(3px) invert(1) contrast(1.5); }"
      "#group { left: 70px; width: 24px; height: 30px; background-color: #ffffff; filter: grayscale(1) brightness(0.7); }"
      "#child { left: 4px; top: 8px; width: 12px; height: 12px; background-color: #ff0000; }"
      "#shade { left: 4px; top: 38px; width: 14px; height: 12px; background-color: #ffcc00;"
      "  filter: drop-shadow(3px 4px rgba(0, 0, 255, 50%)); }"
      "#haze { left: 40px; top: 38px; width: 14px; height: 12px; background-color: rgba(255, 255, 255, 70%);"
      "  filter: drop-shadow(-2px 3px 5px #102030) sepia(1); }"
      "</style></head><body><div id=\"sepia\"/><div id=\"spin\"/><div id=\"soft\"/>"
      "<div id=\"group\"><div id=\"child\"/></div><div id=\"shade\"/><div id=\"haze\"/></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);
  bool overlay = false;
  const Image got = draw_layer(list, kWidth, kHeight, &overlay, rmlui::Viewport{0, 0, 100, 60, 0, 1});
  EXPECT_TRUE(overlay);
  const auto [worst, off] = compare(got, want);
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  EXPECT_NEAR(got.at(19, 52)[3], 128, 2);  // the hard shadow's corner
  EXPECT_GT(got.at(38, 52)[3], 10);        // the soft one spreads left
  const uint8_t* child = got.at(80, 16);  // red turned grey, then darkened
  EXPECT_EQ(child[0], child[1]);
  EXPECT_NEAR(child[0], 38, 2);
  EXPECT_EQ(got.at(10, 30)[3], 0);  // nothing drawn outside the boxes
}

// With a backdrop effect and a game image the layer first draws the image
// into the letterbox, opaque, and is a complete picture; without the effect
// the same list stays an overlay and the image is not drawn.
TEST_F(RmlRender, BackdropDrawsTheGameImageUnderTheLayer) {
  constexpr int kWidth = 64, kHeight = 40;
  Image game{8, 4, {}};
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      const uint8_t pixel[4] = {static_cast<uint8_t>(x < 4 ? 250 : 10), 20, static_cast<uint8_t>(x < 4 ? 10 : 240), 0};
      game.bytes.insert(game.bytes.end(), pixel, pixel + 4);  // alpha 0: the image still shows opaque
    }
  }
  const gpu::RenderTarget target = upload_target(game);
  const rmlui::Viewport letterbox{0, 4, 64, 32, 0, 1};
  Rml::DrawList list;
  list.commands.push_back(quad(40, 0, 48, 8, {0, 255, 0, 255}));
  rmlui::WebGPURenderInterface renderer;
  rmlui::Layer overlay = render_in_frame(renderer, list, kWidth, kHeight, letterbox, target.ref());
  ASSERT_NE(overlay.bind_group, nullptr);
  EXPECT_TRUE(overlay.overlay);
  wgpuBindGroupRelease(overlay.bind_group);
  EXPECT_EQ(read_layer(renderer.layer_texture(), kWidth, kHeight).at(10, 20)[3], 0);

  Rml::DrawCommand blur;
  blur.kind = Rml::DrawCommand::Kind::backdrop_blur;
  blur.blur_radius = 3;
  blur.rect_x = 28;
  blur.rect_y = 10;
  blur.rect_width = 8;
  blur.rect_height = 20;
  list.commands.insert(list.commands.begin(), blur);
  rmlui::Layer complete = render_in_frame(renderer, list, kWidth, kHeight, letterbox, target.ref());
  ASSERT_NE(complete.bind_group, nullptr);
  EXPECT_FALSE(complete.overlay);
  wgpuBindGroupRelease(complete.bind_group);
  const Image got = read_layer(renderer.layer_texture(), kWidth, kHeight);
  // The surface format may be BGRA: compare by the red and blue pair.
  const auto redder = [&](uint32_t x, uint32_t y) { return got.at(x, y)[0] > got.at(x, y)[2]; };
  EXPECT_EQ(got.at(10, 20)[3], 255);
  EXPECT_NE(redder(10, 20), redder(54, 20));  // the image's two halves
  EXPECT_EQ(got.at(10, 2)[3], 0);             // above the letterbox
  EXPECT_EQ(got.at(44, 4)[1], 255);           // the UI over the image
  // The blur mixes the halves where it crosses them.
  EXPECT_GT(std::min(got.at(32, 20)[0], got.at(32, 20)[2]), 40);
}

// The key is the renderer's UI record; keys of another version or an
// unknown program build nothing.
TEST_F(RmlRender, PipelineKeysBuildOnlyTheirPrograms) {
  static_assert(sizeof(rmlui::PipelineConfig) == 36);
  EXPECT_EQ(rmlui::PipelineConfig{}.version, 3u);
  struct Case {
    uint32_t version, program;
    bool builds;
  };
  const Case cases[] = {{3, rmlui::kProgramDraw, true}, {3, rmlui::kProgramBlur, true},
                        {3, rmlui::kProgramColourMatrix, true}, {3, rmlui::kProgramShadow, true},
                        {3, rmlui::kProgramGradient, true},
                        {2, rmlui::kProgramDraw, false},
                        {3, 7, false}};
  for (const Case& c : cases) {
    rmlui::PipelineConfig key;
    key.version = c.version;
    key.program = c.program;
    key.color_format = WGPUTextureFormat_RGBA8Unorm;
    WGPURenderPipeline built = rmlui::build_pipeline(reinterpret_cast<const uint8_t*>(&key), {});
    EXPECT_EQ(built != nullptr, c.builds) << c.version << " " << c.program;
    if (built != nullptr) wgpuRenderPipelineRelease(built);
  }
}

// The game image under a backdrop is the one this frame drew: the layer's
// passes follow the game's in the frame's own work, so a frame cleared red
// after one cleared blue shows red.
TEST_F(RmlRender, BackdropShowsThisFramesGameImage) {
  const gpu::RenderTargetRef image = gpu::resolved_target();
  ASSERT_NE(image.view, nullptr);
  Rml::DrawList list;
  Rml::DrawCommand blur;
  blur.kind = Rml::DrawCommand::Kind::backdrop_blur;
  blur.blur_radius = 3;
  blur.rect_width = blur.rect_height = 8;
  list.commands.push_back(blur);
  rmlui::WebGPURenderInterface renderer;
  const rmlui::Viewport box{0, 0, 32, 32, 0, 1};
  const std::array<float, 4> clears[] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
  for (const std::array<float, 4>& clear : clears) {
    vx::state().clear_color = clear;
    const rmlui::Layer layer = render_in_frame(renderer, list, 32, 32, box, image);
    ASSERT_NE(layer.bind_group, nullptr);
    EXPECT_FALSE(layer.overlay);
    wgpuBindGroupRelease(layer.bind_group);
    const uint8_t* pixel = read_layer(renderer.layer_texture(), 32, 32).at(20, 20);
    EXPECT_EQ(pixel[0] > pixel[2], clear[0] > clear[2]) << int{pixel[0]} << " " << int{pixel[2]};
  }
}

// A back end that starts but whose context cannot be made.
class NoContextBackend final : public rmlui::Backend {
 public:
  rmlui::Layer render_layer(uint32_t, uint32_t, const rmlui::Viewport&) override { return {}; }
  void process_event(const void*) override {}
  void resize(const VesperWindowSize&) override {}
  bool create_context() override { return false; }
};

TEST_F(RmlRender, BackendOrContextThatFailsToStartIsFatal) {
  const VesperWindowSize size{640, 480, 640, 480, 640, 480, 1.0f};
  rmlui::set_backend_factory([](const VesperWindowSize&) -> std::unique_ptr<rmlui::Backend> { return nullptr; });
  EXPECT_DEATH(rmlui::initialize(size), "Failed to initialize RmlUI Backend!");
  rmlui::set_backend_factory(
      [](const VesperWindowSize&) -> std::unique_ptr<rmlui::Backend> { return std::make_unique<NoContextBackend>(); });
  EXPECT_DEATH(rmlui::initialize(size), "Failed to initialize RmlUI Context!");
  rmlui::set_backend_factory(nullptr);
  EXPECT_FALSE(rmlui::is_active());
}

TEST_F(RmlRender, NothingToDrawGivesNoLayer) {
  rmlui::WebGPURenderInterface renderer;
  Rml::DrawList list;
  EXPECT_EQ(render_in_frame(renderer, list, 64, 64).bind_group, nullptr);
  Rml::DrawCommand blur;
  blur.kind = Rml::DrawCommand::Kind::backdrop_blur;
  list.commands.push_back(blur);
  EXPECT_EQ(render_in_frame(renderer, list, 64, 64).bind_group, nullptr);
  // Outside a frame there is nothing to record into.
  list.commands.push_back(quad(0, 0, 8, 8, {255, 0, 0, 255}));
  EXPECT_EQ(renderer.render(list, 64, 64).bind_group, nullptr);
}

// Inner shadows on rounded boxes, children that leave a rounded clip's
// mask (a fixed one, and an absolute one of a clip that is not positioned,
// inside a faded group), a rounded gradient and a one-sided rounded border
// split and mask layers as the reference raster does.
TEST_F(RmlRender, RoundedInsetShadowsAndEscapingChildrenMatchTheReferenceRaster) {
  constexpr int kWidth = 160, kHeight = 60;
  Rml::Context context("escape", kWidth, kHeight);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#box { position: absolute; left: 2px; top: 2px; width: 30px; height: 30px; background-color: #ffffff;"
      "  border: 2px #00ff00; border-radius: 12px; box-shadow: inset 2px 3px 4px 3px rgba(0, 0, 0, 80%); }"
      "#round { position: absolute; left: 40px; top: 0; width: 36px; height: 36px; overflow: hidden;"
      "  border-radius: 14px; }"
      "#in { position: absolute; left: 0; top: 0; width: 60px; height: 60px; background-color: #00ff00; }"
      "#out { position: fixed; left: 40px; top: 30px; width: 30px; height: 20px; background-color: #ff0000; }"
      "#frame { position: absolute; left: 80px; top: 0; width: 40px; height: 60px; }"
      "#clipper { display: block; width: 30px; height: 30px; overflow: hidden; border-radius: 12px; }"
      "#half { display: block; opacity: 0.5; }"
      "#abs { position: absolute; left: 0; top: 10px; width: 40px; height: 40px; background-color: #0000ff; }"
      "#pill { position: absolute; left: 124px; top: 2px; width: 30px; height: 50px; border-radius: 12px;"
      "  border-left-width: 5px; border-left-color: #ff8a3d; background-color: #000000;"
      "  decorator: vertical-gradient(#ffffff #203040); }"
      "</style></head><body><div id=\"box\"/><div id=\"pill\"/>"
      "<div id=\"round\"><div id=\"in\"/><div id=\"out\"/></div>"
      "<div id=\"frame\"><div id=\"clipper\"><div id=\"half\"><div id=\"abs\"/></div></div></div>"
      "</body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image want = Rml::rasterize(list, kWidth, kHeight);
  const Image got = draw_layer(list, kWidth, kHeight, nullptr, rmlui::Viewport{0, 0, kWidth, kHeight, 0, 1});
  const auto [worst, off] = compare(got, want);
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
  EXPECT_EQ(got.at(3, 3)[3], 0);     // outside the shadowed box's corner
  EXPECT_EQ(got.at(41, 1)[3], 0);    // the clip's corner
  EXPECT_EQ(got.at(41, 34)[0], 255);  // the fixed child in it
  EXPECT_EQ(got.at(81, 29)[3], 128);  // the absolute child in the unpositioned clip's corner, faded
}

// The layer is recorded into the frame: after the game's pass come the
// layer's passes, each sealed and handed over in order, the first clearing
// the layer and the others continuing it; a backdrop blur is its own six
// passes through the blur targets; every UI draw is a Draw command of the
// UI draw function; nothing is left open for the frame's end.
TEST_F(RmlRender, LayerPassesAreRecordedIntoTheFrame) {
  Rml::DrawList list;
  list.commands.push_back(quad(0, 0, 32, 32, {255, 0, 0, 255}));
  Rml::DrawCommand blur;
  blur.kind = Rml::DrawCommand::Kind::backdrop_blur;
  blur.blur_radius = 3;
  blur.rect_x = blur.rect_y = 4;
  blur.rect_width = blur.rect_height = 16;
  list.commands.push_back(blur);
  list.commands.push_back(quad(8, 8, 16, 16, {0, 0, 255, 255}));
  rmlui::WebGPURenderInterface renderer;
  ASSERT_TRUE(gfx::begin_frame());
  gfx::finish();
  const gfx::detail::FramePacket& packet = *gfx::detail::current_packet();
  const size_t game_passes = packet.passes.size();
  const auto uniforms_before = packet.uniforms.size();
  const rmlui::Layer layer = renderer.render(list, 32, 32);
  ASSERT_NE(layer.bind_group, nullptr);
  wgpuBindGroupRelease(layer.bind_group);
  EXPECT_EQ(gfx::detail::current_pass(), nullptr);
  EXPECT_GT(packet.uniforms.size(), uniforms_before);
  ASSERT_EQ(packet.passes.size(), game_passes + 8);
  ASSERT_EQ(packet.ops.size(), packet.passes.size());
  for (size_t i = game_passes; i < packet.passes.size(); ++i) {
    const gfx::detail::RenderPass& pass = packet.passes[i];
    const bool blurs = i > game_passes && i < game_passes + 7;
    EXPECT_EQ(pass.name, blurs ? "RmlUi Blur Pass" : "RmlUi Render Pass") << i;
    EXPECT_TRUE(pass.sealed) << i;
    EXPECT_EQ(packet.ops[i].pass, &pass) << i;
    EXPECT_EQ(pass.attachment_count, 1u);
    EXPECT_EQ(pass.attachments[0].size.width, 32u);
    // Each pass starts with the whole target as viewport and scissor.
    ASSERT_GE(pass.commands.size(), 2u);
    ASSERT_EQ(pass.commands[0].type, gfx::detail::CommandType::set_viewport);
    std::array<float, 6> viewport{};
    std::memcpy(viewport.data(), pass.commands[0].payload.data(), sizeof viewport);
    EXPECT_EQ(viewport, (std::array<float, 6>{0, 0, 32, 32, 0, 1})) << i;
    EXPECT_EQ(pass.commands[1].type, gfx::detail::CommandType::set_scissor);
    // The layer is cleared once; the blur targets are cleared by each
    // pass that writes them, the last blur pass writes back into the layer.
    const bool into_layer = !blurs || i == game_passes + 6;
    EXPECT_EQ(pass.attachments[0].clear, i == game_passes || !into_layer) << i;
    int ui_draws = 0;
    for (const gfx::detail::PassCommand& command : pass.commands) {
      if (command.type != gfx::detail::CommandType::draw) continue;
      const auto* draw = reinterpret_cast<const gfx::detail::DrawPayload*>(command.payload.data());
      EXPECT_EQ(draw->function, &rmlui::draw_ui_batch);
      ++ui_draws;
    }
    EXPECT_EQ(ui_draws, 1) << i;
  }
  const WGPUTextureView layer_view = static_cast<WGPUTextureView>(packet.passes[game_passes].attachments[0].view);
  EXPECT_EQ(static_cast<WGPUTextureView>(packet.passes.back().attachments[0].view), layer_view);
  EXPECT_EQ(static_cast<WGPUTextureView>(packet.passes[game_passes + 6].attachments[0].view), layer_view);
  gfx::end_frame(submit);
  gfx::wait_idle();
  const Image got = read_layer(renderer.layer_texture(), 32, 32);
  EXPECT_EQ(got.at(12, 12)[2], 255);  // the box drawn after the blur
  EXPECT_EQ(got.at(28, 28)[0], 255);  // outside the blur
}

// An overlay whose list did not change since it was drawn is shown as the
// layer holds it: the frame records no pass for it. A changed list, or the
// same list at another size, is drawn again.
TEST_F(RmlRender, AnUnchangedOverlayIsShownWithoutBeingDrawnAgain) {
  Rml::DrawList red, blue;
  red.commands.push_back(quad(0, 0, 16, 16, {255, 0, 0, 255}));
  blue.commands.push_back(quad(0, 0, 16, 16, {0, 0, 255, 255}));
  rmlui::WebGPURenderInterface renderer;
  // The UI passes one frame of `list` at `size` records, and the layer's
  // pixel at (4, 4) after it.
  struct Drawn {
    size_t passes;
    std::array<uint8_t, 4> pixel;
  };
  auto frame = [&](const Rml::DrawList& list, uint32_t size) {
    EXPECT_TRUE(gfx::begin_frame());
    gfx::finish();
    const size_t before = gfx::detail::current_packet()->passes.size();
    const rmlui::Layer layer = renderer.render(list, size, size);
    const size_t passes = gfx::detail::current_packet()->passes.size() - before;
    EXPECT_NE(layer.bind_group, nullptr);
    EXPECT_TRUE(layer.overlay);
    if (layer.bind_group != nullptr) wgpuBindGroupRelease(layer.bind_group);
    gfx::end_frame(submit);
    gfx::wait_idle();
    const uint8_t* p = read_layer(renderer.layer_texture(), size, size).at(4, 4);
    return Drawn{passes, {p[0], p[1], p[2], p[3]}};
  };
  const std::array<uint8_t, 4> kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
  const Drawn first = frame(red, 32);
  EXPECT_EQ(first.passes, 1u);
  EXPECT_EQ(first.pixel, kRed);
  const Drawn again = frame(red, 32);
  EXPECT_EQ(again.passes, 0u) << "the same overlay was drawn again";
  EXPECT_EQ(again.pixel, kRed);
  const Drawn changed = frame(blue, 32);
  EXPECT_EQ(changed.passes, 1u);
  EXPECT_EQ(changed.pixel, kBlue);
  const Drawn resized = frame(blue, 24);
  EXPECT_EQ(resized.passes, 1u) << "a layer of another size";
  EXPECT_EQ(resized.pixel, kBlue);
}

}  // namespace
}  // namespace vesper::test
