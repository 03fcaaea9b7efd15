// Auxiliary RAM as a host buffer: block stack and DMA copies.
#include "vesper/ar/aram.h"

#include <cstdlib>
#include <cstring>

#include "vesper/log.h"
#include "vesper/vesper.h"

namespace vesper::ar {
namespace {

// Keeps auxiliary RAM in one zeroed host buffer, hands out blocks of it as a stack and copies
// between it and main memory. ARInit() sizes the buffer from the configuration; the free functions
// forward to the one shared Aram. Until init() has succeeded, to_host() returns null and dma()
// copies nothing.
constexpr Module kLog{"vesper::ar"};

}  // namespace

// The buffer comes from calloc, so it must go back through free, not delete.
void Aram::Deleter::operator()(std::uint8_t* buffer) const { std::free(buffer); }

Aram::Aram() = default;
Aram::~Aram() = default;

std::uint32_t Aram::init(std::uint32_t* lengths, std::int32_t slots, std::uint32_t size) {
  if (size == 0) {
    kLog.warn("ARInit called but no mem2Size specified in VesperConfig. ARAM will not be available!");
    return 0;
  }
  // A repeated call keeps the first buffer, length array and block stack.
  if (initialized()) return kFirstAddress;
  buffer_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
  if (buffer_ == nullptr) kLog.fatal("Failed to allocate ARAM!");
  kLog.debug("Initialized 0x{:X} bytes of ARAM!", size);
  size_ = size;
  top_ = kFirstAddress;
  // Kept by pointer: the caller's array must stay alive as long as alloc() and free() are used.
  lengths_ = lengths;
  // Without a usable array there are 0 slots, so alloc() refuses before it would write through
  // lengths_.
  slots_ = lengths == nullptr || slots < 0 ? 0 : slots;
  free_slots_ = slots_;
  return kFirstAddress;
}

std::uint32_t Aram::alloc(std::uint32_t length) {
  if (free_slots_ <= 0) {
    kLog.error("alloc: no free block slot for 0x{:X} bytes ({} slots)", length, slots_);
    return 0;
  }
  const std::uint32_t address = top_;
  // Slots fill from index 0: with 3 slots, all free, the index is 3 - 3 = 0, then 1, then 2.
  lengths_[slots_ - free_slots_] = length;
  --free_slots_;
  top_ += length;
  return address;
}

std::uint32_t Aram::free(std::uint32_t* length) {
  // On an empty stack the length is 0 and the top stays where it is.
  if (free_slots_ >= slots_) {
    if (length != nullptr) *length = 0;
    return top_;
  }
  // Counting up first makes the index the one alloc() wrote last: with 3 slots and 2 free, 3 - 3 =
  // 0.
  ++free_slots_;
  const std::uint32_t popped = lengths_[slots_ - free_slots_];
  if (length != nullptr) *length = popped;
  top_ -= popped;
  return top_;
}

std::uint8_t* Aram::to_host(std::uint64_t address) const {
  // Compared in 64 bits, so a large address is refused rather than cut down to a valid one.
  if (buffer_ == nullptr || address >= size_) return nullptr;
  return buffer_.get() + address;
}

void Aram::dma(void* request, std::uint32_t direction, std::uint64_t source,
               std::uint64_t destination, std::uint32_t length, DmaCallback callback) const {
  const bool to_main = direction != kMainToAram;
  const std::uint64_t aram_address = to_main ? source : destination;
  const std::uint64_t host_address = to_main ? destination : source;
  std::uint8_t* aram_bytes = to_host(aram_address);
  if (aram_bytes != nullptr && host_address != 0) {
    // The subtraction cannot wrap, because to_host() has shown the address to be below size_. With
    // 0x100 bytes, address 0xF0 leaves room for 0x10.
    if (length > size_ - aram_address) {
      kLog.error("dma: 0x{:X} bytes at ARAM address 0x{:X} run past the end of ARAM (0x{:X})",
                 length, aram_address, size_);
    } else if (length != 0) {
      auto* host_bytes = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(host_address));
      if (to_main) {
        std::memmove(host_bytes, aram_bytes, length);
      } else {
        std::memmove(aram_bytes, host_bytes, length);
      }
    }
  }
  // Runs before dma() returns, also when nothing was copied, so a caller waiting for completion is
  // not left hanging.
  if (callback != nullptr) callback(request);
}

Aram& aram() {
  static Aram* instance = new Aram;  // never destroyed: the voice decoder reads it to the end
  return *instance;
}

void post_init() {}
std::uint32_t alloc(std::uint32_t length) { return aram().alloc(length); }
std::uint32_t free(std::uint32_t* length) { return aram().free(length); }
bool check_init() { return aram().initialized(); }
std::uint32_t get_size() { return config().mem2Size; }

void dma(void* request, std::uint32_t /*owner*/, std::uint32_t direction, std::uint32_t /*priority*/,
         std::uint64_t source, std::uint64_t destination, std::uint32_t length,
         DmaCallback callback) {
  aram().dma(request, direction, source, destination, length, callback);
}

void* to_host(std::uint32_t address) { return aram().to_host(address); }
void* get_base_address() { return aram().base(); }

}  // namespace vesper::ar

std::uint32_t ARInit(std::uint32_t* block_lengths, std::int32_t slots) {
  return vesper::ar::aram().init(block_lengths, slots, vesper::config().mem2Size);
}
