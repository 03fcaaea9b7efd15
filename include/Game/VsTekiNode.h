// File: Game/VsTekiNode.h
//
// The enemy kinds a versus battle may spawn (the card enemies among them):
// a list of entries, each an enemy type with the count the general enemy
// manager holds ready for it. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"
#include "sysCommonU/CNode.h"

namespace Game {

class EnemyBase;

namespace VsGame {

class TekiNode : public CNode, public QKRHeapObject {
 public:
  TekiNode() : CNode("tekiNode") {}
  TekiNode(int enemyType, int count, int id) : CNode("tekiNode"), mEnemyType(enemyType), mCount(count), mId(id) {}
  ~TekiNode() override;

  // On the list root: one more entry (id = the next id), with that many
  // enemies of the type asked of the general enemy manager.
  void add(int enemyType, int count);
  // On the list root: one enemy of the entry's type born at the position
  // facing a drawn direction (one draw), living 50 s when dropped; null
  // for an entry the list does not have or a refused birth.
  EnemyBase* spawn(int entry, const Vector3f& position, bool drop);
  // On the list root: the entry at an index, or null.
  TekiNode* getEntry(int entry);

  std::int32_t mEnemyType = 0;
  std::int32_t mCount = 0;
  std::int32_t mId = 0;
  std::int32_t mNextId = 0;
};

}  // namespace VsGame
}  // namespace Game
