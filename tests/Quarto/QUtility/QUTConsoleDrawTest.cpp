// Drawing the consoles: into the frame buffer (the direct console) and over
// the picture with a font; the registry's draw order.
#include "Quarto/QUtility/QUTConsole.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/FontCapture.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/convert/font.h"

namespace {

class QUTConsoleDrawTest : public kit_test::KitHeapTest {
 protected:
  QUTConsoleDrawTest() : KitHeapTest(1 << 20) {}
  void SetUp() override {
    KitHeapTest::SetUp();
    QUTConsoleRegistry::create(nullptr);
  }
};

TEST_F(QUTConsoleDrawTest, TheDirectModeErasesItsBoxAndPrintsInWhite) {
  QUTFrameBufferPrint* print = QUTFrameBufferPrint::start();
  std::vector<std::uint16_t> frame(320 * 240, 0x5555);
  print->changeFrameBuffer(frame.data(), 320, 240);
  print->setColor(255, 0, 0);
  QUTConsole* console = QUTConsole::create(10, 4, nullptr);
  console->mPositionX = 20;
  console->mPositionY = 20;
  console->mCharHeight = 6.0f;
  console->print("|\n");
  console->draw(2);
  EXPECT_EQ(frame[18 * 320 + 17], 0x1080);            // the box's corner: (x - 3, y - 2)
  EXPECT_EQ(frame[20 * 320 + 22] >> 8, 235);          // '|' in white
  EXPECT_EQ(frame[18 * 320 + 17 + 66], 0x5555);       // columns x 6 + 6 wide
  console->mVisible = false;
  frame.assign(frame.size(), 0x5555);
  console->draw(2);
  EXPECT_EQ(frame[20 * 320 + 22], 0x5555);            // hidden: nothing
}

TEST_F(QUTConsoleDrawTest, FontModesNeedAFontAndDrawEveryUsedLine) {
  QUTConsole* console = QUTConsole::create(20, 5, nullptr);
  console->print("one\ntwo\n");
  font_test::Capture dl;
  dl.take();
  console->draw(0);
  EXPECT_TRUE(font_test::lastQuad(dl.take()).empty());  // no font
  QUTResFont font(const_cast<std::uint32_t*>(qstl::byteswap::resident_font_words().data()), 16736,
                  nullptr);
  console->mFont = &font;
  console->mCharWidth = 12.0f;
  console->mCharHeight = 12.0f;
  console->draw(0);
  const std::vector<font_test::Vertex> last = font_test::lastQuad(dl.take());
  ASSERT_EQ(last.size(), 4u);
  // The last glyph drawn is the 'o' of "two" on the second line: baseline
  // y + line height, in white (the view shows the current line).
  EXPECT_FLOAT_EQ(last[3].y, 50.0f + 14.0f);
  EXPECT_EQ(last[0].g, 255);
  console->draw(1);
  EXPECT_EQ(font_test::lastQuad(dl.take()).at(0).g, 230);  // inactive text
}

TEST_F(QUTConsoleDrawTest, TheRegistryDrawsTheVisibleConsoleLast) {
  QUTResFont font(const_cast<std::uint32_t*>(qstl::byteswap::resident_font_words().data()), 16736,
                  nullptr);
  QUTConsole* first = QUTConsole::create(20, 5, nullptr);
  QUTConsole* second = QUTConsole::create(20, 5, nullptr);
  for (QUTConsole* c : {first, second}) {
    c->mFont = &font;
    c->mCharWidth = c->mCharHeight = 12.0f;
  }
  first->print("a");
  second->print("b");
  ASSERT_EQ(QUTConsoleRegistry::getManager()->getVisibleConsole(), first);
  font_test::Capture dl;
  dl.take();
  QUTConsoleRegistry::getManager()->draw();
  // "a" ('a' is glyph 65: column 23, texel x 276) is drawn last, active.
  const std::vector<font_test::Vertex> last = font_test::lastQuad(dl.take());
  ASSERT_EQ(last.size(), 4u);
  EXPECT_EQ(last[0].s, (276u << 15) / 512);
  EXPECT_EQ(last[0].g, 255);
}

}  // namespace
