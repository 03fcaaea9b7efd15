// The sequence control's frame: the reads and loads to finish, the stops
// and fade-outs that end, the root track's start with fade-in, and the
// per-frame merge of every move into the root track's parameter slot.
#include "Quarto/QAI/QAISeqControl.h"

#include "QAI/QAIMoveSteps.h"
#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"

namespace QAInter {

namespace {

// The moves of a group that count: one volume move per player plus twelve,
// and the sequence move count of the others (never more than there are).
int mergedMoves(QAISequence::Group group) {
  const std::uint32_t wanted = group == QAISequence::kVolume
                                   ? AudioSettings::getSequencePlayers() + 12
                                   : AudioSettings::getSequenceMoveCount();
  const auto room = static_cast<std::uint32_t>(QAISequence::moveCount(group));
  return static_cast<int>(wanted < room ? wanted : room);
}

}  // namespace

// Runs once from startRoot and then each frame while the sequence plays or fades out. It gathers
// changed values in the slots and marks them in p.pending, and sendPending queues them afterwards.
// It may stop the sequence on the way, so callers compare p.handle again before going on.
void SeqControl::merge(Player& p) {
  QAISequence& s = *p.handle;
  if (s.mPauseMode == 2) return;
  // Bits of a track that is not open yet are dropped here on the next frame. Nothing is lost by
  // that, because initSlot reads the moves' current values and sets the track's bits itself.
  for (std::uint32_t& m : p.pending) m = 0;
  if ((p.flags & kStopRequested) != 0) {
    if (s.mFadeFrames == 0 || s.mState < kPlaying) {
      stopNow(s);
      return;
    }
    if (s.volumeMove(QAISequence::kFadeMove).set(0.0f, s.mFadeFrames) != QAIMove::kUnchanged) {
      p.flags |= kVolumeChanged;
    }
    // The request flag is dropped so that the fade is started once. From here the state carries
    // the stop: processFrame releases the sequence when the fade move reaches 0.
    s.mState = kFadingOut;
    p.flags &= ~kStopRequested;
  }
  // Placement comes before the flags test because its volume, pan and pitch moves can raise flags
  // that this same merge should handle.
  place(s);
  s.mFrameCount += 1;
  if (p.flags == 0) return;
  TrackParamSlot& slot = p.rootSlot;
  std::uint32_t& rootPending = p.pending[kTracks];
  // Steps one group's moves, combines them into one value and writes the slot if that value
  // differs from the last one sent.
  const auto update = [&](std::uint32_t flag, QAISequence::Group group, float& last,
                          float& out, std::uint32_t bit) {
    if ((p.flags & flag) == 0) return;
    const int n = mergedMoves(group);
    QAIMove* moves = group == QAISequence::kVolume ? &s.volumeMove(0) : &s.move(group, 0);
    // The flag falls when nothing is left to step, but the value is still combined below, so the
    // last step reaches the slot.
    if (!stepAll(moves, n)) p.flags &= ~flag;
    float v = 0.0f;
    switch (group) {
      case QAISequence::kVolume:
      case QAISequence::kPitch:
        // Volume and pitch are factors: moves at 0.5 and 0.8 with the rest at 1 give 0.4.
        v = 1.0f;
        for (int i = 0; i < n; ++i) v *= moves[i].current;
        break;
      case QAISequence::kFx:
        // Fx amounts add up from 0 and are held to the range: 0.7 and 0.6 give 1.3, sent as 1.
        for (int i = 0; i < n; ++i) v += moves[i].current;
        v = clamp01(v);
        break;
      default:
        // Pan and dolby add their distances from the centre: 0.7 and 0.6 give 0.5 + 0.2 + 0.1 =
        // 0.8.
        v = 0.5f;
        for (int i = 0; i < n; ++i) v += moves[i].current - 0.5f;
        v = clamp01(v);
        break;
    }
    if (v != last) {
      last = v;
      out = v;
      rootPending |= bit;
    }
  };
  update(kVolumeChanged, QAISequence::kVolume, p.volume, slot.volume, TrackParamSlot::kVolumeBit);
  update(kPanChanged, QAISequence::kPan, p.pan, slot.pan, TrackParamSlot::kPanBit);
  update(kPitchChanged, QAISequence::kPitch, p.pitch, slot.pitch, TrackParamSlot::kPitchBit);
  update(kFxChanged, QAISequence::kFx, p.fx, slot.fx, TrackParamSlot::kFxBit);
  update(kDolbyChanged, QAISequence::kDolby, p.dolby, slot.dolby, TrackParamSlot::kDolbyBit);
  if ((p.flags & kTempoMoving) != 0) {
    QAIMove& t = s.tempoMove();
    // A tempo with no steps left is not stepped, yet the compare below still sends it if it
    // differs from p.tempo.
    if (t.stepsLeft == 0 || t.step() == 0) p.flags &= ~kTempoMoving;
    if (t.current != p.tempo) {
      p.tempo = slot.tempo = t.current;
      rootPending |= TrackParamSlot::kTempoBit;
    }
  }
  mergePorts(p, s);
  mergeMutes(p, s);
  mergeTracks(p, s);
  mergeInterrupts(p, s);
  mergeStagedPorts(p, s);
}

void SeqControl::sendPending(Player& p) {
  const std::uint32_t ready = p.initialisedTracks.load();
  for (std::uint32_t i = 0; i <= kTracks; ++i) {
    // Index kTracks stands for the root, which has no bit in the initialised mask. The range test
    // comes first so that the mask is not shifted for it.
    if (p.pending[i] == 0 || (i < kTracks && (ready & (1u << i)) == 0)) continue;
    TrackParamSlot& slot = i == kTracks ? p.rootSlot : p.trackSlots[i];
    // A slot the audio thread has not applied yet keeps its older bits.
    slot.pending |= p.pending[i];
    // A node still in the driver's queue must not be queued twice; its apply picks up the bits
    // added above.
    if (!slot.node.isQueued()) QASDriver::queueCommand(&slot.node);
  }
}

void SeqControl::startRoot(Player& p) {
  QAISequence& s = *p.handle;
  p.root.startRoot(p.data, p.size);
  p.root.setParamBlock(&p.block);
  p.volume = 1.0f;
  p.pitch = 1.0f;
  p.fx = 0.0f;
  p.pan = 0.5f;
  p.dolby = 0.0f;
  p.tempo = 1.0f;
  // Also clears p.pending, so it has to come before the merge below.
  resetLastValues(p);
  s.mState = kRootStarted;
  if (s.mFadeFrames > 1) {
    QAIMove& fade = s.volumeMove(QAISequence::kFadeMove);
    fade.reset(0.0f);
    fade.set(1.0f, s.mFadeFrames);
    p.flags |= kVolumeChanged;
  }
  if (p.pauseCommand != 0) {
    applyPause(p, s, p.pauseCommand, p.pauseValue);
    p.pauseCommand = 0;
    p.volume = 1.1f;  // the next merge sends the volume again
    p.flags |= kVolumeChanged;
  }
  if (QAIBasic* system = QAIBasic::getCurrent()) system->applyTableEntry(&s);
  merge(p);
  // The merge may have carried out a stop request; then the root must not be started for a player
  // that has lost this sequence.
  if (p.handle != &s) return;
  // The root's slot is filled from the merged values and queued before playing starts, so a
  // fade-in does not begin at full volume.
  initSlot(p, kTracks, 255);
  p.root.startPlaying();
}

void SeqControl::processFrame() {
  if (!QAIBasic::isAudioEnabled()) return;
  for (Player& p : mPlayers) {
    finishRead(p);
    if (p.handle != nullptr && (p.flags & kLoadPending) != 0 && p.loading == 0) load(p);
  }
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s != nullptr && (s->mState == kPlaying || s->mState == kFadingOut) &&
        p.root.mState == QASTrack::kStopped) {
      release(*s);
    }
  }
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s == nullptr || (s->mState != kPlaying && s->mState != kFadingOut)) continue;
    merge(p);
    // Skipped when the merge stopped the sequence and the player no longer holds it.
    if (p.handle == s) sendPending(p);
  }
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s != nullptr && s->mState == kFadingOut &&
        s->volumeMove(QAISequence::kFadeMove).current <= 0.0f) {
      // This pass follows the sending pass, so the zero volume is queued before the root is asked
      // to stop.
      p.root.requestStop();
      release(*s);
    }
  }
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s == nullptr || s->mState != kRootStarted || p.root.mState != QASTrack::kPlaying) continue;
    for (QASTrack* child : p.root.mChildren) {
      if (child != nullptr) {
        s->mState = kPlaying;
        initMissingSlots(p);
        break;
      }
    }
  }
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    // A root still busy with an earlier sequence holds the start back until it reports stopped.
    if (s != nullptr && s->mState == kReady && s->mWaitId == -1 && p.hold == 0 &&
        p.root.mState == QASTrack::kStopped) {
      startRoot(p);
    }
  }
  // Waits are released after the start pass, so a sequence freed here starts in the next frame at
  // the earliest.
  releaseWaits();
  handEffectTracks();
}

void SeqControl::handEffectTracks() {
  SeControl* effects = SeControl::getCurrent();
  if (effects == nullptr) return;
  const QAISequence* s = getEffectSequence();
  const bool plays = s != nullptr && (s->mState == kPlaying || s->mState == kFadingOut);
  if (plays) {
    effects->setEffectSequence(&mEffectTracks);
  } else if (effects->getEffectSequence() == &mEffectTracks) {
    effects->setEffectSequence(nullptr);
  }
}

}  // namespace QAInter
