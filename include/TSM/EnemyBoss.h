// File: TSM/EnemyBoss.h
//
// The sound objects of bosses. Beyond an enemy's they drive the boss
// music: they tell the in-game scene when the boss becomes active (which
// starts the boss theme at a section), keep the distance of the nearest
// captain for the boss-music fader, enter and leave the scene's list of
// bosses in battle, and ask the boss theme for sections. The boss enemy
// families switch them on and off with `setActive`. The big boss's object
// is the program's one big boss while it lives (the scene choice then
// picks the big-boss theme). Game thread, except the intense-sections
// byte that the boss theme sets from the kit's audio thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "TSM/EnemyBase.h"
#include "TSSystem/TSGame.h"

namespace TSM {

class EnemyBoss : public EnemyBase {
 public:
  static constexpr std::uint16_t kNearStopped = 0xFFFF;
  static constexpr std::int32_t kNotInBattle = -1;
  static constexpr std::int32_t kLeaveDeferred = 0x10000000;
  static constexpr float kFarAway = 10000000.0f;

  EnemyBoss(Game::EnemyBase* enemy, std::uint8_t kind);
  ~EnemyBoss() override;

  // An enemy's sound object as the boss object it must be: kinds 4
  // (boss), 6 (mid boss) and 7 (big boss); any other kind stops the game.
  // Null (an enemy without sound) stays null.
  static EnemyBoss* of(EnemyBase* sound);

  // The nearest captain's distance, then the enemy's update.
  void update() override;
  // Near while the nearest captain is within the outer distance.
  bool isNear(const Vec& a, const Vec& b, float outer, float inner) override;
  // Every boss sound gets the boss distance curve.
  void onPlay(std::uint32_t soundId, QAISound* handle) override;
  void bossDeath() override;
  // At once after 180 frames of battle, else deferred to then.
  virtual void leaveBattle();
  // Stores this boss in the scene's boss theme and asks it for the
  // section (nothing without a theme).
  virtual void requestBossSection(std::int16_t section);
  virtual void vote(bool on) = 0;
  // The fader's per-frame step of the near counter: a stopped counter
  // stays, below 120 it counts, 120 stops it. Returns the new value.
  virtual std::uint16_t stepNearCounter();
  // Countdown 0 and into the scene's boss list; the battle section once
  // every boss that has not left battle has entered it.
  virtual void enterBattle();
  virtual void onActive() {}
  virtual void onFirstActive() {}
  virtual void onInactive() {}

  // The boss family's switch: on the first activation `onFirstActive`,
  // then `onActive` each time; off `onInactive` (only while the current
  // scene's objects run).
  void setActive(bool on);
  bool isActive() const { return mActive != 0; }
  // A boss family's music event: the phase (section) asked of the current
  // scene's boss music.
  void postEvent(std::int16_t event) { requestBossSection(event); }
  // A boss's music cue (3 its attack, 4 its flick), forwarded to the
  // current scene's boss music as the section asked (nothing without boss
  // music). The big boss's operation; it sits here because some bosses
  // send it on a mid-boss object (the KingVodizo's table row), which must
  // not be taken for a big boss.
  void sendMusicCue(std::int16_t cue) { requestBossSection(cue); }
  // Whether creatures cling to the boss, told once a tick.
  void setStuckFlag(bool on) { mStuck = on ? 1 : 0; }
  // The in-game scene's per-frame step of the battle countdown.
  void stepBattleCountdown();
  bool isInBattle() const { return mInBattle != 0; }
  void setBattleFlag(bool on) { mInBattle = on ? 1 : 0; }
  bool hasNearestCaptain() const { return mNearestCaptain >= 0; }
  // The boss distance curve: full up to 1300 units, 0.3 there, silent
  // from 4000.
  static const TSGame::SoundTable::DistanceCurve& bossCurve();

  float mNearestDistance = kFarAway;
  // The nearest active captain's index, -1 for none.
  std::int32_t mNearestCaptain = -1;
  std::uint16_t mNearCounter = kNearStopped;
  std::int32_t mBattleCountdown = kNotInBattle;
  std::uint8_t mActive = 0;
  std::uint8_t mFirstActiveDone = 0;
  std::uint8_t mInBattle = 1;
  // Creatures cling to the boss (its family says so every tick).
  std::uint8_t mStuck = 0;
  // Set by the boss theme when it plays an intense section (audio thread)
  // and by some boss families; unlocks the climax section.
  std::atomic<std::uint8_t> mIntenseHeard{0};
  // The section last asked for (-1: none).
  std::int16_t mRequestedSection = -1;

  EnemyBoss* mNextInFader = nullptr;
  EnemyBoss* mNextInScene = nullptr;
  std::uint8_t mInScene = 0;
};

class EnemyMidBoss : public EnemyBoss {
 public:
  static constexpr std::uint32_t kNoFader = 0xFFFF;

  // Lists itself in the fader when there is one.
  explicit EnemyMidBoss(Game::EnemyBase* enemy);
  ~EnemyMidBoss() override;
  // Then the activation once a captain comes within the approach radius,
  // when the boss waits for one.
  void update() override;
  void vote(bool on) override;
  // The boss theme from its section 9.
  void onFirstActive() override;

  std::uint32_t mFaderIndex = kNoFader;
  float mApproachRadius = 500.0f;
  // The boss enemy sets it when it deactivates the boss to wait for a
  // captain.
  std::uint8_t mActivateOnApproach = 0;
};

class EnemyBigBoss : public EnemyBoss {
 public:
  explicit EnemyBigBoss(Game::EnemyBase* enemy);
  ~EnemyBigBoss() override;
  void vote(bool) override {}
  // Countdown 0 and the big boss's battle section 13.
  void enterBattle() override;
  void onFirstActive() override;

  std::uint8_t mFirstSection = 1;
};

}  // namespace TSM
