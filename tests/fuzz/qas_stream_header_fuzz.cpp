// Fuzz target: stream files come from the disc and from mods. The input is
// a u16 block size, then the start of a stream file; the header and every
// block header in the input are read with the player's checks, which must
// keep every channel index below 6 and every copy within the block size
// and the bytes read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Quarto/QAS/QASStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const std::uint32_t blockSize = (std::uint32_t{data[0]} << 8 | data[1]) & 0x3FFF;
  const std::vector<uint8_t> file(data + 2, data + size);
  const std::uint32_t n = static_cast<std::uint32_t>(file.size());
  QASStreamHeader header{};
  if (!QASStreamReader::readHeader(file.empty() ? nullptr : file.data(), n, blockSize, &header)) {
    return 0;
  }
  if (header.mChannels == 0 || header.mChannels > QASStreamReader::kMaxChannels) std::abort();
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    if (!QASStreamReader::blockRange(header, blockSize, n, b, &offset, &length)) break;
    if (std::uint64_t{offset} + length > n) std::abort();
    QASStreamBlockHeader block{};
    if (!QASStreamReader::readBlockHeader(file.data() + offset, length, header, blockSize, &block)) {
      continue;
    }
    if (block.mStride > blockSize) std::abort();
    // The copy the player makes of each channel's data.
    std::vector<uint8_t> slot(blockSize);
    for (int c = 0; c < header.mChannels; ++c) {
      const std::uint32_t at = offset + 32 + c * block.mStride;
      for (std::uint32_t i = 0; i < block.mStride; ++i) slot[i] = file[at + i];
    }
  }
  return 0;
}
