// File: TSM/Tuff.h
//
// A plant creature's sound object. Its starts remap the ids for the bulb
// kind (which lacks most sounds), hold voices back for a while after the
// creature resets its voice gate, drop one voice while a cut scene runs,
// and the object offers its creature to the scene's voice chorus while it
// walks in formation. The kit's holder (`TuffObj`, kind 14 in the section's
// sound-object list) exists while the section has that list; without it
// the requests are kept but nothing sounds. Every request is also kept in
// a short log (id, volume, voice kind, partner) that the world's traces and
// tests read. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/ObjBase.h"

class QAISound;

namespace Game {
class Creature;
}

namespace TSM {

class Tuff;

// The holder part of a plant creature's sound object.
class TuffObj : public CreatureObj {
 public:
  TuffObj(Game::Creature* creature, Tuff* tuff) : CreatureObj(creature, 2), mTuff(tuff) {}
  int getKind() const override { return kTuff; }
  // The kit's step, then the voice gate, walk counter and chorus.
  void update() override;

  Tuff* mTuff;
};

class Tuff : public QKRHeapObject {
 public:
  static constexpr int kLogSize = 16;
  // Dropped while a cut scene runs.
  static constexpr std::uint32_t kDroppedInCutScenes = 10292;
  static constexpr int kBulbColour = 5;

  explicit Tuff(Game::Creature* owner);
  virtual ~Tuff();

  // The frame's step: the holder's (when not culled) or, without one, the
  // voice gate, walk counter and chorus alone.
  void frameUpdate();
  // The voice gate counts, the walk counter follows the chorus condition
  // and a walking creature is offered to the game scene's chorus.
  void update();

  // The id remapped; null while the gate holds (open, or counted to at
  // least `minGate`, lets it through), for a dropped id, or without a
  // holder. `minGate` is what the creature code calls its volume (90 or 0).
  QAISound* startSound(std::uint32_t id, std::int32_t minGate, std::uint32_t argument);
  // Sounds tied to a partner creature (logged apart, started as plain
  // sounds with the gate at 90).
  void startSoundWith(Game::Creature* partner, int id, int flags);
  // Through the effect manager's repeat guard `guard` (0 to 7; the
  // creature code's voice kind): the voices a crowd makes spaced apart.
  QAISound* startSpacedSound(std::uint32_t id, int guard, std::int32_t minGate, std::uint32_t argument);
  // The id this kind makes for `id`, or -1 (the bulb kind lacks it).
  std::int32_t convertSoundId(std::uint32_t id);
  static std::int32_t convertBulbSoundId(std::uint32_t id);
  // The gate counts from 0 (voices of a minimum above the count wait; a
  // freed tufflet) or stands open (every voice passes).
  void resetVoiceGate() { mVoiceGate = 0; }
  void openVoiceGate() { mVoiceGate = -1; }

  // The creature's side (the plant creature's colour and walking query,
  // and its state's voice number).
  virtual bool isBulbKind();
  virtual bool isChorusWalking();
  virtual int getVoiceNumber();

  // How often the id was asked for since the object was made.
  int countOf(int id) const {
    int count = 0;
    for (int i = 0; i < mLogged && i < kLogSize; ++i) count += mLog[i] == id ? 1 : 0;
    return count;
  }
  int last() const { return mStarted == 0 ? -1 : mLog[(mStarted - 1) % kLogSize]; }
  void clearLog() { mStarted = mLogged = 0; }

  Game::Creature* mOwner;
  TuffObj* mObject = nullptr;
  // -1: open; frames since the last reset otherwise.
  std::int32_t mVoiceGate = -1;
  // Frames walking in formation; -1 while not.
  std::int32_t mWalkCounter = -1;
  // The id last handed to the holder (-1: none yet).
  std::int32_t mLastStarted = -1;
  int mFrames = 0;
  int mStarted = 0;
  int mLogged = 0;
  int mLog[kLogSize] = {};
  int mLastVolume = 0;
  int mLastKind = -1;
  Game::Creature* mLastPartner = nullptr;

 private:
  void record(int id, int volume, int kind, Game::Creature* partner) {
    mLog[mStarted % kLogSize] = id;
    ++mStarted;
    if (mLogged < kLogSize) ++mLogged;
    mLastVolume = volume;
    mLastKind = kind;
    mLastPartner = partner;
  }
  bool droppedNow(std::uint32_t id);
};

// The remapped id by the holder's own start (-1: nothing).
QAISound* startSoundRemapped(Tuff* tuff, std::uint32_t id, std::uint32_t argument);
// The remapped id through the effect manager's repeat guard.
QAISound* startSeMgrSound(Tuff* tuff, std::uint32_t id, int guard, std::uint32_t argument);

}  // namespace TSM
