// File: TSM/PositionalSe.h
//
// Sound effects game code starts at a place or on a creature: the one-off
// positional start the enemy families use, the enemy sounds tuned by the
// enemy's type or size (death, scaled, landing and splash), the item sound
// on the creature distance curve and the swarm creature's cluster of three
// layers. Each starts its sound through the sound system and then sets the
// started handle's values. Game thread.
#pragma once

#include <cstdint>

#include "TSSystem/ClusterSe.h"

class QAISound;

namespace Game {
class Creature;
}
namespace TSM {
class Cluster;
class Creature;
}

namespace TSGame {

// The id at the position, for the listener the position gets, when the
// deepest scene allows it (fatal without a scene); the sound or null.
QAISound* startSeAtPosition(std::uint32_t soundId, const float position[3]);

}  // namespace TSGame

namespace TSM {

struct SeTuning {
  std::uint32_t soundId;  // 0: none
  float volume;
  float pitch;
};

// The death sound's volume and pitch by enemy type (outside the table:
// 0 and 0).
SeTuning deathSeFor(int enemyTypeId);
// The scaled death sound by the radius of the enemy's bounding sphere.
SeTuning scaledSeFor(float radius);
// The landing and splash sounds by effect scale (no sound at 0 or below).
SeTuning landingSeFor(float scale);
SeTuning splashSeFor(float scale);

// Sound 22538 on the enemy's sound object, tuned by its type.
QAISound* startEnemyDeathSe(Creature* object, int enemyTypeId);
// Sound 22539 at the enemy's position, tuned by its radius.
QAISound* startEnemyScaledSe(const float position[3], float radius);
// The landing / splash sound on the enemy's sound object.
QAISound* startEnemyLandingSe(Creature* object, float scale);
QAISound* startEnemySplashSe(Creature* object, float scale);

// Sound 12412 on the item's sound object, on the creature distance curve.
QAISound* startItemSe(Creature* object);

// The swarm creature's three layers (upper, lower, full-from, full-to, id).
class ClusterFactory : public TSSystem::ClusterSe::Factory {
 public:
  ClusterFactory() : Factory(3) {}
  void fillPart(int index, TSSystem::ClusterSe::PartRecord& record) override;
};
// The swarm sound object of the creature with the swarm's layers (null
// when the heap is full or the parts could not be made).
Cluster* newSwarmCluster(Game::Creature* creature);

}  // namespace TSM
