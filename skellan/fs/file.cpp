// Files over SDL streams.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>

#include <limits>
#include <new>

#include "skellan/fs/fs.h"

namespace skellan::fs {

// Takes over the stream, which close, the destructor or a later move assignment will close.
File::File(SDL_IOStream* stream, bool writable) : stream_(stream), writable_(writable) {}

// Leaves the other object with a null stream, so only one of the two closes it and the other acts
// like a closed file.
File::File(File&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      access_handle_(std::exchange(other.access_handle_, nullptr)),
      writable_(std::exchange(other.writable_, false)),
      error_(std::move(other.error_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The old stream is closed without reporting the outcome. A caller that needs to know whether
    // its last writes succeeded calls close() before assigning, and likewise before destruction.
    if (stream_ != nullptr) SDL_CloseIO(stream_);
    stream_ = std::exchange(other.stream_, nullptr);
    access_handle_ = std::exchange(other.access_handle_, nullptr);
    writable_ = std::exchange(other.writable_, false);
    error_ = std::move(other.error_);
  }
  return *this;
}

File::~File() {
  if (stream_ != nullptr) SDL_CloseIO(stream_);
}

// Reads SDL's last error for this thread, so it has to follow the failed call directly. If
// building the text runs out of memory, a fixed message replaces it.
void File::set_platform_error(std::string_view operation) {
  try {
    const char* text = SDL_GetError();
    if (text != nullptr && text[0] != '\0') {
      error_ = std::string(operation) + ": " + text;
    } else {
      error_ = std::string(operation) + " failed";
    }
  } catch (const std::bad_alloc&) {
    error_ = "I/O operation failed";
  }
}

size_t File::read(void* buffer, size_t length) {
  error_.clear();
  if (stream_ == nullptr) {
    error_ = "File is not open";
    return 0;
  }
  if (buffer == nullptr || length == 0) return 0;
  // Drops any older SDL message, so that set_platform_error cannot report one left by an unrelated
  // call.
  SDL_ClearError();
  const size_t got = SDL_ReadIO(stream_, buffer, length);
  // A short count alone is just the end of the file. Asking for 4096 bytes with 100 left returns
  // 100 and leaves error_ empty; only the stream's error status sets a message.
  if (got < length && SDL_GetIOStatus(stream_) == SDL_IO_STATUS_ERROR) {
    set_platform_error("Failed to read file");
  }
  return got;
}

bool File::write(std::span<const std::byte> bytes) {
  error_.clear();
  // An empty write succeeds before the other checks, even on a closed or read-only file.
  if (bytes.empty()) return true;
  if (stream_ == nullptr) {
    error_ = "File is not open";
    return false;
  }
  if (!writable_) {
    error_ = "File is not writable";
    return false;
  }
  SDL_ClearError();
  // A partial write counts as failure, but the bytes already accepted stay in the file.
  if (SDL_WriteIO(stream_, bytes.data(), bytes.size()) != bytes.size()) {
    set_platform_error("Failed to write file");
    return false;
  }
  return true;
}

bool File::write(std::string_view text) {
  return write(std::as_bytes(std::span<const char>(text.data(), text.size())));
}

bool File::flush() {
  error_.clear();
  // Nothing is pending without a stream, so this counts as success.
  if (stream_ == nullptr) return true;
  SDL_ClearError();
  if (!SDL_FlushIO(stream_)) {
    set_platform_error("Failed to flush file");
    return false;
  }
  return true;
}

// Can be called repeatedly: after the first call there is no stream and the answer is true. The
// answer covers both the flush and the close.
bool File::close() {
  if (stream_ == nullptr) return true;
  const bool flushed = !writable_ || flush();
  // Detached before closing, so a failed close is not tried a second time by the destructor.
  SDL_IOStream* stream = std::exchange(stream_, nullptr);
  writable_ = false;
  access_handle_ = nullptr;
  SDL_ClearError();
  const bool closed = SDL_CloseIO(stream);
  // When the flush failed too, its message is kept, being the earlier cause.
  if (flushed && !closed) {
    set_platform_error("Failed to close file");
  }
  return flushed && closed;
}

uint64_t File::size() const {
  if (stream_ == nullptr) return 0;
  const Sint64 size = SDL_GetIOSize(stream_);
  // A size SDL cannot tell comes back negative and becomes 0, so 0 does not prove that the file is
  // empty.
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool File::seek(uint64_t offset) {
  error_.clear();
  if (stream_ == nullptr) {
    error_ = "File is not open";
    return false;
  }
  // Checked before the cast: 2^63 would otherwise turn into a negative offset.
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    error_ = "File offset is too large";
    return false;
  }
  SDL_ClearError();
  if (SDL_SeekIO(stream_, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) < 0) {
    set_platform_error("Failed to seek file");
    return false;
  }
  return true;
}

Result<File> open_file(std::string_view location, OpenMode mode) {
  Result<File> result;
  if (location.empty()) {
    result.kind = ErrorKind::not_found;
    result.message = "Location is empty";
    return result;
  }
  // Tested before has_scheme, which also matches bookmarks and would give the less exact message.
  if (is_bookmark(location)) {
    result.kind = ErrorKind::unsupported;
    result.message = "Bookmarks are not supported on this platform";
    return result;
  }
  if (has_scheme(location)) {
    result.kind = ErrorKind::unsupported;
    result.message = "Location scheme is not supported";
    return result;
  }
  // Write creates the file or empties an existing one, append creates it or keeps its content, and
  // read needs it to exist.
  const RegularAccess access = mode == OpenMode::read     ? RegularAccess::read
                               : mode == OpenMode::append ? RegularAccess::append
                                                          : RegularAccess::write;
  const std::string path(location);
  SDL_ClearError();
  SDL_IOStream* stream = open_regular_stream(path, access);
  if (stream == nullptr) {
    const char* text = SDL_GetError();
    result.message = text != nullptr && text[0] != '\0' ? text : "Failed to open file";
    // The path is looked up again only to sort the failure into missing or other. The message was
    // stored above, before this lookup.
    result.kind = location_state(location) == ErrorKind::not_found ? ErrorKind::not_found
                                                                   : ErrorKind::failed;
    return result;
  }
  result.value = File(stream, mode != OpenMode::read);
  return result;
}

}  // namespace skellan::fs
