// The result pictures from the region's archive with their fallbacks, the
// result screens' node tree and the picture-book message tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/PelletList.h"
#include "Game/ResultTexMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/game_boot_files.h"
#include "support/layout_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/Stream.h"

namespace {

using Game::ResultTexMgr::Arg;
using Game::ResultTexMgr::Mgr;

// Pictures told apart by their widths.
std::vector<std::uint8_t> picture(std::uint16_t width) { return test_support::timg(1, width, 4, 0x80); }

// Each test inserts a disc first and then calls make. The manager, the two lists it reads and the
// heap it loads into live in members because TearDown has to release them in a fixed order.
class ResultTextures : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    previous_ = QKRHeap::getCurrentHeap();
    heap_ = QKRExpHeap::create(2u << 20, previous_, false);
    // The previous heap stays current, so the manager reaches heap_ only through Arg::mHeap.
    QKRHeap::makeCurrent(previous_);
  }
  // The manager goes first because it was given pointers to both lists and to heap_; the heap goes
  // last, with the previous one current again.
  void TearDown() override {
    delete mgr_;
    listA_.reset();
    listB_.reset();
    QKRHeap::makeCurrent(previous_);
    heap_->destroy();
    WorldTest::TearDown();
  }
  // A list of configurations by name.
  std::unique_ptr<Game::PelletConfigList> list(const std::vector<std::string>& names) {
    // A count line, then one block per name: {"dome", "ember"} becomes "2", "name dome end" and
    // "name ember end", each on its own line.
    std::string text = std::to_string(names.size()) + "\n";
    for (const auto& name : names) text += "name " + name + " end\n";
    texts_.push_back(text);
    RamStream stream(texts_.back().data(), static_cast<int>(texts_.back().size()));
    stream.setTextMode();
    auto made = std::make_unique<Game::PelletConfigList>();
    made->read(stream);
    return made;
  }
  // The folder must be the one that the byte given to make selects, "pal" with Arg::kPal, or the
  // manager looks for its archive elsewhere.
  void insert(const std::string& region, test_support::RarcWriter& archive) {
    // In place of the boot disc's own.
    kit().insertDisc(
        test_support::game_boot_files_with({{"/user/Ruvel/resulttex/" + region + "/arc.szs", archive.build()}}));
  }
  // Three names in list A and two in list B make the joint indices 0 to 2 for A and 3 to 4 for B.
  // mgr_ is overwritten, so a test that calls this twice has to delete the earlier manager first.
  Mgr* make(std::uint8_t region) {
    listA_ = list({"ahiru", "bell", "crown"});
    listB_ = list({"dome", "ember"});
    Arg arg;
    arg.mListA = listA_.get();
    arg.mListB = listB_.get();
    arg.mHeap = heap_;
    arg.mRegion = region;
    mgr_ = new Mgr();
    mgr_->create(arg);
    return mgr_;
  }
  // A missing texture and one without a header both give 0, which no picture here has as its
  // width.
  static int width(QUTTexture* texture) {
    return texture != nullptr && texture->getHeader() != nullptr ? texture->getWidth() : 0;
  }

  QKRHeap* previous_ = nullptr;
  QKRExpHeap* heap_ = nullptr;
  Mgr* mgr_ = nullptr;
  std::unique_ptr<Game::PelletConfigList> listA_;
  std::unique_ptr<Game::PelletConfigList> listB_;
  std::vector<std::string> texts_;
};

// The pictures go into the archive in another order than the lists name them, ahiru last, so the
// widths show a lookup by folder name and not by position.
TEST_F(ResultTextures, EachConfigurationHasItsPictureOrTheFallbackAndTheIndicesWrapIntoListB) {
  test_support::RarcWriter archive("resulttex");
  archive.add("teki_carcass/texture.bti", picture(8));
  archive.add("bell/texture.bti", picture(16));
  archive.add("crown/texture.bti", picture(24));
  archive.add("dome/texture.bti", picture(32));
  archive.add("ember/texture.bti", picture(40));
  archive.add("ahiru/texture.bti", picture(48));
  insert("pal", archive);
  Mgr* mgr = make(Arg::kPal);
  EXPECT_STREQ(mgr->mPath, "/user/Ruvel/resulttex/pal/arc.szs");
  EXPECT_EQ(width(mgr->getCarcassTexture()), 8);
  EXPECT_EQ(width(mgr->getTextureA(1)), 16);
  EXPECT_EQ(width(mgr->getTexture(3)), 32) << "list A's count is list B's first";
  EXPECT_EQ(width(mgr->getTexture(4)), 40);
  // The index is clamped within list A: 8 gives crown, 24 wide, and not ember, 40 wide, which ends
  // the joint range.
  EXPECT_EQ(width(mgr->getTextureA(3 + 5)), 24) << "past the end: the last";
  EXPECT_EQ(mgr->getCountA(), 3);
  EXPECT_EQ(mgr->getCountB(), 2);
  // Checked before the next call, which shows that clamping a large index is silent while a
  // negative one is reported.
  EXPECT_EQ(panics_.only(), "");
  mgr->getTextureB(-1);
  EXPECT_EQ(panics_.only(), "illegal index -1\n");
}

// The archive lacks crown, dome and ember in both passes. The first pass has ahiru, 48 wide, to
// stand in for them; the second has nothing left but the empty texture, read as width 0.
TEST_F(ResultTextures, AMissingPictureFallsBackToTheDuckThenToAnEmptyTexture) {
  for (bool withDuck : {true, false}) {
    test_support::RarcWriter archive("resulttex");
    archive.add("teki_carcass/texture.bti", picture(8));
    archive.add("bell/texture.bti", picture(16));
    if (withDuck) archive.add("ahiru/texture.bti", picture(48));
    insert("us", archive);
    // A fresh heap: the loaded archive goes with the last one.
    delete mgr_;
    mgr_ = nullptr;
    // The heap goes only after the manager that loaded into it, as in TearDown. In the first pass
    // there is no manager yet and the delete does nothing.
    heap_->destroy();
    heap_ = QKRExpHeap::create(2u << 20, previous_, false);
    QKRHeap::makeCurrent(previous_);
    Mgr* mgr = make(Arg::kUs);
    EXPECT_EQ(width(mgr->getTextureA(1)), 16);
    EXPECT_EQ(width(mgr->getTextureA(2)), withDuck ? 48 : 0) << withDuck;
    EXPECT_EQ(width(mgr->getTextureB(0)), withDuck ? 48 : 0) << withDuck;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ResultTextures, TheRegionByteChoosesTheFolderAndAMissingArchiveStops) {
  const struct {
    std::uint8_t region;
    const char* folder;
  } cases[] = {{Arg::kJapan, "jpn"}, {Arg::kUs, "us"}, {Arg::kPal, "pal"}};
  for (const auto& c : cases) EXPECT_STREQ(Mgr::regionFolder(c.region), c.folder);
  // The boot files alone, without a resulttex archive for any region.
  kit().insertDisc(test_support::game_boot_files());
  make(Arg::kPal);
  // One report of two lines: a fixed text, then the full path with the region's folder.
  EXPECT_EQ(panics_.only(), "failed to open resulttex/arc.szs\n/user/Ruvel/resulttex/pal/arc.szs\n");
}

// ---- Nodes and tags ----

TEST(ResultNodes, ChildrenLinkInOrderUnlinkAndAChildAddedTwiceStops) {
  // These tests do not use the fixture, so each one that expects reports needs its own capture.
  common_test::PanicCapture panics;
  Game::DNode root;
  Game::Result::TNode a, b, c;
  root.add(&a);
  root.add(&b);
  root.add(&c);
  EXPECT_EQ(root.getChildCount(), 3);
  EXPECT_EQ(b.mPrev, &a);
  EXPECT_EQ(c.mParent, &root);
  // Taking out the middle child must mend the chain in both directions, a to c and c back to a.
  b.del();
  EXPECT_EQ(root.getChildCount(), 2);
  EXPECT_EQ(a.mNext, &c);
  EXPECT_EQ(c.mPrev, &a);
  EXPECT_EQ(b.mParent, nullptr);
  b.del();  // no parent: nothing
  a.del();
  EXPECT_EQ(root.mChild, &c);
  EXPECT_EQ(panics.only(), "");
  // Added at the end, so the chain is now c, a.
  root.add(&a);
  // Linking c again behind a would close the chain into a loop. The add is refused, and c still
  // leads to a.
  root.add(&c);
  EXPECT_EQ(panics.only(), "DNode add err count 2\n");
  EXPECT_EQ(root.getChildCount(), 2) << "the chain is left as it was";
  EXPECT_EQ(c.mNext, &a);
}

// The children are declared outside the block, so the root is destroyed while they still live. It
// has to clear their links, or the later del would reach into a dead parent.
TEST(ResultNodes, AParentThatGoesFirstLeavesItsChildrenWithoutOne) {
  Game::Result::TNode a, b;
  {
    Game::DNode root;
    root.add(&a);
    root.add(&b);
  }
  EXPECT_EQ(a.mParent, nullptr);
  EXPECT_EQ(b.mParent, nullptr);
  EXPECT_EQ(a.mNext, nullptr);
  EXPECT_EQ(b.mPrev, nullptr);
  b.del();  // no parent: nothing
}

// The digits are those of index + 1: 11 gives 12, spelled 2 then 1. The third digit is one more
// than the hundreds, so 12 has 1 there, 100 has 2 and 200 has 3. The last is 0 in all five cases.
TEST(ResultNodes, MessageTagsSpellTheIndexDigitsUnitsFirst) {
  const struct {
    int index;
    const char* tag;
  } cases[] = {{0, "00_1010"}, {9, "00_0110"}, {11, "00_2110"}, {99, "00_0020"}, {199, "00_0030"}};
  for (const auto& c : cases) {
    // Seven characters and the terminator.
    char text[8];
    Game::Result::tagText(Game::Result::makeMessageTag(c.index), text);
    EXPECT_STREQ(text, c.tag) << c.index;
  }
  common_test::PanicCapture panics;
  // 999 + 1 = 1000, one digit more than the tag has room for.
  Game::Result::makeMessageTag(999);
  EXPECT_EQ(panics.only(), "T2Assert") << "four digits";
}

}  // namespace
