// Pictures, text boxes and windows: their layout blocks, texture slots,
// coordinates, mixing, TEV stages, resizing and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DFakeFont.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/Q2D/Q2DWindow.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/support/QSUInputStream.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "support/layout_writer.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace {

// A texture object on the kit heap showing the image.
QUTTexture* newTexture(const void* image, std::uint8_t slot) {
  auto* t = new (4) QUTTexture();
  t->storeImage(image, slot);
  return t;
}

void deleteTexture(QUTTexture* t) {
  t->releaseOwned();
  QKRDelete(t);
}

using q2d_test::DecodedVX;
using test_support::LayoutWriter;

bool load(Q2DScreen& screen, const std::vector<std::uint8_t>& file, std::uint32_t flags = 0) {
  QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  return screen.setResource(&stream, flags, nullptr);
}

const std::vector<std::uint8_t> kImage64 = test_support::timg(6, 64, 64, 0xFF0000FF);

TEST(Q2DPicture, TextureCoordinatesFollowBindingAndMirror) {
  struct Row {
    std::uint8_t binding, mirror;
    bool rotate;
    std::int16_t tl[2], br[2];
  } rows[] = {
      {15, 0, false, {0, 0}, {256, 256}},
      {8 + 2, 0, false, {0, 0}, {400, 200}},  // k = 100/64 and 50/64
      {0, 0, false, {-72, 28}, {328, 228}},    // centred: 0.5 -+ k/2
      {15, 2, false, {256, 0}, {0, 256}},       // mirrored s
      {15, 0, true, {0, 256}, {256, 0}},
  };
  QUTTexture texture;
  texture.storeImage(kImage64.data(), 0);
  for (const Row& r : rows) {
    Q2DPicture pic(1, Q2DBox{0, 0, 100, 50});
    pic.setTextureLayout(&texture, r.binding, r.mirror, r.rotate);
    const std::int16_t* c = pic.getTexCoords();
    EXPECT_EQ(c[0], r.tl[0]) << int(r.binding);
    EXPECT_EQ(c[1], r.tl[1]) << int(r.binding);
    EXPECT_EQ(c[6], r.br[0]) << int(r.binding);
    EXPECT_EQ(c[7], r.br[1]) << int(r.binding);
  }
  EXPECT_EQ(Q2DToFixed(128.0f, 8), 0x7FFF);
  EXPECT_EQ(Q2DToFixed(-200.0f, 8), -0x8000);
  EXPECT_EQ(Q2DToFixed(1.0f, 15), 0);
  EXPECT_EQ(Q2DToFixed(-0.5f, 8), -128);
}

TEST(Q2DPicture, SlotsRatiosAndPaletteSlots) {
  const std::vector<std::uint8_t> a = test_support::timg(6, 16, 8, 1);
  const std::vector<std::uint8_t> b = test_support::timg(6, 16, 8, 2);
  Q2DPicture pic(a.data());
  // The first texture sizes the pane.
  EXPECT_FLOAT_EQ(pic.getWidth(), 16.0f);
  ASSERT_TRUE(pic.appendTexture(b.data(), 3.0f));
  // Ratios 1 and 3: factor 1 = trunc(0.75 * 255) = 191, in the constant's alpha.
  EXPECT_EQ(pic.getColorMixConstant() & 0xFF, 191u);
  ASSERT_TRUE(pic.insertTexture(a.data(), nullptr, 1, 1.0f));
  EXPECT_EQ(pic.getTexture(2)->getHeader(), b.data());
  EXPECT_EQ(pic.getOwnership(), 0x07);
  ASSERT_TRUE(pic.appendTexture(a.data()));
  EXPECT_FALSE(pic.appendTexture(a.data()));  // a fifth
  EXPECT_TRUE(pic.removeTexture(std::uint8_t{0}));
  EXPECT_EQ(pic.getTextureCount(), 3);
  EXPECT_EQ(pic.replaceTexture(a.data(), 3), nullptr);  // index == count appends
  EXPECT_EQ(pic.getTextureCount(), 4);
  EXPECT_EQ(pic.replaceTexture(b.data(), 0), a.data());
  Q2DPicture single(a.data());
  EXPECT_FALSE(single.removeTexture(std::uint8_t{0}));
  std::vector<std::uint8_t> big(16, 0);
  big[10] = 0x02;  // 512 entries
  EXPECT_EQ(Q2DPaletteSlotFor(big.data(), 1), 0x11);
  EXPECT_EQ(Q2DPaletteSlotFor(a.data(), 1), 1);
}

TEST(Q2DPicture, FreePaletteSlots) {
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 0; i < 4; ++i) {
    std::vector<std::uint8_t> h(64, 0);
    h[0] = 9, h[3] = 8, h[5] = 4, h[8] = 1, h[11] = 16, h[15] = 32, h[31] = 48;
    images.push_back(h);
  }
  struct Row {
    std::vector<std::uint8_t> slots;
    std::uint8_t free;
  } rows[] = {{{0, 2}, 1}, {{0, 1, 2, 3}, 0}, {{1}, 0}};
  for (const Row& r : rows) {
    Q2DPicture pic;
    std::vector<QUTTexture*> owned;
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
      owned.push_back(newTexture(images[i].data(), r.slots[i]));
      ASSERT_TRUE(pic.appendTexture(owned.back()));
    }
    EXPECT_EQ(pic.findFreePaletteSlot(7), r.free);
    // A palette given with a replacing image moves to the slot the other
    // textures leave free.
    if (r.slots.size() == 2) {
      QUTPalette palette;
      palette.storeTLUT(3, 0, 0, 16, images[3].data() + 32);
      ASSERT_EQ(pic.replaceTexture(images[3].data(), 1, &palette), images[1].data());
      EXPECT_EQ(pic.getTexture(1)->getPaletteSlot(), 1);
      EXPECT_EQ(palette.getSlot(), 1);
    }
    while (pic.getTextureCount() > 1) pic.removeTexture();
    for (QUTTexture* t : owned) deleteTexture(t);
  }
}

TEST(Q2DPicture, StagesAndKonstSelectionsInTheDecodedState) {
  const std::vector<std::uint8_t> a = test_support::timg(6, 8, 8, 1);
  struct Row {
    int textures;
    bool blackWhite, corner;
    std::uint8_t stages;
  } rows[] = {{1, false, false, 1}, {3, false, false, 3}, {2, true, false, 3}, {2, true, true, 4}};
  for (const Row& r : rows) {
    DecodedVX vx;
    Q2DPicture pic(a.data());
    for (int i = 1; i < r.textures; ++i) pic.appendTexture(a.data());
    if (r.blackWhite) pic.setBlackColor(0x202020FF);
    if (r.corner) pic.setCornerColors(0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    ASSERT_TRUE(vx.run([&] { pic.setupTev(); }));
    EXPECT_EQ(vx.state().num_tev_stages, r.stages) << r.textures;
    if (r.textures == 3) {
      EXPECT_EQ(vx.state().tev_stages[1].kcolor_sel, 28u);
      EXPECT_EQ(vx.state().tev_stages[2].kcolor_sel, 24u);
      EXPECT_EQ(vx.state().tev_stages[1].kalpha_sel, 30u);
      EXPECT_EQ(vx.state().tev_stages[2].kalpha_sel, 26u);
    }
  }
}

TEST(Q2DPicture, Pic1FieldCountsAndDrawAtResets) {
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF).pic1({.tag = "pict", .width = 20, .height = 20}, {.count = 3}).ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  auto* pic = static_cast<Q2DPicture*>(screen.findByTag(Q2DTag("pict")));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->getTypeId(), 18u);
  EXPECT_EQ(pic->getBlackColor(), 0u);
  EXPECT_EQ(pic->getWhiteColor(), 0xFFFFFFFFu);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pic->getCornerColor(i), 0xFFFFFFFFu);
  EXPECT_EQ(pic->getTextureCount(), 0);  // the image reference resolves to nothing

  DecodedVX vx;
  const std::vector<std::uint8_t> a = test_support::timg(6, 8, 8, 1);
  Q2DPicture direct(a.data());
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    direct.drawAt(5, 5, 8, 8, false, false, false);
  }));
  EXPECT_EQ(vx.draws().size(), 1u);
  EXPECT_EQ(vx.state().num_tex_gens, 0);
  EXPECT_EQ(vx.state().num_tev_stages, 1);
}

// The x of the first vertex of the last draw (positions are three f32 in
// the order the stream sent them).
float firstVertexX(const DecodedVX& vx) {
  const auto draws = vx.draws();
  const auto& v = vx.renderer().vertices();
  const std::uint32_t at = vesper::vx::cmd::range_offset(draws.back().vertex_range);
  std::uint32_t bits = 0;
  std::memcpy(&bits, v.data() + at, 4);
  float x;
  std::memcpy(&x, &bits, 4);
  if (std::fabs(x) > 1e6f || (x != 0.0f && std::fabs(x) < 1e-6f)) {
    bits = __builtin_bswap32(bits);
    std::memcpy(&x, &bits, 4);
  }
  return x;
}

// At 608/810 a picture over the whole layout width with a narrow repeating
// texture is drawn under a pushed mapping with its quad moved out to the
// window's edges; the mapping ends after the quad. A narrower picture
// changes nothing.
TEST(Q2DPicture, FullWidthPicturePushesAndEndsOneMapping) {
  qstl::widescreen::testing::set_scale(810.0f / 608.0f);
  const std::vector<std::uint8_t> a = test_support::timg(6, 16, 16, 1, 1);
  struct Row {
    float width;
    bool widened;
  } rows[] = {{608, true}, {300, false}};
  for (const Row& r : rows) {
    DecodedVX vx;
    Q2DScreen screen;
    screen.place(Q2DBox{0, 0, 608, 448});
    screen.setAlpha(0);  // no screen quad: the picture is the only draw
    auto* pic = new (4) Q2DPicture(a.data());
    screen.appendChild(pic);
    pic->place(Q2DBox{0, 0, r.width, 448});
    pic->setInheritAlpha(false, false);
    pic->setAlpha(255);
    Q2DOrthoGraph graph(0, 0, 608, 448, -1, 1);
    ASSERT_TRUE(vx.run([&] {
      graph.setPort();
      screen.draw(0, 0, &graph);
    }));
    EXPECT_FALSE(qstl::widescreen::widening()) << r.width;  // the mapping ended
    ASSERT_EQ(vx.draws().size(), 1u) << r.width;
    const float x = firstVertexX(vx);
    if (r.widened) {
      EXPECT_LT(x, -1.0f) << r.width;  // reaches left of the layout
    } else {
      EXPECT_FLOAT_EQ(x, 0.0f) << r.width;
    }
  }
  qstl::widescreen::testing::set_scale(1.0f);
}

TEST(Q2DTextBox, BufferSizesAndFieldCounts) {
  Q2DTextBox whole(1, Q2DBox{0, 0, 10, 10}, nullptr, "abc", 0xFFFF, 2, 2);
  EXPECT_EQ(whole.getTextBufferSize(), 4);
  EXPECT_STREQ(whole.getText(), "abc");
  Q2DTextBox cut(1, Q2DBox{0, 0, 10, 10}, nullptr, "abc", 2, 2, 2);
  EXPECT_EQ(cut.getTextBufferSize(), 2);
  EXPECT_STREQ(cut.getText(), "a");
  EXPECT_EQ(cut.setText("hello"), 5u);

  struct Row {
    std::uint8_t count;
    std::uint32_t black, white;
    bool connected;
  } rows[] = {{10, 0, 0xFFFFFFFF, false}, {11, 0, 0xFFFFFFFF, true}, {12, 0x11111111, 0xFFFFFFFF, true},
              {13, 0x11111111, 0x22222222, true}};
  for (const Row& r : rows) {
    LayoutWriter w;
    w.info(640, 480, 0xFFFFFFFF).win1({.tag = "win_", .width = 100, .height = 100}, test_support::Win1Fields{}).begin();
    w.tbx1({.tag = "text", .width = 50, .height = 20},
           {.count = r.count, .text = "hi", .connect = 1, .black = 0x11111111, .white = 0x22222222});
    w.end().ext();
    Q2DScreen screen;
    ASSERT_TRUE(load(screen, w.finish())) << int(r.count);
    auto* box = static_cast<Q2DTextBox*>(screen.findByTag(Q2DTag("text")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTypeId(), 19u);
    EXPECT_STREQ(box->getText(), "hi");
    EXPECT_EQ(box->getBlackColor(), r.black) << int(r.count);
    EXPECT_EQ(box->getWhiteColor(), r.white) << int(r.count);
    EXPECT_EQ(box->getConnectParent(), r.connected) << int(r.count);
  }
}

TEST(Q2DTextBox, LongTextCountIsRefused) {
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF).tbx1({.tag = "text"}, {.text = "short", .length_override = 0x8000}).ext();
  Q2DScreen screen;
  EXPECT_FALSE(load(screen, w.finish()));
}

TEST(Q2DTextBox, DrawsThroughThePrinterAtTheBox) {
  DecodedVX vx;
  q2d_test::FakeFont font;
  Q2DPane root(nullptr, true, 1, Q2DBox{0, 0, 640, 480});
  auto* box = new (4) Q2DTextBox(2, Q2DBox{10, 20, 74, 60}, nullptr, "ABCD", 0xFFFF, 2, 2);
  root.appendChild(box);
  box->setFont(&font);
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    root.draw(0, 0, &graph, false, true);
  }));
  // The glyph size is the box's font size (0 here, no font at setup).
  ASSERT_EQ(font.mGlyphs.size(), 4u);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].y, font.mGlyphs[3].y);
  // The text box does not own a font handed to it.
  QKRDelete(box);
}

TEST(Q2DWindow, MirrorFlagsMinimumSizeAndLoads) {
  EXPECT_EQ(Q2DWindow::mirrorForCorner(0), 0x27);
  EXPECT_EQ(Q2DWindow::mirrorForCorner(1), 0x8D);
  EXPECT_EQ(Q2DWindow::mirrorForCorner(2), 0x72);
  EXPECT_EQ(Q2DWindow::mirrorForCorner(3), 0xD8);
  EXPECT_EQ(Q2DWindow::mirrorForCorner(9), 0x27);
  const std::vector<std::uint8_t> corner = test_support::timg(6, 8, 8, 0x808080FF);
  Q2DWindow window(1, Q2DBox{0, 0, 16, 16}, corner.data(), 0, nullptr);
  EXPECT_EQ(window.getMirror(), 0x27);
  EXPECT_EQ(window.getMinWidth(), 16);
  EXPECT_EQ(window.getMinHeight(), 16);
  EXPECT_EQ(window.getChangeFlags(), 0);  // one object: only the first corner loads
  DecodedVX vx;
  Q2DPane root(nullptr, true, 1, Q2DBox{0, 0, 640, 480});
  root.appendChild(&window);
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    root.draw(0, 0, &graph, false, true);
  }));
  // A box exactly the minimum size: the content quad, four corners and
  // four zero-length edges (the renderer may merge them).
  EXPECT_EQ(vx.draws().size() + vx.renderer().merged_draws(), 9u);
  root.removeChild(&window);
}

TEST(Q2DWindow, ContentBlendingResizeAndClipping) {
  DecodedVX vx;
  Q2DScreen screen;
  const std::vector<std::uint8_t> frame = test_support::timg(6, 8, 8, 0x808080FF);
  auto* window = new (4) Q2DWindow(Q2DTag("win_"), Q2DBox{0, 0, 100, 80}, frame.data(), 0, nullptr);
  screen.appendChild(window);
  EXPECT_FLOAT_EQ(window->getContentRect().x0, 8.0f);
  EXPECT_FLOAT_EQ(window->getContentRect().x1, 92.0f);
  window->setContentColors(0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  LayoutWriter w;
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    screen.draw(0, 0, &graph);
  }));
  // The screen quad first (opaque), then the content area: alpha 254 blends.
  EXPECT_EQ(vx.state().blend_mode, 1u);

  auto* box = new (4) Q2DTextBox(Q2DTag("text"), Q2DBox{5, 5, 45, 25}, nullptr, "x", 0xFFFF, 2, 2);
  window->appendChild(box);
  ASSERT_TRUE(box->setConnectParent(true));
  window->resize(110, 85);
  EXPECT_FLOAT_EQ(window->getContentRect().x1, 102.0f);
  EXPECT_FLOAT_EQ(window->getContentRect().y1, 77.0f);
  EXPECT_FLOAT_EQ(box->getWidth(), 50.0f);
  EXPECT_FLOAT_EQ(box->getHeight(), 25.0f);
  // Resizing the connected text box resizes the window too.
  box->resize(60, 25);
  EXPECT_FLOAT_EQ(window->getWidth(), 120.0f);
  EXPECT_FLOAT_EQ(box->getWidth(), 60.0f);
  // Under a plain pane the flag cannot be set.
  Q2DPane plain(nullptr, true, 5, Q2DBox{0, 0, 10, 10});
  auto* loose = new (4) Q2DTextBox(6, Q2DBox{0, 0, 5, 5}, nullptr, "y", 0xFFFF, 2, 2);
  plain.appendChild(loose);
  EXPECT_FALSE(loose->setConnectParent(true));

  // A window too small for its frame still clips its children to the
  // content area.
  auto* small = new (4) Q2DWindow(2, Q2DBox{0, 0, 10, 10}, frame.data(), 0, nullptr);
  screen.appendChild(small);
  auto* child = new (4) Q2DPane(small, true, 3, Q2DBox{0, 0, 10, 10});
  (void)child;
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    small->Q2DPane::draw(0, 0, &graph, true, true);
  }));
  EXPECT_FLOAT_EQ(small->getClipRect().x0, 8.0f);
}

}  // namespace

namespace {

TEST(Q2DPicture, DrawRegionMapsTheSourceBoxWithoutAMatrix) {
  DecodedVX vx;
  const std::vector<std::uint8_t> a = test_support::timg(6, 8, 8, 1);
  Q2DPicture pic(a.data());
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  Mtx shifted;
  vesper::mtx::trans(shifted, 7, 0, 0);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    vesper::vx::load_pos_mtx_imm(shifted, 0);
    pic.drawRegion(10.5f, 20, 16, 16, 0, 0);
  }));
  ASSERT_EQ(vx.draws().size(), 1u);
  // The caller's matrix stays; the destination x is cut to an integer.
  EXPECT_FLOAT_EQ(vx.state().pos_nrm_mtx[0].pos[3], 7.0f);
  EXPECT_FLOAT_EQ(firstVertexX(vx), 10.0f);
  EXPECT_EQ(vx.state().num_tex_gens, 0);
}

}  // namespace

namespace {

// An 8x4 C8 image with 16 RGB565 palette entries of `colour`: header, the
// palette at 32, the texels at 64.
std::vector<std::uint8_t> indexedImage(std::uint16_t colour) {
  std::vector<std::uint8_t> image(96, 0);
  image[0] = 9;                   // C8
  image[3] = 8;                   // width
  image[5] = 4;                   // height
  image[8] = 1;                   // a palette
  image[9] = 1;                   // RGB565 entries
  image[11] = 16;                 // entry count
  image[15] = 32;                 // palette offset
  image[31] = 64;                 // image offset
  for (int i = 0; i < 16; ++i) {
    image[32 + 2 * i] = static_cast<std::uint8_t>(colour >> 8);
    image[33 + 2 * i] = static_cast<std::uint8_t>(colour);
  }
  return image;
}

class Q2DPictureHeaps : public kit_test::KitHeapTest {};

// A picture kept after a heap that was current when it took a
// colour-indexed image (a picture book's entry heap while its list
// scrolls): the palette its texture makes goes in the picture's own heap,
// and the next indexed image reuses it once the other heap is gone (with
// the palette in that heap, a write into freed kit memory).
TEST_F(Q2DPictureHeaps, APaletteMadeForAnIndexedImageLivesInThePicturesHeap) {
  QKRHeap::makeCurrent(heap_);
  auto* picture = new (4) Q2DPicture(kImage64.data());
  ASSERT_NE(picture->getTexture(0), nullptr);
  ASSERT_EQ(picture->getTexture(0)->getOwnPalette(), nullptr) << "a direct-colour image needs none";
  QKRExpHeap* entry = QKRExpHeap::create(0x10000, heap_, false);
  ASSERT_NE(entry, nullptr);
  QKRHeap::makeCurrent(entry);
  const std::vector<std::uint8_t> first = indexedImage(0xF800), second = indexedImage(0x07E0);
  EXPECT_EQ(picture->replaceTexture(first.data(), 0), kImage64.data());
  const QUTPalette* palette = picture->getTexture(0)->getPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(QKRHeap::findFromRoot(palette), heap_);
  QKRHeap::makeCurrent(heap_);
  entry->destroy();
  EXPECT_EQ(picture->replaceTexture(second.data(), 0), first.data());
  EXPECT_EQ(picture->getTexture(0)->getPalette(), palette);
  EXPECT_EQ(palette->getData(), second.data() + 32);
  EXPECT_EQ(palette->getCount(), 16);
  QKRDelete(picture);
}

}  // namespace
