// Sequences placed in the world: their listener-relative positions and the
// distance volume, pan and doppler pitch they take each frame; and the
// release of sequences waiting for an event id.
#include "Quarto/QAI/QAISeqControl.h"

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "musl_math.h"
#include "vesper/mtx/mtx.h"

namespace QAInter {

namespace {

constexpr int kPlacementMove = 4;
constexpr std::uint32_t kDopplerStrength = 0x100;

// The sound's position relative to listener l: the previous frame's kept,
// the new one through the listener's view matrix.
void refreshListener(QAISequence& s, std::uint32_t l) {
  if (s.mListenerPositions == nullptr || l >= s.mListenerSlots) return;
  QAIListenerPosition& p = s.mListenerPositions[l];
  if (s.mPosition == nullptr) {
    p = QAIListenerPosition{};
    return;
  }
  if (s.mHolderDriven != 0) return;  // the holder writes it
  p.prevX = p.x;
  p.prevY = p.y;
  p.prevZ = p.z;
  const Vec world{s.mPosition[0], s.mPosition[1], s.mPosition[2]};
  Vec rel = world;
  const QAIBasic* system = QAIBasic::getCurrent();
  const QAIBasic::Listener* listener = system != nullptr ? system->getListener(l) : nullptr;
  if (listener != nullptr && listener->matrix != nullptr) {
    vesper::mtx::mult_vec(listener->matrix, &world, &rel);
  }
  p.x = rel.x;
  p.y = rel.y;
  p.z = rel.z;
  p.distance = musl_sqrtf(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
}

}  // namespace

void SeqControl::place(QAISequence& s) {
  if (s.mActor == nullptr) return;
  if (s.mListener == QAISound::kAllListeners) {
    for (std::uint32_t l = 0; l < s.mListenerSlots; ++l) refreshListener(s, l);
  } else {
    refreshListener(s, s.mListener);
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
