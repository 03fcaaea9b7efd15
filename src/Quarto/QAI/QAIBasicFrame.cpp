// The audio system's per-frame drive: the delayed stops, the later bank
// loads and the controls' frames, the listener table, and the callback
// through which sequence data talks to the controls.
#include "Quarto/QAI/QAIBasic.h"

#include "QAI/QAIBasicShared.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAS/QASTrack.h"

using QAInter::basic::gFrameBanksHook;
using QAInter::basic::gSystemState;

// Drives the audio system once per frame and answers calls from sequence tracks. processFrame runs
// the delayed stops first, then the later bank loads, then the effect, sequence and stream
// controls. Delayed stops live in one table split into a free and a used list: addDelayedStop
// moves an entry to the used list, and runDelayedStops counts it down, stops its sound and moves
// it back. A count of 3 stops the sound on the third run, a count of 0 on the first.
void QAIBasic::runDelayedStops() {
  DelayedStop* e = mUsedStops;
  while (e != nullptr) {
    // Kept now, because freeing the entry points its next into the free list.
    DelayedStop* next = e->next;
    if (e->framesLeft != 0) --e->framesLeft;
    if (e->framesLeft == 0 || e->sound == nullptr) {
      if (e->framesLeft == 0 && e->sound != nullptr) e->sound->stop(0);
      // Unlink from the used list, back to the head of the free list.
      if (e->prev != nullptr) e->prev->next = e->next;
      if (e->next != nullptr) e->next->prev = e->prev;
      if (mUsedStops == e) mUsedStops = e->next;
      e->sound = nullptr;
      e->prev = nullptr;
      e->next = mFreeStops;
      if (mFreeStops != nullptr) mFreeStops->prev = e;
      mFreeStops = e;
    }
    e = next;
  }
}

void QAIBasic::processFrame() {
  if (!isAudioEnabled()) return;
  const std::uint8_t state = gSystemState;
  if (state == kRunning || state == kFading) {
    runDelayedStops();
    if (gFrameBanksHook != nullptr) gFrameBanksHook(this);
    if (mSeControl != nullptr) mSeControl->processFrame();
    if (mSeqControl != nullptr) mSeqControl->processFrame();
    if (mStreamControl != nullptr) mStreamControl->processFrame();
  }
  // Counts while audio is enabled, even when the state keeps the controls idle.
  ++mFrameCount;
}

// The entry comes back with no sound, so the caller has to set one before the next run or the
// entry is freed unused. Null means no entry is free.
QAIBasic::DelayedStop* QAIBasic::addDelayedStop(std::uint32_t frames) {
  DelayedStop* e = mFreeStops;
  if (e == nullptr) return nullptr;
  mFreeStops = e->next;
  if (mFreeStops != nullptr) mFreeStops->prev = nullptr;
  e->prev = nullptr;
  e->next = mUsedStops;
  if (mUsedStops != nullptr) mUsedStops->prev = e;
  mUsedStops = e;
  e->sound = nullptr;
  e->framesLeft = frames;
  return e;
}

void QAIBasic::setListener(const Vec* pos, const Vec* second,
                           const float (*matrix)[4], std::uint32_t i) {
  if (mListeners == nullptr || i >= mListenerCount) return;
  mListeners[i] = Listener{pos, second, matrix};
}

const QAIBasic::Listener* QAIBasic::getListener(std::uint32_t i) const {
  return mListeners != nullptr && i < mListenerCount ? &mListeners[i] : nullptr;
}

std::uint16_t QAIBasic::seqCallback(QASTrack* track, std::uint16_t code) {
  QAIBasic* system = sCurrent;
  if (system == nullptr || track == nullptr) return 0;
  switch (code) {
    case 127:
      if (system->mSeControl != nullptr) {
        QASTrack::writePortByPath(track, 0, system->mSeControl->getCurrentSet());
      }
      break;
    case 1: {
      if (system->mSeControl == nullptr || track->mParamBlock == nullptr) break;
      // The low byte of the track id picks the record, so 0x0103 looks up 3.
      const QAInter::SeControl::LastSent* last =
          system->mSeControl->getLastSent(track->mId & 0xFF);
      if (last == nullptr) break;
      using P = QAInter::EffectTracks;
      QASTrackParamBlock& b = *track->mParamBlock;
      b.setValue(1, last->values[P::kVolume]);
      b.setValue(8, last->values[P::kPan]);
      b.setValue(2, last->values[P::kPitch]);
      b.setValue(4, last->values[P::kFx]);
      // Outside output mode 2 a 0 is written, so the parameter gets a value in every mode.
      b.setValue(16, system->mOutputModeCopy == 2 ? last->values[P::kDolby] : 0.0f);
      break;
    }
    case 0:
      if (system->mSeqControl != nullptr) system->mSeqControl->registerTrack(track);
      break;
    default:
      break;
  }
  return 0;
}
