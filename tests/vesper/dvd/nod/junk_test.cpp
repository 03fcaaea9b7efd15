// The layer's junk generator against the tests' own reference: the same
// bytes at every start position, across refresh boundaries, and through
// runs that continue past the 32 KiB block their seed describes.
#include "dvd/nod/junk.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/disc_image_builder.h"

namespace {

TEST(NodJunk, MatchesTheReferenceAtOddStartsAndThroughLongRuns) {
  const uint8_t id[7] = {'Z', 'T', 'K', 'E', '9', '9', 0};
  const test_support::JunkSeed seed = test_support::builder_junk_seed(id, 17);
  struct Run {
    uint64_t offset;  // logical disc offset of the run's first byte
    size_t length;
  };
  const Run runs[] = {
      {17 * 0x8000, 1},            // a block's first byte
      {17 * 0x8000 + 3, 2084},     // unaligned, ends past the first refresh
      {17 * 0x8000 + 2083, 2},     // across a refresh boundary
      {17 * 0x8000 + 0x7FF1, 40},  // keeps generating past the block's end
      {5 * 0x8000 + 0x1235, 0x9000},
  };
  for (const Run& r : runs) {
    std::vector<uint8_t> expected(r.length);
    test_support::junk_bytes(seed, r.offset % 0x8000, expected);
    std::vector<uint8_t> got(r.length);
    vesper::dvd::nod::write_junk(seed.data(), r.offset, got.data(), got.size());
    EXPECT_EQ(got, expected) << "run at 0x" << std::hex << r.offset;
  }
}

}  // namespace
