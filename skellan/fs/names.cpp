// Location forms, safe names and path states.
#include "skellan/fs/fs.h"

#include <sys/stat.h>

#include <cerrno>

namespace skellan::fs {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool is_safe_relative_path(std::string_view text) {
  // Refuses absolute paths and drive forms such as "C:x"; any name with a colon as its second
  // character falls under this too.
  if (text.empty() || is_separator(text[0]) || (text.size() > 1 && text[1] == ':')) {
    return false;
  }
  size_t start = 0;
  // The <= lets the empty part after a final separator be visited. "a/" passes with start at 2,
  // while "a//b" fails on its empty middle part.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::string_view part = text.substr(start, end - start);
    const bool last = end >= text.size();
    // A separator at the very end leaves one empty final component: allowed.
    if (part.empty() && !(last && start == text.size())) return false;
    if (part == "." || part == "..") return false;
    if (last) break;
    start = end + 1;
  }
  return true;
}

bool is_safe_file_name(std::string_view text) {
  return is_safe_relative_path(text) && text.find_first_of("/\\") == std::string_view::npos;
}

// Ignores trailing separators: "/a/b//" gives "b". One character is always kept, so "/" gives an
// empty name.
std::string file_name_of(std::string_view path) {
  size_t end = path.size();
  while (end > 1 && is_separator(path[end - 1])) --end;
  path = path.substr(0, end);
  const size_t last = path.find_last_of("/\\");
  if (last == std::string_view::npos) return std::string(path);
  return std::string(path.substr(last + 1));
}

bool is_bookmark(std::string_view location) {
  return location.starts_with("bookmark://") || location.starts_with("imported://");
}

bool has_scheme(std::string_view text) {
  return text.size() >= 3 && text.find("://", 1) != std::string_view::npos;
}

std::string location_file_name(std::string_view location) {
  return is_bookmark(location) ? std::string() : file_name_of(location);
}

// Follows links, so a link whose target is gone counts as not_found.
ErrorKind path_state(std::string_view path) {
  if (path.empty()) return ErrorKind::not_found;
  struct stat info {};
  if (::stat(std::string(path).c_str(), &info) == 0) return ErrorKind::none;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    // A path that access rights hide is reported just like a missing one.
    case EACCES:
      return ErrorKind::not_found;
    default:
      return ErrorKind::failed;
  }
}

ErrorKind location_state(std::string_view location) {
  if (is_bookmark(location) || has_scheme(location)) return ErrorKind::unsupported;
  return path_state(location);
}

// Only converts the text, without checking that the path exists. Forms that are not plain paths
// give an empty result.
LocalPath to_local_path(std::string_view location) {
  if (location.empty() || is_bookmark(location) || has_scheme(location)) return {};
  return LocalPath{std::filesystem::path(std::u8string(location.begin(), location.end())), 0};
}

}  // namespace skellan::fs
