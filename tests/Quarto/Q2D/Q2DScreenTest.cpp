// Layout loading: header and information block, nesting, pane bodies,
// reference lists, materials, and malformed files refused without reading
// outside the file, looping or overflowing the stack.
#include "Quarto/Q2D/Q2DScreen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DWindowEx.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/layout_writer.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"

namespace {

using test_support::LayoutWriter;
using test_support::PaneBody;
using test_support::PaneBodyEx;

// The stream is a local that ends with this call, so setResource has to take all it needs from it
// before returning. The third argument stays null throughout, and flags of 0 means a load that
// keeps no materials, while the material tests pass 0x10000.
bool load(Q2DScreen& screen, const std::vector<std::uint8_t>& file, std::uint32_t flags = 0) {
  QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  return screen.setResource(&stream, flags, nullptr);
}

// A complete, loadable file with one pane. The malformed rows start from it when the fault is to
// be made by cutting the finished bytes rather than by writing a bad block.
std::vector<std::uint8_t> simpleLayout(std::string_view kind) {
  LayoutWriter w(kind);
  w.info(608, 448, 0x10203040).pan1({.tag = "base", .width = 100, .height = 50}).ext();
  return w.finish();
}

TEST(Q2DScreen, NewScreenIsAnEmptyRoot) {
  Q2DScreen screen;
  EXPECT_EQ(screen.getTypeId(), 8u);
  // The tag is the four ASCII bytes of "root" with the first letter in the highest byte: 0x72,
  // 0x6F, 0x6F, 0x74.
  EXPECT_EQ(screen.getTag(), 0x726F6F74u);
  EXPECT_FLOAT_EQ(screen.getWidth(), 640.0f);
  EXPECT_FLOAT_EQ(screen.getHeight(), 480.0f);
  EXPECT_EQ(screen.getColor(), 0xFFFFFFFFu);
  EXPECT_EQ(screen.getMaterial(0), nullptr);
}

TEST(Q2DScreen, HeaderKindsAndInformationBlock) {
  // Each refused row differs from an accepted one in a single field, so a failure points at one
  // check: "blo3" under a good magic tests the kind, "SCRX" with a good kind tests the magic.
  struct Row {
    std::string_view magic, kind;
    bool ok;
  } rows[] = {{"SCRN", "blo1", true}, {"SCRN", "blo2", true}, {"SCRN", "blo3", false},
              {"SCRX", "blo1", false}};
  for (const Row& r : rows) {
    LayoutWriter w(r.kind, r.magic);
    w.info(608, 448, 0x10203040).ext();
    Q2DScreen screen;
    EXPECT_EQ(load(screen, w.finish()), r.ok) << r.magic << " " << r.kind;
  }
  // An information block longer than 16 bytes is skipped to its end.
  LayoutWriter w;
  w.info(320, 240, 0x11223344, 20).pan1({.tag = "aaaa", .width = 5, .height = 5}).ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  EXPECT_FLOAT_EQ(screen.getWidth(), 320.0f);
  EXPECT_EQ(screen.getColor(), 0x11223344u);
  // Finding the pane proves the skip. A reader that went on after 16 of the 20 bytes would take
  // the last four as the start of the next block and lose its place.
  EXPECT_NE(screen.findByTag(Q2DTag("aaaa")), nullptr);
  // A first block other than the information block refuses the file.
  LayoutWriter noInfo;
  noInfo.pan1({.tag = "aaaa"}).ext();
  Q2DScreen refused;
  EXPECT_FALSE(load(refused, noInfo.finish()));
  // Refusal must also leave no child behind: the pane block was well formed in itself and only
  // stood in the wrong position.
  EXPECT_EQ(refused.getFirstChild(), nullptr);
}

TEST(Q2DScreen, NestingBuildsTheTree) {
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF)
      .begin()  // before any pane: children of the screen itself
      .pan1({.tag = "one_", .x = 10, .y = 20, .width = 100, .height = 50})
      .begin()
      .pan1({.tag = "kid_", .x = 5, .y = 5, .width = 10, .height = 10})
      .end()
      .pan1({.tag = "two_", .width = 30, .height = 30})
      .end()
      .ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  Q2DPane* one = screen.findByTag(Q2DTag("one_"));
  Q2DPane* kid = screen.findByTag(Q2DTag("kid_"));
  Q2DPane* two = screen.findByTag(Q2DTag("two_"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(kid, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->getParentPane(), &screen);
  EXPECT_EQ(kid->getParentPane(), one);
  // The first end() closes the level of "one_", so "two_" goes back to the screen. The second
  // end() closes the level that was opened before any pane.
  EXPECT_EQ(two->getParentPane(), &screen);
  // Siblings keep file order, and "kid_" does not come between them because it hangs one level
  // lower.
  EXPECT_EQ(one->getNextSibling(), two);
  EXPECT_FLOAT_EQ(one->getTranslateX(), 10.0f);
  EXPECT_FLOAT_EQ(kid->getTranslateY(), 5.0f);
  // The value 0 finds nothing on a screen, even though panes carry tag 0.
  EXPECT_EQ(screen.findByTag(0), nullptr);
  EXPECT_EQ(screen.findByUserInfo(0), nullptr);
}

TEST(Q2DScreen, EndBlockInsideALevelEndsTheLoadWithSuccess) {
  LayoutWriter w;
  // The level opened after "aaaa" is never closed. The end block alone is enough for success,
  // whereas a file that runs out without one is refused in MalformedLayoutsAreRefused.
  w.info(640, 480, 0xFFFFFFFF).pan1({.tag = "aaaa"}).begin().pan1({.tag = "bbbb"}).ext();
  w.pan1({.tag = "late"});  // never read
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  EXPECT_NE(screen.findByTag(Q2DTag("bbbb")), nullptr);
  EXPECT_EQ(screen.findByTag(Q2DTag("late")), nullptr);
}

TEST(Q2DScreen, CommonPaneBodyFieldCounts) {
  // Both bodies ask for base 4, alpha 9 and no alpha inheritance; only the field count differs.
  // With 6 fields those three are not taken from the file and the pane keeps 255, 0 and true. With
  // 10 they are read, giving 9, 4 and false.
  struct Row {
    PaneBody body;
    std::uint8_t alpha, base;
    bool inherit;
  } rows[] = {
      {{.count = 6, .tag = "pane", .width = 40, .height = 20, .base = 4, .alpha = 9,
        .inherit = false},
       255, 0, true},
      {{.count = 10, .tag = "pane", .width = 40, .height = 20, .base = 4, .alpha = 9,
        .inherit = false},
       9, 4, false},
  };
  for (const Row& r : rows) {
    LayoutWriter w;
    w.info(640, 480, 0xFFFFFFFF).pan1(r.body).ext();
    Q2DScreen screen;
    ASSERT_TRUE(load(screen, w.finish()));
    Q2DPane* p = screen.findByTag(Q2DTag("pane"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getAlpha(), r.alpha);
    EXPECT_EQ(p->getBasePosition(), r.base);
    EXPECT_EQ(p->getInheritAlpha(), r.inherit);
    EXPECT_FLOAT_EQ(p->getRotationZ(), 0.0f);
    EXPECT_EQ(p->getKind(), Q2DKind("PAN1"));
  }
}

TEST(Q2DScreen, ExtendedPaneBodyKeepsItsTranslation) {
  LayoutWriter w("blo2");
  w.info(640, 480, 0xFFFFFFFF)
      .pan2({.animation = 3, .base = 4, .tag = Q2DTag("longtag1"), .user = 77, .width = 100,
             .height = 50, .scale_x = 2, .rot_z = 30, .x = 11, .y = 12})
      .ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  Q2DPane* p = screen.findByTag(Q2DTag("longtag1"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(screen.findByUserInfo(77), p);
  EXPECT_EQ(p->getAnimationIndex(), 3);
  EXPECT_FLOAT_EQ(p->getTranslateX(), 11.0f);
  // Base position 4 puts the origin in the middle of the pane, so a 100 x 50 pane runs from -100 /
  // 2 = -50 on the left to 50 / 2 = 25 at the bottom. The translation of 11, 12 is separate and
  // does not shift these local bounds.
  EXPECT_FLOAT_EQ(p->getLocalBounds().x0, -50.0f);
  EXPECT_FLOAT_EQ(p->getLocalBounds().y1, 25.0f);
  EXPECT_FLOAT_EQ(p->getScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(p->getRotationZ(), 30.0f);
  EXPECT_FALSE(p->getInheritAlpha());
}

TEST(Q2DScreen, UnknownBlockBecomesAPlainPane) {
  LayoutWriter w;
  // The second argument replaces only the block's kind; the body is still that of an ordinary
  // pane, which is what lets the loader read the tag and the size.
  w.info(640, 480, 0xFFFFFFFF).pan1({.tag = "odd_", .x = 3, .width = 9, .height = 9}, "ZZZ1").ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  Q2DPane* p = screen.findByTag(Q2DTag("odd_"));
  ASSERT_NE(p, nullptr);
  // The type id tells which class was built and the kind tells which block the file held, so here
  // the two deliberately disagree.
  EXPECT_EQ(p->getTypeId(), 16u);
  EXPECT_EQ(p->getKind(), Q2DKind("ZZZ1"));
  EXPECT_FLOAT_EQ(p->getWidth(), 9.0f);
}

TEST(Q2DScreen, ReferenceListsAndMaterialsStayOnlyWithMaterialPanes) {
  LayoutWriter w("blo2");
  w.info(640, 480, 0xFFFFFFFF)
      .list("TEX1", {{2, "a.bti"}, {3, "b.bti"}})
      .list("FNT1", {{2, "f.bfn"}})
      .block(test_support::material_block({{.name = "mat_a"}, {.name = "mat_b", .channels = 1}}))
      .ext();
  // The same bytes are loaded twice and only the flag changes, so each difference between the two
  // screens comes from 0x10000.
  const std::vector<std::uint8_t> file = w.finish();
  Q2DScreen plain;
  ASSERT_TRUE(load(plain, file, 0));
  EXPECT_EQ(plain.getMaterialCount(), 0);
  EXPECT_EQ(plain.getTextureList(), nullptr);
  EXPECT_EQ(plain.getMaterialNameTable(), nullptr);

  Q2DScreen kept;
  ASSERT_TRUE(load(kept, file, 0x10000));
  ASSERT_EQ(kept.getMaterialCount(), 2);
  EXPECT_EQ(kept.getMaterial(1)->mIndex, 1);
  EXPECT_EQ(kept.getMaterial(1)->mColorBlock.mChannelCount, 1);
  // No channel-count index: 0 channels, not the block default of 2.
  EXPECT_EQ(kept.getMaterial(0)->mColorBlock.mChannelCount, 0);
  EXPECT_EQ(kept.getMaterial(2), nullptr);
  ASSERT_NE(kept.getMaterialNameTable(), nullptr);
  EXPECT_EQ(kept.getMaterialNameTable()->getIndex("mat_b"), 1);
  // The list size goes in with the pointer so that the lookup can be bounded. A record is a type
  // byte, a length byte and the name without a terminator: for entry 1 that is 3, 5, then the five
  // characters of "b.bti". Index 2 is one past the last entry and gives null.
  const std::uint8_t* record = Q2DListRecord(kept.getTextureList(), kept.getTextureListSize(), 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 2), record[1]), "b.bti");
  EXPECT_EQ(Q2DListRecord(kept.getTextureList(), kept.getTextureListSize(), 2), nullptr);
}

// Malformed layouts: each is refused (or, where the format allows it, read
// up to the fault) without touching memory outside the file.
TEST(Q2DScreen, MalformedLayoutsAreRefused) {
  // Returns a new writer each time, already holding a valid information block. Each row built on
  // it is therefore refused for the fault that follows, not for its beginning.
  auto base = [] {
    LayoutWriter w;
    w.info(640, 480, 0xFFFFFFFF);
    return w;
  };
  struct Row {
    const char* why;
    std::vector<std::uint8_t> file;
  };
  std::vector<Row> rows;
  rows.push_back({"block size 0 would never advance", base().raw("PAN1", 0).ext().finish()});
  // The tag and the size field take four bytes each, so 8 is the smallest size a block can state.
  rows.push_back({"block size 4 is shorter than its header", base().raw("PAN1", 4).ext().finish()});
  rows.push_back({"a block past the end of the file", base().raw("PAN1", 4096).finish()});
  rows.push_back({"a nesting block of size 0", base().raw("BGN1", 0).finish()});
  {
    // A list offset past the block's size.
    LayoutWriter w = base();
    // The block itself is consistent, 8 header bytes plus 8 of payload making the stated 16. Only
    // the offset of 99 in the last payload byte is out of range, so a check of block sizes alone
    // would let it through.
    w.raw("FNT1", 16, {0, 0, 0, 0, 0, 0, 0, 99}).ext();
    rows.push_back({"reference list offset past its block", w.finish()});
  }
  {
    LayoutWriter w = base();
    w.pan1({.tag = "aaaa"});
    rows.push_back({"no end block: the file runs out", w.finish()});
  }
  {
    std::vector<std::uint8_t> file = simpleLayout("blo1");
    file.pop_back();
    rows.push_back({"one byte short", file});
  }
  {
    // A material name table whose last name runs to the end of the block.
    std::vector<std::uint8_t> mat = test_support::material_block({{.name = "abc"}});
    while (mat.back() == 0) mat.pop_back();
    // Dropping the trailing zeros took away the name's terminator along with the padding. The
    // shorter length is written back big-endian into bytes 4 to 7, so that the size is right again
    // and the unterminated name is the only fault left.
    mat[4] = static_cast<std::uint8_t>(mat.size() >> 24);
    mat[5] = static_cast<std::uint8_t>(mat.size() >> 16);
    mat[6] = static_cast<std::uint8_t>(mat.size() >> 8);
    mat[7] = static_cast<std::uint8_t>(mat.size());
    LayoutWriter w("blo2");
    w.info(640, 480, 0xFFFFFFFF).block(mat).ext();
    rows.push_back({"unterminated material name table", w.finish()});
  }
  // The flag matters for the list and name table rows, since a screen loaded with 0 ends up
  // holding neither. A new screen per row keeps one refusal from affecting the next.
  for (const Row& r : rows) {
    Q2DScreen screen;
    EXPECT_FALSE(load(screen, r.file, 0x10000)) << r.why;
  }
  // A second material table after a material window: refused, and the
  // window still points into the table the screen keeps.
  LayoutWriter w("blo2");
  // The two tables differ in length, two entries against one, so the count checked after the load
  // tells which of them the screen holds.
  w.info(640, 480, 0xFFFFFFFF).block(test_support::material_block({{.name = "first"}, {.name = "kept"}}));
  w.win2({.tag = test_support::tagOf("win")}, {.contents_material = 1});
  w.block(test_support::material_block({{.name = "second"}})).ext();
  Q2DScreen screen;
  EXPECT_FALSE(load(screen, w.finish(), 0x10000)) << "a second material table";
  ASSERT_EQ(screen.getMaterialCount(), 2);
  auto* window = static_cast<Q2DWindowEx*>(screen.findByTag(test_support::tagOf("win")));
  ASSERT_NE(window, nullptr);
  // This compares addresses, not contents. The window keeps a pointer to entry 1, so swapping in
  // the one-entry table would leave it pointing at nothing valid.
  EXPECT_EQ(window->getContentMaterial(), screen.getMaterial(1));
}

TEST(Q2DScreen, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF).pan1({.tag = "aaaa"});
  // No level is closed and no end block follows, so the load has to fail in any case. The stronger
  // check is that it returns at all, which it would not do if every one of the 100000 blocks cost
  // a stack frame.
  for (int i = 0; i < 100000; ++i) w.begin();
  Q2DScreen screen;
  EXPECT_FALSE(load(screen, w.finish()));
  // Nesting within the limit still loads.
  LayoutWriter ok;
  ok.info(640, 480, 0xFFFFFFFF);
  // Each begin() descends into the pane just written, which makes a chain 20 panes deep. The
  // matching end() calls must all be there before the end block to close it properly.
  for (int i = 0; i < 20; ++i) ok.pan1({.tag = "nnnn", .width = 4, .height = 4}).begin();
  for (int i = 0; i < 20; ++i) ok.end();
  ok.ext();
  Q2DScreen nested;
  EXPECT_TRUE(load(nested, ok.finish()));
}

TEST(Q2DScreen, GatherCountsPastTheCapacity) {
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF);
  for (const char* tag : {"aa01", "aa02", "zz00", "aa03"}) w.pan1({.tag = tag});
  w.ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  Q2DPane* found[2] = {};
  // The return value counts every match, not the entries stored. Three tags lie between aa00 and
  // aa99 ("zz00" does not), while only the first two in file order fit, so a caller must limit the
  // count to its capacity before walking the array.
  EXPECT_EQ(screen.gatherByTagRange(found, Q2DTag("aa00"), Q2DTag("aa99"), 2), 3);
  EXPECT_EQ(found[0]->getTag(), Q2DTag("aa01"));
  EXPECT_EQ(found[1]->getTag(), Q2DTag("aa02"));
}

}  // namespace

namespace {

using q2d_test::DecodedVX;

TEST(Q2DScreenDraw, OwnQuadClipFlagAndThePlainStateAfterwards) {
  // The test is on the product of the two alphas. 128 x 255 is far above 255 and draws, but 1 x
  // 0xFE = 254 falls just short, although neither factor is zero.
  struct Row {
    std::uint8_t alpha;
    std::uint32_t colour;
    std::size_t draws;
  } rows[] = {// alpha x colour alpha below 255: nothing drawn
              {255, 0x102030FF, 1}, {128, 0x102030FF, 1}, {0, 0x102030FF, 0}, {1, 0x102030FE, 0},
              {255, 0x10203000, 0}};
  for (const Row& r : rows) {
    DecodedVX vx;
    Q2DScreen screen;
    LayoutWriter w;
    w.info(640, 480, r.colour).ext();
    ASSERT_TRUE(load(screen, w.finish()));
    screen.setAlpha(r.alpha);
    ASSERT_TRUE(vx.run([&] { screen.draw(0, 0, nullptr); }));
    EXPECT_EQ(vx.draws().size(), r.draws) << int(r.alpha) << " " << r.colour;
  }
  // With the clip flag the scissor in force before the draw comes back;
  // VX is left with one pass-colour stage, no texture generators and
  // identity swap tables.
  DecodedVX vx;
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF).pan1({.tag = "kid_", .x = 10, .y = 10, .width = 20, .height = 20}).ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  screen.setClipFlag(true);
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    // The port is set first so that the scissor and swap table given next are the last values
    // before the draw. Table 2 is made 3, 3, 3, 3 on purpose: had it been left at identity, the
    // final check could not show that draw resets it.
    graph.setPort();
    vesper::vx::set_scissor(3, 4, 50, 60);
    vesper::vx::set_tev_swap_mode_table(2, 3, 3, 3, 3);
    screen.draw(0, 0, &graph);
  }));
  const auto& s = vx.state();
  EXPECT_EQ(s.game_scissor[0], 3);
  EXPECT_EQ(s.game_scissor[3], 60);
  EXPECT_EQ(s.num_tev_stages, 1);
  EXPECT_EQ(s.num_tex_gens, 0);
  EXPECT_EQ(s.num_ind_stages, 0);
  EXPECT_EQ(s.tev_stages[0].tex_map, 0xFFu);
  EXPECT_EQ(s.swap_tables[2], (std::array<std::uint32_t, 4>{0, 1, 2, 3}));
}

TEST(Q2DScreenDraw, GivenContextKeepsItsViewMatrixAndLineWidth) {
  // The screen's own quad is drawn under the view matrix and line width of
  // the context the caller set up, not under a default context's.
  DecodedVX vx;
  LayoutWriter w;
  w.info(640, 480, 0xFFFFFFFF).ext();
  Q2DScreen screen;
  ASSERT_TRUE(load(screen, w.finish()));
  // A perspective context has a view matrix of its own, so a default context put up in its place
  // would show in the comparison.
  Q2DPerspGraph graph;
  graph.place(0, 0, 640, 480);
  graph.set(40.0f, 1.0f, 5000.0f);
  graph.setLineWidth(9);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    screen.draw(0, 0, &graph);
  }));
  const auto& pos = vx.state().pos_nrm_mtx[0].pos;
  const float (*view)[4] = graph.getViewMtx();
  // The decoded matrix is 12 floats in a row and the context's is 3 rows of 4, so i = 7 compares
  // with view[1][3].
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(pos[i], view[i / 4][i % 4]) << i;
  // Only the low byte holds the line width, so the rest of the register is masked off.
  EXPECT_EQ(vx.state().line_point_size & 0xFF, 9);
}

}  // namespace
