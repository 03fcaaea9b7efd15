// Exact reads over the caller's stream callbacks.
#include "dvd/nod/image_stream.h"

#include <fmt/format.h>

#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

// Turns the caller's callbacks into a sized source of exact reads. query_size has to succeed
// before the rest is used: it proves that read_at exists, which read_exact does not test, and sets
// the length that size() returns. The destructor makes the single close call, if the caller
// supplied one.
ImageStream::~ImageStream() {
  if (stream_.close != nullptr) stream_.close(stream_.user_data);
}

void ImageStream::query_size() {
  if (stream_.read_at == nullptr || stream_.stream_len == nullptr) {
    fail(NOD_RESULT_ARGUMENT, "disc stream has no read or size function");
  }
  const int64_t size = stream_.stream_len(stream_.user_data);
  if (size < 0) fail(NOD_RESULT_IO, "could not get the size of the disc image");
  if (size == 0) fail(NOD_RESULT_IO, "disc image is empty");
  size_ = static_cast<uint64_t>(size);
}

void ImageStream::read_exact(uint64_t offset, void* out, size_t len) {
  auto* bytes = static_cast<uint8_t*>(out);
  std::lock_guard lock(mutex_);
  size_t done = 0;
  while (done < len) {
    const uint64_t want = len - done;
    const int64_t got = stream_.read_at(stream_.user_data, offset + done, bytes + done, want);
    if (got < 0) fail(NOD_RESULT_IO, fmt::format("read failed at offset 0x{:X}", offset + done));
    if (got == 0) fail(NOD_RESULT_IO, fmt::format("image truncated at offset 0x{:X}", offset + done));
    // A larger count would push done past len. A read of 100 bytes answered with 60 next asks for
    // 40 at offset + 60.
    if (static_cast<uint64_t>(got) > want) {
      fail(NOD_RESULT_IO, fmt::format("stream returned {} bytes for a read of {}", got, want));
    }
    done += static_cast<size_t>(got);
  }
}

}  // namespace vesper::dvd::nod
