// The expandable heap's free-block index against the plain walk of the free
// list: one random sequence of operations runs twice over the same heap
// memory, once through each, and every result and every list state agrees.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using Block = QKRExpHeap::CMemBlock;

// What the dump lists, with addresses as offsets from the heap's start:
// every used and free block's address, size, group, padding and links.
std::string listState(QKRExpHeap* heap) {
  const auto base = reinterpret_cast<std::intptr_t>(heap->getStartAddr());
  const auto off = [&](const void* p) {
    return p == nullptr ? std::string("-") : std::to_string(reinterpret_cast<std::intptr_t>(p) - base);
  };
  std::string out = "used";
  for (Block* b = heap->getUsedListHead(); b != nullptr; b = b->mNext) {
    out += " " + off(b) + ":" + std::to_string(b->mSize) + "/" + std::to_string(b->mGroupId) + "/" +
           std::to_string(b->mFlags) + "(" + off(b->mPrev) + "," + off(b->mNext) + ")";
  }
  out += "\nfree";
  for (Block* b = heap->getFreeListHead(); b != nullptr; b = b->mNext) {
    out += " " + off(b) + ":" + std::to_string(b->mSize) + "(" + off(b->mPrev) + "," +
           off(b->mNext) + ")";
  }
  return out;
}

struct Trace {
  std::vector<std::int64_t> results;  // offsets chosen, sizes answered
  std::vector<std::string> states;    // list states at checkpoints
};

// The shape of a sequence: how many blocks it keeps live and the sizes it
// mostly asks for.
struct Pattern {
  const char* name;
  std::size_t live;
  std::uint32_t maxSize;
  std::uint32_t seed;
};

// 100,000 operations around `live` live blocks: head allocations with and
// without alignment, tail allocations, frees, growing and shrinking
// resizes, group and tail frees, and the largest-block queries.
Trace runSequence(QKRExpHeap* heap, bool walk, const Pattern& pattern) {
  heap->freeAll();
  heap->useFreeListWalk(walk);
  const auto base = reinterpret_cast<std::intptr_t>(heap->getStartAddr());
  const auto off = [&](const void* p) {
    return p == nullptr ? std::int64_t{-1} : reinterpret_cast<std::intptr_t>(p) - base;
  };
  Trace trace;
  std::mt19937 rng(pattern.seed);
  std::vector<void*> live;
  const int alignments[] = {0, 4, 8, 16, 16, 32, 64, 256, -4, -8, -16, -32, -128};
  for (int op = 0; op < 100'000; ++op) {
    const std::uint32_t pick = rng() % 100;
    const bool grow = live.size() < pattern.live;
    if (pick < (grow ? 60u : 40u) || live.empty()) {
      const std::uint32_t size = rng() % 4 == 0 ? rng() % 64 : 16 + rng() % (pattern.maxSize - 15);
      const int alignment = alignments[rng() % std::size(alignments)];
      heap->changeGroupId(static_cast<std::uint8_t>(rng() % 4));
      // Small alignments reach the unaligned paths, which allocBlock's
      // clamp to 16 never does.
      void* p = rng() % 2 == 0 ? heap->allocImpl(size, alignment) : heap->allocBlock(size, alignment);
      trace.results.push_back(off(p));
      if (p != nullptr) live.push_back(p);
    } else if (pick < 90) {
      const std::size_t i = rng() % live.size();
      heap->freeBlock(live[i]);
      live[i] = live.back();
      live.pop_back();
    } else if (pick < 97) {
      void* p = live[rng() % live.size()];
      trace.results.push_back(heap->resize(p, rng() % (pattern.maxSize + pattern.maxSize / 4)));
    } else if (pick < 98) {
      trace.results.push_back(heap->getFreeSize());
      trace.results.push_back(off(heap->getMaxFreeBlock()));
    } else if (pick < 99) {
      if (rng() % 8 == 0) heap->freeTail();
      std::erase_if(live, [&](void* p) { return heap->getSize(p) == -1; });
    } else {
      if (rng() % 8 == 0) heap->freeGroup(static_cast<std::uint8_t>(rng() % 4));
      std::erase_if(live, [&](void* p) { return heap->getSize(p) == -1; });
    }
    if (op % 2500 == 0) trace.states.push_back(listState(heap));
  }
  trace.states.push_back(listState(heap));
  EXPECT_TRUE(heap->check());
  return trace;
}

// Blocks of up to 4 KiB around 2,000 live ones, and many small blocks, whose
// size classes fill up with blocks of one size at every place in a 16-byte
// line and keep entries of blocks merged away.
TEST(QKRExpHeapIndexTest, IndexChoosesTheBlocksTheListWalkChooses) {
  const Pattern patterns[] = {{"blocks of up to 4 KiB", 2000, 4096, 3604},
                              {"small blocks", 6000, 512, 3605}};
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    kit_test::KitHarness kit;
    kit.captureReports();
    QKRExpHeap* heap = kit.exactExpHeap(8u << 20);
    ASSERT_NE(heap, nullptr);
    const Trace walked = runSequence(heap, true, pattern);
    const Trace indexed = runSequence(heap, false, pattern);
    ASSERT_EQ(walked.results.size(), indexed.results.size());
    for (std::size_t i = 0; i < walked.results.size(); ++i) {
      ASSERT_EQ(walked.results[i], indexed.results[i]) << "result " << i;
    }
    ASSERT_EQ(walked.states.size(), indexed.states.size());
    for (std::size_t i = 0; i < walked.states.size(); ++i) {
      ASSERT_EQ(walked.states[i], indexed.states[i]) << "checkpoint " << i;
    }
    EXPECT_EQ(kit.reports(), "");
  }
}

}  // namespace
