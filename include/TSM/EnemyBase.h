// File: TSM/EnemyBase.h
//
// The sound object of an enemy: its kind code (2 plain, 3 Hekoi, 4 boss
// base, 6 mid boss, 7 big boss, 8 Big and the special Vodizo kinds, 9 not
// aggressive), the per-frame step that asks the enemy whether it may be
// culled, the stop, the boss death, the battle link and the animation-
// sound part (start a sound by id, bind an animation's sound data with
// its loop frames). This first version records what the enemy asks of it
// (the last sounds started, in order); the sound layer's enemy voices come
// later. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {
class EnemyBase;
}

namespace TSM {

class EnemyBase : public QKRHeapObject {
 public:
  static constexpr std::uint8_t kPlain = 2;
  static constexpr std::uint8_t kHekoi = 3;
  static constexpr std::uint8_t kBossBase = 4;
  static constexpr std::uint8_t kMidBoss = 6;
  static constexpr std::uint8_t kBigBoss = 7;
  static constexpr std::uint8_t kBig = 8;
  static constexpr std::uint8_t kNotAggressive = 9;
  // The animation-sound binding that leaves the current one as it is.
  static void* const kKeepAnimSound;
  static constexpr int kSoundLog = 32;

  // The kind byte is what the enemy's class hands its constructor; the
  // kind code is the class's own.
  EnemyBase(Game::EnemyBase* enemy, std::uint8_t kindByte, std::uint8_t kindCode = kPlain)
      : mEnemy(enemy), mKindByte(kindByte), mKind(kindCode) {}
  virtual ~EnemyBase() = default;
  virtual const char* getClassName() { return "EnemyBase"; }

  std::uint8_t getKindCode() const { return mKind; }
  void exec() { ++mFrameSteps; }
  void stop() { ++mStops; }
  void bossDeath() { ++mBossDeaths; }
  void battleOn() { mLinked = 1; }
  void battleOff() { mLinked = 0; }
  // Starts a sound by id (kept in the log); the throttled form is the
  // sound-effect manager's player, which the log marks apart.
  void startSound(std::uint32_t id) { log(id); }
  // The pitch set on the handle of the last sound started.
  void setLastPitch(float pitch) { mLastPitch = pitch; }
  float mLastPitch = 1.0f;
  void startThrottled(std::uint32_t id) { log(id | kThrottled); }
  // Binds an animation's sound data (null clears, kKeepAnimSound keeps).
  void setAnimSound(void* data, int loopStart, int loopEnd) {
    if (data == kKeepAnimSound) return;
    mAnimSound = data;
    mLoopStart = loopStart;
    mLoopEnd = loopEnd;
    ++mAnimSoundBinds;
  }
  // The number of times a sound id was started (throttled or not).
  int countOf(std::uint32_t id) const;
  std::uint32_t lastSound() const { return mSoundCount > 0 ? mSounds[(mSoundCount - 1) % kSoundLog] : 0; }

  static constexpr std::uint32_t kThrottled = 0x80000000u;

  Game::EnemyBase* mEnemy;
  std::uint8_t mKindByte;
  std::uint8_t mKind;
  int mFrameSteps = 0;
  int mStops = 0;
  int mBossDeaths = 0;
  std::uint8_t mLinked = 0;
  void* mAnimSound = nullptr;
  int mLoopStart = 0;
  int mLoopEnd = 0;
  int mAnimSoundBinds = 0;
  std::uint32_t mSounds[kSoundLog] = {};
  int mSoundCount = 0;

 private:
  void log(std::uint32_t id) { mSounds[mSoundCount++ % kSoundLog] = id; }
};

class EnemyHekoi : public EnemyBase {
 public:
  EnemyHekoi(Game::EnemyBase* enemy, std::uint8_t kindByte) : EnemyBase(enemy, kindByte, kHekoi) {}
  const char* getClassName() override { return "EnemyHekoi"; }
};
class EnemyBig : public EnemyBase {
 public:
  EnemyBig(Game::EnemyBase* enemy, std::uint8_t kindByte) : EnemyBase(enemy, kindByte, kBig) {}
  const char* getClassName() override { return "EnemyBig"; }
};
class Enemy_SpecialVodizo : public EnemyBase {
 public:
  Enemy_SpecialVodizo(Game::EnemyBase* enemy, std::uint8_t kindByte) : EnemyBase(enemy, kindByte, kBig) {}
  const char* getClassName() override { return "Enemy_SpecialVodizo"; }
};
class EnemyNotAggressive : public EnemyBase {
 public:
  EnemyNotAggressive(Game::EnemyBase* enemy, std::uint8_t kindByte) : EnemyBase(enemy, kindByte, kNotAggressive) {}
  const char* getClassName() override { return "EnemyNotAggressive"; }
};
// A mid-boss: its active word and boss flag byte (a boss that starts
// quiet), its bit in the battle director's flag set and its requests of
// the scene's mid-boss music states, recorded in order.
class EnemyMidBoss : public EnemyBase {
 public:
  static constexpr int kStateLog = 8;
  explicit EnemyMidBoss(Game::EnemyBase* enemy) : EnemyBase(enemy, kBossBase, kMidBoss) {}
  const char* getClassName() override { return "EnemyMidBoss"; }
  void setActive(int on) { mActive = on; }
  bool isActive() const { return mActive != 0; }
  void setBattleFlag(bool on) { mBattleFlag = on ? 1 : 0; }
  void requestBgmState(int state) { mBgmStates[mBgmStateCount++ % kStateLog] = state; }
  int lastBgmState() const { return mBgmStateCount > 0 ? mBgmStates[(mBgmStateCount - 1) % kStateLog] : -1; }

  int mActive = 1;
  std::uint8_t mBossFlag = 0;
  std::uint8_t mBattleFlag = 0;
  int mBgmStates[kStateLog] = {};
  int mBgmStateCount = 0;
};
class EnemyBigBoss : public EnemyBase {
 public:
  explicit EnemyBigBoss(Game::EnemyBase* enemy) : EnemyBase(enemy, kBossBase, kBigBoss) {}
  const char* getClassName() override { return "EnemyBigBoss"; }
};

// The sound object an enemy of the category and type gets: category 0
// Hekoi (kind byte 2), 1 plain (3), 2 Big (4), 4 not aggressive (2), 7 mid
// boss, 8 big boss; types 33 and 35 the special Vodizo (4) whatever the
// category; 5 and above 8 none; 3 and 6 stop with "abolished type\n" (null
// after the report).
EnemyBase* createEnemySound(Game::EnemyBase* enemy, int category, int type);

// The landing sounds of the sound layer by scale: none at 0 or less,
// 14344 below 0.3, 14345 below 0.7, else 14346; in water 14347 on by the
// same bands. 0 for none.
std::uint32_t landingSound(float scale, bool water);

}  // namespace TSM
