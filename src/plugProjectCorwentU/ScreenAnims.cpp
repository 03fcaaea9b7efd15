// Players of the screens' 2D key-frame animations and their groups.
#include "cw/ScreenAnims.h"

#include <cmath>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::Screen {

namespace {
constexpr const char* kFile = "screenAnims";

// The resource and its size from the archive, else from the first mounted
// loader that has it.
void* findNamed(QKRArchive* archive, const char* name, std::uint32_t* size) {
  if (archive != nullptr) {
    if (void* data = archive->loadByName(0, name)) {
      *size = static_cast<std::uint32_t>(archive->dataSize(data));
      return data;
    }
  }
  // Loaders are tried in list order and the search stops at the first hit, so of two volumes
  // holding the same name the earlier one wins.
  for (QSUPtrLink* link = QKRFileLoader::getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* loader = static_cast<QKRFileLoader*>(link->getObject());
    if (void* data = loader->loadByName(0, name)) {
      *size = static_cast<std::uint32_t>(loader->dataSize(data));
      return data;
    }
  }
  return nullptr;
}
}  // namespace

// Speeds are written for 60 updates a second. At a frame time of 1/30 the factor is 2, so playback
// covers the same frames per second.
AnimBaseBase::AnimBaseBase() : mFrameFactor(frameTime() / (1.0f / 60.0f)) {}

bool AnimBaseBase::load(QKRArchive* archive, const char* name) {
  mName = name;
  std::uint32_t size = 0;
  void* data = name != nullptr ? findNamed(archive, name, &size) : nullptr;
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "no name resource (%s) \n", name != nullptr ? name : "");
    return false;
  }
  mAnimation = Q2DAnmLoader::load(data, size);
  if (mAnimation == nullptr) {
    Sys::panic(kFile, __LINE__, "no name resource (%s) \n", name);
    return false;
  }
  // Frames count from zero: an animation of 60 frames ends on frame 59, and the range first spans
  // it all.
  mLastFrame = static_cast<float>(mAnimation->getFrameMax() - 1);
  mRangeStart = 0.0f;
  mRangeEnd = mRangeLength = mLastFrame;
  mDelayed = false;
  mFresh = true;
  return true;
}

// Moves the playhead to the new start but draws nothing. The fresh flag makes the next advance()
// show that frame before any step is added.
void AnimBaseBase::setRange(float start, float end) {
  mRangeStart = start;
  mRangeEnd = end;
  mRangeLength = end - start;
  mFrame = start;
  mFresh = true;
}

// Moves the playhead by one update and applies it. Returns false when a non-looping player ran
// past an end and was clamped there.
bool AnimBaseBase::advance() {
  mWrapped = false;
  bool playing = true;
  if (mFresh) {
    mFresh = false;
  } else {
    mFrame += mSpeed * mFrameFactor * mSpeedScale;
    // Landing exactly on the end still counts as playing. With a range of 0 to 10 and a step of 1,
    // frame 10 returns true, and the next call reaches 11, clamps to 10 and returns false.
    if (mFrame > mRangeEnd) {
      if (mLoop) {
        const float over = mFrame - mRangeEnd;
        // The overshoot carries into the next lap: 9.5 plus 1 in the range 0 to 10 gives 0.5. An
        // overshoot as long as the range, or a range of length zero, falls back to the start.
        mFrame = over < mRangeLength ? mRangeStart + over : mRangeStart;
        mWrapped = true;
      } else {
        mFrame = mRangeEnd;
        playing = false;
      }
    } else if (mFrame < mRangeStart) {
      if (mLoop) {
        const float under = mRangeStart - mFrame;
        // A negative speed plays backwards, and the same carry is taken off the range's end.
        mFrame = under < mRangeLength ? mRangeEnd - under : mRangeEnd;
        mWrapped = true;
      } else {
        mFrame = mRangeStart;
        playing = false;
      }
    }
  }
  apply();
  return playing;
}

// A delayed player reports itself as playing while it waits. Once the delay runs out, start()
// applies the first frame within the same call.
bool AnimBaseBase::step() {
  if (mDelayed) {
    mDelay -= frameTime();
    // A small remainder of the summed frame times counts as run out.
    if (mDelay <= 1e-5f) {
      mDelayed = false;
      mDelay = 0.0f;
      start();
    }
    return true;
  }
  return advance();
}

// Cancels any delay and shows the current frame without stepping. It does not rewind; call
// setRange() first for that.
void AnimBaseBase::start() {
  mDelayed = false;
  mDelay = 0.0f;
  mFresh = true;
  advance();
}

bool AnimScreen::load(QKRArchive* archive, Q2DScreen* screen, const char* name) {
  if (!AnimBaseBase::load(archive, name)) return false;
  mTarget = screen;
  if (screen != nullptr) screen->setAnimation(mAnimation);
  // Poses the screen at once, so it does not wait for the first step.
  apply();
  return true;
}

void AnimScreen::start() {
  if (mTarget == nullptr) return;
  AnimBaseBase::start();
}

void AnimScreen::apply() {
  if (mAnimation == nullptr || mTarget == nullptr) return;
  mAnimation->setFrame(mFrame);
  mTarget->animateAll();
  // Set after the animation has run, so this alpha has the last word.
  if (mApplyAlpha) mTarget->setAlpha(mAlpha);
}

bool AnimPane::load(QKRArchive* archive, Q2DScreen* screen, std::uint64_t tag, const char* name) {
  if (!AnimBaseBase::load(archive, name)) return false;
  // A missing pane still counts as loaded. start() and apply() then do nothing, because both test
  // the target.
  mTarget = tagSearch(screen, tag);
  if (mTarget != nullptr) mTarget->setAnimation(mAnimation);
  return true;
}

void AnimPane::start() {
  if (mTarget == nullptr) return;
  AnimBaseBase::start();
}

void AnimPane::apply() {
  if (mAnimation == nullptr || mTarget == nullptr) return;
  mAnimation->setFrame(mFrame);
  mTarget->animatePane(nullptr);
  if (mApplyAlpha) mTarget->setAlpha(mAlpha);
}

AnimGroup::AnimGroup(int capacity) : mCapacity(capacity > 0 ? capacity : 0) {
  if (mCapacity > 0) {
    mSlots = static_cast<AnimBaseBase**>(QKRHeap::alloc(sizeof(AnimBaseBase*) * mCapacity, 4, nullptr));
    // With the capacity at zero, add() refuses every player and never touches the null array.
    if (mSlots == nullptr) mCapacity = 0;
    for (int i = 0; i < mCapacity; ++i) mSlots[i] = nullptr;
  }
}

AnimGroup::~AnimGroup() {
  // The group owns its players. They go first, since the array that lists them is freed after.
  for (int i = 0; i < mCount; ++i) QKRDelete(mSlots[i]);
  if (mSlots != nullptr) QKRHeap::freeFromAnyHeap(mSlots);
}

// Takes ownership even when the group is full: a refused player is deleted here, so the caller
// must not use it afterwards.
void AnimGroup::add(AnimBaseBase* player) {
  if (mCount >= mCapacity) {
    Sys::panic(kFile, __LINE__, "anim group is overflow!!\n");
    QKRDelete(player);
    return;
  }
  mSlots[mCount++] = player;
}

AnimScreen* AnimGroup::addScreenAnim(QKRArchive* archive, Q2DScreen* screen, const char* name, float speedScale) {
  auto* player = new AnimScreen();
  if (player == nullptr) return nullptr;
  player->load(archive, screen, name);
  player->mSpeedScale = speedScale;
  add(player);
  // A refused player is already deleted, so the pointer is only compared with the last slot and
  // null is returned on a mismatch.
  return mCount > 0 && mSlots[mCount - 1] == player ? player : nullptr;
}

AnimPane* AnimGroup::addPaneAnim(QKRArchive* archive, Q2DScreen* screen, std::uint64_t tag, const char* name,
                                 float speedScale) {
  auto* player = new AnimPane();
  if (player == nullptr) return nullptr;
  player->load(archive, screen, tag, name);
  player->mSpeedScale = speedScale;
  add(player);
  return mCount > 0 && mSlots[mCount - 1] == player ? player : nullptr;
}

bool AnimGroup::update() {
  bool playing = false;
  for (int i = 0; i < mCount; ++i) {
    AnimBaseBase* p = mSlots[i];
    if (p == nullptr) continue;
    if (p->mKind == AnimBaseBase::kScreen || p->mKind == AnimBaseBase::kPane) {
      if (p->step()) playing = true;
    } else {
      // Players of other kinds are not stepped here but keep the group reported as playing.
      playing = true;
    }
  }
  // Whole frames are compared, so a first player at 12.7 matches a switch frame of 12. The pending
  // flag is cleared, making the switch happen once.
  if (mSwitchPending && mCount > 0 && mSlots[0] != nullptr &&
      std::trunc(mSlots[0]->mFrame) == std::trunc(mSwitchFrame)) {
    const float start = mSwitchStart, end = mSwitchEnd;
    mSwitchPending = false;
    each([&](AnimBaseBase* p) {
      p->setRange(start, end);
      p->start();
    });
  }
  return playing;
}

void AnimGroup::setRange(float start, float end) {
  each([&](AnimBaseBase* p) { p->setRange(start, end); });
}
void AnimGroup::restart() {
  each([](AnimBaseBase* p) { p->start(); });
}
void AnimGroup::setSpeed(float speed) {
  each([&](AnimBaseBase* p) { p->mSpeed = speed; });
}
void AnimGroup::setLoop(bool loop) {
  each([&](AnimBaseBase* p) { p->mLoop = loop; });
}
// Sets the playhead alone. The picture changes when the player is next applied.
void AnimGroup::setFrame(float frame) {
  each([&](AnimBaseBase* p) { p->mFrame = frame; });
}
void AnimGroup::setFullRange() {
  // Lengths may differ, so each player gets its own last frame.
  each([](AnimBaseBase* p) { p->setRange(0.0f, p->mLastFrame); });
}
// The first player speaks for the whole group, and an empty group reads as frame 0.
int AnimGroup::getFrame() const {
  return mCount > 0 && mSlots[0] != nullptr ? static_cast<int>(mSlots[0]->mFrame) : 0;
}
int AnimGroup::getLastFrame() const {
  return mCount > 0 && mSlots[0] != nullptr ? static_cast<int>(mSlots[0]->mLastFrame) : 0;
}

}  // namespace cw::Screen
