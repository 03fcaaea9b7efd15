// The heap marker's measure.
#include "sysVTU/HeapInfo.h"

// Subtracts the current heap's free size from its total free size, giving 0 when no heap is
// current.
std::uint32_t HeapMarker::measure() {
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  if (heap == nullptr) return 0;
  return heap->getTotalFreeSize() - heap->getFreeSize();
}
