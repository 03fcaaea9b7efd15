// The in-memory Yaz0 and Yay0 decoders. They read only inside the source
// and write only the first maxOutput bytes after the destination.
#include "Quarto/QKernel/QKRDecomp.h"

#include <cstring>

namespace {

// Copies `count` bytes to `to` from `distance` bytes before it, byte by byte
// in effect: a distance below the count repeats the bytes just written.
void copyBack(std::uint8_t* to, std::uint32_t distance, std::uint32_t count) {
  const std::uint8_t* from = to - distance;
  if (distance >= count) {
    // Source and destination apart: short copies as two overlapping
    // words (each byte written is its source byte either way).
    if (count >= 64) {
      std::memcpy(to, from, count);
    } else if (count >= 16) {
      std::uint32_t k = 0;
      for (; k + 16 <= count; k += 16) std::memcpy(to + k, from + k, 16);
      std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
      for (std::uint32_t k = 0; k < count; ++k) to[k] = from[k];
    }
    return;
  }
  if (distance >= 8) {
    // Chunks of eight never overlap their source; the tail goes singly.
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) std::memcpy(to + k, from + k, 8);
    for (; k < count; ++k) to[k] = from[k];
    return;
  }
  for (std::uint32_t k = 0; k < count; ++k) to[k] = from[k];
}

std::uint32_t decompBe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

std::uint32_t QKRDecomp::getCompressionKind(const void* buffer, std::uint32_t size) {
  if (buffer == nullptr || size < 4) return kQKRCompressionNone;
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  if (p[0] != 'Y' || p[1] != 'a' || p[3] != '0') return kQKRCompressionNone;
  if (p[2] == 'y') return kQKRCompressionYay0;
  if (p[2] == 'z') return kQKRCompressionYaz0;
  return kQKRCompressionNone;
}

std::uint32_t QKRDecomp::getExpandedSize(const void* stream, std::uint32_t size) {
  if (stream == nullptr || size < 8) return 0;
  return decompBe32(static_cast<const std::uint8_t*>(stream) + 4);
}

int QKRDecomp::decode(const std::uint8_t* source, std::uint32_t sourceSize,
                      std::uint8_t* destination, std::uint32_t maxOutput, std::uint32_t offset) {
  switch (getCompressionKind(source, sourceSize)) {
    case kQKRCompressionYaz0: return decodeYaz0(source, sourceSize, destination, maxOutput, offset);
    case kQKRCompressionYay0: return decodeYay0(source, sourceSize, destination, maxOutput, offset);
    default: return kDecodeOk;
  }
}

int QKRDecomp::decodeYaz0(const std::uint8_t* source, std::uint32_t sourceSize,
                          std::uint8_t* destination, std::uint32_t maxOutput,
                          std::uint32_t offset) {
  if (maxOutput == 0) return kDecodeOk;
  if (sourceSize < 16) return kDecodeBadStream;
  const std::uint32_t expanded = decompBe32(source + 4);
  if (offset > expanded) return kDecodeOk;
  // A last back-reference may pass the end: the end is reached "at or
  // beyond", so decoding never runs on over what follows the stream.
  const std::uint32_t end = expanded - offset;
  std::uint32_t in = 16;
  std::uint32_t out = 0;
  std::uint8_t code = 0;
  int bits = 0;
  while (out < end) {
    if (bits == 0) {
      if (in >= sourceSize) return kDecodeBadStream;
      code = source[in++];
      bits = 8;
      // A group of eight reads at most 24 source bytes and writes at most
      // 8 x 273: with that much room and nothing to skip, it runs without
      // the per-item checks.
      if (offset == 0 && sourceSize - in >= 24 && maxOutput > 8 * 273) {
        const std::uint32_t start = out;
        for (; bits > 0 && out < end; --bits, code = static_cast<std::uint8_t>(code << 1)) {
          if ((code & 0x80) != 0) {
            destination[out++] = source[in++];
            continue;
          }
          const std::uint8_t b0 = source[in];
          const std::uint8_t b1 = source[in + 1];
          in += 2;
          const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
          const std::uint32_t length = (b0 >> 4) == 0 ? source[in++] + 18u : (b0 >> 4) + 2u;
          if (distance > out) return kDecodeBadStream;
          copyBack(destination + out, distance, length);
          out += length;
        }
        maxOutput -= out - start;
        continue;
      }
    }
    if ((code & 0x80) != 0) {
      if (in >= sourceSize) return kDecodeBadStream;
      const std::uint8_t literal = source[in++];
      if (offset != 0) {
        --offset;
      } else {
        destination[out++] = literal;
        if (--maxOutput == 0) return kDecodeOk;
      }
    } else {
      if (sourceSize - in < 2) return kDecodeBadStream;
      const std::uint8_t b0 = source[in];
      const std::uint8_t b1 = source[in + 1];
      in += 2;
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      std::uint32_t length;
      if ((b0 >> 4) == 0) {
        if (in >= sourceSize) return kDecodeBadStream;
        length = source[in++] + 18u;
      } else {
        length = (b0 >> 4) + 2u;
      }
      // Skipped bytes come first; the rest is copied in one piece, at most
      // up to the output limit.
      const std::uint32_t skip = offset < length ? offset : length;
      offset -= skip;
      const std::uint32_t copy = length - skip;
      if (copy != 0) {
        if (distance > out) return kDecodeBadStream;
        const std::uint32_t count = copy < maxOutput ? copy : maxOutput;
        copyBack(destination + out, distance, count);
        out += count;
        maxOutput -= count;
        if (maxOutput == 0) return kDecodeOk;
      }
    }
    code = static_cast<std::uint8_t>(code << 1);
    --bits;
  }
  return kDecodeOk;
}

int QKRDecomp::decodeYay0(const std::uint8_t* source, std::uint32_t sourceSize,
                          std::uint8_t* destination, std::uint32_t maxOutput,
                          std::uint32_t offset) {
  if (maxOutput == 0) return kDecodeOk;
  if (sourceSize < 16) return kDecodeBadStream;
  const std::uint32_t expanded = decompBe32(source + 4);
  if (offset > expanded) return kDecodeOk;
  std::uint32_t linkIn = decompBe32(source + 8);
  std::uint32_t chunkIn = decompBe32(source + 12);
  if (linkIn > sourceSize || chunkIn > sourceSize) return kDecodeBadStream;
  std::uint32_t codeIn = 16;
  std::uint32_t code = 0;
  int bits = 0;
  std::uint32_t i = 0;
  while (i < expanded) {
    if (bits == 0) {
      if (sourceSize - codeIn < 4 || codeIn > sourceSize) return kDecodeBadStream;
      code = decompBe32(source + codeIn);
      codeIn += 4;
      bits = 32;
      // A word of 32 items reads at most 32 chunk and 64 link bytes and
      // writes no more than the expanded size: with that much room and
      // nothing to skip, it runs without the per-item checks.
      if (offset == 0 && maxOutput >= expanded - i && chunkIn <= sourceSize - 32 &&
          sourceSize >= 64 && linkIn <= sourceSize - 64) {
        const std::uint32_t start = i;
        for (; bits > 0 && i < expanded; --bits, code <<= 1) {
          if ((code & 0x8000'0000u) != 0) {
            destination[i++] = source[chunkIn++];
            continue;
          }
          const std::uint8_t b0 = source[linkIn];
          const std::uint8_t b1 = source[linkIn + 1];
          linkIn += 2;
          const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
          std::uint32_t length = (b0 >> 4) == 0 ? source[chunkIn++] + 18u : (b0 >> 4) + 2u;
          if (length > expanded - i) length = expanded - i;
          if (distance > i) return kDecodeBadStream;
          copyBack(destination + i, distance, length);
          i += length;
        }
        maxOutput -= i - start;
        continue;
      }
    }
    if ((code & 0x8000'0000u) != 0) {
      if (chunkIn >= sourceSize) return kDecodeBadStream;
      const std::uint8_t byte = source[chunkIn++];
      if (offset != 0) {
        --offset;
      } else {
        destination[i] = byte;
        if (--maxOutput == 0) return kDecodeOk;
      }
      ++i;
    } else {
      if (linkIn > sourceSize - 2 || sourceSize < 2) return kDecodeBadStream;
      const std::uint8_t b0 = source[linkIn];
      const std::uint8_t b1 = source[linkIn + 1];
      linkIn += 2;
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      std::uint32_t length;
      if ((b0 >> 4) == 0) {
        if (chunkIn >= sourceSize) return kDecodeBadStream;
        length = source[chunkIn++] + 18u;
      } else {
        length = (b0 >> 4) + 2u;
      }
      if (length > expanded - i) length = expanded - i;
      if (distance > i) return kDecodeBadStream;
      // Skipped bytes come first; the rest is copied in one piece, at most
      // up to the output limit.
      const std::uint32_t skip = offset < length ? offset : length;
      offset -= skip;
      i += skip;
      const std::uint32_t copy = length - skip;
      if (copy != 0) {
        const std::uint32_t count = copy < maxOutput ? copy : maxOutput;
        copyBack(destination + i, distance, count);
        i += count;
        maxOutput -= count;
        if (maxOutput == 0) return kDecodeOk;
      }
    }
    code <<= 1;
    --bits;
  }
  return kDecodeOk;
}

