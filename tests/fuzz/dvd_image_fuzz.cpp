// Opens arbitrary bytes as a disc image and walks whatever file table comes
// out: every entry's path and back, every directory's listing, the first
// bytes of every file. Nothing may read outside its buffers, loop forever
// or crash, however the file-system table is malformed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"

namespace {

void walk_table() {
  const vesper::dvd::FileTableEntry* table = vesper::dvd::get_file_table();
  if (table == nullptr) {
    return;
  }
  const uint32_t length = table[0].size_or_next;
  for (uint32_t i = 0; i < length && i < 4096; ++i) {
    char path[512];
    const int32_t entry = table[i].entry_number;
    if (vesper::dvd::convert_entry_to_path(entry, path, sizeof path)) {
      vesper::dvd::convert_path_to_entry(path);
    }
    if (table[i].is_directory) {
      vesper::dvd::Dir dir;
      if (vesper::dvd::fast_open_dir(entry, &dir)) {
        vesper::dvd::DirEntry child;
        for (int n = 0; n < 4096 && vesper::dvd::read_dir(&dir, &child); ++n) {
        }
      }
      continue;
    }
    vesper::dvd::FileInfo file;
    if (vesper::dvd::fast_open(entry, &file)) {
      uint8_t bytes[64];
      vesper::dvd::read_prio(&file, bytes, sizeof bytes, 0, 2);
      vesper::dvd::close(&file);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("dvd_image_fuzz." + std::to_string(getpid()) + ".iso"))
          .string();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return 0;
  }
  if (size > 0) std::fwrite(data, 1, size, out);  // the empty input comes as a null pointer
  std::fclose(out);
  if (vesper::dvd::initialize(path.c_str())) {
    walk_table();
    vesper::dvd::shutdown();
  }
  std::remove(path.c_str());
  return 0;
}
