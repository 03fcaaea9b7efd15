// A cursor over a fuzz input that hands out fixed-size fields and byte runs.
// Past the end, missing bytes read as zero and runs come out short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_support {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  template <typename T>
  T take() {
    T v{};
    const size_t n = size - pos < sizeof v ? size - pos : sizeof v;
    if (n != 0) std::memcpy(&v, data + pos, n);  // the empty input comes as a null pointer
    pos += n;
    return v;
  }
  std::vector<uint8_t> bytes(size_t n) {
    n = n < size - pos ? n : size - pos;
    std::vector<uint8_t> out(data + pos, data + pos + n);
    pos += n;
    return out;
  }
};

}  // namespace fuzz_support
