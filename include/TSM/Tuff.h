// File: TSM/Tuff.h
//
// A tuff's sound object in its first form: it keeps the sounds the tuff
// starts (id, volume, voice kind, partner) in a short log and counts
// them, and the free marker, so the world and its tests can read what
// was asked; the sound behind it comes with the sound layer's creature
// objects. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {
class Creature;
}

namespace TSM {

class Tuff : public QKRHeapObject {
 public:
  static constexpr int kLogSize = 16;

  explicit Tuff(Game::Creature* owner) : mOwner(owner) {}

  void frameUpdate() { ++mFrames; }
  // Plain sounds, voices (kind) and sounds tied to a partner creature.
  void startSound(int id, int volume, int flags) { record(id, volume, -1, nullptr, flags); }
  void startVoice(int id, int kind) { record(id, 90, kind, nullptr, 0); }
  void startSoundWith(Game::Creature* partner, int id, int flags) { record(id, 90, -1, partner, flags); }
  void setFreeMarker(int marker) { mFreeMarker = marker; }
  // How often the id was started since the object was made.
  int countOf(int id) const {
    int count = 0;
    for (int i = 0; i < mLogged && i < kLogSize; ++i) count += mLog[i] == id ? 1 : 0;
    return count;
  }
  int last() const { return mStarted == 0 ? -1 : mLog[(mStarted - 1) % kLogSize]; }
  void clearLog() { mStarted = mLogged = 0; }

  Game::Creature* mOwner;
  int mFrames = 0;
  int mFreeMarker = -1;
  int mStarted = 0;
  int mLogged = 0;
  int mLog[kLogSize] = {};
  int mLastVolume = 0;
  int mLastKind = -1;
  Game::Creature* mLastPartner = nullptr;

 private:
  void record(int id, int volume, int kind, Game::Creature* partner, int) {
    mLog[mStarted % kLogSize] = id;
    ++mStarted;
    if (mLogged < kLogSize) ++mLogged;
    mLastVolume = volume;
    mLastKind = kind;
    mLastPartner = partner;
  }
};

}  // namespace TSM
