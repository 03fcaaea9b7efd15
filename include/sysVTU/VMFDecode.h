// File: sysVTU/VMFDecode.h
//
// The two decoders of a VMF frame's payloads. `VMFDecodePicture` turns one
// compressed picture (baseline sequential JPEG, three components sampled
// 4:2:0, with neither byte stuffing nor restart markers in its entropy-coded
// data) into Y, U and V planes of 8-bit samples in the VX intensity texture
// layout of 8 x 4 tiles. `VMFDecodeAudioBlock` turns one block of 4-bit
// adaptive differential PCM into signed 16-bit samples. Both are plain
// functions without state between calls and allocate nothing; any thread.
#pragma once

#include <cstdint>

// Picture decoder results.
enum : int {
  kVMFPictureOk = 0,
  kVMFPictureMalformed = 3,
  kVMFPicturePrecision = 10,
  kVMFPictureMarker = 11,
  kVMFPictureComponents = 12,
  kVMFPictureHuffmanSelect = 15,
  kVMFPictureSampling = 19,
  kVMFPictureNoData = 25,
  kVMFPictureNoPlane = 27,
};

// Byte offset of pixel (x, y) in a tiled plane `width` pixels wide:
// ((y / 4) x tiles per row + x / 8) x 32 + (y % 4) x 8 + x % 8.
inline std::uint32_t VMFTiledOffset(std::uint32_t x, std::uint32_t y, std::uint32_t width) {
  const std::uint32_t tilesPerRow = (width + 7) / 8;
  return ((y / 4) * tilesPerRow + x / 8) * 32 + (y % 4) * 8 + x % 8;
}

// Bytes of a tiled plane of width x height pixels (whole tiles).
inline std::uint32_t VMFTiledPlaneBytes(std::uint32_t width, std::uint32_t height) {
  return (width + 7) / 8 * ((height + 3) / 4) * 32;
}

// Decodes the `size` bytes at `data` into planes made for a picture of
// width x height: Y holds VMFTiledPlaneBytes(width, height) bytes, U and V
// VMFTiledPlaneBytes((width + 1) / 2, (height + 1) / 2) each. Returns 0 or
// the first error: 25 without data, 27 without a plane, 3 for malformed
// data (also a segment or the entropy-coded data running past `size`, or a
// frame header whose size is not width x height), 10, 11, 12, 15 or 19 as
// named above. On an error the planes may hold part of the picture.
int VMFDecodePicture(const void* data, std::uint32_t size, std::uint8_t* yPlane,
                     std::uint8_t* uPlane, std::uint8_t* vPlane, std::uint32_t width,
                     std::uint32_t height);

// Decodes one audio block of `size` bytes. Mode 0 interleaves: channel 1
// at the odd positions 1, 3, 5 ... and channel 2 at the even positions of
// `out`; mode 1 writes channel 2 as a run from position 0 and channel 1 as
// a run from position count. A one-channel block copies every sample to
// both channels. `out` must hold 2 x the block's sample count. Returns the
// samples per channel, or 0 without output or block, or for a block that
// fails vmf::checkAudioBlock against `maxSamples`.
std::uint32_t VMFDecodeAudioBlock(std::int16_t* out, const void* block, std::uint32_t size,
                                  std::uint32_t maxSamples, int mode);
