// File: TSM/Navi.h
//
// A captain's sound object in its first form: it keeps the sounds the
// captain starts and stops in a short log and counts its frames, the
// captain kind and the voice switches, so the world and its tests can read
// what was asked; the sound behind it comes with the sound layer's
// creature objects. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {
class Creature;
}

namespace TSM {

class Navi : public QKRHeapObject {
 public:
  static constexpr int kLogSize = 32;

  explicit Navi(Game::Creature* owner) : mOwner(owner) {}

  void frameUpdate() { ++mFrames; }
  void startSound(int id, int flags) { record(id, flags); }
  void stopSound(int id, int) { mLastStopped = id; }
  void setKind(int kind) { mKind = kind; }
  void setReplacementVoice() { mReplacementVoice = 1; }
  void setDisbandVoice() { ++mDisbandVoices; }
  void stopHeldVoice() { ++mHeldVoiceStops; }
  void updateFormationSound(float x, float z) {
    mFormationStick[0] = x;
    mFormationStick[1] = z;
    ++mFormationUpdates;
  }
  void updateWhistleSound() { ++mWhistleUpdates; }
  // How often the id was started among the logged sounds.
  int countOf(int id) const {
    int count = 0;
    for (int i = 0; i < mLogged; ++i) count += mLog[i] == id ? 1 : 0;
    return count;
  }
  int last() const { return mStarted == 0 ? -1 : mLog[(mStarted - 1) % kLogSize]; }
  void clearLog() { mStarted = mLogged = 0; }

  Game::Creature* mOwner;
  int mFrames = 0;
  int mKind = 0;
  std::uint8_t mReplacementVoice = 0;
  int mDisbandVoices = 0;
  int mHeldVoiceStops = 0;
  int mFormationUpdates = 0;
  int mWhistleUpdates = 0;
  float mFormationStick[2] = {0.0f, 0.0f};
  int mLastStopped = -1;
  int mStarted = 0;
  int mLogged = 0;
  int mLog[kLogSize] = {};
  float mLastVolume = 1.0f;

 private:
  void record(int id, int) {
    mLog[mStarted % kLogSize] = id;
    ++mStarted;
    if (mLogged < kLogSize) ++mLogged;
  }
};

}  // namespace TSM
