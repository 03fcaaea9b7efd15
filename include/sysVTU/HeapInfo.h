// File: sysVTU/HeapInfo.h
//
// The heap-status tree System keeps for its debug reports, and the heap
// marker. Each `HeapInfo` is a named node that its heap destroys with it;
// the root (named "root") also keeps the tree's counters and its current
// node. The heap-status hooks of System do nothing, so the tree never
// grows beyond its root. A `HeapMarker` notes how fragmented the current
// heap is (its total free size minus its largest free block) when it is
// made; its end check measures again and changes nothing. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class HeapInfo : public CNode, public QKRDisposer {
 public:
  explicit HeapInfo(const char* name) : CNode(name) {}
  ~HeapInfo() override = default;
};

// The root of the tree.
class HeapInfoRoot : public HeapInfo {
 public:
  HeapInfoRoot() : HeapInfo("root") {}

  std::int32_t mCounters[2] = {0, -1};
  std::uint32_t mSpare0 = 0;
  HeapInfoRoot* mRoot = this;
  HeapInfo* mCurrent = this;
  std::uint32_t mSpare1 = 0;
};

class HeapMarker {
 public:
  explicit HeapMarker(const char* label) : mLabel(label), mFragmentation(measure()) {}
  // Measures again; the figures are not used.
  void check() const { (void)measure(); }

  // The current heap's total free size minus its largest free block (0
  // without a current heap).
  static std::uint32_t measure();

  const char* mLabel;
  std::uint32_t mFragmentation;
};
