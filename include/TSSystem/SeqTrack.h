// File: TSSystem/SeqTrack.h
//
// The track objects of a directed music sequence: one root and 16 children,
// each bound to one of the kit's tracks by the sequence's own commands. Each
// track carries a list of task groups that directors queue (fades, mutes,
// tempo, pitch wobble, channel masks); the sequence runs the list once per
// track command, the first group only, until it has emptied. The root track
// also runs the beat: it alternates the tempo for a swing feel and gives the
// jump logic its hook.
//
// Threads: directors queue groups on the game's main thread, the sequence
// runs them on the kit's audio thread; each list change and each run holds
// the lock of the list it touches, and parameters are filled with
// interrupts disabled so the audio thread never runs a half-filled task.
#pragma once

#include <atomic>
#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"

class QASTrack;

namespace TSSystem {

struct JumpRecord;
class DirectorBase;

// One step of a task group. `run` answers kDone, or kStay / 0 to stay.
class TaskBase {
 public:
  static constexpr std::int32_t kDone = -1;
  static constexpr std::int32_t kStay = -16;

  TaskBase() : mLink(this) {}
  virtual ~TaskBase() = default;
  TaskBase(const TaskBase&) = delete;
  TaskBase& operator=(const TaskBase&) = delete;
  virtual std::int32_t run(QASTrack* track) = 0;

  QSUPtrLink mLink;
  std::uint8_t mQueued = 0;
  // After this task the next one of the group runs in the same call.
  std::uint8_t mChain = 0;
  // The task is finished once this link belongs to no list any more.
  const QSUPtrLink* mTiedTo = nullptr;
};

// A fade of one value to a target over a number of runs.
class ModParamWithFade : public TaskBase {
 public:
  std::int32_t run(QASTrack* track) override;
  virtual float get(QASTrack* track) = 0;
  virtual void set(QASTrack* track, float value) = 0;
  // Target `target` over `frames` runs, starting again from the current
  // value at the next run.
  void setFade(float target, std::int32_t frames) {
    mTarget = target;
    mFrames = frames;
    mCount = 0;
  }

  std::int32_t mFrames = 0;
  float mTarget = 0.0f;
  float mStep = 0.0f;
  std::int32_t mCount = 0;
  float mValue = 0.0f;
};

// One of the kit track's outer parameters: 1 volume, 2 pitch, 4 fx, 8 pan,
// 16 surround, 64 tempo (any other bit is fatal).
class OuterParamTask : public ModParamWithFade {
 public:
  explicit OuterParamTask(std::uint32_t bit = 1) : mBit(bit) {}
  // The block's value while the bit is taken over, else the parameter's
  // resting value.
  float get(QASTrack* track) override;
  // Clamped to 0..1 except the pitch; takes the bit over and marks it.
  void set(QASTrack* track, float value) override;

  std::uint32_t mBit;
};

// The value of the kit's instrument random source.
class BankRandTask : public ModParamWithFade {
 public:
  float get(QASTrack* track) override;
  void set(QASTrack* track, float value) override;
};

// A value read from a periodic table at a moving position.
class ModParamWithTableTask : public TaskBase {
 public:
  std::int32_t run(QASTrack* track) override;
  virtual float tableValue(int index) const = 0;
  virtual int tableLength() const = 0;
  virtual std::int32_t apply(QASTrack* track, float value) = 0;

  float mAmplitude = 0.0f;
  float mSpeed = 0.0f;
  float mPosition = 0.0f;
};

// One period of a triangle (40 entries, steps of 0.1) times the amplitude.
class TriangleTableModTask : public ModParamWithTableTask {
 public:
  static constexpr int kLength = 40;
  static float triangle(int index);
  float tableValue(int index) const override { return mAmplitude * triangle(index); }
  int tableLength() const override { return kLength; }
};

// The kit track's pitch parameter follows the table; never done.
class PitchModTask : public TriangleTableModTask {
 public:
  std::int32_t apply(QASTrack* track, float value) override;
};

class PitchResetTask : public TaskBase {
 public:
  std::int32_t run(QASTrack* track) override;
};

class SimpleWaitTask : public TaskBase {
 public:
  std::int32_t run(QASTrack* track) override;

  std::int32_t mCount = 0;
  std::int32_t mLimit = 0;
};

// Stays until someone stores kDone in its result.
class FlagWaitTask : public TaskBase {
 public:
  std::int32_t run(QASTrack*) override { return mResult; }

  std::int32_t mResult = kStay;
};

// The kit track and its child tracks muted or unmuted.
class MuteTask : public TaskBase {
 public:
  explicit MuteTask(std::uint8_t mute = 0) : mMute(mute) {}
  std::int32_t run(QASTrack* track) override;

  std::uint8_t mMute;
};

// The kit track's channel mask (masked channels are released).
class IdMaskTask : public TaskBase {
 public:
  std::int32_t run(QASTrack* track) override;

  std::uint8_t mMask = 0;
};

// A list of tasks with the director that queued it (null while idle).
class TaskGroup {
 public:
  TaskGroup();
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  void append(TaskBase* task);
  void remove(TaskBase* task);
  // Every task out, the director forgotten.
  void clear();
  // Runs the tasks from the first (audio thread); false when it was empty.
  bool run(QASTrack* track);
  bool isEmpty();

  QSUPtrList mTasks;
  qstl::os::Mutex mLock{};
  DirectorBase* mDirector = nullptr;
  QSUPtrLink mLink;
};

class SeqTrackBase : public QKRHeapObject {
 public:
  SeqTrackBase();
  virtual ~SeqTrackBase();
  SeqTrackBase(const SeqTrackBase&) = delete;
  SeqTrackBase& operator=(const SeqTrackBase&) = delete;

  // Runs the first task group once (removed when it was empty); 0. The
  // track must be bound.
  virtual std::int32_t exec();
  virtual void bindTrack(QASTrack* track);
  // Removes the first task group and empties it.
  virtual void reset();

  QASTrack* getTrack() const;
  // Whether a group of the list was queued by `director`.
  bool hasTaskOf(const DirectorBase* director);
  // The group put at the end of the list with its director.
  void appendGroup(TaskGroup* group, DirectorBase* director);
  // Taken out of the list (when it is in) and emptied.
  void removeGroup(TaskGroup* group);
  std::uint32_t groupCount();

 protected:
  // Empties `group` (out of the list), then puts the tasks in order into it
  // and the group at the end of the list.
  void queue(TaskGroup* group, DirectorBase* director, TaskBase* const* tasks, int count);

  QSUPtrList mGroups;
  qstl::os::Mutex mListLock{};
  // Bound by the audio thread, read by both.
  std::atomic<QASTrack*> mTrack{nullptr};
};

class SeqTrackChild : public SeqTrackBase {
 public:
  // Unmuted, then the volume to `volume` over `frames`.
  void trackOn(float volume, std::int32_t frames, DirectorBase* director);
  // The volume to 0 over `frames`, then muted.
  void trackOff(std::int32_t frames, DirectorBase* director);
  void setVolume(float volume, std::int32_t frames, DirectorBase* director);
  void setIdMask(std::uint8_t mask, DirectorBase* director);

  struct OnGroup {
    TaskGroup group;
    MuteTask unmute{0};
    OuterParamTask volume{1};
    FlagWaitTask wait;
    OuterParamTask volumeAfter{1};
    MuteTask unmuteAfter{0};
  } mOn;
  struct OffGroup {
    TaskGroup group;
    OuterParamTask volume{1};
    MuteTask mute{1};
  } mOff;
  struct VolumeGroup {
    TaskGroup group;
    OuterParamTask volume{1};
  } mVolume;
  struct IdMaskGroup {
    TaskGroup group;
    IdMaskTask mask;
  } mIdMask;
};

class SeqTrackRoot : public SeqTrackBase {
 public:
  // Ages the beat flags, then the base step.
  std::int32_t exec() override;
  // The kit track's tempo becomes the base; the swing tempos follow from
  // the ratio.
  void bindTrack(QASTrack* track) override;
  // One beat of the sequence: the next swing tempo to the kit track, the
  // hook, and the beat value for the sequence.
  virtual std::int32_t beat();
  virtual void onBeat() {}
  void setSwing(bool on) { mSwing = on ? 1 : 0; }

  // The tempo ratio to `value` over `frames`.
  void changeTempo(float value, std::int32_t frames, DirectorBase* director);
  // The pitch wobbles with amplitude and speed for `waitFrames` runs (for
  // ever with 0), then returns to rest.
  void wobblePitch(float amplitude, float speed, std::int32_t waitFrames, DirectorBase* director);
  // The kit's instrument random source to `value` over `frames` (the
  // source must exist: fatal otherwise).
  void changeBankRand(float value, std::int32_t frames, DirectorBase* director);

  std::uint16_t mBaseTempo = 0;
  std::uint16_t mTempo = 0;
  std::uint16_t mShortTempo = 0;
  std::uint16_t mLongTempo = 0;
  float mSwingRatio = 2.0f;
  std::int32_t mSwing = 0;
  std::uint8_t mBeatFlags = 0;
  std::int16_t mBeatValue = 60;

  struct TempoGroup {
    TaskGroup group;
    OuterParamTask tempo{64};
    FlagWaitTask wait;
    OuterParamTask tempoAfter{64};
  } mTempoGroup;
  struct PitchGroup {
    TaskGroup group;
    OuterParamTask pitch{2};
  } mPitchGroup;
  struct WobbleGroup {
    TaskGroup group;
    PitchModTask pitch;
    SimpleWaitTask wait;
    PitchResetTask reset;
  } mWobbleGroup;
  struct BankRandGroup {
    TaskGroup group;
    BankRandTask rand;
    FlagWaitTask wait;
    BankRandTask randAfter;
  } mBankRandGroup;
};

// The root of jump music: each beat may take a requested jump.
class SeqTrackRoot_JumpBgm : public SeqTrackRoot {
 public:
  explicit SeqTrackRoot_JumpBgm(JumpRecord* jumps) : mJumps(jumps) {}
  void onBeat() override;

  JumpRecord* mJumps;
};

}  // namespace TSSystem
