// Text boxes and windows built from one material in a screen loaded
// without material panes take the material's font and frame texture with
// them when the materials are released; each object must then be deleted
// exactly once, after its last user. Allocations here go to the host
// allocator (no kit heap), so the sanitizer build sees every free.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/Q2D/Q2DWindow.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/font_writer.h"
#include "support/layout_writer.h"
#include "support/rarc_writer.h"

namespace {

using test_support::LayoutWriter;

class Q2DSharedMaterialTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    test_support::FontWriter f;
    f.inf(0, 6, 2, 8, 10, 0);
    f.wid(0, {{0, 8}});
    f.map(0, 0x20, 0x7F, 0, {});
    f.gly({.first = 0, .last = 95, .per_row = 16, .rows = 6, .sheet_width = 128, .sheet_height = 48,
           .fill = 0xFF});
    test_support::RarcWriter w("layout");
    w.add("timg/frame.bti", test_support::timg(6, 8, 8, 0x808080FF));
    w.add("font/text.bfn", f.file());
    const std::vector<std::uint8_t> image = w.build();
    mImage = static_cast<std::uint8_t*>(std::aligned_alloc(32, (image.size() + 31) & ~std::size_t{31}));
    std::memcpy(mImage, image.data(), image.size());
    // The archive's tables live on a kit heap; everything the layout makes
    // comes from the host allocator once no heap is current.
    kit().createRoot();
    QKRExpHeap* heap = QKRExpHeap::create(1 << 20, nullptr, false);
    mArchive = QKRArchive::mountMemory(mImage, static_cast<std::uint32_t>(image.size()), heap, 1);
    ASSERT_NE(mArchive, nullptr);
    mPrevious = QKRHeap::makeCurrent(nullptr);
  }
  void TearDown() override {
    QKRHeap::makeCurrent(mPrevious);
    if (mArchive != nullptr) mArchive->dismount();
    std::free(mImage);
    KitTest::TearDown();
  }

  static std::vector<std::uint8_t> layout() {
    LayoutWriter w("blo2");
    w.info(640, 480, 0xFFFFFFFF);
    w.list("TEX1", {{2, "frame.bti"}}).list("FNT1", {{2, "text.bfn"}});
    w.block(test_support::material_block(
        {{.name = "shared", .channels = 1, .stages = 1, .textures = {0}, .font = 0}}));
    for (std::uint64_t i = 0; i < 2; ++i) {
      w.win2({.tag = Q2DTag("win") + i, .width = 64, .height = 48, .x = 10, .y = 60.0f * i},
             {.materials = {0, 0, 0, 0}, .content = {8, 8, 48, 32}, .contents_material = 0});
      w.tbx2({.tag = Q2DTag("txt") + i, .width = 100, .height = 20, .x = 100, .y = 30.0f * i},
             {.material = 0, .text = "Hi"});
    }
    w.ext();
    return w.finish();
  }

  std::uint8_t* mImage = nullptr;
  QKRArchive* mArchive = nullptr;
  QKRHeap* mPrevious = nullptr;
};

TEST_F(Q2DSharedMaterialTest, PanesOutliveTheMaterialAndDeleteSharedObjectsOnce) {
  for (std::uint32_t flags : {0u, 0x10000u}) {
    const std::vector<std::uint8_t> file = layout();
    QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    auto* screen = new (4) Q2DScreen();
    ASSERT_TRUE(screen->setResource(&stream, flags, nullptr)) << flags;
    EXPECT_EQ(screen->getMaterialCount(), flags == 0 ? 0 : 1);
    auto* t0 = static_cast<Q2DTextBox*>(screen->findByTag(Q2DTag("txt")));
    auto* t1 = static_cast<Q2DTextBox*>(screen->findByTag(Q2DTag("txt") + 1));
    auto* w0 = static_cast<Q2DWindow*>(screen->findByTag(Q2DTag("win")));
    auto* w1 = static_cast<Q2DWindow*>(screen->findByTag(Q2DTag("win") + 1));
    ASSERT_TRUE(t0 != nullptr && t1 != nullptr && w0 != nullptr && w1 != nullptr);
    ASSERT_NE(t0->getFont(), nullptr);
    EXPECT_EQ(t0->getFont(), t1->getFont());
    ASSERT_NE(w0->getCornerTexture(0, 0), nullptr);
    EXPECT_EQ(w0->getCornerTexture(3, 0), w1->getCornerTexture(0, 0));
    EXPECT_EQ(w0->getContentTexture(0), w0->getCornerTexture(0, 0));
    EXPECT_EQ(w0->getMinWidth(), 16);
    // Drawing after the materials went uses only what the panes hold.
    {
      q2d_test::DecodedVX vx;
      ASSERT_TRUE(vx.run([&] { screen->draw(0, 0, nullptr); }));
      EXPECT_GT(vx.draws().size(), 4u);
    }
    // One of each pair goes first; the other still draws with the objects.
    QKRDelete(t0);
    QKRDelete(w0);
    {
      q2d_test::DecodedVX vx;
      ASSERT_TRUE(vx.run([&] { screen->draw(0, 0, nullptr); }));
    }
    QKRDelete(screen);
  }
}

}  // namespace

namespace {

// Loading by name through the archive, and panes built by code from
// resource names.
TEST_F(Q2DSharedMaterialTest, LayoutsAndImagesByName) {
  test_support::RarcWriter w("screens");
  LayoutWriter layout("blo1");
  layout.info(320, 240, 0xFFFFFFFF).pan1({.tag = "pane", .width = 10, .height = 10}).ext();
  w.add("scrn/menu.blo", layout.finish());
  const std::vector<std::uint8_t> image = w.build();
  auto* copy = static_cast<std::uint8_t*>(std::aligned_alloc(32, (image.size() + 31) & ~std::size_t{31}));
  std::memcpy(copy, image.data(), image.size());
  QKRHeap::makeCurrent(mPrevious);
  QKRArchive* screens = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  QKRHeap::makeCurrent(nullptr);
  ASSERT_NE(screens, nullptr);
  {
    Q2DScreen screen;
    EXPECT_FALSE(screen.set("menu.blo", 0, nullptr));  // the archive is required
    EXPECT_FALSE(screen.set("none.blo", 0, screens));
    ASSERT_TRUE(screen.set("menu.blo", 0, screens));
    EXPECT_FLOAT_EQ(screen.getWidth(), 320.0f);
    EXPECT_NE(screen.findByTag(Q2DTag("pane")), nullptr);
  }
  const char* names[4] = {"frame.bti", "frame.bti", "frame.bti", "missing.bti"};
  Q2DWindow partial(1, Q2DBox{0, 0, 40, 40}, names, nullptr);
  EXPECT_NE(partial.getCornerTexture(0, 0), nullptr);
  EXPECT_EQ(partial.getMinWidth(), 1);  // a corner is missing: no frame
  Q2DWindow whole(2, Q2DBox{0, 0, 40, 40}, "frame.bti", 3, nullptr);
  EXPECT_EQ(whole.getMirror(), 0xD8);
  EXPECT_EQ(whole.getMinWidth(), 16);
  screens->dismount();
  std::free(copy);
}

}  // namespace

namespace {

// Images are inserted in slot order: without the image of slot 0 the
// later slots stay empty too, though their texture numbers are kept.
TEST_F(Q2DSharedMaterialTest, AMissingFirstImageLeavesEverySlotEmpty) {
  for (bool firstPresent : {true, false}) {
    LayoutWriter w("blo2");
    w.info(640, 480, 0xFFFFFFFF);
    w.list("TEX1", {{2, firstPresent ? "frame.bti" : "missing.bti"}, {2, "frame.bti"}});
    w.block(test_support::material_block({{.name = "two", .stages = 2, .textures = {0, 1}}}));
    w.ext();
    const std::vector<std::uint8_t> file = w.finish();
    QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    Q2DScreen screen;
    ASSERT_TRUE(screen.setResource(&stream, 0x10000, nullptr));
    const Q2DTevBlock* tev = screen.getMaterial(0)->mTevBlock;
    ASSERT_NE(tev, nullptr);
    EXPECT_EQ(tev->getTexture(0) != nullptr, firstPresent);
    EXPECT_EQ(tev->getTexture(1) != nullptr, firstPresent);
    EXPECT_EQ(tev->getTexNo(1), 1);  // the reference list index
  }
}

}  // namespace

namespace {

TEST_F(Q2DSharedMaterialTest, PicturesByName) {
  Q2DPicture pic("frame.bti");
  EXPECT_EQ(pic.getTextureCount(), 1);
  EXPECT_FLOAT_EQ(pic.getWidth(), 8.0f);
  Q2DPicture none("missing.bti");
  EXPECT_EQ(none.getTextureCount(), 0);
  EXPECT_TRUE(pic.appendTexture("frame.bti"));
  EXPECT_FALSE(pic.appendTexture("missing.bti"));
  EXPECT_NE(pic.replaceTexture("frame.bti", 1), nullptr);
}

}  // namespace
