// Imports arbitrary saves into a small card image through the saves-window
// operations, then lists, exports and deletes what the card holds. Nothing
// may read outside its buffers, loop forever or crash, however the save's
// 64-byte entry and length are malformed.
//
// Input: byte 0 picks the form. Bit 0 clear: the rest is the save as it
// stands. Bit 0 set: the rest is a list of (2-byte big-endian offset,
// value) patches applied to a valid one-block save. Bit 1 asks for
// replacement of a save of the same name.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/scratch_root.h"
#include "support/card_image_builder.h"
#include "vesper/card/card_saves.h"
#include "vesper/log.h"

namespace {

std::vector<uint8_t> valid_save() {
  // The entry of a one-block save named "story" of GQTE/01, then its data.
  std::vector<uint8_t> save(64 + 8192, 0);
  const char code[6] = {'G', 'Q', 'T', 'E', '0', '1'};
  for (int i = 0; i < 6; ++i) save[i] = static_cast<uint8_t>(code[i]);
  save[6] = 0xFF;
  const char name[] = "story";
  for (int i = 0; name[i] != '\0'; ++i) save[8 + i] = static_cast<uint8_t>(name[i]);
  save[0x38] = 0;  // block count, big-endian at 0x38
  save[0x39] = 1;
  return save;
}

std::vector<uint8_t> save_from(const uint8_t* data, size_t size) {
  if ((data[0] & 1) == 0) return std::vector<uint8_t>(data + 1, data + size);
  std::vector<uint8_t> save = valid_save();
  for (size_t i = 1; i + 3 <= size; i += 3) {
    const uint32_t at = static_cast<uint32_t>(data[i]) << 8 | data[i + 1];
    if (at < save.size()) save[at] = data[i + 2];
  }
  return save;
}

void collect(const char* name, void* user) {
  static_cast<std::vector<std::string>*>(user)->emplace_back(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesper::card;
  if (size < 1) return 0;
  vesper::set_log_level(kVesperLogFatal);  // refusals are warnings
  static const std::string path = (fuzz_support::scratch_root() /
                                   ("card_saves_fuzz-" + std::to_string(getpid()) + ".raw"))
                                      .string();
  test_support::CardImageBuilder builder(4);
  builder.add_file({.name = "story", .blocks = 2});
  if (!builder.write(path)) return 0;
  const std::vector<uint8_t> save = save_from(data, size);
  image_import(path.c_str(), save.data(), save.size(), (data[0] & 2) != 0);
  std::vector<std::string> names;
  image_list(path.c_str(), "GQTE", "01", collect, &names);
  for (const std::string& name : names) {
    std::vector<uint8_t> out(image_export(path.c_str(), "GQTE", "01", name.c_str(), nullptr, 0));
    if (!out.empty()) image_export(path.c_str(), "GQTE", "01", name.c_str(), out.data(), out.size());
    image_delete(path.c_str(), "GQTE", "01", name.c_str());
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
