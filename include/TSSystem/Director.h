// File: TSSystem/Director.h
//
// Music directors: a director owns a fixed set of a directed music's track
// objects and, when it is switched on or off, gives each of them a task
// group (fade in, fade out, tempo, mute...). It becomes ready once every one
// of its tracks has been bound to the playing sequence; before that a switch
// does nothing. The one-shot kind returns to idle as soon as its tasks are
// done; the switcher kind re-applies its state to newly bound tracks. A
// director manager owns the directors of one directed music; copy actors
// make a slave director follow a master director.
//
// Threads: `exec`, `directOn` and `directOff` run on the game's main thread
// (asserted); the bind notifications come from the kit's audio thread
// through the sequence's user commands. Lock A guards readiness, the bound
// marks and the switching of tracks; lock B the all-bound hand-over from the
// audio thread to the main thread.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QADPrmSet.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/sync.h"

class QASTrack;

namespace TSSystem {

class DirectedBgm;
class SeqTrackBase;

// True on the game's main thread (the emulated thread of priority 16), and
// before the console's threads exist.
bool isMainThread();

class DirectorBase : public QADHioNode, public QKRHeapObject {
 public:
  enum State : std::int32_t { kOn = 0, kOff = 1, kIdle = 2 };
  static constexpr int kMaxTracks = 16;

  // A track count of 0 (or above 16) is fatal.
  explicit DirectorBase(std::uint8_t trackCount, const char* name = nullptr);
  ~DirectorBase() override;

  virtual void exec();
  virtual void directOn();
  virtual void directOff();
  virtual void execOn() {}
  virtual void execReady() {}
  virtual void directOnTrack(SeqTrackBase* track) = 0;
  virtual void directOffTrack(SeqTrackBase* track) = 0;
  virtual void onReady() {}
  virtual void onTrackBound(QASTrack*) {}
  virtual void onDirectOn() {}
  virtual void onDirectOff() {}

  // Index below the track count, entry still empty (both fatal otherwise).
  void setTrack(int index, SeqTrackBase* track);
  // Every entry set (fatal otherwise).
  void checkTracks() const;
  bool isOn() const { return mState == kOn; }
  // Audio thread: marks the tracks bound to `track`; once all are, the next
  // `exec` makes the director ready.
  void trackBound(QASTrack* track);
  // Not ready, nothing bound (the music stopped or jumped).
  void reset();
  // Whether a task group of this director is queued on one of its tracks.
  bool hasTaskOnTracks() const;

  void lockA() { qstl::os::lock_mutex(&mLockA); }
  void unlockA() { qstl::os::unlock_mutex(&mLockA); }

  SeqTrackBase* getTrack(int index) const {
    return index >= 0 && index < mTrackCount ? mTracks[index] : nullptr;
  }
  std::uint8_t getTrackCount() const { return mTrackCount; }
  std::int32_t getState() const { return mState; }
  bool isReady() const { return mReady != 0; }
  const char* getName() const { return mName; }

 protected:
  // The readiness hand-over at the start of each frame.
  void takeReadiness();
  // directOnTrack / directOffTrack for every track under lock A.
  void switchTracks(bool on);
  void checkMainThread() const;

  SeqTrackBase* mTracks[kMaxTracks] = {};
  std::int32_t mState = kIdle;
  qstl::os::Mutex mLockA{};
  qstl::os::Mutex mLockB{};
  std::uint8_t mAllBound = 0;
  std::uint8_t mReady = 0;
  std::uint8_t mTrackCount;
  std::uint8_t mBound[kMaxTracks] = {};
  const char* mName;
};

// Idles by itself once its tasks are done, on or off; off touches no track.
class OneShotDirector : public DirectorBase {
 public:
  using DirectorBase::DirectorBase;
  void exec() override;
  void directOffTrack(SeqTrackBase*) override {}
};

// Re-applies its state to the tracks when they become bound.
class SwitcherDirector : public DirectorBase {
 public:
  using DirectorBase::DirectorBase;
  void onReady() override;
};

class DirectorMgrBase : public QADHioNode, public QKRHeapObject {
 public:
  // A count of 0 is fatal.
  explicit DirectorMgrBase(std::uint8_t count = 0);
  ~DirectorMgrBase() override;
  virtual DirectorBase* newDirector(int index, DirectedBgm* music);

  // Builds director i for i from 0 (fatal when done before).
  void initDirectors(DirectedBgm* music);
  // Every director's frame, in index order.
  virtual void exec();
  // Audio thread: every director holding a track bound to `track` hears it.
  void trackBound(QASTrack* track);
  // Takes every director's lock A, empties the task lists of the music's
  // root track and of every child track that exists, resets every director.
  virtual void reset(DirectedBgm* music);

  DirectorBase* getDirector(int index) const {
    return mDirectors != nullptr && index >= 0 && index < mCount ? mDirectors[index] : nullptr;
  }
  std::uint8_t getCount() const { return mCount; }

 protected:
  DirectorBase** mDirectors = nullptr;
  std::uint8_t mCount;
};

class DirectorActorBase {
 public:
  virtual ~DirectorActorBase() = default;
  virtual void onDirectorChange(DirectorBase* director) = 0;
};

// Mirrors a master director into a slave director.
class DirectorCopyActor : public DirectorActorBase, public QKRHeapObject {
 public:
  // Fatal without a master.
  void onDirectorChange(DirectorBase* director) override;
  virtual void onMasterChange(DirectorBase*) {}
  virtual void onSlaveChange(DirectorBase*) {}

  DirectorBase* mMaster = nullptr;
  DirectorBase* mSlave = nullptr;
};

}  // namespace TSSystem
