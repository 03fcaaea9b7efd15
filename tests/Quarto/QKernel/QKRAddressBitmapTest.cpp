// The heap index's layered bitmap: neighbour searches across word and level
// boundaries, clearing, and a bitmap that fits in one word.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "QKernel/QKRExpHeapFreeIndex.h"

namespace {

// The searches against a std::set of the same bits, probed around every set
// bit and at both ends.
void expectSearchesMatch(const QKRAddressBitmap& bitmap, const std::set<std::uint64_t>& bits,
                         std::uint64_t size) {
  std::set<std::uint64_t> probes = {0, 1, size - 1, size};
  for (std::uint64_t b : bits) {
    for (std::uint64_t d : {0, 1, 2, 63, 64, 65}) {
      if (b >= d) probes.insert(b - d);
      if (b + d <= size) probes.insert(b + d);
    }
  }
  for (std::uint64_t p : probes) {
    const auto below = bits.lower_bound(p);
    const std::int64_t wantPrevious =
        below == bits.begin() ? -1 : static_cast<std::int64_t>(*std::prev(below));
    const auto atOrAbove = bits.lower_bound(p);
    const std::int64_t wantNext = atOrAbove == bits.end() ? -1 : static_cast<std::int64_t>(*atOrAbove);
    EXPECT_EQ(bitmap.previous(p), wantPrevious) << "previous(" << p << ")";
    EXPECT_EQ(bitmap.previousNear(p), wantPrevious) << "previousNear(" << p << ")";
    EXPECT_EQ(bitmap.next(p), p < size ? wantNext : -1) << "next(" << p << ")";
    EXPECT_EQ(bitmap.test(p), bits.contains(p)) << "test(" << p << ")";
  }
  EXPECT_EQ(bitmap.last(), bits.empty() ? -1 : static_cast<std::int64_t>(*bits.rbegin()));
}

TEST(QKRAddressBitmapTest, SearchesCrossWordsAndLevels) {
  // Three levels below the top word: 64^3 < size.
  const std::uint64_t size = 64 * 64 * 64 * 2 + 37;
  QKRAddressBitmap bitmap;
  bitmap.reset(size);
  std::set<std::uint64_t> bits;
  expectSearchesMatch(bitmap, bits, size);
  for (std::uint64_t b : {std::uint64_t{0}, std::uint64_t{63}, std::uint64_t{64}, std::uint64_t{4095},
                          std::uint64_t{4096}, std::uint64_t{262143}, std::uint64_t{262144},
                          size - 1}) {
    bitmap.set(b);
    bits.insert(b);
  }
  expectSearchesMatch(bitmap, bits, size);
  // Clearing the only bit of a word and of a whole summary word.
  for (std::uint64_t b : {std::uint64_t{4096}, std::uint64_t{262144}, std::uint64_t{0}}) {
    bitmap.clear(b);
    bits.erase(b);
    expectSearchesMatch(bitmap, bits, size);
  }
  bitmap.clearAll();
  bits.clear();
  expectSearchesMatch(bitmap, bits, size);
  bitmap.set(12345);
  bits.insert(12345);
  expectSearchesMatch(bitmap, bits, size);
}

TEST(QKRAddressBitmapTest, OneWordBitmap) {
  QKRAddressBitmap bitmap;
  bitmap.reset(40);
  bitmap.set(0);
  bitmap.set(39);
  expectSearchesMatch(bitmap, {0, 39}, 40);
  bitmap.clearAll();
  expectSearchesMatch(bitmap, {}, 40);
}

}  // namespace
