// File: TSM/Cluster.h
//
// The sound of a swarm of creatures: a creature sound object (two handle
// slots) holding a cluster sound whose layered parts sound by the number
// of members. The swarm's leader runs it each frame with its member count.
// Lives in the section's heap with its creature. Game thread only.
#pragma once

#include "TSM/ObjBase.h"
#include "TSSystem/ClusterSe.h"

namespace TSM {

class Cluster : public CreatureObj {
 public:
  // The most members a swarm reports.
  static constexpr int kMaxMembers = 40;

  // The factory's parts for the creature (which must exist, as must the
  // section's sound-object list); `isBuilt` answers whether the parts
  // could be made.
  Cluster(Game::Creature* creature, TSSystem::ClusterSe::Factory& factory);
  ~Cluster() override;
  bool isBuilt() const { return mSe.mParts != nullptr; }
  // The object's frame step, then every part that sounds at `members`
  // plays on this object's holder; nothing while no sound scene is current.
  void startClusterSe(int members);

  TSSystem::ClusterSe mSe;
};

}  // namespace TSM
