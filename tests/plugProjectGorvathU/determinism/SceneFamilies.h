// File: tests/plugProjectGorvathU/determinism/SceneFamilies.h
//
// What the enemy scenes and benches give a family in place of its disc
// files: motions of chosen lengths read from a motion-list text, and a
// model archive of named joints (and at most one material), and a body
// texture.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeAnimation.h"

namespace floor_world {

struct Motion : Q3DAnmTransform {
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

// The motions of a list text; the first take the given frame counts in
// list order, the others otherFrames.
struct Motions {
  Motions(const char* list, std::initializer_list<int> frames, std::int16_t otherFrames = 10) {
    std::vector<char> text(list, list + std::strlen(list));
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    mgr.read(stream);
    int i = 0;
    auto frame = frames.begin();
    for (SysShape::AnimInfo* info = mgr.getFirstInfo(); info != nullptr && i < kMotions;
         info = info->getNextInfo(), ++i) {
      motions[i].mFrameMax = frame != frames.end() ? static_cast<std::int16_t>(*frame++) : otherFrames;
      info->mAnm = &motions[i];
    }
  }
  static constexpr int kMotions = 16;
  SysShape::AnimMgr mgr;
  Motion motions[kMotions];
};

// A model file of the joints (and the material when named), each joint
// where `translations` puts it when given.
inline std::vector<std::uint8_t> modelFile(const std::vector<std::string>& joints, const char* material = nullptr,
                                           const std::vector<std::array<float, 3>>& translations = {}) {
  test_support::Q3DModelWriter model;
  model.joints = static_cast<std::uint16_t>(joints.size());
  model.joint_names = joints;
  if (!translations.empty()) model.joint_translations = translations;
  if (material != nullptr) model.material_names = {material};
  return model.build();
}

// That model as "enemy.bmd" in an archive mounted from a copy in the
// current kit heap (the enemy managers' model loaders read it).
inline QKRArchive* mountModelArchive(const std::vector<std::string>& joints, const char* material = nullptr,
                                     const std::vector<std::array<float, 3>>& translations = {}) {
  test_support::RarcWriter writer("model");
  writer.add("enemy.bmd", modelFile(joints, material, translations));
  const std::vector<std::uint8_t> image = writer.build();
  auto* copy = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[image.size()];
  std::memcpy(copy, image.data(), image.size());
  return QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
}

// A 4-by-4 body texture image in the current kit heap.
inline void* textureImage() {
  auto* image = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[64];
  std::memset(image, 0x33, 64);
  const std::uint8_t header[32] = {0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 32};
  std::memcpy(image, header, sizeof header);
  return image;
}

}  // namespace floor_world
