// File: Game/KumaVodizo.h
//
// The link between the big KumaVodizo (type 35) and the cubs that follow
// it (`Game::VodizoRelation`), and the KumaVodizo's object and manager in
// the form the cubs need of it: an enemy that owns one relation node,
// whose children are its cubs' nodes in the order they joined. The
// KumaVodizo's own walk, bite and rebirth are not here yet; its object
// stands where it is born. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

namespace Game {

// A node of a KumaVodizo's line of cubs: it holds the enemy it belongs
// to. It is made on the current kit heap, as its enemy is; destroying one
// does not unlink it (the enemy heap goes whole).
class VodizoRelation : public CNode, public QKRHeapObject {
 public:
  explicit VodizoRelation(Creature* owner) : CNode("VodizoRelation"), mOwner(owner) {}
  ~VodizoRelation() override = default;

  Creature* mOwner;
};

namespace KumaVodizo {

constexpr int kType = 35;

class ProperAnimator : public EnemyAnimator {};

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override = default;

  void doUpdate() override {}
  void setInitialSetting(void*) override {}
  int getEnemyTypeID() override { return kType; }
  // The node its cubs' nodes hang under.
  virtual VodizoRelation* getVodizoRelation() { return mRelation; }

  VodizoRelation* mRelation = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new EnemyParmsBase()); }
  int getEnemyTypeID() override { return kType; }

  Obj* mObjects = nullptr;
};

}  // namespace KumaVodizo

}  // namespace Game
