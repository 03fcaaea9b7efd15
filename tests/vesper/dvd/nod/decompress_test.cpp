// The group decoders on their own: RVZ unpacking and the decompressors
// refuse every malformed or damaged input with the right code and text,
// without writing past the group.
#include "dvd/nod/decompress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zstd.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dvd/nod/nod_error.h"
#include "nod_test_util.h"

namespace {

namespace nod = vesper::dvd::nod;

// Puts the highest byte first: the shifts run 24, 16, 8, 0, so 0x7FF0 is appended as 00 00 7F F0.
void append_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
}

// A literal run: a big-endian length with the top bit clear, then that many bytes, so a length
// must stay below 0x80000000 here.
std::vector<uint8_t> data_run(uint32_t length, uint8_t fill) {
  std::vector<uint8_t> run;
  append_be32(run, length);
  run.insert(run.end(), length, fill);
  return run;
}

// The set top bit marks the run as junk and the low 31 bits give its output length. The 68 seed
// bytes follow whatever that length is, so a run that claims gigabytes still takes 72 bytes here.
std::vector<uint8_t> junk_run(uint32_t length) {
  std::vector<uint8_t> run;
  append_be32(run, 0x80000000u | length);
  for (int i = 0; i < 68; ++i) run.push_back(static_cast<uint8_t>(i * 13 + 1));
  return run;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Appends the SHA-1 of everything before it, so an input built this way can fail only for what its
// segments say, not for its hash.
std::vector<uint8_t> sha1_sealed(std::vector<uint8_t> segments) {
  uint8_t digest[20];
  unsigned int size = 0;
  EVP_Digest(segments.data(), segments.size(), digest, &size, EVP_sha1(), nullptr);
  segments.insert(segments.end(), digest, digest + 20);
  return segments;
}

// The checksum flag makes zstd end the frame with a 4-byte content checksum, which is off by
// default in this API. The buffer starts at the worst-case size and shrinks to what was written.
std::vector<uint8_t> zstd_with_checksum(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(ZSTD_compressBound(plain.size()));
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  out.resize(ZSTD_compress2(context, out.data(), out.size(), plain.data(), plain.size()));
  ZSTD_freeCCtx(context);
  return out;
}

constexpr size_t kGroup = 0x8000;

struct Case {
  const char* why;
  std::function<void(std::span<uint8_t> out)> decode;  // into a kGroup-byte buffer
  NodResult code;
  const char* message;
};

void unpack(const std::vector<uint8_t>& packed, std::span<uint8_t> out) {
  nod::unpack_rvz(packed, 0x10000, out, "group 2");
}

// Each input has one fault. The first ends at 0x100 + 0x7FFFFFF0 = 0x800000F0, which a signed
// 32-bit sum would turn negative and so let through. The 0x7FFF-byte run leaves one byte to fill,
// which forces the decoder on to the truncated header.
const Case kCases[] = {
    {"packed junk run that overflows its group",
     [](std::span<uint8_t> out) { unpack(data_run(0x100, 1) + junk_run(0x7FFFFFF0), out); }, NOD_RESULT_FORMAT,
     "group 2: packed run overflows the group"},
    {"packed data run longer than its group",
     [](std::span<uint8_t> out) { unpack(data_run(0x8001, 1), out); }, NOD_RESULT_FORMAT, "packed run overflows the group"},
    {"packed run header cut short",
     [](std::span<uint8_t> out) { unpack(data_run(0x7FFF, 1) + std::vector<uint8_t>{0, 0, 1}, out); }, NOD_RESULT_FORMAT,
     "packed run header is cut short"},
    {"junk seed cut short",
     [](std::span<uint8_t> out) {
       std::vector<uint8_t> run = junk_run(0x8000);
       // The length fits the group exactly, so the missing 68th seed byte is the only fault.
       run.pop_back();
       unpack(run, out);
     },
     NOD_RESULT_FORMAT, "junk seed is cut short"},
    {"packed data cut short",
     [](std::span<uint8_t> out) {
       std::vector<uint8_t> run = data_run(0x8000, 1);
       run.pop_back();
       unpack(run, out);
     },
     NOD_RESULT_FORMAT, "packed data is cut short"},
    {"packed runs that leave the group unfilled",
     [](std::span<uint8_t> out) { unpack(data_run(0x100, 1) + junk_run(0x100), out); }, NOD_RESULT_FORMAT,
     "packed runs fill 512 of 32768 bytes"},
    {"purge segment past the group's end",
     [](std::span<uint8_t> out) {
       std::vector<uint8_t> segment;
       append_be32(segment, 0x7FF0);
       // 0x7FF0 + 0x20 = 0x8010, 16 bytes past the group; an unchecked copy would land in the
       // guard bytes.
       append_be32(segment, 0x20);
       segment.insert(segment.end(), 0x20, 9);
       nod::decompress(nod::Method::purge, {}, sha1_sealed(segment), out, "group 2");
     },
     NOD_RESULT_FORMAT, "purge segment at 0x7FF0 (0x20 bytes) is out of range"},
    {"purge data whose hash does not match",
     [](std::span<uint8_t> out) {
       std::vector<uint8_t> segment;
       append_be32(segment, 0);
       append_be32(segment, 4);
       segment.insert(segment.end(), 4, 9);
       std::vector<uint8_t> sealed = sha1_sealed(segment);
       // Offset and length take bytes 0-7, so this changes the second data byte from 9 to 8 and
       // leaves the segment's range valid.
       sealed[9] ^= 1;
       nod::decompress(nod::Method::purge, {}, sealed, out, "group 2");
     },
     NOD_RESULT_IO, "group 2: checksum mismatch in the purge data"},
    {"zstd frame whose checksum does not match",
     [](std::span<uint8_t> out) {
       std::vector<uint8_t> frame = zstd_with_checksum(std::vector<uint8_t>(kGroup, 0x42));
       // The last byte belongs to the checksum, so the content itself still decodes to a full
       // group.
       frame.back() ^= 1;
       nod::decompress(nod::Method::zstd, {}, frame, out, "group 2");
     },
     NOD_RESULT_IO, "group 2: zstd frame checksum mismatch"},
    {"zstd frame of a shorter group",
     [](std::span<uint8_t> out) {
       nod::decompress(nod::Method::zstd, {}, zstd_with_checksum(std::vector<uint8_t>(100, 1)), out, "group 2");
     },
     NOD_RESULT_FORMAT, "zstd data decodes to 100 of 32768 bytes"},
};

class NodDecoder : public testing::TestWithParam<Case> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.why;
}

TEST_P(NodDecoder, RefusesWithCodeAndText) {
  // Guard bytes after the group catch writes past it.
  std::vector<uint8_t> buffer(kGroup + 64, 0xEE);
  try {
    // The decoder sees only the group; the guard stays outside its span.
    GetParam().decode(std::span<uint8_t>(buffer).first(kGroup));
    ADD_FAILURE() << "decoded without an error";
  } catch (const nod::NodError& e) {
    EXPECT_EQ(e.code(), GetParam().code);
    EXPECT_THAT(e.what(), testing::HasSubstr(GetParam().message));
  }
  // Checked after the throw too, since a decoder may write part of its output before it refuses
  // the rest.
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + kGroup, buffer.end()), std::vector<uint8_t>(64, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Groups, NodDecoder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // Test names allow no spaces or punctuation, so the description has to
                           // be converted.
                           return nod_test::case_name(info.param.why);
                         });

// The runs add up to 0x100 + 0x180 + 0x80 = 0x300, the size of the output span.
TEST(NodDecoder, UnpacksDataAndJunkRunsThatFillTheGroup) {
  std::vector<uint8_t> out(0x300, 0xEE);
  nod::unpack_rvz(data_run(0x100, 7) + junk_run(0x180) + data_run(0x80, 8), 0x10000, out, "group 2");
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 0x100), std::vector<uint8_t>(0x100, 7));
  // Finding the last run at 0x280 shows that the junk run consumed its whole seed and advanced the
  // output by 0x180.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 0x280, out.end()), std::vector<uint8_t>(0x80, 8));
}

}  // namespace
