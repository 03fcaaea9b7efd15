// Fuzz target: a whole movie file through the readers the player uses: the
// header, the component table and its records, the layout checks against
// the file's length, then the frames from the movie data offset by their
// next-frame sizes, each split into payloads, its pictures decoded into
// planes of the movie's size and its audio blocks checked and decoded.
// Every read stays inside the input; the frame walk ends after the frame
// count or 64 frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sysVTU/VMFDecode.h"
#include "sysVTU/VMFFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < vmf::kHeaderBytes || size > (1u << 24)) return 0;
  const auto length = static_cast<std::uint32_t>(size);
  vmf::Header header;
  if (vmf::readHeader(data, &header) != nullptr) return 0;
  const std::uint64_t table = header.componentTableOffset;
  if (table + vmf::kComponentTableBytes > length) return 0;
  vmf::Components components;
  if (vmf::readComponentTable(data + table, &components) != nullptr) return 0;
  vmf::VideoInfo video{};
  vmf::AudioInfo audio{};
  bool hasAudio = false;
  std::uint64_t at = table + vmf::kComponentTableBytes;
  for (std::uint32_t i = 0; i < components.count; ++i) {
    const bool isAudio = components.kinds[i] == vmf::kKindAudio;
    const std::uint32_t bytes = isAudio ? vmf::kAudioRecordBytes : vmf::kVideoRecordBytes;
    if (at + bytes > length) return 0;
    if (isAudio) {
      audio = vmf::readAudioRecord(data + at);
      hasAudio = true;
    } else {
      video = vmf::readVideoRecord(data + at);
    }
    at += bytes;
  }
  if (vmf::checkLayout(header, components, video, hasAudio, audio, length) != nullptr) return 0;
  // Pictures are decoded only up to 256 x 256 to keep runs short.
  const bool decodePictures = video.width <= 256 && video.height <= 256;
  std::vector<std::uint8_t> y, u, v;
  if (decodePictures) {
    y.resize(VMFTiledPlaneBytes(video.width, video.height));
    u.resize(VMFTiledPlaneBytes((video.width + 1) / 2, (video.height + 1) / 2));
    v.resize(u.size());
  }
  std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(header.maxAudioSamples) + 2);
  std::uint64_t offset = header.movieDataOffset;
  std::uint32_t frameSize = header.firstFrameSize;
  for (std::uint32_t n = 0; n < header.frameCount && n < 64; ++n) {
    if (offset + frameSize > length) return 0;
    const std::uint8_t* frame = data + offset;
    vmf::FrameParts parts;
    if (vmf::parseFrame(frame, frameSize, components, header.bufferSize, &parts) != nullptr) return 0;
    for (std::uint32_t i = 0; i < components.count; ++i) {
      const std::uint8_t* payload = frame + parts.offsets[i];
      if (components.kinds[i] == vmf::kKindVideo) {
        if (decodePictures)
          VMFDecodePicture(payload, parts.sizes[i], y.data(), u.data(), v.data(), video.width, video.height);
      } else {
        for (std::uint32_t track = 0; track < audio.trackCount && track < 4; ++track) {
          const std::uint64_t start = parts.offsets[i] + static_cast<std::uint64_t>(track) * parts.sizes[i];
          if (start + parts.sizes[i] > frameSize) break;
          VMFDecodeAudioBlock(samples.data(), frame + start, parts.sizes[i], header.maxAudioSamples, track % 2);
        }
      }
    }
    offset += frameSize;
    frameSize = parts.nextFrameSize;
  }
  return 0;
}
