// The effect control: starts with their per-actor limits, the per-frame
// voice allocation by score, the start and update of effects on the
// effect sequence's tracks, and ducking.
#include "Quarto/QAI/QAISeControl.h"

#include <initializer_list>
#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISoundId.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/audio/dsp.h"
#include "support/QSUBytes.h"

namespace QAInter {

namespace {

// A row holds two bytes for each category: the voice count, then the limit for one actor.
constexpr std::uint32_t kRowSize = 2 * SeControl::kCategories;
constexpr std::uint8_t kNoTrack = 0xFF;
// The largest 32-bit score, so any effect ranks ahead of an empty entry.
constexpr std::int32_t kEmptyScore = 2147483647;

// Info flags of effects.
constexpr std::uint32_t kDucksMusic = 0x8;
constexpr std::uint32_t kLimitedRange = 0x20;
constexpr std::uint32_t kPitchJitterMask = 0xC0;
constexpr std::uint32_t kBankOffset = 0x800;
constexpr std::uint32_t kDistanceDelay = 0x1000;
// Byte 1 bit 3: every start makes a new instance.
constexpr std::uint32_t kNoReuse = 0x80000;

// Every row when the setup file brings none: 2 voices, 4 per actor.
const std::uint8_t kDefaultRow[kRowSize] = {2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4,
                                            2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4};

QAISe* makeHandle() {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(sizeof(QAISe), 8, heap);
  return block != nullptr ? new (block) QAISe() : nullptr;
}
// The handle was built by placement new in a heap block, so its destructor is called by hand
// before the block is freed.
void dropHandle(QAISe* e) {
  e->~QAISe();
  QKRHeap::free(e, nullptr);
}

SeControl::Factory gFactory = &makeHandle;
SeControl::Destroyer gDestroyer = &dropHandle;

QAISe* handleOf(QSUPtrLink* link) { return static_cast<QAISe*>(link->getObject()); }

std::int32_t priorityOf(const QAISe& e) { return e.mInfo != nullptr ? e.mInfo->priority() : 0; }
std::uint32_t flagsOf(const QAISe& e) { return e.mInfo != nullptr ? e.mInfo->flags() : 0; }

// Registered by init as the system's starter. An unknown id arrives with null info, and
// startEffect then refuses it and empties the slot.
bool startEffectById(QAIBasic*, std::uint32_t id, QAISound** handleSlot,
                     const QAISoundActor* actor, std::uint32_t fadeFrames,
                     std::uint8_t listener) {
  SeControl* control = SeControl::getCurrent();
  if (control == nullptr) return false;
  return control->startEffect(handleSlot, actor, id, fadeFrames, listener,
                              soundInfoTable().find(id));
}

}  // namespace

EffectTracks::~EffectTracks() = default;

SeControl* SeControl::sCurrent = nullptr;

void SeControl::setFactory(Factory factory, Destroyer destroyer) {
  // The two are accepted only as a pair, since a handle must be destroyed the way it was made.
  // Handles already in the lists go to whichever destroyer is set when the control is destroyed.
  const bool given = factory != nullptr && destroyer != nullptr;
  gFactory = given ? factory : &makeHandle;
  gDestroyer = given ? destroyer : &dropHandle;
}

SeControl::SeControl() {
  sCurrent = this;
  qstl::audio::set_system_sound_source(&SeControl::collectSystemSoundVoices);
}

// Handles sit in either the used or the free list, so both are emptied before the category is
// destroyed. The global hooks are cleared only if this control is still the current one; a newer
// control keeps its own registration.
SeControl::~SeControl() {
  for (std::uint32_t i = 0; i < mCategoryCount; ++i) {
    Category& c = mCategories[i];
    for (QSUPtrList* list : {&c.usedList, &c.freeList}) {
      while (QSUPtrLink* link = list->getFirst()) {
        list->remove(link);
        gDestroyer(handleOf(link));
      }
    }
    c.~Category();
  }
  if (mCategories != nullptr) QKRHeap::free(mCategories, nullptr);
  if (mLastSent != nullptr) QKRHeap::free(mLastSent, nullptr);
  if (sCurrent == this) {
    sCurrent = nullptr;
    qstl::audio::set_system_sound_source(nullptr);
    QAIBasic::setStarter(0, nullptr);
  }
}

const std::uint8_t* SeControl::row(std::uint32_t set) const {
  // Row offsets come from the file: a row that does not lie within the
  // table counts as the built-in one.
  if (mTable == nullptr || set >= mSetCount || 8 + 4 * set > mTableSize) return kDefaultRow;
  const std::uint32_t offset = qsu::be32(mTable + 4 + 4 * set);
  // The first test must come first: with offset beyond the size, the unsigned subtraction would
  // wrap to a huge number and pass the second.
  if (offset > mTableSize || mTableSize - offset < kRowSize) return kDefaultRow;
  return mTable + offset;
}

// The cap matters to allocate, whose candidate list and voice slots have kMaxVoices entries.
std::uint8_t SeControl::getVoices(std::uint32_t category) const {
  if (category >= kCategories) return 0;
  const std::uint8_t v = row(mCurrentSet)[2 * category];
  return v < kMaxVoices ? v : static_cast<std::uint8_t>(kMaxVoices);
}

std::uint8_t SeControl::getPerActorLimit(std::uint32_t category) const {
  return category < kCategories ? row(mCurrentSet)[2 * category + 1] : 0;
}

// Returns false without an audio heap or when categories already exist. With a table, the total
// voice count becomes the largest sum over its sets, so rows adding up to 20 and 26 give 26 and
// mLastSent has room for either set. Without one, the configured total stands.
bool SeControl::init(const std::uint8_t* table, std::uint32_t tableSize) {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr || mCategories != nullptr) return false;
  mTable = nullptr;
  mTableSize = 0;
  mSetCount = AudioSettings::getEffectCategorySets();
  if (table != nullptr && tableSize >= 4) {
    mTable = table;
    mTableSize = tableSize;
    mSetCount = qsu::be32(table);
  }
  mCategoryCount = soundInfoTable().getCategoryCount();
  if (mTable != nullptr) {
    std::uint32_t most = 0;
    for (std::uint32_t s = 0; s < mSetCount && 8 + 4 * s <= mTableSize; ++s) {
      const std::uint8_t* r = row(s);
      std::uint32_t sum = 0;
      for (std::uint32_t c = 0; c < mCategoryCount; ++c) {
        sum += r[2 * c] < kMaxVoices ? r[2 * c] : kMaxVoices;
      }
      if (sum > most) most = sum;
    }
    AudioSettings::setTotalEffectVoices(most);
  }
  if (mCategoryCount != 0) {
    void* block = QKRHeap::allocFrom(
        static_cast<std::uint32_t>(sizeof(Category)) * mCategoryCount, 8, heap);
    if (block == nullptr) return false;
    mCategories = static_cast<Category*>(block);
    for (std::uint32_t i = 0; i < mCategoryCount; ++i) new (&mCategories[i]) Category();
  }
  const std::uint32_t handles = AudioSettings::getEffectHandlesPerCategory();
  for (std::uint32_t i = 0; i < mCategoryCount; ++i) {
    for (std::uint32_t h = 0; h < handles; ++h) {
      // Each category gets its own fixed pool. Starts later take handles from it and never
      // allocate, so a full pool means an effect must give way.
      QAISe* e = gFactory();
      if (e == nullptr) return false;
      mCategories[i].freeList.append(&e->mLink);
    }
  }
  mLastSentCount = AudioSettings::getTotalEffectVoices();
  if (mLastSentCount != 0) {
    void* block = QKRHeap::allocFrom(
        static_cast<std::uint32_t>(sizeof(LastSent)) * mLastSentCount, 4, heap);
    if (block == nullptr) {
      mLastSentCount = 0;
      return false;
    }
    mLastSent = static_cast<LastSent*>(block);
    for (std::uint32_t i = 0; i < mLastSentCount; ++i) new (&mLastSent[i]) LastSent();
  }
  mDuckMask = 0;
  // Comes last, so no start is routed here through this call before the lists and mLastSent exist.
  // A failure above leaves it undone.
  QAIBasic::setStarter(0, &startEffectById);
  return true;
}

void SeControl::setCategoryVolume(std::uint32_t category, float volume) {
  if (category < mCategoryCount) mCategories[category].volume = volume;
}

void SeControl::setBlocked(std::uint32_t category, bool blocked) {
  if (category < mCategoryCount) mCategories[category].blocked = blocked;
}

bool SeControl::isBlocked(std::uint32_t category) const {
  return category < mCategoryCount && mCategories[category].blocked;
}

const SeControl::LastSent* SeControl::getLastSent(std::uint32_t track) const {
  return track < mLastSentCount ? &mLastSent[track] : nullptr;
}

QAISe* SeControl::getVoice(std::uint32_t category, std::uint32_t slot) const {
  return category < mCategoryCount && slot < kMaxVoices ? mCategories[category].voices[slot]
                                                        : nullptr;
}

std::uint32_t SeControl::getUsedCount(std::uint32_t category) const {
  return category < mCategoryCount ? mCategories[category].usedList.getNumLinks() : 0;
}

// New effects go to the front of the used list, so walks meet the newest first, and comparisons
// with <= or >= settle on the oldest of equals.
QAISe* SeControl::acquire(Category& c) {
  QSUPtrLink* link = c.freeList.getFirst();
  if (link == nullptr) return nullptr;
  c.usedList.prepend(link);
  QAISe* e = handleOf(link);
  e->onAcquire(link);
  return e;
}

void SeControl::refuseInto(QAISound** handleSlot) {
  if (handleSlot == nullptr) return;
  // A sound still held here plays on without the slot: when it ends it
  // must not clear the slot, which may hold another sound by then.
  QAISound* held = *handleSlot;
  if (held != nullptr && held != reinterpret_cast<QAISound*>(std::uintptr_t{1}) &&
      held->mHandleSlot == handleSlot) {
    held->mHandleSlot = nullptr;
  }
  *handleSlot = nullptr;
}

// Starts an effect, or renews one that already runs for the same owner, id and slot; both return
// true. The order is: blocked category, the sound held in the slot, unknown ids, the search of the
// used list, the limit for the actor, and last a handle from the pool. Callers must keep starting
// an effect that is not soundIsKept, as allocate releases it once a frame passes without a new
// start.
bool SeControl::startEffect(QAISound** handleSlot, const QAISoundActor* actor,
                            std::uint32_t soundId, std::uint32_t fadeFrames,
                            std::uint8_t listener, const SoundInfo* info) {
  if (!QAIBasic::isAudioEnabled()) return false;
  const std::uint32_t category = soundCategory(soundId);
  // A blocked category is refused before anything else: the slot is
  // cleared and whatever it held plays on.
  if (category < mCategoryCount && mCategories[category].blocked) {
    refuseInto(handleSlot);
    return false;
  }
  // Address 1 in the slot is a marker and not a sound, so it must not be dereferenced. It lets the
  // search below match a running effect of the same owner whatever slot it is in.
  const auto anySlot = reinterpret_cast<QAISound*>(std::uintptr_t{1});
  bool forAnySlot = false;
  if (handleSlot != nullptr) {
    QAISound* held = *handleSlot;
    if (held == anySlot) {
      *handleSlot = nullptr;
      forAnySlot = true;
    } else if (held != nullptr) {
      const bool sameKind = soundKind(held->mSoundId) == soundKind(soundId);
      const bool lowerPriority =
          info != nullptr && held->mInfo != nullptr && info->priority() < held->mInfo->priority();
      // The same id for the same slot is a restart, found below.
      if ((soundId & 0xC00) == 0x800 || soundId != held->mSoundId) {
        // The held sound wins only against a lower priority of the same kind; otherwise it is
        // stopped at once.
        if (sameKind && lowerPriority) return false;
        held->stop(0);
      }
    }
  }
  if (info == nullptr || category >= mCategoryCount) {
    refuseInto(handleSlot);
    return false;
  }
  Category& c = mCategories[category];
  const std::uint32_t limit = getPerActorLimit(category);
  void* const owner = actor != nullptr ? actor->actor : nullptr;
  const std::int32_t priority = info->priority();

  std::uint32_t count = 0;
  QAISe* lowest = nullptr;
  for (QSUPtrLink* link = c.usedList.getFirst(); link != nullptr;) {
    QAISe* e = handleOf(link);
    link = link->getNext();
    // Effects started without an actor share the null owner and are counted together.
    if (e->mActor != owner) continue;
    ++count;
    if (lowest == nullptr || priorityOf(*e) <= priorityOf(*lowest)) lowest = e;
    const bool sameSlot = forAnySlot || e->mHandleSlot == handleSlot;
    if (e->mSoundId != soundId || (info->flags() & kNoReuse) != 0 || !sameSlot) continue;
    if (soundBit11(soundId)) {
      // A new instance replaces the running one; the per-actor count no
      // longer includes it.
      releaseEffect(e);
      --count;
      if (lowest == e) lowest = nullptr;
      break;
    }
    // A renewed effect on a track goes to state 4, which allocate turns into 3, an update without
    // a new start. One that has no track goes back to waiting in state 1.
    e->mState = e->mTrack != kNoTrack ? 4 : 1;
    // After the any-slot marker the caller's slot is empty, so the effect moves into it and its
    // former slot is cleared, leaving one slot for the handle.
    if (handleSlot != nullptr && *handleSlot == nullptr) {
      if (e->mHandleSlot != nullptr) *e->mHandleSlot = nullptr;
      e->mHandleSlot = handleSlot;
      *handleSlot = e;
    }
    return true;
  }
  // The oldest effect of lowest priority gives way to an equal or higher one, except that an equal
  // one in state 5 stays. A limit of 0 never takes effect, because with count 0 there is no
  // lowest.
  if (count == limit && lowest != nullptr) {
    if (priority < priorityOf(*lowest) || (priority == priorityOf(*lowest) && lowest->mState == 5)) {
      return false;
    }
    releaseEffect(lowest);
  }

  QAISe* e = acquire(c);
  // The pool is empty, so the farthest effect of the category is replaced, unless its priority is
  // higher than the new one's. Equal priority is enough to replace it.
  if (e == nullptr) {
    QAISe* farthest = nullptr;
    for (QSUPtrLink* link = c.usedList.getFirst(); link != nullptr; link = link->getNext()) {
      QAISe* u = handleOf(link);
      if (farthest == nullptr ||
          u->mListenerPositions[0].distance >= farthest->mListenerPositions[0].distance) {
        farthest = u;
      }
    }
    if (farthest == nullptr || priorityOf(*farthest) > priority) {
      if (handleSlot != nullptr) *handleSlot = nullptr;
      return false;
    }
    releaseEffect(farthest);
    e = acquire(c);
    if (e == nullptr) return false;
  }
  // The moves go back to neutral before init, so nothing set for the handle's previous sound
  // carries over.
  e->resetParams();
  e->mState = 1;
  e->mTrack = kNoTrack;
  e->init(handleSlot, actor, soundId, fadeFrames, listener, info);
  if (handleSlot != nullptr) *handleSlot = e;
  return true;
}

// An effect in state 1 has no voice yet, so there is nothing to fade and it is released at once.
// For others, slot 6 glides to 0 and processFrame releases the effect when it arrives; until then
// the handle stays in use.
void SeControl::stopEffect(QAISe* e, std::uint32_t fadeFrames) {
  if (e == nullptr || e->mState == 0) return;
  if (fadeFrames == 0 || e->mState == 1) {
    releaseEffect(e);
    return;
  }
  e->mFadeFrames = fadeFrames;
  e->move(QAISe::kVolume, 6).set(0.0f, fadeFrames);
}

void SeControl::stopCategory(std::uint32_t category, std::uint32_t soundId) {
  if (category >= mCategoryCount) return;
  QSUPtrLink* link = mCategories[category].usedList.getFirst();
  while (link != nullptr) {
    QAISe* e = handleOf(link);
    // The next link is read first, because stopEffect with 0 frames moves this one to the free
    // list.
    link = link->getNext();
    if (soundId == kAnyId || e->mSoundId == soundId) stopEffect(e, 0);
  }
}

void SeControl::silenceTrack(QAISe& e) {
  if (mTracks == nullptr || e.mTrack == kNoTrack) return;
  mTracks->writePort(e.mTrack, 0, 0);
  mTracks->requestInterrupt(e.mTrack);
}

// Gives the handle back to its pool. The track is silenced and the ducking undone first, as both
// need mTrack, which is cleared further down. The voice slots are searched so that none keeps a
// handle that may soon serve another sound. State 0 makes a second call do nothing.
void SeControl::releaseEffect(QAISe* e) {
  if (e == nullptr || e->mState == 0) return;
  if (mTracks != nullptr && e->mState != 1 && e->mTrack != kNoTrack) {
    silenceTrack(*e);
    unduck(*e);
  }
  const std::uint32_t category = soundCategory(e->mSoundId);
  if (category < mCategoryCount) {
    Category& c = mCategories[category];
    for (QAISe*& v : c.voices) {
      if (v == e) v = nullptr;
    }
    e->releaseHandle();
    e->mTrack = kNoTrack;
    e->mState = 0;
    c.usedList.remove(&e->mLink);
    c.freeList.prepend(&e->mLink);
    e->onRelease(&e->mLink);
  }
}

// Lower scores rank first. Priority 100 gives (255 - 100) * 76 = 11780. With a maximum distance of
// 2000, t is 2, so this counts 5890; a distance of 500 adds 250, and a z of 100 adds 6 * 100 / 2 =
// 300, for 6440 in all.
std::int32_t SeControl::score(const QAISe& e) const {
  std::int32_t p = priorityOf(e);
  if (e.mPriorityOffset != 0) p += e.mPriorityOffset;
  // The range also keeps the product within 16 bits: 255 * 76 is 19380.
  p = p < 0 ? 0 : (p > 255 ? 255 : p);
  float t = AudioSettings::getMaxDistance() / 1000.0f;
  if (t == 0.0f) t = 1.0f;
  const std::uint32_t l = e.mListener == QAISound::kAllListeners ? 0 : e.mListener;
  const QAIListenerPosition* pos =
      e.mListenerPositions != nullptr && l < e.mListenerSlots ? &e.mListenerPositions[l] : nullptr;
  const float distance = pos != nullptr ? pos->distance : 0.0f;
  const auto base = static_cast<std::int16_t>((255 - p) * 76);
  std::int32_t s = static_cast<std::int32_t>(static_cast<float>(base) / t) +
                   static_cast<std::int32_t>(distance / t);
  if (pos != nullptr && pos->z > 0.0f) s += static_cast<std::int32_t>(6.0f * pos->z / t);
  return s;
}

// Chooses which effects hold the category's voices this frame. It drops finished and distant
// effects, ranks the rest by score, marks the best n, and then settles the voice slots. The states
// used are 1 waiting, 2 chosen but not started, 3 playing and due for an update, 4 playing and
// still wanted, 5 needs a new start to go on.
void SeControl::allocate(std::uint32_t category) {
  Category& c = mCategories[category];
  const std::uint32_t n = getVoices(category);
  struct Candidate {
    std::int32_t score;
    std::uint8_t state;
    QAISe* effect;
  };
  Candidate list[kMaxVoices];
  for (Candidate& k : list) k = Candidate{kEmptyScore, 0xFF, nullptr};

  for (QSUPtrLink* link = c.usedList.getFirst(); link != nullptr;) {
    QAISe* e = handleOf(link);
    // Read before the effect may be released, which moves its link to another list.
    link = link->getNext();
    const bool kept = soundIsKept(e->mSoundId);
    // A kept effect waits for a voice only for a limited number of frames and is then given up.
    // Others depend on being started again and do not count down.
    if (e->mState == 1 && kept) --e->mWaitCountdown;
    if ((e->mState == 5 && !kept) || e->mWaitCountdown == 0) {
      releaseEffect(e);
      continue;
    }
    if (e->mState == 0) continue;
    e->refreshListenerPosition(e->mListener == QAISound::kAllListeners ? 0 : e->mListener);
    e->mScore = score(*e);
    // 1e10 lies above the cap of 2^31 used in the test below, so effects without the flag are
    // never out of range.
    const float rangeLimit =
        (flagsOf(*e) & kLimitedRange) != 0 ? AudioSettings::getMaxDistance() : 1e10f;
    const float d = e->soundDistance();
    if ((d < 2147483648.0f ? d : 2147483648.0f) > rangeLimit) {
      // A kept effect out of range ends for good. Any other keeps its handle without a track, so
      // that a further start puts it back to waiting; without one it is released in the next
      // frame.
      if (kept) {
        releaseEffect(e);
      } else {
        silenceTrack(*e);
        for (QAISe*& v : c.voices) {
          if (v == e) v = nullptr;
        }
        e->mTrack = kNoTrack;
        e->mState = 5;
      }
      continue;
    }
    // Insertion into a list sorted by rising score, where the last entry falls off. With n = 2,
    // scores of 500, 300 and 400 leave 300 and 400. On equal scores the lower state goes first.
    for (std::uint32_t i = 0; i < n; ++i) {
      if (list[i].score > e->mScore || (list[i].score == e->mScore && list[i].state >= e->mState)) {
        for (std::uint32_t j = n - 1; j > i; --j) list[j] = list[j - 1];
        list[i] = Candidate{e->mScore, e->mState, e};
        break;
      }
    }
  }
  // Only ranked effects change state. One that still shows 4 after this loop has lost its place,
  // and the slot loop below relies on that.
  for (std::uint32_t i = 0; i < n; ++i) {
    if (list[i].effect == nullptr) continue;
    if (list[i].effect->mState == 1) list[i].effect->mState = 2;
    else if (list[i].effect->mState == 4) list[i].effect->mState = 3;
  }
  auto inSlot = [&c, n](const QAISe* e) {
    for (std::uint32_t j = 0; j < n; ++j) {
      if (c.voices[j] == e) return true;
    }
    return false;
  };
  auto takeOff = [&list, n](const QAISe* e) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (list[i].effect == e) list[i].effect = nullptr;
    }
  };
  for (std::uint32_t j = 0; j < n; ++j) {
    QAISe* o = c.voices[j];
    if (o != nullptr) {
      if (o->mState == 0 || o->mState == 5) {
        c.voices[j] = nullptr;
      } else if (o->mState == 4) {
        c.voices[j] = nullptr;
        if (soundIsKept(o->mSoundId)) {
          releaseEffect(o);
        } else {
          o->mTrack = kNoTrack;
          o->mState = 1;
        }
      } else {
        // It keeps its slot, so it leaves the list and cannot be given a second one. Staying in
        // the same slot matters because the track number follows from it.
        takeOff(o);
        continue;
      }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      QAISe* k = list[i].effect;
      // State 3 belongs to an effect that already plays on a track, so only newly chosen ones fill
      // an empty slot.
      if (k == nullptr || k->mState == 3) continue;
      if (inSlot(k)) break;
      c.voices[j] = k;
      list[i].effect = nullptr;
      break;
    }
  }
}

// Sends only values that differ from the last ones recorded for the track, and queues the track
// once for all of them. In state 2 the values are recorded but not sent; getLastSent gives them
// out, and later frames compare against them.
void SeControl::applyParams(QAISe& e, std::uint8_t track, float categoryVolume) {
  if (track >= mLastSentCount) return;
  const float values[EffectTracks::kParams] = {
      e.combine(QAISe::kVolume) * categoryVolume, e.combine(QAISe::kPitch),
      e.combine(QAISe::kFx), e.combine(QAISe::kPan), e.combine(QAISe::kDolby)};
  LastSent& last = mLastSent[track];
  bool pending = false;
  for (int k = 0; k < EffectTracks::kParams; ++k) {
    if (values[k] == last.values[k]) continue;
    last.values[k] = values[k];
    if (e.mState != 2) {
      mTracks->setParam(track, static_cast<EffectTracks::Param>(k), values[k]);
      pending = true;
    }
  }
  if (pending) mTracks->queue(track);
}

void SeControl::duck(QAISe& e) {
  mTracks->duckOthers(static_cast<float>(AudioSettings::getDuckVolume()) / 127.0f,
                      AudioSettings::getDuckMoveFrames());
  // One bit for each ducking track, so that unduck can tell when the last one has ended.
  mDuckMask |= 1u << (e.mTrack & 31);
}

// With tracks 2 and 5 ducking, the mask is 0x24. Releasing 2 leaves 0x20 and the volume stays
// down; releasing 5 empties it and brings the volume back to 1. An effect whose bit is not set
// changes nothing.
void SeControl::unduck(QAISe& e) {
  if ((flagsOf(e) & kDucksMusic) == 0) return;
  const std::uint32_t bit = 1u << (e.mTrack & 31);
  if ((mDuckMask & bit) == 0) return;
  mDuckMask &= ~bit;
  if (mDuckMask == 0) mTracks->duckOthers(1.0f, AudioSettings::getDuckMoveFrames());
}

// Prepares the track and starts the effect on it. The track number is set first because duck uses
// it, the jitter and stored ports come before updateParams, and the state stays 2 until the end so
// that the first values jump into place.
void SeControl::startOnVoice(QAISe& e, std::uint8_t v, Category& c) {
  e.mTrack = v;
  const std::uint32_t flags = flagsOf(e);
  if ((flags & kDucksMusic) != 0) duck(e);
  if ((flags & kPitchJitterMask) != 0) {
    const std::uint32_t jitter = (flags & kPitchJitterMask) >> 6;
    // Flag bits 0x40, 0x80 and 0xC0 give a jitter of up to 15, 31 and 63; updatePitch adds it in
    // units of 1/192.
    const std::uint8_t mask = jitter == 1 ? 0x0F : (jitter == 2 ? 0x1F : 0x3F);
    e.mPitchJitter = static_cast<std::uint8_t>(
        static_cast<std::int32_t>(random01() * 255.0f) & mask);
  }
  for (std::uint8_t k = 0; k < 16; ++k) {
    if ((e.mPortDirty & (1u << k)) == 0) continue;
    mTracks->writePort(v, k, static_cast<std::uint16_t>(e.mPorts[k]));
    e.mPortDirty = static_cast<std::uint16_t>(e.mPortDirty & ~(1u << k));
  }
  e.updateParams();
  QAIBasic* system = QAIBasic::getCurrent();
  if (system != nullptr) system->applyTableEntry(&e);
  // The fade-in starts slot 6 at 0 and glides to 1. mFadeFrames is then cleared, because
  // processFrame takes a nonzero value together with a volume of 0 as the end of a fade-out.
  if (e.mFadeFrames > 1) {
    e.move(QAISe::kVolume, 6).reset(0.0f);
    e.move(QAISe::kVolume, 6).set(1.0f, e.mFadeFrames);
    e.mFadeFrames = 0;
  }
  applyParams(e, v, c.volume);
  // The echo delay of a far sound, for a single listener only.
  std::uint16_t delay = 0;
  const std::uint16_t delayMax = AudioSettings::getDistanceDelayMax();
  if (AudioSettings::getListenerCount() == 1 && (flags & kDistanceDelay) != 0) {
    const float maxDistance = AudioSettings::getMaxDistance();
    const float d = e.soundDistance();
    const auto dist = static_cast<std::uint32_t>(d);
    const auto maxd = static_cast<std::uint32_t>(maxDistance);
    // With a largest delay of 60 and a maximum distance of 2000, a sound at 500 gets 60 * 500 /
    // 2000 = 15. The test on maxd also covers a maximum below 1, which would become a zero
    // divisor.
    delay = d >= maxDistance || maxd == 0
                ? delayMax
                : static_cast<std::uint16_t>((std::uint32_t{delayMax} * dist) / maxd);
  }
  mTracks->writePort(v, 3, delay);
  mTracks->writePort(v, 6, system != nullptr && system->getActorFlag(e.mActorInfo) ? 1 : 0);
  std::uint32_t number = e.mInfo != nullptr ? e.mInfo->dataNumber() : 0;
  if ((flags & kBankOffset) != 0 && system != nullptr) {
    number += system->getVariantOffset(e.mActorInfo);
  }
  mTracks->writePort(v, 4, static_cast<std::uint16_t>(number));
  // Port 0 is written after the others, so the delay, flag and number are in place when it is set.
  // While it still reads 1, processFrame does not take the effect as ended.
  mTracks->writePort(v, 0, 1);
  // A kept effect counts as wanted in the next frame by itself; another needs a new start before
  // then.
  e.mState = soundIsKept(e.mSoundId) ? 4 : 5;
}

// Runs in three passes: voices are allocated, moves advance one step, and then each voice is
// started, updated or released. Allocation must come first, since the last pass acts on the states
// it sets. Without tracks nothing happens, so no countdown runs either.
void SeControl::processFrame() {
  if (mTracks == nullptr) return;
  for (std::uint32_t c = 0; c < mCategoryCount; ++c) {
    // A category with no voices is skipped entirely, so its waiting effects stay as they are.
    if (getVoices(c) != 0) allocate(c);
  }
  // Pause mode 2 holds the moves, so fades and glides go on from the same point afterwards.
  if (mTracks->pauseMode() != 2) {
    for (std::uint32_t c = 0; c < mCategoryCount; ++c) {
      for (QSUPtrLink* link = mCategories[c].usedList.getFirst(); link != nullptr;
           link = link->getNext()) {
        handleOf(link)->stepMoves();
      }
    }
  }
  // Counts on across the categories, so each has its own run of tracks: with 2 and 3 voices, the
  // second category uses tracks 2 to 4. It advances for empty slots too, or the later tracks would
  // shift.
  std::uint32_t v = 0;
  for (std::uint32_t ci = 0; ci < mCategoryCount; ++ci) {
    Category& c = mCategories[ci];
    const std::uint32_t n = getVoices(ci);
    for (std::uint32_t j = 0; j < n; ++j, ++v) {
      QAISe* e = c.voices[j];
      if (e == nullptr) continue;
      ++e->mFrameCount;
      const auto track = static_cast<std::uint8_t>(e->mTrack != kNoTrack ? e->mTrack : v);
      const std::uint16_t port2 = mTracks->readPort(track, 2);
      const std::uint16_t port0 = mTracks->readPort(track, 0);
      if (e->mState == 2) {
        startOnVoice(*e, static_cast<std::uint8_t>(v), c);
      } else if (port2 == 0 && port0 != 1) {
        releaseEffect(e);
      } else if (e->mState == 3) {
        // The last step of a move copies its target, so a finished fade-out is exactly 0 and the
        // comparison holds. mFadeFrames must be nonzero as well, so a volume of 0 in this slot
        // alone does not end the effect.
        if (e->mFadeFrames != 0 && e->move(QAISe::kVolume, 6).current == 0.0f) {
          releaseEffect(e);
        } else {
          e->updateParams();
          applyParams(*e, static_cast<std::uint8_t>(v), c.volume);
          e->mState = soundIsKept(e->mSoundId) ? 4 : 5;
        }
      }
    }
  }
}

}  // namespace QAInter
