// 64-bit FNV-1a, for tests that pin a long run of results to one number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace test_support {

inline constexpr uint64_t kFnv1a64Basis = 0xcbf29ce484222325ULL;

// Folds the bytes into the running hash.
inline uint64_t fnv1a64(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace test_support
