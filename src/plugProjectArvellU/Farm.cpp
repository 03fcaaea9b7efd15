// The farms: farm models with their vertex colours, obstacles and plants,
// the plants' powers and the farm sound.
#include "Game/Farm.h"

#include <cstdio>

#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSM/ObjBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game {
namespace Farm {

// Keeps the farms, each with its vertex colours, obstacles and plants. FarmMgr hands a creature to
// the farm with the nearest centre, and that farm owns the resulting obstacle or plant node.
// Whenever an obstacle or plant is added or an obstacle's ratio changes, updatePlants works out
// each plant's power again and tells its creature to grow or wither. Each frame the manager
// reports the audible obstacles to the sound controller and calculates and enters the farm models.
FarmMgr* farmMgr = nullptr;

namespace {
const char* creatureName(Creature* creature) { return creature != nullptr ? creature->getCreatureName() : ""; }
}  // namespace

Obstacle::Obstacle(Farm* farm, Creature* creature, FieldVtxColorMgr::LightPoint* circle)
    : CNode(creatureName(creature)), mFarm(farm), mCreature(creature), mCircle(circle) {}

void Obstacle::setRatio(float ratio) {
  mRatio = ratio;
  if (mCircle != nullptr) mCircle->mTarget = ratio;
  // The plants are recomputed at once from the new ratio, while the light circle only receives it
  // as a target.
  if (mFarm != nullptr) mFarm->updatePlants(true);
}

Plant::Plant(Creature* creature) : CNode(creatureName(creature)), mCreature(creature) {}

Farm::Farm(FieldVtxModel* vertices, Q3DModelData* data, std::uint32_t modelFlags)
    : CNode("農耕"), mModelData(data), mVertices(vertices) {
  add(&mObstacleNode);
  add(&mPlantNode);
  // A farm without vertices stays an empty shell: it has both lists but no centre, model or
  // colours.
  if (vertices == nullptr) return;
  const int n = vertices->getPositionCount();
  Vector3f sum(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) sum += vertices->getPosition(i);
  // The centre is the average of all vertex positions; nearestFarm measures to it. With no
  // vertices the division is skipped.
  if (n > 0) mCentre = sum * (1.0f / static_cast<float>(n));
  if (data != nullptr) mModel = new SysShape::Model(data, modelFlags, 2);
  mVtxColorMgr = new FieldVtxColorMgr(vertices);
  if (mVtxColorMgr != nullptr) {
    mVtxColorMgr->refreshAll();
    add(mVtxColorMgr);
    // The model takes its vertex colours from the manager, which therefore has to exist first.
    if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->setVertexColorCalc(mVtxColorMgr, 0);
  }
}

Farm::~Farm() {
  clear();
  if (mVtxColorMgr != nullptr) {
    // Taken out of the node tree before it is freed, so the tree keeps no pointer to it.
    mVtxColorMgr->remove();
    delete mVtxColorMgr;
  }
  delete mModel;
  // Vertices are owned only when the farm came with model data, since createFarm then allocates
  // the wrapper itself. Vertices passed in by a caller remain the caller's.
  if (mModelData != nullptr) delete mVertices;
}

void Farm::clear() {
  while (CNode* node = mObstacleNode.getChild()) {
    // Removing the node is what moves getChild on to the next one, so the loop ends when the list
    // is empty. The creatures themselves are not deleted.
    node->remove();
    delete static_cast<Obstacle*>(node);
  }
  while (CNode* node = mPlantNode.getChild()) {
    node->remove();
    delete static_cast<Plant*>(node);
  }
}

Obstacle* Farm::addObstacle(Creature* creature, float radius, float ratio) {
  FieldVtxColorMgr::LightPoint* circle =
      mVtxColorMgr != nullptr ? mVtxColorMgr->addLightPoint(creature->getPosition(), radius, ratio) : nullptr;
  auto* obstacle = new Obstacle(this, creature, circle);
  if (obstacle == nullptr) return nullptr;
  // Radius and ratio must be set before updatePlants, which reads them for every obstacle in the
  // list.
  obstacle->mRadius = radius;
  obstacle->mRatio = ratio;
  mObstacleNode.add(obstacle);
  if (mVtxColorMgr != nullptr) mVtxColorMgr->refreshAll();
  updatePlants(true);
  return obstacle;
}

Plant* Farm::addPlant(Creature* creature) {
  auto* plant = new Plant(creature);
  if (plant == nullptr) return nullptr;
  mPlantNode.add(plant);
  updatePlants(true);
  return plant;
}

void Farm::updatePlants(bool notify) {
  for (CNode* p = mPlantNode.getChild(); p != nullptr; p = p->mNext) {
    auto* plant = static_cast<Plant*>(p);
    const Vector3f at = plant->mCreature->getPosition();
    int power = 0;
    for (CNode* o = mObstacleNode.getChild(); o != nullptr; o = o->mNext) {
      auto* obstacle = static_cast<Obstacle*>(o);
      const float d = length(at - obstacle->mCreature->getPosition());
      const float r = obstacle->mRadius;
      if (!(d < r)) continue;
      // An obstacle withers plants in its inner zone, helps those in the ring around it and
      // ignores the rest. With radius 100 and ratio 0.4, a plant at 30 gets -1, one at 70 gets +1
      // and one at 100 gets nothing.
      power += d < r * obstacle->mRatio ? -1 : 1;
    }
    plant->mPower = power;
    if (!notify) continue;
    // The sum decides the message and its size, so obstacles can cancel out; a plant at zero is
    // told nothing.
    if (power > 0) {
      InteractFarmHaero grow(nullptr, static_cast<float>(power));
      plant->mCreature->stimulate(grow);
    } else if (power < 0) {
      InteractFarmKarero wither(nullptr, static_cast<float>(-power));
      plant->mCreature->stimulate(wither);
    }
  }
}

// ---- The manager ----

FarmMgr::FarmMgr(std::uint32_t modelFlags) : CNode("農耕マネージャ"), mModelFlags(modelFlags) { add(&mFarmNode); }

FarmMgr::~FarmMgr() {
  for (int i = 0; i < mFarmCount; ++i) {
    mFarms[i]->remove();
    delete mFarms[i];
  }
  // The global is cleared only if it still points here, so destroying one manager does not drop
  // another.
  if (farmMgr == this) farmMgr = nullptr;
}

Farm* FarmMgr::append(Farm* farm) {
  if (farm == nullptr) return nullptr;
  // The manager takes the farm over in every case: when the table is full it is deleted, and the
  // caller must not use it again.
  if (mFarmCount >= kMaxFarms) {
    delete farm;
    return nullptr;
  }
  mFarms[mFarmCount++] = farm;
  mFarmNode.add(farm);
  return farm;
}

Farm* FarmMgr::createFarm(void* fileBytes, std::uint32_t size) {
  Q3DModelData* data = fileBytes != nullptr ? Q3DModelLoader::loadModel(fileBytes, size, 0) : nullptr;
  if (data == nullptr) return nullptr;
  return append(new Farm(new ModelDataVtxModel(data), data, mModelFlags));
}

Farm* FarmMgr::createFarm(FieldVtxModel* vertices) { return append(new Farm(vertices, nullptr, mModelFlags)); }

int FarmMgr::loadFarms(QKRArchive* archive) {
  if (archive == nullptr) return 0;
  for (int i = 1; i <= kMaxFarms; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "farm_%d.bmd", i);
    void* bytes = archive->loadByName(0, name);
    // Numbering starts at 1 and loading stops at the first missing file, so a gap hides the later
    // ones.
    if (bytes == nullptr) break;
    const std::int32_t size = archive->dataSize(bytes);
    if (size <= 0 || createFarm(bytes, static_cast<std::uint32_t>(size)) == nullptr) break;
  }
  // This counts every farm held, including those created before this call.
  return mFarmCount;
}

Farm* FarmMgr::getFarm(int index) const { return index >= 0 && index < mFarmCount ? mFarms[index] : nullptr; }

Farm* FarmMgr::nearestFarm(Creature* creature) {
  if (creature == nullptr) return nullptr;
  const Vector3f at = creature->getPosition();
  Farm* best = nullptr;
  float bestDistance = 0.0f;
  for (int i = 0; i < mFarmCount; ++i) {
    const float d = length(at - mFarms[i]->mCentre);
    // On equal distances the farm created first wins, and with no farms the result is null.
    if (best == nullptr || d < bestDistance) {
      best = mFarms[i];
      bestDistance = d;
    }
  }
  return best;
}

Obstacle* FarmMgr::addObstacle(Creature* creature, float radius, float ratio) {
  Farm* farm = nearestFarm(creature);
  return farm != nullptr ? farm->addObstacle(creature, radius, ratio) : nullptr;
}

Plant* FarmMgr::addPlant(Creature* creature) {
  Farm* farm = nearestFarm(creature);
  return farm != nullptr ? farm->addPlant(creature) : nullptr;
}

void FarmMgr::clear() {
  for (int i = 0; i < mFarmCount; ++i) mFarms[i]->clear();
}

bool FarmMgr::hearsObstacle(Obstacle& obstacle) {
  Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
  // With no active captain, nobody is there to hear it.
  if (active == nullptr || obstacle.mCreature == nullptr) return false;
  auto* sound = static_cast<TSM::Creature*>(obstacle.mCreature->getSoundObject());
  return sound != nullptr && sound->isNearCreature(active, TSM::getNearDistance());
}

void FarmMgr::doAnimation() {
  if (mSoundController != nullptr) {
    Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
    int index = 0;
    for (int i = 0; i < mFarmCount; ++i) {
      // The index runs on across all farms, giving each obstacle its own place in the controller;
      // removing one shifts those after it.
      for (CNode* o = mFarms[i]->mObstacleNode.getChild(); o != nullptr; o = o->mNext, ++index) {
        auto* obstacle = static_cast<Obstacle*>(o);
        // Only an obstacle whose ratio is down to zero sounds, and only near the active captain.
        mSoundController->setOn(index, obstacle->mRatio <= 0.0f && active != nullptr && hearsObstacle(*obstacle));
      }
    }
    mSoundController->update();
  }
  for (int i = 0; i < mFarmCount; ++i) {
    if (mFarms[i]->mModel != nullptr && mFarms[i]->mModel->mModel != nullptr) mFarms[i]->mModel->mModel->calc();
  }
}

void FarmMgr::doEntry() {
  if (gameSystem != nullptr) gameSystem->setDrawBuffer(9);
  for (int i = 0; i < mFarmCount; ++i) {
    if (mFarms[i]->mModel != nullptr && mFarms[i]->mModel->mModel != nullptr) mFarms[i]->mModel->mModel->entry();
  }
  // Buffer 0 is put back so that later entries do not land in the farms' buffer.
  if (gameSystem != nullptr) gameSystem->setDrawBuffer(0);
}

void FarmMgr::doSetView(int viewportNo) {
  for (int i = 0; i < mFarmCount; ++i) {
    // The view must be chosen before doViewCalc, which works on the model's current one.
    if (mFarms[i]->mModel != nullptr) mFarms[i]->mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
  }
}

void FarmMgr::doViewCalc() {
  for (int i = 0; i < mFarmCount; ++i) {
    if (mFarms[i]->mModel != nullptr) mFarms[i]->mModel->viewCalc();
  }
}

}  // namespace Farm
}  // namespace Game
