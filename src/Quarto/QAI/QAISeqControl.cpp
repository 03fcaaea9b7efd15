// The sequence control: start by id, data through the game's callback or
// the data cache, the root track's start with fade-in, the per-frame merge into the root
// track's parameter slot, fades, stops and releases.
#include "Quarto/QAI/QAISeqControl.h"

#include <cstdio>
#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace QAInter {

SeqControl* SeqControl::sCurrent = nullptr;

namespace {

// Info flags of sequences.
constexpr std::uint32_t kDucksOthers = 0x1;
constexpr std::uint32_t kNotDucked = 0x2;
constexpr std::uint32_t kSequenceKind = 2;
constexpr std::uint32_t kStays = 0x10;
constexpr std::uint32_t kMayUseAutoSlot = 0x20;
constexpr std::uint32_t kReadAtOnce = 0x40;
constexpr std::uint8_t kNoSlot = 255;
constexpr std::uint32_t kDuckFrames = 10;

void onReadDone(std::uint32_t bytes, void* user) {
  SeqControl::Player* p = static_cast<SeqControl::Player*>(user);
  p->readBytes.store(bytes, std::memory_order_relaxed);
  p->readDone.store(true, std::memory_order_release);
}

QAISequence* makeSequence() {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(sizeof(QAISequence), 8, heap);
  return block != nullptr ? new (block) QAISequence() : nullptr;
}
void dropSequence(QAISequence* s) {
  s->~QAISequence();
  QKRHeap::free(s, nullptr);
}

SeqControl::Factory gSeqFactory = &makeSequence;
SeqControl::Destroyer gSeqDestroyer = &dropSequence;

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

// Steps every move of a group; true while one is still moving.
bool stepAll(QAIMove* moves, int count) {
  bool moving = false;
  for (int i = 0; i < count; ++i) {
    if (moves[i].stepsLeft != 0 && moves[i].step() != 0) moving = true;
  }
  return moving;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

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

SeqControl::SeqControl() {
  sCurrent = this;
  for (Player& p : mPlayers) {
    p.rootSlot.node.setFunction(&TrackParamSlot::apply, &p.rootSlot);
    for (TrackParamSlot& slot : p.trackSlots) slot.node.setFunction(&TrackParamSlot::apply, &slot);
  }
}

SeqControl::~SeqControl() {
  // At the end nothing outside is touched: no data callback, no owner's
  // handle slot (it may be gone already).
  for (Player& p : mPlayers) p.handle = nullptr;
  destroyHandles();
  for (Player& p : mPlayers) {
    QASDriver::rejectCallback(&QASTrack::onSubFrame, &p.root);
    const auto unqueue = [](TrackParamSlot& slot) {
      QSUPtrLink& link = slot.node.mLink;
      if (link.getList() != nullptr) link.getList()->remove(&link);
    };
    unqueue(p.rootSlot);
    for (TrackParamSlot& slot : p.trackSlots) unqueue(slot);
  }
  SeControl* effects = SeControl::getCurrent();
  if (effects != nullptr && effects->getEffectSequence() == &mEffectTracks) {
    effects->setEffectSequence(nullptr);
  }
  if (sCurrent == this) {
    sCurrent = nullptr;
    QAIBasic::setStarter(kSequenceKind, nullptr);
  }
}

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
  const std::uint32_t count = wanted == 0 ? 1 : (wanted < kHandles ? wanted : kHandles);
  mDestroyer = gSeqDestroyer;
  while (mHandleCount < count) {
    QAISequence* h = gSeqFactory();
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
    if ((h->mSoundId >> 30) == kSequenceKind && h->mTrack != p) {
      stopNow(*static_cast<QAISequence*>(h));
    } else if ((h->mSoundId >> 30) == (soundId >> 30) && info->priority() < priorityOf(*h)) {
      return false;
    }
  }
  Player& player = mPlayers[p];
  if (QAISequence* s = player.handle) {
    if (s->mState == kLoading ||
        (s->mState != kFadingOut && priorityOf(*s) > info->priority())) {
      if (handleSlot != nullptr) *handleSlot = nullptr;
      return false;
    }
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
    if (o->volumeMove(QAISequence::kDuckMove).set(value, kDuckFrames) != QAIMove::kUnchanged) {
      other.flags |= kVolumeChanged;
    }
  }
}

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
  if (s.mState == kLoading || s.mState == kReady) releaseData(s);
  release(s);
}

void SeqControl::releaseData(QAISequence& s) {
  if (s.mTrack >= kPlayers) return;
  Player& p = mPlayers[s.mTrack];
  if (mDataCallback != nullptr && s.mInfo != nullptr && p.data != nullptr) {
    if (p.loading != 0 && p.loadSlot == kNoSlot && p.readHandle == &s) {
      p.giveUpAfterRead = 1;  // the read still fills the game's buffer
    } else {
      mDataCallback(nullptr, 2, s.mInfo->dataNumber(), &s);
    }
  }
  if (s.mCacheSlot < mCache.getAutoSlots()) {
    mCache.autoSlot(s.mCacheSlot).inUse = SeqDataCache::kNone;
  }
  s.mCacheSlot = kNoSlot;
  p.data = nullptr;
  p.size = 0;
}

void SeqControl::release(QAISequence& s) {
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
  s.mTrack = 0xFF;
  s.mRoot = nullptr;
  s.mState = kFree;
  for (std::uint32_t i = 0; i < mHandleCount; ++i) {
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
  if (handle->mState < kRootStarted) {
    p.pauseCommand = mode;
    p.pauseValue = value;
    return;
  }
  applyPause(p, *handle, mode, value);
}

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
    case 3: mode = 4; break;
    default: break;
  }
  s.mPauseMode = mode;
}

void SeqControl::markMoving(QAISequence* handle, QAISequence::Group group) {
  if (handle == nullptr || handle->mTrack >= kPlayers) return;
  static constexpr std::uint32_t kBits[QAISequence::kGroups] = {
      kVolumeChanged, kPanChanged, kPitchChanged, kFxChanged, kDolbyChanged};
  mPlayers[handle->mTrack].flags |= kBits[group];
}

void SeqControl::markTempoMoving(QAISequence* handle) {
  if (handle != nullptr && handle->mTrack < kPlayers) {
    mPlayers[handle->mTrack].flags |= kTempoMoving;
  }
}

bool SeqControl::initDataCache(std::uint32_t autoSlots, std::uint32_t autoSlotSize,
                               std::uint32_t staySlots, std::uint32_t stayDataSize) {
  return mCache.init(autoSlots, autoSlotSize, staySlots, stayDataSize);
}

bool SeqControl::buildArchivePath(char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  const char* res = AudioSettings::getAudioResPath();
  const char* folder = AudioSettings::getSequencePath();
  const char* name = AudioSettings::getSequenceArchiveName();
  const int n = std::snprintf(buffer, size, "%s%s%s", res != nullptr ? res : "",
                              folder != nullptr ? folder : "", name != nullptr ? name : "");
  return n >= 0 && static_cast<std::uint32_t>(n) < size;
}

SeqDataCache::Slot* SeqControl::cacheSlot(std::uint8_t index) {
  const std::uint32_t autos = mCache.getAutoSlots();
  if (index < autos) return &mCache.autoSlot(index);
  if (index != kNoSlot && index - autos < mCache.getStaySlots()) {
    return &mCache.stayEntry(index - autos);
  }
  return nullptr;
}

bool SeqControl::isPlayingNumber(std::int32_t number, void* user) {
  const SeqControl* c = static_cast<const SeqControl*>(user);
  for (const Player& p : c->mPlayers) {
    const QAISequence* s = p.handle;
    if (s != nullptr && s->mInfo != nullptr && s->mCacheSlot != kNoSlot &&
        static_cast<std::int32_t>(s->mInfo->dataNumber()) == number) {
      return true;
    }
  }
  return false;
}

void SeqControl::loadFromCache(Player& p) {
  QAISequence& s = *p.handle;
  const std::uint32_t flags = s.mInfo->flags();
  const std::int32_t number = s.mInfo->dataNumber();
  if (!mCache.isReady() || mArchive == nullptr) {
    release(s);  // no data to be had
    return;
  }
  const std::uint32_t autos = mCache.getAutoSlots();
  std::int32_t found = mCache.findAuto(number);
  SeqDataCache::Slot* slot = nullptr;
  if (found != SeqDataCache::kNone) {
    slot = &mCache.autoSlot(static_cast<std::uint32_t>(found));
    if (slot->loading != 0) return;  // another player's read: wait for it
    mCache.claim(*slot, number);
  } else if ((found = mCache.findStay(number)) != SeqDataCache::kNone) {
    slot = &mCache.stayEntry(static_cast<std::uint32_t>(found));
    if (slot->loading != 0) return;
    found += static_cast<std::int32_t>(autos);
  }
  if (slot != nullptr) {
    s.mCacheSlot = static_cast<std::uint8_t>(found);
    p.data = slot->buffer;
    p.size = slot->size;
    s.mState = kReady;
    p.flags &= ~kLoadPending;
    return;
  }
  const std::uint32_t size =
      QASDiscTask::getResourceSize(mArchive, static_cast<std::uint32_t>(number));
  if (size == 0) {
    release(s);  // the archive lacks the entry
    return;
  }
  std::int32_t index = SeqDataCache::kNone;
  if ((flags & kStays) != 0) {
    index = mCache.carveStay(size, number);
    if (index != SeqDataCache::kNone) {
      slot = &mCache.stayEntry(static_cast<std::uint32_t>(index));
      index += static_cast<std::int32_t>(autos);
    }
  }
  if (slot == nullptr) {
    if ((flags & kStays) != 0 && (flags & kMayUseAutoSlot) == 0) {
      release(s);
      return;
    }
    if (size > mCache.getAutoSlotSize() ||
        (index = mCache.chooseAuto(&isPlayingNumber, this)) == SeqDataCache::kNone) {
      stopNow(s);
      return;
    }
    slot = &mCache.autoSlot(static_cast<std::uint32_t>(index));
    mCache.claim(*slot, number);
  }
  slot->size = size;
  s.mCacheSlot = static_cast<std::uint8_t>(index);
  p.data = slot->buffer;
  p.size = size;
  const auto n = static_cast<std::uint32_t>(number);
  // Whole 32-byte disc units: the cache's buffers hold the rounded length.
  const std::uint32_t length = (size + 31u) & ~31u;
  bool ok;
  if ((flags & kReadAtOnce) != 0) {
    ok = QASDiscTask::loadResource(mArchive, n, slot->buffer, length) == length;
    if (ok) s.mState = kReady;
  } else {
    p.readDone.store(false, std::memory_order_relaxed);
    slot->loading = 1;
    ok = QASDiscTask::loadResourceAsync(mArchive, n, slot->buffer, length, &onReadDone, &p);
    if (ok) {
      s.mState = kLoading;
      p.loading = 1;
      p.loadSlot = static_cast<std::uint8_t>(index);
      p.loadNumber = number;
      p.readHandle = &s;
    } else {
      slot->loading = 0;
    }
  }
  if (!ok) {
    // Whatever was read is not the sequence: the slot holds nothing.
    slot->number = SeqDataCache::kNone;
    slot->inUse = SeqDataCache::kNone;
    stopNow(s);
    return;
  }
  p.flags &= ~kLoadPending;
}

void SeqControl::load(Player& p) {
  QAISequence& s = *p.handle;
  if (s.mInfo == nullptr) {
    release(s);  // no data to be had
    return;
  }
  if (mDataCallback == nullptr) {
    loadFromCache(p);
    return;
  }
  const std::uint16_t number = s.mInfo->dataNumber();
  DataResult result;
  mDataCallback(&result, 0, number, &s);
  if (result.data == nullptr) {
    release(s);
    return;
  }
  p.data = result.data;
  p.size = result.size;
  if (result.mustLoad == 0) {
    s.mState = kReady;
  } else {
    const std::uint32_t size =
        mArchive != nullptr ? QASDiscTask::getResourceSize(mArchive, number) : 0;
    void* destination = const_cast<void*>(result.data);
    p.size = size;
    if (size == 0 || (result.size != 0 && size > result.size)) {
      p.data = nullptr;  // nothing to give up: the entry is not there or does not fit
      release(s);
      return;
    }
    // Disc reads come in whole 32-byte units: read the rounded length when
    // the buffer the callback gave holds it.
    const std::uint32_t rounded = (size + 31u) & ~31u;
    const std::uint32_t length = rounded != 0 && result.size >= rounded ? rounded : size;
    if ((s.mInfo->flags() & kReadAtOnce) != 0) {
      if (QASDiscTask::loadResource(mArchive, number, destination, length) != length) {
        stopNow(s);
        return;
      }
      s.mState = kReady;
    } else {
      p.readDone.store(false, std::memory_order_relaxed);
      if (!QASDiscTask::loadResourceAsync(mArchive, number, destination, length, &onReadDone,
                                          &p)) {
        stopNow(s);
        return;
      }
      s.mState = kLoading;
      p.loading = 1;
      p.loadSlot = kNoSlot;
      p.loadNumber = number;
      p.readHandle = &s;
    }
  }
  p.flags &= ~kLoadPending;
}

void SeqControl::finishRead(Player& p) {
  if (p.loading == 0 || !p.readDone.load(std::memory_order_acquire)) return;
  p.loading = 0;
  SeqDataCache::Slot* slot = cacheSlot(p.loadSlot);
  const bool autoSlot = p.loadSlot < mCache.getAutoSlots();
  p.loadSlot = kNoSlot;
  QAISequence* s = p.handle;
  const bool same = s != nullptr && s == p.readHandle && s->mState == kLoading &&
                    s->mInfo != nullptr &&
                    static_cast<std::int32_t>(s->mInfo->dataNumber()) == p.loadNumber;
  QAISequence* reader = p.readHandle;
  p.readHandle = nullptr;
  if (p.giveUpAfterRead != 0) {
    p.giveUpAfterRead = 0;
    if (mDataCallback != nullptr && !same) {
      mDataCallback(nullptr, 2, static_cast<std::uint16_t>(p.loadNumber), reader);
    }
  }
  const std::uint32_t bytes = p.readBytes.load(std::memory_order_relaxed);
  // Reads come in whole 32-byte units, so a complete one may be longer.
  const bool complete = bytes >= (slot != nullptr ? slot->size : p.size);
  if (slot != nullptr) {
    slot->loading = 0;
    if (!complete || (!same && autoSlot)) {
      // A short read holds nothing worth keeping, nor an auto slot whose
      // sequence was replaced; a stay entry keeps its data for good.
      slot->number = SeqDataCache::kNone;
      slot->inUse = SeqDataCache::kNone;
    }
  }
  // A sequence stopped meanwhile has given its data up.
  if (!same) return;
  if (!complete) {
    stopNow(*s);
    return;
  }
  if (mDataCallback != nullptr) mDataCallback(nullptr, 1, s->mInfo->dataNumber(), s);
  s->mState = kReady;
}

void SeqControl::merge(Player& p) {
  QAISequence& s = *p.handle;
  if (s.mPauseMode == 2) return;
  for (std::uint32_t& m : p.pending) m = 0;
  if ((p.flags & kStopRequested) != 0) {
    if (s.mFadeFrames == 0 || s.mState < kPlaying) {
      stopNow(s);
      return;
    }
    if (s.volumeMove(QAISequence::kFadeMove).set(0.0f, s.mFadeFrames) != QAIMove::kUnchanged) {
      p.flags |= kVolumeChanged;
    }
    s.mState = kFadingOut;
    p.flags &= ~kStopRequested;
  }
  place(s);
  s.mFrameCount += 1;
  if (p.flags == 0) return;
  TrackParamSlot& slot = p.rootSlot;
  std::uint32_t& rootPending = p.pending[kTracks];
  const auto update = [&](std::uint32_t flag, QAISequence::Group group, float& last,
                          float& out, std::uint32_t bit) {
    if ((p.flags & flag) == 0) return;
    const int n = mergedMoves(group);
    QAIMove* moves = group == QAISequence::kVolume ? &s.volumeMove(0) : &s.move(group, 0);
    if (!stepAll(moves, n)) p.flags &= ~flag;
    float v = 0.0f;
    switch (group) {
      case QAISequence::kVolume:
      case QAISequence::kPitch:
        v = 1.0f;
        for (int i = 0; i < n; ++i) v *= moves[i].current;
        break;
      case QAISequence::kFx:
        for (int i = 0; i < n; ++i) v += moves[i].current;
        v = clamp01(v);
        break;
      default:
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
    if (p.pending[i] == 0 || (i < kTracks && (ready & (1u << i)) == 0)) continue;
    TrackParamSlot& slot = i == kTracks ? p.rootSlot : p.trackSlots[i];
    // A slot the audio thread has not applied yet keeps its older bits.
    slot.pending |= p.pending[i];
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
  if (p.handle != &s) return;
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
    if (p.handle == s) sendPending(p);
  }
  for (Player& p : mPlayers) {
    QAISequence* s = p.handle;
    if (s != nullptr && s->mState == kFadingOut &&
        s->volumeMove(QAISequence::kFadeMove).current <= 0.0f) {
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
    if (s != nullptr && s->mState == kReady && s->mWaitId == -1 && p.hold == 0 &&
        p.root.mState == QASTrack::kStopped) {
      startRoot(p);
    }
  }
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
