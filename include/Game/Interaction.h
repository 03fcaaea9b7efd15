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

}  // namespace Game
