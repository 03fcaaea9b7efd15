// The RARC table reader: header, info block, the folder and file tables,
// then a walk of the folder tree from the root that visits each folder at
// most once.
#include "qstl/mods/rarc.h"

#include <cstring>

namespace qstl::mods {
namespace {

constexpr uint32_t kMaxFolders = 65535;
constexpr uint32_t kMaxFiles = 1048576;
// Bounds the recursion of walk_rarc_folder(), whose depth is set by the data.
constexpr uint32_t kMaxDepth = 32;
constexpr size_t kMaxInnerPath = 1024;
constexpr uint64_t kMaxTocHashLength = 16777216;

// The casts come before the shifts; a plain promotion to int could shift a high first byte into
// the sign bit.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The checked tables of one archive; every offset below was found to lie
// inside the data.
struct RarcView {
  // Start of the info block; the table offsets in it count from here, not from the start of the
  // archive.
  const uint8_t* info;
  uint32_t folder_count;
  const uint8_t* folders;
  uint32_t file_count;
  const uint8_t* files;
  const uint8_t* strings;
  uint32_t string_length;
  // File entries listed by the folders walked so far. A sound archive
  // lists each entry in one folder; folders whose ranges overlap could
  // otherwise make the walk list far more entries than the table holds.
  uint64_t listed;
};

// Returns false so that a caller can set the reason and leave in one statement.
bool fail(RarcTable& table, const char* reason) {
  table.reason = reason;
  return false;
}

// Adds one folder's entries under `path`, which is empty for the root, and descends into each
// subfolder as it meets it. `view.listed`, `walked` and `table` are shared by the whole walk. A
// failure ends it at once and leaves the entries found so far, which read_rarc() then clears.
bool walk_rarc_folder(RarcView& view, uint32_t folder, uint32_t depth, const std::string& path,
                      std::vector<uint8_t>& walked, RarcTable& table) {
  if (depth > kMaxDepth) return fail(table, "folders nested too deeply");
  if (folder >= view.folder_count) return fail(table, "folder index out of range");
  // This refuses a folder listed under two parents as well as a true cycle.
  if (walked[folder] != 0) return fail(table, "a folder is reached twice (cycle)");
  walked[folder] = 1;
  // A folder record has 16 bytes, with the number of its entries at 10 and the index of its first
  // entry at 12.
  const uint8_t* node = view.folders + static_cast<size_t>(folder) * 16;
  const uint64_t count = be16(node + 10);
  const uint64_t first = be32(node + 12);
  // Both numbers are 64 bits wide, so a first index near the 32-bit maximum can't wrap around and
  // pass.
  if (first + count > view.file_count) return fail(table, "folder file range out of range");
  view.listed += count;
  // With 10 entries in the table, two folders of 6 each fit the range test above, but the second
  // brings the sum to 12 and is refused.
  if (view.listed > view.file_count) return fail(table, "folder file range out of range");
  for (uint64_t index = first; index < first + count; ++index) {
    const uint8_t* entry = view.files + index * 20;
    // The top byte holds flags and the low 24 bits the offset of the name: 0x02000010 is a folder
    // whose name starts at byte 16 of the string table.
    const uint32_t type_and_name = be32(entry + 4);
    const bool is_folder = ((type_and_name >> 24) & 0x02) != 0;
    const uint32_t name_offset = type_and_name & 0x00FF'FFFF;
    if (name_offset >= view.string_length) return fail(table, "file name outside the string table");
    const auto* name = reinterpret_cast<const char*>(view.strings + name_offset);
    // The search stops at the end of the string table, so a name without its closing 0 can't be
    // read past it.
    const void* end = std::memchr(name, 0, view.string_length - name_offset);
    if (end == nullptr) return fail(table, "file name outside the string table");
    const size_t name_length = static_cast<size_t>(static_cast<const char*>(end) - name);
    const std::string_view name_view(name, name_length);
    // Must come before the descent: these entries point back to the folder itself or its parent,
    // and following them would fail as a folder reached twice.
    if (is_folder && (name_view == "." || name_view == "..")) continue;
    if (name_length == 0) return fail(table, "empty file name");
    // The 1 is for the joining slash, which names directly under the root do not get.
    if (path.size() + (path.empty() ? 0 : 1) + name_length > kMaxInnerPath) {
      return fail(table, "inner path too long");
    }
    std::string inner = path;
    if (!inner.empty()) inner.push_back('/');
    // The same lower case that parse_mod_path() gives its inner path, so the two can be compared
    // byte by byte.
    for (const char c : name_view) inner.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    // The first of two equal names stays: after "A.bin", an "a.bin" in the same folder adds
    // nothing. The stored index counts through the whole file table, not within the folder.
    table.entries.try_emplace(inner, RarcItem{static_cast<uint32_t>(index), is_folder ? 1u : 0u});
    // In a folder's entry, the field at 8 is the index of its record in the folder table.
    if (is_folder && !walk_rarc_folder(view, be32(entry + 8), depth + 1, inner, walked, table)) {
      return false;
    }
  }
  return true;
}

// Checks each range before anything is read through it. Tables are measured against what follows
// the header, and offsets are compared before they are subtracted, so no difference can go below
// zero.
bool read_tables(const uint8_t* data, size_t size, RarcTable& table) {
  if (data == nullptr || size < 32 || std::memcmp(data, "RARC", 4) != 0) {
    return fail(table, "not a RARC archive");
  }
  const uint64_t header_length = be32(data + 8);
  // The info block needs 32 bytes after the header; the middle test keeps the subtraction from
  // wrapping.
  if (header_length < 32 || header_length > size || size - header_length < 32) {
    return fail(table, "header length out of range");
  }
  const uint8_t* info = data + header_length;
  const uint64_t rest = size - header_length;
  RarcView view{};
  view.info = info;
  view.folder_count = be32(info);
  if (view.folder_count == 0 || view.folder_count > kMaxFolders) {
    return fail(table, "folder count out of range");
  }
  view.file_count = be32(info + 8);
  if (view.file_count > kMaxFiles) return fail(table, "file count out of range");
  const uint64_t folder_offset = be32(info + 4);
  // The product is taken in 64 bits, and the remaining space is computed after the offset is known
  // to fit.
  if (folder_offset > rest || uint64_t{view.folder_count} * 16 > rest - folder_offset) {
    return fail(table, "folder table out of range");
  }
  const uint64_t file_offset = be32(info + 12);
  if (file_offset > rest || uint64_t{view.file_count} * 20 > rest - file_offset) {
    return fail(table, "file table out of range");
  }
  const uint64_t string_length = be32(info + 16);
  const uint64_t string_offset = be32(info + 20);
  if (string_offset > rest || string_length > rest - string_offset) {
    return fail(table, "string table out of range");
  }
  view.folders = info + folder_offset;
  view.files = info + file_offset;
  view.strings = info + string_offset;
  view.string_length = static_cast<uint32_t>(string_length);
  std::vector<uint8_t> walked(view.folder_count, 0);
  // Folder 0 is the root. Folders that can't be reached from it are not looked at.
  if (!walk_rarc_folder(view, 0, 0, std::string(), walked, table)) return false;
  table.toc_hash = rarc_toc_hash(info, static_cast<size_t>(rest));
  return true;
}

}  // namespace

// 64-bit FNV-1a: the byte goes in before the multiplication, and swapping the two steps would
// change the hashes. Empty input returns the starting value.
uint64_t fnv1a64(const uint8_t* data, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Hashes from the info block to the end of the string table: with a string offset of 256 and a
// string length of 64, that is 320 bytes. What lies beyond does not affect the result. 0 means
// that no hash could be made, which read_tables() does not treat as an error.
uint64_t rarc_toc_hash(const uint8_t* info, size_t length) {
  if (info == nullptr || length < 24) return 0;
  const uint64_t table_length = uint64_t{be32(info + 20)} + be32(info + 16);
  if (table_length < 32 || table_length > kMaxTocHashLength || table_length > length) return 0;
  return fnv1a64(info, static_cast<size_t>(table_length));
}

// On failure the entries collected before the fault are dropped and the reason stays, so a caller
// never sees half a table.
RarcTable read_rarc(const uint8_t* data, size_t size) {
  RarcTable table;
  if (read_tables(data, size, table)) {
    table.ok = 1;
  } else {
    table.entries.clear();
    table.toc_hash = 0;
  }
  return table;
}

}  // namespace qstl::mods
