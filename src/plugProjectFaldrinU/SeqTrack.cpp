// The track objects of directed music: the root's beat and swing tempos,
// and the jump music's beat hook.
#include "TSSystem/SeqTrack.h"

#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/Seq.h"
#include "TSSystem/TSCommon.h"

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSSeqTrack";

}  // namespace

std::int32_t SeqTrackBase::exec() {
  TS_ASSERT(kFile, mTrack != nullptr);
  return 0;
}

std::int32_t SeqTrackRoot::exec() {
  if ((mBeatFlags & 0x40) != 0) {
    mBeatFlags = mBeatFlags & 1;
  } else if ((mBeatFlags & 0x80) != 0) {
    mBeatFlags = static_cast<std::uint8_t>(mBeatFlags | 0x40);
  }
  return SeqTrackBase::exec();
}

void SeqTrackRoot::bindTrack(QASTrack* track) {
  TS_ASSERT(kFile, track != nullptr);
  if (track == nullptr) return;
  mTrack = track;
  mBaseTempo = mTempo = track->mTempo;
  mBeatFlags = 0;
  mLongTempo = static_cast<std::uint16_t>(static_cast<std::int32_t>((1.0f + mSwingRatio) * mBaseTempo * 0.5f));
  mShortTempo = static_cast<std::uint16_t>(static_cast<std::int32_t>(mLongTempo / mSwingRatio));
}

std::int32_t SeqTrackRoot::beat() {
  const std::uint8_t phase = mBeatFlags & 1;
  mBeatFlags = static_cast<std::uint8_t>(0x80 | (phase ^ 1));
  const std::uint16_t tempo = mSwing == 1 ? (phase == 1 ? mLongTempo : mShortTempo) : mBaseTempo;
  mTempo = tempo;
  if (mTrack != nullptr) mTrack->setTempo(tempo);
  onBeat();
  return mBeatValue;
}

void SeqTrackRoot_JumpBgm::onBeat() {
  if (mJumps != nullptr) mJumps->onBeat(mBeatFlags);
}

}  // namespace TSSystem
