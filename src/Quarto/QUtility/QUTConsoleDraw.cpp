// Drawing the consoles: over the picture with a font, or straight into the
// frame buffer.
#include "Quarto/QUtility/QUTConsole.h"

#include <cstring>

#include "QUTDraw2D.h"
#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/retrace.h"
#include "qstl/os/thread.h"

// Paints a console's window of lines either as a blended box with font text (modes 0 and 1) or
// straight into the frame buffer (mode 2), which needs no font. The registry draws its listed
// consoles in mode 1 and mVisible last in mode 0, so that one lands on top. The direct console is
// kept off the list and goes through drawDirect() instead. The modes share one loop that walks the
// ring from mTopLine.
void QUTConsole::draw(int mode) {
  if (!mVisible || mVisibleLines == 0) return;
  if (mode != 2 && mFont == nullptr) return;
  const float lineHeight = mCharHeight + 2.0f;
  QUTFrameBufferPrint* print = QUTFrameBufferPrint::get();
  if (mode == 2) {
    if (print == nullptr) return;
    // With 50 columns, 23 visible lines, character height 6 and position (15, 26) this clears 306
    // x 188 pixels from (12, 24).
    print->erase(static_cast<int>(mPositionX) - 3, static_cast<int>(mPositionY) - 2,
                 static_cast<int>(mColumns * 6 + 6),
                 static_cast<int>(static_cast<float>(mVisibleLines) * lineHeight + 4.0f));
    print->setColor(255, 255, 255);
  } else {
    std::uint32_t width = 0, height = 0;
    qut_draw::screenSize(&width, &height);
    qut_draw::setOrtho(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), -1.0f,
                       1.0f);
    const float left = static_cast<float>(mPositionX) - 2.0f;
    const float top = static_cast<float>(mPositionY) - lineHeight;
    qut_draw::fillBox(left, top, left + static_cast<float>(mColumns) * mCharWidth + 4.0f,
                      top + static_cast<float>(mVisibleLines) * lineHeight,
                      qut_draw::colorOf(mode == 0 ? mBoxColorActive : mBoxColorInactive));
    // fillBox() leaves the pipeline set for untextured boxes, so the font's state has to come
    // after it.
    mFont->setupDrawState();
    VXColor colour{230, 230, 230, 255};
    if (mode == 0) {
      // White means the newest line is in view, reddish that the oldest is at the top, bluish
      // somewhere in between.
      if (offset(mTopLine, mCurrentLine) < mVisibleLines) {
        colour = {255, 255, 255, 255};
      } else if (mTopLine == mOldestLine) {
        colour = {255, 230, 230, 255};
      } else {
        colour = {230, 230, 255, 255};
      }
    }
    mFont->setColor(colour);
  }
  std::uint32_t line = mTopLine;
  for (std::uint32_t i = 1; i <= mVisibleLines && isLineUsed(line); ++i) {
    const float y = static_cast<float>(mPositionY) + static_cast<float>(i - 1) * lineHeight;
    const char* text = getLineText(line);
    if (mode == 2) {
      print->drawString(static_cast<int>(mPositionX), static_cast<int>(y), false, text);
    } else {
      mFont->drawString(static_cast<float>(mPositionX), y, mCharWidth, mCharHeight, text,
                        static_cast<int>(std::strlen(text)), true);
    }
    line = nextLine(line);
    // A full ring has no unused line to end on, so the walk stops when it comes round to the
    // oldest.
    if (line == mOldestLine) break;
  }
}

void QUTConsoleRegistry::draw() {
  for (QSUPtrLink* link = mConsoles.getFirst(); link != nullptr; link = link->getNext()) {
    auto* console = static_cast<QUTConsole*>(link->getObject());
    if (console != mVisible) console->draw(1);
  }
  if (mVisible != nullptr) mVisible->draw(0);
}

void QUTConsoleRegistry::drawDirect(bool wait) {
  if (mDirect == nullptr) return;
  if (wait) {
    // The retrace count has to advance for the loop to end, and the exception thread calls this
    // with interrupts disabled.
    const std::uint8_t level = qstl::os::enable_interrupts();
    const std::uint32_t start = qstl::os::get_retrace_count();
    while (qstl::os::get_retrace_count() == start) qstl::os::yield_thread();
    qstl::os::restore_interrupts(level);
  }
  mDirect->draw(2);
}
