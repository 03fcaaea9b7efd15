// The collision sphere, worker room, collisions and member models of the
// flock items.
#include "Game/FlockItem.h"

#include "Game/CollPart.h"
#include "Quarto/Q3D/Q3DModelData.h"

namespace Game {
namespace FlockItem {

// The bounding radius is set before the tree is made, so the item has it even when the tree cannot
// be created.
void makeSphere(BaseItem& item, ItemDummyShape& shape, float radius) {
  item.mBoundingRadius = radius;
  item.mCollTree = new CollTree();
  if (item.mCollTree == nullptr) return;
  Sys::Sphere sphere;
  sphere.mPosition = item.mPosition;
  sphere.mRadius = radius;
  item.mCollTree->createSingleSphere(&shape, 0, sphere, nullptr);
}

// Clearing the pointer lets a second call do nothing and keeps the null tests of the other sphere
// functions valid.
void dropSphere(BaseItem& item) {
  delete item.mCollTree;
  item.mCollTree = nullptr;
}

void placeSphere(BaseItem& item) {
  item.mBaseTrMatrix.makeT(item.mPosition);
  if (item.mCollTree != nullptr) item.mCollTree->update();
}

// Carries the radius from the collision part to the item, the reverse of setRadius, which writes
// the given radius to both.
void followSphere(BaseItem& item) {
  if (item.mCollTree == nullptr || item.mCollTree->mPart == nullptr) return;
  item.mCollTree->update();
  item.mBoundingRadius = item.mCollTree->mPart->mRadius;
}

void setRadius(BaseItem& item, float radius) {
  if (item.mCollTree != nullptr && item.mCollTree->mPart != nullptr) item.mCollTree->mPart->mRadius = radius;
  item.mBoundingRadius = radius;
}

// Returns false and leaves the record as it was when there is no flock.
bool workRecord(const BaseFlockMgr* flock, const Vector3f& position, float radius, WorkRecord& record) {
  if (flock == nullptr) return false;
  record.mLimit = flock->mWorkerLimit;
  record.mWorkers = flock->mWorkers;
  record.mPosition = position;
  record.mRadius = radius;
  return true;
}

// No creature at all counts as one to ignore, so the caller needs no null test of its own.
bool ignoresCollisionWith(Creature* other) { return other == nullptr || !other->isTuff(); }

void prepareDisplayLists(Q3DModelData* model) {
  model->allocSharedDisplayLists(0x40000);
  // A 3x4 identity: the fourth column, the translation, is zero.
  static const float kUnit[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  model->calcJointMaterials(0, kUnit);
  model->makeSharedDisplayLists();
}

}  // namespace FlockItem
}  // namespace Game
