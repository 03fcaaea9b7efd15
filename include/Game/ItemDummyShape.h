// File: Game/ItemDummyShape.h
//
// A shape of one joint whose matrix is an item's transform matrix: the
// single collision sphere of an item without a model of its own (the weed
// patches, the insect swarms) hangs on it, so the sphere follows the item
// wherever its matrix goes. Game thread only.
#pragma once

#include "sysCommonU/Matrix34.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

class ItemDummyShape : public SysShape::Model {
 public:
  explicit ItemDummyShape(Matrix34* matrix) : SysShape::Model(nullptr, 0, 0), mMatrix(matrix) {}
  // Joint 0 is the item's matrix; there is no other joint.
  Matrix34* getMatrix(int index) override { return index == 0 ? mMatrix : nullptr; }

  Matrix34* mMatrix;
};

}  // namespace Game
