// The frame controller: a frame advanced by a rate under a loop mode.
#include "Quarto/Q3D/Q3DAnm.h"

Q3DFrameCtrl::~Q3DFrameCtrl() = default;

void Q3DFrameCtrl::init(std::int16_t end) {
  mAttribute = kQ3DLoopRepeat;
  mState = kRunning;
  mStart = 0;
  mEnd = end;
  mLoop = 0;
  mRate = 1.0f;
  mFrame = 0.0f;
}

void Q3DFrameCtrl::update() {
  // Reset on every call, so kStopped and kWrapped report what this update did, not a lasting
  // condition.
  mState = kRunning;
  mFrame = mFrame + mRate;
  const float s = mStart, e = mEnd, l = mLoop;
  switch (mAttribute) {
    case kQ3DLoopOnce:
      if (mFrame < s) {
        mFrame = s;
        mRate = 0.0f;
        mState = kStopped;
      }
      if (mFrame >= e) {
        // The end is exclusive; stepping just below it keeps the frame inside the animation.
        mFrame = e - 0.001f;
        mRate = 0.0f;
        mState = kStopped;
      }
      break;
    case kQ3DLoopOnceReset:
      if (mFrame < s) {
        mFrame = s;
        mRate = 0.0f;
        mState = kStopped;
      }
      if (mFrame >= e) {
        mFrame = s;
        mRate = 0.0f;
        mState = kStopped;
      }
      break;
    case kQ3DLoopRepeat:
      // A loop of no length leaves the frame outside [start, end).
      if (mFrame < s) {
        while (l - s > 0.0f && mFrame < s) {
          // Running backwards wraps by the distance from start to loop point: start 0 and loop 10
          // turn -1 into 9.
          const float next = mFrame + (l - s);
          if (next == mFrame) break;  // too far out for the step to move it
          mFrame = next;
        }
        mState = kWrapped;
      }
      if (mFrame >= e) {
        while (e - l > 0.0f && mFrame >= e) {
          // Running forwards returns to the loop point, not the start: end 30 and loop 10 turn 31
          // into 11.
          const float next = mFrame - (e - l);
          if (next == mFrame) break;
          mFrame = next;
        }
        mState = kWrapped;
      }
      break;
    case kQ3DLoopMirrorOnce:
      if (mFrame >= e) {
        // Reflects the overshoot: with end 30, frame 31 becomes 29 and the rate changes sign.
        // Falling below the start then stops it.
        mFrame = 2.0f * e - mFrame;
        mRate = -mRate;
      }
      if (mFrame < s) {
        mFrame = 2.0f * s - mFrame;
        mRate = 0.0f;
        mState = kStopped;
      }
      break;
    case kQ3DLoopMirrorRepeat: {
      // Turns at the last whole frame, not at the end: with end 30, frame 30 becomes 28. kWrapped
      // is set at the start alone.
      const float last = e - 1.0f;
      if (mFrame >= last) {
        mFrame = 2.0f * last - mFrame;
        mRate = -mRate;
      }
      if (mFrame < s) {
        mFrame = 2.0f * s - mFrame;
        mRate = -mRate;
        mState = kWrapped;
      }
      break;
    }
    default:
      break;
  }
}
