// Fuzz target: RARC archives come from the disc image and from mods. The
// mods' table reader must list an archive or refuse it with a reason,
// visiting each folder once; listed paths are lower case (A-Z) and at
// most 1024 bytes (names are bytes: a "/" in a name is kept). The input is
// also read as a Yaz0 stream holding an archive.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qstl/mods/rarc.h"
#include "qstl/mods/yaz0.h"

namespace {

void check(const uint8_t* data, size_t size) {
  const qstl::mods::RarcTable table = qstl::mods::read_rarc(data, size);
  if (!table.ok) {
    if (table.reason.empty() || !table.entries.empty() || table.toc_hash != 0) std::abort();
    return;
  }
  for (const auto& [path, item] : table.entries) {
    if (path.empty() || path.size() > 1024) std::abort();
    for (const char c : path) {
      if (c >= 'A' && c <= 'Z') std::abort();
    }
    (void)item;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(data, size);
  if (qstl::mods::is_yaz0(data, size) && size >= 8 &&
      (uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7]) <= (1u << 20)) {
    std::vector<uint8_t> archive;
    if (qstl::mods::decode_yaz0(data, size, archive)) check(archive.data(), archive.size());
  }
  return 0;
}
