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

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

class DirectorVoter;

class EnemyBoss;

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
