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

// Creates the message manager from generated discs and checks what it loads, what it keeps mounted
// and what stops the game. A disc is inserted, and the language changed if need be, before
// create(), since that call does the loading. Stops land in panics_ without ending the test. The
// plain tests at the end cover message-id parsing and the reference's word counter, which need no
// disc.
class MessageMgr : public MessageTest {
 protected:
  void TearDown() override {
    QKRDelete(T2QME::Mgr::sInstance);
    MessageTest::TearDown();
  }
};

TEST_F(MessageMgr, LoadsTheEnglishFontIconsAndMessages) {
  kit().insertDisc(discFiles());
  {
    // Before the manager there is no reference: the processors' factories stop the game.
    T2QME::TControl early;
    early.initialize();
    ASSERT_FALSE(panics_.messages().empty());
    EXPECT_EQ(common_test::PanicCapture::stops().front().file, "include\\T2QME/messageObj");
    panics_.messages().clear();
  }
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
    // discFiles() fills icon i's pixels with the value i, so the first image byte shows that each
    // name landed in its own slot.
    EXPECT_EQ(texture->getImage()[0], i) << T2QME::Mgr::kIconNames[i];
  }
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(mgr->getIcon(0, 11), nullptr);
  EXPECT_EQ(mgr->getIcon(1, 0), nullptr);
  EXPECT_EQ(mgr->getIcon(0, -1), nullptr) << "below the first icon as past the last";
  // One stop for each of the three lookups above, on top of none before them: 11 is one past the
  // last icon, 10, and row 1 is refused like index -1.
  EXPECT_EQ(panics_.messages().size(), 3u);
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
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\messageMgr");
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
  // Set before create(), which chooses its archives by language: 5 leads to the _jpn paths. The
  // loop above renamed the English archives, so a manager still asking for those would stop.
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
    if (!panics_.messages().empty()) {
      EXPECT_EQ(panics_.messages()[0], "T2Assert") << name;
    }
    // Deleted in every round, because a manager left alive would make the next one stop the game
    // and hide whether the missing file did.
    QKRDelete(mgr);
  }
}

// Positions are fixed: characters 0 to 3 give the id, character 4 is ignored whatever it is, and 5
// and 6 give the sub id. A non-digit adds no decimal place, so "12a4_5x" gives 124 and 5, and
// "1234567" gives 1234 and 67.
TEST(MessageIdText, ParsesDigitsSkippingOthers) {
  struct Row {
    const char* text;
    std::uint32_t id, sub;
  } rows[] = {{"0123_45", 123, 45}, {"12a4_5x", 124, 5}, {"x123_45", 123, 45}, {"9999?99", 9999, 99},
              {"0000_00", 0, 0},    {"1234567", 1234, 67}};
  for (const Row& r : rows) {
    // Both start at 7 so that the "0000_00" row proves zeros are written, not just left over.
    std::uint32_t id = 7, sub = 7;
    T2QME::parseMessageIdText(r.text, &id, &sub);
    EXPECT_EQ(id, r.id) << r.text;
    EXPECT_EQ(sub, r.sub) << r.text;
  }
  // The pane tag's low seven bytes, first character most significant.
  std::uint64_t tag = 0;
  for (char c : std::string("0100_01")) tag = tag << 8 | static_cast<std::uint8_t>(c);
  // The top byte must be ignored. If 'Z' were read as the first character, the id would come from
  // "Z010" and be 10, not 100.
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
  // More than 256 calls, so the counter wraps wherever it started. The index does not matter as
  // long as it is not 0: these 300 calls and the one below make 301, so a second of 1 leads to 302
  // % 256 = 46.
  for (int i = 0; i < 300; ++i) reference.getString(5);
  const int wrapped = std::stoi(reference.getString(9));
  EXPECT_EQ(wrapped, (second + 301) % 256);
}

}  // namespace
