// The heap framework: the alignment clamp, the kit's operator new forms,
// the host fallback, the child-size rule, roles, lookup, disposers, the
// error handler and the memory copy.
#include "Quarto/QKernel/QKRHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/os/memory.h"

namespace {

// Checks what the heap classes share by building expandable and solid heaps and comparing
// addresses, free sizes and destruction records. The tests lean on process-wide state: the root,
// system and current roles, the error handler and the record that disposers write to. Heaps nest,
// a null parent stands for the root once there is one, and a pointer is traced to its owner by
// searching down from the root. The order of calls therefore matters: what is allocated before the
// root exists behaves differently from the same call made after it.
class QKRHeapTest : public kit_test::KitTest {};

// Only magnitudes under 16 change, and zero counts as positive. -17 stays -17, so the clamp does
// not round to a power of two.
TEST(QKRHeapClamp, AlignmentsRiseToSixteenAndKeepTheirSign) {
  const struct {
    int in, out;
  } rows[] = {{0, 16}, {4, 16}, {16, 16}, {32, 32}, {-1, -16}, {-16, -16}, {-17, -17}, {-64, -64}};
  for (const auto& row : rows) EXPECT_EQ(QKRHeap::clampAlignment(row.in), row.out) << row.in;
}

TEST_F(QKRHeapTest, NewGivesAlignedClearedBlocksAndNegativeAlignmentTakesTheTail) {
  QKRExpHeap* root = kit().createRoot();
  // The first block is filled with 0xAB and given back so that, if the same place is handed out
  // again, a missing clear shows up as old bytes.
  void* dirty = operator new(64, 4);
  std::memset(dirty, 0xAB, 64);
  QKRHeap::freeFromAnyHeap(dirty);
  auto* p = static_cast<unsigned char*>(operator new(64, 4));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0) << i;
  void* tail = operator new(64, -4);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tail) % 16, 0u);
  // A negative alignment places the block flush with the heap's end: 64 bytes at a 16-aligned end
  // need no gap.
  EXPECT_EQ(static_cast<char*>(tail), root->getEndAddr() - 64);
  void* onHeap = operator new(32, root, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(onHeap) % 64, 0u);
  QKRHeap::freeFromAnyHeap(tail);
  QKRHeap::freeFromAnyHeap(p);
  QKRHeap::freeFromAnyHeap(onHeap);
  EXPECT_TRUE(root->check());
}

TEST_F(QKRHeapTest, BlocksFromBeforeTheRootHeapGoBackToTheHost) {
  void* host = QKRHeap::alloc(40, 32, nullptr);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(host) % 32, 0u);
  // Only alloc falls back to the host. allocFrom with a null heap gives null while no root exists,
  // so its callers must expect that.
  EXPECT_EQ(QKRHeap::allocFrom(40, 0, nullptr), nullptr);
  kit().createRoot();
  EXPECT_EQ(QKRHeap::findFromRoot(host), nullptr);
  QKRHeap::freeFromAnyHeap(host);  // the host free; ASan would catch a wrong one
  QKRHeap::freeFromAnyHeap(nullptr);
}

TEST_F(QKRHeapTest, BlocksAreFreedByTheInnermostHeap) {
  kit().createRoot();
  QKRExpHeap* system = QKRExpHeap::create(1 << 20, nullptr, false);
  QKRExpHeap* child = QKRExpHeap::create(64 << 10, system, false);
  ASSERT_NE(child, nullptr);
  // Read before the allocation, so that the later comparison proves the block went back in full.
  const std::uint32_t before = child->getTotalFreeSize();
  void* p = QKRHeap::alloc(100, 0, child);
  EXPECT_EQ(QKRHeap::findFromRoot(p), child);
  EXPECT_EQ(QKRHeap::findFromRoot(child), system);  // the object lies in its parent
  // A later sibling is found past the first child's range.
  QKRExpHeap* sibling = QKRExpHeap::create(16 << 10, system, false);
  ASSERT_NE(sibling, nullptr);
  EXPECT_EQ(QKRHeap::findFromRoot(QKRHeap::alloc(40, 0, sibling)), sibling);
  // Taken after both children were carved out. freeFromAnyHeap gets only a pointer, and p lies in
  // the child's range and in the system heap's as well, so an unchanged figure here shows that the
  // outer heap did not take the block.
  const std::uint32_t systemFree = system->getTotalFreeSize();
  QKRHeap::freeFromAnyHeap(p);
  EXPECT_EQ(child->getTotalFreeSize(), before);
  EXPECT_EQ(system->getTotalFreeSize(), systemFree);
}

TEST_F(QKRHeapTest, ChildHeapsDoubleWhenTheParentOffersFourTimesAsMuch) {
  const struct {
    std::uint32_t offered, requested, block;
  } rows[] = {
      {4u << 20, 1u << 20, 2u << 20},  // 4 MiB / 4 >= 1 MiB: doubled
      {3u << 20, 1u << 20, 1u << 20},  // 3 MiB / 4 < 1 MiB: kept
  };
  for (const auto& row : rows) {
    kit_test::KitHarness fresh;
    // The extra 32 bytes pay for the header of the parent's one free block, so exactly the offered
    // size is left for a child, as the next check confirms.
    QKRExpHeap* parent = fresh.exactExpHeap(row.offered + 32);
    ASSERT_EQ(parent->getFreeSizeAligned(16), row.offered);
    QKRExpHeap* exp = QKRExpHeap::create(row.requested, parent, false);
    ASSERT_NE(exp, nullptr);
    // The heap object lives inside its own block and costs 256 bytes here, 240 for a solid heap.
    // In the first row 1 MiB is asked for, 2 MiB is taken and 2097152 - 256 = 2096896 bytes are
    // usable.
    EXPECT_EQ(exp->getHeapSize(), row.block - 256);
    // The expandable child has to go before the solid one is made, or the parent would offer less
    // and the row would test another case.
    exp->destroy();
    QKRSolidHeap* solid = QKRSolidHeap::create(row.requested, parent, false);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getHeapSize(), row.block - 240);
  }
  // Without a parent to measure, the size comes back as asked. Doubling 0xFFFFFFFF would not fit
  // in 32 bits.
  EXPECT_EQ(QKRHeap::scaleHeapSize(0xFFFF'FFFF, nullptr), 0xFFFF'FFFFu);
  EXPECT_EQ(QKRHeap::scaleHeapSize(100, nullptr), 100u);
}

// A heap that could not be made leaves the next block cleared whole: the
// limit its creation set for the new heap's header is spent by the failed
// allocation, not by the caller's next one.
TEST_F(QKRHeapTest, AFailedHeapCreationLeavesTheNextBlockClearedWhole) {
  // Captureless lambdas convert to plain function pointers, which lets one loop drive both heap
  // kinds.
  const struct {
    const char* kind;
    bool (*create)(QKRHeap* parent);
  } rows[] = {
      {"expandable", [](QKRHeap* parent) { return QKRExpHeap::create(64u << 20, parent, false) != nullptr; }},
      {"solid", [](QKRHeap* parent) { return QKRSolidHeap::create(64u << 20, parent, false) != nullptr; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    kit_test::KitHarness fresh;
    QKRExpHeap* parent = fresh.exactExpHeap(1u << 20);
    // This block marks the place the last allocation should get again. Filled with 0xAB and freed,
    // it leaves bytes that only a full clear removes.
    void* dirty = QKRHeap::allocFrom(1024, 0, parent);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, 1024);
    QKRHeap::free(dirty, parent);
    ASSERT_FALSE(row.create(parent)) << "64 MiB does not fit in 1 MiB";
    auto* block = static_cast<unsigned char*>(QKRHeap::allocFrom(1024, 0, parent));
    ASSERT_EQ(block, dirty) << "the same place again, so its old bytes would show";
    int dirtyBytes = 0;
    // The comparison adds 0 or 1 per byte, so a failure tells how many bytes stayed dirty instead
    // of stopping at the first.
    for (int i = 0; i < 1024; ++i) dirtyBytes += block[i] != 0;
    EXPECT_EQ(dirtyBytes, 0);
  }
}

TEST_F(QKRHeapTest, RolesFollowConstructionAndDestruction) {
  QKRExpHeap* root = kit().createRoot();
  EXPECT_EQ(QKRHeap::getRootHeap(), root);
  EXPECT_EQ(QKRHeap::getSystemHeap(), root);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), root);
  // The first child made under the root takes over both the system and the current role. The
  // second child below changes neither.
  QKRExpHeap* system = QKRExpHeap::create(1 << 20, nullptr, false);
  EXPECT_EQ(QKRHeap::getSystemHeap(), system);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), system);
  QKRExpHeap* second = QKRExpHeap::create(1 << 20, nullptr, false);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), system);
  EXPECT_EQ(second->getParent(), root);
  // makeCurrent returns the heap it replaces, so a caller can put it back afterwards.
  EXPECT_EQ(QKRHeap::makeCurrent(second), system);
  second->destroy();  // the current role passes to the root's first child
  EXPECT_EQ(QKRHeap::getCurrentHeap(), system);
  // With no child left both roles fall back to the root, so neither is left naming a destroyed
  // heap.
  system->destroy();
  EXPECT_EQ(QKRHeap::getCurrentHeap(), root);
  EXPECT_EQ(QKRHeap::getSystemHeap(), root);
  EXPECT_EQ(root->getChildren().getNumLinks(), 0u);
  EXPECT_TRUE(root->check());
}

// Points at a vector local to the running test, so each test that sets it must reset it to null
// before returning. Null means that destructions are not recorded.
std::vector<std::string>* gDestroyed = nullptr;

// A disposer that writes its name down when it is destroyed, which makes the order of destruction
// visible to the tests.
class Named : public QKRDisposer {
 public:
  explicit Named(std::string name) : mName(std::move(name)) {}
  // The null check is needed for gStaticNamed, which is destroyed at process exit, when no test's
  // vector is left.
  ~Named() override {
    if (gDestroyed != nullptr) gDestroyed->push_back(mName);
  }
  std::string mName;
};

// Built during static initialization, before any test makes a heap, so it belongs to no heap and
// no heap's emptying destroys it.
Named gStaticNamed("static");

TEST_F(QKRHeapTest, DisposersRunWhenTheirHeapIsEmptied) {
  std::vector<std::string> destroyed;
  gDestroyed = &destroyed;
  kit().createRoot();
  QKRExpHeap* heap = QKRExpHeap::create(64 << 10, nullptr, false);
  EXPECT_EQ(gStaticNamed.getDisposerHeap(), nullptr);
  auto* a = new (heap, 0) Named("a");
  auto* b = new (heap, 0) Named("b");
  auto* c = new (heap, 0) Named("c");
  EXPECT_EQ(a->getDisposerHeap(), heap);
  EXPECT_EQ(heap->getDisposers().getNumLinks(), 3u);
  // Only b lies in the range; a and c stay.
  heap->disposeBlock(b, sizeof(Named));
  EXPECT_EQ(destroyed, (std::vector<std::string>{"b"}));
  // The range ends one byte past the start of c, which is enough to include it: an object counts
  // by its address, not by its whole extent. b is already off the list and is not destroyed twice.
  heap->disposeRange(a, reinterpret_cast<char*>(c) + 1);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "a", "c"}));
  // The pointer is dropped on purpose: freeAll has to find the object through the heap's disposer
  // list.
  new (heap, 0) Named("d");
  heap->freeAll();
  EXPECT_EQ(destroyed.back(), "d");
  EXPECT_EQ(heap->getDisposers().getNumLinks(), 0u);
  // A child heap is a disposer of its parent: emptying the parent ends it.
  QKRExpHeap* inner = QKRExpHeap::create(4096, heap, false);
  // Two levels are at work: emptying the outer heap destroys the inner heap, and that in turn runs
  // the inner heap's own disposers.
  new (inner, 0) Named("inner");
  heap->freeAll();
  EXPECT_EQ(destroyed.back(), "inner");
  EXPECT_EQ(heap->getChildren().getNumLinks(), 0u);
  gDestroyed = nullptr;
}

TEST_F(QKRHeapTest, PlainNewOfKitObjectsUsesTheCurrentHeapAndTheHostBeforeIt) {
  std::vector<std::string> destroyed;
  gDestroyed = &destroyed;
  // Before the root heap: a zero-filled host block, freed by the host later.
  Named* early = new Named("early");
  ASSERT_NE(early, nullptr);
  QKRExpHeap* root = kit().createRoot();
  QKRExpHeap* heap = QKRExpHeap::create(64 << 10, nullptr, false);
  ASSERT_EQ(QKRHeap::getCurrentHeap(), heap);
  EXPECT_EQ(QKRHeap::findFromRoot(early), nullptr);
  // The delete comes after a root exists, so the owner has to be worked out from the address: no
  // heap claims it and the host takes it back.
  delete early;
  EXPECT_EQ(destroyed, (std::vector<std::string>{"early"}));

  const std::uint32_t before = heap->getTotalFreeSize();
  Named* object = new Named("kit");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(QKRHeap::findFromRoot(object), heap);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % 16, 0u);
  EXPECT_EQ(object->getDisposerHeap(), heap);
  EXPECT_LT(heap->getTotalFreeSize(), before);
  // The negative alignment takes the block from the tail of the current heap, hence an address
  // above the earlier head block.
  Named* tail = new (-4) Named("tail");
  EXPECT_GT(reinterpret_cast<char*>(tail), reinterpret_cast<char*>(object));
  Named* onRoot = new (root, 0) Named("root");
  EXPECT_EQ(QKRHeap::findFromRoot(onRoot), root);
  // The objects go back in another order than they were made, and onRoot belongs to a different
  // heap. The free size matches again only if each delete finds the right owner and neighbouring
  // free blocks are joined.
  delete tail;
  delete onRoot;
  delete object;
  EXPECT_EQ(heap->getTotalFreeSize(), before);
  EXPECT_EQ(destroyed.back(), "kit");

  // Out of memory: null, and no constructor runs.
  struct Big : QKRDisposer {
    char bytes[1 << 20];
  };
  // 1 MiB exceeds the 64 KiB heap even if its size was doubled. A new-expression skips the
  // constructor on null only when its operator new is declared non-throwing, so that declaration
  // must stay.
  EXPECT_EQ(new Big, nullptr);
  // The process's own allocations stay off the kit's heaps.
  auto* host = new std::string(100, 'x');
  EXPECT_EQ(QKRHeap::findFromRoot(host), nullptr);
  delete host;
  EXPECT_TRUE(heap->check());
  gDestroyed = nullptr;
}

TEST_F(QKRHeapTest, TypeCodesAndTheDefaultHandler) {
  kit().createRoot();
  QKRExpHeap* exp = QKRExpHeap::create(4096, nullptr, false);
  QKRSolidHeap* solid = QKRSolidHeap::create(4096, nullptr, true);
  EXPECT_EQ(exp->getHeapType(), 0x45585048u);
  EXPECT_EQ(solid->getHeapType(), 0x534C4944u);
  EXPECT_EQ(QKRHeap::sErrorHandler, &QKRHeap::defaultErrorHandler);  // installed by the flag
  // The third argument of create was true for this heap, so the failed allocation reaches the
  // handler instead of only returning null. The death test runs it in a child process, because the
  // handler ends the process.
  EXPECT_DEATH(solid->allocBlock(1 << 20, 16), "OSPanic: src/Quarto/QKernel/QKRHeap:791: abort");
}

TEST(QKRHeapCopy, CopiesWholeWordsForward) {
  unsigned char src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  unsigned char dst[12] = {};
  // The byte count is rounded up to whole 4-byte words: 5 bytes copy 8, so dst[7] is written and
  // dst[8] is not. Buffers need room for the rounded size.
  QKRHeap::copyMemory(dst, src, 5);  // two words
  EXPECT_EQ(dst[7], 8);
  EXPECT_EQ(dst[8], 0);
  // Overlapping upwards: each word is read after the one before was written.
  unsigned char ring[12] = {1, 2, 3, 4};
  // The first step writes 1 2 3 4 to bytes 4 to 7, and the second reads those same bytes and
  // writes them to 8 to 11. A copy that allowed for overlap would leave zeros there.
  QKRHeap::copyMemory(ring + 4, ring, 8);
  EXPECT_EQ(ring[8], 1);
  EXPECT_EQ(ring[11], 4);
}

TEST_F(QKRHeapTest, AnEmptyArenaGivesNoRootHeap) {
  // Raising nothing but the low bound's equal leaves an arena of zero bytes. initArena must then
  // fail and leave its outputs as they were.
  vesper::os::set_arena_hi(vesper::os::get_arena_lo());
  char* start = nullptr;
  std::uint32_t size = 0;
  EXPECT_FALSE(QKRHeap::initArena(&start, &size, 2));
  EXPECT_EQ(start, nullptr);
  EXPECT_EQ(QKRExpHeap::createRoot(2, false), nullptr);
}

TEST_F(QKRHeapTest, TheArenaIsTakenWholeAndRoundedToThirtyTwoBytes) {
  QKRExpHeap* root = kit().createRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(root) % 32, 0u);
  EXPECT_EQ(root->getEndAddr(), kit().arenaStart() + kit().arenaSize());
  // Equal bounds mean that nothing of the arena is left, the same state the empty-arena test sets
  // up by hand.
  EXPECT_EQ(vesper::os::get_arena_lo(), vesper::os::get_arena_hi());
}

}  // namespace
