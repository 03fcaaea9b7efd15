// The kit kernel's hot paths beside their usual host counterparts, in one
// run: the expandable and solid heaps against malloc/free on the same
// random allocation sequence, and Yaz0 decoding against zlib inflate of the
// same data (the game's archives are Yaz0).
//
//   kit_kernel_bench [heap operations] [decode rounds]
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "support/lz_writers.h"
#include "vesper/os/memory.h"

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

// A live set of about 2,000 blocks of 16 to 4,096 bytes, refreshed at random.
std::vector<Op> makeOps(int count) {
  std::mt19937 rng(4242);
  std::vector<Op> ops;
  std::vector<bool> used(4096, false);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t slot = rng() % 4096;
    ops.push_back({!used[slot], static_cast<std::uint32_t>(16 + rng() % 4081), slot});
    used[slot] = !used[slot];
  }
  return ops;
}

template <typename Alloc, typename Free>
double run(const std::vector<Op>& ops, Alloc alloc, Free release) {
  std::vector<void*> slots(4096, nullptr);
  const auto start = Clock::now();
  for (const Op& op : ops) {
    if (op.alloc) {
      slots[op.slot] = alloc(op.size);
    } else {
      release(slots[op.slot]);
      slots[op.slot] = nullptr;
    }
  }
  const double elapsed = seconds(start);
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

}  // namespace

int main(int argc, char** argv) {
  const int heapOps = argc > 1 ? std::atoi(argv[1]) : 2'000'000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;

  // The kit heaps over a host arena; no emulated thread is needed, as the
  // heaps' locks do nothing off emulated threads.
  constexpr std::uint32_t kArena = 64u << 20;
  char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  std::memset(arena, 0, kArena);
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  QKRExpHeap* root = QKRExpHeap::createRoot(2, false);
  QKRExpHeap* heap = QKRExpHeap::create(32u << 20, root, false);
  if (heap == nullptr) {
    std::fprintf(stderr, "kit_kernel_bench: no kit heap\n");
    return 1;
  }

  const std::vector<Op> ops = makeOps(heapOps);
  const double kit = run(ops, [&](std::uint32_t n) { return heap->allocBlock(n, 0); },
                         [&](void* p) { QKRHeap::freeFromAnyHeap(p); });
  const double host = run(ops, [](std::uint32_t n) { return std::malloc(n); },
                          [](void* p) { std::free(p); });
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

  std::printf("heaps: %d operations (about 2,000 live blocks of 16-4096 bytes)\n", heapOps);
  std::printf("  QKRExpHeap alloc/free   %8.1f ns/op\n", kit * 1e9 / heapOps);
  std::printf("  malloc/free             %8.1f ns/op\n", host * 1e9 / heapOps);
  std::printf("  QKRSolidHeap alloc      %8.1f ns/op  (%d allocations)\n",
              solidTime * 1e9 / solidCount, solidCount);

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
  return yazOk && zOk ? 0 : 1;
}
