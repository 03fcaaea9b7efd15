// Yaz0 and Yay0: round trips through the test compressors, hand-made edge
// streams, refused malformed streams, and the decompressor thread.
#include "Quarto/QKernel/QKRDecomp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the 16-byte header both formats start with: magic, expanded size in big-endian order,
// then 8 zero bytes. An expanded size of 21 is stored as 00 00 00 15. Yay0 keeps two table offsets
// in those last 8 bytes, so the Yay0 tests patch them afterwards.
Bytes header(const char* magic, std::uint32_t expanded) {
  Bytes out(magic, magic + 4);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(expanded >> shift));
  out.resize(16, 0);
  return out;
}

// The size of out is passed as the output limit, so a test picks how much gets decoded by sizing
// its vector first.
int decode(const Bytes& stream, Bytes& out, std::uint32_t offset = 0) {
  return QKRDecomp::decode(stream.data(), static_cast<std::uint32_t>(stream.size()), out.data(),
                           static_cast<std::uint32_t>(out.size()), offset);
}

Bytes sample(const std::string& kind, std::size_t size) {
  Bytes data(size);
  // The seed depends only on size and kind, so every run sees the same bytes and a failure can be
  // repeated.
  std::mt19937 rng(static_cast<std::uint32_t>(size) * 7 + kind.size());
  // The text has 40 characters, and index 40 reads its terminating zero, which gives a period of
  // 41. Each stretch of 4093 bytes adds 0, 1 or 2 to the text, so matches break where the
  // stretches meet.
  for (std::size_t i = 0; i < size; ++i) {
    if (kind == "random") data[i] = static_cast<std::uint8_t>(rng());
    else if (kind == "constant") data[i] = 0x5A;
    else data[i] = static_cast<std::uint8_t>("periodic pattern with a 4096-byte reach "[i % 41] + (i / 4093) % 3);
  }
  return data;
}

TEST(QKRDecomp, TellsTheFormatsApartByTheirMagic) {
  const struct {
    const char* bytes;
    std::uint32_t kind;
  } rows[] = {{"Yaz0", 2}, {"Yay0", 1}, {"Yax0", 0}, {"YAZ0", 0}, {"Yaz1", 0}, {"RARC", 0}};
  for (const auto& row : rows) EXPECT_EQ(QKRDecomp::getCompressionKind(row.bytes), row.kind) << row.bytes;
  EXPECT_EQ(QKRDecomp::getCompressionKind("Yaz0", 3), 0u);  // too short to tell
}

TEST(QKRDecomp, RoundTripsRandomConstantAndPeriodicData) {
  // The sizes sit on format limits: 17 is the longest Yaz0 length a two-byte reference holds (15 +
  // 2), 18 the shortest that needs a third byte, 273 the longest of all (255 + 18), and 4096 the
  // farthest distance.
  const std::size_t sizes[] = {0, 1, 2, 3, 17, 18, 273, 274, 4096, 4097, 65'537, 1u << 20};
  for (const char* kind : {"random", "constant", "periodic"}) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(size));
      const Bytes data = sample(kind, size);
      for (int format = 0; format < 2; ++format) {
        const Bytes stream = format == 0 ? test_support::yaz0_compress(data)
                                         : test_support::yay0_compress(data);
        EXPECT_EQ(QKRDecomp::getExpandedSize(stream.data(), 16), size);
        // Allocating one byte more and then shrinking keeps the storage, so the output pointer is
        // real even for size 0.
        Bytes out(size + 1, 0xEE);
        out.resize(size);
        ASSERT_EQ(decode(stream, out), kDecodeOk);
        ASSERT_EQ(out, data) << "format " << format;
      }
    }
  }
}

TEST(QKRDecomp, Yaz0StopsAtTheEndOrTheMaximumOutput) {
  // 'a', then distance 1 length 18 + 2: twenty more 'a' for an expanded 21.
  Bytes stream = header("Yaz0", 21);
  // The top bit of 0x80 marks a literal, and the clear bit after it a reference. The reference's
  // high nibble is 0, so its length comes from the third byte.
  stream.insert(stream.end(), {0x80, 'a', 0x00, 0x00, 0x02});
  Bytes out(21);
  ASSERT_EQ(decode(stream, out), kDecodeOk);
  EXPECT_EQ(out, Bytes(21, 'a'));
  // Room for 7 bytes takes the literal and only 6 of the 20 referenced bytes.
  Bytes part(7, 0);
  ASSERT_EQ(decode(stream, part), kDecodeOk);  // stops mid-reference
  EXPECT_EQ(part, Bytes(7, 'a'));
  Bytes none;
  // With no output room the call succeeds even though the stream size given is 0.
  EXPECT_EQ(QKRDecomp::decodeYaz0(stream.data(), 0, none.data(), 0, 0), kDecodeOk);
}

TEST(QKRDecomp, Yaz0LastReferenceMayOvershootButDecodingEndsThere) {
  // Expanded 5, but the reference writes 6 after the literal: the decoder
  // stops after it instead of reading past the stream.
  Bytes stream = header("Yaz0", 5);
  stream.insert(stream.end(), {0x80, 'b', 0x40, 0x00});
  // Room for 8 exceeds the 7 bytes written, so the output limit can't be what ends decoding, and
  // the last zero shows where it stopped.
  Bytes out(8, 0);
  ASSERT_EQ(decode(stream, out), kDecodeOk);
  EXPECT_EQ(out, (Bytes{'b', 'b', 'b', 'b', 'b', 'b', 'b', 0}));
}

TEST(QKRDecomp, Yay0CutsTheLastReferenceAtTheExpandedSize) {
  // Code word 1000..: a chunk byte 'c', then a link of distance 1 and
  // length 15 + 2, cut to the 5 bytes that are left.
  Bytes stream = header("Yay0", 6);
  stream.insert(stream.end(), {0x80, 0, 0, 0});       // code words at 0x10
  stream.insert(stream.end(), {0xF0, 0x00, 0, 0});    // links at 0x14
  stream.push_back('c');                              // chunks at 0x18
  // The table offsets are big-endian words at 8 and 12, so setting their lowest bytes is enough
  // for small offsets.
  stream[11] = 0x14;
  stream[15] = 0x18;
  Bytes out(8, 0);
  ASSERT_EQ(decode(stream, out), kDecodeOk);
  EXPECT_EQ(out, (Bytes{'c', 'c', 'c', 'c', 'c', 'c', 0, 0}));
}

TEST(QKRDecomp, OffsetsDropTheFirstBytes) {
  const Bytes data = sample("random", 300);
  const Bytes yaz0 = test_support::yaz0_compress(data);
  // Here 100 counts the bytes kept after the offset: source bytes 50 to 149 land at the front of
  // the output.
  Bytes out(100, 0);
  ASSERT_EQ(decode(yaz0, out, 50), kDecodeOk);
  EXPECT_EQ(Bytes(out.begin(), out.end()), Bytes(data.begin() + 50, data.begin() + 150));
  // Yay0 leaves the dropped bytes' room in front of the output.
  const Bytes yay0 = test_support::yay0_compress(data);
  // The kept bytes land at 50 to 149, so the buffer needs offset plus size, 150 bytes here, not
  // just 100.
  Bytes room(300, 0);
  ASSERT_EQ(QKRDecomp::decodeYay0(yay0.data(), static_cast<std::uint32_t>(yay0.size()), room.data(), 100, 50),
            kDecodeOk);
  EXPECT_EQ(Bytes(room.begin() + 50, room.begin() + 150), Bytes(data.begin() + 50, data.begin() + 150));
  EXPECT_EQ(room[0], 0);
}

TEST(QKRDecomp, MalformedStreamsAreRefusedWithoutStrayAccess) {
  const Bytes good = test_support::yaz0_compress(sample("periodic", 5000));
  struct Row {
    const char* why;
    Bytes stream;
  };
  std::vector<Row> rows = {
      {"header only", header("Yaz0", 10)},
      {"cut inside a token", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"reference before the output", [] {
         Bytes s = header("Yaz0", 10);
         // The flag byte 0 makes the first token a reference. 0x1005 means length 3 at distance 6,
         // while nothing has been written yet.
         s.insert(s.end(), {0x00, 0x10, 0x05});
         return s;
       }()},
      {"short header", Bytes{'Y', 'a', 'z', '0', 0, 0}},
      {"yay0 tables past the end", [] {
         Bytes s = header("Yay0", 10);
         // This is the top byte of the link offset, which becomes 0x7F000000 in a 16-byte stream.
         s[8] = 0x7F;
         return s;
       }()},
      {"yay0 reference before the output", [] {
         Bytes s = header("Yay0", 10);
         // A zero code word makes the first item a link, and 0x1004 reaches back 5 bytes from an
         // empty output.
         s.insert(s.end(), {0, 0, 0, 0, 0x10, 0x04});
         s[11] = 0x14;
         s[15] = 0x16;
         return s;
       }()},
      {"yay0 cut code words", [] {
         Bytes s = header("Yay0", 100);
         // Both tables start at 0x10, the very end of the stream, so not even the first code word
         // can be read.
         s[11] = 0x10;
         s[15] = 0x10;
         return s;
       }()},
  };
  for (const Row& row : rows) {
    // 5000 is the full size of the stream that was cut in half, so that row can't end early for
    // lack of output room.
    Bytes out(5000);
    EXPECT_EQ(decode(row.stream, out), kDecodeBadStream) << row.why;
  }
}

class QKRDecompThreadTest : public kit_test::KitTest {};

TEST_F(QKRDecompThreadTest, DecodeAndWaitSleepsUntilTheThreadHasDecoded) {
  kit().createRoot();
  QKRExpHeap::create(1 << 20, nullptr, false);
  ASSERT_NE(QKRDecomp::create(20), nullptr);  // below the test thread: runs only while it sleeps
  // A second create, with another priority, has to give the manager that getManager answers.
  EXPECT_EQ(QKRDecomp::create(7), QKRDecomp::getManager());
  const Bytes data = sample("periodic", 10'000);
  const Bytes stream = test_support::yay0_compress(data);
  Bytes out(data.size());
  EXPECT_TRUE(QKRDecomp::decodeAndWait(stream.data(), static_cast<std::uint32_t>(stream.size()), out.data(),
                                       static_cast<std::uint32_t>(out.size()), 0));
  EXPECT_EQ(out, data);
  // Only 24 bytes remain after the header. The failure happens on the decoder thread and has to
  // come back to the waiting caller as false.
  const Bytes cut(stream.begin(), stream.begin() + 40);
  EXPECT_FALSE(QKRDecomp::decodeAndWait(cut.data(), static_cast<std::uint32_t>(cut.size()), out.data(),
                                        static_cast<std::uint32_t>(out.size()), 0));
}

}  // namespace
