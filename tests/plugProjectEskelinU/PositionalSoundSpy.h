// File: tests/plugProjectEskelinU/PositionalSoundSpy.h
//
// The positional sounds game code starts while it lives, in order: a
// sound scene hung under a global one that allows every sound and notes
// its id, and a listener choice that notes the position it is asked
// about (the positional start asks the scene, then the listener choice).
// No kit plays anything. Made on the test's heap; it puts back the scene
// manager and the listener choice it found.
#pragma once

#include <cstdint>
#include <vector>

#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "sysCommonU/Vector3.h"

namespace enemy_test {

class PositionalSoundSpy {
 public:
  struct Start {
    std::uint32_t id;
    Vector3f at;
  };

  PositionalSoundSpy() {
    previousScenes_ = TSSystem::SceneMgr::sInstance;
    previousCalc_ = TSM::ObjCalcBase::sInstance;
    TSM::ObjCalcBase::sInstance = nullptr;
    calc_ = new Calc(this);
    scenes_ = new TSSystem::SceneMgr();
    TSSystem::SceneMgr::sInstance = scenes_;
    global_ = new TSSystem::Scene(255);
    scenes_->mGlobal = global_;
    scene_ = new Scene(this);
    global_->setChild(scene_);
  }
  ~PositionalSoundSpy() {
    scene_->detach();
    delete scene_;
    delete global_;
    delete scenes_;
    delete calc_;
    TSSystem::SceneMgr::sInstance = previousScenes_;
    TSM::ObjCalcBase::sInstance = previousCalc_;
  }
  PositionalSoundSpy(const PositionalSoundSpy&) = delete;
  PositionalSoundSpy& operator=(const PositionalSoundSpy&) = delete;

  // The starts of `id`.
  std::vector<Start> of(std::uint32_t id) const {
    std::vector<Start> out;
    for (const Start& s : starts) {
      if (s.id == id) out.push_back(s);
    }
    return out;
  }

  std::vector<Start> starts;

 private:
  struct Scene : TSM::SceneBase {
    explicit Scene(PositionalSoundSpy* spy) : SceneBase(255, new TSGame::SceneInfo()), mSpy(spy) {}
    float getCamDistVol(std::uint32_t) override { return 0.8f; }
    bool isSoundAllowed(void*, std::uint32_t id) override {
      mSpy->asked_ = id;
      return true;
    }
    PositionalSoundSpy* mSpy;
  };
  struct Calc : TSM::ObjCalcBase {
    explicit Calc(PositionalSoundSpy* spy) : mSpy(spy) {}
    void calcListener(const Vec& p, std::uint8_t* listener) override {
      mSpy->starts.push_back({mSpy->asked_, Vector3f(p.x, p.y, p.z)});
      *listener = 0;
    }
    void calcListener(TSM::ObjBase*, std::uint8_t* listener) override { *listener = 0; }
    PositionalSoundSpy* mSpy;
  };

  std::uint32_t asked_ = 0;
  TSSystem::SceneMgr* previousScenes_;
  TSM::ObjCalcBase* previousCalc_;
  TSSystem::SceneMgr* scenes_;
  TSSystem::Scene* global_;
  Scene* scene_;
  Calc* calc_;
};

}  // namespace enemy_test
