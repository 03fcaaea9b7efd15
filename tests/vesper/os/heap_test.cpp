// The console heap allocator over a small host buffer.
#include "vesper/os/heap.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vesper/log.h"

namespace vesper::os {
namespace {

// The buffer: a table for two heaps at its start, then a 4032-byte region.
//
//   buf        buf+64                                   buf+4096
//   | table .. | region .................................|
class HeapTest : public testing::Test {
 protected:
  // The allocator's own table comes first in the buffer: two entries of 24 bytes take 48, and
  // rounding up to 32 puts the region at 64. The offsets in the fixture's tests rest on that
  // result.
  void SetUp() override {
    ASSERT_EQ(heap_.init(buf_, buf_ + sizeof buf_, 2), buf_ + 64);
  }
  // Address `offset` bytes into the region.
  std::uint8_t* at(std::ptrdiff_t offset) { return buf_ + 64 + offset; }
  std::int32_t create(std::ptrdiff_t from, std::ptrdiff_t to) { return heap_.create(at(from), at(to)); }

  // Block addresses are rounded to 32 bytes, so the buffer's alignment keeps offsets equal from
  // run to run.
  alignas(64) std::uint8_t buf_[4096] = {};
  HeapAllocator heap_;
};

TEST(HeapAllocatorInit, RefusesRangesWithoutRoomForTableAndOneBlock) {
  alignas(64) static std::uint8_t buf[1024];
  HeapAllocator heap;
  struct Row {
    const char* why;
    std::uint8_t* start;
    std::uint8_t* end;
    std::int32_t count;
    std::uint8_t* result;
  };
  // Starts round up and ends round down. For the smallest region, one 24-byte entry rounds to 32,
  // leaving 96 - 32 = 64 bytes, just enough for a block. With the end at 88, it rounds down to 64
  // and leaves 32, so init refuses.
  const Row rows[] = {
      {"no heaps", buf, buf + 1024, 0, nullptr},
      {"negative count", buf, buf + 1024, -1, nullptr},
      {"null start", nullptr, buf + 1024, 1, nullptr},
      {"empty range", buf + 512, buf + 512, 1, nullptr},
      {"reversed range", buf + 512, buf, 1, nullptr},
      {"table does not fit", buf, buf + 2 * 24 + 63, 2, nullptr},
      {"region under 64 bytes after rounding", buf, buf + 24 + 64, 1, nullptr},
      {"smallest region", buf, buf + 96, 1, buf + 32},
      {"unaligned start: table on 8 bytes, region on 32", buf + 1, buf + 1024, 2, buf + 64},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(heap.init(row.start, row.end, row.count), row.result) << row.why;
    // Only a set-up allocator takes a heap.
    EXPECT_EQ(heap.create(row.result != nullptr ? row.result : buf, row.end) >= 0, row.result != nullptr)
        << row.why;
  }
}

TEST_F(HeapTest, AllocationTakesFirstFitAndTheWholeBlockWhenTheRestIsSmall) {
  const std::int32_t h = create(0, 256);
  ASSERT_EQ(h, 0);
  // check() returns the bytes of the free blocks less a 32-byte header for each, so a single free
  // block of 256 counts as 224. It gives -1 for a broken or missing heap.
  EXPECT_EQ(heap_.check(h), 256 - 32);

  void* one = heap_.alloc(h, 1);  // 32 header + 32 payload
  EXPECT_EQ(one, at(32));
  EXPECT_EQ(heap_.referent_size(one), 32u);
  EXPECT_EQ(heap_.check(h), 192 - 32);

  // 100 + 32 rounds up to 160. Splitting would leave 32 bytes, below the 64-byte minimum, so the
  // block keeps all 192 and its payload grows to 160.
  void* rest = heap_.alloc(h, 100);  // needs 160 of 192; 32 left is no block
  EXPECT_EQ(rest, at(64 + 32));
  EXPECT_EQ(heap_.referent_size(rest), 160u);
  EXPECT_EQ(heap_.check(h), 0);
  EXPECT_EQ(heap_.alloc(h, 1), nullptr);

  EXPECT_EQ(heap_.alloc(h, 0), nullptr);
  // In 32 bits, adding the header to this size would give 31, which would look like a small
  // request that fits.
  EXPECT_EQ(heap_.alloc(h, 0xFFFFFFFF), nullptr) << "size + header must not wrap";
  EXPECT_EQ(heap_.alloc(1, 1), nullptr) << "free slot";
  EXPECT_EQ(heap_.alloc(-1, 1), nullptr);
  EXPECT_EQ(heap_.referent_size(at(16)), 0u);
  EXPECT_EQ(heap_.referent_size(nullptr), 0u);
}

TEST_F(HeapTest, FreeingNeighboursInAnyOrderLeavesOneFreeBlock) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
    // Setting up again forgets the previous round's heap, so create() starts from an empty table.
    ASSERT_EQ(heap_.init(buf_, buf_ + sizeof buf_, 2), buf_ + 64);
    const std::int32_t h = create(0, 1024);
    // Braced initializers run left to right, so the three 64-byte blocks lie side by side in index
    // order, with the free tail after the last.
    void* blocks[3] = {heap_.alloc(h, 32), heap_.alloc(h, 32), heap_.alloc(h, 32)};
    EXPECT_EQ(heap_.check(h), 1024 - 3 * 64 - 32);
    heap_.free(h, blocks[order[0]]);
    heap_.free(h, blocks[order[1]]);
    // The total here depends on the order. Freeing 0 then 1 leaves two free blocks, 1024 - 64 - 64
    // = 896, while 2 then 1 joins the tail and gives 960 - 32 = 928.
    EXPECT_GE(heap_.check(h), 0);
    heap_.free(h, blocks[order[2]]);
    EXPECT_EQ(heap_.check(h), 1024 - 32) << "one free block";
    // This request needs all 1024 bytes with its header, so it fails if the free blocks touch
    // without having been merged.
    EXPECT_EQ(heap_.alloc(h, 1024 - 32), at(32)) << "the whole heap in one block";
  }
}

TEST_F(HeapTest, FreeIgnoresPointersItDidNotHandOut) {
  const std::int32_t a = create(0, 512);
  const std::int32_t b = create(512, 1024);
  auto* block = static_cast<std::uint8_t*>(heap_.alloc(a, 96));
  void* other = heap_.alloc(b, 32);
  const std::int32_t before = heap_.check(a);
  // Several of these pointers are multiples of 32, so alignment alone cannot reject them; free()
  // has to find the block among those allocated in the heap it was given.
  const std::pair<const char*, void*> rows[] = {
      {"null", nullptr},
      {"unaligned", block + 4},
      {"inside the payload", block + 64},
      {"another heap's block", other},
      {"before the region", buf_},
      {"region start (no header before it)", at(0)},
      {"past the region", buf_ + sizeof buf_},
  };
  for (const auto& [why, pointer] : rows) {
    heap_.free(a, pointer);
    EXPECT_EQ(heap_.check(a), before) << why;
    EXPECT_EQ(heap_.referent_size(block), 96u) << why;
  }
  heap_.free(a, block);
  EXPECT_EQ(heap_.check(a), 512 - 32);
  heap_.free(a, block);  // twice: ignored
  EXPECT_EQ(heap_.check(a), 512 - 32);
  // A freed block no longer counts as allocated, so its size reads as 0, as for an unknown
  // pointer.
  EXPECT_EQ(heap_.referent_size(block), 0u);
  EXPECT_EQ(heap_.referent_size(other), 32u);
}

TEST_F(HeapTest, CreateAndAddRefuseRangesThatWouldOverlapOrDoNotFit) {
  const std::int32_t h = create(0, 256);
  ASSERT_EQ(h, 0);
  EXPECT_EQ(heap_.create(buf_, at(512)), -1) << "starts before the region";
  EXPECT_EQ(create(3904, 4096), -1) << "ends past the region";
  // 513 rounds up to 544 and 600 down to 576, which leaves 32 bytes.
  EXPECT_EQ(create(513, 600), -1) << "under 64 bytes once rounded inwards";
  EXPECT_EQ(create(128, 512), -1) << "overlaps heap 0";
  EXPECT_EQ(heap_.add(h, at(200), at(400)), 0) << "overlaps its own block";

  // 200 + 32 rounds up to 256, so this block fills the heap and no free block remains.
  void* taken = heap_.alloc(h, 200);
  EXPECT_EQ(heap_.add(h, at(32), at(128)), 0) << "overlaps an allocated block";
  EXPECT_EQ(heap_.add(1, at(512), at(1024)), 0) << "free slot";
  EXPECT_EQ(heap_.check(h), 0);

  // Touching the heap's end: the new range merges with the free tail.
  EXPECT_EQ(heap_.add(h, at(250), at(512)), 256) << "start rounded up to 256";
  // The added 256 bytes are a free block of their own while the first 256 are allocated: 256 - 32
  // = 224. Freeing that block joins the two, and one header is counted instead of two.
  EXPECT_EQ(heap_.check(h), 256 + 256 - 256 - 32);
  heap_.free(h, taken);
  EXPECT_EQ(heap_.check(h), 512 - 32);

  // A heap may start exactly where another ends, since the end of a range is exclusive. This takes
  // the table's second and last slot.
  EXPECT_EQ(create(512, 1024), 1);
  EXPECT_EQ(create(1024, 2048), -1) << "no free slot";
}

TEST_F(HeapTest, DestroyForgetsTheHeapAndClearsTheCurrentOne) {
  const std::int32_t h = create(0, 512);
  EXPECT_EQ(heap_.set_current(5), -1) << "invalid: unchanged";
  EXPECT_EQ(heap_.set_current(1), -1) << "free slot: unchanged";
  // set_current() returns the heap that was current before the call, so the new choice shows up in
  // the next call's result.
  EXPECT_EQ(heap_.set_current(h), -1);
  EXPECT_EQ(heap_.set_current(h), h);
  heap_.alloc(h, 64);
  // The heap still holds an allocated block; destroy() does not require it to be empty.
  heap_.destroy(h);
  EXPECT_EQ(heap_.current(), -1);
  EXPECT_EQ(heap_.check(h), -1);
  EXPECT_EQ(create(0, 512), h) << "its memory and slot are free again";
  EXPECT_EQ(heap_.set_current(-1), -1);
}

struct FixedCase {
  const char* why;
  std::ptrdiff_t from, to;  // region offsets of the range asked for
  std::int64_t result;      // region offset returned, -1: refused
  std::int32_t free_after;  // check() of the heap over [0, 1024)
};

class HeapFixed : public HeapTest, public testing::WithParamInterface<FixedCase> {};

TEST_P(HeapFixed, CutsTheRangeOutOfFreeBlocks) {
  const FixedCase& c = GetParam();
  const std::int32_t h = create(0, 1024);
  void* result = heap_.alloc_fixed(at(c.from), at(c.to));
  EXPECT_EQ(result, c.result < 0 ? nullptr : at(c.result));
  EXPECT_EQ(heap_.check(h), c.free_after);
  // What is left stays usable up to its last byte.
  if (c.free_after >= 0) {
    // Small requests use up the leftovers completely. From 992 bytes, fourteen blocks of 64 leave
    // 96, and the fifteenth takes all 96 because the remaining 32 could not form a block.
    while (heap_.alloc(h, 1) != nullptr) {
    }
    EXPECT_EQ(heap_.check(h), 0);
  }
}

// Cutting 256 bytes from the middle leaves 768 in two free blocks, so two headers come off: 704. A
// range in no heap is still granted if it lies inside the region, and leaves the heap unchanged.
INSTANTIATE_TEST_SUITE_P(
    Ranges, HeapFixed,
    testing::Values(
        FixedCase{"middle: head and tail stay", 256, 512, 256, 256 - 32 + 512 - 32},
        FixedCase{"start: tail stays", 0, 256, 0, 768 - 32},
        FixedCase{"end: head stays", 992, 1024, 992, 992 - 32},
        FixedCase{"32-byte head is dropped", 32, 512, 32, 512 - 32},
        FixedCase{"rounded outwards", 10, 100, 0, 896 - 32},
        FixedCase{"whole heap", 0, 1024, 0, 0},
        FixedCase{"outside the heap's blocks", 2048, 2112, 2048, 1024 - 32},
        FixedCase{"empty", 256, 256, -1, 1024 - 32},
        FixedCase{"past the region", 3968, 4096, -1, 1024 - 32},
        FixedCase{"before the region", -64, 64, -1, 1024 - 32}),
    [](const testing::TestParamInfo<FixedCase>& info) { return "Row" + std::to_string(info.index); });

TEST_F(HeapTest, AllocFixedSpansHeapsAndRefusesWhileBlocksAreAllocated) {
  const std::int32_t a = create(0, 512);
  const std::int32_t b = create(512, 1024);
  void* block = heap_.alloc(b, 1);
  EXPECT_EQ(heap_.alloc_fixed(at(256), at(768)), nullptr);
  heap_.free(b, block);
  // One range may cut through neighbouring heaps: here it takes the last 256 bytes of the first
  // and the first 256 of the second.
  EXPECT_EQ(heap_.alloc_fixed(at(256), at(768)), at(256));
  EXPECT_EQ(heap_.check(a), 256 - 32);
  EXPECT_EQ(heap_.check(b), 256 - 32);
  HeapAllocator empty;
  EXPECT_EQ(empty.alloc_fixed(at(0), at(64)), nullptr) << "no table";
}

// Offsets inside a block header: prev, next, size, owner.
constexpr std::ptrdiff_t kNext = 8;
// These offsets assume 8-byte pointers, with two links ahead of a 32-bit size. They must change
// together with the allocator's block header.
constexpr std::ptrdiff_t kSize = 16;

TEST_F(HeapTest, CheckFindsBrokenBlocksWithoutLoopingForever) {
  const std::int32_t h = create(0, 1024);
  auto* block = static_cast<std::uint8_t*>(heap_.alloc(h, 32));
  ASSERT_EQ(heap_.check(h), 1024 - 64 - 32);
  std::uint8_t* free_cell = at(64);

  // The size is put back after the check, so the second reading shows that check() only reports
  // damage and leaves the heap as it was.
  const std::int32_t size = *reinterpret_cast<std::int32_t*>(block - 32 + kSize);
  *reinterpret_cast<std::int32_t*>(block - 32 + kSize) = 48;  // not a multiple of 32
  EXPECT_EQ(heap_.check(h), -1);
  *reinterpret_cast<std::int32_t*>(block - 32 + kSize) = size;
  EXPECT_EQ(heap_.check(h), 1024 - 64 - 32);

  // Following this link would never reach a null end, so check() has to detect the cycle or bound
  // its walk.
  std::uint8_t* next = free_cell;  // a free block linked to itself
  std::memcpy(free_cell + kNext, &next, sizeof next);
  EXPECT_EQ(heap_.check(h), -1);
  next = buf_ + 8;  // a link out of the region
  std::memcpy(free_cell + kNext, &next, sizeof next);
  EXPECT_EQ(heap_.check(h), -1);
}

// The log callback is a plain function and cannot carry the fixture, so it reaches the running
// test's lines through this pointer. It is null outside a HeapDump test.
std::vector<std::string>* g_lines;

void capture(std::int32_t, const char* module, const char* message, std::uint32_t) {
  if (std::string(module) == "vesper::os::alloc") g_lines->push_back(message);
}

class HeapDump : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    // The pointer is set before the callback is installed, because capture() uses it without a
    // null check.
    g_lines = &lines_;
    level_ = log_level();
    set_log_level(kVesperLogDebug);
    set_log_callback(capture);
  }
  void TearDown() override {
    // The callback goes first, for the same reason: a message logged after the pointer was cleared
    // would be written through null.
    set_log_callback(nullptr);
    set_log_level(level_);
    g_lines = nullptr;
  }
  std::vector<std::string> lines_;
  std::int32_t level_ = 0;
};

// `size` counts the header too, so `end` is the address of the next block.
std::string block_line(const void* block, int size, const void* prev, const void* next) {
  return fmt::format("{}\t{}\t{}\t{}\t{}", block, size, static_cast<const void*>(static_cast<const std::uint8_t*>(block) + size),
                     prev, next);
}

TEST_F(HeapDump, ListsAllocatedThenFreeBlocks) {
  // The free functions take no allocator, so they share one that is separate from heap_. Setting
  // it up here reuses the same buffer, and heap_ must not be used afterwards.
  ASSERT_EQ(init_alloc(buf_, buf_ + sizeof buf_, 2), buf_ + 64);
  const std::int32_t h = create_heap(at(0), at(512));
  void* first = alloc_from_heap(h, 1);
  void* second = alloc_from_heap(h, 64);
  OSDumpHeap(h);
  OSDumpHeap(1);
  *reinterpret_cast<std::int32_t*>(at(kSize)) = 40;
  // With the first block's size damaged, the dump prints one line instead of following the block
  // lists.
  OSDumpHeap(h);
  const std::vector<std::string> expected = {
      "OSDumpHeap(0)",
      "addr\tsize\t\tend\t\tprev\t\tnext",
      "--------Allocated",
      block_line(at(64), 96, nullptr, at(0)),  // newest first
      block_line(at(0), 64, at(64), nullptr),
      "--------Free",
      block_line(at(160), 352, nullptr, nullptr),
      "OSDumpHeap(1)",
      "--------Invalid",
      "OSDumpHeap(0)",
      "--------Broken",
  };
  EXPECT_EQ(lines_, expected);
  EXPECT_EQ(block_line(nullptr, 0, nullptr, nullptr).substr(0, 3), "0x0") << "null prints as 0x0";
  EXPECT_EQ(static_cast<std::uint8_t*>(first), at(32));
  EXPECT_EQ(static_cast<std::uint8_t*>(second), at(96));
}

TEST_F(HeapTest, VisitAllocatedWalksHeapsInOrderNewestFirst) {
  // Three entries take 72 bytes, rounded up to 96, so the region starts later than in the fixture
  // and addresses are written from buf_ instead of through at().
  ASSERT_EQ(init_alloc(buf_, buf_ + sizeof buf_, 3), buf_ + 96);
  const std::int32_t a = create_heap(buf_ + 96, buf_ + 1024);
  const std::int32_t b = create_heap(buf_ + 1024, buf_ + 2048);
  void* a1 = alloc_from_heap(a, 10);
  void* b1 = alloc_from_heap(b, 100);
  void* a2 = alloc_from_heap(a, 64);
  // The visitor is a lambda without captures, so it can reach only static storage. Clearing it
  // keeps a repeated run in the same process from seeing old entries.
  static std::vector<std::pair<void*, std::uint32_t>> seen;
  seen.clear();
  EXPECT_EQ(visit_allocated([](void* p, std::uint32_t size) { seen.emplace_back(p, size); }), 3);
  const std::vector<std::pair<void*, std::uint32_t>> expected = {{a2, 64}, {a1, 32}, {b1, 128}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(referent_size(b1), 128u);
  free_to_heap(a, a1);
  // The free blocks are the 64 bytes of a1 and the 768-byte tail: 832 less two headers is 768.
  EXPECT_EQ(check_heap(a), (1024 - 96) - 96 - 2 * 32) << "two free blocks around a2";
  EXPECT_EQ(set_current_heap(b), -1);
  destroy_heap(b);
  EXPECT_EQ(set_current_heap(-1), -1) << "destroying the current heap cleared it";
  // The range lies in the destroyed heap's memory, well away from a2, so an allocated block in
  // another heap is enough to refuse it.
  EXPECT_EQ(alloc_fixed(buf_ + 1024, buf_ + 1088), nullptr) << "a2 is still allocated";
  free_to_heap(a, a2);
  EXPECT_EQ(alloc_fixed(buf_ + 512, buf_ + 576), buf_ + 512);
  EXPECT_EQ(check_heap(a), (1024 - 96) - 64 - 2 * 32);
}

}  // namespace
}  // namespace vesper::os
