// VMF movie writers for tests: libjpeg-turbo pictures made stuffing-free,
// ADPCM blocks and whole files.
#include "support/vmf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

namespace test_support {

// Overwrites four bytes in place, most significant first, so out must already hold at + 4 bytes.
// The value 0x00011000 written at 4 leaves 00 01 10 00 in bytes 4 to 7.
void put_big32(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 24);
  out[at + 1] = static_cast<std::uint8_t>(value >> 16);
  out[at + 2] = static_cast<std::uint8_t>(value >> 8);
  out[at + 3] = static_cast<std::uint8_t>(value);
}

namespace {

// Grows the vector before writing through put_big32, so the size before the call is the offset of
// the new word.
void append32(Bytes& out, std::uint32_t value) {
  out.resize(out.size() + 4);
  put_big32(out, out.size() - 4, value);
}

// Signed values come in cast to unsigned, which keeps their two's complement bits: -2 is stored as
// FF FE.
void append16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// libjpeg requires that this handler never returns, and its default one ends the process. Throwing
// instead hands the library's formatted message to the test as an exception.
void throwingErrorExit(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  throw std::runtime_error(text);
}

}  // namespace

// Red climbs from left to right and green from top to bottom, each shifted by the seed so that
// successive frames differ. Blue stays at or below 160 + 31 * 3 = 253 for seeds of zero or more,
// so it does not wrap.
RgbPicture gradient_picture(int width, int height, int seed) {
  RgbPicture p;
  p.width = width;
  p.height = height;
  p.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // A picture one pixel wide divides by 1 instead of 0. The cast wraps modulo 256: with seed 1
      // the rightmost pixel is 255 + 7 = 262, stored as 6.
      px[0] = static_cast<std::uint8_t>((x * 255) / (width > 1 ? width - 1 : 1) + seed * 7);
      px[1] = static_cast<std::uint8_t>((y * 255) / (height > 1 ? height - 1 : 1) + seed * 3);
      // A checker and a diagonal give the AC coefficients work to do.
      px[2] = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 160 + ((x + y + seed) % 32) * 3);
    }
  }
  return p;
}

Bytes encode_jpeg(const RgbPicture& picture, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  // The error manager has to be attached before the create call, which can already report an error
  // through it.
  info.err = jpeg_std_error(&err);
  err.error_exit = throwingErrorExit;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  // A null buffer and zero length make libjpeg allocate the output and enlarge it as needed. Both
  // variables are updated by the library, so they must outlive the compression.
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults are derived from in_color_space, so that field comes first. The quality comes
  // after, because setting the defaults also loads quantization tables of its own.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Defaults: YCbCr, Y sampled 2 x 2 and chroma 1 x 1 (4:2:0), baseline
  // Huffman coding with the standard tables, no restart markers.
  info.write_JFIF_header = TRUE;
  // The same transform kind as in decode_reference, set after the defaults, which would otherwise
  // choose another.
  info.dct_method = JDCT_FLOAT;
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself, so this loop has no counter of its own.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[static_cast<std::size_t>(info.next_scanline) *
                                                      picture.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The pointer and length are final only after jpeg_finish_compress. The bytes are copied here
  // because the buffer is freed below; destroying the compressor leaves it to the caller.
  Bytes out(buffer, buffer + length);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// Works in two phases, since 0xFF means different things in each: in the headers it starts a
// segment with a length, in the scan it is either a stuffed data byte or a marker. Tables and scan
// header are copied unchanged, so a decoder still finds them in their usual form.
Bytes strip_stuffing(const Bytes& jpeg) {
  // Copy the marker segments up to and including the scan header, then the
  // entropy-coded data without stuffing, up to the end-of-image marker.
  Bytes out;
  std::size_t at = 0;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) throw std::runtime_error("JPEG marker expected");
    const std::uint8_t marker = jpeg[at + 1];
    // Start of image is a bare marker with no length field; reading one would take the next
    // marker's bytes for a size.
    if (marker == 0xD8) {
      out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2);
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. A scan header FF DA 00 0C is thus 2
    // + 12 = 14 bytes long.
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
    at += 2 + length;
    // Entropy-coded data follows the scan header directly, without a marker, so segment parsing
    // must stop here.
    if (marker == 0xDA) break;
  }
  // Scan bytes 12 FF 00 34 FF D9 come out as 12 FF 34. A lone 0xFF as the very last byte has no
  // partner to test and is copied as it is.
  while (at < jpeg.size()) {
    const std::uint8_t b = jpeg[at];
    if (b == 0xFF && at + 1 < jpeg.size()) {
      if (jpeg[at + 1] == 0x00) {
        out.push_back(0xFF);
        at += 2;
        continue;
      }
      if (jpeg[at + 1] == 0xD9) break;
      // Restart markers land here too. Without stuffing they could no longer be told from data, so
      // they are refused.
      throw std::runtime_error("unexpected marker in the entropy-coded data");
    }
    out.push_back(b);
    ++at;
  }
  return out;
}

// Expects 4:2:0 input: the plane sizes and the 16 and 8 row groups below follow from luma sampled
// 2 x 2 against chroma.
PlanarPicture decode_reference(const Bytes& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  err.error_exit = throwingErrorExit;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  // Raw output skips chroma upsampling and colour conversion, so the planes come out as coded.
  // These fields go between reading the header, which resets them to defaults, and starting the
  // decoder.
  info.raw_data_out = TRUE;
  info.dct_method = JDCT_FLOAT;
  info.out_color_space = JCS_YCbCr;
  jpeg_start_decompress(&info);
  PlanarPicture p;
  p.width = static_cast<int>(info.image_width);
  p.height = static_cast<int>(info.image_height);
  // Odd sizes round the chroma up, so the last column and row keep a sample: a width of 33 gives
  // 17. The padded luma width is then 48 and the padded chroma width 24.
  const int cw = (p.width + 1) / 2, ch = (p.height + 1) / 2;
  // libjpeg writes whole blocks: padded buffers, cropped afterwards.
  const int paddedW = (p.width + 15) / 16 * 16, paddedH = (p.height + 15) / 16 * 16;
  Bytes y(static_cast<std::size_t>(paddedW) * paddedH), u(static_cast<std::size_t>(paddedW / 2) * (paddedH / 2)),
      v(u.size());
  std::vector<JSAMPROW> yRows(16), uRows(8), vRows(8);
  // One raw read delivers one row of 16 x 16 units: 16 luma lines and 8 of each chroma plane. The
  // row pointers are moved down the planes before each read; a height of 33 takes three reads.
  for (int row = 0; row < paddedH; row += 16) {
    for (int i = 0; i < 16; ++i) yRows[i] = &y[static_cast<std::size_t>(row + i) * paddedW];
    for (int i = 0; i < 8; ++i) {
      uRows[i] = &u[static_cast<std::size_t>(row / 2 + i) * (paddedW / 2)];
      vRows[i] = &v[static_cast<std::size_t>(row / 2 + i) * (paddedW / 2)];
    }
    JSAMPARRAY planes[3] = {yRows.data(), uRows.data(), vRows.data()};
    jpeg_read_raw_data(&info, planes, 16);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Cropping goes line by line because the padded lines are longer than the final ones.
  p.y.resize(static_cast<std::size_t>(p.width) * p.height);
  p.u.resize(static_cast<std::size_t>(cw) * ch);
  p.v.resize(p.u.size());
  for (int r = 0; r < p.height; ++r)
    std::memcpy(&p.y[static_cast<std::size_t>(r) * p.width], &y[static_cast<std::size_t>(r) * paddedW], p.width);
  for (int r = 0; r < ch; ++r) {
    std::memcpy(&p.u[static_cast<std::size_t>(r) * cw], &u[static_cast<std::size_t>(r) * (paddedW / 2)], cw);
    std::memcpy(&p.v[static_cast<std::size_t>(r) * cw], &v[static_cast<std::size_t>(r) * (paddedW / 2)], cw);
  }
  return p;
}

// Pair is cut to three bits and scale to four, so pair 2 with scale 5 gives the header 0x25.
// Nibbles after the fourteenth are ignored and absent ones stay zero.
Bytes adpcm_unit(int pair, int scale, const std::vector<int>& nibbles) {
  Bytes unit(8, 0);
  unit[0] = static_cast<std::uint8_t>((pair & 7) << 4 | (scale & 15));
  for (std::size_t i = 0; i < 14 && i < nibbles.size(); ++i) {
    // The mask keeps the low four bits of a negative value: -1 becomes 15 and -8 becomes 8. The
    // even index takes the high half, so {1, -1} fills byte 1 with 0x1F.
    const std::uint8_t n = static_cast<std::uint8_t>(nibbles[i] & 15);
    unit[1 + i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(n << 4) : n;
  }
  return unit;
}

// The header is 80 bytes for mono and stereo alike: two words, 16 coefficients per channel at 8
// and 40, and the previous samples at 72. The first word is the byte length of channel one's data
// for stereo and 0 for mono.
Bytes write_adpcm_block(std::uint32_t samples, const AdpcmChannel& one, const AdpcmChannel* two) {
  Bytes out;
  append32(out, two != nullptr ? static_cast<std::uint32_t>(one.data.size()) : 0);
  append32(out, samples);
  for (std::int16_t c : one.coefficients) append16(out, static_cast<std::uint16_t>(c));
  // Without a second channel its fields are still written as zeros, which keeps the data at offset
  // 80.
  for (int i = 0; i < 16; ++i) append16(out, two != nullptr ? static_cast<std::uint16_t>(two->coefficients[i]) : 0);
  append16(out, static_cast<std::uint16_t>(one.last));
  append16(out, static_cast<std::uint16_t>(one.beforeLast));
  append16(out, static_cast<std::uint16_t>(two != nullptr ? two->last : 0));
  append16(out, static_cast<std::uint16_t>(two != nullptr ? two->beforeLast : 0));
  out.insert(out.end(), one.data.begin(), one.data.end());
  if (two != nullptr) out.insert(out.end(), two->data.begin(), two->data.end());
  return out;
}

Bytes steady_audio_block(std::uint32_t samples, std::int16_t level) {
  AdpcmChannel left, right;
  left.coefficients[0] = 2048;
  right.coefficients[0] = 2048;
  left.last = level;
  right.last = static_cast<std::int16_t>(-level);
  // Rounds up to whole units of 14 samples: 28 samples take 2 units and 29 take 3, the rest of the
  // last one being filler.
  const std::uint32_t units = (samples + 13) / 14;
  for (std::uint32_t i = 0; i < units; ++i) {
    const Bytes unit = adpcm_unit(0, 0, {});
    left.data.insert(left.data.end(), unit.begin(), unit.end());
    right.data.insert(right.data.end(), unit.begin(), unit.end());
  }
  return write_adpcm_block(samples, left, &right);
}

// Builds the frame bodies first, because the header, the frame table and each frame's first word
// all need finished sizes. With audio, spec.audio must hold a non-empty list of blocks for each
// picture, since front() is read for every frame.
Bytes write_vmf(const VmfMovieSpec& spec, VmfLayout* layoutOut) {
  const bool audio = !spec.audio.empty();
  const std::uint32_t count = audio ? 2 : 1;
  const std::size_t frames = spec.pictures.size();
  // Frames: next size, a spare word, the component sizes, the payloads.
  std::vector<Bytes> bodies(frames);
  std::uint32_t maxSamples = spec.maxAudioSamples;
  for (std::size_t i = 0; i < frames; ++i) {
    Bytes& f = bodies[i];
    // The first word stays zero until all bodies are complete, as it holds the size of the
    // following frame. The second carries the frame's index.
    f.resize(8);
    put_big32(f, 4, static_cast<std::uint32_t>(i));
    std::uint32_t blockSize = 0;
    Bytes audioBytes;
    if (audio) {
      // Only the first track's block size is recorded, so the blocks of a frame need equal lengths
      // for this word to describe each of them.
      blockSize = static_cast<std::uint32_t>(spec.audio[i].front().size());
      for (const Bytes& block : spec.audio[i]) {
        audioBytes.insert(audioBytes.end(), block.begin(), block.end());
        // Bytes 4 to 7 are the sample count that write_adpcm_block stores as its second word. A
        // nonzero maxAudioSamples in the spec is kept, whatever the blocks contain.
        const std::uint32_t samples = (static_cast<std::uint32_t>(block[4]) << 24) | (block[5] << 16) |
                                      (block[6] << 8) | block[7];
        if (spec.maxAudioSamples == 0 && samples > maxSamples) maxSamples = samples;
      }
    }
    const std::uint32_t videoSize = static_cast<std::uint32_t>(spec.pictures[i].size());
    if (audio && spec.audioFirst) {
      append32(f, blockSize);
      append32(f, videoSize);
      f.insert(f.end(), audioBytes.begin(), audioBytes.end());
      f.insert(f.end(), spec.pictures[i].begin(), spec.pictures[i].end());
    } else {
      append32(f, videoSize);
      if (audio) append32(f, blockSize);
      f.insert(f.end(), spec.pictures[i].begin(), spec.pictures[i].end());
      f.insert(f.end(), audioBytes.begin(), audioBytes.end());
    }
  }
  std::uint32_t largest = 0, total = 0;
  VmfLayout layout;
  for (std::size_t i = 0; i < frames; ++i) {
    // The last frame wraps round to the first: bodies of 100 and 120 bytes store 120 and 100. A
    // single frame stores its own size.
    const std::uint32_t next = static_cast<std::uint32_t>(bodies[(i + 1) % frames].size());
    put_big32(bodies[i], 0, next);
    largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(bodies[i].size()));
    layout.frameSizes.push_back(static_cast<std::uint32_t>(bodies[i].size()));
    total += static_cast<std::uint32_t>(bodies[i].size());
    // Added after the total grows, so each entry is the end of its frame: sizes 100 and 120 give
    // 100 and 220.
    layout.frameOffsets.push_back(total);
  }

  // Reserves the header, which is filled in last, once the offsets are known.
  Bytes out(48, 0);
  layout.componentTableOffset = 48;
  // Component table: count, 16 kind bytes, then the records.
  append32(out, count);
  Bytes kinds(16, 0);
  // Kind 1 marks the audio component and video stays 0. The index must match the record order
  // below and the order of the sizes and payloads in each frame.
  if (audio) kinds[spec.audioFirst ? 0 : 1] = 1;
  out.insert(out.end(), kinds.begin(), kinds.end());
  auto video = [&] {
    append32(out, spec.width);
    append32(out, spec.height);
    append32(out, spec.videoKind);
  };
  auto audioRecord = [&] {
    for (std::uint32_t w : spec.audioWords) append32(out, w);
    append32(out, spec.trackCount);
  };
  if (audio && spec.audioFirst) {
    audioRecord();
    video();
  } else {
    video();
    if (audio) audioRecord();
  }
  // Without a table its offset stays 0 in both header and layout. A video-only movie of two frames
  // has its table at 80, ends it at 88 and, after padding, starts its data at 96.
  if (spec.frameTable) {
    layout.frameTableOffset = static_cast<std::uint32_t>(out.size());
    for (std::uint32_t end : layout.frameOffsets) append32(out, end);
  }
  while (out.size() % 32 != 0) out.push_back(0);
  layout.movieDataOffset = static_cast<std::uint32_t>(out.size());
  for (const Bytes& f : bodies) out.insert(out.end(), f.begin(), f.end());
  // Room for the 32-byte table reads and the 64-byte header read.
  out.resize(out.size() + 64, 0);

  put_big32(out, 0, 0x564D4600);
  put_big32(out, 4, spec.version);
  put_big32(out, 8, largest);
  put_big32(out, 12, maxSamples);
  std::uint32_t rate;
  // Copies the float's bits rather than its value: 30.0f is stored as 0x41F00000.
  std::memcpy(&rate, &spec.frameRate, 4);
  put_big32(out, 16, rate);
  put_big32(out, 20, static_cast<std::uint32_t>(frames));
  put_big32(out, 24, frames != 0 ? static_cast<std::uint32_t>(bodies[0].size()) : 0);
  put_big32(out, 28, total);
  put_big32(out, 32, layout.componentTableOffset);
  put_big32(out, 36, layout.frameTableOffset);
  put_big32(out, 40, layout.movieDataOffset);
  if (layoutOut != nullptr) *layoutOut = layout;
  return out;
}

}  // namespace test_support
