// The no-follow walk over openat, statx and O_PATH descriptors.
#include "mods/no_follow_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qstl::mods::detail {
namespace {

constexpr size_t kReadPiece = 65536;

bool look(int dir, const char* name, struct statx& sx) {
  return statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE, &sx) == 0;
}

bool look_at(int fd, struct statx& sx) { return statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &sx) == 0; }

// The root of a mount (a bind mount included). Only the kernel's mount
// flag counts, so a folder that merely reports another device (a btrfs
// subvolume, an overlay's lower file) is not mistaken for one.
bool is_mount_point(const struct statx& sx) {
  return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

bool is_plain_folder(const struct statx& sx) { return S_ISDIR(sx.stx_mode) && !is_mount_point(sx); }

// Walks every part before the last, calling `on_part` on each before it is
// opened; on success `dir` holds the last part's folder (invalid when that
// is `folder` itself) and `last` its name. Each opened folder is looked at
// again, so a part swapped after `on_part` saw it is still refused.
template <typename OnPart>
bool walk_folders(int folder, std::string_view listed, Fd& dir, std::string& last, OnPart on_part) {
  std::string_view rest = listed;
  int current = folder;
  while (true) {
    const size_t slash = rest.find('/');
    std::string part(rest.substr(0, slash));
    if (slash == std::string_view::npos) {
      last = std::move(part);
      return true;
    }
    if (!on_part(current, part)) return false;
    Fd next(openat(current, part.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    struct statx sx {};
    if (!next.valid() || !look_at(next.get(), sx) || !is_plain_folder(sx)) return false;
    dir = std::move(next);
    current = dir.get();
    rest.remove_prefix(slash + 1);
  }
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) close(fd_);
}

int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Fd open_folder(const std::filesystem::path& folder) {
  return Fd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

namespace {

// What a lookup of the last part of a path found.
Inspected classify_last(int dir, const char* name) {
  Inspected result;
  struct statx sx {};
  if (!look(dir, name, sx)) return result;
  if (S_ISLNK(sx.stx_mode)) {
    result.kind = PathKind::link;
  } else if (!S_ISREG(sx.stx_mode) || is_mount_point(sx)) {
    result.kind = PathKind::not_regular;
  } else {
    result.kind = PathKind::regular;
    result.size = sx.stx_size;
  }
  return result;
}

}  // namespace

const FolderWalk::Folder& FolderWalk::folder(std::string_view prefix) {
  if (auto found = folders_.find(std::string(prefix)); found != folders_.end()) return found->second;
  const size_t slash = prefix.rfind('/');
  int parent = root_;
  Folder result;
  bool reachable = true;
  if (slash != std::string_view::npos) {
    const Folder& above = folder(prefix.substr(0, slash));
    if (above.fd.valid()) {
      parent = above.fd.get();
    } else {
      result.failure = above.failure;
      reachable = false;
    }
  }
  if (reachable) {
    const std::string part(prefix.substr(slash == std::string_view::npos ? 0 : slash + 1));
    struct statx sx {};
    if (look(parent, part.c_str(), sx)) {
      if (S_ISLNK(sx.stx_mode)) {
        result.failure = PathKind::link;
      } else if (is_plain_folder(sx)) {
        // Looked at again once open, so a part swapped in between is refused.
        Fd next(openat(parent, part.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
        struct statx opened {};
        if (next.valid() && look_at(next.get(), opened) && is_plain_folder(opened)) result.fd = std::move(next);
      }
    }
  }
  return folders_.emplace(std::string(prefix), std::move(result)).first->second;
}

Inspected FolderWalk::inspect(std::string_view listed) {
  // A path opens at most 15 folders (16 parts): make room for them first,
  // so no folder a path is walking through is closed under it.
  if (folders_.size() + 16 > kMaxFolders) folders_.clear();
  const size_t slash = listed.rfind('/');
  if (slash == std::string_view::npos) return classify_last(root_, std::string(listed).c_str());
  const Folder& dir = folder(listed.substr(0, slash));
  if (!dir.fd.valid()) return Inspected{dir.failure, 0};
  return classify_last(dir.fd.get(), std::string(listed.substr(slash + 1)).c_str());
}

Inspected inspect_beneath(int folder, std::string_view listed) {
  Inspected result;
  PathKind failed = PathKind::missing;
  auto folder_part = [&](int dir, const std::string& part) {
    struct statx sx {};
    if (!look(dir, part.c_str(), sx)) return false;
    if (S_ISLNK(sx.stx_mode)) {
      failed = PathKind::link;
      return false;
    }
    return is_plain_folder(sx);
  };
  Fd dir;
  std::string last;
  if (!walk_folders(folder, listed, dir, last, folder_part)) {
    result.kind = failed;
    return result;
  }
  return classify_last(dir.valid() ? dir.get() : folder, last.c_str());
}

Fd open_beneath(int folder, std::string_view listed) {
  auto folder_part = [](int dir, const std::string& part) {
    struct statx sx {};
    return look(dir, part.c_str(), sx) && is_plain_folder(sx);
  };
  Fd dir;
  std::string last;
  if (!walk_folders(folder, listed, dir, last, folder_part)) return Fd();
  Fd file(openat(dir.valid() ? dir.get() : folder, last.c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct statx sx {};
  if (!file.valid() || !look_at(file.get(), sx) || !S_ISREG(sx.stx_mode) || is_mount_point(sx)) return Fd();
  return file;
}

bool read_fd_limited(int fd, uint64_t limit, std::vector<uint8_t>& out) {
  out.clear();
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    // One piece more than the file, so the read that finds the end does
    // not grow the buffer.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    out.reserve(static_cast<size_t>(size < limit ? size : limit) + kReadPiece);
  }
  while (true) {
    const size_t at = out.size();
    out.resize(at + kReadPiece);
    const ssize_t got = read(fd, out.data() + at, kReadPiece);
    if (got < 0 && errno == EINTR) {
      out.resize(at);
      continue;
    }
    if (got < 0 || at + static_cast<size_t>(got) > limit) {
      out.clear();
      out.shrink_to_fit();
      return false;
    }
    out.resize(at + static_cast<size_t>(got));
    if (got == 0) return true;
  }
}

}  // namespace qstl::mods::detail
