// File: TSM/Navi.h
//
// A captain's sound object. It keeps one held looping sound (the idle
// voices 2164 to 2184), which some starts and a moving captain stop, picks
// its voices by the captain's voice kind (first captain, second captain,
// or the third speaking character) and owns the lip-sync object the music
// reads. The kit's holder (`NaviObj`, kind 15 in the section's sound-object
// list) exists while the section has that list: a game section's captains
// outlive its days and floors, so the section gives each captain its
// holder with the day's list and takes it back before the list goes.
// Without a holder the requests are kept but nothing sounds. Every request
// is also kept in a short log that the world's traces and tests read. Game
// thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/ObjBase.h"

class QAISound;

namespace Game {
class Creature;
}

namespace TSGame {
class Rappa;
}

namespace TSM {

// The holder part of a captain's sound object.
class NaviObj : public CreatureObj {
 public:
  explicit NaviObj(Game::Creature* creature) : CreatureObj(creature, 2) {}
  int getKind() const override { return kNavi; }
};

class Navi : public QKRHeapObject {
 public:
  static constexpr int kLogSize = 32;
  // The lip-sync object's voice-kind field.
  static constexpr std::int32_t kFirstCaptainVoice = 13;
  static constexpr std::int32_t kSecondCaptainVoice = 14;
  static constexpr std::int32_t kThirdCharacterVoice = 137;

  explicit Navi(Game::Creature* owner);
  virtual ~Navi();

  void frameUpdate();
  // The holder, made in the current heap, once the section's sound-object
  // list exists; nothing while there is one already or no list.
  void createHolder();
  // The holder goes (before the list and the memory that hold it): its
  // sounds stop and the held loop is forgotten.
  void releaseHolder();
  // The captain's start: the held loop stopped first for some ids, 2063
  // replaced by the voice kind's 2192 + kind (one of those ids), an id of
  // 2164 to 2184 kept as the held loop (null when none started).
  QAISound* startSound(int id, int argument);
  void stopSound(int id, int fade);
  // Stops the held loop at once and forgets it.
  void stopHeldLoop();
  // The step sound base + 2 × step or the one after it, the first seven
  // times in ten (the SE manager's first-variant chance 0.7 for this
  // start); a moving captain's held loop stops first. A started handle
  // carries the voice kind in port 10.
  QAISound* startRandomVoice(std::uint32_t base, std::uint32_t step);
  // 0 first captain, 1 second captain, 2 otherwise.
  int getVoiceKind() const;
  // The captain index (0 or 1) to the lip-sync object: voice kind 13 or
  // 14, and the music's whistle slot of that captain.
  void setLipSyncId(std::int32_t value);
  void setThirdCharacter();
  // The captain code's name for `setLipSyncId`; a third speaking
  // character keeps its voice kind.
  void setKind(int kind) {
    mKind = kind;
    setLipSyncId(kind);
    if (mThirdCharacter != 0) setThirdCharacter();
  }
  void setDisbandVoice() { ++mDisbandVoices; }
  // The walking captain's held voice stops.
  void stopHeldVoice() {
    ++mHeldVoiceStops;
    stopHeldLoop();
  }
  void updateFormationSound(float x, float z) {
    mFormationStick[0] = x;
    mFormationStick[1] = z;
    ++mFormationUpdates;
  }
  void updateWhistleSound() { ++mWhistleUpdates; }
  // How often the id was asked for among the logged sounds.
  int countOf(int id) const {
    int count = 0;
    for (int i = 0; i < mLogged; ++i) count += mLog[i] == id ? 1 : 0;
    return count;
  }
  int last() const { return mStarted == 0 ? -1 : mLog[(mStarted - 1) % kLogSize]; }
  void clearLog() { mStarted = mLogged = 0; }

  Game::Creature* mOwner;
  NaviObj* mObject = nullptr;
  TSGame::Rappa* mLipSync = nullptr;
  QAISound* mHeldLoop = nullptr;
  // The id last handed to the holder (-1: none yet).
  std::int32_t mLastStarted = -1;
  int mFrames = 0;
  int mKind = 0;
  // The captain speaks as the third character (the president playing the
  // second captain).
  std::uint8_t mThirdCharacter = 0;
  int mDisbandVoices = 0;
  int mHeldVoiceStops = 0;
  int mFormationUpdates = 0;
  int mWhistleUpdates = 0;
  float mFormationStick[2] = {0.0f, 0.0f};
  int mLastStopped = -1;
  int mStarted = 0;
  int mLogged = 0;
  int mLog[kLogSize] = {};

 protected:
  // The holder's own start (scene check and slot choice).
  virtual QAISound* startOnHolder(std::uint32_t id, std::uint32_t argument);

 private:
  void record(int id) {
    mLog[mStarted % kLogSize] = id;
    ++mStarted;
    if (mLogged < kLogSize) ++mLogged;
  }

 public:
  // The held handle while the holder still has it in a slot.
  bool holdsHeldLoop() const;
};

// Every captain's held loop stopped at once and forgotten (a pause, a
// screen or a cut scene begins).
void stopCaptainHeldLoops();
// The listener the single-game listener calculation gives every sound.
void setListenerCamera(std::uint8_t index);
// Versus director 3 (side not 0) or 4 on or off; the side is that of a
// nest (1 the red nest, team 0's; 0 the blue). Fatal without a scene.
void switchVersusDirector(int side, bool on);

}  // namespace TSM
