// Texture conversion throughput: each console format decoded from a
// 256 x 256 image with its full mip chain (nine levels), in MB/s of
// decoded output, beside memcpy of the same output bytes and XXH3-128 (the
// content key's hash) over the same input bytes, measured in the same run.
// The custom-mip check runs inside the decode of the RGBA formats with
// more than one level, as it does when textures are created; it is also
// timed on its own. The memcpy baseline copies between two buffers that
// stay in the cache; "new+memcpy" copies into a new zero-filled buffer
// each time (the decoder's own output buffer is not zero-filled). Every loop runs in five
// rounds interleaved with the others and its fastest round is reported.
//
//   texture_decode_bench [iterations]
#include <xxhash.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/texture/convert.h"
#include "gfx/texture/texture_formats.h"
#include "gpu/gpu_state.h"
#include "support/texture_encoder.h"
#include "vesper/log.h"

namespace {

using namespace vesper::gfx;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSize = 256;
constexpr uint32_t kLevels = 9;  // 256 down to 1

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A smooth picture with noise, so CMPR blocks hold two colours and the
// mip levels are reductions of level 0 (no custom mips).
std::vector<std::vector<uint32_t>> picture(uint32_t format, uint32_t entries, std::mt19937& rng) {
  std::vector<std::vector<uint32_t>> levels;
  for (uint32_t l = 0, w = kSize; l<kLevels; ++l, w = w> 1 ? w / 2 : 1) {
    std::vector<uint32_t> texels(size_t{w} * w);
    for (uint32_t y = 0; y < w; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t v = rng();
        const bool indexed = format == kVxC4 || format == kVxC8 || format == kVxC14X2;
        texels[size_t{y} * w + x] = indexed
                                        ? v % entries
                                        : test_support::rgba((x * 255 / w) ^ (v & 7), (y * 255 / w),
                                                             v >> 8 & 0xFF, 0xF0 | (v >> 16 & 0xF));
      }
    }
    levels.push_back(std::move(texels));
  }
  return levels;
}

// BC1 blocks of random colours and indices, nine levels of 4 x 4 blocks.
std::vector<uint8_t> bc1_chain(std::mt19937& rng) {
  std::vector<uint8_t> bytes(texture_data_size(kVxBC1PC, kSize, kSize, kLevels));
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

struct Result {
  double decode_mbs, memcpy_mbs, fresh_mbs, hash_mbs;
};

Result measure(uint32_t format, const std::vector<uint8_t>& source,
               const std::vector<uint8_t>& palette, uint16_t entries, int iterations) {
  const ByteSpan in{source.data(), source.size()};
  const ByteSpan pal{palette.data(), palette.size()};
  const auto decode = [&] {
    if (format == kVxC8) {
      return convert_indexed_to_rgba8(kVxC8, kSize, kSize, kLevels, in, kVxTlutRGB565, entries, pal)
          .data.size();
    }
    const auto t = convert_texture(format, kSize, kSize, kLevels, in);
    return t ? t->data.size() : size_t{0};
  };
  const size_t out_bytes = decode();
  if (out_bytes == 0) {
    std::fprintf(stderr, "format %u decoded to nothing\n", format);
    std::exit(1);
  }
  size_t sink = 0;
  std::vector<uint8_t> from(out_bytes, 1), to(out_bytes);
  const auto copy = [&](int i) {
    from[static_cast<size_t>(i) % out_bytes] = static_cast<uint8_t>(i);
    std::memcpy(to.data(), from.data(), out_bytes);
    sink += to[static_cast<size_t>(i) % out_bytes];
  };
  // The same copy into a new zero-filled buffer each time.
  const auto fresh_copy = [&](int i) {
    std::vector<uint8_t> fresh(out_bytes);
    std::memcpy(fresh.data(), from.data(), out_bytes);
    sink += fresh[static_cast<size_t>(i) % out_bytes];
  };
  const auto hash = [&](int) {
    sink += XXH3_128bits(source.data(), source.size()).low64 & 1;
  };
  // Each loop runs in rounds interleaved with the others, and the fastest
  // round counts, so that a busy machine slows all of them alike and a
  // round disturbed by other work is left out.
  constexpr int kRounds = 5;
  const int per_round = iterations / kRounds > 0 ? iterations / kRounds : 1;
  double decode_time = 1e30, copy_time = 1e30, fresh_time = 1e30, hash_time = 1e30;
  const auto timed = [&](double& best, const auto& body) {
    const auto start = Clock::now();
    for (int i = 0; i < per_round; ++i) body(i);
    const double t = seconds_since(start);
    if (t < best) best = t;
  };
  for (int round = 0; round < kRounds; ++round) {
    timed(decode_time, [&](int) { sink += decode(); });
    timed(copy_time, copy);
    timed(fresh_time, fresh_copy);
    timed(hash_time, hash);
  }
  if (sink == 42) std::printf(" ");  // keeps the loops

  const double out_mb = double(out_bytes) * per_round / 1e6;
  return {out_mb / decode_time, out_mb / copy_time, out_mb / fresh_time,
          double(source.size()) * per_round / 1e6 / hash_time};
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 200;
  if (iterations <= 0) {
    std::fprintf(stderr, "usage: texture_decode_bench [iterations]\n");
    return 2;
  }
  vesper::set_log_level(kVesperLogError);
  // BC1 is measured in its CPU fallback.
  vesper::gpu::state().caps.bc_compression = false;
  std::mt19937 rng(256);

  // C8 with a 16-colour palette (as every C4 image has) and with a full
  // 256-colour one.
  struct Case {
    const char* name;
    uint32_t format;
    uint16_t entries;
  } cases[] = {{"I4", kVxI4, 0},         {"I8", kVxI8, 0},         {"IA4", kVxIA4, 0},
               {"IA8", kVxIA8, 0},       {"RGB565", kVxRGB565, 0}, {"RGB5A3", kVxRGB5A3, 0},
               {"RGBA8", kVxRGBA8, 0},   {"CMPR", kVxCMPR, 0},     {"BC1 (CPU)", kVxBC1PC, 0},
               {"C8 + TLUT16", kVxC8, 16}, {"C8 + TLUT256", kVxC8, 256}};
  std::vector<uint32_t> colours(256);
  for (uint32_t& c : colours) c = rng() | 0xFF000000u;
  const std::vector<uint8_t> palette = test_support::encode_tlut(kVxTlutRGB565, colours);

  std::printf("256 x 256, %u levels, %d iterations; MB/s of decoded output\n", kLevels, iterations);
  std::printf("%-12s %10s %10s %7s %12s %14s %8s\n", "format", "decode", "memcpy", "ratio",
              "new+memcpy", "XXH3-128 in", "goal");
  bool all_met = true;
  for (const Case& c : cases) {
    const std::vector<uint8_t> source =
        c.format == kVxBC1PC
            ? bc1_chain(rng)
            : test_support::encode_mip_chain(c.format, kSize, kSize,
                                             picture(c.format, c.entries ? c.entries : 16, rng));
    const Result r = measure(c.format, source, palette, c.entries, iterations);
    const double ratio = r.decode_mbs / r.memcpy_mbs;
    const bool met = ratio >= 0.25;
    all_met = all_met && met;
    std::printf("%-12s %10.1f %10.1f %7.2f %12.1f %14.1f %8s\n", c.name, r.decode_mbs, r.memcpy_mbs,
                ratio, r.fresh_mbs, r.hash_mbs, met ? "met" : "MISSED");
  }

  // The custom-mip check alone over an RGBA8 chain of the same size.
  std::vector<uint8_t> rgba(texture_data_size(kVxRGBA8PC, kSize, kSize, 1) * 4 / 3 + 64);
  for (uint8_t& b : rgba) b = static_cast<uint8_t>(rng());
  const auto start = Clock::now();
  int custom = 0;
  for (int i = 0; i < iterations; ++i)
    custom += detect_custom_mips(kSize, kSize, kLevels, rgba.data(), rgba.size());
  const double t = seconds_since(start);
  std::printf("detect_custom_mips: %.1f MB/s of chain (%.3f ms per chain)%s\n",
              double(rgba.size()) * iterations / 1e6 / t, t * 1e3 / iterations,
              custom < 0 ? " " : "");
  std::printf("goal (every format >= 0.25 x memcpy): %s\n", all_met ? "met" : "missed");
  return 0;
}
