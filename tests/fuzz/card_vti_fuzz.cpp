// Loads a card folder holding arbitrary VTI files and works on it: status
// of every save, reads and writes at the edges, rename, delete, create and
// flush. Nothing may read outside its buffers, loop forever or crash,
// however an entry or a file size is malformed.
//
// Input: byte 0 picks the file name: bit 0 set names the file after its
// own entry (so it passes the name check), clear uses "AB-WXYZ-x.vti". The
// rest is the file. A valid save of one block sits beside it.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/scratch_root.h"
#include "vesper/card/card_vti_folder.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace {

void exercise(vesper::card::CardVtiFolder& card) {
  using namespace vesper::card;
  uint8_t buf[300];
  std::memset(buf, 0x5A, sizeof buf);
  const int32_t count = static_cast<int32_t>(card.entries().size());
  for (int32_t i = 0; i < count; ++i) {
    FileStatus st{};
    card.get_status(i, st);
    OpenFile f;
    if (card.fast_open(i, f) != kResultReady) continue;
    for (int32_t at : {0, 8000, -5, 0x7FFFFFF0}) {
      card.seek(f, at, 0);
      card.read(f, buf, static_cast<int32_t>(sizeof buf));
    }
    card.seek(f, 10, 2);
    card.write(f, buf, 10);
    card.set_status(i, st);
  }
  card.flush();
  card.rename("valid", "moved");
  OpenFile f;
  card.create("fresh", 8192, f);
  card.delete_index(0);
  card.open("x", f);
  int32_t bytes = 0;
  int32_t entries = 0;
  card.free_blocks(bytes, entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesper::card;
  if (size < 1) return 0;
  vesper::set_log_level(kVesperLogFatal);  // refusals are warnings
  static const std::filesystem::path folder =
      fuzz_support::scratch_root() / ("card_vti_fuzz-" + std::to_string(getpid()));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (!vesper::create_directories(folder)) return 0;

  std::string name = "AB-WXYZ-x.vti";
  if ((data[0] & 1) != 0 && size >= 65) {
    const char* entry = reinterpret_cast<const char*>(data + 1);
    const std::string made = make_vti_name(std::string_view(entry, 4), std::string_view(entry + 4, 2),
                                           std::string_view(entry + 8, strnlen(entry + 8, 32)));
    if (!made.empty()) name = made;
  }
  vesper::write_file(folder / name, data + 1, size - 1);

  std::vector<uint8_t> valid(64 + 8192, 0);
  std::memcpy(valid.data(), "WXYZAB", 6);
  std::memcpy(valid.data() + 8, "valid", 5);
  valid[57] = 1;  // one block
  vesper::write_file(folder / "AB-WXYZ-valid.vti", valid.data(), valid.size());

  {
    CardVtiFolder card;
    card.init("WXYZ", "AB");
    if (card.load(folder)) exercise(card);
  }
  std::filesystem::remove_all(folder, ec);
  return 0;
}
