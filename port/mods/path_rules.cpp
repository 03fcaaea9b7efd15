// The path rules of listed mod files, checked in a fixed order so that the
// first failing rule gives the message.
#include "qstl/mods/path_rules.h"

#include <vector>

#include "qstl/mods/records.h"

namespace qstl::mods {
namespace {

constexpr size_t kMaxPathBytes = 240;
constexpr size_t kMaxParts = 16;
constexpr size_t kMaxPartBytes = 64;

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

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The message of the first per-part rule that the part breaks, or null.
const char* part_problem(std::string_view part) {
  if (part == "." || part == "..") return "The path contains a . or .. part.";
  if (part.size() > kMaxPartBytes) return "A part of the path is longer than 64 bytes.";
  for (const char c : part) {
    if (!allowed_byte(c)) {
      return "The path contains a character other than letters, digits, '.', '_' and '-'.";
    }
  }
  if (part.front() == '.') return "A part of the path starts with a dot.";
  if (part.back() == '.') return "A part of the path ends with a dot.";
  if (is_reserved_device_name(part)) {
    return "A part of the path is a reserved device name (con, nul, com1 ...).";
  }
  return nullptr;
}

std::string join_lower(const std::vector<std::string_view>& parts, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out.push_back('/');
    out += lower_ascii(parts[i]);
  }
  return out;
}

ModPath refuse(const char* message) {
  ModPath path;
  path.message = message;
  return path;
}

}  // namespace

bool is_reserved_device_name(std::string_view part) {
  const std::string stem = lower_ascii(part.substr(0, part.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string display_path(std::string_view listed) {
  return cut_utf8(printable_text(listed), kMaxPathBytes);
}

ModPath parse_mod_path(std::string_view listed) {
  if (listed.empty()) return refuse("The path is empty.");
  if (listed.size() > kMaxPathBytes) return refuse("The path is longer than 240 bytes.");
  if (listed.front() == '/') return refuse("The path must be relative to the mod folder (no leading /).");
  if (listed.find('\\') != std::string_view::npos) {
    return refuse("The path uses a backslash; use / between folders.");
  }
  if (listed.find(':') != std::string_view::npos) return refuse("The path contains a colon.");

  std::vector<std::string_view> parts;
  std::string_view rest = listed;
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty()) return refuse("The path has an empty folder name (// or a trailing /).");
    if (parts.size() == kMaxParts) return refuse("The path has more than 16 parts.");
    parts.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  for (const std::string_view part : parts) {
    if (const char* problem = part_problem(part)) return refuse(problem);
  }

  ModPath path;
  if (parts.front() == "archives") {
    size_t archive_part = 0;
    for (size_t i = 1; i < parts.size() && archive_part == 0; ++i) {
      const std::string lower = lower_ascii(parts[i]);
      if (ends_with(lower, ".szs") || ends_with(lower, ".arc")) archive_part = i;
    }
    if (archive_part == 0) return refuse("The path under archives/ names no .szs or .arc archive.");
    if (archive_part == parts.size() - 1) return refuse("The path names an archive but no file inside it.");
    path.archive = "/" + join_lower(parts, 1, archive_part + 1);
    path.inner = join_lower(parts, archive_part + 1, parts.size());
    path.key = path.archive + ":" + path.inner;
    path.in_archive = true;
  } else if (parts.front() == "files") {
    if (parts.size() == 1) return refuse("The path names no file under files/.");
    path.key = "/" + join_lower(parts, 1, parts.size());
  } else {
    return refuse("The path must start with files/ or archives/.");
  }
  path.ok = true;
  return path;
}

}  // namespace qstl::mods
