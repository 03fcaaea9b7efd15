// File: Quarto/Q3D/Q3DDisplayListObj.h
//
// A display list a material or shape packet builds and calls: two buffers
// (or one used as both) from the current kit heap. A build swaps first and
// writes the buffer that then gets called, so the list the previous frame
// called stays untouched. Between beginDL and endDL the 3D state's writer
// record is the current display list and the emulated thread's interrupts
// are off. Game thread only; never freed on its own.
#pragma once

#include <cstdint>

class Q3DDisplayListObj {
 public:
  // Capacity := size aligned up to 32; two buffers (one for allocSingle)
  // of 32-byte alignment. Return 0.
  std::int32_t allocDouble(std::uint32_t size);
  std::int32_t allocSingle(std::uint32_t size);
  // A second buffer holding a copy of the first; nothing when already
  // double-buffered.
  std::int32_t singleToDouble();
  // Uses existing bytes as a single-buffered list.
  void setSingle(void* bytes, std::uint32_t size);
  void swapBuffer();
  // Copies the called buffer into the command stream.
  void callDL() const;

  void beginDL();
  // Pads with zero bytes to 32, ends the build; returns the size.
  std::uint32_t endDL();
  void beginPatch() { beginDL(); }
  // Ends a patch, keeping the size.
  std::uint32_t endPatch();

  std::uint8_t* getDisplayList(int i) const { return i == 0 ? mBuffer0 : mBuffer1; }
  std::uint32_t getDisplayListSize() const { return mSize; }
  std::uint32_t getCapacity() const { return mCapacity; }

  std::uint8_t* mBuffer0 = nullptr;
  std::uint8_t* mBuffer1 = nullptr;
  std::uint32_t mSize = 0;
  std::uint32_t mCapacity = 0;
};
