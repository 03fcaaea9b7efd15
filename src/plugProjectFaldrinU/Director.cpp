// Music directors: the on/off state machine, readiness once every track is
// bound, the one-shot and switcher kinds, the manager and the copy actor.
#include "TSSystem/Director.h"

#include "TSSystem/Seq.h"
#include "TSSystem/SeqTrack.h"
#include "TSSystem/TSCommon.h"
#include "qstl/os/thread.h"

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSDirector";
constexpr const char* kMgrFile = "src/plugProjectFaldrinU/TSDirectorMgr";
constexpr std::int32_t kMainThreadPriority = 16;

}  // namespace

// A thread counts as the main one by its base priority of 16, not by identity. Code running with
// no current thread passes too.
bool isMainThread() {
  qstl::os::Thread* thread = qstl::os::get_current_thread();
  return thread == nullptr || thread->base_priority == kMainThreadPriority;
}

DirectorBase::DirectorBase(std::uint8_t trackCount, const char* name)
    : QADHioNode(name), mTrackCount(trackCount), mName(name) {
  // In this file lock A covers track switching, mReady and the bound marks, while lock B covers
  // just mAllBound.
  qstl::os::init_mutex(&mLockA);
  qstl::os::init_mutex(&mLockB);
  TS_ASSERT(kFile, trackCount != 0 && trackCount <= kMaxTracks);
  if (mTrackCount > kMaxTracks) mTrackCount = kMaxTracks;
}

DirectorBase::~DirectorBase() = default;

void DirectorBase::checkMainThread() const {
  if (!isMainThread()) Sys::panic(kFile, __LINE__, "\nNot Called From Main Thread\n");
}

// A slot is filled once. A second call for the same index leaves the first track in place.
void DirectorBase::setTrack(int index, SeqTrackBase* track) {
  TS_ASSERT(kFile, index >= 0 && index < mTrackCount);
  if (index < 0 || index >= mTrackCount) return;
  TS_ASSERT(kFile, mTracks[index] == nullptr);
  if (mTracks[index] != nullptr) return;
  mTracks[index] = track;
}

void DirectorBase::checkTracks() const {
  for (int i = 0; i < mTrackCount; ++i) TS_ASSERT(kFile, mTracks[i] != nullptr);
}

bool DirectorBase::hasTaskOnTracks() const {
  for (int i = 0; i < mTrackCount; ++i) {
    if (mTracks[i] != nullptr && mTracks[i]->hasTaskOf(this)) return true;
  }
  return false;
}

// Second half of the handshake with trackBound, which raises mAllBound under lock B. Readiness is
// taken up here, inside exec, so onReady runs on the main thread.
void DirectorBase::takeReadiness() {
  qstl::os::lock_mutex(&mLockB);
  const bool allBound = mAllBound == 1;
  qstl::os::unlock_mutex(&mLockB);
  if (!allBound) return;
  lockA();
  mReady = 1;
  unlockA();
  // Called with neither lock held, because an override such as SwitcherDirector::onReady takes
  // lock A itself.
  onReady();
  qstl::os::lock_mutex(&mLockB);
  mAllBound = 0;
  qstl::os::unlock_mutex(&mLockB);
}

// Drives kOff to kIdle once no track holds a task of this director; kOn stays until directOff.
// execReady runs in the idle state too, as long as the director is ready.
void DirectorBase::exec() {
  checkMainThread();
  takeReadiness();
  if (mReady == 0) return;
  execReady();
  if (mState == kIdle) return;
  if (hasTaskOnTracks()) {
    if (mState == kOn) execOn();
    return;
  }
  if (mState == kOff) {
    mState = kIdle;
  } else if (mState == kOn) {
    execOn();
  }
}

// The callers in this file hold lock A around this loop. Empty slots are passed over.
void DirectorBase::switchTracks(bool on) {
  for (int i = 0; i < mTrackCount; ++i) {
    if (mTracks[i] == nullptr) continue;
    if (on) {
      directOnTrack(mTracks[i]);
    } else {
      directOffTrack(mTracks[i]);
    }
  }
}

// Accepted from kIdle and from kOff, so a director can be turned on again before its off tasks
// have ended.
void DirectorBase::directOn() {
  checkMainThread();
  if (mState == kOn) return;
  lockA();
  // A request made before readiness is dropped: mState stays as it was and nothing is replayed
  // later.
  if (mReady == 0) {
    unlockA();
    return;
  }
  switchTracks(true);
  unlockA();
  onDirectOn();
  // Set after the hook, so onDirectOn still sees the previous state.
  mState = kOn;
}

// Leads to kOff, not kIdle. exec takes the last step when the tracks have finished their tasks.
void DirectorBase::directOff() {
  checkMainThread();
  if (mState != kOn) return;
  lockA();
  if (mReady == 0) {
    unlockA();
    return;
  }
  switchTracks(false);
  unlockA();
  onDirectOff();
  mState = kOff;
}

// Marks the slots wrapping this track and raises mAllBound when no unmarked slot is left. With
// three slots, the first two bindings return early and the third one raises it. mReady itself
// waits for the next exec.
void DirectorBase::trackBound(QASTrack* track) {
  onTrackBound(track);
  lockA();
  for (int i = 0; i < mTrackCount; ++i) {
    if (mTracks[i] != nullptr && mTracks[i]->getTrack() == track) mBound[i] = 1;
  }
  for (int i = 0; i < mTrackCount; ++i) {
    if (mBound[i] == 0) {
      unlockA();
      return;
    }
  }
  // Lock A is released before lock B is taken, so the two are not nested here.
  unlockA();
  qstl::os::lock_mutex(&mLockB);
  mAllBound = 1;
  qstl::os::unlock_mutex(&mLockB);
}

// mState is kept, which lets a SwitcherDirector that was on apply itself again after the next
// binding. DirectorMgrBase::reset calls this while holding the same lock, so lockA must allow
// nesting on one thread.
void DirectorBase::reset() {
  lockA();
  mReady = 0;
  for (std::uint8_t& mark : mBound) mark = 0;
  unlockA();
}

// Differs from the base in the last step: kOn also falls to kIdle once the tasks are gone, so no
// directOff is needed before the next directOn.
void OneShotDirector::exec() {
  checkMainThread();
  takeReadiness();
  if (mReady == 0) return;
  execReady();
  if (mState == kIdle) return;
  if (hasTaskOnTracks()) {
    if (mState == kOn) execOn();
    return;
  }
  mState = kIdle;
}

// Repeats the current state on freshly bound tracks: on is sent again, off just while tasks of
// this director remain. kIdle sends nothing.
void SwitcherDirector::onReady() {
  if (mState == kOff && hasTaskOnTracks()) {
    lockA();
    switchTracks(false);
    unlockA();
    onDirectOff();
    mState = kOff;
  } else if (mState == kOn) {
    lockA();
    switchTracks(true);
    unlockA();
    onDirectOn();
    mState = kOn;
  }
}

DirectorMgrBase::DirectorMgrBase(std::uint8_t count) : QADHioNode("ディレクターマネージャ"), mCount(count) {}

DirectorMgrBase::~DirectorMgrBase() {
  if (mDirectors == nullptr) return;
  for (int i = 0; i < mCount; ++i) delete mDirectors[i];
  // The array came from QKRHeap::alloc, so it goes back to the heap and not through delete[].
  QKRHeap::freeFromAnyHeap(mDirectors);
  mDirectors = nullptr;
}

DirectorBase* DirectorMgrBase::newDirector(int, DirectedBgm*) { return nullptr; }

void DirectorMgrBase::initDirectors(DirectedBgm* music) {
  TS_ASSERT(kMgrFile, mDirectors == nullptr);
  if (mDirectors != nullptr) return;
  TS_ASSERT(kMgrFile, mCount != 0);
  if (mCount == 0) return;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(DirectorBase*) * mCount), 4, nullptr);
  TS_ASSERT(kMgrFile, block != nullptr);
  if (block == nullptr) return;
  mDirectors = static_cast<DirectorBase**>(block);
  // Cleared first, so that a lookup made while directors are still being created meets null and
  // not raw memory.
  for (int i = 0; i < mCount; ++i) mDirectors[i] = nullptr;
  for (int i = 0; i < mCount; ++i) {
    mDirectors[i] = newDirector(i, music);
    TS_ASSERT(kMgrFile, mDirectors[i] != nullptr);
    // newDirector has to hand back a director whose slots are filled; checkTracks asserts that.
    if (mDirectors[i] != nullptr) mDirectors[i]->checkTracks();
  }
}

void DirectorMgrBase::exec() {
  for (int i = 0; i < mCount; ++i) {
    if (DirectorBase* d = getDirector(i)) d->exec();
  }
}

void DirectorMgrBase::trackBound(QASTrack* track) {
  for (int i = 0; i < mCount; ++i) {
    DirectorBase* d = getDirector(i);
    if (d == nullptr) continue;
    for (int t = 0; t < d->getTrackCount(); ++t) {
      SeqTrackBase* object = d->getTrack(t);
      if (object != nullptr && object->getTrack() == track) d->trackBound(track);
    }
  }
}

// Holds the lock of every director while the tracks and then the directors are reset, so none can
// switch tracks halfway through. The locks are released in reverse order.
void DirectorMgrBase::reset(DirectedBgm* music) {
  TS_ASSERT(kMgrFile, music != nullptr);
  if (music == nullptr) return;
  for (int i = 0; i < mCount; ++i) {
    if (DirectorBase* d = getDirector(i)) d->lockA();
  }
  if (SeqTrackRoot* root = music->getRootTrack()) root->reset();
  for (int i = 0; i < DirectedBgm::kChildTracks; ++i) {
    if (SeqTrackChild* child = music->getChildTrack(i)) child->reset();
  }
  for (int i = 0; i < mCount; ++i) {
    if (DirectorBase* d = getDirector(i)) d->reset();
  }
  for (int i = mCount - 1; i >= 0; --i) {
    if (DirectorBase* d = getDirector(i)) d->unlockA();
  }
}

// The slave is brought in line with the master when the slave itself changes. A slave turned on
// under a master that is off is sent directOff at once; a change of the master just runs its hook.
void DirectorCopyActor::onDirectorChange(DirectorBase* director) {
  TS_ASSERT(kFile, mMaster != nullptr);
  if (mMaster == nullptr) return;
  if (director == mMaster) {
    onMasterChange(director);
  } else if (director == mSlave && mSlave != nullptr) {
    onSlaveChange(director);
    if (mSlave->isOn() && !mMaster->isOn()) {
      mSlave->directOff();
    } else if (!mSlave->isOn() && mMaster->isOn()) {
      mSlave->directOn();
    }
  }
}

}  // namespace TSSystem
