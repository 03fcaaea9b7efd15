// File: TSSystem/Seq.h
//
// The sound layer's sequences: one object per piece of music, stream or
// the sound-effect sequence that a sound scene may play. A sequence knows
// its file in the sequence archive, owns the memory its data is loaded
// into, starts and stops it through the kit, pauses and ducks it, counts
// down delayed starts and resumes, and applies the option volumes. A scene
// owns its sequences in a `SeqMgr` (index 0 is its main sequence). Game
// thread, except the load completion (the kit's audio task thread).
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/SeqTrack.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/sync.h"

class QASTrack;

namespace TSSystem {

class SeqBase;

// The pending loads of one scene; changed under its mutex by the game
// thread and the audio task thread.
struct LoadStatus {
  LoadStatus();
  void add(int n);
  std::uint8_t pending();

  qstl::os::Mutex mMutex{};
  std::uint8_t mPending = 0;
};

// The kit's handles of the sound layer: they remember the sequence that
// started them (cleared when the kit no longer needs the data).
class SeqSound : public QAISequence {
 public:
  SeqBase* mOwner = nullptr;
};
class StreamSound : public QAIStream {
 public:
  SeqBase* mOwner = nullptr;
};

// The 16-byte sequence info record (the kit's sound-info layout).
struct SeqInfo {
  std::uint8_t raw[16];
  std::uint8_t volume() const { return raw[12]; }
};
// The templates of the sound layer's records.
SeqInfo seSeqInfo();
SeqInfo mainSeqInfo();
SeqInfo otherSeqInfo();
SeqInfo bossSeqInfo();
SeqInfo keyGetSeqInfo();

// A sequence's data buffer: the archive file's size raised to 32 bytes.
class SeqHeap : public QKRHeapObject {
 public:
  SeqHeap(SeqBase* owner, std::uint32_t fileSize);
  virtual ~SeqHeap();
  // Reads the file on the audio task thread; the status holds one pending
  // load until the completion.
  virtual void loadAsync(LoadStatus* status);
  // The completion (task thread, or the kit's data callback).
  void onLoaded(std::uint32_t size);

  SeqBase* mOwner;
  std::uint32_t mSize;
  void* mBuffer = nullptr;
  std::uint32_t mLoadedSize = 0;
  LoadStatus* mStatus = nullptr;
};

class SeqBase : public QKRHeapObject {
 public:
  enum PauseState : std::int32_t { kFullPause = 0, kSilenced, kDucked, kStopped, kNotPaused };

  SeqBase(const char* name, const SeqInfo& info);
  virtual ~SeqBase();
  virtual void init();
  virtual void loadSeqAsync(LoadStatus* status);
  virtual void startSeq();
  virtual void stopSeq(std::uint32_t fadeFrames);
  virtual void pauseOn(std::int32_t type);
  virtual void pauseOff();
  virtual std::int32_t getSeqType() const = 0;
  virtual std::uint32_t getSoundIdBase() const = 0;
  virtual void exec();
  virtual void execPlaying() {}
  virtual bool isPlaying();
  virtual void onDataLoaded() {}
  virtual QAISound** getHandle() = 0;
  virtual void applyVolumes();

  QAISound* getSound() {
    QAISound** slot = getHandle();
    return slot != nullptr ? *slot : nullptr;
  }
  const char* getName() const { return mName; }
  // The archive entry's index (-1 without a name or an archive).
  std::int32_t getFileIndex() const { return mFileIndex; }

  SeqBase* mNext = nullptr;  // in the scene's list
  char* mName = nullptr;
  SeqInfo mInfo;
  SeqHeap* mHeap = nullptr;
  std::uint16_t mPlayReservation = 0;
  std::uint16_t mResumeReservation = 0;
  std::int32_t mPauseState = kNotPaused;
  std::uint8_t mDuckVolume = 38;
  // Silenced by the scene functions (the system-sound sequence).
  bool mMuted = false;
  // The playing sound's root track, recorded at the start; the sequence
  // plays while it runs (also through a fade-out after the kit has let
  // the handle go).
  const QASTrack* mRootTrack = nullptr;
  qstl::os::Mutex mLock{};
  // Which of the two captains the player steers (0 or 1), set by the game
  // section on the current scene's main music when the view changes.
  std::uint8_t mActiveNavi = 0;

 protected:
  // The kit's sequence start of `id` into the handle slot.
  void startKitSequence(std::uint32_t id);
  std::int32_t mFileIndex = -1;
};

class BgmSeq : public SeqBase {
 public:
  BgmSeq(const char* name, const SeqInfo& info) : SeqBase(name, info) {}
  ~BgmSeq() override;
  std::int32_t getSeqType() const override { return 0; }
  std::uint32_t getSoundIdBase() const override { return 0x80000000u; }
  QAISound** getHandle() override { return &mSound; }

  QAISound* mSound = nullptr;
};

class StreamBgm : public BgmSeq {
 public:
  StreamBgm(std::uint32_t streamId, const SeqInfo& info) : BgmSeq(nullptr, info), mStreamId(streamId) {}
  ~StreamBgm() override;
  void init() override {}
  void loadSeqAsync(LoadStatus*) override {}
  void startSeq() override;
  std::int32_t getSeqType() const override { return 1; }
  std::uint32_t getSoundIdBase() const override { return 0; }
  bool isPlaying() override { return mStream != nullptr; }
  QAISound** getHandle() override { return &mStream; }
  void applyVolumes() override;
  void setStreamId(std::uint32_t id) { mStreamId = id; }
  std::uint32_t getStreamId() const { return mStreamId; }

  std::uint32_t mStreamId;
  QAISound* mStream = nullptr;
};

class DirectorMgrBase;
class JumpBgmSeq;

// Music with directors and tracks: the root track and 16 child tracks are
// made at init and bound to the kit's tracks by the sequence's commands;
// the director manager (may be null) runs each playing frame.
class DirectedBgm : public BgmSeq {
 public:
  static constexpr int kChildTracks = 16;
  DirectedBgm(const char* name, const SeqInfo& info, DirectorMgrBase* directors)
      : BgmSeq(name, info), mDirectors(directors) {}
  ~DirectedBgm() override;
  void init() override;
  // With a sound playing: the tracks' task lists and the directors reset,
  // then the stop.
  void stopSeq(std::uint32_t fadeFrames) override;
  void execPlaying() override;
  std::int32_t getSeqType() const override { return 2; }
  virtual SeqTrackRoot* newRootTrack();
  virtual SeqTrackChild* newChildTrack(int index, SeqTrackRoot* root);
  bool tracksMade() const { return mTracksMade != 0; }
  SeqTrackRoot* getRootTrack() const { return mRoot; }
  SeqTrackChild* getChildTrack(int index) const {
    return index >= 0 && index < kChildTracks ? mChildren[index] : nullptr;
  }

  DirectorMgrBase* mDirectors;
  // The music deletes its director manager with itself.
  std::uint8_t mOwnsDirectors = 0;
  SeqTrackRoot* mRoot = nullptr;
  SeqTrackChild* mChildren[kChildTracks] = {};
  std::uint8_t mTracksMade = 0;
};

// The jumps of jump music: requests A and B wait for a beat of the root
// track (B on a first-phase beat), become the pending jump, and the music
// takes it; a countdown above 0 refuses every request. Each jump field has
// its own lock: the beat runs on the kit's audio thread.
struct JumpRecord {
  static constexpr std::int16_t kNone = -1;
  JumpRecord();
  // The root track's beat hook (audio thread).
  void onBeat(std::uint8_t beatFlags);

  std::int16_t mRequestA = kNone;
  std::int16_t mRequestB = kNone;
  std::int16_t mCurrent = 0;
  std::int16_t mPending = kNone;
  qstl::os::Mutex mLockA{};
  qstl::os::Mutex mLockB{};
  qstl::os::Mutex mLockCurrent{};
  qstl::os::Mutex mLockPending{};
  JumpBgmSeq* mOwner = nullptr;
  std::int16_t mLast = kNone;
  std::int32_t mCountdown = 0;
};

class JumpBgmSeq : public DirectedBgm {
 public:
  JumpBgmSeq(const char* name, const SeqInfo& info, DirectorMgrBase* directors);
  void startSeq() override;
  // Starts, then plays from jump n (the cave scenes).
  void startSeqAtJump(std::int16_t n);
  void execPlaying() override;
  std::int32_t getSeqType() const override { return 4; }
  SeqTrackRoot* newRootTrack() override;
  // onJump of the current jump; returns it.
  virtual std::int16_t reportJump();
  virtual void setPendingJump(std::int16_t n);
  virtual void requestJumpB(std::int16_t n);
  virtual void requestJumpA(std::int16_t n);
  // The pending jump becomes the current one (directors reset); -1 when
  // none is pending.
  virtual std::int16_t takeJump();
  virtual void onJump(std::int16_t) {}
  // Only while the countdown is 0.
  void setCountdown(std::int32_t frames);
  std::int16_t getCurrentJump();

  JumpRecord mJumps;
};

class SeSeq : public SeqBase {
 public:
  SeSeq(const char* name, const SeqInfo& info) : SeqBase(name, info) {}
  ~SeSeq() override;
  void stopSeq(std::uint32_t fadeFrames) override;
  std::int32_t getSeqType() const override { return 5; }
  std::uint32_t getSoundIdBase() const override { return 0x80000800u; }
  void onDataLoaded() override;
  QAISound** getHandle() override;
  void applyVolumes() override;
};

// A scene's sequences, in the order appended.
class SeqMgr {
 public:
  SeqMgr() = default;
  ~SeqMgr();
  SeqMgr(const SeqMgr&) = delete;
  SeqMgr& operator=(const SeqMgr&) = delete;

  void append(SeqBase* seq);
  SeqBase* getSeq(int index) const;
  SeqBase* getFirstSeq() const { return mHead; }
  int getCount() const;
  void exec();
  void loadAllSeq(LoadStatus* status);
  void stopAllSeq(std::uint32_t fadeFrames);
  void pauseOnAllSeq(std::int32_t type);
  void pauseOffAllSeq();
  void reservePauseOffAll();
  void cancelPauseOffAll();
  bool isAnyPlaying() const;
  // The first sequence (streams and sequences without a sound skipped)
  // whose sound's root track or one of its 16 tracks is `track`.
  SeqBase* findSeqBySoundTrack(const QASTrack* track) const;
  // The first whose recorded root track is `track`.
  SeqBase* findSeqByRootTrack(const QASTrack* track) const;
  // The first without a sound (its tracks still fading out) whose
  // recorded root track is `track`.
  SeqBase* findStoppedSeqByRootTrack(const QASTrack* track) const;

 private:
  SeqBase* mHead = nullptr;
};

// The kit's sequence-data callback the sound system installs: where a
// sequence's data lies and whether the kit must still read it (phase 0),
// a read the kit finished (1 and 3), the data no longer needed (2).
void seqDataCallback(QAInter::SeqControl::DataResult* result, std::uint32_t phase,
                     std::uint16_t dataNumber, QAISequence* sound);

}  // namespace TSSystem
