// The mods code's hot paths beside familiar anchors, in one run: SHA-256
// over a 64 MiB buffer (the script runs `openssl speed` beside it), and the
// mods' Yaz0 decoder on archive-like data beside memcpy of the same output
// and zlib's inflate of the same data.
//
//   mods_bench [sha rounds] [decode rounds]
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qstl/mods/yaz0.h"
#include "qstl/sha256.h"
#include "support/lz_writers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional seconds from a monotonic clock, so changes to the system time don't disturb a
// measurement.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Archive-like data: runs of names and parameters as text, and tables of
// slowly changing 16-bit values as in vertex and key-frame data.
std::vector<uint8_t> archive_like(size_t size) {
  // Lengths come from strlen, so a word may hold control bytes but no zero byte.
  static const char* const kWords[] = {"joint", "material", "texture", "vertex", "0000", "ffff",
                                       "scale", "rotate", "frame", "key", "\x01\x02\x03"};
  // The fixed seed gives the same bytes on each run, which keeps compressed sizes and speeds
  // comparable.
  std::mt19937 rng(15);
  std::vector<uint8_t> data;
  while (data.size() < size) {
    if (rng() % 2 == 0) {
      for (int i = 0; i < 64; ++i) {
        const char* w = kWords[rng() % std::size(kWords)];
        data.insert(data.end(), w, w + std::strlen(w));
        // About one separator in four is a random byte instead of a space, which breaks up long
        // matches.
        data.push_back(rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : ' ');
      }
    } else {
      uint16_t v = static_cast<uint16_t>(rng());
      for (int i = 0; i < 256; ++i) {
        // The remainder 0 to 6 less 3 gives a step of -3 to +3. The arithmetic is unsigned and the
        // cast reduces it to 16 bits: from 1, a remainder of 0 gives 65534.
        v = static_cast<uint16_t>(v + rng() % 7 - 3);
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v));
      }
    }
  }
  // The last run usually overshoots, so the data is cut to the exact size.
  data.resize(size);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  const int sha_rounds = argc > 1 ? std::atoi(argv[1]) : 8;
  const int decode_rounds = argc > 2 ? std::atoi(argv[2]) : 10;

  std::vector<uint8_t> big(64u << 20);
  std::mt19937 rng(1);
  for (auto& b : big) b = static_cast<uint8_t>(rng());
  auto start = Clock::now();
  uint8_t sink = 0;
  // Folding a digest byte into sink, printed below, keeps the hashing from being optimised away.
  // Each round hashes the same buffer, so equal bytes cancel: an even count such as the default 8
  // prints 00.
  for (int i = 0; i < sha_rounds; ++i) sink ^= qstl::sha256(big.data(), big.size())[0];
  const double sha_mb = static_cast<double>(big.size()) * sha_rounds / 1e6;
  std::printf("sha256: %d rounds of 64 MiB\n  qstl::sha256 %10.1f MB/s  (%02x)\n", sha_rounds,
              sha_mb / seconds(start), sink);

  const std::vector<uint8_t> data = archive_like(16u << 20);
  const std::vector<uint8_t> yaz0 = test_support::yaz0_compress(data);
  // compressBound gives the worst-case size for the buffer; compress2 then overwrites zsize with
  // the size really used, and the resize trims to it.
  uLongf zsize = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> zdata(zsize);
  compress2(zdata.data(), &zsize, data.data(), static_cast<uLong>(data.size()), 6);
  zdata.resize(zsize);

  // Starts empty, so its growth to full size falls inside the timed loop, unlike the buffers for
  // memcpy and zlib, which are allocated and zero-filled before their clocks start.
  std::vector<uint8_t> out;
  bool yaz_ok = true;
  start = Clock::now();
  // The call stands left of &&, so a failed round doesn't make later rounds skip their decoding
  // and shorten the time.
  for (int i = 0; i < decode_rounds; ++i) yaz_ok = qstl::mods::decode_yaz0(yaz0.data(), yaz0.size(), out) && yaz_ok;
  const double yaz_time = seconds(start);
  // Compared after the clock is read; only the last round's output is checked.
  yaz_ok = yaz_ok && out == data;

  std::vector<uint8_t> copy(data.size());
  start = Clock::now();
  for (int i = 0; i < decode_rounds; ++i) {
    std::memcpy(copy.data(), data.data(), data.size());
    // Reading a byte of each copy gives memcpy a visible result, so the loop can't be dropped.
    sink ^= copy[static_cast<size_t>(i) % copy.size()];
  }
  const double copy_time = seconds(start);

  std::vector<uint8_t> inflated(data.size());
  start = Clock::now();
  for (int i = 0; i < decode_rounds; ++i) {
    // n is the buffer's capacity going in and the decoded length coming out, so it is set again
    // each round.
    uLongf n = static_cast<uLongf>(inflated.size());
    uncompress(inflated.data(), &n, zdata.data(), static_cast<uLong>(zdata.size()));
  }
  const double z_time = seconds(start);
  const bool z_ok = inflated == data;

  // All three rates count output bytes in decimal megabytes: 10 rounds of 16 MiB are 167.8 MB.
  const double mb = static_cast<double>(data.size()) * decode_rounds / 1e6;
  std::printf("decode: %d rounds of %zu bytes of output\n", decode_rounds, data.size());
  std::printf("  mods Yaz0 (%8zu bytes in) %10.1f MB/s%s\n", yaz0.size(), mb / yaz_time, yaz_ok ? "" : "  WRONG");
  std::printf("  zlib      (%8zu bytes in) %10.1f MB/s%s\n", zdata.size(), mb / z_time, z_ok ? "" : "  WRONG");
  std::printf("  memcpy                         %10.1f MB/s  (%02x)\n", mb / copy_time, sink);
  return yaz_ok && z_ok ? 0 : 1;
}
