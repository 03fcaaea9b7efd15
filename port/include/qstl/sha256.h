// File: qstl/sha256.h
//
// The standard SHA-256 digest, computed incrementally. No failure; any
// thread (one object per thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qstl {

class Sha256 {
 public:
  Sha256();
  void update(const void* data, std::size_t length);
  // Writes the 32-byte digest; the object is spent afterwards.
  void finish(std::uint8_t out[32]);

 private:
  void block(const std::uint8_t* p);

  std::uint32_t h_[8];
  std::uint8_t buffer_[64];
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace qstl
