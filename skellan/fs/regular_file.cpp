// Opening outside files safely: never blocking in the open, and refusing
// anything but a regular file (FIFOs, devices, sockets, folders), checked on
// the open descriptor so that the path cannot change in between.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "skellan/fs/fs.h"

namespace skellan::fs {
namespace {

int open_flags(RegularAccess access) {
  switch (access) {
    case RegularAccess::read: return O_RDONLY;
    case RegularAccess::read_write: return O_RDWR;
    case RegularAccess::write: return O_WRONLY | O_CREAT | O_TRUNC;
    case RegularAccess::append: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

// An SDL stream over a descriptor it owns. Unbuffered: every call is one
// system call (or a few, for interrupted ones).
Sint64 SDLCALL fd_size(void* userdata) {
  struct stat info {};
  if (::fstat(static_cast<int>(reinterpret_cast<intptr_t>(userdata)), &info) != 0) {
    SDL_SetError("Couldn't get the file size: %s", std::strerror(errno));
    return -1;
  }
  return static_cast<Sint64>(info.st_size);
}

Sint64 SDLCALL fd_seek(void* userdata, Sint64 offset, SDL_IOWhence whence) {
  int from = SEEK_SET;
  if (whence == SDL_IO_SEEK_CUR) from = SEEK_CUR;
  if (whence == SDL_IO_SEEK_END) from = SEEK_END;
  const off_t at = ::lseek(static_cast<int>(reinterpret_cast<intptr_t>(userdata)),
                           static_cast<off_t>(offset), from);
  if (at < 0) {
    SDL_SetError("Couldn't seek in the file: %s", std::strerror(errno));
    return -1;
  }
  return static_cast<Sint64>(at);
}

// Fills the buffer as fread does: a short count means the end of the file
// or an error (a single read may return less, for example past 2 GiB).
size_t SDLCALL fd_read(void* userdata, void* ptr, size_t size, SDL_IOStatus* status) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(userdata));
  constexpr size_t kPiece = size_t{1} << 30;
  auto* out = static_cast<char*>(ptr);
  size_t done = 0;
  while (done < size) {
    const size_t want = size - done < kPiece ? size - done : kPiece;
    const ssize_t got = ::read(fd, out + done, want);
    if (got > 0) {
      done += static_cast<size_t>(got);
      continue;
    }
    if (got == 0) {
      *status = SDL_IO_STATUS_EOF;
      break;
    }
    if (errno == EINTR) continue;
    SDL_SetError("Couldn't read the file: %s", std::strerror(errno));
    *status = SDL_IO_STATUS_ERROR;
    break;
  }
  return done;
}

size_t SDLCALL fd_write(void* userdata, const void* ptr, size_t size, SDL_IOStatus* status) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(userdata));
  const auto* bytes = static_cast<const char*>(ptr);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, bytes + done, size - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    SDL_SetError("Couldn't write the file: %s", put < 0 ? std::strerror(errno) : "short write");
    *status = SDL_IO_STATUS_ERROR;
    break;
  }
  return done;
}

bool SDLCALL fd_flush(void*, SDL_IOStatus*) { return true; }  // nothing is buffered

bool SDLCALL fd_close(void* userdata) {
  if (::close(static_cast<int>(reinterpret_cast<intptr_t>(userdata))) != 0 && errno != EINTR) {
    return SDL_SetError("Couldn't close the file: %s", std::strerror(errno));
  }
  return true;
}

}  // namespace

int open_regular_file(const std::string& path, RegularAccess access, std::string& error,
                      int& error_code) {
  error.clear();
  error_code = 0;
  // O_NONBLOCK: opening a FIFO without a writer (or a device) returns at
  // once instead of waiting; on a regular file it changes nothing.
  const int fd = ::open(path.c_str(), open_flags(access) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error_code = errno;
    error = std::strerror(error_code);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error_code = errno;
    error = std::strerror(error_code);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

SDL_IOStream* open_regular_stream(const std::string& path, RegularAccess access) {
  std::string error;
  int error_code = 0;
  const int fd = open_regular_file(path, access, error, error_code);
  if (fd < 0) {
    SDL_SetError("Couldn't open %s: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  SDL_IOStreamInterface iface;
  SDL_INIT_INTERFACE(&iface);
  iface.size = fd_size;
  iface.seek = fd_seek;
  iface.read = fd_read;
  iface.write = access == RegularAccess::read ? nullptr : fd_write;
  iface.flush = fd_flush;
  iface.close = fd_close;
  SDL_IOStream* stream = SDL_OpenIO(&iface, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  if (stream == nullptr) ::close(fd);
  return stream;
}

}  // namespace skellan::fs
