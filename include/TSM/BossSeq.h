// File: TSM/BossSeq.h
//
// The boss-fight music: "m_boss.bms" for mid bosses and "l_boss.bms" for
// big bosses, jump music whose sections the game asks for. These classes
// filter the requests so the music follows the fight: jumps that do not
// fit the section being played are refused, the intense sections take
// turns, the climax section waits for a minimum time and for an intense
// section heard, and each accepted jump locks further requests for a
// while. The frame counter starts when the music first reaches the
// section that resets it. The battle part is the fight's share of the
// theme, switched by the boss-music fader. Requests come from the game
// thread; the jump report (and so `onJump`) from the sequence's commands
// on the kit's audio thread, hence the atomics.
#pragma once

#include <atomic>
#include <cstdint>

#include "TSSystem/Seq.h"

namespace TSSystem {
class Scene;
}

namespace TSM {

class EnemyBoss;

class MiddleBossSeq : public TSSystem::JumpBgmSeq {
 public:
  static constexpr std::uint16_t kNoSection = 0xFFFF;
  static constexpr std::uint16_t kNotCounting = 0xFFFF;

  MiddleBossSeq(const char* name, const TSSystem::SeqInfo& info, TSSystem::DirectorMgrBase* directors);
  ~MiddleBossSeq() override;
  // The kit's step, then one frame more on a running counter.
  void exec() override;
  // Each request passes `filterJump` first; an accepted one locks the
  // requests for its lock time (when no lock runs).
  void setPendingJump(std::int16_t n) override;
  void requestJumpB(std::int16_t n) override;
  void requestJumpA(std::int16_t n) override;
  void onJump(std::int16_t section) override;
  // The section to jump to for `request`, or kNoSection; sets the lock
  // time of the jump and may clear a running lock.
  virtual std::uint16_t filterJump(std::int16_t request);

  // The battle part on (the fader's chosen boss enters battle) or off (it
  // leaves); the boss pointer becomes that boss.
  void switchBattle(bool on, EnemyBoss* boss);
  bool isBattleOn() const { return mBattle != 0; }
  std::uint16_t getFrameCounter() const { return mFrame.load(std::memory_order_relaxed); }
  void setBoss(EnemyBoss* boss) { mBoss.store(boss, std::memory_order_relaxed); }
  EnemyBoss* getBoss() const { return mBoss.load(std::memory_order_relaxed); }

  std::atomic<EnemyBoss*> mBoss{nullptr};
  std::int32_t mLockTime = 0;
  std::uint16_t mCycleStep = 3;
  std::atomic<std::uint16_t> mFrame{kNotCounting};
  std::uint8_t mBattle = 0;

 protected:
  // The intense-sections byte of the boss asking (a missing boss is fatal).
  bool bossHeardIntense();
  void markIntense();
  // The request with its lock time, the running lock cleared.
  std::uint16_t lockRule(std::int16_t request);
  void clearCountdown() { mJumps.mCountdown = 0; }

 private:
  template <typename Op>
  void filtered(std::int16_t n, Op op);
};

class BigBossSeq : public MiddleBossSeq {
 public:
  using MiddleBossSeq::MiddleBossSeq;
  ~BigBossSeq() override;
  void onJump(std::int16_t section) override;
  std::uint16_t filterJump(std::int16_t request) override;
};

// The current scene's boss music as a filtering sequence (null without a
// scene or boss music).
MiddleBossSeq* getBossSeq(TSSystem::Scene* scene);

}  // namespace TSM
