// Stream-file header and block-header readers.
#include "Quarto/QAS/QASStream.h"

#include "QASBigEndian.h"

namespace QASStreamReader {

// Format 1 spends two bytes on a sample; otherwise 9 bytes hold 16 samples, so a block of 9000
// bytes gives 4500 or 16000. The product is taken in 64 bits because blockSize * 16 can exceed 32.
std::uint32_t blockSamples(std::uint8_t format, std::uint32_t blockSize) {
  return format == 1 ? blockSize / 2 : static_cast<std::uint32_t>(std::uint64_t{blockSize} * 16 / 9);
}

// *out is written on success only. On failure it keeps its old contents and *error, if given,
// points to a string literal that needs no freeing.
bool readHeader(const void* data, std::uint32_t size, std::uint32_t blockSize,
                QASStreamHeader* out, const char** error) {
  const char* why = nullptr;
  const QASBE::Reader r(data, size);
  QASStreamHeader h{};
  if (!r.has(0, kHeaderSize)) {
    why = "the header is shorter than 64 bytes";
  } else {
    h.mFormat = r.u8(9);
    h.mChannels = r.u16(12);
    h.mLoop = r.u16(14) != 0;
    h.mRate = r.u32(16);
    h.mLoopStart = r.u32(24);
    h.mEnd = r.u32(28);
    h.mVolume = static_cast<float>(r.u8(40)) / 127.0f;
    h.mSamplesPerBlock = blockSamples(h.mFormat, blockSize);
    if (h.mFormat > 1) {
      why = "the format is neither 0 nor 1";
    } else if (h.mChannels == 0 || h.mChannels > kMaxChannels) {
      why = "the channel count is outside 1-6";
    } else if (h.mRate == 0) {
      why = "the sample rate is 0";
    } else if (h.mEnd == 0) {
      why = "the stream has no samples";
    } else if (h.mLoop && h.mLoopStart >= h.mEnd) {
      why = "the loop starts at or past the end";
    } else if (h.mSamplesPerBlock == 0) {
      why = "a block holds no sample";
    }
  }
  if (why != nullptr) {
    if (error != nullptr) *error = why;
    return false;
  }
  // Taking 1 off mEnd first keeps an end that falls on a block boundary in the block before it:
  // 32000 samples at 16000 per block give last block 1, not 2. The checks above rule out an mEnd
  // of 0, so this cannot wrap.
  h.mLastBlock = (h.mEnd - 1) / h.mSamplesPerBlock;
  h.mLoopStartBlock = h.mLoopStart / h.mSamplesPerBlock;
  *out = h;
  return true;
}

bool blockRange(const QASStreamHeader& header, std::uint32_t blockSize, std::uint32_t fileSize,
                std::uint32_t n, std::uint32_t* offset, std::uint32_t* length) {
  const std::uint64_t stride = std::uint64_t{blockSize} * header.mChannels + kBlockHeaderSize;
  const std::uint64_t start = kHeaderSize + stride * n;
  if (start >= fileSize) return false;
  // The file's final block may be short; its length then runs to the end of the file instead of a
  // full stride.
  const std::uint64_t end = start + stride < fileSize ? start + stride : fileSize;
  *offset = static_cast<std::uint32_t>(start);
  *length = static_cast<std::uint32_t>(end - start);
  return true;
}

bool readBlockHeader(const void* block, std::uint32_t size, const QASStreamHeader& header,
                     std::uint32_t blockSize, QASStreamBlockHeader* out) {
  const QASBE::Reader r(block, size);
  if (!r.has(0, kBlockHeaderSize)) return false;
  QASStreamBlockHeader b{};
  b.mStride = r.u32(4);
  // Capping the stride at blockSize keeps each channel's data within one ring slot when loadBlock
  // copies it.
  if (b.mStride > blockSize) return false;
  if (!r.has(kBlockHeaderSize, b.mStride * header.mChannels)) return false;
  for (int i = 0; i < header.mChannels; ++i) {
    b.mPredictors[i][0] = static_cast<std::int16_t>(r.u16(8 + 4 * i));
    b.mPredictors[i][1] = static_cast<std::int16_t>(r.u16(10 + 4 * i));
  }
  *out = b;
  return true;
}

}  // namespace QASStreamReader
