// File-system table parsing and its checks.
#include "dvd/nod/file_table.h"

#include <fmt/format.h>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

// Reads the root record first because its last word is the entry count, which fixes where the name
// table begins. Only then are the 12-byte records decoded, in table order, so an entry's position
// in the result is the index that directories refer to. Any failed check throws, so a caller never
// gets part of a table.
std::vector<FstEntry> parse_file_table(std::span<const uint8_t> fst) {
  if (fst.size() < 12) fail_format(fmt::format("file table of {} bytes is too small", fst.size()));
  if (fst[0] != 1) fail_format("file table root is not a directory");
  const uint64_t count = load_be32(fst.data() + 8);
  // The product is taken in 64 bits and cannot wrap. Three entries need 36 bytes, and their names
  // start at byte 36.
  if (count == 0 || count * 12 > fst.size()) {
    fail_format(fmt::format("file table entry count {} does not fit its {} bytes", count, fst.size()));
  }
  const std::span<const uint8_t> names = fst.subspan(count * 12);
  std::vector<FstEntry> entries(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = fst.data() + i * 12;
    FstEntry& entry = entries[i];
    entry.directory = e[0] == 1;
    entry.offset = load_be32(e + 4);
    entry.value = load_be32(e + 8);
    // With 5 entries, directory 2 may end at 3 (empty), 4 or 5.
    if (entry.directory && (entry.value <= i || entry.value > count) && i != 0) {
      fail_format(fmt::format("file table directory {} ends at {} (entries {})", i, entry.value, count));
    }
    if (i == 0) continue;  // the root's name is unused
    const uint32_t name_offset = static_cast<uint32_t>(e[1]) << 16 | static_cast<uint32_t>(e[2]) << 8 | e[3];
    size_t end = name_offset;
    while (end < names.size() && names[end] != 0) ++end;
    // A name that reaches the table's end without a zero byte is refused too.
    if (end >= names.size()) {
      fail_format(fmt::format("file table entry {} has name offset 0x{:X} outside its name table", i,
                              name_offset));
    }
    entry.name = cp932_to_utf8(std::string_view(reinterpret_cast<const char*>(names.data()) + name_offset,
                                                 end - name_offset));
  }
  return entries;
}

}  // namespace vesper::dvd::nod
