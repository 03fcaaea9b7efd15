// Fuzz target: the effect category table comes from the audio setup file.
// The input is the table, in an exact heap copy (a read past it is caught);
// the effect control is built on it with all sixteen categories present,
// every category's voices and per-actor limit are read, and a few effects
// are started and run for some frames on tracks that keep their ports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "qas_fuzz_kit.h"
#include "support/sound_setup_writer.h"

namespace {

class Tracks : public QAInter::EffectTracks {
 public:
  std::uint16_t readPort(std::uint8_t t, std::uint8_t p) override { return ports[t][p & 15]; }
  void writePort(std::uint8_t t, std::uint8_t p, std::uint16_t v) override { ports[t][p & 15] = v; }
  void requestInterrupt(std::uint8_t) override {}
  std::uint8_t pauseMode() override { return 0; }
  void setParam(std::uint8_t, Param, float) override {}
  void queue(std::uint8_t) override {}
  void duckOthers(float, std::uint32_t) override {}
  std::uint16_t ports[256][16] = {};
};

bool audioOn() { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  QKRHeap* heap = qas_fuzz::freshKit(false);
  if (heap == nullptr) return 0;
  QAInter::resetProcessState();
  QAInter::AudioSettings::setAudioHeap(heap);
  QAIBasic::setAudioSwitch(&audioOn);
  test_support::SoundInfoTableSpec spec;
  for (std::uint32_t c = 0; c < 16; ++c) spec.rows[c] = {{0x8, 10, 0, 1, 1.0f, 127, 0}};
  const std::vector<std::uint8_t> info = test_support::write_sound_info_table(spec);
  if (!QAInter::soundInfoTable().load(info.data(), static_cast<std::uint32_t>(info.size()))) {
    return 0;
  }
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size != 0) std::memcpy(copy, data, size);
  {
    QAInter::SeControl control;
    Tracks tracks;
    if (control.init(size != 0 ? copy : nullptr, static_cast<std::uint32_t>(size))) {
      control.setEffectSequence(&tracks);
      volatile std::uint32_t sink = control.getSetCount();
      QAISound* slots[8] = {};
      float where[3] = {100.0f, 0.0f, 50.0f};
      QAISoundActor actor{&where, where, nullptr, 0, 0};
      for (std::uint32_t c = 0; c < 16; ++c) {
        sink = sink + control.getVoices(c) + control.getPerActorLimit(c);
        const std::uint32_t id = (c << 12) | ((c & 1) != 0 ? 0x400u : 0u);
        control.startEffect(&slots[c & 7], &actor, id, c, 0,
                            QAInter::soundInfoTable().find(id));
      }
      for (int f = 0; f < 12; ++f) control.processFrame();
      (void)sink;
    }
  }
  QAInter::soundInfoTable().unload();
  QAIBasic::resetProcessState();
  std::free(copy);
  return 0;
}
