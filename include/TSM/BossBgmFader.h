// File: TSM/BossBgmFader.h
//
// The boss-music fader: while a captain approaches a mid boss, the area or
// cave music gives way to the boss theme by distance, everything falls
// silent while a boss that is not in battle is close, and the theme's
// battle part and tension track rise when the fight is near. The section
// makes the one fader before its sound scene; the in-game scene links it
// and runs its frame step; each mid boss's sound object lists itself when
// it is made. Game thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

class DirectorVoter;

// What the fader and the boss music need of a boss's sound object: its
// battle state, the distance of its nearest captain and its requests of
// boss-music sections. The boss enemy families switch it on and off.
class EnemyBoss : public QKRHeapObject {
 public:
  static constexpr std::uint16_t kNearStopped = 0xFFFF;
  static constexpr std::int32_t kNotInBattle = -1;
  static constexpr std::int32_t kLeaveDeferred = 0x10000000;
  static constexpr float kFarAway = 10000000.0f;

  EnemyBoss() = default;
  virtual ~EnemyBoss();

  // Stores the battle-music jump request with this boss in the scene's
  // boss music (nothing without one).
  virtual void requestBossSection(std::int16_t section);
  // The fader's per-frame step of the near counter: a stopped counter
  // stays, below 120 it counts, 120 stops it. Returns the new value.
  virtual std::uint16_t stepNearCounter();
  // Countdown 0 and into the scene's boss list; the battle section once
  // every boss that has not left battle has entered it.
  virtual void enterBattle();
  // At once after 180 frames of battle, else deferred to then.
  virtual void leaveBattle();
  virtual void vote(bool) {}
  virtual void onActive() {}
  virtual void onFirstActive() {}
  virtual void onInactive() {}

  // The boss family's switch: on the first activation `onFirstActive`,
  // then `onActive` each time; off `onInactive` (only while the current
  // scene's objects run).
  void setActive(bool on);
  // The in-game scene's per-frame step of the battle countdown.
  void stepBattleCountdown();
  bool isInBattle() const { return mInBattle != 0; }
  bool hasNearestCaptain() const { return mNearestCaptain >= 0; }

  float mNearestDistance = kFarAway;
  // The nearest active captain's index, -1 for none.
  std::int32_t mNearestCaptain = -1;
  std::uint16_t mNearCounter = kNearStopped;
  std::int32_t mBattleCountdown = kNotInBattle;
  std::uint8_t mActive = 0;
  std::uint8_t mFirstActiveDone = 0;
  std::uint8_t mInBattle = 1;
  // Set by the boss music when it plays an intense section (audio thread)
  // and by some boss families; unlocks the climax section.
  std::atomic<std::uint8_t> mIntenseHeard{0};

  EnemyBoss* mNextInFader = nullptr;
  EnemyBoss* mNextInScene = nullptr;
  std::uint8_t mInScene = 0;
};

namespace BossBgmFader {

// The fade type of a list of bosses by the nearest captain's distance:
// 0 no boss in battle within the outer radius, 1 in battle in the outer
// band, 2 inside the middle radius, 3 inside the inner radius, 4 a boss
// not in battle within the outer radius (silence).
class TypedProc {
 public:
  // A band of 0 or less is fatal.
  TypedProc(float outer, float band);
  virtual ~TypedProc();
  virtual void update();
  // 1 at the middle radius to 0 at the outer one; the distance must lie in
  // the band (fatal otherwise).
  float fadeRatio() const;
  // Appends (an object already listed is not listed again).
  void append(EnemyBoss* boss);
  void remove(EnemyBoss* boss);
  std::uint32_t count() const;

  EnemyBoss* mBosses = nullptr;
  float mOuter;
  float mMiddle;
  float mBand;
  float mInner;
  std::int32_t mType = 0;
  std::int32_t mPrevType = 0;
  EnemyBoss* mChosen = nullptr;
  float mDistance = 1000000000.0f;
};

// The mid bosses' proc: its voter (the plant creatures' attack director of
// the boss theme) decides after each update.
class TypedProc_MidBoss : public TypedProc {
 public:
  TypedProc_MidBoss(float outer, float band) : TypedProc(outer, band) {}
  ~TypedProc_MidBoss() override;
  void update() override;

  DirectorVoter* mVoter = nullptr;
};

class Mgr : public QKRHeapObject, public TSSystem::SingletonBase<Mgr> {
 public:
  static constexpr std::uint32_t kFadeFrames = 40;

  Mgr();
  // Deletes the voter it was given.
  ~Mgr() override;
  // The fade type, the tension track, the battle part and the volumes of
  // the main music, the challenge floor's extra music and the boss theme.
  virtual void update();
  void registerMidBoss(EnemyBoss* boss) { mProc.append(boss); }
  void remove(EnemyBoss* boss);
  // Some listed boss has its in-battle byte set.
  bool anyInBattle() const;
  // The number of listed (mid) bosses: the boss music's attack director
  // gets a voter of that many voters.
  std::uint32_t midBossCount() const { return mProc.count(); }
  // Takes the voter over (an earlier one is deleted).
  void setVoter(DirectorVoter* voter);
  DirectorVoter* getVoter() const { return mProc.mVoter; }
  std::int32_t getFadeType() const { return mProc.mType; }
  EnemyBoss* firstBoss() const { return mProc.mBosses; }

  TypedProc_MidBoss mProc;
  std::uint8_t mSkip = 0;
  // The volumes last set (-1: none yet).
  float mMainVolume = -1.0f;
  float mBossVolume = -1.0f;
};

}  // namespace BossBgmFader

}  // namespace TSM
