// Fuzz target: message texts with their tags, from message files on the
// disc and in mods. The first input byte steers the processors (branch
// choices, jumps, typing speed); the rest is a message file. Every message
// is played through the control for up to 64 frames and rendered each
// frame, with inserted strings from the reference.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QMessage/QMessageControl.h"

namespace {

class Strings : public QMessage::TReference {
 public:
  using TReference::TReference;
  const char* getString(std::uint32_t number) const override { return number % 2 == 0 ? "ins\x1A\x05\xFD\x00\x00" : nullptr; }
};

class Sequence : public QMessage::TSequenceProcessor {
 public:
  Sequence(const QMessage::TReference* r, QMessage::TControl* c, std::uint8_t steer)
      : TSequenceProcessor(r, c), mSteer(steer) {}
  bool canContinue() override { return (++mSteps % (1 + (mSteer & 7))) != 0; }
  bool canJump() override { return (mSteer & 0x08) == 0 || (mSteps & 1) != 0; }
  std::uint32_t getBranchChoice() override {
    switch (mSteer >> 4 & 3) {
      case 0: return kNoBranch;
      case 1: return kChoiceUndecided;
      default: return mSteps % 4;
    }
  }
  void onCharacter(std::uint32_t c) override { mSum += c; }
  std::uint8_t mSteer;
  std::uint32_t mSteps = 0;
  std::uint32_t mSum = 0;
};

class Rendering : public QMessage::TRenderingProcessor {
 public:
  using TRenderingProcessor::TRenderingProcessor;
  void onCharacter(std::uint32_t c) override { mSum += c; }
  std::uint32_t mSum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const std::uint8_t steer = data[0];
  const std::vector<std::uint8_t> file(data + 1, data + size);
  QMessage::TResourceContainer container;
  QMessage::TParse(&container).parse(file.data(), static_cast<std::uint32_t>(file.size()), 0x40);
  Strings reference(&container);
  QMessage::TControl control(nullptr, nullptr);
  Sequence sequence(&reference, &control, steer);
  Rendering rendering(&reference);
  control.mSequence = &sequence;
  control.mRendering = &rendering;
  for (const QMessage::TResource* r = container.mResources.begin(); r != nullptr; r = r->mNext) {
    const std::uint32_t count = r->getMessageCount();
    for (std::uint32_t i = 0; i < count && i < 64; ++i) {
      if (!control.setMessageCode(r->getGroup(), i)) continue;
      for (int frame = 0; frame < 64 && control.update(); ++frame) control.render();
      control.render();
    }
  }
  control.reset();
  return 0;
}
