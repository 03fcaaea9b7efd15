// File: Game/Interaction.h
//
// The message one creature sends another: the sender builds one on its
// stack with itself as the source and calls the target's `stimulate`,
// which runs `actCommon` and then the hook for the target's kind (double
// dispatch). Every hook answers true in the base; concrete interactions
// (flicks, attacks, shocks, ...) override them and add their own data.
// Game thread only.
#pragma once

#include <cstdint>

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
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;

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
  // A captain flinches (a plant creature's attack deals no damage).
  bool actNavi(Navi* navi) override;
  // Refused by an invincible enemy and by a second punch of a captain in
  // one frame; x1.5 (written back) on a petrified one.
  bool actEnemy(EnemyBase* enemy) override;
  // The item's own answer (`BaseItem::interactAttack`).
  bool actItem(BaseItem* item) override;

  float mDamage;
  CollPart* mPart;
};

// Taken into one of the sender's mouth parts; the snatch (flag 1) is the
// grab that carries its prey off.
class InteractSwallow : public Interaction {
 public:
  InteractSwallow(Creature* sender, float damage, CollPart* mouth, std::uint8_t snatch = 0)
      : Interaction(sender), mDamage(damage), mMouth(mouth), mSnatch(snatch) {}
  bool actCommon(Creature* target) override;
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  // The attack's act on enemies.
  bool actEnemy(EnemyBase* enemy) override;

  float mDamage;
  CollPart* mMouth;
  std::uint8_t mSnatch;
};

class InteractKill : public Interaction {
 public:
  InteractKill(Creature* killer, CreatureKillArg* arg) : Interaction(killer), mKillArg(arg) {}
  bool actCommon(Creature* target) override;
  bool actTuff(Tuff* tuff) override;

  CreatureKillArg* mKillArg;
};

// The snatch: a captain is carried off stuck to the sender's part.
class InteractSarai : public InteractSwallow {
 public:
  InteractSarai(Creature* sender, float damage, CollPart* part) : InteractSwallow(sender, damage, part, 1) {}
  bool actNavi(Navi* navi) override;
};

// A landing on the target from above: a press first, else a hip drop.
class InteractHipdrop : public Interaction {
 public:
  InteractHipdrop(Creature* sender, float damage, CollPart* part)
      : Interaction(sender), mDamage(damage), mPart(part) {}
  bool actNavi(Navi* navi) override;
  bool actEnemy(EnemyBase* enemy) override;
  float mDamage;
  CollPart* mPart;
};

class InteractPress : public Interaction {
 public:
  InteractPress(Creature* sender, float damage, CollPart* part) : Interaction(sender), mDamage(damage), mPart(part) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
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

// A gust: a damage value and the push it gives (x, vertical speed, z).
class InteractWind : public Interaction {
 public:
  InteractWind(Creature* sender, float damage, const Vector3f& vector)
      : Interaction(sender), mDamage(damage), mVector(vector) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mDamage;
  Vector3f mVector;
};

// Petal wind: strips plant creatures of their flowers as it blows them.
class InteractHanaChirashi : public InteractWind {
 public:
  using InteractWind::InteractWind;
  bool actTuff(Tuff* tuff) override;
};

// An explosion. Does not reach an enemy before it has appeared.
class InteractBomb : public InteractWind {
 public:
  using InteractWind::InteractWind;
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  bool actEnemy(EnemyBase* enemy) override;
};

// An electric shock with its push.
class InteractDenki : public Interaction {
 public:
  InteractDenki(Creature* sender, float damage, const Vector3f& vector)
      : Interaction(sender), mDamage(damage), mVector(vector) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mDamage;
  Vector3f mVector;
};

// A drop from above; the value is the captain's fall damage.
class InteractFallMeck : public Interaction {
 public:
  explicit InteractFallMeck(Creature* sender, float value = 0.0f) : Interaction(sender), mValue(value) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mValue;
};

// Buried: a plant creature becomes a sprout where it stands.
class InteractBury : public Interaction {
 public:
  InteractBury(Creature* sender, float damage) : Interaction(sender), mDamage(damage) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mDamage;
};

// Sucked into the sender: the part to stick to (or none) and its inside.
class InteractSuikomi_Test : public Interaction {
 public:
  InteractSuikomi_Test(Creature* sender, CollPart* stickPart, CollPart* insidePart)
      : Interaction(sender), mStickPart(stickPart), mInsidePart(insidePart) {}
  bool actTuff(Tuff* tuff) override;
  CollPart* mStickPart;
  CollPart* mInsidePart;
};

// The harms that make plant creatures panic: fire, water, gas and a fright.
class InteractFire : public Interaction {
 public:
  InteractFire(Creature* sender, float damage) : Interaction(sender), mDamage(damage) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mDamage;
};

class InteractBubble : public Interaction {
 public:
  InteractBubble(Creature* sender, float damage) : Interaction(sender), mDamage(damage) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mDamage;
};

// Poison gas. The damage is the sender's attack power; neither a tufflet
// nor a captain reads it (a tufflet panics, a captain is not touched).
class InteractGas : public Interaction {
 public:
  explicit InteractGas(Creature* sender, float damage = 0.0f) : Interaction(sender), mDamage(damage) {}
  bool actTuff(Tuff* tuff) override;
  bool actNavi(Navi* navi) override;
  float mDamage;
};

class InteractAstonish : public Interaction {
 public:
  explicit InteractAstonish(Creature* sender) : Interaction(sender) {}
  bool actTuff(Tuff* tuff) override;
};

// A plant creature of the other side starts a fight.
class InteractBattle : public Interaction {
 public:
  explicit InteractBattle(Creature* sender) : Interaction(sender) {}
  bool actTuff(Tuff* tuff) override;
};

// The whistling enemy's call: plant creatures follow it.
class InteractFueFuki : public Interaction {
 public:
  explicit InteractFueFuki(Creature* sender) : Interaction(sender) {}
  bool actTuff(Tuff* tuff) override;
};

// A tuff following the whistling enemy keeps the enemy's hold on it.
class InteractFuefukiTimerReset : public Interaction {
 public:
  explicit InteractFuefukiTimerReset(Creature* sender) : Interaction(sender) {}
  // Only the Fuefuki takes it (its followers' countdown back to 5).
  bool actEnemy(EnemyBase* enemy) override;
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
  bool actItem(BaseItem* item) override;
  float mAmount;
};

class InteractFarmHaero : public Interaction {
 public:
  InteractFarmHaero(Creature* sender, float amount) : Interaction(sender), mAmount(amount) {}
  bool actEnemy(EnemyBase* enemy) override;
  bool actItem(BaseItem* item) override;
  float mAmount;
};

// A spray of a kind (1 petrifies enemies).
class InteractDope : public Interaction {
 public:
  InteractDope(Creature* sender, int kind) : Interaction(sender), mDopeKind(kind) {}
  bool actTuff(Tuff* tuff) override;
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
