// Fuzz target: adaptive music's conductor files. The input is read as a
// conductor (counts past the file, cut records, empty tracks), then, when
// it was taken, played against the input itself as the sequence data: the
// table registers come from its first bytes, and every track is started
// and stepped through its modules and cycles a bounded number of times.
// Every case ends in its panic or a bounded stop, never past the data.
#include <cstddef>
#include <cstdint>

#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/AutoBgm.h"
#include "fuzz/game_input_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  {
    auto* conductors = new TSAutoBgm::ConductorMgr(nullptr, input.heap());
    conductors->loadData(data, static_cast<std::uint32_t>(size));
    TSAutoBgm::Conductor* conductor = conductors->getConductor();
    if (conductor != nullptr && size >= 8) {
      QASTrack track;
      track.mData = data;
      track.mSize = static_cast<std::uint32_t>(size);
      track.mRegs[2] = 0;
      track.mRegs[3] = static_cast<std::uint16_t>((data[4] << 8) | data[5]);
      track.mRegs[4] = 0;
      track.mRegs[5] = static_cast<std::uint16_t>((data[6] << 8) | data[7]);
      conductor->command(&track, 0x300, 0, &track);
      for (std::uint32_t t = 0; t < conductor->getTrackCount() && t < 16; ++t) {
        track.mId = t;
        conductor->command(&track, 0x600, t, &track);
        for (int m = 0; m < 4; ++m) {
          conductor->command(&track, 0x800, t, &track);
          TSAutoBgm::Module* module = conductor->getTrack(t)->getCurrentModule();
          if (module == nullptr) break;
          for (int step = 0; step < 12; ++step) {
            module->stepDecision();
            module->currentCycle()->step(&track);
            module->currentCycle()->endCheck();
          }
        }
      }
    }
    delete conductors;
  }
  return 0;
}
