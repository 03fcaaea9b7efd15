// The check that a disc image holds every file of its file-system table.
#include "vesper/dvd/truncation.h"

#include <fmt/format.h>

#include <vector>

#include "dvd/nod/file_table.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd {

std::string truncated_image_problem(std::span<const uint8_t> fst, uint64_t image_size) {
  std::vector<nod::FstEntry> entries;
  try {
    entries = nod::parse_file_table(fst);
  } catch (const nod::NodError&) {
    return {};
  }
  // The directories around the entry being looked at, outermost first:
  // each one's next index and the path up to its name.
  struct Open {
    uint32_t next;
    std::string path;
  };
  std::vector<Open> open{{static_cast<uint32_t>(entries.size()), ""}};
  for (uint32_t i = 1; i < entries.size(); ++i) {
    while (open.size() > 1 && open.back().next <= i) open.pop_back();
    const nod::FstEntry& e = entries[i];
    if (e.directory) {
      open.push_back({e.value, open.back().path + "/" + e.name});
      continue;
    }
    const uint64_t end = uint64_t{e.offset} + e.value;
    if (e.value == 0 || end <= image_size) continue;
    return fmt::format("disc image is truncated: '{}/{}' ends past the image's end (the file ends at byte {}, "
                       "the image has {} bytes)",
                       open.back().path, e.name, end, image_size);
  }
  return {};
}

}  // namespace vesper::dvd
