// File: tests/support/vmf_writer.h
//
// Writers of VMF movies for tests, fuzz seeds and the decoder benchmark:
// pictures encoded by libjpeg-turbo (baseline, 4:2:0, no restart markers)
// with the 0x00 stuffing after 0xFF and the end marker removed, libjpeg's
// own floating-point decode of the same picture as the reference, ADPCM
// audio blocks from hand-chosen units, and whole files of frames.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

struct RgbPicture {
  int width = 0;
  int height = 0;
  Bytes rgb;  // width x height x 3, row by row
};

// A picture whose colours change across and down and between frames.
RgbPicture gradient_picture(int width, int height, int seed);

// A baseline JPEG of the picture as libjpeg-turbo writes it (with stuffing
// and end marker), 4:2:0, standard tables, the given quality.
Bytes encode_jpeg(const RgbPicture& picture, int quality);
// The VMF form of a JPEG: the 0x00 after each 0xFF of the entropy-coded
// data dropped and the end-of-image marker removed.
Bytes strip_stuffing(const Bytes& jpeg);
inline Bytes encode_vmf_picture(const RgbPicture& picture, int quality) {
  return strip_stuffing(encode_jpeg(picture, quality));
}

// libjpeg-turbo's decode of a JPEG into its planes (row-major, not tiled;
// U and V at half size) with the floating-point inverse DCT.
struct PlanarPicture {
  int width = 0;
  int height = 0;
  Bytes y, u, v;
};
PlanarPicture decode_reference(const Bytes& jpeg);

// One channel of an audio block: 8 predictor pairs, the two previous
// samples and the channel's data (8-byte units: header byte, 14 nibbles).
struct AdpcmChannel {
  std::int16_t coefficients[16] = {};
  std::int16_t last = 0;
  std::int16_t beforeLast = 0;
  Bytes data;
};
// One unit: header (pair << 4 | scale) and 14 nibbles (-8..7).
Bytes adpcm_unit(int pair, int scale, const std::vector<int>& nibbles);
// A block of `samples` samples per channel; stereo when `two` is given.
Bytes write_adpcm_block(std::uint32_t samples, const AdpcmChannel& one, const AdpcmChannel* two);
// A stereo block whose every sample decodes to `level` on the left and
// -`level` on the right: previous samples at the level, coefficient pair 0
// = (2048, 0), which repeats the last sample, and zero nibbles.
Bytes steady_audio_block(std::uint32_t samples, std::int16_t level);

struct VmfMovieSpec {
  std::uint32_t version = 0x00011000;
  std::uint32_t width = 32;
  std::uint32_t height = 16;
  std::uint32_t videoKind = 0;
  float frameRate = 30.0f;
  bool audioFirst = false;                 // component order: audio, then video
  std::uint32_t trackCount = 1;            // audio tracks (with audio)
  std::uint32_t audioWords[3] = {0x11, 0x22, 0x33};
  std::uint32_t maxAudioSamples = 0;       // 0: the largest block's count
  bool frameTable = true;
  std::vector<Bytes> pictures;             // one per frame
  std::vector<std::vector<Bytes>> audio;   // per frame one block per track; empty: no audio
};

struct VmfLayout {
  std::uint32_t componentTableOffset = 0;
  std::uint32_t frameTableOffset = 0;
  std::uint32_t movieDataOffset = 0;
  std::vector<std::uint32_t> frameOffsets;  // from the movie data offset
  std::vector<std::uint32_t> frameSizes;
};

Bytes write_vmf(const VmfMovieSpec& spec, VmfLayout* layout = nullptr);

void put_big32(Bytes& out, std::size_t at, std::uint32_t value);

}  // namespace test_support
