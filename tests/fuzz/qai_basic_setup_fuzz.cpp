// Fuzz target: the audio setup file drives the whole start of the audio
// system: the info table, the bank lists registered when it ends, the
// effect section, the category table of the effect control and the stream
// table. The input is the file, in an exact heap copy (a read past it is
// caught), handed to a fresh system that starts from it; a system that
// starts then plays sounds of every kind for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASTrack.h"
#include "qas_fuzz_kit.h"
#include "vesper/ar/aram.h"

namespace {

bool audioOn() { return true; }

// The engine's start-up is not run here: the system is marked running by
// hand so that its frames drive the controls.
struct System : QAIBasic {
  using QAIBasic::markRunning;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  QKRHeap* heap = qas_fuzz::freshKit(true);
  if (heap == nullptr) return 0;
  // Sound memory past the engine's own, for the stream control's buffer.
  QASKernel::getAramRoot()->setRange(0x4000, vesper::ar::aram().size() - 0x4000);
  QAInter::resetProcessState();
  QAIBasic::setAudioSwitch(&audioOn);
  if (!QASTrack::initPool(16)) return 0;
  void* copy = std::malloc(size == 0 ? 1 : size);
  if (copy == nullptr) return 0;
  if (size != 0) std::memcpy(copy, data, size);
  {
    System system;
    system.setSetupData(size != 0 ? copy : nullptr, static_cast<std::uint32_t>(size));
    system.setLoadMode(4);
    if (system.initInterface()) {
      system.markRunning();
      QAISound* handles[4] = {};
      for (std::uint32_t frame = 0; frame < 4; ++frame) {
        for (std::uint32_t kind = 0; kind < 4; ++kind) {
          const std::uint32_t id = (kind << 30) | ((frame & 1) << 12) | frame;
          system.startSoundById(id, &handles[kind], nullptr, 0, 0);
        }
        system.processFrame();
      }
      for (QAISound* h : handles) {
        if (h != nullptr) system.haltSound(h, 0);
      }
      system.processFrame();
    }
  }
  QAInter::soundInfoTable().unload();
  QAInter::resetProcessState();
  std::free(copy);
  return 0;
}
