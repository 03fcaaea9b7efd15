// The kit kernel's hot paths beside their usual host counterparts, in one
// run: the expandable and solid heaps against malloc/free on the same
// random allocation sequence, and Yaz0 decoding against zlib inflate of the
// same data (the game's archives are Yaz0).
//
//   kit_kernel_bench [heap operations] [decode rounds] [live blocks [largest size]]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "support/lz_writers.h"
#include "vesper/os/memory.h"
#include "../host_arena.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Op {
  bool alloc;
  std::uint32_t size;
  std::uint32_t slot;
};

// A live set of about `live` blocks of 16 to `maxSize` bytes, refreshed at
// random (each slot of 2 x live flips between used and free).
std::vector<Op> makeOps(int count, std::uint32_t live, std::uint32_t maxSize) {
  std::mt19937 rng(4242);
  std::vector<Op> ops;
  std::vector<bool> used(2 * live, false);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t slot = rng() % (2 * live);
    ops.push_back({!used[slot], static_cast<std::uint32_t>(16 + rng() % (maxSize - 15)), slot});
    used[slot] = !used[slot];
  }
  return ops;
}

// Seconds of this thread's CPU time: the machine may be shared, and a
// thread waiting for a CPU would count against whichever side it waited in.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of one pass over the operations.
template <typename Alloc, typename Free>
double run(const std::vector<Op>& ops, std::size_t slotCount, Alloc alloc, Free release) {
  std::vector<void*> slots(slotCount, nullptr);
  const double start = threadSeconds();
  for (const Op& op : ops) {
    if (op.alloc) {
      slots[op.slot] = alloc(op.size);
    } else {
      release(slots[op.slot]);
      slots[op.slot] = nullptr;
    }
  }
  const double elapsed = threadSeconds() - start;
  for (void* p : slots) {
    if (p != nullptr) release(p);
  }
  return elapsed;
}

std::vector<std::uint8_t> sampleData(std::size_t size) {
  // Text-like data: words from a small vocabulary with random spacing, as
  // resource files compress.
  static const char* const kWords[] = {"joint", "material", "texture", "vertex", "0000", "ffff",
                                       "scale", "rotate", "\x01\x02\x03", "frame", "key"};
  std::mt19937 rng(7);
  std::vector<std::uint8_t> data;
  while (data.size() < size) {
    const char* w = kWords[rng() % std::size(kWords)];
    data.insert(data.end(), w, w + std::strlen(w));
    data.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : ' '));
  }
  data.resize(size);
  return data;
}

// Plain decoders for trusted streams: no bounds checks, one byte copied at
// a time, stopping at the expanded size.
void plainYaz0(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t size) {
  std::uint32_t in = 16, out = 0;
  std::uint8_t code = 0;
  int bits = 0;
  while (out < size) {
    if (bits == 0) {
      code = src[in++];
      bits = 8;
    }
    if ((code & 0x80) != 0) {
      dst[out++] = src[in++];
    } else {
      const std::uint8_t b0 = src[in], b1 = src[in + 1];
      in += 2;
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      const std::uint32_t length = (b0 >> 4) == 0 ? src[in++] + 18u : (b0 >> 4) + 2u;
      for (std::uint32_t k = 0; k < length && out < size; ++k, ++out) dst[out] = dst[out - distance];
    }
    code = static_cast<std::uint8_t>(code << 1);
    --bits;
  }
}

std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void plainYay0(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t size) {
  std::uint32_t link = be32(src + 8), chunk = be32(src + 12), codeIn = 16, code = 0, out = 0;
  int bits = 0;
  while (out < size) {
    if (bits == 0) {
      code = be32(src + codeIn);
      codeIn += 4;
      bits = 32;
    }
    if ((code & 0x8000'0000u) != 0) {
      dst[out++] = src[chunk++];
    } else {
      const std::uint8_t b0 = src[link], b1 = src[link + 1];
      link += 2;
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      const std::uint32_t length = (b0 >> 4) == 0 ? src[chunk++] + 18u : (b0 >> 4) + 2u;
      for (std::uint32_t k = 0; k < length && out < size; ++k, ++out) dst[out] = dst[out - distance];
    }
    code <<= 1;
    --bits;
  }
}

// Megabytes of output per second of two decoders over `bytes` total each,
// best of seven passes taken in turn (the machine may be shared, and both
// see the same load).
template <typename DecodeA, typename DecodeB>
std::pair<double, double> throughputs(std::size_t streamSize, std::size_t bytes, DecodeA a,
                                      DecodeB b) {
  const std::size_t rounds = bytes / streamSize < 1 ? 1 : bytes / streamSize;
  const double megabytes = static_cast<double>(streamSize) * static_cast<double>(rounds) / 1e6;
  double bestA = 0, bestB = 0;
  for (int pass = 0; pass < 7; ++pass) {
    auto start = Clock::now();
    for (std::size_t i = 0; i < rounds; ++i) a();
    bestA = std::max(bestA, megabytes / seconds(start));
    start = Clock::now();
    for (std::size_t i = 0; i < rounds; ++i) b();
    bestB = std::max(bestB, megabytes / seconds(start));
  }
  return {bestA, bestB};
}

// The process's memory on transparent huge pages, in MiB (-1 when the
// system does not say).
long hugePageMiB() {
  std::FILE* f = std::fopen("/proc/self/smaps_rollup", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "AnonHugePages: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib < 0 ? -1 : kib / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const int heapOps = argc > 1 ? std::atoi(argv[1]) : 2'000'000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;

  // The kit heaps over a host arena; no emulated thread is needed, as the
  // heaps' locks do nothing off emulated threads. With QSTL_BENCH_HUGE_PAGES
  // set the arena asks for transparent huge pages (scripts/bench-kit
  // --huge-pages gives malloc's arenas the same through glibc's tunable).
  const char* huge = std::getenv("QSTL_BENCH_HUGE_PAGES");
  const bool hugePages = huge != nullptr && *huge != '\0' && *huge != '0';
  bench::give_kit_arena(192u << 20, hugePages);
  QKRExpHeap* root = QKRExpHeap::createRoot(2, false);
  QKRExpHeap* heap = QKRExpHeap::create(160u << 20, root, false);
  if (heap == nullptr) {
    std::fprintf(stderr, "kit_kernel_bench: no kit heap\n");
    return 1;
  }

  // The same pattern at 2,000, 20,000 and 200,000 live blocks (smaller
  // blocks for the large sets, so they fit the heap); time per operation
  // should grow no faster than malloc's as the live set grows. Each figure
  // is the best of several rounds, the kit heap and malloc taken in turn.
  struct Pattern {
    std::uint32_t live;
    std::uint32_t maxSize;
  };
  const Pattern patterns[] = {{2'000, 4'096}, {2'000, 512}, {20'000, 512}, {200'000, 512}};
  // A third argument runs only the patterns of that many live blocks, a
  // fourth only those of that largest size (for profiling one of them).
  const std::uint32_t only = argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 0;
  const std::uint32_t onlySize = argc > 4 ? static_cast<std::uint32_t>(std::atoi(argv[4])) : 0;
  constexpr int kHeapRounds = 5;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::printf("heaps: %d operations per pattern, CPU time, best of %d rounds; kit arena on %s "
              "pages, malloc tunables: %s\n",
              heapOps, kHeapRounds, hugePages ? "huge" : "small",
              tunables != nullptr ? tunables : "none");
  double smallKit = 0, smallHost = 0;
  bool heapOk = true;
  for (const Pattern& pattern : patterns) {
    if ((only != 0 && pattern.live != only) || (onlySize != 0 && pattern.maxSize != onlySize)) {
      continue;
    }
    const std::vector<Op> ops = makeOps(heapOps, pattern.live, pattern.maxSize);
    // calloc, with the zero fill every kit block gets (compilers make
    // malloc and memset into it), to show what that costs of the difference.
    double kit = 1e30, host = 1e30, hostZeroed = 1e30;
    bool kitOk = true;
    for (int round = 0; round < kHeapRounds; ++round) {
      heap->freeAll();
      kit = std::min(kit, run(ops, 2 * pattern.live,
                              [&](std::uint32_t n) { return heap->allocBlock(n, 0); },
                              [&](void* p) { QKRHeap::freeFromAnyHeap(p); }));
      kitOk = kitOk && heap->check();
      host = std::min(host, run(ops, 2 * pattern.live,
                                [](std::uint32_t n) { return std::malloc(n); },
                                [](void* p) { std::free(p); }));
    }
    // Apart from the malloc rounds, which see the host heap as the kit rounds
    // leave it.
    for (int round = 0; round < kHeapRounds; ++round) {
      hostZeroed = std::min(hostZeroed, run(ops, 2 * pattern.live,
                                            [](std::uint32_t n) { return std::calloc(1, n); },
                                            [](void* p) { std::free(p); }));
    }
    heapOk = heapOk && kitOk;
    // The plain walk of the free list, for the small live set only (and not
    // when profiling).
    double walk = 0;
    if (pattern.live <= 2'000 && only == 0) {
      heap->freeAll();
      heap->useFreeListWalk(true);
      walk = run(ops, 2 * pattern.live, [&](std::uint32_t n) { return heap->allocBlock(n, 0); },
                 [&](void* p) { QKRHeap::freeFromAnyHeap(p); });
      heap->useFreeListWalk(false);
      heap->freeAll();
    }
    std::printf("  %7u live blocks of 16-%u bytes\n", pattern.live, pattern.maxSize);
    std::printf("    QKRExpHeap alloc/free %8.1f ns/op%s\n", kit * 1e9 / heapOps,
                kitOk ? "" : "  HEAP CHECK FAILED");
    std::printf("    malloc/free           %8.1f ns/op  (ratio %.2f)\n", host * 1e9 / heapOps,
                kit / host);
    std::printf("    calloc/free           %8.1f ns/op  (ratio %.2f)\n", hostZeroed * 1e9 / heapOps,
                kit / hostZeroed);
    if (walk > 0) {
      std::printf("    list walk (reference) %8.1f ns/op  (ratio %.2f)\n", walk * 1e9 / heapOps,
                  walk / host);
    }
    if (pattern.maxSize == 512) {
      if (pattern.live == 2'000) {
        smallKit = kit;
        smallHost = host;
      } else if (smallKit > 0) {
        std::printf("    growth from 2,000 live blocks: QKRExpHeap %.2fx, malloc %.2fx\n",
                    kit / smallKit, host / smallHost);
      }
    }
  }
  std::printf("  on huge pages after the heap patterns: %ld MiB\n", hugePageMiB());
  if (only != 0) {
    heap->freeAll();
    return heapOk ? 0 : 1;
  }
  const std::vector<Op> ops = makeOps(heapOps, 2'000, 4'096);
  QKRSolidHeap* solid = QKRSolidHeap::create(16u << 20, root, false);
  const auto solidStart = Clock::now();
  int solidCount = 0;
  for (const Op& op : ops) {
    if (!op.alloc) continue;
    if (solid->allocBlock(op.size, 0) == nullptr) {
      solid->freeAll();
      solid->allocBlock(op.size, 0);
    }
    ++solidCount;
  }
  const double solidTime = seconds(solidStart);

  std::printf("  QKRSolidHeap alloc      %8.1f ns/op  (%d allocations)\n",
              solidTime * 1e9 / solidCount, solidCount);
  // No decode rounds: the heaps alone.
  if (rounds <= 0) return heapOk ? 0 : 1;

  const std::vector<std::uint8_t> data = sampleData(4u << 20);
  const std::vector<std::uint8_t> yaz0 = test_support::yaz0_compress(data);
  uLongf zsize = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> zdata(zsize);
  compress2(zdata.data(), &zsize, data.data(), static_cast<uLong>(data.size()), 6);
  zdata.resize(zsize);
  std::vector<std::uint8_t> out(data.size());

  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    QKRDecomp::decodeYaz0(yaz0.data(), static_cast<std::uint32_t>(yaz0.size()), out.data(),
                          static_cast<std::uint32_t>(out.size()), 0);
  }
  const double yazTime = seconds(start);
  const bool yazOk = out == data;
  start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, zdata.data(), static_cast<uLong>(zdata.size()));
  }
  const double zTime = seconds(start);
  const bool zOk = out == data;
  const double mb = static_cast<double>(data.size()) * rounds / 1e6;
  std::printf("decode: %.1f MB of output, %d rounds of %zu bytes\n", mb, rounds, data.size());
  std::printf("  Yaz0 (%7zu bytes in)   %8.1f MB/s%s\n", yaz0.size(), mb / yazTime,
              yazOk ? "" : "  WRONG OUTPUT");
  std::printf("  zlib (%7zu bytes in)   %8.1f MB/s%s\n", zdata.size(), mb / zTime,
              zOk ? "" : "  WRONG OUTPUT");

  // The kit's checked decoders beside plain unchecked ones, per stream size.
  bool sameOk = true;
  std::printf("decode beside a plain decoder (%d x 4 MB of output per size):\n", rounds);
  for (const std::uint32_t size : {64u << 10, 1u << 20, 8u << 20}) {
    const std::vector<std::uint8_t> plain = sampleData(size);
    const std::vector<std::uint8_t> z = test_support::yaz0_compress(plain);
    const std::vector<std::uint8_t> y = test_support::yay0_compress(plain);
    std::vector<std::uint8_t> got(size), ref(size);
    const std::size_t total = static_cast<std::size_t>(rounds) * (4u << 20);
    const auto [kitZ, refZ] = throughputs(
        size, total,
        [&] {
          QKRDecomp::decodeYaz0(z.data(), static_cast<std::uint32_t>(z.size()), got.data(), size, 0);
        },
        [&] { plainYaz0(z.data(), ref.data(), size); });
    sameOk = sameOk && got == plain && ref == plain;
    const auto [kitY, refY] = throughputs(
        size, total,
        [&] {
          QKRDecomp::decodeYay0(y.data(), static_cast<std::uint32_t>(y.size()), got.data(), size, 0);
        },
        [&] { plainYay0(y.data(), ref.data(), size); });
    sameOk = sameOk && got == plain && ref == plain;
    std::printf("  %5u KiB  Yaz0 %8.1f MB/s, plain %8.1f MB/s (%.2fx)   "
                "Yay0 %8.1f MB/s, plain %8.1f MB/s (%.2fx)\n",
                size >> 10, kitZ, refZ, kitZ / refZ, kitY, refY, kitY / refY);
  }
  if (!sameOk) std::printf("  WRONG OUTPUT\n");
  return yazOk && zOk && sameOk && heapOk ? 0 : 1;
}
