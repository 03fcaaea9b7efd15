// SHA-1 digests of the WIA/RVZ header and tables and of purge groups.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vesper::dvd::nod {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest sha1(std::span<const uint8_t> bytes);

// Whether the 20 bytes at digest equal the SHA-1 of bytes.
bool sha1_matches(std::span<const uint8_t> bytes, const uint8_t* digest);

}  // namespace vesper::dvd::nod
