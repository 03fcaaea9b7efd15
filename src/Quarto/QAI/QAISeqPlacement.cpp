// Sequences placed in the world: their listener-relative positions and the
// distance volume, pan and doppler pitch they take each frame; and the
// release of sequences waiting for an event id.
#include "Quarto/QAI/QAISeqControl.h"

#include "Quarto/QAI/QAIAudioSettings.h"

namespace QAInter {

namespace {

constexpr int kPlacementMove = 4;
constexpr std::uint32_t kDopplerStrength = 0x100;

}  // namespace

void SeqControl::place(QAISequence& s) {
  if (s.mActor == nullptr) return;
  if (s.mListener == QAISound::kAllListeners) {
    for (std::uint32_t l = 0; l < s.mListenerSlots; ++l) s.refreshListenerPosition(l);
  } else {
    s.refreshListenerPosition(s.mListener);
  }
  const std::uint32_t frames = AudioSettings::getDefaultMoveFrames();
  s.setVolume(s.calcDistanceVolume(AudioSettings::getMaxDistance(), 0), frames, kPlacementMove);
  s.setPan(s.calcPan(), frames, kPlacementMove);
  s.setPitch(s.calcDopplerPitch(kDopplerStrength), AudioSettings::getDopplerMoveFrames(),
             kPlacementMove);
}

void SeqControl::releaseWaits() {
  if (mEventId == -1) return;
  const auto e = static_cast<std::uint32_t>(mEventId);
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s == nullptr || s->mWaitId == -1) continue;
    const auto w = static_cast<std::uint32_t>(s->mWaitId);
    if (w == e || w == 0xFF00FF00u || (w == 0xFFFFu && e < 0x10000u) ||
        (w == 0xFFFF0000u && (e & 0xFFFFu) == 0)) {
      s->mWaitId = -1;
    }
  }
}

}  // namespace QAInter
