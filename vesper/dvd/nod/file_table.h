// The data partition's file-system table: parsed, checked and with every
// name converted to UTF-8 once, so walks and file opens stay short.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vesper::dvd::nod {

struct FstEntry {
  bool directory = false;
  uint32_t offset = 0;  // a file's disc offset; a directory's parent
  uint32_t value = 0;   // a file's length; a directory's next index
  std::string name;     // UTF-8
};

// Parses raw table bytes; throws code 2 when the root, a name offset or a
// directory's next index is out of range.
std::vector<FstEntry> parse_file_table(std::span<const uint8_t> fst);

// Converts a name from CP932: ASCII-only names pass unchanged; a byte
// sequence that does not convert becomes U+FFFD.
std::string cp932_to_utf8(std::string_view name);

}  // namespace vesper::dvd::nod
