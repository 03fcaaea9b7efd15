// File: TSM/EnemyBase.h
//
// The sound object of an enemy: the animation-driven creature object that
// plays the sounds bound to the enemy's motions and the sounds the enemy
// starts itself, and that tells the music directors about the enemy. It
// joins the presence director's actor list while a captain is near and
// the battle director's while the enemy fights, so the music reacts. The
// variants differ in their kind (which picks the nearness box and the
// directors' distance tables), their slot count and a few rules: the big
// enemies use the shell test of nearness, the special Vodizo bends the
// pitch of its own sounds, the not-aggressive enemies never join a
// director. Made by the enemy framework's factory by the enemy's info
// category; lives as long as the enemy. Game thread only.
#pragma once

#include <cstdint>

#include "TSM/Directors.h"
#include "TSM/ObjBase.h"

namespace Game {
class EnemyBase;
}

namespace TSSystem {
class DirectorBase;
}

namespace TSM {

// An enemy's place in a director's actor list (the owner is the enemy).
class EnemyDirectorLink : public DirectorLink {
 public:
  EnemyDirectorLink(Game::EnemyBase* enemy, std::uint8_t soundKind);
  ~EnemyDirectorLink() override;
  void link() override;
  void unlink() override;

  // False for the enemies that never join a director.
  bool mEnabled = true;
};

class BattleLink : public EnemyDirectorLink {
 public:
  using EnemyDirectorLink::EnemyDirectorLink;
  ListDirectorActor* getActorList() override;
};

// The presence (kehai) director's link.
class KehaiLink : public EnemyDirectorLink {
 public:
  using EnemyDirectorLink::EnemyDirectorLink;
  ListDirectorActor* getActorList() override;
};

class EnemyBase : public CreatureAnime {
 public:
  static constexpr std::uint8_t kPlain = kEnemyBase;
  static constexpr std::uint8_t kHekoi = kEnemyHekoi;
  static constexpr std::uint8_t kBossBase = kEnemyBoss;
  static constexpr std::uint8_t kMidBoss = kEnemyMidBoss;
  static constexpr std::uint8_t kBigBoss = kEnemyBigBoss;
  static constexpr std::uint8_t kBig = kEnemyBig;
  static constexpr std::uint8_t kNotAggressive = kEnemyNotAggressive;
  // The animation-sound binding that leaves the current one as it is.
  static void* const kKeepAnimSound;
  static constexpr int kJournal = 32;

  // The kind is the class's own; the slot count the factory's.
  EnemyBase(Game::EnemyBase* enemy, std::uint8_t kind = kEnemyBase, std::uint8_t slotCount = 3);
  ~EnemyBase() override;
  int getKind() const override { return mKind; }
  // Nothing while the sound layer has no current scene.
  void frameUpdate() override;
  // The animation sounds, then the battle and presence links.
  void update() override;
  // While the enemy is petrified only its stone sounds (22705 to 22707,
  // 20656 and category 2) start.
  QAISound* startSound(const StartRequest& request) override;
  bool passesSoundFilter(std::uint32_t soundId) override;
  // The box test: every axis within the outer distance.
  bool isNear(const Vec& a, const Vec& b, float outer, float inner) override;
  void reloadAnimSound() override;
  virtual void unlinkDirectors();
  virtual void updatePresenceLink();
  virtual void updateBattleLink();
  // The boss death (nothing for other enemies).
  virtual void bossDeath() {}

  // Whether `id` may start on a petrified enemy.
  static bool isStoneSound(std::uint32_t id);
  // Some active captain within this kind's box of the enemy (never for a
  // dead or buried enemy).
  bool isCaptainNear();
  // The nearness box of the kind (2 to 8; others fatal).
  static float nearOuter(int kind);
  static float nearInner(int kind);

  // What the enemy asks of its sound object.
  std::uint8_t getKindCode() const { return mKind; }
  // A sound by id in a slot of the object's choice (null: none).
  QAISound* startSound(std::uint32_t id);
  // The same through the sound-effect manager's repeat guard 0: after a
  // start it refuses further starts for its drawn wait of 0 to 3 frames.
  // Without the manager it stops the game (null after the report).
  QAISound* startThrottled(std::uint32_t id);
  // The enemy's tuned sounds: the death sound by its type, the burst at
  // its position by its radius, the landing and splash sounds by the
  // effect's scale.
  QAISound* startDeathSe(int enemyTypeId);
  QAISound* startScaledSe(float radius);
  QAISound* startLandingSe(float scale);
  QAISound* startSplashSe(float scale);
  // The pitch of the sound last started (when it still sounds).
  void setLastPitch(float pitch);
  void stop();
  void battleOn() { mBattleLink.link(); }
  void battleOff() { mBattleLink.unlink(); }
  // Binds an animation's sound data (null clears, kKeepAnimSound keeps)
  // with its loop frames.
  void setAnimSound(const void* data, std::uint32_t size, int loopStart, int loopEnd);
  Game::EnemyBase* getEnemy() const { return mEnemy; }

  // The ids the enemy asked for, started or not (the last kJournal), for
  // traces.
  int countOf(std::uint32_t id) const;
  std::uint32_t lastSound() const { return mAsked > 0 ? mJournal[(mAsked - 1) % kJournal] : 0; }

  Game::EnemyBase* mEnemy;
  std::uint8_t mKind;
  BattleLink mBattleLink;
  KehaiLink mKehaiLink;
  int mLoopStart = 0;
  int mLoopEnd = 0;
  QAISound* mLastHandle = nullptr;
  std::uint32_t mJournal[kJournal] = {};
  int mAsked = 0;

 protected:
  void note(std::uint32_t id) { mJournal[mAsked++ % kJournal] = id; }
};

class EnemyHekoi : public EnemyBase {
 public:
  explicit EnemyHekoi(Game::EnemyBase* enemy) : EnemyBase(enemy, kEnemyHekoi, 2) {}
  ~EnemyHekoi() override;
};

// The big enemies: the shell test of nearness (some axis within the inner
// distance).
class EnemyBig : public EnemyBase {
 public:
  explicit EnemyBig(Game::EnemyBase* enemy) : EnemyBase(enemy, kEnemyBig, 4) {}
  ~EnemyBig() override;
  bool isNear(const Vec& a, const Vec& b, float outer, float inner) override;
};

// The special Vodizo types: their own sounds 22545 to 22553 lower their
// pitch.
class Enemy_SpecialVodizo : public EnemyBig {
 public:
  using EnemyBig::EnemyBig;
  ~Enemy_SpecialVodizo() override;
  void onPlay(std::uint32_t soundId, QAISound* handle) override;
};

class EnemyNotAggressive : public EnemyBase {
 public:
  explicit EnemyNotAggressive(Game::EnemyBase* enemy);
  ~EnemyNotAggressive() override;
  void updatePresenceLink() override {}
  void updateBattleLink() override {}
};

// The sound object an enemy of the category and type gets: category 0
// Hekoi, 1 plain, 2 Big, 4 not aggressive, 7 mid boss, 8 big boss; types
// 33 and 35 the special Vodizo whatever the category; 5 and above 8 none;
// 3 and 6 stop with "abolished type\n" (null after the report). None
// either while the section has no sound-object list.
EnemyBase* createEnemySound(Game::EnemyBase* enemy, int category, int type);

// The landing sounds of the sound layer by scale: none at 0 or less,
// 14344 below 0.3, 14345 below 0.7, else 14346; in water 14347 on by the
// same bands. 0 for none.
std::uint32_t landingSound(float scale, bool water);

}  // namespace TSM
