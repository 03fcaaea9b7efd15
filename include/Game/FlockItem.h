// File: Game/FlockItem.h
//
// What the items holding a flock (the weed patches, the insect swarms)
// share: one collision sphere on the item's dummy shape that follows the
// item's matrix and gives the bounding radius, the worker room the flock
// offers at the item's circle, collisions with plant creatures only, and
// the member models' display lists.
// Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/FlockMgr.h"
#include "Game/ItemDummyShape.h"

class Q3DModelData;

namespace Game {
namespace FlockItem {

// The item's collision tree becomes one sphere of `radius` around the
// dummy shape's joint; the bounding radius is `radius` too.
void makeSphere(BaseItem& item, ItemDummyShape& shape, float radius);
// The collision tree goes with the item.
void dropSphere(BaseItem& item);
// The item's matrix becomes a translation to its position, and the sphere
// follows it.
void placeSphere(BaseItem& item);
// The sphere follows the item's matrix and the bounding radius takes its
// radius.
void followSphere(BaseItem& item);
// The sphere's radius and the bounding radius become `radius`.
void setRadius(BaseItem& item, float radius);
// The flock's worker limit and count at the item's circle; false without
// a flock.
bool workRecord(const BaseFlockMgr* flock, const Vector3f& position, float radius, WorkRecord& record);
// True unless the other creature is a plant creature.
bool ignoresCollisionWith(Creature* other);
// A member model's shared display lists (single-buffered), its joint
// materials calculated at the unit matrix first.
void prepareDisplayLists(Q3DModelData* model);

}  // namespace FlockItem
}  // namespace Game
