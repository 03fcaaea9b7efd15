// Test compressors for the kit's Yaz0 and Yay0 formats: a greedy LZ search
// (hash chains, distances up to 4096, lengths 3 to 273) that writes valid
// streams for round trips, archive fixtures and benchmarks. Not tuned for
// ratio; fast enough for a few MiB.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace test_support {

std::vector<uint8_t> yaz0_compress(std::span<const uint8_t> data);
std::vector<uint8_t> yay0_compress(std::span<const uint8_t> data);

}  // namespace test_support
