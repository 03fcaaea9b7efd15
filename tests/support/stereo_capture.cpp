/*
 * Writes captured stereo samples as a WAV file, a fixed header followed by interleaved left and
 * right samples, each value split into little-endian bytes by shifts so the host's byte order does
 * not matter.
 */
#include "support/stereo_capture.h"

#include "support/artifacts.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace test_support {

bool write_wav_artifact(const std::string& name, const Stereo& s) {
  std::FILE* f = std::fopen(artifact_path(name).c_str(), "wb");
  if (f == nullptr) return false;
  const auto frames = static_cast<std::uint32_t>(s.left.size());
  const std::uint32_t data = frames * 4;
  auto u32 = [f](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [f](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f);
  // The 36 counts the header bytes after this field; 32000 frames give 128000 data bytes and
  // 128036 here.
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(32000);
  u32(32000 * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  for (std::uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<std::uint16_t>(s.left[i]));
    // The left channel sets the length: a shorter right one is filled with silence, a longer one
    // cut.
    u16(static_cast<std::uint16_t>(i < s.right.size() ? s.right[i] : 0));
  }
  return std::fclose(f) == 0;
}

}  // namespace test_support
