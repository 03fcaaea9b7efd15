// File: Game/LeafVodizo.h
//
// The LeafVodizo (`Game::LeafVodizo`, type 67): a smaller kind of the
// KumaVodizo that leads a column of tuffs. Each birth by its manager puts
// ten tuffs in a row behind it (fewer when the tuff manager runs out),
// and it keeps a trail of its recent positions. It patrols, bites, shakes
// off and dies as a KumaVodizo with the same parameters, machine and
// states, but its carcass never grows back, it has no line of cubs, its
// kill makes the common death burst, and its sizes, effects and rumble are
// its own. Game thread only.
#pragma once

#include <cstdint>

#include "Game/KumaVodizo.h"
#include "Game/PositionHistory.h"

namespace Game::LeafVodizo {

constexpr int kType = 67;
// The column its birth puts behind it.
constexpr int kFollowers = 10;

class Obj : public KumaVodizo::Obj {
 public:
  // The trail keeps this many points.
  static constexpr int kTrailPoints = 10;

  Obj();
  ~Obj() override = default;

  void getShadowParam(ShadowParam& param) override;
  // The trail its column walks.
  PositionHistory* getPositionHistory() override { return &mPositionHistory; }
  // The KumaVodizo's update, then the trail step.
  void doUpdate() override;
  void doUpdateCarcass() override {}
  void initMouthSlots() override;
  void initWalkSmokeEffect() override;
  int getEnemyTypeID() override { return kType; }
  void getLifeGaugeParam(LifeGaugeParam& param) override { EnemyBase::getLifeGaugeParam(param); }
  bool onBecomeCarcass() override { return true; }
  float getDownSmokeScale() override { return 0.55f; }
  VodizoRelation* getVodizoRelation() override { return nullptr; }
  void createImpactEffect() override;

  PositionHistory mPositionHistory;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  // The enemy born, with its column of tuffs behind it.
  EnemyBase* birth(EnemyBirthArg& arg) override;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new KumaVodizo::Parms()); }
  int getEnemyTypeID() override { return kType; }
  // Ten tuffs in a row behind the enemy, 17.5 to 40 away, each following
  // it; a step with no free tuff is left out.
  void spawnFollowerTufflets(EnemyBase* enemy, EnemyBirthArg& arg);

  Obj* mObjects = nullptr;
};

}  // namespace Game::LeafVodizo
