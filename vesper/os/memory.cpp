// Console main memory, boot information and arena.
#include "vesper/os/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vesper/log.h"
#include "vesper/os/time.h"
#include "vesper/vesper.h"

namespace vesper::os {
namespace {

// Written once by init() before any other thread looks; the arena bounds
// are atomics because the kit moves them after start-up.
struct MainMemory {
  // Stays null when init gets too small a size or the allocation fails; the functions below treat
  // null as having no main memory.
  std::uint8_t* start = nullptr;
  std::uint32_t size = 0;
  std::atomic<void*> arena_lo{nullptr};
  std::atomic<void*> arena_hi{nullptr};
};

MainMemory& memory() {
  static MainMemory* m = new MainMemory;  // lives for the process
  return *m;
}

constexpr Module kLog{"vesper::os"};
constexpr std::size_t kStartAlignment = 4096;

// Also true for 0, which is why the arena functions turn an alignment of 0 into 1 first.
bool is_power_of_two(std::uintptr_t value) { return (value & (value - 1)) == 0; }

// Writes in the host's byte order, with no alignment demand on the address.
void store_u32(std::uint8_t* at, std::uint32_t value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

void init(std::uint32_t main_memory_size) {
  // Only the first call has an effect; later calls return without changing anything, even with
  // another size.
  static std::once_flag once;
  std::call_once(once, [main_memory_size] {
    MainMemory& m = memory();
    // A smaller size would put the arena's low end above its high end.
    if (main_memory_size >= kLowMemorySize) {
      // Never freed: the game keeps pointers into it until the process ends.
      // The start is aligned to a page, as the console's memory is: heap
      // blocks and arena alignments are relative to host addresses. calloc
      // leaves the pages untouched until they are used.
      auto* raw = static_cast<std::uint8_t*>(std::calloc(std::size_t{main_memory_size} + kStartAlignment, 1));
      if (raw != nullptr) {
        const auto address = reinterpret_cast<std::uintptr_t>(raw);
        // Skips to the next page boundary: an address 16 bytes past one moves on by 4080. The
        // outer remainder turns a full 4096 into 0 when the address is already aligned, and the
        // extra page in the request covers the largest skip of 4095.
        m.start = raw + ((kStartAlignment - address % kStartAlignment) % kStartAlignment);
        m.size = main_memory_size;
      }
    }
    if (m.start != nullptr) store_u32(m.start + kMemorySizeOffset, m.size);
    get_time();  // fixes the time base now rather than at the game's first read
    if (m.start != nullptr) {
      store_u32(m.start + kBusClockOffset, kBusClockHz);
      // The arena starts behind the low memory area, which holds the values stored above.
      m.arena_lo.store(m.start + kLowMemorySize);
      m.arena_hi.store(m.start + m.size);
    }
  });
}

void init() { init(config().mem1Size); }

void* main_memory() { return memory().start; }

std::uint32_t main_memory_size() { return memory().size; }

void* get_arena_lo() { return memory().arena_lo.load(); }
void* get_arena_hi() { return memory().arena_hi.load(); }
void set_arena_lo(void* address) { memory().arena_lo.store(address); }
void set_arena_hi(void* address) { memory().arena_hi.store(address); }

void* physical_to_host(std::uint32_t offset) {
  const MainMemory& m = memory();
  // An offset equal to the size is accepted and gives the end address, the same one the arena's
  // high end starts from.
  if (m.start == nullptr || offset > m.size) return nullptr;
  return m.start + offset;
}

std::uint32_t host_to_physical(const void* address) {
  // The inverse of physical_to_host. There is no range check, so the address must lie in main
  // memory for the offset to mean anything.
  const auto start = reinterpret_cast<std::uintptr_t>(memory().start);
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - start);
}

// Host memory has a single view here, so both conversions return the address unchanged.
void* cached_to_uncached(void* address) { return address; }
void* uncached_to_cached(void* address) { return address; }

void* alloc_from_arena_lo(std::uint32_t size, std::uint32_t alignment) {
  const std::uintptr_t align = alignment == 0 ? 1 : alignment;
  MainMemory& m = memory();
  const auto lo = reinterpret_cast<std::uintptr_t>(m.arena_lo.load());
  const auto hi = reinterpret_cast<std::uintptr_t>(m.arena_hi.load());
  if (!is_power_of_two(align)) {
    kLog.error("alloc_from_arena_lo: alignment {} is not a power of two", alignment);
    return nullptr;
  }
  // With lo at 0x1004 and an alignment of 32 the result is 0x1020.
  const std::uintptr_t result = (lo + align - 1) & ~(align - 1);
  // result < lo catches a wrap in the rounding, and result > hi is tested before the subtraction
  // so that hi - result cannot wrap.
  if (lo == 0 || result < lo || result > hi || hi - result < size) {
    kLog.error("alloc_from_arena_lo: 0x{:X} bytes aligned to {} do not fit in the arena "
               "(0x{:X} bytes free)", size, align, hi > lo ? hi - lo : 0);
    return nullptr;
  }
  const std::uintptr_t end = result + size;
  // The new low end is aligned as well, so 10 bytes aligned to 32 use up 32.
  m.arena_lo.store(reinterpret_cast<void*>((end + align - 1) & ~(align - 1)));
  return reinterpret_cast<void*>(result);
}

void* alloc_from_arena_hi(std::uint32_t size, std::uint32_t alignment) {
  const std::uintptr_t align = alignment == 0 ? 1 : alignment;
  MainMemory& m = memory();
  const auto lo = reinterpret_cast<std::uintptr_t>(m.arena_lo.load());
  const auto hi = reinterpret_cast<std::uintptr_t>(m.arena_hi.load());
  if (!is_power_of_two(align)) {
    kLog.error("alloc_from_arena_hi: alignment {} is not a power of two", alignment);
    return nullptr;
  }
  const std::uintptr_t top = hi & ~(align - 1);
  // Rounds twice, because subtracting the size can break the alignment: hi 0x2010, size 0x30 and
  // alignment 0x20 give top 0x2000, then 0x1FD0, then 0x1FC0. A size above top yields 0 instead of
  // wrapping.
  const std::uintptr_t result = top < size ? 0 : (top - size) & ~(align - 1);
  if (hi == 0 || top < lo || top - lo < size || result < lo) {
    kLog.error("alloc_from_arena_hi: 0x{:X} bytes aligned to {} do not fit in the arena "
               "(0x{:X} bytes free)", size, align, hi > lo ? hi - lo : 0);
    return nullptr;
  }
  // The block's start becomes the new high end, so successive calls move downwards.
  m.arena_hi.store(reinterpret_cast<void*>(result));
  return reinterpret_cast<void*>(result);
}

std::uint32_t get_physical_mem_size() {
  const MainMemory& m = memory();
  if (m.start == nullptr) return 0;
  std::uint32_t value;
  // Read back from main memory rather than from m.size, so a value the program has since written
  // there is what gets returned.
  std::memcpy(&value, m.start + kMemorySizeOffset, sizeof value);
  return value;
}

}  // namespace vesper::os
