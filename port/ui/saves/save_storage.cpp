// Changing one save in card A's storage: reading it as a VTI image, naming
// its file, writing and deleting it, and the file writer that never writes
// in place.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fmt/format.h>
#include <system_error>

#include "qstl/ui/saves.h"
#include "ui/saves/saves_hooks.h"
#include "vesper/card/card_saves.h"

namespace qstl::ui {
namespace {

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal before any byte was written isn't an error, so the write is repeated. A return of 0
    // does count as one, or the loop might never end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Commits the folder's entries (the rename) to disk; best effort.
void sync_folder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which stands for the current directory.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// The save has to come from list_saves on the same storage: a folder save is found by its path, a
// card image save by its file name.
std::optional<std::vector<uint8_t>> read_save_image(const Storage& storage, const SaveFile& save) {
  if (storage.kind == Storage::kVtiFolder) return read_file(save.path);
  return read_card_image_save(storage.path, save.file_name);
}

std::string vti_file_name(const SaveFile& save) {
  char name[64] = {};
  const size_t n = vesper::card::vti_file_name(save.game_code.c_str(), save.maker_code.c_str(),
                                               save.file_name.c_str(), name, sizeof name);
  // The length includes the closing zero, which is cut off below. A length of 0 or more than 64
  // means no usable name, and the save's own name is used instead: "a/b" becomes "a_b.vti".
  if (n == 0 || n > sizeof name) {
    // Never a separator: the name is joined to a folder.
    std::string fallback = save.file_name;
    for (char& c : fallback) {
      if (c == '/' || c == '\\') c = '_';
    }
    return fallback + ".vti";
  }
  return std::string(name, n - 1);
}

// The new content is written and synced under a second name and then renamed over the old file.
// Until that rename an existing file keeps its old content, so a failure at any earlier step loses
// nothing.
Status write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error isn't looked at here, because a missing folder makes the open below fail.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path staging = path;
  // Appended to the full name, so "a.vti" becomes "a.vti.tmp" and the scans for ".vti" pass over
  // it.
  staging += ".tmp";
  const Status failed = Status::failure(fmt::format("Couldn't write {}.", utf8_of(path.filename())));

  // The staging file is always made anew and never reached through a link:
  // a stale one (or anything planted under its name) goes first.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  ::unlink(staging.c_str());
  const int fd = saves_detail::fault("tmp-open") ? -1 : ::open(staging.c_str(), kFlags, 0644);
  if (fd < 0) {
    ::unlink(staging.c_str());
    return failed;
  }
  bool ok = !saves_detail::fault("tmp-write") && write_all(fd, bytes);
  // The data is synced before the rename, or a crash could leave the final name on a file without
  // its content.
  ok = ok && !saves_detail::fault("tmp-sync") && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even when an earlier step failed. Its own
  // error counts too, since a late write error can show up there.
  ok = ::close(fd) == 0 && ok;
  ok = ok && !saves_detail::fault("rename") && std::rename(staging.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(staging.c_str());
    return failed;
  }
  // By now the new file is in place, so trouble with this sync isn't reported as a failed write.
  sync_folder(path.parent_path());
  return {};
}

Status write_save(const Storage& storage, const std::vector<uint8_t>& image) {
  const std::optional<SaveFile> save = parse_vti(image);
  if (!save) return Status::failure("The save file is damaged.");
  // The name is built from the codes and name inside the image, so a picked file that was renamed
  // still lands under its save's usual name.
  if (storage.kind == Storage::kVtiFolder) return write_file(storage.path / vti_file_name(*save), image);
  std::error_code ec;
  if (storage.path.has_parent_path()) std::filesystem::create_directories(storage.path.parent_path(), ec);
  if (!vesper::card::image_import(utf8_of(storage.path).c_str(), image.data(), image.size(), true)) {
    return Status::failure(
        "The save couldn't be written to the memory card image. The card may be full or damaged.");
  }
  return {};
}

Status delete_save(const Storage& storage, const SaveFile& save) {
  if (storage.kind == Storage::kVtiFolder) {
    std::error_code ec;
    // remove returns false without an error when the file is already gone, and that counts as a
    // failure here too.
    if (save.path.empty() || !std::filesystem::remove(save.path, ec) || ec) {
      return Status::failure("The save file couldn't be deleted.");
    }
    return {};
  }
  // Deletes under this game's codes, the same ones list_card_image_saves lists by.
  if (!vesper::card::image_delete(utf8_of(storage.path).c_str(), kGameCode, kMakerCode, save.file_name.c_str())) {
    return Status::failure("The save couldn't be removed from the memory card image.");
  }
  return {};
}

}  // namespace qstl::ui
