// SHA-256 against the standard's test vectors, whole and in pieces.
#include "qstl/sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Reads exactly 32 bytes from the pointer and writes the high half of each byte first, so 0xBA
// becomes "ba".
std::string hex(const std::uint8_t* d) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 32; ++i) {
    s += k[d[i] >> 4];
    s += k[d[i] & 15];
  }
  return s;
}

// The piece size must not be 0, or the loop would never advance. For an empty text update is not
// called at all, and finish alone has to give the digest of no data.
std::string digest(const std::string& text, std::size_t piece) {
  qstl::Sha256 sha;
  for (std::size_t at = 0; at < text.size(); at += piece)
    sha.update(text.data() + at, std::min(piece, text.size() - at));
  std::uint8_t out[32];
  sha.finish(out);
  return hex(out);
}

// SHA-256 works on blocks of 64 bytes, so pieces of 63 drift across the block borders while pieces
// of 64 meet them exactly. The 56-byte text is a case of its own: the padding byte and the 8-byte
// length no longer fit behind it, which forces a second block.
TEST(Sha256, StandardVectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, want] : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{1000}}) {
      // Small pieces of the million-byte text would only cost time, so it runs with 64 and 1000.
      if (text.size() > 100000 && piece < 64) continue;
      EXPECT_EQ(digest(text, piece), want) << text.size() << " in pieces of " << piece;
    }
  }
}

TEST(Sha256, RandomSplitsMatchOneCallAndEvp) {
  // The fixed seed gives the same data and splits on every run, so a failure can be repeated.
  std::mt19937 random(64);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::uint8_t> data(random() % 5000);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    std::uint8_t want[32];
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest(data.data(), data.size(), want, &length, EVP_sha256(), nullptr), 1);

    qstl::Sha256 sha;
    for (std::size_t at = 0; at < data.size();) {
      // A piece has 0 to 129 bytes, so one call can fill a started block, pass a whole one and
      // leave a rest. The minimum keeps the last piece inside the data. A piece of 0 leaves the
      // position alone and the loop draws again.
      const std::size_t piece = std::min<std::size_t>(random() % 130, data.size() - at);
      sha.update(data.data() + at, piece);  // pieces of 0 bytes included
      at += piece;
    }
    EXPECT_EQ(hex(sha.finish().data()), hex(want)) << data.size() << " bytes";
    // The one-call function must agree with both the split run and OpenSSL.
    EXPECT_EQ(hex(qstl::sha256(data.data(), data.size()).data()), hex(want));
  }
}

}  // namespace
