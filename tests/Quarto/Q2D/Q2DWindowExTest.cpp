// The material window: "WIN2" blocks read with material panes, the frame
// drawn through the screen's materials, black and white in the frame
// materials' TEV stages, and its visibility and vertex-colour animations.
#include "Quarto/Q2D/Q2DWindowEx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace {

using test_support::LayoutWriter;

class Q2DWindowExTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    previous_ = QKRHeap::makeCurrent(heap_);
    test_support::RarcWriter w("layout");
    w.add("timg/rgba.bti", test_support::timg(6, 8, 8, 0x808080FF));
    w.add("timg/grey.bti", test_support::timg(1, 4, 4, 0x80));
    const std::vector<std::uint8_t> image = w.build();
    image_ = static_cast<std::uint8_t*>(std::aligned_alloc(32, (image.size() + 31) & ~std::size_t{31}));
    std::memcpy(image_, image.data(), image.size());
    archive_ = QKRArchive::mountMemory(image_, static_cast<std::uint32_t>(image.size()), heap_, 1);
    ASSERT_NE(archive_, nullptr);
  }
  void TearDown() override {
    delete screen_;
    screen_ = nullptr;
    if (archive_ != nullptr) archive_->dismount();
    std::free(image_);
    QKRHeap::makeCurrent(previous_);
    KitHeapTest::TearDown();
  }
  // Material 0 one stage on the RGBA texture, 1 two stages on it, 2 two
  // stages on the grey (intensity) texture.
  Q2DWindowEx* load(const test_support::Win2Fields& fields) {
    // A test may load more than one layout: the earlier screen goes first.
    delete screen_;
    screen_ = nullptr;
    LayoutWriter w("blo2");
    w.info(640, 480, 0xFFFFFFFF);
    w.list("TEX1", {{2, "rgba.bti"}, {2, "grey.bti"}});
    w.block(test_support::material_block({{.name = "one", .stages = 1, .textures = {0}},
                                          {.name = "two", .stages = 2, .textures = {0}},
                                          {.name = "grey", .stages = 2, .textures = {1}}}));
    w.win2({.tag = Q2DTag("win"), .width = 64, .height = 48}, fields);
    w.ext();
    file_ = w.finish();
    QSUMemoryInputStream stream(file_.data(), static_cast<std::int32_t>(file_.size()));
    screen_ = new Q2DScreen();
    EXPECT_TRUE(screen_->setResource(&stream, 0x10000, archive_));
    return dynamic_cast<Q2DWindowEx*>(screen_->findByTag(Q2DTag("win")));
  }

  std::uint8_t* image_ = nullptr;
  QKRArchive* archive_ = nullptr;
  QKRHeap* previous_ = nullptr;
  std::vector<std::uint8_t> file_;
  Q2DScreen* screen_ = nullptr;
};

TEST_F(Q2DWindowExTest, FrameMaterialsComeFromTheScreenAndSharedOnesBindOnce) {
  Q2DWindowEx* win = load({.materials = {1, 1, 2, 1}, .content = {8, 8, 48, 32}, .contents_material = 0});
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->getCornerMaterial(0), screen_->getMaterial(1));
  EXPECT_EQ(win->getCornerMaterial(2), screen_->getMaterial(2));
  EXPECT_EQ(win->getContentMaterial(), screen_->getMaterial(0));
  EXPECT_EQ(screen_->getMaterial(2)->mOwner, win);
  EXPECT_EQ(win->getMinWidth(), 16);   // top-left + top-right widths
  EXPECT_EQ(win->getMinHeight(), 12);  // top-left + bottom-left heights
  const bool fresh[4] = {true, false, true, false};
  for (std::uint32_t n = 0; n < 4; ++n) EXPECT_EQ(win->isNewFrameMaterial(n), fresh[n]) << n;
  EXPECT_NE(win->getCornerTexture(0, 0), nullptr);
  EXPECT_EQ(win->getCornerTexture(4, 0), nullptr);

  // A material with one stage: only the plain colours.
  Q2DWindowEx* single = load({.materials = {0, 0, 0, 0}, .contents_material = 0});
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->getWhiteColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(single->setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_FALSE(single->setBlackWhiteColors(0x10101010, 0xFFFFFFFF));
  EXPECT_EQ(single->getBlackColor(), 0u);
}

TEST_F(Q2DWindowExTest, BlackAndWhitePresetsPerFrameTexture) {
  Q2DWindowEx* win = load({.materials = {1, 1, 2, 1}, .contents_material = 0xFFFF});
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(win->setBlackWhiteColors(0x20202020, 0xD0D0D0D0));
  EXPECT_EQ(win->getBlackColor(), 0x20202020u);
  EXPECT_EQ(win->getWhiteColor(), 0xD0D0D0D0u);
  auto bytes = [](const Q2DMaterial* m, std::uint32_t stage) { return m->mTevBlock->getStage(stage)->mBytes; };
  // RGBA: preset 3 then 2; the grey intensity texture: preset 4 then 2.
  const std::uint8_t* rgba0 = bytes(screen_->getMaterial(1), 0);
  EXPECT_EQ(rgba0[2], 0x24);
  EXPECT_EQ(rgba0[3], 0x8F);
  EXPECT_EQ(rgba0[6], (1 << 5 | 2 << 2 | 4 >> 1));
  EXPECT_EQ(rgba0[1], 8);
  const std::uint8_t* grey0 = bytes(screen_->getMaterial(2), 0);
  EXPECT_EQ(grey0[6], (7 << 5 | 7 << 2 | 7 >> 1));
  EXPECT_EQ(grey0[7] >> 4 & 7, 2);
  const std::uint8_t* second = bytes(screen_->getMaterial(1), 1);
  EXPECT_EQ(second[2], 0xFA);
  EXPECT_EQ(second[3], 0x0F);
  EXPECT_EQ(screen_->getMaterial(1)->mTevBlock->getStageOrder(1)->mChannel, 4);
  EXPECT_EQ(screen_->getMaterial(1)->mTevBlock->getStageOrder(0)->mChannel, 0xFF);
  // Back to plain: one stage, preset 0 (1 for the intensity texture).
  ASSERT_TRUE(win->setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_EQ(screen_->getMaterial(1)->mTevBlock->getStageCount(), 1);
  EXPECT_EQ(bytes(screen_->getMaterial(1), 0)[2], 0xF8);
  EXPECT_EQ(bytes(screen_->getMaterial(2), 0)[6], (5 << 5 | 7 << 2 | 7 >> 1));
}

TEST_F(Q2DWindowExTest, AnimationsDriveVisibilityAndContentColours) {
  Q2DWindowEx* win = load({.materials = {1, 1, 1, 1}, .content = {8, 8, 48, 32}, .contents_material = 0});
  ASSERT_NE(win, nullptr);
  // The layout's content colour indices are 0: the sample animation drives
  // indices 3 and 4 only, so it is dropped.
  std::vector<std::uint8_t> vtx = test_support::sample_animation("bxa1");
  Q2DAnmBase* colours = Q2DAnmLoader::load(vtx.data(), static_cast<std::uint32_t>(vtx.size()));
  ASSERT_NE(colours, nullptr);
  win->setVertexColorAnimation(colours);
  EXPECT_EQ(win->getVertexColorAnimation(), nullptr);
  EXPECT_EQ(win->getAnimatedCorners(), 0);

  std::vector<std::uint8_t> vis = test_support::sample_animation("bva1");
  Q2DAnmBase* visibility = Q2DAnmLoader::load(vis.data(), static_cast<std::uint32_t>(vis.size()));
  ASSERT_NE(visibility, nullptr);
  screen_->setAnimation(visibility);
  visibility->setFrame(1.0f);
  screen_->animateAll();
  EXPECT_FALSE(win->isVisible());
  // Direct drawing does not test the visible flag; the tree does.
  q2d_test::DecodedVX vx;
  screen_->setAlpha(0);
  ASSERT_TRUE(vx.run([&] { screen_->draw(0, 0, nullptr); }));
  EXPECT_EQ(vx.draws().size(), 0u);
  ASSERT_TRUE(vx.run([&] { win->draw(10, 10, 64, 48); }));
  // The content area, then the eight frame pieces in one batch: the
  // corners share one material, which is applied once.
  EXPECT_EQ(vx.draws().size(), 2u);
  QKRDelete(colours);
  QKRDelete(visibility);
}

// Sizes come from the top-left and bottom-right textures only: a top-right
// texture of 4 x 4 next to a bottom-right one of 8 x 8 still draws its
// corner 8 wide, and the top edge ends where that corner begins.
TEST_F(Q2DWindowExTest, NarrowTopRightCornerTakesTheBottomRightWidth) {
  Q2DWindowEx* win = load({.materials = {1, 2, 1, 1}, .contents_material = 0xFFFF});
  ASSERT_NE(win, nullptr);
  q2d_test::DecodedVX vx;
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();  // the 2D vertex formats
    win->draw(0, 0, 64, 48);
  }));
  // Every frame vertex in drawing order: three f32, a colour, two u16.
  std::vector<std::uint8_t> bytes;
  const auto& v = vx.renderer().vertices();
  for (const auto& d : vx.draws()) {
    const std::uint32_t at = vesper::vx::cmd::range_offset(d.vertex_range);
    bytes.insert(bytes.end(), v.begin() + at, v.begin() + at + vesper::vx::cmd::range_size(d.vertex_range));
  }
  ASSERT_EQ(bytes.size(), 8u * 4u * 20u);
  auto read = [&](std::size_t at, bool swap) {
    std::uint32_t bits;
    std::memcpy(&bits, bytes.data() + at, 4);
    if (swap) bits = __builtin_bswap32(bits);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  };
  const bool swap = read(20, false) != 8.0f;  // the first quad's second x is w0
  struct Piece {
    const char* what;
    float left, top, right, bottom;
  };
  const std::array<Piece, 8> pieces = {{
      {"top-left corner", 0, 0, 8, 8},
      {"top-right corner", 56, 0, 64, 8},
      {"top edge", 8, 0, 56, 8},
      {"bottom-right corner", 56, 40, 64, 48},
      {"bottom edge", 8, 40, 56, 48},
      {"right edge", 56, 8, 64, 40},
      {"bottom-left corner", 0, 40, 8, 48},
      {"left edge", 0, 8, 8, 40},
  }};
  for (std::size_t q = 0; q < pieces.size(); ++q) {
    const std::size_t at = q * 80;
    const Piece& p = pieces[q];
    EXPECT_EQ(read(at, swap), p.left) << p.what;
    EXPECT_EQ(read(at + 4, swap), p.top) << p.what;
    EXPECT_EQ(read(at + 40, swap), p.right) << p.what;  // the bottom-right vertex
    EXPECT_EQ(read(at + 44, swap), p.bottom) << p.what;
  }
}

}  // namespace
