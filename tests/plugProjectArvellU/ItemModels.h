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

// The same with a material and a triangle on every joint, so each joint's
// meshes can be hidden and read back.
inline Q3DModelData* meshModel(const std::vector<std::string>& joints) {
  test_support::Q3DModelWriter writer;
  writer.joint_names = joints;
  const auto count = static_cast<std::uint16_t>(joints.size());
  writer.joints = count;
  writer.shapes = count;
  writer.material_entries = count;
  writer.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {1, 0}, {0x12, 0}, {2, 0}};
  for (std::uint16_t j = 1; j < count; ++j) {
    writer.script.insert(writer.script.end(), {{0x10, j}, {1, 0}, {0x11, j}, {1, 0}, {0x12, j}, {2, 0}, {2, 0}});
  }
  writer.script.insert(writer.script.end(), {{2, 0}, {0, 0}});
  const std::vector<std::uint8_t> file = writer.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
}

}  // namespace item_test

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace item_test {

// Whether the named joint's meshes are all hidden (false for a joint the
// model lacks or one without meshes).
inline bool jointHidden(SysShape::Model& model, const char* name) {
  const std::uint16_t index = model.getJointIndex(name);
  if (index == SysShape::Model::kNoJoint || model.mJoints[index].mKitJoint == nullptr) return false;
  bool any = false;
  for (Q3DMaterial* m = model.mJoints[index].mKitJoint->getMesh(); m != nullptr; m = m->mNext) {
    if (m->mShape == nullptr) continue;
    if ((m->mShape->getFlags() & 0x1) == 0) return false;
    any = true;
  }
  return any;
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

#include <gtest/gtest.h>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DPacket.h"

namespace item_test {

// A model of `meshModel` drawn as it stands: calculated (its joint 1 one
// along x) and every material's display list recorded and locked.
inline void expectDrawnAsItStands(SysShape::Model& model) {
  Q3DModel& kit = *model.mModel;
  ASSERT_NE(kit.getMtxBuffer(), nullptr);
  EXPECT_FLOAT_EQ(kit.getMtxBuffer()->mJointMtx[1][0][3], 1.0f) << "calculated";
  const std::uint16_t materials = kit.getModelData()->getMaterialTable().mMaterialNum;
  ASSERT_GT(materials, 0);
  for (std::uint16_t i = 0; i < materials; ++i) {
    const Q3DMatPacket& packet = kit.mMatPacket[i];
    EXPECT_NE(packet.mFlags & Q3DDrawPacket::kLocked, 0u) << "material " << i;
    ASSERT_NE(packet.mDisplayList, nullptr) << "material " << i;
    EXPECT_GT(packet.mDisplayList->getDisplayListSize(), 0u) << "recorded, material " << i;
  }
}

}  // namespace item_test
