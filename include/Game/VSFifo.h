// File: Game/VSFifo.h
//
// The two-player section's own graphics command FIFO (made only when the
// game configuration asks for one): a 32-byte aligned block of the size
// rounded up to 32 plus the 128 bytes before it that hold the FIFO
// object, from the current heap. Game thread.
#pragma once

#include <cstdint>

namespace vesper::vx {
struct VXFifoObj;
}

namespace Game {

class VSFifo {
 public:
  static constexpr std::uint32_t kHeader = 128;

  // `bytes` rounded up to 32; the block stays empty when the heap has no
  // room.
  explicit VSFifo(int bytes);
  ~VSFifo();
  VSFifo(const VSFifo&) = delete;
  VSFifo& operator=(const VSFifo&) = delete;

  // The graphics processor drained, this FIFO becomes the CPU's and the
  // graphics processor's (the one before is kept).
  void activate();
  // Drained and flushed, the kit's own FIFO is given back.
  void release();
  bool isValid() const { return mBuffer != nullptr; }
  vesper::vx::VXFifoObj* getFifo() const;

  void* mBuffer = nullptr;
  void* mBase = nullptr;
  std::int32_t mSize = 0;
  vesper::vx::VXFifoObj* mSaved = nullptr;
  bool mActive = false;
};

}  // namespace Game
