// SHA-1 through libcrypto's one-shot digest.
#include "dvd/nod/sha1.h"

#include <openssl/evp.h>

#include <cstring>

#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

// Hashes a byte span in one libcrypto call and hands any failure to fail; sha1_matches hashes its
// input afresh through sha1, then compares all 20 bytes, so its digest pointer must have that many
// readable.
Sha1Digest sha1(std::span<const uint8_t> bytes) {
  Sha1Digest digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1 ||
      size != digest.size()) {
    fail(NOD_RESULT_NO_MEMORY, "SHA-1 digest failed");
  }
  return digest;
}

bool sha1_matches(std::span<const uint8_t> bytes, const uint8_t* digest) {
  const Sha1Digest computed = sha1(bytes);
  return std::memcmp(computed.data(), digest, computed.size()) == 0;
}

}  // namespace vesper::dvd::nod
