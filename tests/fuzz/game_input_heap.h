// Fuzz targets of game readers run each input in a kit heap of its own,
// made in the shared root heap and current while the input is read, with
// panics let through to the reader's safe state; the heap goes, with
// everything in it, when the input is done.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/kit_arena.h"
#include "sysCommonU/SysPanic.h"

namespace fuzz_kit {

class InputHeap {
 public:
  explicit InputHeap(std::uint32_t size) : root_(rootHeap()) {
    if (root_ == nullptr) std::abort();
    heap_ = QKRExpHeap::create(size, root_, false);
    if (heap_ == nullptr) std::abort();
    QKRHeap::makeCurrent(heap_);
    previous_ = Sys::setPanicHook(&ignorePanic);
  }
  ~InputHeap() {
    Sys::setPanicHook(previous_);
    QKRHeap::makeCurrent(root_);
    heap_->destroy();
  }
  InputHeap(const InputHeap&) = delete;
  InputHeap& operator=(const InputHeap&) = delete;

  QKRExpHeap* heap() const { return heap_; }

 private:
  QKRHeap* root_;
  QKRExpHeap* heap_ = nullptr;
  Sys::PanicHook previous_ = nullptr;
};

}  // namespace fuzz_kit
