// Children of folders: safe joins, exclusive creation and listings.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "skellan/fs/fs.h"

namespace skellan::fs {
namespace {

// Joins a folder and a relative path with "/", reading "\" in the child as
// a separator too.
std::string join(std::string_view folder, std::string_view child_path) {
  std::string joined(folder);
  // An empty folder gets no separator, which would turn the child into an absolute path. "" with
  // "a\b" gives "a/b", and "/data" with "a\b" gives "/data/a/b".
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
  for (char c : child_path) joined += c == '\\' ? '/' : c;
  return joined;
}

// T appears only in the return type, so each call must name it. The value stays
// default-constructed.
template <typename T>
Result<T> refuse(ErrorKind kind, std::string message) {
  Result<T> result;
  result.kind = kind;
  result.message = std::move(message);
  return result;
}

// Returns its own copy of the text, which later SDL calls cannot change.
std::string sdl_error_or(const char* fallback) {
  const char* text = SDL_GetError();
  return text != nullptr && text[0] != '\0' ? text : fallback;
}

}  // namespace

// Succeeds only for a child that exists. The kind from path_state is passed on unchanged, and
// create_child depends on that to tell a free name from a real failure.
Result<std::string> child(std::string_view folder, std::string_view child_path) {
  if (!is_safe_relative_path(child_path)) {
    return refuse<std::string>(ErrorKind::failed, "Child path must be a safe relative path");
  }
  if (is_bookmark(folder)) return refuse<std::string>(ErrorKind::unsupported, "Bookmarks are not supported");
  if (has_scheme(folder)) {
    return refuse<std::string>(ErrorKind::unsupported, "Folder scheme is not supported");
  }
  std::string joined = join(folder, child_path);
  const ErrorKind state = path_state(joined);
  if (state != ErrorKind::none) return refuse<std::string>(state, "Child does not exist");
  Result<std::string> result;
  result.value = std::move(joined);
  return result;
}

// Creates an empty file and returns its location. The first lookup gives a clear answer in the
// usual case, while the exclusive open decides when several writers want the same name.
Result<std::string> create_child(std::string_view folder, std::string_view file_name) {
  if (folder.empty()) return refuse<std::string>(ErrorKind::failed, "Folder location is empty");
  if (!is_safe_file_name(file_name)) {
    return refuse<std::string>(ErrorKind::failed, "Child name must be a safe file name");
  }
  Result<std::string> existing = child(folder, file_name);
  if (existing.kind == ErrorKind::none) {
    return refuse<std::string>(ErrorKind::already_exists, "Child already exists");
  }
  // Only not_found means the name may be free. Unsupported folders and failed lookups go back to
  // the caller as they are.
  if (existing.kind != ErrorKind::not_found) return existing;

  std::string joined = join(folder, file_name);
  SDL_ClearError();
  // "x": exclusive creation, so a name another writer took is never reused.
  SDL_IOStream* stream = SDL_IOFromFile(joined.c_str(), "wbx");
  if (stream == nullptr) {
    // Another writer can take the name between the first lookup and the open. Looking again
    // reports that as already_exists instead of a general failure.
    if (path_state(joined) == ErrorKind::none) {
      return refuse<std::string>(ErrorKind::already_exists, "Child already exists");
    }
    return refuse<std::string>(ErrorKind::failed, sdl_error_or("Unable to create child"));
  }
  SDL_ClearError();
  if (!SDL_CloseIO(stream)) {
    std::string message = sdl_error_or("Unable to close child");
    // Removes the empty file, so that a later attempt does not meet it as an existing child. The
    // message was saved first.
    std::remove(joined.c_str());
    return refuse<std::string>(ErrorKind::failed, std::move(message));
  }
  Result<std::string> result;
  result.value = std::move(joined);
  return result;
}

Result<std::vector<FolderEntry>> list_folder(std::string_view folder) {
  using Entries = std::vector<FolderEntry>;
  if (is_bookmark(folder)) return refuse<Entries>(ErrorKind::unsupported, "Bookmarks are not supported");
  if (has_scheme(folder)) return refuse<Entries>(ErrorKind::unsupported, "Folder scheme is not supported");
  // Reads the bytes as UTF-8, matching the u8string conversions that build the entries below.
  const std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
  std::error_code error;
  std::filesystem::directory_iterator it(path, error);
  // Captures error by reference, so the message is that of the failure at the moment of the call.
  auto fail = [&](ErrorKind kind) {
    return refuse<Entries>(kind, error.message());
  };
  if (error) {
    return fail(error == std::errc::no_such_file_or_directory ? ErrorKind::not_found
                                                              : ErrorKind::failed);
  }
  Result<Entries> result;
  // A failed increment makes the iterator equal to end and so leaves the loop. Without the check
  // after the loop, a partly read folder would pass as a complete listing.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) return fail(ErrorKind::failed);
    // Follows symbolic links, so a link to a folder is listed as a folder. One entry that cannot
    // be examined fails the whole listing.
    const bool directory = it->is_directory(error);
    if (error) return fail(ErrorKind::failed);
    const std::u8string name = it->path().filename().u8string();
    const std::u8string full = it->path().u8string();
    result.value.push_back(FolderEntry{std::string(name.begin(), name.end()),
                                       std::string(full.begin(), full.end()), directory});
  }
  if (error) return fail(ErrorKind::failed);
  // Directory order is unspecified, so sorting makes it repeatable. It compares bytes: "B" comes
  // before "a", and folders are mixed with files.
  std::sort(result.value.begin(), result.value.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return result;
}

}  // namespace skellan::fs
