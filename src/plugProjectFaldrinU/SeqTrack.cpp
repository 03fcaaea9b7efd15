// The track objects of directed music: their task groups and tasks, the
// root's beat and swing tempos, and the jump music's beat hook.
#include "TSSystem/SeqTrack.h"

#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/Director.h"
#include "TSSystem/ObjectHandles.h"
#include "TSSystem/Seq.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSCommon.h"
#include "qstl/os/interrupt.h"

namespace TSSystem {

namespace {

// Runs small timed tasks on the tracks of directed music: fades, mutes, slot masks, pitch wobble
// and tempo changes. A request fills in the task objects of a group, queues them and appends the
// group to the track's list; SeqTrackBase::exec() then runs the first group in that list until it
// is empty. The list and each group have a lock of their own, and the list's is taken first. The
// root track also tells beats apart as even and odd, from which swing tempos and the jump music's
// requests follow.
constexpr const char* kFile = "src/plugProjectFaldrinU/TSSeqTrack";
constexpr const char* kTaskFile = "src/plugProjectFaldrinU/TSBgmTask";

class Locked {
 public:
  explicit Locked(qstl::os::Mutex& mutex) : mMutex(mutex) { qstl::os::lock_mutex(&mMutex); }
  ~Locked() { qstl::os::unlock_mutex(&mMutex); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  qstl::os::Mutex& mMutex;
};

// Bit 32 is missing on purpose from the accepted values: get() and set() have no field for it and
// panic.
bool knownOuterBit(std::uint32_t bit) {
  return bit == 1 || bit == 2 || bit == 4 || bit == 8 || bit == 16 || bit == 64;
}

}  // namespace

// ---- tasks ----

std::int32_t ModParamWithFade::run(QASTrack* track) {
  if (mCount == 0) {
    // With no frames to spread the change over, the target is set at once; this also keeps the
    // division below from dividing by zero.
    if (mFrames == 0) {
      set(track, mTarget);
      return kDone;
    }
    const float start = get(track);
    mStep = (mTarget - start) / static_cast<float>(mFrames);
    mValue = start + mStep;
  }
  // The count reaches mFrames after mFrames calls, and the next call writes mTarget itself, so
  // rounding in the steps does not remain in the final value.
  if (mCount < mFrames) {
    mValue = mValue + mStep;
    set(track, mValue);
    ++mCount;
    return 0;
  }
  set(track, mTarget);
  return kDone;
}

float OuterParamTask::get(QASTrack* track) {
  if (!knownOuterBit(mBit)) {
    Sys::panic(kTaskFile, __LINE__, "T2Assert");
    return 0.0f;
  }
  const QASTrackParamBlock* block = track != nullptr ? track->mParamBlock : nullptr;
  // A value in the block counts only while its enable bit is set. Otherwise the fade starts from
  // the neutral value of that parameter, such as 1.0 for volume or 0.5 for pan.
  const bool taken = block != nullptr && (block->mEnable & mBit) != 0;
  switch (mBit) {
    case 1: return taken ? block->mVolume : 1.0f;
    case 2: return taken ? block->mPitch : 1.0f;
    case 4: return taken ? block->mFx : 0.0f;
    case 8: return taken ? block->mPan : 0.5f;
    case 16: return taken ? block->mSurround : 0.0f;
    default: return taken ? block->mTempo : 1.0f;
  }
}

void OuterParamTask::set(QASTrack* track, float value) {
  if (!knownOuterBit(mBit)) {
    Sys::panic(kTaskFile, __LINE__, "T2Assert");
    return;
  }
  QASTrackParamBlock* block = track != nullptr ? track->mParamBlock : nullptr;
  if (block == nullptr) return;
  // Pitch, bit 2, is the one value allowed outside 0 to 1.
  if (mBit != 2) {
    if (value < 0.0f) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
  }
  block->setFlags(static_cast<std::uint16_t>(mBit));
  block->setValue(static_cast<std::uint16_t>(mBit), value);
}

// The range belongs to the shared gInstRand, not to the track, so a fade of it reaches beyond the
// track that runs the task.
float BankRandTask::get(QASTrack*) {
  TS_ASSERT(kTaskFile, gInstRand != nullptr);
  return gInstRand != nullptr ? gInstRand->mRange : 0.0f;
}

void BankRandTask::set(QASTrack*, float value) {
  TS_ASSERT(kTaskFile, gInstRand != nullptr);
  if (gInstRand != nullptr) gInstRand->mRange = value;
}

std::int32_t ModParamWithTableTask::run(QASTrack* track) {
  mPosition = mPosition + mSpeed;
  const int length = tableLength();
  // One length is taken off, which keeps the fraction: with a length of 40, 39.5 plus a speed of 1
  // becomes 0.5. A position still outside the table reads entry 0.
  if (static_cast<int>(mPosition) >= length) mPosition = mPosition - static_cast<float>(length);
  int index = static_cast<int>(mPosition);
  if (index < 0 || index >= length) index = 0;
  return apply(track, tableValue(index));
}

float TriangleTableModTask::triangle(int index) {
  // 0 up to 1 at 10, down through 0 at 20 to -1 at 30, back towards 0.
  if (index < 0 || index >= kLength) return 0.0f;
  int steps;
  if (index <= 10) {
    // Three straight lines make the wave: 5 gives 0.5, 15 gives 20 - 15 = 5 steps or 0.5, 25 gives
    // -0.5 and 35 gives 35 - 40 = -5 steps or -0.5.
    steps = index;
  } else if (index <= 30) {
    steps = 20 - index;
  } else {
    steps = index - 40;
  }
  return static_cast<float>(steps) * 0.1f;
}

std::int32_t PitchModTask::apply(QASTrack* track, float value) {
  if (track != nullptr) track->setParamRamp(1, value, 0);
  return kStay;
}

std::int32_t PitchResetTask::run(QASTrack* track) {
  if (track != nullptr) track->setParamRamp(1, 0.0f, 0);
  return kDone;
}

std::int32_t SimpleWaitTask::run(QASTrack*) {
  // A limit of 2 stays for two runs and ends on the third.
  if (mCount >= mLimit) return kDone;
  ++mCount;
  return kStay;
}

std::int32_t MuteTask::run(QASTrack* track) {
  if (track != nullptr) track->setMute(mMute != 0);
  return kDone;
}

std::int32_t IdMaskTask::run(QASTrack* track) {
  if (track != nullptr) track->setSlotMask(mMask);
  return kDone;
}

// ---- groups ----

TaskGroup::TaskGroup() : mLink(this) { qstl::os::init_mutex(&mLock); }

TaskGroup::~TaskGroup() { clear(); }

void TaskGroup::append(TaskBase* task) {
  TS_ASSERT(kFile, task != nullptr);
  if (task == nullptr) return;
  Locked lock(mLock);
  task->mQueued = 1;
  mTasks.append(&task->mLink);
}

namespace {

// The task is unlinked, not deleted: it is a member of some track object and is queued again
// later. The chain and tie are cleared so that they do not carry over to the next use. The caller
// holds the group's lock.
void takeOut(QSUPtrList& tasks, TaskBase* task) {
  tasks.remove(&task->mLink);
  task->mQueued = 0;
  task->mChain = 0;
  task->mTiedTo = nullptr;
}

}  // namespace

void TaskGroup::remove(TaskBase* task) {
  if (task == nullptr) return;
  Locked lock(mLock);
  takeOut(mTasks, task);
}

void TaskGroup::clear() {
  Locked lock(mLock);
  while (QSUPtrLink* link = mTasks.getFirst()) takeOut(mTasks, static_cast<TaskBase*>(link->getObject()));
  mDirector = nullptr;
}

bool TaskGroup::isEmpty() {
  Locked lock(mLock);
  return mTasks.getFirst() == nullptr;
}

// Runs the first task, and those after it as long as the one before is chained. A finished task
// ends the call, so its successor starts one call later. False comes back only when the group was
// empty on entry, which is one call after its last task ended.
bool TaskGroup::run(QASTrack* track) {
  Locked lock(mLock);
  QSUPtrLink* link = mTasks.getFirst();
  if (link == nullptr) {
    mDirector = nullptr;
    return false;
  }
  while (link != nullptr) {
    auto* task = static_cast<TaskBase*>(link->getObject());
    QSUPtrLink* next = link->getNext();
    // A tied task ends without running once the task it is tied to has left its list.
    const bool tiedEnded = task->mTiedTo != nullptr && task->mTiedTo->getList() == nullptr;
    if (tiedEnded || task->run(track) == TaskBase::kDone) {
      takeOut(mTasks, task);
      break;
    }
    if (task->mChain == 0) break;
    link = next;
  }
  return true;
}

// ---- track objects ----

SeqTrackBase::SeqTrackBase() { qstl::os::init_mutex(&mListLock); }

SeqTrackBase::~SeqTrackBase() {
  {
    Locked lock(mListLock);
    while (QSUPtrLink* link = mGroups.getFirst()) {
      mGroups.remove(link);
      static_cast<TaskGroup*>(link->getObject())->clear();
    }
  }
  ObjectHandles::forget(this);
}

QASTrack* SeqTrackBase::getTrack() const { return mTrack.load(std::memory_order_acquire); }

// The release store pairs with the acquire in getTrack(): a thread that sees the new pointer also
// sees what was written before it.
void SeqTrackBase::bindTrack(QASTrack* track) { mTrack.store(track, std::memory_order_release); }

std::int32_t SeqTrackBase::exec() {
  QASTrack* track = getTrack();
  TS_ASSERT(kFile, track != nullptr);
  if (track == nullptr) return 0;
  Locked lock(mListLock);
  if (QSUPtrLink* first = mGroups.getFirst()) {
    auto* group = static_cast<TaskGroup*>(first->getObject());
    // Just the first group runs, so groups follow one another. Two one-call tasks hold their place
    // for three calls: one each, and one that finds the group empty and unlinks it.
    if (!group->run(track)) mGroups.remove(first);
  }
  return 0;
}

void SeqTrackBase::reset() {
  Locked lock(mListLock);
  // Only the group at the head is dropped; the groups behind it stay queued and move up.
  if (QSUPtrLink* first = mGroups.getFirst()) {
    mGroups.remove(first);
    static_cast<TaskGroup*>(first->getObject())->clear();
  }
}

bool SeqTrackBase::hasTaskOf(const DirectorBase* director) {
  Locked lock(mListLock);
  for (QSUPtrLink* link = mGroups.getFirst(); link != nullptr; link = link->getNext()) {
    auto* group = static_cast<TaskGroup*>(link->getObject());
    Locked groupLock(group->mLock);
    // The mark is set in appendGroup() and goes when the group is cleared or found empty, so a
    // director still counts as busy for one exec() after its last task.
    if (group->mDirector == director) return true;
  }
  return false;
}

void SeqTrackBase::appendGroup(TaskGroup* group, DirectorBase* director) {
  TS_ASSERT(kFile, group != nullptr);
  if (group == nullptr) return;
  Locked lock(mListLock);
  {
    Locked groupLock(group->mLock);
    group->mDirector = director;
  }
  mGroups.append(&group->mLink);
}

void SeqTrackBase::removeGroup(TaskGroup* group) {
  TS_ASSERT(kFile, group != nullptr);
  if (group == nullptr) return;
  Locked lock(mListLock);
  mGroups.remove(&group->mLink);
  group->clear();
}

std::uint32_t SeqTrackBase::groupCount() {
  Locked lock(mListLock);
  return mGroups.getNumLinks();
}

void SeqTrackBase::queue(TaskGroup* group, DirectorBase* director, TaskBase* const* tasks, int count) {
  // The group is filled before it joins the list, so exec() cannot find it empty and throw it out.
  for (int i = 0; i < count; ++i) group->append(tasks[i]);
  appendGroup(group, director);
}

void SeqTrackChild::trackOn(float volume, std::int32_t frames, DirectorBase* director) {
  // Both groups go, so a switch-on replaces a fade-out still waiting or under way. Removing them
  // first also keeps exec() from running tasks whose values are being changed.
  removeGroup(&mOn.group);
  removeGroup(&mOff.group);
  {
    qstl::os::InterruptsOff off;
    mOn.unmute.mMute = 0;
    mOn.volume.setFade(volume, frames);
  }
  TaskBase* const tasks[] = {&mOn.unmute, &mOn.volume};
  queue(&mOn.group, director, tasks, 2);
}

void SeqTrackChild::trackOff(std::int32_t frames, DirectorBase* director) {
  removeGroup(&mOn.group);
  removeGroup(&mOff.group);
  {
    qstl::os::InterruptsOff off;
    mOff.volume.setFade(0.0f, frames);
    mOff.mute.mMute = 1;
  }
  // The mute comes last, so the track stays audible until the fade is over; trackOn() has the
  // reverse order, unmuting before its fade.
  TaskBase* const tasks[] = {&mOff.volume, &mOff.mute};
  queue(&mOff.group, director, tasks, 2);
}

void SeqTrackChild::setVolume(float volume, std::int32_t frames, DirectorBase* director) {
  removeGroup(&mVolume.group);
  {
    qstl::os::InterruptsOff off;
    mVolume.volume.setFade(volume, frames);
  }
  TaskBase* const tasks[] = {&mVolume.volume};
  queue(&mVolume.group, director, tasks, 1);
}

void SeqTrackChild::setIdMask(std::uint8_t mask, DirectorBase* director) {
  removeGroup(&mIdMask.group);
  {
    qstl::os::InterruptsOff off;
    mIdMask.mask.mMask = mask;
  }
  TaskBase* const tasks[] = {&mIdMask.mask};
  queue(&mIdMask.group, director, tasks, 1);
}

std::int32_t SeqTrackRoot::exec() {
  // Keeps a beat's mark, 0x80, for a while and then drops it. After a beat has left 0x81, the
  // first exec() makes it 0xC1 and the second 0x01, so bit 0 outlives the mark.
  if ((mBeatFlags & 0x40) != 0) {
    mBeatFlags = mBeatFlags & 1;
  } else if ((mBeatFlags & 0x80) != 0) {
    mBeatFlags = static_cast<std::uint8_t>(mBeatFlags | 0x40);
  }
  return SeqTrackBase::exec();
}

void SeqTrackRoot::bindTrack(QASTrack* track) {
  TS_ASSERT(kFile, track != nullptr);
  if (track == nullptr) return;
  SeqTrackBase::bindTrack(track);
  mBaseTempo = mTempo = track->mTempo;
  mBeatFlags = 0;
  // The two swing tempos together take as long as two plain beats. With a ratio of 2 and a base of
  // 120 they are 3 * 120 * 0.5 = 180 and 180 / 2 = 90: a third and two thirds of a second, against
  // two halves.
  mLongTempo = static_cast<std::uint16_t>(static_cast<std::int32_t>((1.0f + mSwingRatio) * mBaseTempo * 0.5f));
  mShortTempo = static_cast<std::uint16_t>(static_cast<std::int32_t>(mLongTempo / mSwingRatio));
}

std::int32_t SeqTrackRoot::beat() {
  const std::uint8_t phase = mBeatFlags & 1;
  // Bit 0 flips on each beat, and onBeat() sees the flipped value: the first beat after binding
  // has it set, the second has not.
  mBeatFlags = static_cast<std::uint8_t>(0x80 | (phase ^ 1));
  // The choice uses the bit as it was before the flip, so with swing on, the first beat after
  // binding gets mShortTempo and the next mLongTempo.
  const std::uint16_t tempo = mSwing == 1 ? (phase == 1 ? mLongTempo : mShortTempo) : mBaseTempo;
  mTempo = tempo;
  if (QASTrack* track = getTrack()) track->setTempo(tempo);
  onBeat();
  return mBeatValue;
}

void SeqTrackRoot::changeTempo(float value, std::int32_t frames, DirectorBase* director) {
  removeGroup(&mTempoGroup.group);
  {
    qstl::os::InterruptsOff off;
    mTempoGroup.tempo.setFade(value, frames);
  }
  TaskBase* const tasks[] = {&mTempoGroup.tempo};
  queue(&mTempoGroup.group, director, tasks, 1);
}

void SeqTrackRoot::wobblePitch(float amplitude, float speed, std::int32_t waitFrames, DirectorBase* director) {
  WobbleGroup& w = mWobbleGroup;
  removeGroup(&w.group);
  {
    qstl::os::InterruptsOff off;
    w.wait.mCount = 0;
    w.wait.mLimit = waitFrames;
    w.pitch.mAmplitude = amplitude;
    w.pitch.mSpeed = speed;
    w.pitch.mPosition = 0.0f;
    // Chain and tie are set after removeGroup(), which clears them. The chain lets the wait and
    // the wobble run in the same call, and the tie ends the wobble once the wait is over. With
    // waitFrames 2, calls 1 and 2 wobble, call 3 ends the wait, call 4 drops the wobble and call 5
    // resets the pitch.
    w.wait.mChain = waitFrames != 0 ? 1 : 0;
    w.pitch.mTiedTo = waitFrames != 0 ? &w.wait.mLink : nullptr;
  }
  // Without a wait the wobble has nothing to end it and goes on until the group is removed or
  // cleared.
  if (waitFrames != 0) w.group.append(&w.wait);
  w.group.append(&w.pitch);
  w.group.append(&w.reset);
  appendGroup(&w.group, director);
}

void SeqTrackRoot::changeBankRand(float value, std::int32_t frames, DirectorBase* director) {
  TS_ASSERT(kFile, gInstRand != nullptr);
  if (gInstRand == nullptr) return;
  removeGroup(&mBankRandGroup.group);
  {
    qstl::os::InterruptsOff off;
    mBankRandGroup.rand.setFade(value, frames);
  }
  TaskBase* const tasks[] = {&mBankRandGroup.rand};
  queue(&mBankRandGroup.group, director, tasks, 1);
}

void SeqTrackRoot_JumpBgm::onBeat() {
  // mBeatFlags already holds the new phase, so request B is looked at on every second beat.
  if (mJumps != nullptr) mJumps->onBeat(mBeatFlags);
}

}  // namespace TSSystem
