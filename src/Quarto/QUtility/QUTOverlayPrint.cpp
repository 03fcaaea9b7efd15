// The overlay printer and the assertion display.
#include "Quarto/QUtility/QUTOverlayPrint.h"

#include <cstring>
#include <new>

#include "QUTDraw2D.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "qstl/os/retrace.h"

// Shows timed text messages over the picture and a two-line assertion notice. Messages are copied
// into a linked list, drawn in the order they were added and freed when their frame count runs
// out. The assertion display keeps static lines and a countdown, and draws through either the
// frame-buffer printer or the overlay printer's font.
QUTOverlayPrint* QUTOverlayPrint::sInstance = nullptr;
std::uint32_t QUTAssertDisplay::sCount = 0;
char QUTAssertDisplay::sLines[2][64] = {};

// Once the printer exists, later calls return it and ignore their arguments. The heap is
// remembered because messages are allocated from it and freed to it.
QUTOverlayPrint* QUTOverlayPrint::start(QUTFont* font, QKRHeap* heap) {
  if (sInstance == nullptr) {
    if (heap == nullptr) heap = QKRHeap::getCurrentHeap();
    if (void* block = QKRHeap::alloc(sizeof(QUTOverlayPrint), 0, heap)) {
      sInstance = new (block) QUTOverlayPrint();
      sInstance->mFont = font;
      sInstance->mHeap = heap;
    }
  }
  return sInstance;
}

QUTFont* QUTOverlayPrint::changeFont(QUTFont* font) {
  if (sInstance == nullptr) return nullptr;
  QUTFont* old = sInstance->mFont;
  // A null font changes nothing, so it serves to ask for the current one.
  if (font != nullptr) sInstance->mFont = font;
  return old;
}

bool QUTOverlayPrint::add(int x, int y, int frames, const char* text) {
  const std::size_t length = std::strlen(text);
  auto* entry = static_cast<Entry*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Entry) + length), 0, mHeap));
  if (entry == nullptr) return false;
  entry->mNext = nullptr;
  entry->mX = static_cast<std::int16_t>(x);
  entry->mY = static_cast<std::int16_t>(y);
  entry->mFramesLeft = static_cast<std::int16_t>(frames);
  entry->mLength = static_cast<std::int16_t>(length);
  std::memcpy(entry->mText, text, length + 1);
  // Walking to the end keeps the drawing order, so a later message covers an earlier one where
  // they overlap.
  Entry** tail = &mFirst;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = entry;
  return true;
}

void QUTOverlayPrint::flush() {
  std::uint32_t width = 0, height = 0;
  qut_draw::screenSize(&width, &height);
  flush(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

void QUTOverlayPrint::flush(float x, float y, float width, float height) {
  // Without a font the messages do not age; they wait until one is set.
  if (mFont == nullptr || mFirst == nullptr) return;
  qut_draw::setOrtho(x, y, width, height, -1.0f, 1.0f);
  mFont->setupDrawState();
  mFont->setColor(mColor);
  // Holding the address of the link lets an entry be removed without tracking its predecessor,
  // whether it is the first or not.
  Entry** link = &mFirst;
  while (Entry* entry = *link) {
    if (mVisible) {
      mFont->drawString(entry->mX, entry->mY, static_cast<float>(mFont->getWidth()),
                        static_cast<float>(mFont->getHeight()), entry->mText, entry->mLength,
                        true);
    }
    // Hidden messages age too. A message added with 1 frame, or with 0, gets one pass and is then
    // removed.
    if (--entry->mFramesLeft <= 0) {
      *link = entry->mNext;
      QKRHeap::free(entry, mHeap);
    } else {
      link = &entry->mNext;
    }
  }
}

void QUTAssertDisplay::setMessageCount(int n) { sCount = n > 0 ? static_cast<std::uint32_t>(n) : 0; }

// Both flushes spend the same count, one per call. A count of 10 shows the notice for five calls;
// the last five counts run down without drawing.
bool QUTAssertDisplay::step() {
  if (sCount == 0) return false;
  --sCount;
  return sCount >= 5;
}

void QUTAssertDisplay::flushDirect() {
  if (!step()) return;
  QUTFrameBufferPrint* print = QUTFrameBufferPrint::get();
  if (print == nullptr) return;
  // The printer is shared, so its colour is put back after the two lines.
  const std::uint32_t previous = print->getColor();
  print->setColor(255, 200, 200);
  print->drawString(16, 16, false, sLines[0]);
  print->drawString(16, 24, false, sLines[1]);
  print->setColor(previous);
}

void QUTAssertDisplay::flushOverlay() {
  if (!step()) return;
  QUTOverlayPrint* printer = QUTOverlayPrint::get();
  if (printer == nullptr || printer->mFont == nullptr) return;
  QUTFont* font = printer->mFont;
  font->setupDrawState();
  const auto pulse =
      static_cast<std::uint8_t>(15 + 16 * ((qstl::os::get_retrace_count() >> 2) % 16));
  font->setColor({255, pulse, pulse, 255});
  const auto w = static_cast<float>(font->getWidth());
  const auto h = static_cast<float>(font->getHeight());
  font->drawString(30.0f, 36.0f, w, h, sLines[0], static_cast<int>(std::strlen(sLines[0])), true);
  font->drawString(30.0f, 54.0f, w, h, sLines[1], static_cast<int>(std::strlen(sLines[1])), true);
}
