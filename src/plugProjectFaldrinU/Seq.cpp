// The sound layer's sequences and a scene's sequence list.
#include "TSSystem/Seq.h"

#include <cstring>

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSSystem/Director.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TextData.h"

namespace TSSystem {

namespace {

// Plays a scene's music and effect sequences through the sound kit. A sequence finds its archive
// file in init(), reads it into its own SeqHeap buffer, and starts by handing the kit its SeqInfo
// bytes and the handle to fill in. The kit then comes back through seqDataCallback(), which
// reaches the buffer by way of the sound's mOwner. SeqMgr keeps the sequences of a scene in a
// linked list and drives them once per exec(), where reserved starts and resumes take effect.
// Directed music adds track objects and directors, and jump music passes jump numbers from request
// to pending to current.
constexpr const char* kFile = "src/plugProjectFaldrinU/TSSeq";

// The bytes not set here stay zero. Bytes 6 and 7, the data number, are filled in later by
// setDataNumber().
SeqInfo makeInfo(std::uint8_t b1, std::uint8_t b2, std::uint8_t priority, std::uint8_t player,
                 std::uint8_t volume) {
  SeqInfo info{};
  info.raw[1] = b1;
  info.raw[2] = b2;
  info.raw[4] = priority;
  info.raw[5] = player;
  const float one = 1.0f;
  std::memcpy(&info.raw[8], &one, sizeof one);
  info.raw[12] = volume;
  return info;
}

// The kit reads these bytes as its own SoundInfo, so the offsets written in makeInfo() and
// setDataNumber() have to match that type's layout.
const QAInter::SoundInfo* kitInfo(const SeqInfo& info) {
  return reinterpret_cast<const QAInter::SoundInfo*>(info.raw);
}

// The archive entry of a file name (-1 when it is not there).
std::int32_t findArchiveEntry(QKRArchive* archive, const char* name) {
  if (archive == nullptr || name == nullptr) return -1;
  const QKRArchive::SEntry* entry = archive->findNamedEntry(name);
  if (entry == nullptr) return -1;
  // The archive returns a pointer to the entry, while the loader wants a number, so the entries
  // are compared by address until the position is found.
  for (std::uint32_t i = 0; i < archive->getFileCount(); ++i) {
    if (archive->entryAt(i) == entry) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// High byte first: 0x0123 is stored as 0x01, 0x23. Bits above the low 16 are dropped.
void setDataNumber(SeqInfo& info, std::uint32_t number) {
  info.raw[6] = static_cast<std::uint8_t>(number >> 8);
  info.raw[7] = static_cast<std::uint8_t>(number);
}

SoundObserver gObserver = nullptr;

}  // namespace

// The previous observer is returned so that a caller can put it back; null turns the reports off.
SoundObserver setSoundObserver(SoundObserver observer) {
  const SoundObserver previous = gObserver;
  gObserver = observer;
  return previous;
}

void notifySoundRequest(SoundRequest::Kind kind, std::uint32_t id, const void* object, std::int32_t value) {
  if (gObserver != nullptr) gObserver(SoundRequest{kind, id, object, value});
}

// The presets differ in player, priority and volume, and the effect sequence alone gets priority
// 255. The volume is just a starting value: SeqBase::init() and StreamBgm::startSeq() overwrite
// byte 12 when their data list exists.
SeqInfo seSeqInfo() { return makeInfo(0x1F, 0, 255, 0, 127); }
SeqInfo mainSeqInfo() { return makeInfo(0x1F, 0, 127, 1, 50); }
SeqInfo otherSeqInfo() { return makeInfo(0, 0, 127, 1, 50); }
SeqInfo bossSeqInfo() { return makeInfo(0, 0, 127, 2, 40); }
SeqInfo keyGetSeqInfo() { return makeInfo(0, 0x1F, 127, 4, 35); }

LoadStatus::LoadStatus() { qstl::os::init_mutex(&mMutex); }

void LoadStatus::add(int n) {
  qstl::os::lock_mutex(&mMutex);
  // Loads are counted up and down through the same function, with n as 1 or -1. The counter is one
  // byte wide, so it holds at most 255 loads at a time.
  mPending = static_cast<std::uint8_t>(mPending + n);
  qstl::os::unlock_mutex(&mMutex);
}

std::uint8_t LoadStatus::pending() {
  qstl::os::lock_mutex(&mMutex);
  const std::uint8_t n = mPending;
  qstl::os::unlock_mutex(&mMutex);
  return n;
}

// The size is rounded up to a multiple of 32, the alignment of the buffer: 100 becomes 128, and
// 128 stays 128. An empty file gets no buffer, and loadAsync() then takes its failure path.
SeqHeap::SeqHeap(SeqBase* owner, std::uint32_t fileSize)
    : mOwner(owner), mSize((fileSize + 31u) & ~31u) {
  if (mSize != 0) mBuffer = QKRHeap::alloc(mSize, 32, QKRHeap::getCurrentHeap());
}

SeqHeap::~SeqHeap() {
  if (mBuffer != nullptr) QKRHeap::freeFromAnyHeap(mBuffer);
}

namespace {

void onHeapRead(std::uint32_t size, void* user) { static_cast<SeqHeap*>(user)->onLoaded(size); }

}  // namespace

void SeqHeap::loadAsync(LoadStatus* status) {
  TS_ASSERT(kFile, mLoadedSize == 0);
  mStatus = status;
  // The load is counted before it is posted, since onLoaded() may run before loadResourceAsync()
  // has returned. A failed post takes the count back.
  if (status != nullptr) status->add(1);
  QKRArchive* archive = QAIBasic::getSequenceArchive();
  const bool posted = archive != nullptr && mBuffer != nullptr && mOwner->getFileIndex() >= 0 &&
                      QASDiscTask::loadResourceAsync(archive, static_cast<std::uint32_t>(mOwner->getFileIndex()),
                                                     mBuffer, mSize, &onHeapRead, this);
  if (!posted) {
    if (status != nullptr) status->add(-1);
    mStatus = nullptr;
    Sys::panic(kFile, __LINE__, "SeqBase::loadSeqAsync() fault loading sequence");
  }
}

void SeqHeap::onLoaded(std::uint32_t size) {
  mLoadedSize = size;
  // The owner is told before the count drops, so whoever waits for pending() to reach 0 finds
  // onDataLoaded() already done.
  mOwner->onDataLoaded();
  TS_ASSERT(kFile, size != 0);
  if (mStatus != nullptr) mStatus->add(-1);
}

SeqBase::SeqBase(const char* name, const SeqInfo& info) : mInfo(info) {
  qstl::os::init_mutex(&mLock);
  if (name != nullptr) {
    const std::size_t length = std::strlen(name);
    // The name is copied, so the caller's string need not outlive the constructor. If the
    // allocation fails mName stays null, init() returns early and there is no heap to load.
    mName = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1), 4, QKRHeap::getCurrentHeap()));
    if (mName != nullptr) std::memcpy(mName, name, length + 1);
  }
}

SeqBase::~SeqBase() {
  delete mHeap;
  if (mName != nullptr) QKRHeap::freeFromAnyHeap(mName);
}

void SeqBase::init() {
  if (mName == nullptr) return;
  // The volume listed for this name replaces the preset's value.
  if (SeqDataList::sInstance != nullptr) mInfo.raw[12] = SeqDataList::sInstance->getVolume(mName);
  QKRArchive* archive = QAIBasic::getSequenceArchive();
  mFileIndex = findArchiveEntry(archive, mName);
  if (mFileIndex < 0) {
    Sys::panic(kFile, __LINE__, "not find(%s)", mName);
    return;
  }
  setDataNumber(mInfo, static_cast<std::uint32_t>(mFileIndex));
  // The file index has to be known by now: it gives the size of the buffer here and selects the
  // file in loadAsync().
  mHeap = new SeqHeap(this, QASDiscTask::getResourceSize(archive, static_cast<std::uint32_t>(mFileIndex)));
}

void SeqBase::loadSeqAsync(LoadStatus* status) {
  // Without audio output no sequence starts, so none needs its data.
  if (mHeap != nullptr && QAIBasic::isAudioEnabled()) mHeap->loadAsync(status);
}

void SeqBase::startKitSequence(std::uint32_t id) {
  SysIF* sound = SysIF::sInstance;
  QAISound** slot = getHandle();
  TS_ASSERT(kFile, slot != nullptr);
  if (sound == nullptr || slot == nullptr || sound->getSeqControl() == nullptr) return;
  qstl::os::lock_mutex(&mLock);
  sound->getSeqControl()->startSequence(slot, nullptr, id, 0, QAISound::kAllListeners, kitInfo(mInfo));
  // The handle tells whether the start worked: the kit leaves it null when nothing was started.
  // The lock is released before the panic.
  QAISound* started = *slot;
  if (started == nullptr) {
    qstl::os::unlock_mutex(&mLock);
    Sys::panic(kFile, __LINE__, "seq not played");
    return;
  }
  // The cast relies on the sequence control handing out SeqSound objects. seqDataCallback() finds
  // the data through mOwner, so a sound without it gets none.
  static_cast<SeqSound*>(started)->mOwner = this;
  applyVolumes();
  mRootTrack = nullptr;
  QAInter::SeqControl* control = sound->getSeqControl();
  // The player whose handle is the new sound gives the root track. It is kept because the track
  // can run on after the sound has gone, which isPlaying() and findStoppedSeqByRootTrack() depend
  // on.
  for (std::uint32_t i = 0; i < QAInter::SeqControl::kPlayers; ++i) {
    if (control->getPlayer(i).handle == started) mRootTrack = &control->getPlayer(i).root;
  }
  qstl::os::unlock_mutex(&mLock);
}

void SeqBase::startSeq() {
  // The file index fills the low bits of the sound id; a sequence without a file uses 0. The
  // request is reported even when audio is off and nothing will start.
  const std::uint32_t id = getSoundIdBase() | static_cast<std::uint32_t>(mFileIndex < 0 ? 0 : mFileIndex);
  notifySoundRequest(SoundRequest::kSeqStart, id, this, 0);
  if (!QAIBasic::isAudioEnabled()) return;
  startKitSequence(id);
}

void SeqBase::stopSeq(std::uint32_t fadeFrames) {
  notifySoundRequest(SoundRequest::kSeqStop, 0, this, static_cast<std::int32_t>(fadeFrames));
  QAISound* sound = getSound();
  if (sound == nullptr) return;
  qstl::os::lock_mutex(&mLock);
  sound->stop(fadeFrames);
  qstl::os::unlock_mutex(&mLock);
}

void SeqBase::pauseOn(std::int32_t type) {
  // A second pause is ignored until pauseOff(), so the first type decides how the sequence is
  // resumed.
  if (mPauseState != kNotPaused) return;
  QAISound** slot = getHandle();
  TS_ASSERT(kFile, slot != nullptr);
  TS_ASSERT(kFile, type >= 0 && type <= 3);
  if (slot == nullptr || type < 0 || type > 3) return;
  mPauseState = type;
  QAISound* sound = *slot;
  if (sound == nullptr) {
    // With no sound there is nothing to pause, and the state goes back so that a later pauseOn()
    // still works.
    mPauseState = kNotPaused;
    return;
  }
  switch (type) {
    case kFullPause:
      // Type 1 is a stream, whose sound is no QAISequence, so the cast must not be reached for it.
      // The pause state is set all the same.
      if (getSeqType() != 1) static_cast<QAISequence*>(sound)->setPauseMode(2, 30);
      break;
    case kSilenced:
      // The last argument, 11, differs from the 8 and 3 used in applyVolumes(). pauseOff() writes
      // 1.0 with the same 11, so it need not know the option volume.
      sound->setVolume(0.0f, 15, 11);
      break;
    case kDucked: {
      // 127 is full volume: an mDuckVolume of 64 gives about 0.5, and anything above 127 is held
      // at 1.0.
      const float duck = static_cast<float>(mDuckVolume) / 127.0f;
      sound->setVolume(duck < 1.0f ? duck : 1.0f, 15, 11);
      break;
    }
    default:
      stopSeq(0);
      break;
  }
}

void SeqBase::pauseOff() {
  QAISound** slot = getHandle();
  TS_ASSERT(kFile, slot != nullptr);
  QAISound* sound = slot != nullptr ? *slot : nullptr;
  switch (mPauseState) {
    case kSilenced:
    case kDucked:
      if (sound != nullptr) sound->setVolume(1.0f, 15, 11);
      break;
    case kStopped:
      // A stopped sequence has no sound left to resume, so it is started anew.
      startSeq();
      break;
    case kFullPause:
      if (sound != nullptr && getSeqType() != 1) static_cast<QAISequence*>(sound)->setPauseMode(0, 30);
      break;
    default:
      break;
  }
  mPauseState = kNotPaused;
}

namespace {

// The bit of value 2 does not count: states 0 and 2 mean not running, 1 and 3 mean running.
bool runs(const QASTrack* track) { return track != nullptr && (track->mState & ~2u) != 0; }

}  // namespace

void SeqBase::exec() {
  // Reservations count frames down and act on reaching 0, so a value of 1 fires at the next exec()
  // and 0 means none is set.
  if (mPlayReservation != 0 && --mPlayReservation == 0) startSeq();
  if (mResumeReservation != 0 && --mResumeReservation == 0) pauseOff();
  // The root track belongs to a player that other sequences may use later, so the pointer is
  // dropped once both the sound and the track have ended.
  if (getSound() == nullptr && mRootTrack != nullptr && !runs(mRootTrack)) mRootTrack = nullptr;
}

// A sequence in its fade-out may have lost its sound while its tracks still run. It counts as
// playing until they end, and SceneMgr::deleteScene() waits for that.
bool SeqBase::isPlaying() { return getSound() != nullptr || runs(mRootTrack); }

void SeqBase::applyVolumes() {
  QAISound* sound = getSound();
  const SysIF* system = SysIF::sInstance;
  if (sound == nullptr || system == nullptr) return;
  sound->setVolume(system->getBgmVolume(), 0, 8);
  sound->setVolume(0.8f, 0, 3);
}

// This runs before ~SeqBase() frees the data buffer, so the sound is told to stop while its data
// still exists. mSound is tested again because stop(0) may have emptied the handle.
BgmSeq::~BgmSeq() {
  if (mSound != nullptr) mSound->stop(0);
  if (mSound != nullptr) static_cast<SeqSound*>(mSound)->mOwner = nullptr;
}

StreamBgm::~StreamBgm() {
  if (mStream != nullptr) {
    static_cast<StreamSound*>(mStream)->mOwner = nullptr;
    mStream->stop(0);
  }
}

void StreamBgm::startSeq() {
  notifySoundRequest(SoundRequest::kSeqStart, mStreamId, this, 0);
  if (!QAIBasic::isAudioEnabled()) return;
  if (StreamDataList::sInstance != nullptr) mInfo.raw[12] = StreamDataList::sInstance->getVolume(mStreamId);
  SysIF* sound = SysIF::sInstance;
  if (sound == nullptr || sound->getStreamControl() == nullptr) return;
  // The stream's file comes from the kit's table entry of the id.
  if (const QAInter::SoundInfo* entry = QAInter::soundInfoTable().find(mStreamId)) {
    // The number is written into mInfo before startStream(), which reads it through kitInfo().
    setDataNumber(mInfo, entry->dataNumber());
  }
  qstl::os::lock_mutex(&mLock);
  sound->getStreamControl()->startStream(&mStream, nullptr, mStreamId, 0, QAISound::kAllListeners,
                                         kitInfo(mInfo));
  QAISound* started = mStream;
  // A filled handle is not enough: it might hold a sound other than the one asked for, so the id
  // is compared too.
  if (started == nullptr || started->mSoundId != mStreamId) {
    qstl::os::unlock_mutex(&mLock);
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  static_cast<StreamSound*>(started)->mOwner = this;
  applyVolumes();
  qstl::os::unlock_mutex(&mLock);
}

void StreamBgm::applyVolumes() {
  QAISound* sound = getSound();
  const SysIF* system = SysIF::sInstance;
  if (sound == nullptr || system == nullptr) return;
  if (mStreamId == 0xC001101Fu) {
    // This stream ignores the option music volume.
    sound->setVolume(1.0f, 0, 8);
    sound->setVolume(0.8f, 0, 3);
    return;
  }
  sound->setVolume(system->getBgmVolume(), 0, 8);
  sound->setVolume(0.5f, 0, 3);
}

DirectedBgm::~DirectedBgm() {
  // The directors hold the tracks: they go first.
  if (mOwnsDirectors != 0) delete mDirectors;
  mDirectors = nullptr;
  delete mRoot;
  for (SeqTrackChild*& child : mChildren) {
    delete child;
    child = nullptr;
  }
}

void DirectedBgm::init() {
  BgmSeq::init();
  // The tracks are made here and not in the constructor, where the newRootTrack() of a derived
  // class could not yet be reached. The root comes first because newChildTrack() receives it.
  mRoot = newRootTrack();
  TS_ASSERT(kFile, mRoot != nullptr);
  for (int i = 0; i < kChildTracks; ++i) mChildren[i] = newChildTrack(i, mRoot);
  mTracksMade = 1;
}

SeqTrackRoot* DirectedBgm::newRootTrack() { return new SeqTrackRoot(); }
SeqTrackChild* DirectedBgm::newChildTrack(int, SeqTrackRoot*) { return new SeqTrackChild(); }

void DirectedBgm::stopSeq(std::uint32_t fadeFrames) {
  // Tracks and directors are reset while the sound still exists; a repeated stop without a sound
  // leaves them alone and just reports the request.
  if (getSound() != nullptr) {
    for (SeqTrackChild* child : mChildren) {
      if (child != nullptr) child->reset();
    }
    if (mRoot != nullptr) mRoot->reset();
    if (mDirectors != nullptr) mDirectors->reset(this);
  }
  BgmSeq::stopSeq(fadeFrames);
}

void DirectedBgm::execPlaying() {
  if (mDirectors != nullptr) mDirectors->exec();
}

namespace {

// A jump field read or written under its own lock.
std::int16_t locked(qstl::os::Mutex& lock, const std::int16_t& field) {
  qstl::os::lock_mutex(&lock);
  const std::int16_t value = field;
  qstl::os::unlock_mutex(&lock);
  return value;
}
void locked(qstl::os::Mutex& lock, std::int16_t& field, std::int16_t value) {
  qstl::os::lock_mutex(&lock);
  field = value;
  qstl::os::unlock_mutex(&lock);
}

}  // namespace

JumpRecord::JumpRecord() {
  qstl::os::init_mutex(&mLockA);
  qstl::os::init_mutex(&mLockB);
  qstl::os::init_mutex(&mLockCurrent);
  qstl::os::init_mutex(&mLockPending);
}

// Turns requests into the pending jump on a beat. Request B waits for a beat with bit 0 set, and
// request A goes through on whichever beat comes next. No two of the locks are held at once, so
// their order cannot cause a deadlock.
void JumpRecord::onBeat(std::uint8_t beatFlags) {
  if ((beatFlags & 1) != 0) {
    qstl::os::lock_mutex(&mLockB);
    const std::int16_t b = mRequestB;
    mRequestB = kNone;
    qstl::os::unlock_mutex(&mLockB);
    if (b != kNone) {
      locked(mLockPending, mPending, b);
      // A request B on this beat leaves request A in place for a later one; handling both would
      // overwrite the pending jump.
      return;
    }
  }
  qstl::os::lock_mutex(&mLockA);
  const std::int16_t a = mRequestA;
  mRequestA = kNone;
  qstl::os::unlock_mutex(&mLockA);
  if (a != kNone) locked(mLockPending, mPending, a);
}

// The record is reached from the root track's beat hook as well, so it keeps a pointer back to
// this sequence.
JumpBgmSeq::JumpBgmSeq(const char* name, const SeqInfo& info, DirectorMgrBase* directors)
    : DirectedBgm(name, info, directors) {
  mJumps.mOwner = this;
}

SeqTrackRoot* JumpBgmSeq::newRootTrack() { return new SeqTrackRoot_JumpBgm(&mJumps); }

void JumpBgmSeq::startSeq() {
  DirectedBgm::startSeq();
  locked(mJumps.mLockCurrent, mJumps.mCurrent, 0);
}

void JumpBgmSeq::startSeqAtJump(std::int16_t n) {
  startSeq();
  // This has to follow startSeq(), which sets the current jump to 0.
  locked(mJumps.mLockCurrent, mJumps.mCurrent, n);
}

void JumpBgmSeq::execPlaying() {
  DirectedBgm::execPlaying();
  if (mJumps.mCountdown != 0) --mJumps.mCountdown;
}

std::int16_t JumpBgmSeq::reportJump() {
  const std::int16_t current = getCurrentJump();
  onJump(current);
  return current;
}

void JumpBgmSeq::setPendingJump(std::int16_t n) {
  // While the countdown runs new jumps are dropped, not saved for later. The same holds for
  // requestJumpA() and requestJumpB().
  if (mJumps.mCountdown == 0) locked(mJumps.mLockPending, mJumps.mPending, n);
}

void JumpBgmSeq::requestJumpB(std::int16_t n) {
  if (mJumps.mCountdown == 0) locked(mJumps.mLockB, mJumps.mRequestB, n);
}

void JumpBgmSeq::requestJumpA(std::int16_t n) {
  if (mJumps.mCountdown == 0) locked(mJumps.mLockA, mJumps.mRequestA, n);
}

std::int16_t JumpBgmSeq::takeJump() {
  // Reading and clearing happen under one lock, so a pending jump is handed out once and a number
  // written afterwards is kept for the next call.
  qstl::os::lock_mutex(&mJumps.mLockPending);
  const std::int16_t pending = mJumps.mPending;
  mJumps.mPending = JumpRecord::kNone;
  qstl::os::unlock_mutex(&mJumps.mLockPending);
  if (pending == JumpRecord::kNone) return JumpRecord::kNone;
  locked(mJumps.mLockCurrent, mJumps.mCurrent, pending);
  // The new number is current before the directors are reset, so a reset that asks for
  // getCurrentJump() gets the new one.
  if (mDirectors != nullptr) mDirectors->reset(this);
  mJumps.mLast = pending;
  return pending;
}

void JumpBgmSeq::setCountdown(std::int32_t frames) {
  // A running countdown is not restarted or lengthened.
  if (mJumps.mCountdown == 0) mJumps.mCountdown = frames;
}

std::int16_t JumpBgmSeq::getCurrentJump() { return locked(mJumps.mLockCurrent, mJumps.mCurrent); }

SeSeq::~SeSeq() {
  if (QAISound* sound = getSound()) sound->stop(0);
}

// The handle lives in SysIF, not in the sequence, so without a SysIF there is none and callers
// have to expect null.
QAISound** SeSeq::getHandle() {
  SysIF* sound = SysIF::sInstance;
  return sound != nullptr ? sound->getEffectSequenceSlot() : nullptr;
}

void SeSeq::stopSeq(std::uint32_t fadeFrames) {
  if (SysIF* sound = SysIF::sInstance) {
    const std::uint32_t categories = QAInter::soundInfoTable().getCategoryCount();
    // Effects are stopped category by category before the sequence itself is.
    for (std::uint32_t c = 0; c < categories; ++c) sound->stopSeCategory(c);
  }
  SeqBase::stopSeq(fadeFrames);
}

void SeSeq::onDataLoaded() {
  // Started by the next frame of the scene on the game thread.
  mPlayReservation = 1;
}

void SeSeq::applyVolumes() {
  QAISound* sound = getSound();
  const SysIF* system = SysIF::sInstance;
  if (sound == nullptr || system == nullptr) return;
  sound->setVolume(system->getSeVolume(), 0, 8);
  sound->setVolume(1.0f, 0, 3);
}

SeqMgr::~SeqMgr() {
  SeqBase* seq;
  {
    // The list is emptied in one step with interrupts off, so code that interrupts the deletes
    // below finds no sequences instead of half-deleted ones.
    qstl::os::InterruptsOff off;
    seq = mHead;
    mHead = nullptr;
  }
  while (seq != nullptr) {
    // The link is read before the delete, which destroys it.
    SeqBase* next = seq->mNext;
    delete seq;
    seq = next;
  }
}

void SeqMgr::append(SeqBase* seq) {
  TS_ASSERT(kFile, seq != nullptr);
  if (seq == nullptr) return;
  seq->mNext = nullptr;
  // Walking the address of the link, not the node, makes an empty list the same case as a filled
  // one. Sequences keep the order in which they were added.
  SeqBase** tail = &mHead;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = seq;
}

SeqBase* SeqMgr::getSeq(int index) const {
  SeqBase* seq = mHead;
  for (int i = 0; seq != nullptr && i < index; ++i) seq = seq->mNext;
  // An index at or past the end runs off the list and gives null: with two sequences, 2 returns
  // null. Negative indexes never enter the loop and are turned away here.
  return index < 0 ? nullptr : seq;
}

int SeqMgr::getCount() const {
  int n = 0;
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) ++n;
  return n;
}

void SeqMgr::exec() {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) {
    seq->exec();
    // The sound is looked up after exec(), so a sequence started by its reservation gets
    // execPlaying() in the same frame.
    if (seq->getSound() != nullptr) seq->execPlaying();
  }
}

void SeqMgr::loadAllSeq(LoadStatus* status) {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) seq->loadSeqAsync(status);
}

void SeqMgr::stopAllSeq(std::uint32_t fadeFrames) {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) seq->stopSeq(fadeFrames);
}

void SeqMgr::pauseOnAllSeq(std::int32_t type) {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) seq->pauseOn(type);
}

void SeqMgr::pauseOffAllSeq() {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) seq->pauseOff();
}

void SeqMgr::reservePauseOffAll() {
  // The resume happens in each sequence's next exec(), and until then cancelPauseOffAll() can
  // still take it back.
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) seq->mResumeReservation = 1;
}

void SeqMgr::cancelPauseOffAll() {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) seq->mResumeReservation = 0;
}

bool SeqMgr::isAnyPlaying() const {
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) {
    if (seq->isPlaying()) return true;
  }
  return false;
}

namespace {

// A sequence a track search may match: not a stream, with a sound.
QAISequence* searchedSound(SeqBase* seq) {
  // A stream's handle holds no QAISequence, so it has to be ruled out before the cast.
  if (seq->getSeqType() == 1) return nullptr;
  QAISound** slot = seq->getHandle();
  return slot != nullptr && *slot != nullptr ? static_cast<QAISequence*>(*slot) : nullptr;
}

}  // namespace

SeqBase* SeqMgr::findSeqBySoundTrack(const QASTrack* track) const {
  if (track == nullptr) return nullptr;
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) {
    QAISequence* sound = searchedSound(seq);
    if (sound == nullptr) continue;
    // The track may be the sound's root or one of its tracks 0 to 15.
    if (sound->mRoot == track) return seq;
    for (std::uint8_t i = 0; i < 16; ++i) {
      if (sound->getTrack(i) == track) return seq;
    }
  }
  return nullptr;
}

SeqBase* SeqMgr::findSeqByRootTrack(const QASTrack* track) const {
  if (track == nullptr) return nullptr;
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) {
    if (searchedSound(seq) != nullptr && seq->mRootTrack == track) return seq;
  }
  return nullptr;
}

SeqBase* SeqMgr::findStoppedSeqByRootTrack(const QASTrack* track) const {
  if (track == nullptr) return nullptr;
  for (SeqBase* seq = mHead; seq != nullptr; seq = seq->mNext) {
    // A matching root counts here just when the sound has gone, the reverse of
    // findSeqByRootTrack(), so the two never return the same sequence for one state.
    if (seq->getSeqType() != 1 && searchedSound(seq) == nullptr && seq->mRootTrack == track) return seq;
  }
  return nullptr;
}

void seqDataCallback(QAInter::SeqControl::DataResult* result, std::uint32_t phase, std::uint16_t,
                     QAISequence* sound) {
  // The result is cleared first, so each early return below leaves the kit an empty answer.
  if (result != nullptr) *result = QAInter::SeqControl::DataResult{};
  if (phase > 3) return;
  auto* handle = static_cast<SeqSound*>(sound);
  TS_ASSERT(kFile, handle != nullptr);
  if (handle == nullptr) return;
  if (phase == 2) {
    // From here on the sound no longer leads to the sequence, and a later phase 0 for it would
    // supply no data.
    handle->mOwner = nullptr;
    return;
  }
  SeqBase* owner = handle->mOwner;
  TS_ASSERT(kFile, owner != nullptr);
  if (owner == nullptr || owner->mHeap == nullptr) return;
  SeqHeap* heap = owner->mHeap;
  if (phase == 0) {
    if (result == nullptr) return;
    TS_ASSERT(kFile, heap->mBuffer != nullptr);
    result->data = heap->mBuffer;
    result->size = heap->mSize;
    // The kit is asked to read the file itself when the scene's own load has not finished. It then
    // reads into the same buffer.
    result->mustLoad = heap->mLoadedSize != 0 ? 0 : 1;
    return;
  }
  QKRArchive* archive = QAIBasic::getSequenceArchive();
  // In phases 1 and 3 a size still at zero is filled in from the archive, so the next start finds
  // the data present and sets mustLoad to 0.
  if (archive != nullptr && owner->getFileIndex() >= 0 && heap->mLoadedSize == 0) {
    heap->mLoadedSize = QASDiscTask::getResourceSize(archive, static_cast<std::uint32_t>(owner->getFileIndex()));
  }
}

}  // namespace TSSystem
