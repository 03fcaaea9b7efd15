// File: Game/Farm.h
//
// The farms of a story map: patches of ground drawn as their own models
// ("farm_1.bmd" .. "farm_10.bmd" of the map's archive) whose vertex
// colours show how fertile they are. Rocks stand on them as obstacles and
// plants grow on them: each plant's power is the sum over the obstacles
// of its farm that reach it, -1 inside the part an intact rock still
// covers and +1 in the part a broken one has freed; a positive power makes
// the plant grow (`InteractFarmHaero`), a negative one wither
// (`InteractFarmKarero`). Game thread.
#pragma once

#include <cstdint>

#include "Game/FieldVtxColorMgr.h"
#include "Game/Interaction.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Vector3.h"

class Q3DModelData;
class QKRArchive;
namespace SysShape {
class Model;
}

namespace Game {

class Creature;

// The farms' sound: on and off per obstacle index, one update a tick.
class FarmSoundController {
 public:
  virtual ~FarmSoundController() = default;
  virtual void setOn(int obstacleIndex, bool on) = 0;
  virtual void update() = 0;
};

namespace Farm {

class Farm;

class Obstacle : public CNode, public QKRHeapObject {
 public:
  Obstacle(Farm* farm, Creature* creature, FieldVtxColorMgr::LightPoint* circle);
  // The circle's ratio; the farm recomputes its plants and tells them.
  void setRatio(float ratio);

  Farm* mFarm;
  Creature* mCreature;
  FieldVtxColorMgr::LightPoint* mCircle;
  // Kept when the farm has no colour manager.
  float mRadius = 0.0f;
  float mRatio = 1.0f;
};

class Plant : public CNode, public QKRHeapObject {
 public:
  Plant(Creature* creature);
  Creature* mCreature;
  std::int32_t mPower = 0;
};

class Farm : public CNode, public QKRHeapObject {
 public:
  // Over the model (owned by the caller) and, when given, the kit model
  // data of its drawn model.
  Farm(FieldVtxModel* vertices, Q3DModelData* data, std::uint32_t modelFlags);
  ~Farm() override;

  Obstacle* addObstacle(Creature* creature, float radius, float ratio);
  Plant* addPlant(Creature* creature);
  // Each plant's power from the obstacles; with notify each non-zero
  // power is sent to its creature.
  void updatePlants(bool notify);
  void clear();

  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  Q3DModelData* mModelData = nullptr;
  SysShape::Model* mModel = nullptr;
  FieldVtxModel* mVertices = nullptr;
  FieldVtxColorMgr* mVtxColorMgr = nullptr;
  CNode mObstacleNode{"ObstacleNode"};
  CNode mPlantNode{"PlantNode"};
};

class FarmMgr : public GenericObjectMgr, public CNode, public QKRHeapObject {
 public:
  static constexpr int kMaxFarms = 10;
  static constexpr std::uint32_t kDebugRatioColour = 0xFF3737FF;

  explicit FarmMgr(std::uint32_t modelFlags);
  ~FarmMgr() override;

  // A farm from a farm model file's bytes (which stay the farm's); null
  // for bytes that hold no model.
  Farm* createFarm(void* fileBytes, std::uint32_t size);
  // A farm over vertex data of the caller's (tests, tools).
  Farm* createFarm(FieldVtxModel* vertices);
  // "farm_1.bmd" on, up to the first name the archive lacks; the count.
  int loadFarms(QKRArchive* archive);

  // Attached to the farm whose centre is nearest (the first on a tie);
  // null when there is no farm.
  Obstacle* addObstacle(Creature* creature, float radius, float ratio);
  Plant* addPlant(Creature* creature);
  void clear();
  Farm* getFarm(int index) const;
  int getFarmCount() const { return mFarmCount; }

  // Whether the active captain is near the obstacle's sound object (the
  // sound layer's near test at its near distance); false without a
  // captain or a sound object.
  virtual bool hearsObstacle(Obstacle& obstacle);

  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float) override {}
  void doDirectDraw(Graphics&) override {}

  std::uint32_t mModelFlags;
  FarmSoundController* mSoundController = nullptr;
  CNode mFarmNode{"農耕ポイント"};
  Farm* mFarms[kMaxFarms] = {};
  int mFarmCount = 0;

 private:
  Farm* nearestFarm(Creature* creature);
  Farm* append(Farm* farm);
};

// Set while a map with farms is loaded.
extern FarmMgr* farmMgr;

}  // namespace Farm
}  // namespace Game
