// The swarm sound: its parts and the member count it follows.
#include "TSM/Cluster.h"

namespace TSM {

Cluster::Cluster(EnemyBase* owner, TSSystem::ClusterSe::Factory& factory) : mOwner(owner) { mSe.build(factory); }

void Cluster::updateCluster(int members) {
  mMembers = members < 0 ? 0 : (members > kMaxMembers ? kMaxMembers : members);
  ++mUpdates;
}

}  // namespace TSM
