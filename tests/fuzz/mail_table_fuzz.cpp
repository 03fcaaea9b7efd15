// Fuzz target: the mail table reader. The input is the whole
// "mail_table.bin" (counts past the file or above 128, names without
// their end, odd name lengths, icon flags without a name). A table that is
// taken is walked: every icon name is read to its end, the first 16 bytes
// act as the read set, and the day's mail is chosen for the kind of every
// mail; the choice must name an available mail of that kind, or be -1 when
// there is none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game_input_heap.h"
#include "hd/MailTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  // An exact copy: a read past the file is past the buffer.
  std::vector<uint8_t> file(data, data + size);
  hd::Screen::MailTable table;
  if (!table.read(file.data(), static_cast<std::uint32_t>(file.size()))) return 0;
  if (table.getCount() > hd::Screen::MailTable::kMaxMails) std::abort();
  std::uint8_t readSet[16] = {};
  std::memcpy(readSet, file.data(), size < 16 ? size : 16);
  table.applyReadSet(readSet);
  std::size_t names = 0;
  for (int i = 0; i < table.getCount(); ++i) {
    if (const char* name = table.get(i).iconName()) names += std::strlen(name);
  }
  auto available = [&](int m, int kind) {
    const hd::Screen::MailEntry& e = table.get(m);
    return e.mKind == kind && (e.mRead == 0 || e.mPriority < 0);
  };
  for (int i = 0; i < table.getCount() && i < 16; ++i) {
    const int kind = table.get(i).mKind;
    const int chosen = table.choose(kind);
    if (chosen == -1) {
      // Only when every mail of the kind is read and may not come again.
      for (int m = 0; m < table.getCount(); ++m) {
        if (available(m, kind)) std::abort();
      }
      continue;
    }
    if (chosen < 0 || chosen >= table.getCount() || !available(chosen, kind)) std::abort();
  }
  return names > size ? 1 : 0;
}
