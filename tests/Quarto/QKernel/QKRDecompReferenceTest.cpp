// The decoders against a byte-at-a-time reference that checks every copied
// byte: valid, truncated and corrupted streams, decoded from offsets and up
// to output limits, give the same result code and the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"
#include "support/lz_writers.h"

namespace {

// Assembles a big-endian value, so 00 00 02 58 gives 600. Each byte is widened before its shift
// because a plain byte promotes to int, where a top byte of 0x80 or more shifted by 24 would not
// fit.
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Walks one interleaved stream after the 16-byte header: a code byte, then a literal or match for
// each of its bits, top bit first. Skipped bytes are parsed but not stored, so the first byte past
// the offset lands at dst[0].
int referenceYaz0(const std::uint8_t* src, std::uint32_t size, std::uint8_t* dst,
                  std::uint32_t maxOutput, std::uint32_t offset) {
  // Comes before the size check, so a zero limit succeeds even on a short stream, and the
  // pre-decrements below never wrap.
  if (maxOutput == 0) return kDecodeOk;
  if (size < 16) return kDecodeBadStream;
  const std::uint32_t expanded = be32(src + 4);
  if (offset > expanded) return kDecodeOk;
  // Taken before offset counts down: 100 expanded bytes from offset 30 leave 70 to write.
  const std::uint32_t end = expanded - offset;
  std::uint32_t in = 16, out = 0;
  std::uint8_t code = 0;
  int bits = 0;
  while (out < end) {
    if (bits == 0) {
      if (in >= size) return kDecodeBadStream;
      code = src[in++];
      bits = 8;
    }
    if ((code & 0x80) != 0) {
      if (in >= size) return kDecodeBadStream;
      const std::uint8_t literal = src[in++];
      if (offset != 0) {
        --offset;
      } else {
        dst[out++] = literal;
        if (--maxOutput == 0) return kDecodeOk;
      }
    } else {
      if (size - in < 2) return kDecodeBadStream;
      const std::uint8_t b0 = src[in], b1 = src[in + 1];
      in += 2;
      // For b0 = 0x3A and b1 = 0x04 the distance is 0xA04 + 1 = 2565 and the length 3 + 2 = 5. A
      // zero high nibble takes the length from a further byte instead, 18 to 273.
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      std::uint32_t length;
      if ((b0 >> 4) == 0) {
        if (in >= size) return kDecodeBadStream;
        length = src[in++] + 18u;
      } else {
        length = (b0 >> 4) + 2u;
      }
      // The length is not clipped to end: with end 100 and out 95, a match of 18 runs on to 113 if
      // maxOutput allows.
      for (std::uint32_t k = 0; k < length; ++k) {
        if (offset != 0) {
          --offset;
          continue;
        }
        // Measured against bytes written, not stream position, so after an offset a match reaching
        // back into skipped bytes is a bad stream.
        if (distance > out) return kDecodeBadStream;
        dst[out] = dst[out - distance];
        ++out;
        if (--maxOutput == 0) return kDecodeOk;
      }
    }
    code = static_cast<std::uint8_t>(code << 1);
    --bits;
  }
  return kDecodeOk;
}

// Reads three cursors: 32-bit code words from byte 16, match pairs at linkIn, and literals plus
// extra length bytes at chunkIn. Output goes to its stream position, so offset 30 leaves dst[0] to
// dst[29] untouched, while maxOutput counts only stored bytes.
int referenceYay0(const std::uint8_t* src, std::uint32_t size, std::uint8_t* dst,
                  std::uint32_t maxOutput, std::uint32_t offset) {
  if (maxOutput == 0) return kDecodeOk;
  if (size < 16) return kDecodeBadStream;
  const std::uint32_t expanded = be32(src + 4);
  if (offset > expanded) return kDecodeOk;
  std::uint32_t linkIn = be32(src + 8), chunkIn = be32(src + 12);
  if (linkIn > size || chunkIn > size) return kDecodeBadStream;
  std::uint32_t codeIn = 16, code = 0, i = 0;
  int bits = 0;
  while (i < expanded) {
    if (bits == 0) {
      if (size - codeIn < 4 || codeIn > size) return kDecodeBadStream;
      code = be32(src + codeIn);
      codeIn += 4;
      bits = 32;
    }
    if ((code & 0x8000'0000u) != 0) {
      if (chunkIn >= size) return kDecodeBadStream;
      const std::uint8_t byte = src[chunkIn++];
      if (offset != 0) {
        --offset;
      } else {
        dst[i] = byte;
        if (--maxOutput == 0) return kDecodeOk;
      }
      ++i;
    } else {
      if (linkIn > size - 2 || size < 2) return kDecodeBadStream;
      const std::uint8_t b0 = src[linkIn], b1 = src[linkIn + 1];
      linkIn += 2;
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      std::uint32_t length;
      if ((b0 >> 4) == 0) {
        if (chunkIn >= size) return kDecodeBadStream;
        length = src[chunkIn++] + 18u;
      } else {
        length = (b0 >> 4) + 2u;
      }
      // Unlike Yaz0, the last match stops at the expanded size: at 95 of 100 a match of 18 becomes
      // 5.
      if (length > expanded - i) length = expanded - i;
      for (std::uint32_t k = 0; k < length; ++k) {
        // Checked for skipped bytes too, and against the stream position.
        if (distance > i) return kDecodeBadStream;
        if (offset != 0) {
          --offset;
        } else {
          // The source may be a skipped position, which holds whatever the caller left there; the
          // test gives both buffers the same fill so the results still compare.
          dst[i] = dst[i - distance];
          if (--maxOutput == 0) return kDecodeOk;
        }
        ++i;
      }
    }
    code <<= 1;
    --bits;
  }
  return kDecodeOk;
}

// Data with short and long repeats at near and far distances, so matches
// overlap their source (runs), reach back 4 KiB and run to 273 bytes.
std::vector<std::uint8_t> mixedData(std::mt19937& rng, std::size_t size) {
  std::vector<std::uint8_t> data;
  while (data.size() < size) {
    const std::uint32_t kind = rng() % 4;
    if (kind == 0 || data.size() < 16) {
      for (int k = 0; k < 8; ++k) data.push_back(static_cast<std::uint8_t>(rng()));
    } else if (kind == 1) {
      data.insert(data.end(), 3 + rng() % 300, static_cast<std::uint8_t>(rng()));
    } else {
      const std::size_t distance = 1 + rng() % std::min<std::size_t>(data.size(), 4096);
      const std::size_t length = 3 + rng() % 280;
      // Appending one byte at a time lets the source run into bytes just added; distance 1 repeats
      // the last byte.
      for (std::size_t k = 0; k < length; ++k) data.push_back(data[data.size() - distance]);
    }
  }
  // The last chunk may overshoot, so the excess is cut off.
  data.resize(size);
  return data;
}

TEST(QKRDecompReference, DecodersMatchTheByteAtATimeReference) {
  using Decoder = int (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t,
                          std::uint32_t);
  struct Format {
    const char* name;
    std::vector<std::uint8_t> (*compress)(std::span<const std::uint8_t>);
    Decoder decode;
    Decoder reference;
  };
  const Format formats[] = {
      {"Yaz0", test_support::yaz0_compress, QKRDecomp::decodeYaz0, referenceYaz0},
      {"Yay0", test_support::yay0_compress, QKRDecomp::decodeYay0, referenceYay0},
  };
  // One generator with a fixed seed serves both formats, so the Yay0 rounds depend on the draws
  // made in the Yaz0 rounds before them.
  std::mt19937 rng(3602);
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    for (int round = 0; round < 300; ++round) {
      const std::vector<std::uint8_t> data = mixedData(rng, 1 + rng() % 6000);
      std::vector<std::uint8_t> stream = format.compress(data);
      // Kinds 0 and 3 leave the stream intact.
      const std::uint32_t kind = rng() % 4;
      if (kind == 1) {
        // Keeps the header and may cut nothing: a 40-byte stream ends up 16 to 40 bytes long.
        stream.resize(16 + rng() % (stream.size() - 15));  // truncated
      } else if (kind == 2) {
        // Flips bits only past the header, so the expanded size stays true and bounds what the
        // decoders write.
        for (int k = 0; k < 4; ++k) stream[16 + rng() % (stream.size() - 16)] ^= 1u << (rng() % 8);
      }
      const std::uint32_t size = static_cast<std::uint32_t>(data.size());
      // Reaches up to 7 past the end, to cover offsets beyond the expanded size.
      const std::uint32_t offset = rng() % 2 == 0 ? 0 : rng() % (size + 8);
      // Room to spare, exactly the expanded size, or less.
      const std::uint32_t room = rng() % 3;
      const std::uint32_t limit = room == 0 ? size + 300 : room == 1 ? size : rng() % (size + 1);
      // Yay0 writes at the stream position, so both get room for all of it.
      std::vector<std::uint8_t> got(size + 600, 0xA5), want(size + 600, 0xA5);
      const int gotResult = format.decode(stream.data(), static_cast<std::uint32_t>(stream.size()),
                                          got.data(), limit, offset);
      const int wantResult = format.reference(
          stream.data(), static_cast<std::uint32_t>(stream.size()), want.data(), limit, offset);
      ASSERT_EQ(gotResult, wantResult) << "round " << round << " kind " << kind;
      // Compares the whole buffers, fill included, so a stray write beyond the output shows as
      // well.
      ASSERT_EQ(got, want) << "round " << round << " kind " << kind;
      // Agreement alone could hide an error shared by both decoders, so intact, complete decodes
      // are also held against the source data.
      if (kind == 0 && offset == 0 && limit >= size) {
        ASSERT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + size), data);
      }
    }
  }
}

}  // namespace
