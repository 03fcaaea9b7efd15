// The sequence control's per-track side: the track parameter slots and
// their apply step, the slot set-up when a track opens, and the merge
// steps for port moves, mutes, per-track values, interrupts and staged
// port writes.
#include "Quarto/QAI/QAISeqControl.h"

#include "Quarto/QAI/QAIBasic.h"

namespace QAInter {

namespace {

// The parameter bits that apply() writes for volume (1), pitch (2), fx (4), pan (8) and dolby
// (16). Tempo uses 64 and is kept apart, since initSlot switches it on for the root alone.
constexpr std::uint8_t kChannels = 1 | 2 | 4 | 8 | 16;
// Info flag of sequences whose data opens the tracks the kit drives one
// level below the root's children (the same flag keeps effects from
// ducking the sequence).
constexpr std::uint32_t kGrandchildTracks = 0x8;
constexpr std::uint32_t kRootPending = 0xFF;
constexpr std::uint32_t kTrackPending = 0x7F;

// Per move group (volume, pan, pitch, fx, dolby): the player flag of its
// per-track moves and the slot's pending bit.
constexpr std::uint32_t kTrackFlags[QAISequence::kGroups] = {
    SeqControl::kTrackVolume, SeqControl::kTrackPan, SeqControl::kTrackPitch,
    SeqControl::kTrackFx, SeqControl::kTrackDolby};
constexpr std::uint32_t kPendingBits[QAISequence::kGroups] = {
    TrackParamSlot::kVolumeBit, TrackParamSlot::kPanBit, TrackParamSlot::kPitchBit,
    TrackParamSlot::kFxBit, TrackParamSlot::kDolbyBit};

// Returns a reference so that slot set-up and the per-track merge write through the same mapping
// from group to field. Any group not named ends at dolby, so callers must pass a valid one.
float& slotValue(TrackParamSlot& slot, int group) {
  switch (group) {
    case QAISequence::kVolume: return slot.volume;
    case QAISequence::kPan: return slot.pan;
    case QAISequence::kPitch: return slot.pitch;
    case QAISequence::kFx: return slot.fx;
    default: return slot.dolby;
  }
}

bool playing(const QAISequence& s) {
  return s.mState == SeqControl::kPlaying || s.mState == SeqControl::kFadingOut;
}

}  // namespace

// Looks the track up by path at the time of the call and does not rely on the stored pointer. The
// path must match QAISequence::trackPath: index 18 with the two-level flag gives 2 in the upper
// digit and 1 in the lower, 0x20000021.
QASTrack* TrackParamSlot::findTrack() const {
  if (owner == nullptr) return nullptr;
  if (index == kRootIndex) return owner;
  // The mask takes off the two-level flag and leaves the bare track number.
  const std::uint32_t i = index & 0x7FF;
  const std::uint32_t path = (index & kTwoLevel) != 0
                                 ? 0x20000000u | ((i & 15) << 4) | (i >> 4)
                                 : 0x10000000u | (i & 15);
  return QASTrack::findByPath(owner, path);
}

// The function bound to the slot's node. It writes the values whose pending bits are set, then
// clears the bits. If the track cannot be found it returns early and the bits stay for the next
// time the slot is queued.
void TrackParamSlot::apply(void* user) {
  TrackParamSlot* slot = static_cast<TrackParamSlot*>(user);
  QASTrack* track = slot->findTrack();
  if (track == nullptr) return;
  if (QASTrackParamBlock* b = track->mParamBlock) {
    if ((slot->pending & kVolumeBit) != 0) b->setValue(1, slot->volume);
    if ((slot->pending & kPitchBit) != 0) b->setValue(2, slot->pitch);
    if ((slot->pending & kPanBit) != 0) b->setValue(8, slot->pan);
    if ((slot->pending & kFxBit) != 0) b->setValue(4, slot->fx);
    if ((slot->pending & kTempoBit) != 0) b->setValue(64, slot->tempo);
    if ((slot->pending & kDolbyBit) != 0) b->setValue(16, slot->dolby);
  }
  // Both the bit and a nonzero value are needed, so a slot freshly set up with interrupt 0 raises
  // nothing.
  if ((slot->pending & kInterruptBit) != 0 && slot->interrupt != 0) track->raiseInterrupt(5);
  slot->pending = 0;
}

// The handle names its player and the player must point back to it. A handle whose player has
// moved on to another sequence gets null, and the setters below then do nothing.
SeqControl::Player* SeqControl::playerOf(const QAISequence* handle) {
  if (handle == nullptr || handle->mTrack >= kPlayers) return nullptr;
  Player& p = mPlayers[handle->mTrack];
  return p.handle == handle ? &p : nullptr;
}

// True between the stop request and the merge that acts on it, since merge clears the flag when it
// starts the fade.
bool SeqControl::isStopPending(const QAISequence* handle) const {
  return handle != nullptr && handle->mTrack < kPlayers &&
         mPlayers[handle->mTrack].handle == handle &&
         (mPlayers[handle->mTrack].flags & kStopRequested) != 0;
}

// Links a slot to its open track, loads it with full current values and queues it. Index kTracks
// means the root. When the track is not found the initialised bit stays unset, so a later call can
// try again. Calling it again for an open track sends all values anew.
void SeqControl::initSlot(Player& p, std::uint32_t i, std::uint32_t channels) {
  QAISequence* s = p.handle;
  if (s == nullptr || i > kTracks) return;
  const bool root = i == kTracks;
  const auto index = static_cast<std::uint8_t>(i);
  QASTrack* track = root ? &p.root : QASTrack::findByPath(&p.root, s->trackPath(index));
  if (track == nullptr) return;
  TrackParamSlot& slot = root ? p.rootSlot : p.trackSlots[i];
  slot.track = track;
  slot.owner = &p.root;
  slot.index = root ? TrackParamSlot::kRootIndex
                    : i | (s->isTwoLevel() ? TrackParamSlot::kTwoLevel : 0);
  slot.node.setFunction(&TrackParamSlot::apply, &slot);
  QASTrackParamBlock* block = track->mParamBlock;
  if (root) {
    // The root takes the values merged from all move slots, not those of any single move.
    slot.volume = p.volume;
    slot.pitch = p.pitch;
    slot.fx = p.fx;
    slot.pan = p.pan;
    slot.dolby = p.dolby;
    slot.tempo = p.tempo;
    slot.pending |= kRootPending;
    if (block != nullptr) block->setFlags(64);
  } else {
    for (int g = 0; g < QAISequence::kGroups; ++g) {
      // Values set before the track opened were kept in its moves and are delivered here.
      slotValue(slot, g) = s->trackMove(static_cast<QAISequence::Group>(g), index).current;
    }
    slot.interrupt = 0;
    slot.pending |= kTrackPending;
    // mergeMutes marks a mute as sent even when the track was not open, so it has to be applied
    // now.
    if ((s->mTrackMute[i] & QAISequence::kMuteSent) != 0) track->setMute(true);
  }
  if (block != nullptr) {
    // All five channels go on first, then the unwanted ones go off. With channels = 3, kChannels &
    // ~3 is 28, so fx, pan and dolby are cleared and volume and pitch stay. A value of 255 clears
    // none.
    block->setFlags(kChannels);
    // Channels the sequence does not drive for this track keep the
    // track's own values.
    block->mEnable = static_cast<std::uint16_t>(block->mEnable & ~(kChannels & ~channels));
  }
  if (!slot.node.isQueued()) QASDriver::queueCommand(&slot.node);
  // The bit opens the track to sendPending, and to setTrackMove while the sequence plays. It is
  // set last, once the slot is filled and linked.
  if (!root) p.initialisedTracks.fetch_or(1u << i);
}

void SeqControl::initMissingSlots(Player& p) {
  // One-level paths keep just the low four bits of the index, so slot 16 would name track 0 again;
  // the loop stops before that. The caller must make sure that p.handle is set.
  const std::uint32_t n = p.handle->isTwoLevel() ? kTracks : 16;
  for (std::uint32_t i = 0; i < n; ++i) {
    if ((p.initialisedTracks.load() & (1u << i)) == 0) initSlot(p, i, 255);
  }
}

// Finds the sequence that owns a newly opened track and sets up its slot. Returns false when no
// started sequence owns the track or its id does not lead back to it.
bool SeqControl::registerTrack(QASTrack* track) {
  if (track == nullptr || track->mParent == nullptr) return false;
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s == nullptr || s->mState < kRootStarted) continue;
    // The sound plays the track when the track hangs from its root, or,
    // with the info flag 8, from one of its root's children.
    const std::uint32_t flags = s->mInfo != nullptr ? s->mInfo->flags() : 0;
    const QASTrack* owner =
        (flags & kGrandchildTracks) != 0 ? track->mParent->mParent : track->mParent;
    if (owner != &p.root) continue;
    // The slot the track's id names must be the one its sound drives (an
    // id path the sequence's own paths do not reach is not taken).
    const std::uint32_t i = QAIBasic::getSubIndex(track->mId);
    if (i >= kTracks || s->getTrack(static_cast<std::uint8_t>(i)) != track) return false;
    // The channels come from the info flags above the low byte: flags 0x308 give 3, volume and
    // pitch, and also carry the grandchild flag 8.
    initSlot(p, i, (flags >> 8) & kChannels);
    return true;
  }
  return false;
}

// Like registerTrack, but the caller names the player and the channels, so no parent check is
// made. The id must still lead to this very track.
bool SeqControl::setupPlayerTrack(std::uint32_t player, QASTrack* track, std::uint32_t channels) {
  if (player >= kPlayers || track == nullptr) return false;
  Player& p = mPlayers[player];
  QAISequence* s = p.handle;
  if (s == nullptr || s->mState < kRootStarted) return false;
  const std::uint32_t i = QAIBasic::getSubIndex(track->mId);
  if (i >= kTracks || s->getTrack(static_cast<std::uint8_t>(i)) != track) return false;
  initSlot(p, i, channels & kChannels);
  return true;
}

void SeqControl::resetLastValues(Player& p) {
  static constexpr float kLast[QAISequence::kGroups] = {1.0f, 64.0f, 1.0f, 0.0f, 0.0f};
  for (auto& last : p.lastTrack) {
    for (int g = 0; g < QAISequence::kGroups; ++g) last[g] = kLast[g];
  }
  for (std::uint32_t& m : p.pending) m = 0;
}

void SeqControl::markPortsMoving(QAISequence* handle) {
  if (Player* p = playerOf(handle)) p->flags |= kPortMoves;
}

void SeqControl::setTrackMove(QAISequence* handle, QAISequence::Group group, std::uint8_t track,
                              float value, std::uint32_t frames) {
  Player* p = playerOf(handle);
  if (p == nullptr || track >= kTracks || group >= QAISequence::kGroups) return;
  const std::uint32_t bit = 1u << track;
  // While playing, a track that is not set up refuses the move. Before playing, the move is stored
  // and initSlot hands its value over.
  if (playing(*handle) && (p->initialisedTracks.load() & bit) == 0) return;
  const int r = handle->trackMove(group, track).set(value, frames);
  if (r == QAIMove::kUnchanged) return;
  // A value reached at once needs no stepping, so its moving bit is not set; the player flag alone
  // makes the next merge compare and send it.
  if (r == QAIMove::kMoving) handle->mTrackMoving[group] |= bit;
  p->flags |= kTrackFlags[group];
}

void SeqControl::setTrackMute(QAISequence* handle, std::uint8_t track, bool muted) {
  Player* p = playerOf(handle);
  if (p == nullptr || track >= kTracks) return;
  std::uint8_t& m = handle->mTrackMute[track];
  // What was last sent is kept, while the wish is replaced. Several calls before the next merge
  // therefore end in the state of the last one.
  m = static_cast<std::uint8_t>((m & QAISequence::kMuteSent) | QAISequence::kMuteAsked |
                                (muted ? QAISequence::kMuteWanted : 0));
  p->flags |= kMuteChanges;
}

void SeqControl::setTrackPort(QAISequence* handle, std::uint8_t track, std::uint8_t port,
                              std::uint16_t value) {
  Player* p = playerOf(handle);
  if (p == nullptr || track >= kTracks || port >= QAISequence::kPorts) return;
  // The value is stored even if the direct write succeeds, so an older staged write of the same
  // port will carry the newest value.
  handle->mTrackPorts[track][port] = value;
  // The port sits above the path's low digits: port 3 of track 5 on one level is 0x10030005.
  const std::uint32_t address = (static_cast<std::uint32_t>(port) << 16) | handle->trackPath(track);
  if (playing(*handle) && QASTrack::writePortByPath(&p->root, address, value)) return;
  // Not playing, or the track is not open yet: written once it is.
  handle->mTrackPortDirty[track] |= 1u << port;
  handle->mStagedTracks |= 1u << track;
  p->flags |= kStagedPorts;
}

void SeqControl::requestTrackInterrupt(QAISequence* handle, std::uint8_t track,
                                       std::uint8_t value) {
  Player* p = playerOf(handle);
  if (p == nullptr || track >= kTracks) return;
  // mergeInterrupts acts on the value 1 alone, so another value set before the merge withdraws a
  // request.
  handle->mTrackInterrupt[track] = value;
  p->flags |= kTrackInterrupts;
}

// Brings the root track's ports up to date. A port is handled while it is dirty or moving, and the
// player flag falls when neither mask has a bit left.
void SeqControl::mergePorts(Player& p, QAISequence& s) {
  if ((p.flags & kPortMoves) == 0) return;
  for (std::uint32_t k = 0; k < QAISequence::kPorts; ++k) {
    const std::uint32_t bit = 1u << k;
    if (((s.mPortDirty | s.mPortMoving) & bit) == 0) continue;
    QAIMove& move = s.portMove(static_cast<int>(k));
    // The step that arrives drops the moving bit but not the value: it is still written below, and
    // after that the dirty bit can go too.
    if ((s.mPortMoving & bit) != 0 && move.step() == 0) s.mPortMoving &= ~bit;
    // Fractions are cut off, so a move at 300.7 writes 300.
    const auto value = static_cast<std::uint16_t>(static_cast<std::int32_t>(move.current));
    std::uint16_t now = 0;
    // An address without path bits names the root track itself.
    const std::uint32_t address = k << 16;
    if (!QASTrack::readPortByPath(&p.root, address, &now) || now != value) {
      QASTrack::writePortByPath(&p.root, address, value);
    }
    if ((s.mPortMoving & bit) == 0) s.mPortDirty &= ~bit;
  }
  if ((s.mPortDirty | s.mPortMoving) == 0) p.flags &= ~kPortMoves;
}

void SeqControl::mergeMutes(Player& p, QAISequence& s) {
  if ((p.flags & kMuteChanges) == 0) return;
  p.flags &= ~kMuteChanges;
  for (std::uint32_t i = 0; i < kTracks; ++i) {
    std::uint8_t& m = s.mTrackMute[i];
    const std::uint8_t wanted = (m & QAISequence::kMuteWanted) != 0 ? 1 : 0;
    // The compare needs kMuteSent to be bit 1, as wanted is 0 or 1. A track whose mute was never
    // asked for is left alone.
    if ((m & QAISequence::kMuteAsked) == 0 || (m & QAISequence::kMuteSent) == wanted) continue;
    if (QASTrack* track = s.getTrack(static_cast<std::uint8_t>(i))) track->setMute(wanted != 0);
    // A track not open yet takes the state when its slot is set up.
    m = static_cast<std::uint8_t>((m & ~QAISequence::kMuteSent) | wanted);
  }
}

void SeqControl::mergeTracks(Player& p, QAISequence& s) {
  for (int g = 0; g < QAISequence::kGroups; ++g) {
    if ((p.flags & kTrackFlags[g]) == 0) continue;
    const auto group = static_cast<QAISequence::Group>(g);
    std::uint32_t& moving = s.mTrackMoving[g];
    for (std::uint32_t i = 0; i < kTracks; ++i) {
      // step() is reached for moving tracks alone, because the moving bit is tested first.
      if ((moving & (1u << i)) != 0 && s.trackMove(group, static_cast<int>(i)).step() == 0) {
        moving &= ~(1u << i);
      }
    }
    // The flag may fall before the values are compared, since the loop below still runs this time
    // and sends the final ones.
    if (moving == 0) p.flags &= ~kTrackFlags[g];
    // Every track is compared, not just the moving ones, because a value set at once has no moving
    // bit.
    for (std::uint32_t i = 0; i < kTracks; ++i) {
      const float v = s.trackMove(group, static_cast<int>(i)).current;
      if (v == p.lastTrack[i][g]) continue;
      p.lastTrack[i][g] = v;
      slotValue(p.trackSlots[i], g) = v;
      p.pending[i] |= kPendingBits[g];
    }
  }
}

void SeqControl::mergeInterrupts(Player& p, QAISequence& s) {
  if ((p.flags & kTrackInterrupts) == 0) return;
  p.flags &= ~kTrackInterrupts;
  for (std::uint32_t i = 0; i < kTracks; ++i) {
    if (s.mTrackInterrupt[i] != 1) continue;
    p.trackSlots[i].interrupt = 1;
    p.pending[i] |= TrackParamSlot::kInterruptBit;
    // Clearing the request makes one call raise one interrupt at most.
    s.mTrackInterrupt[i] = 0;
  }
}

void SeqControl::mergeStagedPorts(Player& p, QAISequence& s) {
  if ((p.flags & kStagedPorts) == 0) return;
  for (std::uint32_t i = 0; i < kTracks; ++i) {
    if ((s.mStagedTracks & (1u << i)) == 0) continue;
    const std::uint32_t path = s.trackPath(static_cast<std::uint8_t>(i));
    for (std::uint32_t k = 0; k < QAISequence::kPorts; ++k) {
      if ((s.mTrackPortDirty[i] & (1u << k)) == 0) continue;
      // A write that fails, for instance because the track is not open, keeps its dirty bit. The
      // flag then stays up and the next merge tries again.
      if (QASTrack::writePortByPath(&p.root, (k << 16) | path, s.mTrackPorts[i][k])) {
        s.mTrackPortDirty[i] &= ~(1u << k);
      }
    }
    if (s.mTrackPortDirty[i] == 0) s.mStagedTracks &= ~(1u << i);
  }
  if (s.mStagedTracks == 0) p.flags &= ~kStagedPorts;
}

}  // namespace QAInter
