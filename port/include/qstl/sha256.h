// File: qstl/sha256.h
//
// The standard SHA-256 digest, computed incrementally, for every digest the
// port makes (mod files, the mods and content digests). The hashing itself
// is OpenSSL's, which uses the processor's SHA instructions where there are
// any. A context belongs to one caller; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;

namespace qstl {

class Sha256 {
 public:
  // Throws std::bad_alloc when no context can be made.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Adds `length` bytes (0 is fine).
  void update(const void* data, std::size_t length);
  // Writes the 32-byte digest; the object is spent afterwards.
  void finish(std::uint8_t out[32]);
  std::array<std::uint8_t, 32> finish();

 private:
  evp_md_ctx_st* context_;
};

// The digest of one byte range.
std::array<std::uint8_t, 32> sha256(const void* data, std::size_t length);

}  // namespace qstl
