// The no-follow walk over openat, statx and O_PATH descriptors.
#include "mods/no_follow_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qstl::mods::detail {
namespace {

constexpr size_t kReadPiece = 65536;

struct Device {
  uint32_t major = 0;
  uint32_t minor = 0;
  bool operator==(const Device&) const = default;
};

bool look(int dir, const char* name, int flags, struct statx& sx) {
  return statx(dir, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
               STATX_TYPE | STATX_SIZE, &sx) == 0;
}

bool folder_device(int folder, Device& device) {
  struct statx sx {};
  if (statx(folder, "", AT_EMPTY_PATH, STATX_TYPE, &sx) != 0) return false;
  device = {sx.stx_dev_major, sx.stx_dev_minor};
  return true;
}

// A part that another file system is mounted on.
bool is_mount_point(const struct statx& sx, const Device& folder) {
  if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return true;
  }
  return !(Device{sx.stx_dev_major, sx.stx_dev_minor} == folder);
}

// Walks every part before the last; on success `dir` is the folder that
// holds the last part and `last` names it.
// The opened folder is looked at again, so a part swapped after `on_part`
// looked at it is still refused.
template <typename OnPart>
bool walk_folders(int folder, const Device& device, std::string_view listed, Fd& dir, std::string& last,
                  OnPart on_part) {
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
    if (!next.valid() || statx(next.get(), "", AT_EMPTY_PATH, STATX_TYPE, &sx) != 0 ||
        !S_ISDIR(sx.stx_mode) || is_mount_point(sx, device)) {
      return false;
    }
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

Inspected inspect_beneath(int folder, std::string_view listed) {
  Inspected result;
  Device device;
  if (!folder_device(folder, device)) return result;
  PathKind failed = PathKind::missing;
  auto folder_part = [&](int dir, const std::string& part) {
    struct statx sx {};
    if (!look(dir, part.c_str(), 0, sx)) return false;
    if (S_ISLNK(sx.stx_mode)) {
      failed = PathKind::link;
      return false;
    }
    return S_ISDIR(sx.stx_mode) && !is_mount_point(sx, device);
  };
  Fd dir;
  std::string last;
  if (!walk_folders(folder, device, listed, dir, last, folder_part)) {
    result.kind = failed;
    return result;
  }
  struct statx sx {};
  if (!look(dir.valid() ? dir.get() : folder, last.c_str(), 0, sx)) return result;
  if (S_ISLNK(sx.stx_mode)) {
    result.kind = PathKind::link;
  } else if (!S_ISREG(sx.stx_mode) || is_mount_point(sx, device)) {
    result.kind = PathKind::not_regular;
  } else {
    result.kind = PathKind::regular;
    result.size = sx.stx_size;
  }
  return result;
}

Fd open_beneath(int folder, std::string_view listed) {
  Device device;
  if (!folder_device(folder, device)) return Fd();
  auto folder_part = [&](int dir, const std::string& part) {
    struct statx sx {};
    return look(dir, part.c_str(), 0, sx) && S_ISDIR(sx.stx_mode) && !is_mount_point(sx, device);
  };
  Fd dir;
  std::string last;
  if (!walk_folders(folder, device, listed, dir, last, folder_part)) return Fd();
  Fd file(openat(dir.valid() ? dir.get() : folder, last.c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return Fd();
  struct statx sx {};
  if (statx(file.get(), "", AT_EMPTY_PATH, STATX_TYPE, &sx) != 0 || !S_ISREG(sx.stx_mode) ||
      is_mount_point(sx, device)) {
    return Fd();
  }
  return file;
}

bool read_fd_limited(int fd, uint64_t limit, std::vector<uint8_t>& out) {
  out.clear();
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    // One piece more than the file, so the read that finds the end does
    // not grow the buffer.
    const uint64_t expected = static_cast<uint64_t>(st.st_size) < limit ? static_cast<uint64_t>(st.st_size) : limit;
    out.reserve(static_cast<size_t>(expected) + kReadPiece);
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
