// The sequence control's data: the archive path, the data cache's slots,
// the loads through the game's callback or the cache, the end of an
// asynchronous read, and giving the data up.
#include "Quarto/QAI/QAISeqControl.h"

#include <cstdio>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAS/QASTask.h"

namespace QAInter {

namespace {

// Info flags of sequences.
constexpr std::uint32_t kStays = 0x10;
constexpr std::uint32_t kMayUseAutoSlot = 0x20;
constexpr std::uint32_t kReadAtOnce = 0x40;
constexpr std::uint8_t kNoSlot = 255;

void onReadDone(std::uint32_t bytes, void* user) {
  SeqControl::Player* p = static_cast<SeqControl::Player*>(user);
  p->readBytes.store(bytes, std::memory_order_relaxed);
  p->readDone.store(true, std::memory_order_release);
}

}  // namespace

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

}  // namespace QAInter
