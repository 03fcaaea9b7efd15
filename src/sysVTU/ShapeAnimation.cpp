// Animation lists, key events and the animators.
#include "sysVTU/ShapeAnimation.h"

#include <cstdio>
#include <cstring>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "sysCommonU/IntConversion.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace SysShape {

namespace {

constexpr const char* kShapeFile = "src\\sysVTU\\sysShape";
constexpr const char* kAnimationFile = "src\\sysVTU\\sysShapeAnimation";
// Upper limit of the search in findKeyAt. The comparison against it is strict, so an event at
// frame 128000 or later is not picked.
constexpr int kNoKeyFrame = 128000;

// Truncation toward zero, held inside the int range.
int wholeFrame(float frame) { return toIntSaturated(frame); }

}  // namespace

KeyEvent::~KeyEvent() = default;

// The list owns its events. The next link lives inside the node, so it has to be read before the
// delete; AnimMgr frees its entries in the same way.
AnimInfo::~AnimInfo() {
  CNode* node = mEvents.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<KeyEvent*>(node);
    node = next;
  }
}

// Returns the first match in list order, which is not necessarily the one with the lowest frame.
// Null means that no event has the type.
KeyEvent* AnimInfo::getEventByType(int type) {
  for (KeyEvent* e = getFirstEvent(); e != nullptr; e = e->getNextEvent()) {
    if (e->mType == type) return e;
  }
  return nullptr;
}

int AnimInfo::getFrameCount() const { return mAnm != nullptr ? mAnm->getFrameMax() : 0; }

AnimMgr::~AnimMgr() {
  CNode* node = mAnims.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<AnimInfo*>(node);
    node = next;
  }
}

AnimInfo* AnimMgr::getAnimInfo(int id) {
  for (AnimInfo* info = getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
    if (info->mId == id) return info;
  }
  return nullptr;
}

// The list holds a count and then, for each entry, a label, a file name and pairs of frame and
// type closed by a frame of -1. The tail "10 3 25 1 -1" gives two events, type 3 at frame 10 and
// type 1 at frame 25. Only names and events are filled in here; loadList attaches the animations
// afterwards.
void AnimMgr::read(Stream& stream) {
  const int count = stream.readInt();
  const int remaining = stream.getRemaining();
  // An entry needs at least one byte, so a count above the bytes left cannot be true and is
  // refused before anything is allocated. A negative remaining skips that comparison.
  if (stream.hasFailed() || count < 0 || (remaining >= 0 && count > remaining)) {
    Sys::panic(kAnimationFile, __LINE__, "animation list: entry count %d\n", count);
    return;
  }
  CNode* lastInfo = nullptr;
  for (int i = 0; i < count; ++i) {
    AnimInfo* info = new AnimInfo();
    if (info == nullptr) {
      Sys::panic(kAnimationFile, __LINE__, "T2Assert");
      return;
    }
    info->mMgr = this;
    stream.readString(info->mLabel, AnimInfo::kNameCapacity);
    stream.readString(info->mFileName, AnimInfo::kNameCapacity);
    info->setName(info->mFileName);
    // Ids follow list order and are what getAnimInfo searches for. The counter belongs to the
    // manager, so a second read into it goes on counting instead of reusing ids.
    info->mId = mNextId++;
    // Appending after the last entry keeps long lists linear.
    if (lastInfo == nullptr) {
      mAnims.add(info);
    } else {
      // This path bypasses add(), so both sibling links and the parent have to be set by hand.
      lastInfo->mNext = info;
      info->mPrev = lastInfo;
      info->mParent = &mAnims;
    }
    lastInfo = info;
    CNode* lastEvent = nullptr;
    for (;;) {
      // The entry and its earlier events are linked by now, so leaving early keeps a shorter list
      // that the manager still owns and frees. Testing on every round also stops a failing stream
      // from adding events without end.
      if (stream.hasFailed()) return;
      if (stream.isEOF()) {
        Sys::panic(kAnimationFile, __LINE__, "reached eof\n");
        return;
      }
      const int frame = stream.readInt();
      if (stream.hasFailed()) return;
      // Since -1 closes the events of an entry, it cannot serve as a key frame. The type is not
      // read after it.
      if (frame == -1) break;
      KeyEvent* event = new KeyEvent();
      if (event == nullptr) {
        Sys::panic(kAnimationFile, __LINE__, "T2Assert");
        return;
      }
      event->mFrame = frame;
      event->mType = stream.readInt();
      if (lastEvent == nullptr) {
        info->mEvents.add(event);
      } else {
        // The back link matters as much as the forward one: animate() walks backwards from a loop
        // end to find its loop start.
        lastEvent->mNext = event;
        event->mPrev = lastEvent;
        event->mParent = &info->mEvents;
      }
      lastEvent = event;
    }
  }
}

void AnimMgr::makePath(char* out, int capacity, const char* folder, const char* name) {
  if (folder != nullptr) {
    std::snprintf(out, static_cast<std::size_t>(capacity), "%s/%s", folder, name);
  } else {
    std::snprintf(out, static_cast<std::size_t>(capacity), "%s", name);
  }
}

void AnimMgr::makeSoundPath(char* out, int capacity, const char* folder, const char* name) {
  // Three bytes are held back for the new extension. With a capacity of 64 the path has at most 60
  // characters; if the last one, at index 59, is the dot, the copy below fills indexes 60 to 63
  // and just fits.
  makePath(out, capacity - 3, folder, name);
  char* dot = std::strchr(out, '.');
  // The fourth byte copied is the terminator, so a longer extension is cut off. A path without a
  // dot keeps its name unchanged.
  if (dot != nullptr) std::memcpy(dot + 1, "bas", 4);
}

// Turns a loaded file into an animation and its matrix calculator. On a failure both fields of the
// entry stay as they were, and getFrameCount gives 0 for an entry without an animation.
void AnimMgr::attach(AnimInfo& info, Q3DModelData* data, void* file, std::uint32_t size) {
  if (file == nullptr) {
    Sys::panic(kAnimationFile, __LINE__, "animData null!\n");
    return;
  }
  Q3DAnmBase* anm = Q3DAnmLoader::load(file, size);
  // The kind has to be tested before the static_cast below, which checks nothing itself. Only
  // these three kinds are accepted as transform animations.
  if (anm == nullptr || (anm->getKind() != Q3DAnmBase::kTransformKey &&
                         anm->getKind() != Q3DAnmBase::kTransformFull &&
                         anm->getKind() != Q3DAnmBase::kTransform)) {
    Sys::panic(kAnimationFile, __LINE__, "animData null!\n");
    return;
  }
  info.mAnm = static_cast<Q3DAnmTransform*>(anm);
  // The low four bits of the joint tree's flags choose the calculator, so flags of 0x12 give rule
  // 2. Without model data rule 0 is used.
  const std::uint32_t rule = data != nullptr ? (data->getJointTree().mFlags & 0xF) : 0;
  info.mCalc = Q3DMtxCalcAnimation<void, void>::create(rule, info.mAnm);
}

AnimMgr* AnimMgr::load(QKRFileLoader* archive, const char* listName, Q3DModelData* data,
                       const char* folder) {
  if (archive == nullptr) return nullptr;
  void* image = archive->loadByPath(listName);
  if (image == nullptr) return nullptr;
  const int size = archive->dataSize(image);
  // A size of zero or less is passed on as 0. Cast directly, -1 would turn into 4294967295 and the
  // reader would run far past the image.
  return loadList(image, size > 0 ? static_cast<std::uint32_t>(size) : 0, archive, data, folder);
}

AnimMgr* AnimMgr::load(QKRFileLoader* listArchive, const char* listName, QKRFileLoader* archive,
                       Q3DModelData* data, const char* folder) {
  if (listArchive == nullptr || archive == nullptr) return nullptr;
  void* image = listArchive->loadByPath(listName);
  if (image == nullptr) return nullptr;
  const int size = listArchive->dataSize(image);
  return loadList(image, size > 0 ? static_cast<std::uint32_t>(size) : 0, archive, data, folder);
}

// The list is read from disc, but the animations still come from mounted archives. The null folder
// passed to loadList makes it look up each file with findResource and not by a joined path.
AnimMgr* AnimMgr::loadFromDisc(const char* path, Q3DModelData* data, QKRFileLoader* archive) {
  std::uint32_t size = 0;
  void* image = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, QKRHeap::getSystemHeap(), 2, 0,
                                            nullptr, &size);
  if (image == nullptr) return nullptr;
  // The entries keep their own copies of the names: the image can go.
  AnimMgr* mgr = loadList(image, size, archive, data, nullptr);
  QKRHeap::freeFromAnyHeap(image);
  return mgr;
}

AnimMgr* AnimMgr::loadList(void* image, std::uint32_t size, QKRFileLoader* archive,
                           Q3DModelData* data, const char* folder) {
  AnimMgr* mgr = new AnimMgr();
  if (mgr == nullptr) return nullptr;
  mgr->mScalingRule = data != nullptr ? (data->getJointTree().mFlags & 0xF) : 0;
  // The stream takes a signed length, so a size above 0x7FFFFFFF is held at that limit and cannot
  // turn negative.
  RamStream stream(image, size <= 0x7FFFFFFFu ? static_cast<int>(size) : 0x7FFFFFFF);
  stream.setTextMode();
  mgr->read(stream);
  char path[AnimInfo::kNameCapacity * 2];
  for (AnimInfo* info = mgr->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
    void* file;
    // The archive is dereferenced here without a test. Both load() overloads reject a null archive
    // first, and loadFromDisc passes no folder, so it takes the other branch.
    if (folder != nullptr) {
      makePath(path, sizeof path, folder, info->mFileName);
      file = archive->loadByPath(path);
    } else {
      file = QKRFileLoader::findResource(info->mFileName, archive);
    }
    // A file found in another mounted archive is measured by its own.
    const int fileSize = file != nullptr && archive != nullptr ? archive->dataSize(file) : 0;
    mgr->attach(*info, data, file, fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : 0xFFFFFFFFu);
  }
  return mgr;
}

// Sound files share the animation's name with another extension. A missing one is no error: the
// entry gets null data and size 0. Run it after the list is read, because it walks the entries.
void AnimMgr::loadSounds(const char* folder, QKRFileLoader* archive) {
  char path[AnimInfo::kNameCapacity * 2];
  for (AnimInfo* info = getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
    makeSoundPath(path, sizeof path, folder, info->mFileName);
    info->mSoundData = archive != nullptr ? archive->loadByPath(path) : nullptr;
    const int size = info->mSoundData != nullptr ? archive->dataSize(info->mSoundData) : 0;
    info->mSoundDataSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;
  }
}

// Finds the earliest event at or after the given frame. The whole list is scanned, so the events
// need not be sorted. With events at 5, 20 and 10, a frame of 7.9 counts as 7 and gives the event
// at 10. Of several events on one frame the first in the list wins.
KeyEvent* findKeyAt(AnimInfo* anim, float frame) {
  if (anim == nullptr) return nullptr;
  const int from = wholeFrame(frame);
  KeyEvent* best = nullptr;
  int bestFrame = kNoKeyFrame;
  for (KeyEvent* e = anim->getFirstEvent(); e != nullptr; e = e->getNextEvent()) {
    if (e->mFrame >= from && e->mFrame < bestFrame) {
      best = e;
      bestFrame = e->mFrame;
    }
  }
  return best;
}

Q3DMtxCalc* Animator::getCalc() { return mCurrentAnim != nullptr ? mCurrentAnim->mCalc : nullptr; }

// An unknown id leaves the running animation untouched. Clearing the flags turns loops back on and
// lets the end be reported again.
void Animator::startAnim(int id, MotionListener* listener) {
  AnimInfo* info = mMgr != nullptr ? mMgr->getAnimInfo(id) : nullptr;
  if (info == nullptr) {
    Sys::panic(kShapeFile, __LINE__, "go to hell !\n");
    return;
  }
  mCurrentAnim = info;
  mFrame = 0.0f;
  mNextKey = findKeyAt(info, 0.0f);
  mListener = listener;
  mFlags = 0;
}

// Plays an animation without key events: with no next key the loop in animate() is not entered,
// and with no listener the end is not reported. kExternal makes setFrameByKeyType refuse the call.
void Animator::startExMotion(AnimInfo* anim) {
  mCurrentAnim = anim;
  mFrame = 0.0f;
  mListener = nullptr;
  mNextKey = nullptr;
  mFlags = kExternal;
}

// The next key must be searched again after a jump, or animate() would go on from the old place.
// All flags are dropped, kExternal and kEndReported among them.
void Animator::setCurrFrame(float frame) {
  mFrame = frame;
  mNextKey = findKeyAt(mCurrentAnim, frame);
  mFlags = 0;
}

void Animator::setFrameByKeyType(int type) {
  if (mFlags & kExternal) {
    Sys::panic(kShapeFile, __LINE__, "ExMotionErr::setFrameByKeyType(%d)\n", type);
    return;
  }
  if (mCurrentAnim == nullptr) return;
  // The end is worked out from the frame count without searching the events: 30 frames put it at
  // frame 29.
  if (type == KeyEvent::kAnimationEnd) {
    setCurrFrame(static_cast<float>(mCurrentAnim->getFrameCount() - 1));
    return;
  }
  if (KeyEvent* event = mCurrentAnim->getEventByType(type)) {
    setCurrFrame(static_cast<float>(event->mFrame));
  }
}

void Animator::setLastFrame() {
  if (mCurrentAnim != nullptr) setCurrFrame(static_cast<float>(mCurrentAnim->getFrameCount() - 1));
}

// Advances the time, reports the keys passed, handles loop and end, and then hands the whole frame
// to the animation. The fraction stays in mFrame, so a speed of 0.5 shows frames 0, 1, 1, 2.
void Animator::animate(float speed) {
  if (mCurrentAnim == nullptr) return;
  mFrame += speed;
  KeyEvent* key = mNextKey;
  // The comparison is strict and uses the truncated frame: a key at 10 is not reported at 10.9,
  // but at 11.0. A large step can report several keys in one call.
  while (key != nullptr && key->mFrame < wholeFrame(mFrame)) {
    if (mListener != nullptr) {
      key->mAnimId = mCurrentAnim->mId;
      mListener->onKeyEvent(*key);
      // The listener may have restarted the animator.
      key = mNextKey;
      if (key == nullptr) break;
    }
    // A loop end jumps back to the nearest loop start before it in the list. With the start at 5
    // and the end at 20, both 21.0 and 22.5 continue at exactly 5; the overshoot is dropped.
    // Leaving the while loop limits a call to one jump.
    if (key->mType == KeyEvent::kLoopEnd && (mFlags & kLoopsDisabled) == 0) {
      KeyEvent* start = key->getPrevEvent();
      while (start != nullptr && start->mType != KeyEvent::kLoopStart) start = start->getPrevEvent();
      if (start != nullptr) {
        mFrame = static_cast<float>(start->mFrame);
      } else {
        Sys::panic(kShapeFile, __LINE__, "mismatch LOOP_START - LOOP_END\n");
        mFrame = 0.0f;
      }
      mNextKey = findKeyAt(mCurrentAnim, mFrame);
      break;
    }
    key = key->getNextEvent();
    mNextKey = key;
  }
  // The test is repeated because a listener called above can have changed the current animation.
  if (mCurrentAnim == nullptr) return;
  const int count = mCurrentAnim->getFrameCount();
  // With 30 frames, 29.5 is left alone and 30.0 becomes 29. The event sent below still carries 30,
  // the count.
  if (mFrame >= static_cast<float>(count)) {
    mFrame = static_cast<float>(count - 1);
    if (mListener != nullptr && (mFlags & kEndReported) == 0) {
      KeyEvent end;
      end.mFrame = count;
      end.mType = KeyEvent::kAnimationEnd;
      end.mAnimId = mCurrentAnim->mId;
      // The flag must be set before the call. A listener that starts another animation clears it,
      // and setting it afterwards would mark the new animation as already reported.
      mFlags |= kEndReported;
      mListener->onKeyEvent(end);
    }
  }
  if (mCurrentAnim != nullptr && mCurrentAnim->mAnm != nullptr) {
    mCurrentAnim->mAnm->setFrame(static_cast<float>(wholeFrame(mFrame)));
  }
}

namespace {
// The kit made the calculator on its heap.
void releaseCalc(Q3DMtxCalc*& calc) {
  // The destructor and the release of the memory are separate steps because the object sits in a
  // heap block. Nulling the caller's pointer makes a second call harmless.
  if (calc == nullptr) return;
  calc->~Q3DMtxCalc();
  QKRHeap::freeFromAnyHeap(calc);
  calc = nullptr;
}
}  // namespace

BlendAnimator::~BlendAnimator() { releaseCalc(mBlendCalc); }

Q3DMtxCalc* BlendAnimator::getCalc() {
  return mBlending ? mBlendCalc : mAnimatorA.getCalc();
}

// Both animators start on animation 0, so the list must have at least one entry. mMgr has to be
// set before startAnim, which looks the id up there.
void BlendAnimator::setAnimMgr(AnimMgr* mgr) {
  mBlending = 0;
  AnimInfo* first = mgr != nullptr ? mgr->getAnimInfo(0) : nullptr;
  if (first == nullptr) {
    Sys::panic(kShapeFile, __LINE__, "BlendAnimator : at least 1 motion is required!\n");
    return;
  }
  mAnimatorA.mMgr = mgr;
  mAnimatorA.startAnim(0, nullptr);
  mAnimatorB.mMgr = mgr;
  mAnimatorB.startAnim(0, nullptr);
  // The calculator depends on the manager's scaling rule, so a new manager needs a new one. The
  // old one has to go before its pointer is overwritten.
  releaseCalc(mBlendCalc);
  mBlendCalc = Q3DMtxCalcBlendAnm<void, void>::create(static_cast<std::int32_t>(mgr->mScalingRule),
                                                      first->mAnm, first->mAnm, nullptr, nullptr,
                                                      0);
}

void BlendAnimator::setWeight(float weight) {
  // The negated form also rejects NaN, for which both comparisons are false.
  if (!(weight >= 0.0f && weight <= 1.0f)) {
    Sys::panic(kShapeFile, __LINE__, "T2Assert");
    return;
  }
  if (mBlendCalc == nullptr) return;
  AnimInfo* a = mAnimatorA.mCurrentAnim;
  AnimInfo* b = mAnimatorB.mCurrentAnim;
  // The animations are set again on each call because either animator may have switched since the
  // last one. A weight of 0.25 gives A 0.75 and B 0.25, so the two sum to one.
  mBlendCalc->setAnmTransformAt(0, a != nullptr ? a->mAnm : nullptr);
  mBlendCalc->setWeight(0, 1.0f - weight);
  mBlendCalc->setAnmTransformAt(1, b != nullptr ? b->mAnm : nullptr);
  mBlendCalc->setWeight(1, weight);
}

// Blends from what animator A plays to what B plays; neither is started here. The weight is set
// before mBlending, so getCalc does not hand out the blend calculator with old weights. The
// function must not be null.
void BlendAnimator::startBlend(BlendFunction* function, float duration, MotionListener* listener) {
  mBlendListener = listener;
  mBlendTime = 0.0f;
  mBlendDuration = duration;
  setWeight(function->getValue(0.0f));
  mBlending = 1;
  mEndReported = 0;
}

void BlendAnimator::endBlend() {
  mBlending = 0;
  mEndReported = 0;
  mBlendTime = 0.0f;
}

// Animator A runs on each call, B only during a blend. The blend does not stop by itself: it holds
// its final weight until endBlend.
void BlendAnimator::animate(BlendFunction* function, float blendStep, float speedA, float speedB) {
  mAnimatorA.animate(speedA);
  if (!mBlending) return;
  mAnimatorB.animate(speedB);
  mBlendTime += blendStep;
  // With a duration of 10 and steps of 4 the time goes 4, 8, 10, which gives a progress of 0.4,
  // 0.8 and 1.
  if (mBlendTime >= mBlendDuration) {
    mBlendTime = mBlendDuration;
    if (!mEndReported && mBlendListener != nullptr) {
      KeyEvent end;
      end.mFrame = wholeFrame(mBlendDuration);
      end.mType = KeyEvent::kBlendEnd;
      end.mAnimId = 65535;
      // Set before the call, so that a startBlend made by the listener can clear it for the new
      // blend.
      mEndReported = 1;
      mBlendListener->onKeyEvent(end);
    }
  }
  // A duration of zero counts as finished at once and avoids the division.
  const float progress = mBlendDuration > 0.0f ? mBlendTime / mBlendDuration : 1.0f;
  setWeight(function->getValue(progress));
}

}  // namespace SysShape
