// Fuzz target: one message entry of arbitrary bytes (tags of any length and
// group, tags running past the entry, icon, ruby and colour tags of every
// size) played through the game's message control: the typing sequence
// with scripted pads and the renderer's measuring and drawing passes, and
// the message-id text parser on the first bytes. Every input ends in the
// game's panic (hooked here) or a bounded stop; nothing is read outside
// the entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QMessage/QMessageResource.h"
#include "Quarto/QUtility/QUTFont.h"
#include "T2QME/messageMgr.h"
#include "T2QME/messageObj.h"
#include "T2QME/messageRendering.h"
#include "T2QME/messageSequence.h"
#include "T2QME/windowMessage.h"
#include "support/message_writers.h"
#include "sysCommonU/SysPanic.h"
#include "fuzz/kit_arena.h"
#include "sysVTU/Controller.h"

namespace {

using fuzz_kit::rootHeap;

// Fixed metrics; two-byte characters after 0x81-0x9F lead bytes.
class Font : public QUTFont {
 public:
  // No font resource is loaded (getResource gives null), so the flag is set by hand.
  Font() { mValid = true; }
  void setupDrawState() override {}
  void setupDrawState(VXColor, VXColor) override {}
  // Draws nothing: it adds the code to mSum and returns the requested width as the result.
  float drawGlyph(float, float, float w, float, int code, bool) override {
    mSum += static_cast<std::uint32_t>(code);
    return w;
  }
  int getLeading() const override { return 28; }
  int getAscent() const override { return 18; }
  int getDescent() const override { return 6; }
  int getHeight() const override { return 24; }
  int getWidth() const override { return 24; }
  // Widths vary with the code so that measuring sees uneven text: code 65 gives 1 and 13. The
  // first value stays within 0 to 3, the second within 12 to 19.
  void getGlyphWidth(int code, GlyphWidth* out) const override {
    *out = GlyphWidth{static_cast<std::uint8_t>(code & 3), static_cast<std::uint8_t>(12 + (code & 7))};
  }
  int getCellWidth() const override { return 24; }
  int getCellHeight() const override { return 24; }
  int getFontType() const override { return 2; }
  const void* getResource() const override { return nullptr; }
  bool isLeadByte(int byte) const override { return byte >= 0x81 && byte <= 0x9F; }
  std::uint32_t mSum = 0;
};

// Puts a fixed reference and container under any of the three control types. Both overrides also
// store the pointer in the base's own field on each call. The pointers are borrowed, so their
// targets must outlive the control.
template <typename Base>
class Control : public Base {
 public:
  Control(T2QME::TReference* reference, QMessage::TResourceContainer* container)
      : mFixed(reference), mFixedContainer(container) {}
  T2QME::TReference* getReference() override { return this->mReference = mFixed; }
  QMessage::TResourceContainer* getResourceContainer() override { return this->mContainer = mFixedContainer; }
  T2QME::TReference* mFixed;
  QMessage::TResourceContainer* mFixedContainer;
};

// Runs one control of type Base through the message for at most 240 frames, then selects once more
// by text, draws and deletes it. Container, reference and font are shared by all three runs.
template <typename Base>
void play(QMessage::TResourceContainer& container, T2QME::TReference& reference, Font& font, std::uint8_t steer,
          const char* idText) {
  Controller pad1(-1), pad2(-1);
  {
    auto* control = new Control<Base>(&reference, &container);
    control->initialize();
    control->setFont(&font);
    if constexpr (std::is_base_of_v<T2QME::Window::TControl, Base>) {
      if constexpr (!std::is_base_of_v<T2QME::IllustratedBook::TControl, Base>) {
        // The pool size runs from 8 to 23, taken from the low four bits of steer.
        control->initDrawInfoPool(8 + (steer & 15));
      }
    }
    control->setRubyFont((steer & 0x80) != 0 ? &font : nullptr);
    T2QME::TRenderingProcessor* renderer = control->getRenderer();
    if (renderer != nullptr) {
      static constexpr std::uint32_t kFlags[3] = {0x110, 0x220, 0x440};
      // A steer of 4 picks index 1, so 0x220.
      renderer->mLayoutFlags = kFlags[steer % 3];
      renderer->mBoxWidth = 400.0f;
      renderer->mBoxHeight = 200.0f;
    }
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    control->selectById(1, 2);
    for (int frame = 0; frame < 240; ++frame) {
      // 7 and 5 share no factor, so 0x0100 is pressed on one frame in five: with steer 0 on frames
      // 0, 5, 10. 0x0200 comes on multiples of 37 not already taken, such as 37 and 74.
      const std::uint32_t press = (frame * 7 + steer) % 5 == 0 ? 0x0100u : (frame % 37 == 0 ? 0x0200u : 0u);
      pad1.mButton.mTrigger = press;
      // Bit 0x10 of steer holds 0x0100 down on every frame, while the trigger above still carries
      // only the new presses.
      pad1.mButton.mButton = press | ((steer & 0x10) != 0 ? 0x0100u : 0u);
      Controller* second = (steer & 0x20) != 0 ? &pad2 : nullptr;
      control->setPads(&pad1, second);
      const bool running = control->update(&pad1, second);
      if constexpr (std::is_base_of_v<T2QME::IllustratedBook::TControl, Base>) {
        control->scroll(static_cast<float>(frame % 7) - 3.0f);
      }
      control->draw(identity, identity);
      // Tested after drawing, so the frame on which update reports the end is drawn too.
      if (!running) break;
    }
    // Drawn without an update in between, so the renderer also meets a selection that has not been
    // stepped.
    control->selectByText(idText);
    control->draw(identity, identity);
    QKRDelete(control);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  QKRHeap* root = rootHeap();
  if (root == nullptr) std::abort();
  QKRExpHeap* heap = QKRExpHeap::create(4u << 20, root, false);
  if (heap == nullptr) std::abort();
  // Must precede play, so that allocations taken from the current heap land in the one destroyed
  // at the end.
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&fuzz_kit::ignorePanic);
  {
    const std::uint8_t steer = data[0];
    // The id text: up to seven of the first bytes.
    char idText[8] = {};
    // At most seven bytes are copied, so the eighth stays zero and ends the text. The same bytes
    // also begin the message entry.
    for (std::size_t i = 0; i < 7 && i + 1 < size; ++i) idText[i] = static_cast<char>(data[1 + i]);
    std::uint32_t id = 0, subId = 0;
    T2QME::parseMessageIdText(idText, &id, &subId);

    test_support::MesgSpec spec;
    spec.encoding = 3;
    // Entries are 4 or 8 bytes, by bit 4 of steer.
    spec.entrySize = static_cast<std::uint16_t>(4 + (steer & 4));
    spec.mid1 = true;
    spec.format = 1;
    // Built with an explicit length, so zero bytes inside the input stay in the message.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    spec.entries.push_back({text, {static_cast<std::uint8_t>(steer >> 3), 0, 0, 0}});
    // Gives 0x102, the pair 1 and 2 that play passes to selectById.
    spec.ids.push_back(1 << 8 | 2);
    const std::vector<std::uint8_t> bmg = test_support::write_mesg(spec);
    const std::vector<std::uint8_t> bmc = test_support::write_mgcl({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    QMessage::TResourceContainer container;
    QMessage::TParse(&container).parse(bmg.data(), static_cast<std::uint32_t>(bmg.size()), 0);
    QMessage::TParse_color(&container).parse(bmc.data(), static_cast<std::uint32_t>(bmc.size()), 0);
    T2QME::TReference reference(&container);
    Font font;
    // The plus turns the lambda into a function pointer, which the conditional needs to pair it
    // with nullptr. The switch is static, so it is cleared again after the last run.
    T2QME::TRenderingProcessor::setRubySwitch((steer & 0x40) != 0 ? +[] { return false; } : nullptr);
    play<T2QME::TControl>(container, reference, font, steer, idText);
    play<T2QME::Window::TControl>(container, reference, font, steer, idText);
    play<T2QME::IllustratedBook::TControl>(container, reference, font, steer, idText);
    T2QME::TRenderingProcessor::setRubySwitch(nullptr);
  }
  Sys::setPanicHook(previous);
  // The root becomes current before the input's heap is destroyed, otherwise the current heap
  // would be a dead one. The block above has already ended, so its objects are gone by then.
  QKRHeap::makeCurrent(root);
  heap->destroy();
  return 0;
}
