// File: Quarto/Q3D/Q3DDisplayListObj.cpp
//
// Double-buffered display lists over the current kit heap.
#include "Quarto/Q3D/Q3DDisplayListObj.h"

#include <cstring>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/interrupt.h"
#include "vesper/vd/vd.h"
#include "vesper/vx/display_list.h"

namespace {

// Rounds up to a multiple of 32: 33 becomes 64, while 0 and 32 stay.
std::uint32_t align32(std::uint32_t size) { return (size + 31u) & ~31u; }

}  // namespace

std::int32_t Q3DDisplayListObj::allocDouble(std::uint32_t size) {
  mCapacity = align32(size);
  mBuffer0 = static_cast<std::uint8_t*>(QKRHeap::alloc(mCapacity, 32, nullptr));
  mBuffer1 = static_cast<std::uint8_t*>(QKRHeap::alloc(mCapacity, 32, nullptr));
  mSize = 0;
  return 0;
}

std::int32_t Q3DDisplayListObj::allocSingle(std::uint32_t size) {
  mCapacity = align32(size);
  mBuffer0 = static_cast<std::uint8_t*>(QKRHeap::alloc(mCapacity, 32, nullptr));
  // Equal pointers mark a single-buffered list; swapBuffer() then changes nothing.
  mBuffer1 = mBuffer0;
  mSize = 0;
  return 0;
}

std::int32_t Q3DDisplayListObj::singleToDouble() {
  if (mBuffer0 == mBuffer1) {
    mBuffer1 = static_cast<std::uint8_t*>(QKRHeap::alloc(mCapacity, 32, nullptr));
    // The whole capacity is copied, so both buffers hold the same list and a patch after a swap
    // finds the parts it does not rewrite.
    if (mBuffer1 != nullptr && mBuffer0 != nullptr) std::memcpy(mBuffer1, mBuffer0, mCapacity);
  }
  return 0;
}

// Takes over the caller's bytes without a copy, so they must outlive their use here. mSize keeps
// the exact size; the capacity alone is rounded.
void Q3DDisplayListObj::setSingle(void* bytes, std::uint32_t size) {
  mCapacity = align32(size);
  mBuffer0 = static_cast<std::uint8_t*>(bytes);
  mBuffer1 = mBuffer0;
  mSize = size;
}

void Q3DDisplayListObj::swapBuffer() {
  std::uint8_t* t = mBuffer0;
  mBuffer0 = mBuffer1;
  mBuffer1 = t;
}

void Q3DDisplayListObj::callDL() const { vesper::vx::call_display_list(mBuffer0, mSize); }

void Q3DDisplayListObj::beginDL() {
  // Swapping first means that a double-buffered list is built in the buffer callDL() was not
  // using. Interrupts stay off until endDL() or endPatch().
  swapBuffer();
  q3dSys.mDLInterrupts = qstl::os::disable_interrupts();
  vesper::vd::init_vdl_obj(&q3dSys.mDL, mBuffer0, mCapacity);
  vesper::vd::current_dl = &q3dSys.mDL;
}

std::uint32_t Q3DDisplayListObj::endDL() {
  // Padding comes before the size is read, so mSize includes it.
  vesper::vd::pad_curr32();
  qstl::os::restore_interrupts(q3dSys.mDLInterrupts);
  mSize = static_cast<std::uint32_t>(q3dSys.mDL.cursor - q3dSys.mDL.start);
  // Must precede the clearing of current_dl, since it works on the current list.
  vesper::vd::flush_curr_to_mem();
  vesper::vd::current_dl = nullptr;
  return mSize;
}

// A patch overwrites parts in place, so the size from the last build still holds.
std::uint32_t Q3DDisplayListObj::endPatch() {
  qstl::os::restore_interrupts(q3dSys.mDLInterrupts);
  vesper::vd::current_dl = nullptr;
  return mSize;
}
