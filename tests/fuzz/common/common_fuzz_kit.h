// The game common library's fuzz targets share this: the input in an exact
// heap copy behind a bounded memory stream (a read past it is caught), and
// a panic hook that only counts, so a malformed input ends in the refusal
// path instead of stopping the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace common_fuzz {

class Input {
 public:
  // The first byte (when there is one) says text (odd) or binary; the rest
  // is the stream.
  Input(const uint8_t* data, size_t size)
      : text_(size > 0 && (data[0] & 1) != 0),
        bytes_(size > 0 ? data + 1 : data, data + size),
        stream_(bytes_.data(), static_cast<int>(bytes_.size())) {
    if (text_) stream_.setTextMode();
    previous_ = Sys::setPanicHook(&count);
    panics() = 0;
  }
  ~Input() { Sys::setPanicHook(previous_); }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  RamStream& stream() { return stream_; }
  bool text() const { return text_; }
  static int& panics() {
    static int n = 0;
    return n;
  }

 private:
  static void count(const char*, int, const char*) { ++panics(); }
  bool text_;
  std::vector<uint8_t> bytes_;
  RamStream stream_;
  Sys::PanicHook previous_ = nullptr;
};

// A writer over a buffer of its own, in the given mode, for write-backs.
class Output {
 public:
  explicit Output(bool text, size_t size = 1 << 20) : bytes_(size), stream_(bytes_.data(), static_cast<int>(size)) {
    if (text) stream_.setTextMode();
  }
  RamStream& stream() { return stream_; }
  // A reader in the same mode over what was written.
  RamStream reader() {
    RamStream in(bytes_.data(), stream_.mPosition);
    if (stream_.isText()) in.setTextMode();
    return in;
  }

 private:
  std::vector<uint8_t> bytes_;
  RamStream stream_;
};

}  // namespace common_fuzz
