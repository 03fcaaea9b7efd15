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
  // Slot j of a category plays on the control's voice track of that index,
  // counted over the categories before it. A cue that plays once leaves
  // its slot on the frame after its start, before its note has a voice,
  // and the note goes on sounding on the slot's track: so every track of
  // a category-1 slot is walked, whether the slot still lists its sound
  // or not.
  std::uint32_t first = 0;
  for (std::uint32_t c = 0; c < kSystemSoundCategory; ++c) first += effects->getVoices(c);
  std::uint64_t mask = 0;
  const std::uint32_t count = effects->getVoices(kSystemSoundCategory);
  for (std::uint32_t slot = 0; slot < count && first + slot < kNoTrack; ++slot) {
    if (const QASTrack* track = sequence->getTrack(static_cast<std::uint8_t>(first + slot))) {
      track->collectVoices(base, 0, &mask);
    }
  }
  return mask;
}

}  // namespace QAInter
