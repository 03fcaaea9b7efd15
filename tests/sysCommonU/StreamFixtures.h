// File: tests/sysCommonU/StreamFixtures.h
//
// Memory streams over test-owned bytes: a text stream over a string (bound
// to its length) and a writer into a zeroed buffer whose written part can
// be taken as a string.
#pragma once

#include <string>
#include <vector>

#include "sysCommonU/Stream.h"

namespace common_test {

// Reads the given text in text mode; the bytes live with the object.
class TextReader {
 public:
  explicit TextReader(std::string text)
      : text_(std::move(text)), stream_(text_.data(), static_cast<int>(text_.size())) {
    stream_.setTextMode();
  }
  RamStream& stream() { return stream_; }

 private:
  std::string text_;
  RamStream stream_;
};

// Writes into a buffer of the given size (unbounded by default).
class Writer {
 public:
  explicit Writer(bool text, int bound = -1, std::size_t size = 1 << 16)
      : bytes_(size, 0), stream_(bytes_.data(), bound) {
    if (text) stream_.setTextMode();
  }
  RamStream& stream() { return stream_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.begin() + stream_.mPosition); }
  std::vector<unsigned char> bytes() const {
    return std::vector<unsigned char>(bytes_.begin(), bytes_.begin() + stream_.mPosition);
  }
  // A binary reader over what was written.
  RamStream reader() { return RamStream(bytes_.data(), stream_.mPosition); }

 private:
  std::vector<char> bytes_;
  RamStream stream_;
};

}  // namespace common_test
