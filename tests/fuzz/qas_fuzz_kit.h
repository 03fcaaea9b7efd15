// A fresh kit heap and audio engine for each fuzz input: the arena, a root
// heap, the engine memory, a device that does nothing, the voices and the
// channel pool. No thread runs; sub-frames are driven by the target.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "vesper/os/memory.h"

namespace qas_fuzz {

inline QASDevice silentDevice() {
  QASDevice d{};
  d.submit = [](const void*, std::uint32_t) {};
  d.open = [] {};
  d.setDmaCallback = [](QASDevice::Handler) -> QASDevice::Handler { return nullptr; };
  d.setDspCallback = [](QASDevice::Handler) {};
  d.setSampleRateCode = [](int) {};
  d.setVoiceBlocks = [](int, void*) {};
  d.setMixerLevel = [](float) {};
  d.mix = [](int, std::int16_t*, std::int16_t*) {};
  d.mailPending = [] { return true; };
  d.readMail = [] { return 0xF355FF00u; };
  return d;
}

// The heap, or null when the kit could not be set up.
inline QKRHeap* freshKit(bool engine) {
  constexpr std::uint32_t kArena = 8u << 20;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  QKRTestHooks::resetProcessState();
  QASKernel::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  QKRExpHeap* root = QKRExpHeap::createRoot(2, false);
  if (root == nullptr) return nullptr;
  if (!engine) return root;
  if (!QASKernel::initMemory(root, 8192)) return nullptr;
  QASDriver::setDevice(silentDevice());
  if (!QASDriver::initOutput() || !QASDriver::initVoices()) return nullptr;
  return root;
}

}  // namespace qas_fuzz
