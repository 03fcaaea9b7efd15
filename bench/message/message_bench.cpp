// The window message renderer on one 1,024-character page (16 lines of 64
// characters): every frame the whole page is drawn at its last position
// with the appear animation's draw-info look-ups, beside the measuring pass
// alone, in microseconds a frame.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QMessage/QMessageResource.h"
#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/math/QMath.h"
#include "T2QME/messageMgr.h"
#include "T2QME/windowMessage.h"
#include "TSSystem/TSGame.h"
#include "vesper/os/memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fixed metrics; drawing only sums the codes.
class Font : public QUTFont {
 public:
  // No font resource is loaded (getResource returns null), so the valid flag has to be set by
  // hand.
  Font() { mValid = true; }
  void setupDrawState() override {}
  void setupDrawState(VXColor, VXColor) override {}
  // Returns the width it was handed and adds up the codes, so the cost of a frame is the
  // renderer's own work. The sum is unsigned and wraps harmlessly over long runs.
  float drawGlyph(float, float, float w, float, int code, bool) override {
    mSum += static_cast<std::uint32_t>(code);
    return w;
  }
  int getLeading() const override { return 28; }
  int getAscent() const override { return 18; }
  int getDescent() const override { return 6; }
  int getHeight() const override { return 24; }
  int getWidth() const override { return 12; }
  // Every code gets the same width, 12, which agrees with getCellWidth.
  void getGlyphWidth(int, GlyphWidth* out) const override { *out = GlyphWidth{0, 12}; }
  int getCellWidth() const override { return 12; }
  int getCellHeight() const override { return 24; }
  int getFontType() const override { return 0; }
  const void* getResource() const override { return nullptr; }
  bool isLeadByte(int) const override { return false; }
  std::uint32_t mSum = 0;
};

// Big-endian: 0x0102 is stored as 01 02. Bits above the low 16 are dropped by the casts.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
// Appends a block of a four-letter type, a 32-bit size and the body. The size counts the 8 header
// bytes and the zero padding, which brings the block to a multiple of 32. The 16-byte INF1 body
// grows to 24 and is stored with size 32; the 1,026 bytes of DAT1 grow to 1,048 with size 1,056.
// The body is taken by value, so the padding stays out of the caller's vector.
void block(std::vector<std::uint8_t>& out, const char* type, std::vector<std::uint8_t> body) {
  while ((body.size() + 8) % 32 != 0) body.push_back(0);
  out.insert(out.end(), type, type + 4);
  put32(out, static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
}

// One message file ("MESG" "bmg1") with the text as entry 0.
std::vector<std::uint8_t> messageFile(const std::string& text) {
  // One entry of 8 bytes, made of the last two put32 values. The first of them, 1, is the text's
  // offset in DAT1, so it must change if anything is put before the text there.
  std::vector<std::uint8_t> inf;
  put16(inf, 1);
  put16(inf, 8);
  put16(inf, 0);
  put16(inf, 0);
  put32(inf, 1);
  put32(inf, 0);
  // One zero byte at offset 0, which moves the text to offset 1; another zero ends the text.
  std::vector<std::uint8_t> dat{0};
  dat.insert(dat.end(), text.begin(), text.end());
  dat.push_back(0);
  std::vector<std::uint8_t> file{'M', 'E', 'S', 'G', 'b', 'm', 'g', '1'};
  put32(file, 0);
  // Must equal the number of block calls below.
  put32(file, 2);
  file.push_back(3);
  // The 17 bytes written so far are filled up to a 32-byte header, so the first block starts on a
  // 32-byte boundary.
  file.resize(32, 0);
  block(file, "INF1", inf);
  block(file, "DAT1", dat);
  return file;
}

// Hands the control a reference and a container made by main. Both are held as plain pointers, so
// they must outlive it.
class Control : public T2QME::Window::TControl {
 public:
  Control(T2QME::TReference* reference, QMessage::TResourceContainer* container)
      : mFixed(reference), mFixedContainer(container) {}
  // Also stores the pointer in the base's member on each call, so base code reading mReference
  // directly sees the same object.
  T2QME::TReference* getReference() override { return mReference = mFixed; }
  QMessage::TResourceContainer* getResourceContainer() override { return mContainer = mFixedContainer; }
  T2QME::TReference* mFixed;
  QMessage::TResourceContainer* mFixedContainer;
};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
  QMath::buildTables();
  // 64-bit elements keep the arena's start aligned to 8 bytes. Both arena bounds are set before
  // createRoot, which builds the root heap.
  static std::vector<std::uint64_t> arena((16u << 20) / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + (16u << 20));
  QKRHeap* root = QKRExpHeap::createRoot(1, false);
  QKRHeap::makeCurrent(root);

  std::string text;
  for (int line = 0; line < 16; ++line) {
    // 63 equal letters and a line break make 64 characters. The last line ends in 'z' instead, so
    // the text is exactly 16 x 64 = 1,024 characters with no empty line after it.
    text += std::string(63, static_cast<char>('a' + line));
    text += line < 15 ? '\n' : 'z';
  }
  const std::vector<std::uint8_t> file = messageFile(text);
  QMessage::TResourceContainer container;
  QMessage::TParse(&container).parse(file.data(), static_cast<std::uint32_t>(file.size()), 0);
  T2QME::TReference reference(&container);
  Font font;
  TSGame::SeMgr sounds;
  TSGame::SeMgr::sInstance = &sounds;
  auto* control = new Control(&reference, &container);
  control->initialize();
  control->setFont(&font);
  // One draw-info entry for each of the page's 1,024 characters.
  control->initDrawInfoPool(1024);
  T2QME::TRenderingProcessor* renderer = control->getRenderer();
  // Wide and high enough for the page in this font: 64 x 12 = 768 across and 16 x 28 = 448 down.
  renderer->mBoxWidth = 800.0f;
  renderer->mBoxHeight = 700.0f;
  control->selectByCode(0);
  // The whole page typed: its last position.
  control->getSequence()->mWait = 0.0f;
  // With wait and timer at zero, process is called until it returns false, all before the clock
  // starts.
  control->getSequence()->mTimer = 0.0f;
  while (control->process()) {
  }
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  const auto drawStart = Clock::now();
  for (int i = 0; i < frames; ++i) {
    renderer->tick();
    control->draw(identity, identity);
  }
  const double drawUs = std::chrono::duration<double, std::micro>(Clock::now() - drawStart).count() / frames;

  const auto measureStart = Clock::now();
  // Code 0 is the message selected above, so both figures are for the same text.
  for (int i = 0; i < frames; ++i) renderer->layoutByCode(0);
  const double measureUs = std::chrono::duration<double, std::micro>(Clock::now() - measureStart).count() / frames;

  std::printf("1,024-character window page, %d frames\n", frames);
  std::printf("  drawn at its last position: %8.2f us a frame (%d characters drawn)\n", drawUs,
              renderer->mElementsDrawn);
  std::printf("  measuring pass alone:       %8.2f us a frame\n", measureUs);
  std::printf("  (glyph sum %u)\n", font.mSum);
  return 0;
}
