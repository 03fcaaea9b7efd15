// File: tests/plugProjectGorvathU/determinism/SceneFamilyMgr.h
//
// A family's manager as the enemy scenes build it without a disc: its
// model archive of named joints (and at most one material), its motions
// and, when given, its collision text in place of the parameter archive.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/EnemyMgrBase.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "sysCommonU/Stream.h"

namespace floor_world {

// What a scene gives one family.
struct SceneFamily {
  std::vector<std::string> joints;
  const char* material;
  Motions* motions;
  std::vector<std::array<float, 3>> translations = {};
  const char* coll = nullptr;
};

template <class Base>
class SceneFamilyMgr : public Base {
 public:
  SceneFamilyMgr(int objects, std::uint8_t modelType, SceneFamily* family)
      : Base(objects, modelType), mFamily(family) {}
  using Base::loadModelData;
  void loadModelData() override {
    Base::loadModelData(mountModelArchive(mFamily->joints, mFamily->material, mFamily->translations));
  }
  void loadAnimData() override { this->mAnimMgr = &mFamily->motions->mgr; }
  // No disc: the material animations are left out.
  void loadTexData() override {}
  // No parameter archive: the collision comes from the family's text.
  void initObjects() override {
    if (mFamily->coll != nullptr && this->mCollFactory == nullptr) {
      std::string text = mFamily->coll;
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      auto* factory = new Game::CollPartFactory();
      if (factory->readText(stream)) {
        this->mCollFactory = factory;
      } else {
        delete factory;
      }
    }
    Base::initObjects();
  }
  SceneFamily* mFamily;
};

}  // namespace floor_world
