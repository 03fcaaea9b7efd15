// File: cw/ScreenAnims.h
//
// Players of the kit's 2D key-frame animations that own their frame
// counter: one drives a whole screen, one a single pane. A player plays a
// frame range, forward or backward, looping or stopping at its end, and
// may wait a delay before it starts. A group of fixed capacity steps its
// players together and can switch all of them to a new range when the
// first one reaches a given frame. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Q2DAnmBase;
class Q2DPane;
class Q2DScreen;
class QKRArchive;

namespace cw::Screen {

class AnimBaseBase : public QKRHeapObject {
 public:
  enum Kind : int { kBase = 0, kScreen = 1, kPane = 2 };

  AnimBaseBase();
  virtual ~AnimBaseBase() = default;
  // Restarts from the current frame (applies it without moving).
  virtual void start();
  // The current frame onto the target.
  virtual void apply() {}

  // The animation resource `name` of the archive, else of any mounted
  // archive; a missing one stops the game with "no name resource (%s) \n".
  bool load(QKRArchive* archive, const char* name);
  void setRange(float start, float end);
  // One frame of play; false once a non-looping player stopped at an end.
  bool advance();
  // `advance` after the delay has run out (true while waiting).
  bool step();
  // Waits `seconds` before the next start.
  void setDelay(float seconds) {
    mDelayed = seconds > 0.0f;
    mDelay = seconds;
  }

  int mKind = kBase;
  bool mDelayed = false;
  float mDelay = 0.0f;
  bool mFresh = true;
  std::uint8_t mAlpha = 255;
  bool mApplyAlpha = false;
  Q2DAnmBase* mAnimation = nullptr;
  const char* mName = nullptr;
  float mFrame = 0.0f;
  float mLastFrame = 1.0f;
  float mSpeed = 1.0f;
  float mSpeedScale = 1.0f;
  float mFrameFactor = 1.0f;
  float mRangeStart = 0.0f;
  float mRangeEnd = 1.0f;
  float mRangeLength = 1.0f;
  bool mLoop = true;
  bool mWrapped = false;
};

class AnimScreen : public AnimBaseBase {
 public:
  AnimScreen() { mKind = kScreen; }
  bool load(QKRArchive* archive, Q2DScreen* screen, const char* name);
  void start() override;
  void apply() override;

  Q2DScreen* mTarget = nullptr;
};

class AnimPane : public AnimBaseBase {
 public:
  AnimPane() { mKind = kPane; }
  // The pane with the tag (the game stops when it is missing).
  bool load(QKRArchive* archive, Q2DScreen* screen, std::uint64_t tag, const char* name);
  void start() override;
  void apply() override;

  Q2DPane* mTarget = nullptr;
};

class AnimGroup : public QKRHeapObject {
 public:
  explicit AnimGroup(int capacity);
  ~AnimGroup();
  AnimGroup(const AnimGroup&) = delete;
  AnimGroup& operator=(const AnimGroup&) = delete;

  // A full group stops the game with "anim group is overflow!!\n".
  void add(AnimBaseBase* player);
  AnimScreen* addScreenAnim(QKRArchive* archive, Q2DScreen* screen, const char* name, float speedScale);
  AnimPane* addPaneAnim(QKRArchive* archive, Q2DScreen* screen, std::uint64_t tag, const char* name,
                        float speedScale);
  // Steps every player; true while any plays. A queued switch fires when
  // the first player's whole frame equals the switch frame.
  bool update();
  void queueSwitch(float frame, float start, float end) {
    mSwitchPending = true;
    mSwitchFrame = frame;
    mSwitchStart = start;
    mSwitchEnd = end;
  }
  void setRange(float start, float end);
  void restart();
  void setSpeed(float speed);
  void setLoop(bool loop);
  void setFrame(float frame);
  void setFullRange();
  int getFrame() const;
  int getLastFrame() const;

  int mCapacity = 0;
  int mCount = 0;
  AnimBaseBase** mSlots = nullptr;
  bool mSwitchPending = false;
  float mSwitchFrame = 0.0f;
  float mSwitchStart = 0.0f;
  float mSwitchEnd = 0.0f;

 private:
  template <typename F>
  void each(F f) {
    for (int i = 0; i < mCount; ++i) {
      if (mSlots[i] != nullptr && (mSlots[i]->mKind == AnimBaseBase::kScreen || mSlots[i]->mKind == AnimBaseBase::kPane))
        f(mSlots[i]);
    }
  }
};

}  // namespace cw::Screen
