// The disc's spelling of a mod key.
#include "qstl/mods/disc_paths.h"

#include <vector>

#include "vesper/dvd/file_table.h"

namespace qstl::mods {
namespace {

// Folds only A to Z and ignores the locale; other bytes are compared as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_lower(std::string_view disc_name, std::string_view part) {
  if (disc_name.size() != part.size()) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    if (lower(disc_name[i]) != lower(part[i])) return false;
  }
  return true;
}

}  // namespace

std::string resolve_disc_path(std::string_view key) {
  if (key.empty() || key[0] != '/') return std::string(key);
  std::vector<std::string_view> parts;
  // "/a/b" gives the parts "a" and "b". The "<=" lets a trailing slash reach the empty-part test,
  // so "/a/" and "/" come back unchanged.
  for (size_t start = 1; start <= key.size();) {
    size_t slash = key.find('/', start);
    if (slash == std::string_view::npos) slash = key.size();
    if (slash == start) return std::string(key);  // an empty part: not a mod key
    parts.push_back(key.substr(start, slash - start));
    start = slash + 1;
  }
  std::string path;
  for (size_t i = 0; i < parts.size(); ++i) {
    vesper::dvd::Dir dir{};
    // Each part is looked up in the folder found so far, in the disc's own spelling. If one part
    // fails, the whole key is returned unchanged, never a half-resolved path.
    if (!vesper::dvd::open_dir(path.empty() ? "/" : path.c_str(), &dir)) return std::string(key);
    std::string found;
    vesper::dvd::DirEntry child{};
    while (vesper::dvd::read_dir(&dir, &child)) {
      if (child.name == nullptr) continue;
      const std::string_view name(child.name);
      // Folders lead on; the last part may be either.
      if (i + 1 < parts.size() && !child.is_directory) continue;
      // An exact match wins and ends the search. Until then the first name that differs only in
      // case is kept: for "readme" in a folder with "README" and then "readme", the second one is
      // taken.
      if (name == parts[i]) {
        found = name;
        break;
      }
      if (found.empty() && same_lower(name, parts[i])) found = name;
    }
    vesper::dvd::close_dir(&dir);
    if (found.empty()) return std::string(key);
    path += '/';
    path += found;
  }
  return path;
}

}  // namespace qstl::mods
