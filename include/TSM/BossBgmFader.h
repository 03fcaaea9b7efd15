// File: TSM/BossBgmFader.h
//
// The boss-music fader's first form: the section makes one before its
// sound scene, the in-game scene links it and runs its frame step, and
// the boss sound objects of a battle are listed in it. It keeps its fade
// type (0 while no fade runs) and the skip flag a boss-music request sets;
// the fades themselves come with the boss sound objects. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

class DirectorVoter;

// A boss's sound object as the in-game scene reaches it: whether it is in
// battle and its request of a section of the boss music.
class EnemyBoss : public QKRHeapObject {
 public:
  virtual ~EnemyBoss() = default;
  virtual void requestBossSection(std::int16_t section) { mRequestedSection = section; }

  EnemyBoss* mNextInFader = nullptr;
  std::uint8_t mInBattle = 0;
  std::int16_t mRequestedSection = -1;
};

namespace BossBgmFader {

class Mgr : public QKRHeapObject, public TSSystem::SingletonBase<Mgr> {
 public:
  Mgr() { registerInstance(this); }
  // Deletes the voter it was given.
  ~Mgr() override;
  // The voter of the bosses' plant-creature attack director decides.
  virtual void exec();
  void add(EnemyBoss* boss);
  void remove(EnemyBoss* boss);
  // Some listed boss has its in-battle byte set.
  bool anyInBattle() const;
  // The number of listed (mid) bosses: the boss music's attack director
  // gets a voter of that many voters.
  std::uint32_t midBossCount() const;
  // Takes the voter over (an earlier one is deleted).
  void setVoter(DirectorVoter* voter);
  DirectorVoter* getVoter() const { return mVoter; }

  std::int32_t mFadeType = 0;
  std::uint8_t mSkip = 0;
  EnemyBoss* mBosses = nullptr;
  DirectorVoter* mVoter = nullptr;
};

}  // namespace BossBgmFader

}  // namespace TSM
