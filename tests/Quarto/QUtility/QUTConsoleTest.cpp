// The text console's line ring, scrolling, the registry and the reports.
#include "Quarto/QUtility/QUTConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Feeds text to small consoles and reads the lines back by ring index, so an expected index is a
// slot in the ring and not a distance from the oldest line. The fixture creates the registry
// before a test body runs, since a new console enters it and may take the visible role at once.
// Most cases use print() directly; the last sends text through the report functions, which reach a
// console through the registry's report pointer.
class QUTConsoleTest : public kit_test::KitHeapTest {
 protected:
  QUTConsoleTest() : KitHeapTest(1 << 20) {}
  void SetUp() override {
    KitHeapTest::SetUp();
    QUTConsoleRegistry::create(nullptr);
  }
};

// Only the lead-byte test matters to the console's layout.
class SjisFont : public QUTFont {
 public:
  void setupDrawState() override {}
  float drawGlyph(float, float, float, float, int, bool) override { return 0.0f; }
  int getLeading() const override { return 0; }
  int getAscent() const override { return 0; }
  int getDescent() const override { return 0; }
  int getHeight() const override { return 0; }
  int getWidth() const override { return 0; }
  void getGlyphWidth(int, GlyphWidth* out) const override { *out = {0, 0}; }
  int getFontType() const override { return 2; }
  const void* getResource() const override { return nullptr; }
  // The mask undoes sign extension: where char is signed, byte 0x82 arrives as -126, and & 0xFF
  // turns it back into 0x82, inside the first range.
  bool isLeadByte(int byte) const override {
    const int b = byte & 0xFF;
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
};

TEST_F(QUTConsoleTest, TabsFillToTheNextStop) {
  QUTConsole* console = QUTConsole::create(40, 10, nullptr);
  console->print("ab\tc\n");
  EXPECT_STREQ(console->getLineText(0), "ab      c");
  // Column 8 is itself a stop, so the tab moves on a full eight columns to 16 instead of adding
  // nothing.
  console->print("12345678\tx");
  EXPECT_STREQ(console->getLineText(1), "12345678        x");
}

TEST_F(QUTConsoleTest, AFullRingDropsItsOldestLines) {
  QUTConsole* console = QUTConsole::create(10, 3, nullptr);
  // Slots 0, 1 and 2 take the first three lines and "four" overwrites slot 0. The last newline
  // then opens slot 1 and empties it, so a ring of three holds two finished lines plus the open
  // one, and the oldest is slot 2.
  console->print("one\ntwo\nthree\nfour\n");
  EXPECT_EQ(console->getOldestLine(), 2u);
  EXPECT_STREQ(console->getLineText(2), "three");
  EXPECT_STREQ(console->getLineText(0), "four");
  EXPECT_STREQ(console->getLineText(1), "");
  EXPECT_EQ(console->getCurrentLine(), 1u);
}

TEST_F(QUTConsoleTest, LongTextWrapsAndTwoByteCharactersStayWhole) {
  QUTConsole* console = QUTConsole::create(4, 10, nullptr);
  console->print("abcdef");
  EXPECT_STREQ(console->getLineText(0), "abcd");
  EXPECT_STREQ(console->getLineText(1), "ef");
  SjisFont font;
  console->mFont = &font;
  // The open line holds "ef", so 'g' fills column 2 and leaves one column of four. The pair needs
  // two and moves to the next line whole; without a font that reports 0x82 as a lead byte it could
  // be split.
  console->print("g\x82\x60");  // the pair arrives at the last column
  EXPECT_STREQ(console->getLineText(1), "efg");
  EXPECT_STREQ(console->getLineText(2), "\x82\x60");
}

TEST_F(QUTConsoleTest, StopOptionsDropTheRest) {
  QUTConsole* console = QUTConsole::create(10, 5, nullptr);
  console->mStopAtLineEnd = true;
  console->print("first\nsecond\n");
  EXPECT_STREQ(console->getLineText(0), "first");
  EXPECT_STREQ(console->getLineText(1), "");
  QUTConsole* full = QUTConsole::create(10, 3, nullptr);
  full->mStopWhenFull = true;
  // Three slots cannot take four lines. Output stops before slot 0 is reused, so "a" survives and
  // the oldest line stays 0.
  full->print("a\nb\nc\nd\n");
  EXPECT_STREQ(full->getLineText(0), "a");
  EXPECT_STREQ(full->getLineText(1), "b");
  EXPECT_EQ(full->getOldestLine(), 0u);
}

TEST_F(QUTConsoleTest, ScrollingStaysBetweenTheOldestAndTheNewestLine) {
  QUTConsole* console = QUTConsole::create(10, 50, nullptr);
  console->mVisibleLines = 5;
  for (int i = 0; i < 20; ++i) console->printf("%d\n", i);
  // Twenty newlines leave the current line at 20, and five visible lines ending there start at 20
  // - 5 + 1 = 16. The ring has 50 slots, so no index wraps here.
  EXPECT_EQ(console->getTopLine(), 16u);  // the view follows the output
  console->scroll(-1000);
  EXPECT_EQ(console->getTopLine(), console->getOldestLine());
  console->scroll(1000);
  EXPECT_EQ(console->getTopLine(), 16u);  // the current line is the last visible
  console->scroll(3);
  EXPECT_EQ(console->getTopLine(), 16u);
}

TEST_F(QUTConsoleTest, RegistryHandsOnTheVisibleRoleAndForgetsReportConsoles) {
  QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager();
  QUTConsole* a = QUTConsole::create(10, 3, nullptr);
  QUTConsole* b = QUTConsole::create(10, 3, nullptr);
  EXPECT_EQ(registry->getVisibleConsole(), a);
  QUTConsoleRegistry::setReportConsole(a);
  // The direct console is held outside the list, which leaves a as its one link. Removing a
  // therefore finds no successor for the visible role, though b still exists.
  registry->setDirectConsole(b);
  EXPECT_EQ(registry->getConsoles().getNumLinks(), 1u);
  registry->remove(a);
  EXPECT_EQ(registry->getVisibleConsole(), nullptr);
  EXPECT_EQ(QUTConsoleRegistry::getReportConsole(), nullptr);
  registry->setDirectConsole(nullptr);  // b returns to the list
  EXPECT_EQ(registry->getVisibleConsole(), b);
}

TEST_F(QUTConsoleTest, ReportsReachOnlyAnEnabledReportConsole) {
  QUTReport("dropped %d\n", 1);  // no report console
  QUTConsole* console = QUTConsole::create(80, 10, nullptr);
  QUTConsoleRegistry::setReportConsole(console);
  console->mOutputFlags = 0;
  QUTReport("silent\n");
  console->mOutputFlags = 3;
  QUTReport("%s %d\n", "value", 7);
  QUTWarnText("plain");
  EXPECT_STREQ(console->getLineText(0), "value 7");
  EXPECT_STREQ(console->getLineText(1), "plain");
  const std::string longText(400, 'x');
  QUTReport("%s", longText.c_str());  // cut at 255 characters
  // "plain" had no newline, so the long text starts at column 5: 260 characters over 80 columns
  // fill three lines and end at column 20.
  EXPECT_EQ(console->getColumn(), (5u + 255u) % 80u);  // after "plain"
}

}  // namespace
