// The path rules of listed mod files, checked in a fixed order so that the
// first failing rule gives the message.
#include "qstl/mods/path_rules.h"

#include <array>

#include "qstl/mods/records.h"

namespace qstl::mods {
namespace {

constexpr size_t kMaxPathBytes = 240;
// Counts the leading "files" or "archives" part too, and sizes the fixed array in
// parse_mod_path().
constexpr size_t kMaxParts = 16;
constexpr size_t kMaxPartBytes = 64;

// Changes A to Z alone, so the result does not depend on the locale.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

bool allowed_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// The message of the first per-part rule that the part breaks, or null.
const char* part_problem(std::string_view part) {
  // Tested ahead of the leading-dot rule, which would otherwise catch these two with a less exact
  // message.
  if (part == "." || part == "..") return "The path contains a . or .. part.";
  if (part.size() > kMaxPartBytes) return "A part of the path is longer than 64 bytes.";
  for (const char c : part) {
    if (!allowed_byte(c)) {
      return "The path contains a character other than letters, digits, '.', '_' and '-'.";
    }
  }
  // front() and back() need a part that is not empty; parse_mod_path() has refused empty parts
  // before it calls this.
  if (part.front() == '.') return "A part of the path starts with a dot.";
  if (part.back() == '.') return "A part of the path ends with a dot.";
  if (is_reserved_device_name(part)) {
    return "A part of the path is a reserved device name (con, nul, com1 ...).";
  }
  return nullptr;
}

char lower_byte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Appends parts [from, to) in ASCII lower case, joined by "/".
void append_lower(std::string& out, const std::string_view* parts, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (i > from) out.push_back('/');
    for (const char c : parts[i]) out.push_back(lower_byte(c));
  }
}

// Folds the case of the text but not of the suffix, which must be passed in lower case.
bool ends_with_lower(std::string_view text, std::string_view lower_suffix) {
  if (text.size() < lower_suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - lower_suffix.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (lower_byte(tail[i]) != lower_suffix[i]) return false;
  }
  return true;
}

// Carries the message alone; ok is set to true in one place, at the end of parse_mod_path().
ModPath refuse(const char* message) {
  ModPath path;
  path.message = message;
  return path;
}

}  // namespace

// Looks at the text before the first dot and ignores case, so "CON", "nul.txt" and "Com1.tar.gz"
// are reserved, while "console", "com0" and "com10" are not.
bool is_reserved_device_name(std::string_view part) {
  const std::string stem = lower_ascii(part.substr(0, part.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// For showing to people, not for finding files: control characters are dropped first and the rest
// is cut to 240 bytes, between characters.
std::string display_path(std::string_view listed) {
  return cut_utf8(printable_text(listed), kMaxPathBytes);
}

// Turns a listed path into the lower-case key of the game file it replaces. "files/User/A.txt"
// gives the key "/user/a.txt". "archives/Stage/A.szs/B/C.bin" gives the archive "/stage/a.szs",
// the inner path "b/c.bin" and the key "/stage/a.szs:b/c.bin".
ModPath parse_mod_path(std::string_view listed) {
  if (listed.empty()) return refuse("The path is empty.");
  if (listed.size() > kMaxPathBytes) return refuse("The path is longer than 240 bytes.");
  if (listed.front() == '/') return refuse("The path must be relative to the mod folder (no leading /).");
  if (listed.find('\\') != std::string_view::npos) {
    return refuse("The path uses a backslash; use / between folders.");
  }
  // The key uses a colon to divide the archive from the inner path, and check_replaced_file()
  // tells the two kinds of key apart by it, so a listed path must not bring its own.
  if (listed.find(':') != std::string_view::npos) return refuse("The path contains a colon.");

  std::array<std::string_view, kMaxParts> parts;
  size_t count = 0;
  std::string_view rest = listed;
  while (true) {
    const size_t slash = rest.find('/');
    // Without a further slash the length is npos and substr() takes all that is left.
    const std::string_view part = rest.substr(0, slash);
    // A trailing slash ends up here as well: "files/" splits into "files" and an empty part.
    if (part.empty()) return refuse("The path has an empty folder name (// or a trailing /).");
    // Has to come before the store below, which would otherwise write past the array.
    if (count == kMaxParts) return refuse("The path has more than 16 parts.");
    parts[count++] = part;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  for (size_t i = 0; i < count; ++i) {
    if (const char* problem = part_problem(parts[i])) return refuse(problem);
  }

  ModPath path;
  // The leading folder is compared as written, so "Archives/..." is refused although the parts
  // after it may use any case.
  if (parts[0] == "archives") {
    // 0 can stand for "none found" because part 0 is "archives" itself and the search starts at 1.
    size_t archive_part = 0;
    // Stops at the first part that looks like an archive: in "archives/a.arc/b.szs" the archive is
    // "/a.arc" and "b.szs" is the file inside it.
    for (size_t i = 1; i < count && archive_part == 0; ++i) {
      if (ends_with_lower(parts[i], ".szs") || ends_with_lower(parts[i], ".arc")) archive_part = i;
    }
    if (archive_part == 0) return refuse("The path under archives/ names no .szs or .arc archive.");
    if (archive_part == count - 1) return refuse("The path names an archive but no file inside it.");
    path.archive.reserve(listed.size());
    path.archive.push_back('/');
    append_lower(path.archive, parts.data(), 1, archive_part + 1);
    append_lower(path.inner, parts.data(), archive_part + 1, count);
    path.key.reserve(path.archive.size() + 1 + path.inner.size());
    path.key.append(path.archive).append(":").append(path.inner);
    path.in_archive = true;
  } else if (parts[0] == "files") {
    if (count == 1) return refuse("The path names no file under files/.");
    path.key.reserve(listed.size());
    path.key.push_back('/');
    append_lower(path.key, parts.data(), 1, count);
  } else {
    return refuse("The path must start with files/ or archives/.");
  }
  path.ok = true;
  return path;
}

}  // namespace qstl::mods
