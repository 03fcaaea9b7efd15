// Sequential read throughput of a synthetic RVZ image (zstd, 128 KiB groups
// by default, the junk in the gaps packed as seeds) through the disc-image
// layer, with all the CPUs the process may use and pinned to one, beside
// zstd's own decompression of the same groups (one thread, one context: the
// frames the image stores, into their packed size, and a copy of the groups
// stored uncompressed), dolphin-tool unpacking the image to ISO when it is
// installed (a timing reference), and reads of the same image as a raw ISO.
// Rates are logical bytes a second, best of five runs taken in turn. The
// image files live in a temporary folder that is removed at the end.
//   nod_disc_bench [size in MiB] [group KiB]     (default 1024 128)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "vesper/dvd/nod.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kMiB = 1ull << 20;
constexpr double kMB = 1e6;
constexpr int kRuns = 5;
uint32_t kChunk = 128u << 10;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Game-like contents: runs of a small alphabet with noise between them,
// which zstd shrinks to about half.
std::vector<uint8_t> file_contents(size_t length, uint32_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = (i & 0x300) == 0 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>("QUISTAL seeds "[(seed >> 24) % 14]);
  }
  return bytes;
}

struct FileStream {
  int fd;
  static int64_t read_at(void* user, uint64_t offset, void* out, uint64_t len) {
    const ssize_t n = pread(static_cast<FileStream*>(user)->fd, out, len, static_cast<off_t>(offset));
    return n < 0 ? -1 : n;
  }
  static int64_t size(void* user) {
    return lseek(static_cast<FileStream*>(user)->fd, 0, SEEK_END);
  }
  static void close(void* user) { ::close(static_cast<FileStream*>(user)->fd); }
};

// MB/s of logical bytes read sequentially through the layer in 1 MiB reads.
double layer_throughput(const std::string& path, uint64_t expected_size) {
  FileStream file{open(path.c_str(), O_RDONLY)};
  if (file.fd < 0) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  const NodDiscStream stream{&file, FileStream::read_at, FileStream::size, FileStream::close};
  NodHandle* disc = nullptr;
  if (nod_disc_open_stream(&stream, nullptr, &disc) != NOD_RESULT_OK) {
    std::fprintf(stderr, "open failed: %s\n", nod_error_message());
    std::exit(1);
  }
  std::vector<uint8_t> buffer(kMiB);
  uint64_t total = 0;
  const auto start = Clock::now();
  for (;;) {
    const int64_t n = nod_read(disc, buffer.data(), buffer.size());
    if (n < 0) {
      std::fprintf(stderr, "read failed: %s\n", nod_error_message());
      std::exit(1);
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
  }
  const double elapsed = seconds_since(start);
  nod_free(disc);
  if (total != expected_size) {
    std::fprintf(stderr, "read %llu of %llu bytes\n", static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(expected_size));
    std::exit(1);
  }
  return static_cast<double>(total) / kMB / elapsed;
}

// MB/s of logical bytes for decompressing the image's zstd groups as
// stored, each frame into its group's packed (or plain) size, and copying
// the groups stored without compression.
double zstd_throughput(const std::vector<uint8_t>& rvz, const test_support::WiaLayout& layout, uint64_t image_size) {
  ZSTD_DCtx* context = ZSTD_createDCtx();
  std::vector<uint8_t> out(2 * kChunk);
  const auto start = Clock::now();
  for (size_t i = 0; i < layout.groups.size(); ++i) {
    const test_support::WiaLayout::Group& group = layout.groups[i];
    if (group.stored_size == 0) continue;
    if (!group.compressed) {
      // Stored as is: the reader copies these bytes into place.
      const size_t n = std::min<size_t>(group.stored_size, out.size());
      std::memcpy(out.data(), rvz.data() + group.file_offset, n);
      continue;
    }
    const uint64_t logical = std::min<uint64_t>(kChunk, image_size - i * kChunk);
    const size_t size = group.packed_size != 0 ? group.packed_size : logical;
    const size_t n =
        ZSTD_decompressDCtx(context, out.data(), size, rvz.data() + group.file_offset, group.stored_size);
    if (ZSTD_isError(n) || n != size) {
      std::fprintf(stderr, "zstd: group %zu does not decompress\n", i);
      std::exit(1);
    }
  }
  const double elapsed = seconds_since(start);
  ZSTD_freeDCtx(context);
  return static_cast<double>(image_size) / kMB / elapsed;
}

// MB/s of logical bytes for dolphin-tool converting the image to ISO with
// its own threads; 0 when the tool is not installed or fails.
double dolphin_throughput(const std::string& rvz_path, const std::string& out_path, uint64_t image_size) {
  if (std::system("command -v dolphin-tool >/dev/null 2>&1") != 0) return 0;
  const std::string command = "dolphin-tool convert -f iso -i '" + rvz_path + "' -o '" + out_path + "' >/dev/null 2>&1";
  std::filesystem::remove(out_path);
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double elapsed = seconds_since(start);
  std::filesystem::remove(out_path);
  return status == 0 ? static_cast<double>(image_size) / kMB / elapsed : 0;
}

// Runs fn with the calling thread (the reader, whose affinity the layer
// reads for its worker count) pinned to its first allowed CPU.
template <typename Fn>
double on_one_cpu(Fn&& fn) {
  cpu_set_t all;
  CPU_ZERO(&all);
  if (sched_getaffinity(0, sizeof all, &all) != 0) return fn();
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  sched_setaffinity(0, sizeof one, &one);
  const double result = fn();
  sched_setaffinity(0, sizeof all, &all);
  return result;
}

template <typename Fn>
double best_of(Fn&& fn) {
  double best = 0;
  for (int i = 0; i < kRuns; ++i) best = std::max(best, fn());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024) * kMiB;
  if (argc > 2) kChunk = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) << 10;
  char pattern[] = "/tmp/quistal-bench-disc-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder = pattern;

  auto start = Clock::now();
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2").file_gap(0x12345).image_size(size);
  // About 60% files, the rest junk in the gaps and the tail.
  const uint64_t file_size = size / 40;
  for (int i = 0; i < 24; ++i) {
    builder.add_file("/data/f" + std::to_string(i) + ".bin", file_contents(file_size + i * 7, i + 1));
  }
  const std::vector<uint8_t> image = builder.build();
  test_support::WiaOptions options;
  options.rvz = true;
  options.compression = test_support::WiaCompression::zstd;
  options.chunk_size = kChunk;
  options.pack_junk = true;
  test_support::WiaLayout layout;
  const std::vector<uint8_t> rvz = test_support::write_wia(image, options, &layout);
  const std::string iso_path = (folder / "bench.iso").string();
  const std::string rvz_path = (folder / "bench.rvz").string();
  if (!test_support::write_file(iso_path, image) || !test_support::write_file(rvz_path, rvz)) return 1;
  std::printf("image: %llu MiB logical, RVZ %llu MiB (zstd, %u KiB groups, packed junk); built in %.1f s\n",
              static_cast<unsigned long long>(size / kMiB), static_cast<unsigned long long>(rvz.size() / kMiB),
              kChunk >> 10, seconds_since(start));

  // The three figures compared are taken in turn, round after round, so
  // that a shared machine's load falls on all of them alike.
  double rvz_rate = 0, one_rate = 0, zstd_rate = 0;
  for (int round = 0; round < kRuns; ++round) {
    rvz_rate = std::max(rvz_rate, layer_throughput(rvz_path, image.size()));
    one_rate = std::max(one_rate, on_one_cpu([&] { return layer_throughput(rvz_path, image.size()); }));
    zstd_rate = std::max(zstd_rate, zstd_throughput(rvz, layout, image.size()));
  }
  const double dolphin_rate = dolphin_throughput(rvz_path, (folder / "dolphin.iso").string(), image.size());
  const double iso_rate = best_of([&] { return layer_throughput(iso_path, image.size()); });
  std::printf("RVZ through the layer:            %8.0f MB/s\n", rvz_rate);
  std::printf("RVZ through the layer, one CPU:   %8.0f MB/s\n", one_rate);
  std::printf("zstd on the same groups, 1 thread: %7.0f MB/s\n", zstd_rate);
  std::printf("layer / zstd:                     %8.2f  (one CPU %.2f; goal at least 0.8)\n", rvz_rate / zstd_rate,
              one_rate / zstd_rate);
  if (dolphin_rate > 0) {
    std::printf("dolphin-tool convert to ISO:      %8.0f MB/s  (layer time / its time %.2f; goal at most 0.5)\n",
                dolphin_rate, dolphin_rate / rvz_rate);
  } else {
    std::printf("dolphin-tool convert to ISO:      not installed\n");
  }
  std::printf("raw ISO through the layer:        %8.0f MB/s\n", iso_rate);

  std::filesystem::remove_all(folder);
  return 0;
}
