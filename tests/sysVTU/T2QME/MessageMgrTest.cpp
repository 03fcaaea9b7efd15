// The message manager on a test disc: the language's archives, the font,
// the eleven button icons and the parsed messages; the reference's word
// texts and the message-id texts; every missing file stopping the game.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTCacheFont.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/dvd/dvd.h"
#include "support/font_writer.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"
#include "sysVTU/T2QME/MessageFixture.h"

namespace {

using namespace message_test;
using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

std::vector<std::uint8_t> fontFile() {
  test_support::FontWriter f;
  f.inf(0, 18, 6, 24, 28, 0);
  f.wid(0x20, {{1, 20}, {2, 22}});
  f.map(0, 0x20, 0x7E, 0, {});
  f.gly({.first = 0, .last = 15, .cell_width = 24, .cell_height = 24, .per_row = 4, .rows = 4,
         .sheet_width = 96, .sheet_height = 96});
  return f.file();
}

// An 8 x 4 intensity image whose pixels are `fill`.
std::vector<std::uint8_t> icon(std::uint8_t fill) {
  test_support::BeWriter b;
  b.u8(1).u8(2).u16(8).u16(4).u8(1).u8(2);
  b.u8(0).u8(1).u16(0).u32(0);
  b.u8(0).u8(0).u8(0).u8(0).u8(1).u8(1);
  b.u8(0).u8(0).u8(1).u8(0);
  b.u16(0).u32(32);
  b.pad_to(32);
  std::vector<std::uint8_t> out = b.data();
  out.resize(64, fill);
  return out;
}

Files discFiles(const std::string& skip = "") {
  test_support::MesgSpec spec;
  spec.encoding = 3;
  spec.mid1 = true;
  spec.format = 1;
  spec.entries.push_back({"Hello", {0, 0, 0, 0}});
  spec.ids.push_back(packedId(123, 45));
  test_support::RarcWriter messages("mesRes_eng");
  if (skip != "tufflet2.bmg") messages.add("tufflet2.bmg", test_support::write_mesg(spec));
  if (skip != "tufflet2.bmc") messages.add("tufflet2.bmc", test_support::write_mgcl({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  test_support::RarcWriter font("font");
  if (skip != "tufflet2main.bfn") font.add("tufflet2main.bfn", fontFile());
  test_support::RarcWriter textures("gameTex");
  for (int i = 0; i < T2QME::Mgr::kIconCount; ++i) {
    if (skip != T2QME::Mgr::kIconNames[i]) textures.add(T2QME::Mgr::kIconNames[i], icon(static_cast<std::uint8_t>(i)));
  }
  Files files;
  if (skip != "/message/font_foreign.szs") files.emplace_back("/message/font_foreign.szs", font.build());
  if (skip != "/user/Gorvath/arc/gameTex.szs") files.emplace_back("/user/Gorvath/arc/gameTex.szs", textures.build());
  if (skip != "/message/mesRes_eng.szs") files.emplace_back("/message/mesRes_eng.szs", messages.build());
  // The boot data's folder, spelt as the boot section spells it: a disc
  // holds both folders.
  files.emplace_back("/user/gorvath/arc/boot_us.szs", test_support::RarcWriter("boot").build());
  return files;
}

class MessageMgr : public MessageTest {
 protected:
  void TearDown() override {
    QKRDelete(T2QME::Mgr::sInstance);
    MessageTest::TearDown();
  }
};

TEST_F(MessageMgr, LoadsTheEnglishFontIconsAndMessages) {
  kit().insertDisc(discFiles());
  T2QME::Mgr* mgr = T2QME::Mgr::create(QKRHeap::getCurrentHeap());
  ASSERT_EQ(panics_.only(), "");
  ASSERT_EQ(T2QME::Mgr::sInstance, mgr);
  EXPECT_EQ(mgr->mReady, 1);
  ASSERT_NE(dynamic_cast<QUTResFont*>(mgr->getFont()), nullptr);
  EXPECT_TRUE(mgr->getFont()->isValid());
  EXPECT_EQ(mgr->getFont()->getWidth(), 24);
  EXPECT_EQ(mgr->getRubyFont(), nullptr);
  for (int i = 0; i < T2QME::Mgr::kIconCount; ++i) {
    QUTTexture* texture = mgr->getIcon(0, i);
    ASSERT_NE(texture, nullptr) << i;
    EXPECT_EQ(texture->getImage()[0], i) << T2QME::Mgr::kIconNames[i];
  }
  EXPECT_EQ(panics_.only(), "");
  mgr->getIcon(0, 11);
  mgr->getIcon(1, 0);
  EXPECT_EQ(panics_.messages().size(), 2u);
  // The messages are reached through the manager's reference.
  EXPECT_EQ(mgr->getReference()->mContainer, mgr->getResourceContainer());
  EXPECT_NE(mgr->getResourceContainer()->getColour(1), nullptr);
  T2QME::TControl control;
  EXPECT_TRUE(control.initialize());
  EXPECT_TRUE(control.selectByText("0123_45"));
  EXPECT_FALSE(control.selectByText("0123_46"));
  // The foreign font's archive stays mounted.
  EXPECT_NE(QKRArchive::findMounted(static_cast<std::uint32_t>(qstl::dvd::path_to_entry("/message/font_foreign.szs")),
                                    nullptr),
            nullptr);
  // A second manager stops the game.
  panics_.messages().clear();
  T2QME::Mgr second(QKRHeap::getCurrentHeap());
  EXPECT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages()[0], "T2Assert");
}

TEST_F(MessageMgr, JapaneseUsesTheCacheFontAndUnmountsItsArchive) {
  Files files = discFiles();
  for (auto& [path, data] : files) {
    if (path == "/message/font_foreign.szs") path = "/message/font_jpn.szs";
    if (path == "/message/mesRes_eng.szs") path = "/message/mesRes_jpn.szs";
  }
  kit().insertDisc(files);
  // The cache font keeps its sheets in ARAM.
  ASSERT_NE(QKRAram::create(0x100000, 0x100000, 8, 7, 6), nullptr);
  sys->mLanguage = 5;
  T2QME::Mgr* mgr = T2QME::Mgr::create(QKRHeap::getCurrentHeap());
  EXPECT_EQ(panics_.only(), "");
  auto* font = dynamic_cast<QUTCacheFont*>(mgr->getFont());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->isValid());
  EXPECT_EQ(font->mPagingMode, 1u);
  EXPECT_EQ(QKRArchive::findMounted(static_cast<std::uint32_t>(qstl::dvd::path_to_entry("/message/font_jpn.szs")),
                                    nullptr),
            nullptr);
  EXPECT_EQ(std::string(T2QME::Mgr::kPreloadText).size(), 3u + 2 * 80);
}

TEST_F(MessageMgr, EveryMissingFileStopsTheGame) {
  const char* missing[] = {"/message/font_foreign.szs", "tufflet2main.bfn", "/user/Gorvath/arc/gameTex.szs",
                           "a_btn.bti", "t_btn.bti", "/message/mesRes_eng.szs", "tufflet2.bmg", "tufflet2.bmc"};
  for (const char* name : missing) {
    panics_.messages().clear();
    kit().insertDisc(discFiles(name));
    T2QME::Mgr* mgr = T2QME::Mgr::create(QKRHeap::getCurrentHeap());
    EXPECT_FALSE(panics_.messages().empty()) << name;
    if (!panics_.messages().empty()) EXPECT_EQ(panics_.messages()[0], "T2Assert") << name;
    QKRDelete(mgr);
  }
}

TEST(MessageIdText, ParsesDigitsSkippingOthers) {
  struct Row {
    const char* text;
    std::uint32_t id, sub;
  } rows[] = {{"0123_45", 123, 45}, {"12a4_5x", 124, 5}, {"x123_45", 123, 45}, {"9999?99", 9999, 99},
              {"0000_00", 0, 0},    {"1234567", 1234, 67}};
  for (const Row& r : rows) {
    std::uint32_t id = 7, sub = 7;
    T2QME::parseMessageIdText(r.text, &id, &sub);
    EXPECT_EQ(id, r.id) << r.text;
    EXPECT_EQ(sub, r.sub) << r.text;
  }
  // The pane tag's low seven bytes, first character most significant.
  std::uint64_t tag = 0;
  for (char c : std::string("0100_01")) tag = tag << 8 | static_cast<std::uint8_t>(c);
  tag |= std::uint64_t{'Z'} << 56;
  std::uint32_t id = 0, sub = 0;
  T2QME::convertPaneTag(tag, &id, &sub);
  EXPECT_EQ(id, 100u);
  EXPECT_EQ(sub, 1u);
}

TEST(MessageReference, WordZeroIsTheTestWordOthersCount) {
  T2QME::TReference reference;
  EXPECT_STREQ(reference.getString(0), "\x83\x65\x83\x58\x83\x67");  // テスト
  const int first = std::stoi(reference.getString(1));
  const int second = std::stoi(reference.getString(1));
  EXPECT_EQ(second, (first + 1) % 256);
  EXPECT_STREQ(reference.getString(0), "\x83\x65\x83\x58\x83\x67");
  for (int i = 0; i < 300; ++i) reference.getString(5);
  const int wrapped = std::stoi(reference.getString(9));
  EXPECT_EQ(wrapped, (second + 301) % 256);
}

}  // namespace
