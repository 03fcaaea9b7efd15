// File: TSM/Cluster.h
//
// The sound of a swarm of creatures: one layered cluster sound on the
// swarm leader's sound object whose loudness follows the number of
// members (at most kMaxMembers count). This first version builds the
// cluster's parts from a factory and keeps the member count of the last
// update; playing the parts comes with the swarm's positional sound
// object. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/ClusterSe.h"

namespace TSM {

class EnemyBase;

class Cluster : public QKRHeapObject {
 public:
  static constexpr int kMaxMembers = 40;

  // The cluster of the factory's parts for the owner's sound object;
  // `isBuilt` answers whether the parts could be made.
  Cluster(EnemyBase* owner, TSSystem::ClusterSe::Factory& factory);
  bool isBuilt() const { return mSe.mParts != nullptr; }
  // The member count of this frame (clamped to 0..kMaxMembers).
  void updateCluster(int members);

  EnemyBase* mOwner;
  TSSystem::ClusterSe mSe;
  int mMembers = 0;
  int mUpdates = 0;
};

}  // namespace TSM
