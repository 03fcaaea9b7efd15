// The kit's memory stream and output stream.
#include "Quarto/support/QSUInputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/support/QSUVectorOutputStream.h"

namespace {

using kit_test::VectorOutputStream;

TEST(QSUMemoryInputStream, ShortReadsSetTheShortBitUntilASeek) {
  // Nine letters and the terminator fill all 10 bytes, so the stream also holds the zero.
  const char data[10] = "abcdefghi";
  QSUMemoryInputStream in(data, 10);
  in.seekRaw(6, QSURandomInputStream::kFromStart);
  char out[10] = {};
  // From position 6 only four bytes remain, the last being the terminator.
  EXPECT_EQ(in.read(out, 10), 4);
  EXPECT_EQ(in.getState() & QSUIosBase::kShort, QSUIosBase::kShort);
  // The result is the signed distance from 10 back to 0. The seek also clears the short bit, so
  // the stream can be read again.
  EXPECT_EQ(in.seekTo(0, QSURandomInputStream::kFromStart), -10);
  EXPECT_TRUE(in.isGood());
}

TEST(QSUMemoryInputStream, SeeksAreClampedToTheStream) {
  std::vector<char> data(100);
  QSUMemoryInputStream in(data.data(), 100);
  in.seekRaw(30, 0);
  // The target -5 becomes 0, and the result is the distance really moved from 30.
  EXPECT_EQ(in.seekRaw(-5, QSURandomInputStream::kFromStart), -30);
  EXPECT_EQ(in.streamPosition(), 0);
  EXPECT_EQ(in.seekRaw(500, QSURandomInputStream::kFromCurrent), 100);
  // From the end the offset counts backwards, so 10 means position 90, ten back from 100.
  EXPECT_EQ(in.seekRaw(10, QSURandomInputStream::kFromEnd), -10);
  EXPECT_EQ(in.seekRaw(10, 7), 0);  // unknown origin
  EXPECT_EQ(in.bytesLeft(), 10);
  // A skip past the end moves only the 10 bytes left and counts as a short read.
  EXPECT_EQ(in.skipBytes(20), 10);
  EXPECT_FALSE(in.isGood());
}

TEST(QSUMemoryInputStream, AlignAndPeek) {
  std::vector<char> data(100, 'x');
  QSUMemoryInputStream in(data.data(), 100);
  in.seekRaw(40, 0);
  // Position 40 rounds up to 64 and the result is the number of bytes skipped; on a multiple of 32
  // nothing moves.
  EXPECT_EQ(in.alignTo(32), 24);
  EXPECT_EQ(in.streamPosition(), 64);
  EXPECT_EQ(in.alignTo(32), 0);
  char two[2];
  EXPECT_EQ(in.peekBytes(two, 2), 2);
  EXPECT_EQ(in.streamPosition(), 64);
}

TEST(QSUMemoryInputStream, CountedStringsStopAtTheStreamEnd) {
  std::vector<char> data = {5, 0, 'a', 'b', 'c'};  // host-order length 5, three bytes
  QSUMemoryInputStream in(data.data(), static_cast<std::int32_t>(data.size()));
  char buffer[16];
  // The 'z' fill would show a missing terminator: the string must be ended after the three bytes
  // that were really read.
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(in.readCountedString(buffer), buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_FALSE(in.isGood());
  // With no bytes left even the length can't be read: the result is null, yet the buffer still
  // becomes an empty string.
  EXPECT_EQ(in.readCountedString(buffer), nullptr);
  EXPECT_EQ(buffer[0], 0);
  std::vector<char> longer = {6, 0, 'a', 'b', 'c', 'd', 'e', 'f', '!'};
  QSUMemoryInputStream bounded(longer.data(), static_cast<std::int32_t>(longer.size()));
  char small[4];
  // A capacity of 4 holds three characters and the terminator.
  EXPECT_STREQ(bounded.readCountedString(small, sizeof small), "abc");
  char rest;
  EXPECT_EQ(bounded.read(&rest, 1), 1);
  EXPECT_EQ(rest, '!');  // the rest of the string was skipped
}

TEST(QSUOutputStream, StringsCarryTheirLengthAndTooLongOnesAreRefused) {
  VectorOutputStream out;
  out.writeString("hi");
  // Null is written as a zero length, just like an empty string.
  out.writeString(nullptr);
  EXPECT_EQ(out.bytes, (std::vector<std::uint8_t>{2, 0, 'h', 'i', 0, 0}));
  // 0x10000 is one more than the 16-bit length can hold. The refusal comes before any byte is
  // written, so the size stays 6.
  const std::string huge(0x10000, 'x');
  out.writeString(huge.c_str());
  EXPECT_EQ(out.bytes.size(), 6u);
  EXPECT_EQ(out.getState(), QSUIosBase::kTooLong);
}

}  // namespace
