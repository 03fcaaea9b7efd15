// The console heap allocator: descriptor table, first-fit allocation and
// address-ordered free lists with coalescing.
#include "vesper/os/heap.h"

#include <cstddef>
#include <initializer_list>
#include <limits>

#include "vesper/log.h"

namespace vesper::os {

// One slot of the descriptor table, 24 bytes.
struct HeapAllocator::Descriptor {
  std::int32_t size;  // -1: free slot, else the bytes the heap manages
  Cell* free;         // ordered by address, no two touching
  Cell* allocated;    // newest first
};

// The header in front of every block's payload, 32 bytes.
struct HeapAllocator::Cell {
  Cell* prev;
  Cell* next;
  std::int32_t size;  // bytes including this header
  Descriptor* owner;  // the heap while allocated, null while free
};

namespace {

constexpr std::uintptr_t kAlign = kHeapAlignment;
// Block and heap sizes are stored as int32, so the limit is 2^31 - 1 rounded down to a multiple of
// 32.
constexpr std::uintptr_t kMaxHeapBytes = std::numeric_limits<std::int32_t>::max() & ~(kAlign - 1);

std::uintptr_t round_up(std::uintptr_t value, std::uintptr_t align) {
  // The mask works only when align is a power of two: with 32, 33 becomes 64 and 64 stays 64.
  return (value + align - 1) & ~(align - 1);
}
std::uintptr_t round_down(std::uintptr_t value, std::uintptr_t align) { return value & ~(align - 1); }
std::uintptr_t address_of(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

}  // namespace

// ---------------------------------------------------------------------------
// List helpers. `Cell` is private, so these are members in all but name.

namespace {

template <typename CellT>
std::uintptr_t cell_end(const CellT* cell) {
  return address_of(cell) + static_cast<std::uintptr_t>(cell->size);
}

template <typename CellT>
CellT* unlink(CellT* list, CellT* cell) {
  // Only the neighbours are relinked. The cell keeps its old prev and next, which the caller must
  // overwrite when it puts the cell on another list.
  if (cell->next != nullptr) cell->next->prev = cell->prev;
  if (cell->prev == nullptr) return cell->next;
  cell->prev->next = cell->next;
  return list;
}

// Inserts a free block in address order and merges it with the blocks it
// touches. Returns the new list head.
template <typename CellT>
CellT* insert_free(CellT* list, CellT* cell) {
  CellT* prev = nullptr;
  CellT* next = list;
  while (next != nullptr && next < cell) {
    prev = next;
    next = next->next;
  }
  cell->prev = prev;
  cell->next = next;
  if (next != nullptr) {
    next->prev = cell;
    // The following block is absorbed before the preceding one is looked at, so that the second
    // merge takes over the combined size and the final next link. With 64-byte free blocks at
    // 0x100 and 0x180, freeing 0x140 first grows it to 128 bytes, then grows 0x100 to 192.
    if (cell_end(cell) == address_of(next)) {
      cell->size += next->size;
      cell->next = next->next;
      if (cell->next != nullptr) cell->next->prev = cell;
    }
  }
  // With no predecessor the cell is the lowest free block and becomes the new head.
  if (prev == nullptr) return cell;
  prev->next = cell;
  if (cell_end(prev) == address_of(cell)) {
    prev->size += cell->size;
    prev->next = cell->next;
    if (prev->next != nullptr) prev->next->prev = prev;
  }
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------

bool HeapAllocator::valid(std::int32_t heap) const {
  // A heap number is an index into the table, and a slot counts as live while its size is not
  // negative. The other methods call this before they touch a slot.
  return table_ != nullptr && heap >= 0 && heap < count_ && table_[heap].size >= 0;
}

bool HeapAllocator::inside_region(const void* address) const {
  const std::uintptr_t a = address_of(address);
  return a >= lo_ && a < hi_;
}

bool HeapAllocator::cell_readable(const Cell* cell) const {
  const std::uintptr_t a = address_of(cell);
  // For an address past hi_ the unsigned difference wraps to a huge value and passes the size
  // test, so the final comparison with hi_ is what rejects it.
  return a % kAlign == 0 && a >= lo_ && hi_ - a >= sizeof(Cell) && a < hi_;
}

bool HeapAllocator::usable_range(std::uintptr_t start, std::uintptr_t end) const {
  // start < end comes before the subtractions, which would wrap for a reversed range.
  return table_ != nullptr && start >= lo_ && end <= hi_ && start < end &&
         end - start >= kMinBlockSize && end - start <= kMaxHeapBytes;
}

bool HeapAllocator::overlaps_any_block(std::uintptr_t start, std::uintptr_t end) const {
  for (std::int32_t i = 0; i < count_; ++i) {
    if (table_[i].size < 0) continue;
    for (const Cell* list : {table_[i].free, table_[i].allocated}) {
      for (const Cell* c = list; c != nullptr; c = c->next) {
        // Ranges are half-open, so a block that ends exactly at start does not overlap. This lets
        // add accept memory directly adjoining an existing heap.
        if (address_of(c) < end && cell_end(c) > start) return true;
      }
    }
  }
  return false;
}

void* HeapAllocator::init(void* start, void* end, std::int32_t max_heaps) {
  static_assert(sizeof(Descriptor) == kHeapDescriptorSize);
  static_assert(sizeof(Cell) == kHeapAlignment);
  *this = HeapAllocator();
  // The allocator has just been reset, so a failed init leaves it without a table and drops the
  // heaps set up before.
  if (max_heaps <= 0 || start == nullptr || end == nullptr || address_of(start) >= address_of(end)) {
    return nullptr;
  }
  const std::uintptr_t s = address_of(start);
  const std::uintptr_t e = address_of(end);
  const std::uintptr_t table_bytes = static_cast<std::uintptr_t>(max_heaps) * kHeapDescriptorSize;
  if (e - s < table_bytes + kMinBlockSize) return nullptr;
  // 64 spare bytes cover the step to an 8-byte boundary.
  const std::uintptr_t table = round_up(s, alignof(Descriptor));
  // The descriptor table occupies the front of the region and block memory starts at the next
  // 32-byte boundary after it. The caller gets this address back as the lowest one a heap may use.
  const std::uintptr_t lo = round_up(table + table_bytes, kAlign);
  const std::uintptr_t hi = round_down(e, kAlign);
  if (lo >= hi || hi - lo < kMinBlockSize) return nullptr;
  table_ = reinterpret_cast<Descriptor*>(table);
  count_ = max_heaps;
  for (std::int32_t i = 0; i < count_; ++i) table_[i] = Descriptor{-1, nullptr, nullptr};
  lo_ = lo;
  hi_ = hi;
  return reinterpret_cast<void*>(lo_);
}

std::int32_t HeapAllocator::create(void* start, void* end) {
  // Start rounds up and end rounds down, so a heap never reaches outside the range it was given:
  // 0x1001 to 0x10FF becomes 0x1020 to 0x10E0, or 192 bytes.
  const std::uintptr_t s = round_up(address_of(start), kAlign);
  const std::uintptr_t e = round_down(address_of(end), kAlign);
  if (!usable_range(s, e) || overlaps_any_block(s, e)) return -1;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (table_[i].size >= 0) continue;
    auto* cell = reinterpret_cast<Cell*>(s);
    *cell = Cell{nullptr, nullptr, static_cast<std::int32_t>(e - s), nullptr};
    // The new heap begins as one free block covering the whole range, header included.
    table_[i] = Descriptor{cell->size, cell, nullptr};
    return i;
  }
  return -1;
}

void HeapAllocator::destroy(std::int32_t heap) {
  if (!valid(heap)) return;
  // Only the slot is cleared and the block headers stay in memory. Overlap tests skip dead slots,
  // so the same range can be given to create again.
  table_[heap] = Descriptor{-1, nullptr, nullptr};
  if (current_ == heap) current_ = -1;
}

std::int32_t HeapAllocator::add(std::int32_t heap, void* start, void* end) {
  if (!valid(heap)) return 0;
  const std::uintptr_t s = round_up(address_of(start), kAlign);
  const std::uintptr_t e = round_down(address_of(end), kAlign);
  if (!usable_range(s, e) || overlaps_any_block(s, e)) return 0;
  Descriptor& d = table_[heap];
  // The heap's total must also fit in int32. Subtracting from the limit avoids forming a sum that
  // could exceed it.
  if (e - s > kMaxHeapBytes - static_cast<std::uintptr_t>(d.size)) return 0;
  auto* cell = reinterpret_cast<Cell*>(s);
  *cell = Cell{nullptr, nullptr, static_cast<std::int32_t>(e - s), nullptr};
  // If the new range touches a free block of this heap, the two merge, and a later allocation can
  // span the old boundary.
  d.free = insert_free(d.free, cell);
  d.size += static_cast<std::int32_t>(e - s);
  return static_cast<std::int32_t>(e - s);
}

void* HeapAllocator::alloc(std::int32_t heap, std::uint32_t size) {
  if (!valid(heap) || size == 0) return nullptr;
  // Computed in 64 bits so that a request near 2^32 cannot wrap to a small one. The header is
  // added before rounding: 100 bytes need 132, which becomes 160.
  const std::uint64_t need = round_up(std::uint64_t{size} + sizeof(Cell), kAlign);
  Descriptor& d = table_[heap];
  Cell* cell = d.free;
  while (cell != nullptr && static_cast<std::uint64_t>(cell->size) < need) cell = cell->next;
  if (cell == nullptr) return nullptr;

  const std::uint64_t rest = static_cast<std::uint64_t>(cell->size) - need;
  // A remainder below the 64-byte minimum cannot form a block and stays with the allocation.
  // Taking 160 bytes from a 192-byte block hands out all 192, while a 256-byte block leaves a
  // 96-byte tail.
  if (rest >= kMinBlockSize) {
    // The tail stays free in the block's place.
    auto* tail = reinterpret_cast<Cell*>(address_of(cell) + need);
    *tail = Cell{cell->prev, cell->next, static_cast<std::int32_t>(rest), nullptr};
    // The tail takes over the list position of the block it came from, so address order holds
    // without a new search.
    if (tail->next != nullptr) tail->next->prev = tail;
    if (tail->prev != nullptr) {
      tail->prev->next = tail;
    } else {
      d.free = tail;
    }
    cell->size = static_cast<std::int32_t>(need);
  } else {
    d.free = unlink(d.free, cell);
  }
  // The owner marks the block as allocated; free, check and referent_size all depend on it.
  cell->owner = &d;
  cell->prev = nullptr;
  cell->next = d.allocated;
  if (d.allocated != nullptr) d.allocated->prev = cell;
  d.allocated = cell;
  return reinterpret_cast<std::uint8_t*>(cell) + sizeof(Cell);
}

void HeapAllocator::free(std::int32_t heap, void* payload) {
  if (!valid(heap) || payload == nullptr) return;
  const std::uintptr_t p = address_of(payload);
  // These tests come before any header access: the payload must be aligned and have room for a
  // header between lo_ and itself.
  if (p % kAlign != 0 || !inside_region(payload) || p - lo_ < sizeof(Cell)) return;
  auto* cell = reinterpret_cast<Cell*>(p - sizeof(Cell));
  Descriptor& d = table_[heap];
  // Rejects blocks of other heaps, and a block freed twice in a row, because freeing clears the
  // owner.
  if (cell->owner != &d) return;
  // A matching owner could be leftover bytes, so the block must also be found on the allocated
  // list. The cost grows with the number of live blocks.
  const Cell* c = d.allocated;
  while (c != nullptr && c != cell) c = c->next;
  if (c == nullptr) return;
  d.allocated = unlink(d.allocated, cell);
  // Cleared before insertion because check requires free blocks to have no owner.
  cell->owner = nullptr;
  d.free = insert_free(d.free, cell);
}

std::int32_t HeapAllocator::set_current(std::int32_t heap) {
  const std::int32_t previous = current_;
  // -1 selects no heap. An invalid number leaves the selection unchanged, and the previous one is
  // returned in either case.
  if (heap == -1 || valid(heap)) current_ = heap;
  return previous;
}

// Removes the range from s to e from one heap's free list. Each overlapping block keeps the parts
// outside the range if they are large enough, and the list stays in address order.
void HeapAllocator::cut_free_blocks(Descriptor& d, std::uintptr_t s, std::uintptr_t e) {
  Cell* cell = d.free;
  while (cell != nullptr) {
    // Saved up front because the cell's next link may be redirected to the new tail; the walk then
    // continues behind that tail.
    Cell* const next = cell->next;
    const std::uintptr_t b = address_of(cell);
    const std::uintptr_t be = cell_end(cell);
    if (b >= e || be <= s) {
      cell = next;
      continue;
    }
    const std::uintptr_t head = b < s ? s - b : 0;  // piece kept before the range
    const std::uintptr_t tail = be > e ? be - e : 0;  // piece kept after it
    // Only the bytes inside the range leave the heap here. Cutting 0x1100-0x1200 out of a block at
    // 0x1000-0x1400 gives a head of 256 and a tail of 512, so the size drops by 256.
    d.size -= static_cast<std::int32_t>((be - b) - head - tail);
    // Pieces too small to be blocks are dropped, their bytes with them.
    const bool keep_head = head >= kMinBlockSize;
    const bool keep_tail = tail >= kMinBlockSize;
    // A 32-byte piece, for instance, is lost to the heap. Its bytes must leave d.size too, or
    // check would find a total that no longer matches.
    if (!keep_head) d.size -= static_cast<std::int32_t>(head);
    if (!keep_tail) d.size -= static_cast<std::int32_t>(tail);

    Cell* const before = cell->prev;
    Cell* tail_cell = nullptr;
    if (keep_tail) {
      tail_cell = reinterpret_cast<Cell*>(e);
      *tail_cell = Cell{nullptr, next, static_cast<std::int32_t>(tail), nullptr};
      if (next != nullptr) next->prev = tail_cell;
    }
    // The successor of whatever remains in front of the range: the new tail if there is one,
    // otherwise the old next block.
    Cell* const after = keep_tail ? tail_cell : next;
    if (keep_head) {
      // The head reuses the existing header, so its link from the previous block stays valid.
      cell->size = static_cast<std::int32_t>(head);
      cell->next = after;
      if (after != nullptr) after->prev = cell;
    } else {
      // No head survives, so the block's old predecessor, or the list head itself, is joined
      // directly to what follows.
      if (after != nullptr) after->prev = before;
      if (before != nullptr) {
        before->next = after;
      } else {
        d.free = after;
      }
    }
    cell = next;
  }
}

void* HeapAllocator::alloc_fixed(void* start, void* end) {
  if (start == nullptr || end == nullptr || table_ == nullptr) return nullptr;
  for (std::int32_t i = 0; i < count_; ++i) {
    // A single allocated block in any heap refuses the request, so fixed ranges must be taken
    // before the first alloc or after everything has been freed.
    if (table_[i].size >= 0 && table_[i].allocated != nullptr) return nullptr;
  }
  // Rounds outward, unlike create and add, so the reserved range covers every byte asked for:
  // 0x1001 to 0x10FF becomes 0x1000 to 0x1100.
  const std::uintptr_t s = round_down(address_of(start), kAlign);
  const std::uintptr_t e = round_up(address_of(end), kAlign);
  if (s >= e || s < lo_ || e > hi_) return nullptr;
  for (std::int32_t i = 0; i < count_; ++i) {
    // The range may span several heaps, and each gives up its own part. Parts that no heap covers
    // need no cutting.
    if (table_[i].size >= 0) cut_free_blocks(table_[i], s, e);
  }
  return reinterpret_cast<void*>(s);
}

std::int32_t HeapAllocator::check(std::int32_t heap) const {
  if (!valid(heap)) return -1;
  const Descriptor& d = table_[heap];
  std::int64_t total = 0;
  std::int64_t free_payload = 0;
  // Each block adds at least 64 bytes to the total, which may not pass the
  // heap's size: broken links cannot loop.
  auto walk = [&](const Cell* cell, bool allocated) {
    const Cell* prev = nullptr;
    for (; cell != nullptr; prev = cell, cell = cell->next) {
      // Readability is tested first because the rest of the loop reads the header. Comparing prev
      // with the cell just visited exposes a one-sided link.
      if (!cell_readable(cell) || cell->prev != prev) return false;
      if (cell->size < static_cast<std::int32_t>(kMinBlockSize) || cell->size % kAlign != 0) return false;
      if (static_cast<std::uintptr_t>(cell->size) > hi_ - address_of(cell)) return false;
      if (cell->owner != (allocated ? &d : nullptr)) return false;
      total += cell->size;
      // The total runs on across both lists, so the limit applies to allocated and free blocks
      // together.
      if (total > d.size) return false;
      if (!allocated) {
        // Free blocks must ascend without overlapping; this is the order insert_free relies on to
        // find neighbours.
        if (cell->next != nullptr && address_of(cell->next) < cell_end(cell)) return false;
        free_payload += cell->size - static_cast<std::int32_t>(sizeof(Cell));
      }
    }
    return true;
  };
  // Every byte of the heap must belong to exactly one listed block. A fresh 1024-byte heap returns
  // 1024 - 32 = 992, the free payload without headers.
  if (!walk(d.allocated, true) || !walk(d.free, false) || total != d.size) return -1;
  return static_cast<std::int32_t>(free_payload);
}

std::uint32_t HeapAllocator::referent_size(const void* payload) const {
  const std::uintptr_t p = address_of(payload);
  // No heap number is passed, so the heap is found through the header in front of the payload; the
  // address must be plausible before that header is read.
  if (table_ == nullptr || p % kAlign != 0 || !inside_region(payload) || p - lo_ < sizeof(Cell)) {
    return 0;
  }
  const auto* cell = reinterpret_cast<const Cell*>(p - sizeof(Cell));
  const std::uintptr_t owner = address_of(cell->owner);
  const std::uintptr_t table = address_of(table_);
  // The owner must be a live slot of this table, not stray payload bytes.
  if (owner < table || (owner - table) % sizeof(Descriptor) != 0 ||
      (owner - table) / sizeof(Descriptor) >= static_cast<std::uintptr_t>(count_) ||
      cell->owner->size < 0 || cell->size < static_cast<std::int32_t>(kMinBlockSize)) {
    return 0;
  }
  // This is the block's capacity rather than the requested size: a 100-byte request in a 160-byte
  // block reports 128.
  return static_cast<std::uint32_t>(cell->size) - sizeof(Cell);
}

std::int32_t HeapAllocator::visit_allocated(HeapVisitor visit) const {
  // Without a visitor the call only reports the number of table slots, live or not.
  if (visit == nullptr) return count_;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (table_[i].size < 0) continue;
    // The next link is read after the visitor returns, so the visitor must not free the block it
    // is given.
    for (const Cell* c = table_[i].allocated; c != nullptr; c = c->next) {
      visit(reinterpret_cast<std::uint8_t*>(const_cast<Cell*>(c)) + sizeof(Cell),
            static_cast<std::uint32_t>(c->size) - sizeof(Cell));
    }
  }
  return count_;
}

void HeapAllocator::dump(std::int32_t heap) const {
  constexpr Module kLog{"vesper::os::alloc"};
  kLog.info("OSDumpHeap({})", heap);
  if (!valid(heap)) {
    kLog.info("--------Invalid");
    return;
  }
  // Checked before printing, so that the listing below follows only links already found
  // consistent.
  if (check(heap) < 0) {
    kLog.info("--------Broken");
    return;
  }
  const Descriptor& d = table_[heap];
  auto lines = [&](const Cell* cell) {
    for (; cell != nullptr; cell = cell->next) {
      kLog.info("{}\t{}\t{}\t{}\t{}", static_cast<const void*>(cell), cell->size,
                reinterpret_cast<const void*>(cell_end(cell)), static_cast<const void*>(cell->prev),
                static_cast<const void*>(cell->next));
    }
  };
  kLog.info("addr\tsize\t\tend\t\tprev\t\tnext");
  kLog.info("--------Allocated");
  lines(d.allocated);
  kLog.info("--------Free");
  lines(d.free);
}

// ---------------------------------------------------------------------------

HeapAllocator& heap_allocator() {
  static HeapAllocator* instance = new HeapAllocator;  // lives for the process
  return *instance;
}

// This and the wrappers below share one allocator, so heap numbers are valid across the whole
// process until the next init_alloc.
void* init_alloc(void* start, void* end, std::int32_t max_heaps) {
  return heap_allocator().init(start, end, max_heaps);
}
std::int32_t create_heap(void* start, void* end) { return heap_allocator().create(start, end); }
void destroy_heap(std::int32_t heap) { heap_allocator().destroy(heap); }
std::int32_t add_to_heap(std::int32_t heap, void* start, void* end) {
  return heap_allocator().add(heap, start, end);
}
void* alloc_from_heap(std::int32_t heap, std::uint32_t size) { return heap_allocator().alloc(heap, size); }
void free_to_heap(std::int32_t heap, void* payload) { heap_allocator().free(heap, payload); }
std::int32_t set_current_heap(std::int32_t heap) { return heap_allocator().set_current(heap); }
void* alloc_fixed(void* start, void* end) { return heap_allocator().alloc_fixed(start, end); }
std::int32_t check_heap(std::int32_t heap) { return heap_allocator().check(heap); }
std::uint32_t referent_size(const void* payload) { return heap_allocator().referent_size(payload); }
std::int32_t visit_allocated(HeapVisitor visit) { return heap_allocator().visit_allocated(visit); }

}  // namespace vesper::os

void OSDumpHeap(std::int32_t heap) { vesper::os::heap_allocator().dump(heap); }
