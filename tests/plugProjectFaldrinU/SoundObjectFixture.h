// File: tests/plugProjectFaldrinU/SoundObjectFixture.h
//
// The sound layer with the kit running over its test device, the section's
// sound-object list and a started objects scene as the current scene: what
// a creature's sound object needs to sound. Creatures are plain test
// creatures whose sounds are on; they and their sound objects are made on
// the section heap and put away before the scene goes.
#pragma once

#include "Game/Creature.h"
#include "TSM/ObjBase.h"
#include "TSM/SceneMgr.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace sound_test {

struct SoundCreature : public Game::Creature {
  SoundCreature() { mLod = 0x1C; }
  Vector3f getPosition() override { return mPos; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPos;
    sphere.mRadius = mRadius;
  }
  float getFaceDir() override { return 0.0f; }
  void setVelocity(const Vector3f&) override {}
  Vector3f getVelocity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
  void onSetPosition(const Vector3f& position) override { mPos = position; }
  void updateTrMatrix() override {}
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = Vector3f(0.0f, 0.0f, 0.0f); }
  Vector3f* getSoundPosition() override { return &mPos; }
  void setSoundsOn(bool on) { mLod = on ? 0x1C : 0x10; }

  Vector3f mPos{0.0f, 0.0f, 0.0f};
  float mRadius = 10.0f;
};

template <typename Base>
class SoundObjectsBase : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    objects_ = new TSM::ObjMgr();
    TSGame::SceneInfo info;
    info.mKind = 30;
    scene_ = makeScene(info);
    Base::scenes()->getGlobalScene()->setChild(scene_);
    Base::scenes()->updateDeepest();
    scene_->startObjects();
    // Both listeners at the origin looking down -z, unrotated.
    if (QAIBasic* system = QAIBasic::getCurrent()) {
      system->setListener(&listenerAt_, &listenerAt_, kIdentity, 0);
      system->setListener(&listenerAt_, &listenerAt_, kIdentity, 1);
    }
  }
  void TearDown() override {
    delete objects_;
    objects_ = nullptr;
    Base::TearDown();
  }
  virtual TSM::Scene_Objects* makeScene(const TSGame::SceneInfo& info) {
    return new TSM::Scene_Objects(255, info.clone());
  }
  // A cut scene's scene below the current one.
  TSM::Scene_Demo* startCutScene() {
    TSGame::SceneInfo info;
    info.mKind = 9;
    auto* demo = new TSM::Scene_Demo(255, info.clone());
    scene_->setChild(demo);
    Base::scenes()->updateDeepest();
    return demo;
  }

  static constexpr float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  Vec listenerAt_{0.0f, 0.0f, 0.0f};
  TSM::ObjMgr* objects_ = nullptr;
  TSM::Scene_Objects* scene_ = nullptr;
};

using SoundObjectsTest = SoundObjectsBase<SoundAudioTest>;
using SoundObjectsQuietTest = SoundObjectsBase<SoundTest>;

}  // namespace sound_test
