// File: tests/plugProjectArvellU/ItemModels.h
//
// Stub item models whose joints carry the names an item kind looks for.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "support/q3d_model_writer.h"

namespace item_test {

// A model of one joint per name (joint i translated by (i, 0, 0)), on the
// current kit heap.
inline Q3DModelData* stubModel(const std::vector<std::string>& joints) {
  test_support::Q3DModelWriter writer;
  writer.joint_names = joints;
  writer.joints = static_cast<std::uint16_t>(joints.size());
  const std::vector<std::uint8_t> file = writer.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
}

}  // namespace item_test

#include "sysVTU/ShapeAnimation.h"

namespace item_test {

// An animation list of `count` empty animations (ids 0 to count - 1): an
// item can start any of them; none of them moves or sends key events.
inline SysShape::AnimMgr* stubAnimMgr(int count) {
  auto* mgr = new SysShape::AnimMgr();
  for (int id = 0; id < count; ++id) {
    auto* info = new SysShape::AnimInfo();
    info->mId = id;
    info->mMgr = mgr;
    mgr->mAnims.add(info);
  }
  return mgr;
}

}  // namespace item_test
