// The voices that play the effects of category 1, for the mixer's
// system-sound group.
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASVoice.h"

namespace QAInter {

namespace {
constexpr std::uint32_t kSystemSoundCategory = 1;
constexpr std::uint8_t kNoTrack = 0xFF;
}  // namespace

std::uint64_t SeControl::collectSystemSoundVoices() {
  const SeControl* effects = getCurrent();
  const SeqControl* sequences = SeqControl::getCurrent();
  const QASVoiceBlock* base = QASVoiceSlot::getBlocks();
  if (effects == nullptr || sequences == nullptr || base == nullptr) return 0;
  QAISequence* sequence = sequences->getEffectSequence();
  if (sequence == nullptr || sequence->mRoot == nullptr) return 0;
  std::uint64_t mask = 0;
  const std::uint32_t count = effects->getVoices(kSystemSoundCategory);
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const QAISe* effect = effects->getVoice(kSystemSoundCategory, slot);
    if (effect == nullptr || effect->mTrack == kNoTrack) continue;
    if (const QASTrack* track = sequence->getTrack(effect->mTrack)) track->collectVoices(base, 0, &mask);
  }
  return mask;
}

}  // namespace QAInter
