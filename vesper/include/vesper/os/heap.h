// File: vesper/os/heap.h
//
// The console's heap allocator over a range of main memory: a table of heap
// descriptors at the start of the range, then the heap region, in which
// every heap is a set of 32-byte aligned blocks (a 32-byte header, then the
// payload) on an address-ordered free list and a newest-first allocated
// list. The kit's arena set-up calls init_alloc and then hands the arena to
// its own heaps; the rest is complete for game and kit code that wants it.
//
// `HeapAllocator` is the state; the free functions work on the process's
// one instance. Bad indexes, ranges and pointers give -1, 0 or null, or do
// nothing, without logging. No locks: callers serialise (the emulated OS
// runs one console thread at a time).
#pragma once

#include <cstdint>

namespace vesper::os {

// 32: block alignment and header size; a block is at least 64 bytes.
inline constexpr std::uint32_t kHeapAlignment = 32;
inline constexpr std::uint32_t kMinBlockSize = 64;
// Bytes per heap descriptor in the table.
inline constexpr std::uint32_t kHeapDescriptorSize = 24;

using HeapVisitor = void (*)(void* payload, std::uint32_t payload_size);

class HeapAllocator {
 public:
  // Places the descriptor table for `max_heaps` heaps at `start` (rounded
  // up to 8 bytes so its pointers are aligned), frees every slot, clears
  // the current heap and sets the heap region to [table end rounded up to
  // 32, `end` rounded down to 32). Returns the region's low end, or null
  // (with the allocator reset) when max_heaps <= 0, a pointer is null,
  // start >= end, the range cannot hold the table and 64 bytes, or the
  // region holds fewer than 64 bytes. Calling it again starts over.
  void* init(void* start, void* end, std::int32_t max_heaps);

  // Gives [start, end) (rounded inwards to 32) to the first free slot as
  // one free block. -1 without a table, for a range outside the region,
  // under 64 bytes or overlapping a block of any heap, or with no free slot.
  std::int32_t create(void* start, void* end);
  // Frees the slot; its blocks are forgotten. Clears the current heap if it
  // was this one.
  void destroy(std::int32_t heap);
  // Adds [start, end) (rounded inwards) to a heap as a free block, merging
  // with touching free blocks. Returns the bytes added, 0 (nothing changed)
  // for a bad heap or a range refused as by create.
  std::int32_t add(std::int32_t heap, void* start, void* end);
  // First fit of (size + 32) rounded up to 32 bytes; the payload is not
  // cleared. Null for a bad heap, size 0, or no block large enough.
  void* alloc(std::int32_t heap, std::uint32_t size);
  // Returns an allocated block of this heap to its free list. Ignores
  // anything else: null, foreign or unaligned pointers, double frees.
  void free(std::int32_t heap, void* payload);
  // Accepts -1 or a valid heap (else nothing changes); returns the previous
  // current heap.
  std::int32_t set_current(std::int32_t heap);
  std::int32_t current() const { return current_; }
  // Takes [start rounded down, end rounded up to 32) out of every heap's
  // free blocks and returns the rounded start. Null for a null pointer, no
  // table, a heap with allocated blocks, or a range that is empty or not
  // inside the region.
  void* alloc_fixed(void* start, void* end);
  // Free payload bytes of a consistent heap, -1 for a bad or broken heap.
  // Never loops forever on broken links.
  std::int32_t check(std::int32_t heap) const;
  // Payload size of an allocated block, 0 for anything else.
  std::uint32_t referent_size(const void* payload) const;
  // Calls `visit` with every allocated payload and its size, heap by heap
  // in index order, newest block first. Returns the table's slot count.
  std::int32_t visit_allocated(HeapVisitor visit) const;
  // Writes the heap's blocks at level info on "vesper::os::alloc".
  void dump(std::int32_t heap) const;

 private:
  struct Descriptor;
  struct Cell;

  bool valid(std::int32_t heap) const;
  bool inside_region(const void* address) const;
  bool cell_readable(const Cell* cell) const;
  bool usable_range(std::uintptr_t start, std::uintptr_t end) const;
  bool overlaps_any_block(std::uintptr_t start, std::uintptr_t end) const;
  void cut_free_blocks(Descriptor& heap, std::uintptr_t start, std::uintptr_t end);

  Descriptor* table_ = nullptr;
  std::int32_t count_ = 0;
  std::uintptr_t lo_ = 0;
  std::uintptr_t hi_ = 0;
  std::int32_t current_ = -1;
};

// The process's instance, never destroyed.
HeapAllocator& heap_allocator();

void* init_alloc(void* start, void* end, std::int32_t max_heaps);
std::int32_t create_heap(void* start, void* end);
void destroy_heap(std::int32_t heap);
std::int32_t add_to_heap(std::int32_t heap, void* start, void* end);
void* alloc_from_heap(std::int32_t heap, std::uint32_t size);
void free_to_heap(std::int32_t heap, void* payload);
std::int32_t set_current_heap(std::int32_t heap);
void* alloc_fixed(void* start, void* end);
std::int32_t check_heap(std::int32_t heap);
std::uint32_t referent_size(const void* payload);
std::int32_t visit_allocated(HeapVisitor visit);

}  // namespace vesper::os

// Logs the blocks of a heap of the process's allocator.
void OSDumpHeap(std::int32_t heap);
