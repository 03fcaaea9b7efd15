// The swarm sound: a sound object whose cluster parts follow the member
// count.
#include "TSM/Cluster.h"

#include "TSM/Directors.h"

namespace TSM {

Cluster::Cluster(Game::Creature* creature, TSSystem::ClusterSe::Factory& factory) : CreatureObj(creature, 2) {
  mSe.build(factory);
}

Cluster::~Cluster() = default;

void Cluster::startClusterSe(int members) {
  // As every enemy's sound object, silent while no sound scene is current.
  if (!hasCurrentSoundScene()) return;
  frameUpdate();
  mSe.play(members, getHolder());
}

}  // namespace TSM
