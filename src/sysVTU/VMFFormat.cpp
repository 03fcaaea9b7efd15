// The VMF movie file's header, component table, frame and audio block
// readers.
#include "sysVTU/VMFFormat.h"

#include <cmath>
#include <cstring>

namespace vmf {

// Needs 4 readable bytes at p. Each byte is widened to 32 unsigned bits before it is shifted,
// since a plain int shifted by 24 could run into the sign bit. Bytes 00 01 10 00 give 0x00011000.
std::uint32_t readBig32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The result is unsigned; the audio decoder casts it to signed, so FF FE is read as 65534 here and
// becomes -2 there.
std::uint16_t readBig16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// The caller must supply 48 readable bytes, as no length is passed in. Returns null on success or
// the text of the first failed check, in which case *out is left untouched.
Problem readHeader(const std::uint8_t* bytes, Header* out) {
  std::uint32_t words[12];
  for (int i = 0; i < 12; ++i) words[i] = readBig32(bytes + 4 * i);
  Header h;
  h.magic = words[0];
  h.version = words[1];
  h.bufferSize = words[2];
  h.maxAudioSamples = words[3];
  // The rate is stored as the bits of a float, so the swapped word is copied bit for bit; a
  // numeric conversion would turn 0x41F00000 into about 1.1 billion instead of 30.0.
  std::memcpy(&h.frameRate, &words[4], 4);
  h.frameCount = words[5];
  h.firstFrameSize = words[6];
  h.movieDataSize = words[7];
  h.componentTableOffset = words[8];
  h.frameTableOffset = words[9];
  h.movieDataOffset = words[10];
  h.reserved = words[11];
  if (h.magic != kMagic) return "not a VMF file (magic differs)";
  if (h.version != kVersion) return "VMF version is not 0x00011000";
  if (h.frameCount == 0) return "frame count is 0";
  // The pacing multiplies the rate by 100 and truncates it to an integer.
  if (!std::isfinite(h.frameRate) || h.frameRate <= 0.0f || h.frameRate > 1000.0f)
    return "frame rate is outside (0, 1000]";
  if (h.bufferSize == 0 || h.bufferSize > kMaxBufferSize) return "buffer size is outside 1..16 MiB";
  if (h.firstFrameSize > h.bufferSize) return "first frame size exceeds the buffer size";
  // Zero passes here, because only checkLayout knows whether the movie has audio, and it refuses 0
  // in that case.
  if (h.maxAudioSamples > kMaxAudioSamples) return "largest audio block exceeds 1048576 samples";
  *out = h;
  return nullptr;
}

Problem readComponentTable(const std::uint8_t* bytes, Components* out) {
  Components c;
  c.count = readBig32(bytes);
  // The kind list has room for 16 components; the records are walked by
  // the count, so a larger count would read past the table.
  if (c.count == 0 || c.count > static_cast<std::uint32_t>(kMaxComponents))
    return "component count is outside 1..16";
  // All the kind bytes are copied whatever the count is, but only the first count entries are
  // checked below, so later ones must not be relied on.
  std::memcpy(c.kinds, bytes + 4, kMaxComponents);
  for (std::uint32_t i = 0; i < c.count; ++i) {
    if (c.kinds[i] != kKindVideo && c.kinds[i] != kKindAudio)
      return "component kind is neither 0 (video) nor 1 (audio)";
  }
  *out = c;
  return nullptr;
}

// Takes the 12 bytes as they stand; checkLayout does the range check on width and height.
VideoInfo readVideoRecord(const std::uint8_t* bytes) {
  return {readBig32(bytes), readBig32(bytes + 4), readBig32(bytes + 8)};
}

AudioInfo readAudioRecord(const std::uint8_t* bytes) {
  AudioInfo a;
  for (int i = 0; i < 3; ++i) a.words[i] = readBig32(bytes + 4 * i);
  a.trackCount = readBig32(bytes + 12);
  return a;
}

namespace {

// The 64-bit parameters keep the sum from wrapping: 0xFFFFFFF0 + 0x20 would be 0x10 in 32 bits and
// pass. A range ending exactly at the file's end is accepted.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint32_t fileLength) {
  return offset + length <= fileLength;
}

}  // namespace

// Expects a header and component table that their readers have accepted, since it walks kinds by
// count. The audio record is looked at only when hasAudio is set.
Problem checkLayout(const Header& header, const Components& components, const VideoInfo& video,
                    bool hasAudio, const AudioInfo& audio, std::uint32_t fileLength) {
  int videos = 0;
  for (std::uint32_t i = 0; i < components.count; ++i) videos += components.kinds[i] == kKindVideo;
  // The work area holds the texture sets of one picture size.
  if (videos != 1) return "a movie needs exactly one video component";
  if (video.width == 0 || video.height == 0 || video.width > kMaxPictureSide ||
      video.height > kMaxPictureSide)
    return "picture size is outside 1..4096 on a side";
  if (hasAudio && audio.trackCount == 0) return "audio component has no tracks";
  if (hasAudio && header.maxAudioSamples == 0) return "largest audio block is 0 samples";
  if (header.firstFrameSize < frameHeaderBytes(components.count))
    return "first frame is smaller than its size words";
  if (!inside(header.movieDataOffset, header.firstFrameSize, fileLength))
    return "first frame lies past the end of the file";
  if (!inside(header.movieDataOffset, header.movieDataSize, fileLength))
    return "movie data lies past the end of the file";
  // An offset of 0 means there is no table. The 4ull makes the product 64-bit; 0x40000000 frames
  // would otherwise need 0 bytes.
  if (header.frameTableOffset != 0 &&
      !inside(header.frameTableOffset, 4ull * header.frameCount, fileLength))
    return "frame offset table lies past the end of the file";
  return nullptr;
}

// Payloads lie back to back after the size words, and offsets count from the frame's start. With a
// head of 16 bytes and sizes 100 and 50, the offsets are 16 and 116, and size must be at least
// 166.
Problem parseFrame(const std::uint8_t* frame, std::uint32_t size, const Components& components,
                   std::uint32_t bufferSize, FrameParts* out) {
  const std::uint32_t head = frameHeaderBytes(components.count);
  if (size < head) return "frame is smaller than its size words";
  FrameParts parts;
  parts.nextFrameSize = readBig32(frame);
  // This holds for the last frame too: its next size must still be in range.
  if (parts.nextFrameSize < head || parts.nextFrameSize > bufferSize)
    return "next frame size is outside the smallest frame..buffer size";
  std::uint64_t at = head;
  for (std::uint32_t i = 0; i < components.count; ++i) {
    parts.sizes[i] = readBig32(frame + 8 + 4 * i);
    // The cast loses nothing, because at has not passed the 32-bit size when this line runs.
    parts.offsets[i] = static_cast<std::uint32_t>(at);
    at += parts.sizes[i];
    if (at > size) return "component payloads run past the end of the frame";
  }
  *out = parts;
  return nullptr;
}

// VMFDecodeAudioBlock runs this before it reads any sample. The sample limit also bounds its
// output, which takes two values per sample counted here.
Problem checkAudioBlock(const std::uint8_t* block, std::uint32_t size, std::uint32_t maxSamples) {
  if (size < kAudioBlockHeaderBytes) return "audio block is shorter than its 80-byte header";
  const std::uint32_t second = readBig32(block);
  const std::uint32_t samples = readBig32(block + 4);
  if (samples > maxSamples) return "audio block holds more samples than the largest block";
  const std::uint64_t bytes = audioChannelBytes(samples);
  if (kAudioBlockHeaderBytes + bytes > size) return "audio channel 1 runs past the block";
  // The first word is the distance from channel 1's data to channel 2's, and 0 means a single
  // channel. With 8 bytes per channel and a distance of 8, the block needs 80 + 8 + 8 = 96 bytes.
  if (second != 0 && kAudioBlockHeaderBytes + static_cast<std::uint64_t>(second) + bytes > size)
    return "audio channel 2 runs past the block";
  return nullptr;
}

}  // namespace vmf
