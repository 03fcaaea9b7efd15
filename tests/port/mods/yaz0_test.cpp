// The mods' Yaz0 decoder: known streams, every failure with its reason and
// an empty output, and round trips with the test encoder.
#include "qstl/mods/yaz0.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/lz_writers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The header is 16 bytes: the magic, the decoded size with its highest byte first, and eight
// zeros. A size of 19 is stored as 00 00 00 13.
Bytes header(uint32_t size) {
  return {'Y', 'a', 'z', '0', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
          0, 0, 0, 0, 0, 0, 0, 0};
}

Bytes stream(uint32_t size, const Bytes& coded) {
  Bytes s = header(size);
  s.insert(s.end(), coded.begin(), coded.end());
  return s;
}

// A group byte describes the next eight items from its highest bit down: 1 is a literal, 0 a
// reference. A reference holds the length in its top four bits and the distance less 1 in the
// other twelve. So 0x20 0x01 means length 2 + 2 = 4 and distance 1 + 1 = 2. A top value of 0 takes
// the length from a third byte, plus 18.
TEST(ModsYaz0, KnownStreams) {
  const struct {
    const char* what;
    Bytes stream;
    std::string want;
  } cases[] = {
      // One literal 'A', then distance 1 with a third length byte: 0 + 18.
      {"19 x A", stream(19, {0x80, 'A', 0x00, 0x00, 0x00}), std::string(19, 'A')},
      {"literals", stream(3, {0xE0, 'a', 'b', 'c'}), "abc"},
      // "ab", then distance 2 length 4 (nibble 2): an overlapping copy.
      {"overlap", stream(6, {0xC0, 'a', 'b', 0x20, 0x01}), "ababab"},
      // A copy that would pass the size stops there; input left over is ignored.
      {"copy past the end", stream(5, {0x80, 'z', 0xF0, 0x00, 0xFF, 0xFF}), "zzzzz"},
      {"size 0", header(0), ""},
  };
  for (const auto& c : cases) {
    // The output starts with old bytes, which the decoder has to replace and not append to.
    Bytes out{1, 2, 3};
    std::string reason;
    ASSERT_TRUE(qstl::mods::decode_yaz0(c.stream.data(), c.stream.size(), out, &reason)) << c.what << reason;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.want) << c.what;
  }
}

// The stream over the size limit has no coded bytes either, so its reason shows that the size is
// checked before any data is read. In the last case one byte has been written when a reference
// asks for distance 2.
TEST(ModsYaz0, FailuresGiveTheirReasonAndAnEmptyOutput) {
  Bytes fifteen = header(0);
  fifteen.pop_back();
  Bytes bad_magic = header(0);
  bad_magic[3] = '1';
  const struct {
    const char* what;
    Bytes stream;
    const char* reason;
  } cases[] = {
      {"15 bytes", fifteen, "not a Yaz0 stream"},
      {"magic", bad_magic, "not a Yaz0 stream"},
      {"size over 64 MiB", header(67108865), "decoded size over the limit"},
      {"no group byte", header(4), "stream ends early"},
      {"no literal", stream(4, {0xFF, 'a'}), "stream ends early"},
      {"one byte of a reference", stream(4, {0x80, 'a', 0x10}), "stream ends early"},
      {"no third length byte", stream(40, {0x80, 'a', 0x00, 0x00}), "stream ends early"},
      {"first item a reference", stream(4, {0x00, 0x10, 0x00}), "back reference before the start"},
      {"distance past the start", stream(8, {0x80, 'a', 0x10, 0x01}), "back reference before the start"},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so an empty output proves that the decoder cleared it.
    Bytes out(7, 9);
    std::string reason;
    EXPECT_FALSE(qstl::mods::decode_yaz0(c.stream.data(), c.stream.size(), out, &reason)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_FALSE(qstl::mods::decode_yaz0(c.stream.data(), c.stream.size(), out)) << "without a reason";
  }
  Bytes out;
  // A null pointer is refused even when the size claims a full header.
  EXPECT_FALSE(qstl::mods::decode_yaz0(nullptr, 16, out));
  EXPECT_FALSE(qstl::mods::is_yaz0(bad_magic.data(), 4));
  // Only the magic counts here, so four bytes of a stream too short to decode are still
  // recognised, while three are not enough.
  EXPECT_TRUE(qstl::mods::is_yaz0(fifteen.data(), 4));
  EXPECT_FALSE(qstl::mods::is_yaz0(fifteen.data(), 3));
}

TEST(ModsYaz0, LargestSizeAccepted) {
  // 64 MiB of zeros: one literal, then references of 273 bytes at distance 1.
  const uint32_t size = qstl::mods::kYaz0MaxDecodedSize;
  Bytes coded;
  uint32_t produced = 0;
  int bits = 0;
  size_t group_at = 0;
  while (produced < size) {
    if (bits == 0) {
      // The group byte is reserved before its items and remembered by index, because coded may
      // move in memory as it grows.
      group_at = coded.size();
      coded.push_back(0);
      bits = 8;
    }
    if (produced == 0) {
      // With all eight bits left this sets 0x80, marking the first item as a literal. The later
      // references need no bit set.
      coded[group_at] |= uint8_t(1 << (bits - 1));
      coded.push_back(0);
      produced = 1;
    } else {
      coded.insert(coded.end(), {0x00, 0x00, 0xFF});
      // The sum runs past the size at the end: after 245,820 references 67,108,861 bytes exist, 3
      // are missing, and the last reference offers 273. The decoder has to stop at the stated
      // size.
      produced += 273;
    }
    --bits;
  }
  const Bytes s = stream(size, coded);
  Bytes out;
  std::string reason;
  ASSERT_TRUE(qstl::mods::decode_yaz0(s.data(), s.size(), out, &reason)) << reason;
  EXPECT_EQ(out.size(), size);
  EXPECT_EQ(out.back(), 0);
}

TEST(ModsYaz0, RoundTripsWithTheTestEncoder) {
  std::mt19937 random(7);
  // The inputs cover nothing at all, a single byte, one long run, text from few letters with many
  // short repeats, and noise that offers hardly any. The last two are longer than the 4,096 bytes
  // a reference can reach back.
  std::vector<Bytes> inputs = {Bytes{}, Bytes{42}, Bytes(5000, 'x')};
  Bytes text;
  // The phrase has 18 characters, the space at its end included, so the index stays inside it.
  for (int i = 0; i < 20000; ++i) text.push_back(uint8_t("the quick tufflet "[random() % 18]));
  inputs.push_back(text);
  Bytes noise(70000);
  for (auto& b : noise) b = uint8_t(random());
  inputs.push_back(noise);
  for (const Bytes& input : inputs) {
    const Bytes packed = test_support::yaz0_compress(input);
    Bytes out;
    std::string reason;
    ASSERT_TRUE(qstl::mods::decode_yaz0(packed.data(), packed.size(), out, &reason)) << reason;
    EXPECT_EQ(out, input) << input.size() << " bytes";
  }
}

}  // namespace
