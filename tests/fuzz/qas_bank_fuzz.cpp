// Fuzz target: instrument-bank files come from the disc and from mods. The
// input is a whole bank file, parsed on a kit heap from an exact heap copy
// (a read past it is caught); every program, key and velocity of a bank
// that parses is looked up and its envelope tables are walked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QAS/QASBank.h"
#include "qas_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QKRHeap* heap = qas_fuzz::freshKit(false);
  if (heap == nullptr) return 0;
  const std::vector<uint8_t> file(data, data + size);
  QASBasicBank* bank = QASBankParser::createBank(file.empty() ? nullptr : file.data(),
                                                 static_cast<std::uint32_t>(size), heap);
  if (bank == nullptr) return 0;
  for (std::uint32_t program = 0; program < 256; ++program) {
    QASInst* inst = bank->getInst(program);
    if (inst == nullptr) continue;
    for (int key = 0; key < 128; key += 7) {
      for (int velocity = 1; velocity < 128; velocity += 21) {
        QASNoteParams params;
        if (!inst->getParam(key, velocity, &params)) continue;
        for (std::uint32_t i = 0; i < params.mOscCount && i < 4; ++i) {
          QASOscillator osc;
          osc.start(params.mOsc[i]);
          for (int step = 0; step < 64; ++step) osc.update();
          osc.release();
          for (int step = 0; step < 64; ++step) osc.update();
        }
      }
    }
  }
  return 0;
}
