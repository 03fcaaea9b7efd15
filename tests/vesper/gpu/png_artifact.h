// Test helper: pixels kept as an 8-bit RGB PNG artefact.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/artifacts.h"
#include "support/xvfb_server.h"

namespace vesper::test {

// Appends the value big-endian, the byte order PNG wants for its numbers: the shift starts at 24,
// so 608 (0x260) goes out as 00 00 02 60.
inline void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// `type` needs four readable characters; they are copied without a terminator. The length field
// counts the data alone, but the CRC covers type and data, so `start` is taken after the length
// has been written.
inline void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_u32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

// An 8-bit RGB PNG of the pixels.
inline bool write_png(const std::filesystem::path& path,
                      const std::vector<test_support::Rgb>& pixels, int width,
               int height) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    // Each row starts with its filter byte, so `raw` holds height * (1 + 3 * width) bytes.
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const test_support::Rgb& p = pixels[size_t(y) * width + x];
      raw.insert(raw.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)});
    }
  }
  // The bound is the worst case for this input; compress2 then overwrites packed_size with the
  // real length, and the resize below drops the unused tail, which would otherwise end up in the
  // IDAT chunk.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
  packed.resize(packed_size);
  std::vector<uint8_t> header;
  put_u32(header, uint32_t(width));
  put_u32(header, uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(file, "IHDR", header);
  put_chunk(file, "IDAT", packed);
  put_chunk(file, "IEND", {});
  std::filesystem::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose comes first in the condition so that the file is closed even after a short write, and
  // an error while flushing the last bytes also counts as failure.
  return std::fclose(f) == 0 && ok;
}


}  // namespace vesper::test
