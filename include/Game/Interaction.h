// File: Game/Interaction.h
//
// The message one creature sends another: the sender builds one on its
// stack with itself as the source and calls the target's `stimulate`,
// which runs `actCommon` and then the hook for the target's kind (double
// dispatch). Every hook answers true in the base; concrete interactions
// (flicks, attacks, shocks, ...) override them and add their own data.
// Game thread only.
#pragma once

#include "sysCommonU/Vector3.h"

namespace Game {

class BaseItem;
class CollPart;
class Creature;
struct CreatureKillArg;
class EnemyBase;
class Navi;
class Onyon;
class Pellet;
class Tuff;

class Interaction {
 public:
  explicit Interaction(Creature* creature) : mCreature(creature) {}
  virtual ~Interaction() = default;

  virtual bool actCommon(Creature*) { return true; }
  virtual bool actTuff(Tuff*) { return true; }
  virtual bool actNavi(Navi*) { return true; }
  virtual bool actEnemy(EnemyBase*) { return true; }
  virtual bool actPellet(Pellet*) { return true; }
  virtual bool actOnyon(Onyon*) { return true; }
  virtual bool actItem(BaseItem*) { return true; }

  Creature* mCreature;
};

// A knock away: the target's stick ends before anything else. An angle
// below -10 stands for the target's own facing.
class InteractFlick : public Interaction {
 public:
  InteractFlick(Creature* sender, float strength, float damage, float angle)
      : Interaction(sender), mStrength(strength), mDamage(damage), mAngle(angle) {}
  bool actCommon(Creature* target) override;

  float mStrength;
  float mDamage;
  float mAngle;
};

// A hit with a damage value through one of the sender's collision parts.
// A captain's attack reaches enemies only.
class InteractAttack : public Interaction {
 public:
  InteractAttack(Creature* attacker, float damage, CollPart* part)
      : Interaction(attacker), mDamage(damage), mPart(part) {}
  bool actCommon(Creature* target) override;
  // Refused by an invincible enemy and by a second punch of a captain in
  // one frame; x1.5 (written back) on a petrified one.
  bool actEnemy(EnemyBase* enemy) override;

  float mDamage;
  CollPart* mPart;
};

// Taken into one of the sender's mouth parts.
class InteractSwallow : public Interaction {
 public:
  InteractSwallow(Creature* sender, float damage, CollPart* mouth)
      : Interaction(sender), mDamage(damage), mMouth(mouth) {}
  bool actCommon(Creature* target) override;
  // The attack's act on enemies.
  bool actEnemy(EnemyBase* enemy) override;

  float mDamage;
  CollPart* mMouth;
};

class InteractKill : public Interaction {
 public:
  InteractKill(Creature* killer, CreatureKillArg* arg) : Interaction(killer), mKillArg(arg) {}
  bool actCommon(Creature* target) override;

  CreatureKillArg* mKillArg;
};

// A slap that shares the attack's act on enemies.
class InteractSarai : public InteractAttack {
 public:
  using InteractAttack::InteractAttack;
};

// A landing on the target from above: a press first, else a hip drop.
class InteractHipdrop : public Interaction {
 public:
  InteractHipdrop(Creature* sender, float damage, CollPart* part)
      : Interaction(sender), mDamage(damage), mPart(part) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mDamage;
  CollPart* mPart;
};

class InteractPress : public Interaction {
 public:
  InteractPress(Creature* sender, float damage, CollPart* part) : Interaction(sender), mDamage(damage), mPart(part) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mDamage;
  CollPart* mPart;
};

class InteractFlyCollision : public Interaction {
 public:
  InteractFlyCollision(Creature* sender, float damage, CollPart* part)
      : Interaction(sender), mDamage(damage), mPart(part) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mDamage;
  CollPart* mPart;
};

// Brings a waiting enemy out (false then), else its earthquake callback.
class InteractEarthquake : public Interaction {
 public:
  InteractEarthquake(Creature* sender, float damage) : Interaction(sender), mDamage(damage) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mDamage;
};

// Does not reach an enemy before it has appeared.
class InteractBomb : public Interaction {
 public:
  InteractBomb(Creature* sender, float damage, const Vector3f& direction)
      : Interaction(sender), mDamage(damage), mDirection(direction) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mDamage;
  Vector3f mDirection;
};

class InteractDrop : public Interaction {
 public:
  explicit InteractDrop(Creature* sender) : Interaction(sender) {}
  bool actEnemy(EnemyBase* enemy) override;
};

// The farm's two acts: Karero hands the enemy minus the amount, Haero the
// amount.
class InteractFarmKarero : public Interaction {
 public:
  InteractFarmKarero(Creature* sender, float amount) : Interaction(sender), mAmount(amount) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mAmount;
};

class InteractFarmHaero : public Interaction {
 public:
  InteractFarmHaero(Creature* sender, float amount) : Interaction(sender), mAmount(amount) {}
  bool actEnemy(EnemyBase* enemy) override;
  float mAmount;
};

// A spray of a kind (1 petrifies enemies).
class InteractDope : public Interaction {
 public:
  InteractDope(Creature* sender, int kind) : Interaction(sender), mDopeKind(kind) {}
  bool actEnemy(EnemyBase* enemy) override;
  int mDopeKind;
};

// An item pellet waits that many seconds (counted in frames) before it
// can be carried; other pellets have their wait cleared.
class InteractMattuan : public Interaction {
 public:
  InteractMattuan(Creature* sender, float seconds) : Interaction(sender), mSeconds(seconds) {}
  bool actPellet(Pellet* pellet) override;
  float mSeconds;
};

}  // namespace Game
