// File: vesper/ar/aram.h
//
// The console's auxiliary RAM (ARAM): one zero-filled host buffer that is
// never freed or moved, so the voice decoder can read sample data at
// base + ARAM address; a stack of block lengths in an array the caller
// owns; and DMA copies between main memory and ARAM.
//
// `Aram` is the state; the free functions below work on the process's one
// instance, sized from VesperConfig::mem2Size. The kit's ARAM manager sets
// it up and allocates while it starts; transfers then run on the kit's
// ARAM thread, serialised by its request queue. Nothing here takes a lock.
#pragma once

#include <cstdint>
#include <memory>

namespace vesper::ar {

// 0x4000: the first usable ARAM address; the first 16 KiB are never
// handed out.
inline constexpr std::uint32_t kFirstAddress = 0x4000;

// Transfer directions: 0 main memory to ARAM, anything else ARAM to main
// memory.
inline constexpr std::uint32_t kMainToAram = 0;
inline constexpr std::uint32_t kAramToMain = 1;

// Called with the request when a transfer is done.
using DmaCallback = void (*)(void* request);

class Aram {
 public:
  Aram();
  ~Aram();
  Aram(const Aram&) = delete;
  Aram& operator=(const Aram&) = delete;

  // Allocates `size` zero-filled bytes and takes over the caller's array of
  // `slots` block lengths; returns kFirstAddress. A size of 0 warns and
  // returns 0 with nothing changed; a second call returns kFirstAddress and
  // ignores its arguments. A failed allocation is fatal.
  std::uint32_t init(std::uint32_t* lengths, std::int32_t slots, std::uint32_t size);
  // Returns the current top and moves it up by `length`, pushing the length
  // onto the caller's array. Without a free slot (or before init) nothing
  // changes, an error is logged and 0 is returned: the caller's array is
  // never written past its end.
  std::uint32_t alloc(std::uint32_t length);
  // Pops the last length (written to `length` when given), moves the top
  // down by it and returns the new top. With nothing allocated nothing
  // changes, 0 is written and the top is returned.
  std::uint32_t free(std::uint32_t* length);

  bool initialized() const { return buffer_ != nullptr; }
  std::uint32_t size() const { return size_; }
  std::uint32_t top() const { return top_; }
  std::int32_t free_slots() const { return free_slots_; }
  // The buffer, null before init.
  std::uint8_t* base() const { return buffer_.get(); }
  // base + address for an address inside the buffer, else null.
  std::uint8_t* to_host(std::uint64_t address) const;

  // Copies `length` bytes: ARAM address `source` to host `destination` for
  // a direction other than 0, host `source` to ARAM address `destination`
  // for direction 0. Nothing is copied when ARAM is absent, the ARAM
  // address is outside the buffer or the host address is 0; a transfer
  // that would run past the end of the buffer copies nothing and logs an
  // error. Then `callback`, when given, is called with `request` on this
  // thread before the function returns.
  void dma(void* request, std::uint32_t direction, std::uint64_t source,
           std::uint64_t destination, std::uint32_t length, DmaCallback callback) const;

 private:
  struct Deleter {
    void operator()(std::uint8_t* buffer) const;
  };
  std::unique_ptr<std::uint8_t, Deleter> buffer_;
  std::uint32_t size_ = 0;
  std::uint32_t top_ = 0;
  std::uint32_t* lengths_ = nullptr;
  std::int32_t slots_ = 0;       // length of the caller's array
  std::int32_t free_slots_ = 0;  // slots not yet pushed
};

// The process's instance, created on first use and never destroyed.
Aram& aram();

void post_init();
std::uint32_t alloc(std::uint32_t length);
std::uint32_t free(std::uint32_t* length);
bool check_init();
// VesperConfig::mem2Size.
std::uint32_t get_size();
void dma(void* request, std::uint32_t owner, std::uint32_t direction, std::uint32_t priority,
         std::uint64_t source, std::uint64_t destination, std::uint32_t length,
         DmaCallback callback);
void* to_host(std::uint32_t address);
// The buffer's host address, null before ARInit allocated it; it never
// changes afterwards.
void* get_base_address();

}  // namespace vesper::ar

// Sets up the process's ARAM with VesperConfig::mem2Size bytes; see
// vesper::ar::Aram::init. Returns 0x4000, or 0 without mem2Size.
std::uint32_t ARInit(std::uint32_t* block_lengths, std::int32_t slots);
