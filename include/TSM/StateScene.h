// File: TSM/StateScene.h
//
// The sound scene of a story state that plays outside the world: the
// picture book (type 13), the endings (14 completion, 15 the debt) and
// the results (16). One at a time; the state makes it, starts it, starts
// and stops its main sequence and releases it. Without one, the main
// sequence calls stop the game ("T2Assert"). Game thread (made on the disc
// thread by the states' load jobs, while the game thread waits).
#pragma once

#include <cstdint>

namespace TSM {

struct StateScene {
  static constexpr int kZukan = 13;
  static constexpr int kEndingComplete = 14;
  static constexpr int kEndingDebt = 15;
  static constexpr int kResult = 16;

  int mType = 0;
  bool mStarted = false;
  bool mMainSeqPlaying = false;
  int mMainSeqStarts = 0;
  // The fade the main sequence was last stopped with (-1 never).
  int mLastStopFade = -1;
  // The objects' sounds (the picture book starts and stops them).
  bool mObjectsRunning = false;
};

// Replaces any scene the last state left.
StateScene* createStateScene(int type);
StateScene* getStateScene();
void startStateScene();
void startStateMainSeq();
void stopStateMainSeq(int fadeFrames);
void releaseStateScene();

}  // namespace TSM
