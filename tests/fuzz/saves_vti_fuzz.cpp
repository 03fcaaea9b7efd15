// Reads arbitrary bytes as the saves window reads a picked or listed VTI
// file: the 64-byte entry, its block count and length, the comment lines
// wherever the comment address points, the save's date text and the name
// its file would get. Nothing may read outside the buffer or crash.
//
// Input: byte 0 picks the form. Bit 0 clear: the rest is the file as it
// stands. Bit 0 set: the rest is a list of (2-byte big-endian offset,
// value) patches applied to a valid two-block save of the game whose
// comments lie at the start of its data.
#include <cstdint>
#include <string>
#include <vector>

#include "qstl/ui/saves.h"

namespace {

std::vector<uint8_t> valid_save() {
  std::vector<uint8_t> save(64 + 2 * 8192, 0);
  const char code[6] = {'Z', 'T', 'K', 'E', '9', '9'};
  for (int i = 0; i < 6; ++i) save[i] = static_cast<uint8_t>(code[i]);
  const char name[] = "Tufflet2_SaveData";
  for (int i = 0; name[i] != '\0'; ++i) save[8 + i] = static_cast<uint8_t>(name[i]);
  save[57] = 2;  // block count, big-endian at 56
  const char date[] = "03/05/2024 09:03";
  for (int i = 0; date[i] != '\0'; ++i) save[64 + 32 + i] = static_cast<uint8_t>(date[i]);
  return save;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> bytes;
  if ((data[0] & 1) == 0) {
    bytes.assign(data + 1, data + size);
  } else {
    bytes = valid_save();
    for (size_t i = 1; i + 3 <= size; i += 3) {
      const uint32_t at = static_cast<uint32_t>(data[i]) << 8 | data[i + 1];
      if (at < bytes.size()) bytes[at] = data[i + 2];
    }
  }
  if (const auto save = qstl::ui::parse_vti(bytes)) {
    volatile size_t sink = save->comment.size() + save->comment2.size();
    sink = sink + qstl::ui::save_date_text(*save).size() + qstl::ui::save_title(*save).size();
    (void)sink;
    if (save->size != bytes.size() || save->blocks == 0) __builtin_trap();
  }
  return 0;
}
