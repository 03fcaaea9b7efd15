// The caller's byte source behind a disc: exact reads that loop over short
// ones, and the one close the layer owes every stream it is handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "vesper/dvd/nod.h"

namespace vesper::dvd::nod {

// Owns one NodDiscStream: closes it when destroyed. read_exact may be
// called from any thread: the caller's callbacks see one call at a time.
class ImageStream {
 public:
  explicit ImageStream(const NodDiscStream& stream) : stream_(stream) {}
  ~ImageStream();
  ImageStream(const ImageStream&) = delete;
  ImageStream& operator=(const ImageStream&) = delete;

  // Asks the stream for its length once; throws I/O errors for a failing
  // or empty stream.
  void query_size();
  uint64_t size() const { return size_; }

  // Reads exactly len bytes at offset, or throws: code 1 "image truncated"
  // when the stream ends early, code 1 when it fails.
  void read_exact(uint64_t offset, void* out, size_t len);

 private:
  std::mutex mutex_;  // guards the callbacks
  NodDiscStream stream_;
  uint64_t size_ = 0;
};

}  // namespace vesper::dvd::nod
