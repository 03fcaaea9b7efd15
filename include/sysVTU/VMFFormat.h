// File: sysVTU/VMFFormat.h
//
// The VMF movie file: a 48-byte header, a component table (count and one
// kind byte per component, then a 12-byte video record or a 16-byte audio
// record per component), an optional frame offset table and a run of
// frames, each holding its next frame's size, a spare word, one size per
// component and the payloads. These readers check every count, offset and
// size against what they were given and refuse a malformed file with a
// message naming the field and the limit it broke. Pure functions, any
// thread.
#pragma once

#include <cstdint>

namespace vmf {

inline constexpr std::uint32_t kMagic = 0x564D4600;  // "VMF" and 0
inline constexpr std::uint32_t kVersion = 0x00011000;
inline constexpr std::uint32_t kHeaderBytes = 48;
inline constexpr std::uint32_t kComponentTableBytes = 20;
inline constexpr std::uint32_t kVideoRecordBytes = 12;
inline constexpr std::uint32_t kAudioRecordBytes = 16;
inline constexpr int kMaxComponents = 16;
inline constexpr std::uint8_t kKindVideo = 0;
inline constexpr std::uint8_t kKindAudio = 1;
inline constexpr std::uint32_t kAudioBlockHeaderBytes = 80;
// The largest picture side the player takes: keeps every plane size and
// work-area sum well inside 32 bits.
inline constexpr std::uint32_t kMaxPictureSide = 4096;
// The largest frame and audio block a movie may declare (the game's movies
// use a small fraction of this).
inline constexpr std::uint32_t kMaxBufferSize = 16u << 20;
inline constexpr std::uint32_t kMaxAudioSamples = 1u << 20;

struct Header {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t bufferSize;      // at least the largest frame
  std::uint32_t maxAudioSamples; // the largest sample count of an audio block
  float frameRate;
  std::uint32_t frameCount;
  std::uint32_t firstFrameSize;
  std::uint32_t movieDataSize;
  std::uint32_t componentTableOffset;
  std::uint32_t frameTableOffset;  // 0: no frame offset table
  std::uint32_t movieDataOffset;
  std::uint32_t reserved;
};

struct VideoInfo {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t kind;  // bit 0: timed on field 0, bit 1: on field 1
};

struct AudioInfo {
  std::uint32_t words[3];  // kept for the caller, not used
  std::uint32_t trackCount;
};

struct Components {
  std::uint32_t count;
  std::uint8_t kinds[kMaxComponents];
};

// Where a frame's payloads are, from the frame's first byte.
struct FrameParts {
  std::uint32_t nextFrameSize;
  std::uint32_t offsets[kMaxComponents];
  std::uint32_t sizes[kMaxComponents];
};

// A reader's verdict: null when the data is acceptable, else a fixed text
// naming what is wrong (static storage).
using Problem = const char*;

std::uint32_t readBig32(const std::uint8_t* p);
std::uint16_t readBig16(const std::uint8_t* p);

// Decodes the 48 header bytes and checks the magic, the version and the
// values the player sizes its buffers by (frame count, frame rate, buffer
// size, first frame size, largest audio block).
Problem readHeader(const std::uint8_t* bytes, Header* out);

// Decodes the 20 table bytes: a count of 1 to 16 and kinds 0 or 1.
Problem readComponentTable(const std::uint8_t* bytes, Components* out);
VideoInfo readVideoRecord(const std::uint8_t* bytes);
AudioInfo readAudioRecord(const std::uint8_t* bytes);

// The checks that need the whole layout: exactly one video component, a
// picture inside 1..4096 on each side, at least one audio track when a
// movie has audio, and header, table and movie data inside a file of
// `fileLength` bytes.
Problem checkLayout(const Header& header, const Components& components, const VideoInfo& video,
                    bool hasAudio, const AudioInfo& audio, std::uint32_t fileLength);

// The smallest frame: the two leading words and one size per component.
inline std::uint32_t frameHeaderBytes(std::uint32_t count) { return 8 + 4 * count; }

// Splits a frame of `size` bytes: its payload sizes must fit the frame and
// its next-frame size must lie between the smallest frame and the buffer
// size of the header.
Problem parseFrame(const std::uint8_t* frame, std::uint32_t size, const Components& components,
                   std::uint32_t bufferSize, FrameParts* out);

// Checks one audio block of `size` bytes: its sample count at most
// `maxSamples` and the data of both channels inside the block.
Problem checkAudioBlock(const std::uint8_t* block, std::uint32_t size, std::uint32_t maxSamples);

// Bytes of one channel's data for `samples` samples: 8-byte units of 14.
inline std::uint32_t audioChannelBytes(std::uint32_t samples) { return (samples + 13) / 14 * 8; }

}  // namespace vmf
