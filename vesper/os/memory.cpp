// Console main memory, boot information and arena.
#include "vesper/os/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vesper/os/time.h"

namespace vesper::os {
namespace {

// Written once by init() before any other thread looks; the arena bounds
// are atomics because the kit moves them after start-up.
struct MainMemory {
  std::uint8_t* start = nullptr;
  std::uint32_t size = 0;
  std::atomic<void*> arena_lo{nullptr};
  std::atomic<void*> arena_hi{nullptr};
};

MainMemory& memory() {
  static MainMemory* m = new MainMemory;  // lives for the process
  return *m;
}

void store_u32(std::uint8_t* at, std::uint32_t value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

void init(std::uint32_t main_memory_size) {
  static std::once_flag once;
  std::call_once(once, [main_memory_size] {
    MainMemory& m = memory();
    if (main_memory_size >= kLowMemorySize) {
      // Never freed: the game keeps pointers into it until the process ends.
      m.start = static_cast<std::uint8_t*>(std::calloc(main_memory_size, 1));
      if (m.start != nullptr) m.size = main_memory_size;
    }
    if (m.start != nullptr) store_u32(m.start + kMemorySizeOffset, m.size);
    get_time();  // fixes the time base now rather than at the game's first read
    if (m.start != nullptr) {
      store_u32(m.start + kBusClockOffset, kBusClockHz);
      m.arena_lo.store(m.start + kLowMemorySize);
      m.arena_hi.store(m.start + m.size);
    }
  });
}

void* main_memory() { return memory().start; }

std::uint32_t main_memory_size() { return memory().size; }

void* get_arena_lo() { return memory().arena_lo.load(); }
void* get_arena_hi() { return memory().arena_hi.load(); }
void set_arena_lo(void* address) { memory().arena_lo.store(address); }
void set_arena_hi(void* address) { memory().arena_hi.store(address); }

std::uint32_t get_physical_mem_size() {
  const MainMemory& m = memory();
  if (m.start == nullptr) return 0;
  std::uint32_t value;
  std::memcpy(&value, m.start + kMemorySizeOffset, sizeof value);
  return value;
}

}  // namespace vesper::os
