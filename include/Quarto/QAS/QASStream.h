// File: Quarto/QAS/QASStream.h
//
// Stream files (big-endian): a 64-byte header (format, channel count, loop,
// sample rate, loop start, end, volume) and blocks of a 32-byte block
// header (the stride of each channel's data, per-channel predictor pairs)
// followed by the channels' data. These readers check a header and a block
// against what the stream player can hold before anything is used: the
// stream's channel array has six entries, its read buffer and ring slots
// `blockSize` bytes per channel. Any thread; no state.
#pragma once

#include <cstdint>

struct QASStreamHeader {
  std::uint8_t mFormat;     // 0 4-bit ADPCM, 1 16-bit PCM
  std::uint16_t mChannels;  // 1..6
  bool mLoop;
  std::uint32_t mRate;
  std::uint32_t mLoopStart;
  std::uint32_t mEnd;
  float mVolume;            // header byte 40 / 127
  std::uint32_t mSamplesPerBlock;
  std::uint32_t mLastBlock;
  std::uint32_t mLoopStartBlock;
};

struct QASStreamBlockHeader {
  std::uint32_t mStride;
  std::int16_t mPredictors[6][2];
};

namespace QASStreamReader {
inline constexpr std::uint32_t kHeaderSize = 64;
inline constexpr std::uint32_t kBlockHeaderSize = 32;
inline constexpr int kMaxChannels = 6;

// Samples one block holds per channel: blockSize / 2 for PCM, blockSize x
// 16 / 9 for ADPCM.
std::uint32_t blockSamples(std::uint8_t format, std::uint32_t blockSize);
// False, with a reason in `error` when given, for a header the player
// cannot play: a channel count of 0 or above 6, a format other than 0 and
// 1, a rate of 0, an end of 0, a loop start at or past the end, a block
// size that holds no sample.
bool readHeader(const void* data, std::uint32_t size, std::uint32_t blockSize,
                QASStreamHeader* out, const char** error = nullptr);
// Offset and length of block n in a file of `fileSize` bytes; false when
// the block lies past the file.
bool blockRange(const QASStreamHeader& header, std::uint32_t blockSize, std::uint32_t fileSize,
                std::uint32_t n, std::uint32_t* offset, std::uint32_t* length);
// False for a block whose stride is larger than the block size or whose
// channels' data run past the bytes read.
bool readBlockHeader(const void* block, std::uint32_t size, const QASStreamHeader& header,
                     std::uint32_t blockSize, QASStreamBlockHeader* out);
}  // namespace QASStreamReader
