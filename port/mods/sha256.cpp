// SHA-256 over OpenSSL's EVP interface (FIPS 180-4 output).
#include "qstl/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace qstl {

// Hashes bytes with SHA-256 through one OpenSSL digest context, owned from construction to
// destruction: update may run many times, then finish closes the hash.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    // A constructor that throws gets no destructor call, so the context is released here; freeing
    // null does nothing.
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(const void* data, std::size_t length) {
  if (length != 0) EVP_DigestUpdate(context_, data, length);
}

void Sha256::finish(std::uint8_t out[32]) {
  unsigned int written = 0;
  EVP_DigestFinal_ex(context_, out, &written);
}

std::array<std::uint8_t, 32> Sha256::finish() {
  std::array<std::uint8_t, 32> digest{};
  finish(digest.data());
  return digest;
}

std::array<std::uint8_t, 32> sha256(const void* data, std::size_t length) {
  Sha256 sha;
  sha.update(data, length);
  return sha.finish();
}

}  // namespace qstl
