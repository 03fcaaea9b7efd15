// The two-player section's graphics command FIFO.
#include "Game/VSFifo.h"

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTGraphFifo.h"
#include "vesper/vx/query.h"
#include "vesper/vx/shadow.h"

namespace Game {

namespace {

// Until the graphics processor reports its reads idle.
void waitReadIdle() {
  bool overflow = false, underflow = false, readIdle = false, cmdIdle = false, breakpoint = false;
  do {
    vesper::vx::get_gp_status(&overflow, &underflow, &readIdle, &cmdIdle, &breakpoint);
  } while (!readIdle);
}

}  // namespace

VSFifo::VSFifo(int bytes) {
  const std::uint32_t asked = bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0u;
  // Rounds up to a multiple of 32, so 100 becomes 128; zero or negative requests end as 0 and
  // leave the object without a buffer.
  const std::uint32_t size = (asked + 31u) & ~31u;
  if (size == 0 || size > 0x7FFFFFFFu - kHeader) return;
  mBuffer = QKRHeap::alloc(size + kHeader, 32, nullptr);
  if (mBuffer == nullptr) return;
  mSize = static_cast<std::int32_t>(size);
  // One allocation holds both: the FIFO object at the front, where getFifo finds it, and the
  // command area kHeader bytes in.
  mBase = static_cast<char*>(mBuffer) + kHeader;
  vesper::vx::init_fifo_base(getFifo(), mBase, size);
  vesper::vx::init_fifo_ptrs(getFifo(), mBase, mBase);
}

VSFifo::~VSFifo() {
  // The processors must be moved off this FIFO before its memory is freed.
  release();
  if (mBuffer != nullptr) QKRHeap::freeFromAnyHeap(mBuffer);
  mBuffer = nullptr;
  mBase = nullptr;
}

vesper::vx::VXFifoObj* VSFifo::getFifo() const { return static_cast<vesper::vx::VXFifoObj*>(mBuffer); }

void VSFifo::activate() {
  if (mBuffer == nullptr) return;
  mSaved = vesper::vx::get_cpu_fifo();
  // The graphics processor must finish reading before its FIFO is swapped.
  waitReadIdle();
  vesper::vx::set_cpu_fifo(getFifo());
  vesper::vx::set_gp_fifo(getFifo());
  mActive = true;
}

void VSFifo::release() {
  if (!mActive) return;
  waitReadIdle();
  vesper::vx::flush();
  QUTGraphFifo* kit = QUTGraphFifo::getCurrent();
  // The current QUTGraphFifo wins; the FIFO saved by activate is used when there is none.
  vesper::vx::VXFifoObj* back = kit != nullptr ? kit->getFifo() : mSaved;
  vesper::vx::set_cpu_fifo(back);
  vesper::vx::set_gp_fifo(back);
  mActive = false;
}

}  // namespace Game
