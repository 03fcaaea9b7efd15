// File: Game/Interaction.h
//
// The message one creature sends another: the sender builds one on its
// stack with itself as the source and calls the target's `stimulate`,
// which runs `actCommon` and then the hook for the target's kind (double
// dispatch). Every hook answers true in the base; concrete interactions
// (flicks, attacks, shocks, ...) override them and add their own data.
// Game thread only.
#pragma once

namespace Game {

class BaseItem;
class Creature;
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

  float mDamage;
  CollPart* mPart;
};

// Taken into one of the sender's mouth parts.
class InteractSwallow : public Interaction {
 public:
  InteractSwallow(Creature* sender, float damage, CollPart* mouth)
      : Interaction(sender), mDamage(damage), mMouth(mouth) {}
  bool actCommon(Creature* target) override;

  float mDamage;
  CollPart* mMouth;
};

class InteractKill : public Interaction {
 public:
  InteractKill(Creature* killer, CreatureKillArg* arg) : Interaction(killer), mKillArg(arg) {}
  bool actCommon(Creature* target) override;

  CreatureKillArg* mKillArg;
};

}  // namespace Game
