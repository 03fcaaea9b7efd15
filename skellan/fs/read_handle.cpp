// Native read-only files with reads at absolute offsets.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "skellan/fs/fs.h"

namespace skellan::fs {

// The emptied handle gets -1 rather than 0, because 0 is a valid descriptor.
ReadHandle::ReadHandle(ReadHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

ReadHandle& ReadHandle::operator=(ReadHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ReadHandle::~ReadHandle() {
  if (fd_ >= 0) ::close(fd_);
}

Result<ReadHandle> open_read_handle(const std::filesystem::path& path) {
  Result<ReadHandle> result;
  std::string error;
  int error_code = 0;
  const int fd = open_regular_file(path.string(), RegularAccess::read, error, error_code);
  if (fd < 0) {
    // A folder, device or other non-regular file is refused with error_code 0, so it ends up as
    // failed.
    result.kind = error_code == ENOENT || error_code == ENOTDIR ? ErrorKind::not_found
                                                                : ErrorKind::failed;
    result.message = "Failed to open file: " + error;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved before close, which may overwrite errno.
    const int saved = errno;
    ::close(fd);
    result.kind = ErrorKind::failed;
    result.message = std::string("Failed to get file size: ") + std::strerror(saved);
    return result;
  }
  // The size is the one at opening and does not follow later changes to the file.
  result.value = ReadHandle(fd, static_cast<uint64_t>(info.st_size));
  return result;
}

// pread leaves the descriptor's position alone, so reads through one handle do not disturb each
// other. A short count with error_code 0 means the end of the file; with a code set, the bytes
// before the error still count.
size_t read_at(const ReadHandle& handle, uint64_t offset, void* buffer, size_t length,
               int& error_code) {
  error_code = 0;
  if (buffer == nullptr) return 0;
  constexpr size_t kMaxPiece = std::numeric_limits<uint32_t>::max();
  size_t done = 0;
  while (done < length) {
    const size_t piece = std::min(length - done, kMaxPiece);
    const ssize_t got = ::pread(handle.native(), static_cast<char*>(buffer) + done, piece,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      // Interrupted by a signal: done is unchanged, so the same piece is asked for again.
      if (errno == EINTR) continue;
      error_code = errno;
      break;
    }
    // With 10 bytes in the file, offset 8 and length 4, the first pass gets 2, the second gets 0,
    // and 2 is returned.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace skellan::fs
