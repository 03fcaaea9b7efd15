// The sequence control: its handles and their factory, start by id with
// the players' priorities and ducking, stops and releases, hold and pause,
// and the marks for moves that the next frame merges.
#include "Quarto/QAI/QAISeqControl.h"

#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace QAInter {

// Plays sequences on a fixed set of players, each with at most one handle drawn from a shared
// pool. A start by id arrives through the starter registered with QAIBasic, is weighed against the
// handle slot and the player's present sequence, and then takes a free handle. Requests such as
// fades, holds and moves mostly just set flags or fields in the player, for later frame work to
// act on. Ends run through stopNow and release, which return the handle to the pool. init must
// have made the handles before a start can succeed.
SeqControl* SeqControl::sCurrent = nullptr;

namespace {

// Info flags of sequences.
constexpr std::uint32_t kDucksOthers = 0x1;
// Exempts a sequence from both the lowering and the restoring in duckOthers.
constexpr std::uint32_t kNotDucked = 0x2;
// Compared with the top two bits of a sound id: 0x80000005 >> 30 gives 2, a sequence.
constexpr std::uint32_t kSequenceKind = 2;
constexpr std::uint32_t kDuckFrames = 10;

// Returns null when there is no audio heap or no room in it; init then stops making handles.
QAISequence* makeSequence() {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(sizeof(QAISequence), 8, heap);
  return block != nullptr ? new (block) QAISequence() : nullptr;
}
// Placement new built the object, so the destructor is called by hand before the block goes back
// to its heap.
void dropSequence(QAISequence* s) {
  s->~QAISequence();
  QKRHeap::free(s, nullptr);
}

SeqControl::Factory gSeqFactory = &makeSequence;
SeqControl::Destroyer gSeqDestroyer = &dropSequence;

// A handle without info counts as flags 0 and priority 0, so it can be ducked and doesn't outrank
// a newcomer.
std::uint32_t infoFlags(const QAISound& s) { return s.mInfo != nullptr ? s.mInfo->flags() : 0; }
std::uint8_t priorityOf(const QAISound& s) {
  return s.mInfo != nullptr ? s.mInfo->priority() : 0;
}

bool startSequenceById(QAIBasic*, std::uint32_t id, QAISound** handleSlot,
                       const QAISoundActor* actor, std::uint32_t fadeFrames,
                       std::uint8_t listener) {
  SeqControl* control = SeqControl::getCurrent();
  if (control == nullptr) return false;
  return control->startSequence(handleSlot, actor, id, fadeFrames, listener,
                                soundInfoTable().find(id));
}

}  // namespace

SeqControl::SeqControl() {
  sCurrent = this;
  for (Player& p : mPlayers) {
    // The nodes keep the addresses of slots inside this object, so it must stay where it was
    // constructed.
    p.rootSlot.node.setFunction(&TrackParamSlot::apply, &p.rootSlot);
    for (TrackParamSlot& slot : p.trackSlots) slot.node.setFunction(&TrackParamSlot::apply, &slot);
  }
}

SeqControl::~SeqControl() {
  // At the end nothing outside is touched: no data callback, no owner's
  // handle slot (it may be gone already).
  for (Player& p : mPlayers) p.handle = nullptr;
  // With the players' handles cleared, the stopNow loop in there finds nothing and only the pool
  // is destroyed.
  destroyHandles();
  for (Player& p : mPlayers) {
    QASDriver::rejectCallback(&QASTrack::onSubFrame, &p.root);
    const auto unqueue = [](TrackParamSlot& slot) {
      QSUPtrLink& link = slot.node.mLink;
      // The nodes are members of this object; one left in a list would dangle after destruction.
      if (link.getList() != nullptr) link.getList()->remove(&link);
    };
    unqueue(p.rootSlot);
    for (TrackParamSlot& slot : p.trackSlots) unqueue(slot);
  }
  SeControl* effects = SeControl::getCurrent();
  if (effects != nullptr && effects->getEffectSequence() == &mEffectTracks) {
    effects->setEffectSequence(nullptr);
  }
  // If a newer control has taken over sCurrent, its registration stays.
  if (sCurrent == this) {
    sCurrent = nullptr;
    QAIBasic::setStarter(kSequenceKind, nullptr);
  }
}

// Factory and destroyer change only as a pair: if either is null, both defaults return. Existing
// handles keep the destroyer that init stored for them.
void SeqControl::setFactory(Factory factory, Destroyer destroyer) {
  const bool given = factory != nullptr && destroyer != nullptr;
  gSeqFactory = given ? factory : &makeSequence;
  gSeqDestroyer = given ? destroyer : &dropSequence;
}

void SeqControl::destroyHandles() {
  for (Player& p : mPlayers) {
    if (p.handle != nullptr) stopNow(*p.handle);
  }
  for (QAISequence*& h : mHandles) {
    if (h != nullptr && mDestroyer != nullptr) mDestroyer(h);
    h = nullptr;
  }
  for (bool& used : mUsed) used = false;
  mHandleCount = 0;
}

bool SeqControl::init() {
  destroyHandles();
  const std::uint32_t wanted = AudioSettings::getSequenceHandles();
  // Keeps the count between 1 and kHandles: a setting of 0 still gives one handle.
  const std::uint32_t count = wanted == 0 ? 1 : (wanted < kHandles ? wanted : kHandles);
  // Taken only after destroyHandles, which had to drop the old handles with their own destroyer.
  mDestroyer = gSeqDestroyer;
  while (mHandleCount < count) {
    QAISequence* h = gSeqFactory();
    // A shortage is no failure as such: init succeeds with fewer handles, provided there is at
    // least one.
    if (h == nullptr) break;
    h->mState = kFree;
    mHandles[mHandleCount++] = h;
  }
  QAIBasic::setStarter(kSequenceKind, &startSequenceById);
  return mHandleCount != 0;
}

std::uint32_t SeqControl::getFreeHandles() const {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < mHandleCount; ++i) n += mUsed[i] ? 0 : 1;
  return n;
}

QAISequence* SeqControl::acquire() {
  for (std::uint32_t i = 0; i < mHandleCount; ++i) {
    if (!mUsed[i]) {
      mUsed[i] = true;
      mHandles[i]->onAcquire(&mHandles[i]->mLink);
      return mHandles[i];
    }
  }
  return nullptr;
}

bool SeqControl::startSequence(QAISound** handleSlot, const QAISoundActor* actor,
                               std::uint32_t soundId, std::uint32_t fadeFrames,
                               std::uint8_t listener, const SoundInfo* info) {
  if (!QAIBasic::isAudioEnabled() || info == nullptr) return false;
  const std::uint32_t p = info->playerIndex();
  if (p >= kPlayers) return false;
  if (handleSlot == nullptr) handleSlot = &mDefaultSlots[p];
  if (handleSlot != nullptr && *handleSlot != nullptr) {
    QAISound* h = *handleSlot;
    // A sequence in the slot that sits on another player is stopped first. Otherwise a sound of
    // the same kind refuses a lower newcomer: 60 held against 50 returns false and leaves the slot
    // as it is, while equal priority goes on.
    if ((h->mSoundId >> 30) == kSequenceKind && h->mTrack != p) {
      stopNow(*static_cast<QAISequence*>(h));
    } else if ((h->mSoundId >> 30) == (soundId >> 30) && info->priority() < priorityOf(*h)) {
      return false;
    }
  }
  Player& player = mPlayers[p];
  if (QAISequence* s = player.handle) {
    // A loading sequence can't be replaced at any priority. One that is fading out yields to any
    // newcomer; otherwise 80 refuses 60, but 80 against 80 is replaced.
    if (s->mState == kLoading ||
        (s->mState != kFadingOut && priorityOf(*s) > info->priority())) {
      if (handleSlot != nullptr) *handleSlot = nullptr;
      return false;
    }
    // release doesn't stop the root track itself, so the request has to come here.
    player.root.requestStop();
    release(*s);
  }
  QAISequence* s = acquire();
  if (s == nullptr) {
    if (handleSlot != nullptr) *handleSlot = nullptr;
    return false;
  }
  s->resetParams();
  s->mSoundId = soundId;
  s->mTrack = static_cast<std::uint8_t>(p);
  s->mRoot = &player.root;
  player.handle = s;
  player.flags = kLoadPending;
  player.hold = 0;
  player.pauseCommand = 0;
  player.pauseValue = 0;
  player.initialisedTracks.store(0);
  if ((info->flags() & kDucksOthers) != 0) {
    s->mInfo = info;
    duckOthers(*s, 0.0f);
  }
  s->init(handleSlot, actor, soundId, fadeFrames, listener, info);
  if (handleSlot != nullptr) *handleSlot = s;
  return true;
}

void SeqControl::duckOthers(const QAISequence& s, float value) {
  for (Player& other : mPlayers) {
    QAISequence* o = other.handle;
    if (o == nullptr || o == &s || (infoFlags(*o) & kNotDucked) != 0) continue;
    // Flags the other player only if its move really changed, sparing it a needless volume merge.
    if (o->volumeMove(QAISequence::kDuckMove).set(value, kDuckFrames) != QAIMove::kUnchanged) {
      other.flags |= kVolumeChanged;
    }
  }
}

// A fade is only noted here, and only for a sequence that is playing or already fading. Zero
// frames or an earlier state stops it at once. Handles that their player no longer holds are
// ignored.
void SeqControl::stopSequence(QAISequence* handle, std::uint32_t fadeFrames) {
  if (handle == nullptr || handle->mTrack >= kPlayers) return;
  Player& p = mPlayers[handle->mTrack];
  if (p.handle != handle) return;
  if ((handle->mState == kPlaying || handle->mState == kFadingOut) && fadeFrames > 0) {
    p.flags |= kStopRequested;
    handle->mFadeFrames = fadeFrames;
    return;
  }
  stopNow(*handle);
}

void SeqControl::stopNow(QAISequence& s) {
  if (s.mTrack >= kPlayers) return;
  Player& p = mPlayers[s.mTrack];
  if (s.mState >= kRootStarted) p.root.requestStop();
  // release gives data up only from kRootStarted on, so these earlier states are handled here. It
  // must come first, because release clears mTrack, which releaseData needs.
  if (s.mState == kLoading || s.mState == kReady) releaseData(s);
  release(s);
}


void SeqControl::release(QAISequence& s) {
  // Brings the others back to full volume over kDuckFrames.
  if ((infoFlags(s) & kDucksOthers) != 0) duckOthers(s, 1.0f);
  s.releaseHandle();
  if (s.mState >= kRootStarted) releaseData(s);
  if (s.mTrack < kPlayers && mPlayers[s.mTrack].handle == &s) {
    Player& p = mPlayers[s.mTrack];
    p.handle = nullptr;
    p.flags = 0;
    // Values still queued for its tracks go nowhere.
    for (TrackParamSlot& slot : p.trackSlots) {
      slot.owner = nullptr;
      slot.track = nullptr;
      slot.pending = 0;
    }
    p.initialisedTracks.store(0);
  }
  // Cleared only after the data and the player are dealt with, as both are found through mTrack.
  s.mTrack = 0xFF;
  s.mRoot = nullptr;
  s.mState = kFree;
  for (std::uint32_t i = 0; i < mHandleCount; ++i) {
    // The mUsed test keeps onRelease from running twice for one acquire.
    if (mHandles[i] == &s && mUsed[i]) {
      mUsed[i] = false;
      s.onRelease(&s.mLink);
    }
  }
}

void SeqControl::setHold(QAISequence* handle, std::uint8_t flag) {
  if (handle != nullptr && handle->mTrack < kPlayers && mPlayers[handle->mTrack].handle == handle) {
    mPlayers[handle->mTrack].hold = flag;
  }
}

void SeqControl::setPauseMode(QAISequence* handle, std::uint8_t mode, std::uint8_t value) {
  if (handle == nullptr || handle->mTrack >= kPlayers) return;
  Player& p = mPlayers[handle->mTrack];
  if (p.handle != handle) return;
  // Before the root track starts there is nothing to pause, so the command is kept in the player;
  // a later one overwrites it.
  if (handle->mState < kRootStarted) {
    p.pauseCommand = mode;
    p.pauseValue = value;
    return;
  }
  applyPause(p, *handle, mode, value);
}

// Mode 0 undoes whichever mode was stored last, mode 1 turns the volume down to value / 127 (64
// gives about 0.5), and mode 2 pauses the root track.
void SeqControl::applyPause(Player& p, QAISequence& s, std::uint8_t mode, std::uint8_t value) {
  QAIMove& volume = s.volumeMove(QAISequence::kPauseMove);
  switch (mode) {
    case 0:
      if (s.mPauseMode == 2) p.root.setPause(false, true);
      if (s.mPauseMode == 1 && volume.set(1.0f, 1) != QAIMove::kUnchanged) {
        p.flags |= kVolumeChanged;
      }
      break;
    case 1:
      if (volume.set(static_cast<float>(value) / 127.0f, 1) != QAIMove::kUnchanged) {
        p.flags |= kVolumeChanged;
      }
      break;
    case 2: p.root.setPause(true, true); break;
    // Stored as 4 with neither volume nor track touched here.
    case 3: mode = 4; break;
    default: break;
  }
  s.mPauseMode = mode;
}

void SeqControl::markMoving(QAISequence* handle, QAISequence::Group group) {
  if (handle == nullptr || handle->mTrack >= kPlayers) return;
  // Indexed by group, so the order must match QAISequence::Group.
  static constexpr std::uint32_t kBits[QAISequence::kGroups] = {
      kVolumeChanged, kPanChanged, kPitchChanged, kFxChanged, kDolbyChanged};
  mPlayers[handle->mTrack].flags |= kBits[group];
}

void SeqControl::markTempoMoving(QAISequence* handle) {
  if (handle != nullptr && handle->mTrack < kPlayers) {
    mPlayers[handle->mTrack].flags |= kTempoMoving;
  }
}

}  // namespace QAInter
