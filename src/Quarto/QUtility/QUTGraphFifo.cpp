// The VX command FIFO's memory.
#include "Quarto/QUtility/QUTGraphFifo.h"

#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/vx/query.h"

// Allocates command FIFO memory from the system heap and registers it with the graphics library.
// The first FIFO initialises the library and becomes the current one; later ones are set up beside
// it. The destructor drains the current FIFO before its memory is freed.
bool QUTGraphFifo::sFirstCreated = false;
QUTGraphFifo* QUTGraphFifo::sCurrent = nullptr;

// The size is rounded up to a multiple of 32, so 100 becomes 128. Without a system heap or a
// block, construction ends early.
QUTGraphFifo::QUTGraphFifo(std::uint32_t size) : mSize((size + 31u) & ~31u) {
  QKRHeap* system = QKRHeap::getSystemHeap();
  if (system == nullptr) return;
  if (!sFirstCreated) {
    mBlock = system->allocBlock(mSize + 160, 32);
    if (mBlock == nullptr) return;
    // Rounding up moves the start by at most 31 bytes, which the extra 160 cover.
    mMemory = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(mBlock) + 31) &
                                      ~std::uintptr_t{31});
    mFifo = vesper::vx::init(mMemory, mSize);
    sFirstCreated = true;
    sCurrent = this;
  } else {
    mBlock = system->allocBlock(mSize + 128, 32);
    if (mBlock == nullptr) return;
    // The FIFO object takes the first 128 bytes of the block and its data follows.
    mFifo = static_cast<vesper::vx::VXFifoObj*>(mBlock);
    mMemory = static_cast<char*>(mBlock) + 128;
    vesper::vx::init_fifo_base(mFifo, mMemory, mSize);
    vesper::vx::init_fifo_ptrs(mFifo, mMemory, mMemory);
  }
}

QUTGraphFifo::~QUTGraphFifo() {
  if (sCurrent == this) {
    vesper::vx::save_cpu_fifo(mFifo);
    // The graphics processor reports its reads idle once it has drained
    // the FIFO; its command side never reads idle on the host.
    bool overflow = false, underflow = false, readIdle = false, cmdIdle = false, breakpoint = false;
    do {
      vesper::vx::get_gp_status(&overflow, &underflow, &readIdle, &cmdIdle, &breakpoint);
    } while (!readIdle);
    sCurrent = nullptr;
  }
  if (mBlock != nullptr) QKRHeap::freeFromAnyHeap(mBlock);
}
