// With kit-heap poisoning (a sanitizer build with QUISTAL_KIT_HEAP_POISON)
// the kit heaps poison what they take back: a free block's data and the
// tail of every block header, while header fields stay readable. Elsewhere
// there is nothing to see and the tests skip.
#include <gtest/gtest.h>

#include <cstdint>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/harness/KitHarness.h"

#if defined(QUISTAL_KIT_HEAP_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace {

#if defined(QUISTAL_KIT_HEAP_POISON)

bool poisoned(const void* p) { return __asan_address_is_poisoned(p) != 0; }

char* bytes(void* p) { return static_cast<char*>(p); }

// A block of the expandable heap whose header sits on an 8-byte boundary
// and whose size is a multiple of 8: its header fields are readable, the
// header's tail never is, its data is as given (first and last byte).
void expectBlock(void* data, std::uint32_t size, bool free) {
  char* d = bytes(data);
  EXPECT_FALSE(poisoned(d - 32)) << "magic";
  EXPECT_FALSE(poisoned(d - 9)) << "last byte of the next link";
  EXPECT_TRUE(poisoned(d - 8)) << "header tail";
  EXPECT_TRUE(poisoned(d - 1)) << "header tail";
  EXPECT_EQ(poisoned(d), free) << "first data byte";
  EXPECT_EQ(poisoned(d + size - 1), free) << "last data byte";
}

class QKRHeapPoisonTest : public kit_test::KitTest {};

TEST_F(QKRHeapPoisonTest, TheExpandableHeapPoisonsFreedDataAndKeepsHeadersReadable) {
  QKRExpHeap* heap = kit().exactExpHeap(8192);
  // 16-aligned data of multiples of 8 keep every header 8-aligned.
  void* a = heap->allocBlock(96, 16);
  void* b = heap->allocBlock(96, 16);
  void* c = heap->allocBlock(96, 16);
  ASSERT_EQ(bytes(b), bytes(a) + 128);
  ASSERT_EQ(bytes(c), bytes(b) + 128);
  for (void* p : {a, b, c}) expectBlock(p, 96, false);
  // The rest split off after the last block: its header readable, data not.
  expectBlock(bytes(c) + 128, 64, true);

  heap->freeBlock(b);
  expectBlock(b, 96, true);
  expectBlock(a, 96, false);
  expectBlock(c, 96, false);

  // Taken again, the block is readable again; so is a tail block.
  void* again = heap->allocBlock(96, 16);
  ASSERT_EQ(again, b);
  expectBlock(again, 96, false);
  void* tail = heap->allocBlock(96, -16);
  expectBlock(tail, 96, false);
  heap->freeBlock(tail);
  expectBlock(tail, 96, true);

  // Shrinking frees the rest past a new header, growing takes it back.
  void* big = heap->allocBlock(512, 16);
  ASSERT_EQ(heap->resize(big, 128), 128);
  expectBlock(big, 128, false);
  expectBlock(bytes(big) + 160, 64, true);
  ASSERT_EQ(heap->resize(big, 448), 448);
  expectBlock(big, 448, false);
  expectBlock(bytes(big) + 480, 64, true);

  // Emptying the heap poisons every block but leaves the first header.
  heap->freeAll();
  expectBlock(a, 96, true);
  EXPECT_TRUE(poisoned(big));
  EXPECT_TRUE(poisoned(c));
  // The heap's lists stay walkable by instrumented code.
  EXPECT_EQ(heap->getFreeListHead()->mNext, nullptr);
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRHeapPoisonTest, AFreedAlignedBlockPoisonsItsPaddingUnderTheHeaderItMovesDown) {
  QKRExpHeap* heap = kit().exactExpHeap(8192);
  void* first = heap->allocBlock(40, 16);
  // 64-aligned: the header moves forward over a padding of under 32 bytes.
  void* aligned = heap->allocBlock(64, 64);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
  const std::uint32_t pad = reinterpret_cast<QKRExpHeap::CMemBlock*>(bytes(aligned) - 32)->getPadding();
  ASSERT_GT(pad, 0u);
  ASSERT_LT(pad, 32u);
  expectBlock(aligned, 64, false);
  heap->freeBlock(aligned);
  // The free block's header now starts where the padding did.
  char* header = bytes(aligned) - 32 - pad;
  EXPECT_FALSE(poisoned(header));
  EXPECT_TRUE(poisoned(bytes(aligned) - 1));
  EXPECT_TRUE(poisoned(aligned));
  EXPECT_FALSE(poisoned(first));
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRHeapPoisonTest, ADestroyedChildHeapAndEmptiedSolidHeapsArePoisoned) {
  QKRExpHeap* parent = kit().exactExpHeap(1u << 16);
  QKRExpHeap* child = QKRExpHeap::create(4096, parent, false);
  ASSERT_NE(child, nullptr);
  void* kept = child->allocBlock(64, 16);
  EXPECT_FALSE(poisoned(child));
  EXPECT_FALSE(poisoned(kept));
  child->destroy();
  EXPECT_TRUE(poisoned(child));
  EXPECT_TRUE(poisoned(kept));

  QKRSolidHeap* solid = QKRSolidHeap::create(4096, parent, false);
  ASSERT_NE(solid, nullptr);
  EXPECT_FALSE(poisoned(solid));
  EXPECT_TRUE(poisoned(solid->getStartAddr()));
  char* head = bytes(solid->allocBlock(64, 16));
  char* tail = bytes(solid->allocBlock(64, -16));
  for (char* p : {head, tail}) {
    EXPECT_FALSE(poisoned(p));
    EXPECT_FALSE(poisoned(p + 63));
  }
  EXPECT_TRUE(poisoned(head + 64));
  EXPECT_TRUE(poisoned(tail - 1));
  solid->freeTail();
  EXPECT_TRUE(poisoned(tail));
  EXPECT_FALSE(poisoned(head));
  solid->freeAll();
  EXPECT_TRUE(poisoned(head));
  solid->destroy();
  EXPECT_TRUE(poisoned(solid));
}

TEST_F(QKRHeapPoisonTest, ReadingAFreedKitBlockIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QKRExpHeap* heap = kit().exactExpHeap(4096);
  auto* value = static_cast<volatile int*>(heap->allocBlock(16, 16));
  *value = 7;
  heap->freeBlock(const_cast<int*>(value));
  EXPECT_DEATH({ [[maybe_unused]] const int read = *value; }, "use-after-poison");
}

#else

TEST(QKRHeapPoisonTest, OnlyUnderAddressSanitizer) { GTEST_SKIP() << "no kit-heap poisoning"; }

#endif

}  // namespace
