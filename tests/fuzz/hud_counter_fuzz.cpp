// Fuzz target: the digit counters' pane discovery and layout on hostile
// layouts. The first byte picks one of the field HUD's layouts (or, past
// them, takes the rest of the input as the layout itself); the next bytes
// give the counter kind, the digit and pane counts, the first tag, the
// watched values and a slot reveal, and the bytes after them overwrite the
// picked layout at chosen offsets (missing panes, broken boxes, odd
// tags). Every setup ends in its panic or a counter that lays out and
// updates within its digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/support/QSUInputStream.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenCounters.h"
#include "fuzz/game_input_heap.h"
#include "support/hud_files.h"
#include "support/archive_copy.h"

namespace {

// The HUD archive (fonts, icons) mounted once in the root heap.
void mountFonts() {
  static bool mounted = [] {
    return test_support::mount_archive_copy(test_support::hud_archive(), fuzz_kit::rootHeap()) != nullptr;
  }();
  if (!mounted) std::abort();
}

std::uint8_t at(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mountFonts();
  fuzz_kit::InputHeap input(1u << 20);
  const std::vector<std::string> names = test_support::hud_layout_names();
  const std::size_t pick = at(data, size, 0);
  std::vector<std::uint8_t> layout;
  constexpr std::size_t kParams = 16;
  if (pick < names.size()) {
    layout = test_support::hud_layout(test_support::hud_nodes(names[pick]));
    // Patches: (offset u16, byte) triples.
    for (std::size_t i = kParams; i + 2 < size; i += 3) {
      const std::size_t offset = static_cast<std::size_t>(data[i]) << 8 | data[i + 1];
      if (offset < layout.size()) layout[offset] = data[i + 2];
    }
  } else if (size > kParams) {
    layout.assign(data + kParams, data + size);
  }
  auto* screen = new (4) T2DScreen::Mgr();
  if (screen == nullptr) return 0;
  if (!layout.empty()) {
    QSUMemoryInputStream stream(layout.data(), static_cast<std::int32_t>(layout.size()));
    screen->setResource(&stream, 0x1040000, nullptr);
  }
  static const char* const kTags[] = {"c_mr", "c_s1", "dc_r", "dr_r", "Ppoko01", "toyo_13", "a_k1", "Nhari"};
  const std::uint64_t tag = Q2DTag(kTags[at(data, size, 2) % 8]);
  const std::uint64_t tag2 = Q2DTag(kTags[at(data, size, 6) % 8]);
  const int maxDigits = static_cast<std::int8_t>(at(data, size, 3));
  const int paneCount = static_cast<std::int8_t>(at(data, size, 4));
  std::uint32_t value = static_cast<std::uint32_t>(at(data, size, 7)) << 24 | at(data, size, 8) << 16 |
                        at(data, size, 9) << 8 | at(data, size, 10);
  cw::Screen::CallBack_CounterRV* counter = nullptr;
  cw::Screen::CallBack_CounterSlot* slot = nullptr;
  switch (at(data, size, 1) % 4) {
    case 0:
      counter = cw::Screen::setCallBackCounterByTag(screen, tag, &value, maxDigits, true, at(data, size, 5) & 1,
                                                    nullptr);
      break;
    case 1:
      counter = cw::Screen::setCallBackCounter(screen, tag, tag2, at(data, size, 5) & 1 ? tag2 : 0, &value,
                                               maxDigits, paneCount, at(data, size, 5) & 2, nullptr);
      break;
    case 2:
      counter = cw::Screen::setCallBackCounterDay(screen, tag, tag2, Q2DTag("dcsc"), &value, maxDigits, nullptr);
      break;
    default:
      slot = cw::Screen::setCallBackCounterSlot(screen, tag, &value, maxDigits, true, at(data, size, 5) & 1, nullptr);
      counter = slot;
      break;
  }
  if (counter != nullptr) {
    if (counter->mMaxDigits < 2 || counter->mMaxDigits > 10) std::abort();
    counter->setAlignment(at(data, size, 11) % 3);
    counter->setBlank(at(data, size, 12) & 1);
    counter->setRandom(at(data, size, 12) & 2);
    counter->setAnimatePadding(at(data, size, 12) & 4);
    if (slot != nullptr) {
      slot->start(0.1f);
      slot->reveal(static_cast<std::int8_t>(at(data, size, 13)));
    }
    for (int frame = 0; frame < 40; ++frame) {
      value = value * 1664525u + 1013904223u * static_cast<std::uint32_t>(frame & 1);
      screen->update();
      if (frame == 20) counter->popAll(static_cast<float>(at(data, size, 14) % 40));
      if (counter->mDigits < 1 || counter->mDigits > 10) std::abort();
    }
    counter->hide();
    counter->show();
  }
  QKRDelete(screen);
  return 0;
}
