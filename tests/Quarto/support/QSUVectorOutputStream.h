// File: tests/Quarto/support/QSUVectorOutputStream.h
//
// An output stream for tests and fuzz targets that keeps every byte
// written to it, in order.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarto/support/QSUInputStream.h"

namespace kit_test {

class VectorOutputStream : public QSUOutputStream {
 public:
  std::int32_t writeRaw(const void* source, std::int32_t count) override {
    const auto* p = static_cast<const std::uint8_t*>(source);
    bytes.insert(bytes.end(), p, p + count);
    return count;
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace kit_test
