// File: tests/plugProjectCorwentU/ScreenSoundRecorder.h
//
// A sound system for screen tests: the game's real scene chain (a global
// scene with its system-sound sequence and jingle stream, a running ground
// scene of kind 3) without the kit, which records the system sounds the
// screens start and, through the sound layer's request observer, what the
// screens ask of the scenes. Made on the current heap; the system fixture
// puts it away with the rest of the sound layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TSM/BossBgmFader.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "plugProjectFaldrinU/SoundLayerReset.h"

namespace screen_test {

class SoundRecorder : public TSSystem::SysIF {
 public:
  // What the screens asked of the running scene.
  struct SceneRecord {
    bool mPaused = false;
    int mPauses = 0;
    int mUnpauses = 0;
    int mStopAlls = 0;
  };

  SoundRecorder() {
    sound_test::ownedSystem().reset(this);
    auto* scenes = new TSM::SceneMgr();
    TSSystem::SceneMgr::sInstance = scenes;
    TSGame::SceneInfo global;
    scenes->mGlobal = scenes->newSceneObj(255, global.clone());
    scenes->mGlobal->attach(&scenes->mGlobal);
    scenes->mGlobal->appendSeq(new TSSystem::SeSeq("se.bms", TSSystem::seSeqInfo()));
    scenes->mGlobal->appendSeq(new TSSystem::StreamBgm(0xC0011011u, TSSystem::otherSeqInfo()));
    // What a section makes before its scene: the sound-object list and the
    // boss-music fader.
    if (TSM::ObjMgr::sInstance == nullptr) new TSM::ObjMgr();
    if (TSM::BossBgmFader::Mgr::sInstance == nullptr) new TSM::BossBgmFader::Mgr();
    TSGame::SceneInfo ground;
    ground.mKind = 3;
    mScene = static_cast<TSM::Scene_Game*>(scenes->newSceneObj(255, ground.clone()));
    // Not initialised: the screens' tests load no music lists.
    mMusic = new Music();
    mScene->appendSeq(mMusic);
    // Its objects have run for a while.
    mScene->startObjects();
    mScene->mFrameCounter = 100;
    scenes->mGlobal->setChild(mScene);
    sInstance = this;
    sRecorder = this;
    TSSystem::setSoundObserver(&observe);
  }
  ~SoundRecorder() override {
    TSSystem::setSoundObserver(nullptr);
    if (sRecorder == this) sRecorder = nullptr;
  }
  QAISound* playSystemSe(std::uint32_t id, std::uint32_t) override {
    mSystemSe.push_back(id);
    return mHandle;
  }
  // The scene's main music, counting the jumps asked of it.
  struct Music : public TSSystem::JumpBgmSeq {
    Music() : JumpBgmSeq("forest.bms", TSSystem::mainSeqInfo(), nullptr) {}
    void requestJumpB(std::int16_t n) override {
      ++mJumpRequests;
      JumpBgmSeq::requestJumpB(n);
    }
    int mJumpRequests = 0;
  };

  SceneRecord* scene() { return &mRecord; }
  Music* music() { return mMusic; }
  // Whether an environment sound of the scene plays `id`.
  bool hasAmbience(std::uint32_t id) const {
    TSSystem::EnvSeList* list = mScene->getEnvList();
    for (TSSystem::EnvSeBase* e = list != nullptr ? list->first() : nullptr; e != nullptr; e = e->mNext) {
      if (e->mSoundId == id) return true;
    }
    return false;
  }
  TSM::Scene_Game* soundScene() { return mScene; }
  // The system-sound sequence muted by the scene functions.
  bool globalMuted() const {
    return TSSystem::SceneMgr::sInstance->getGlobalScene()->mSeqMgr.getSeq(0)->mMuted;
  }

  std::vector<std::uint32_t> mSystemSe;
  // Set: the handle every system sound returns (none by default).
  QAISound* mHandle = nullptr;
  // The streams started on the global scene's jingle.
  std::vector<std::uint32_t> mJingles;
  // The stops asked of the jingle stream.
  int mJingleStops = 0;

 private:
  static void observe(const TSSystem::SoundRequest& r) {
    SoundRecorder* self = sRecorder;
    if (self == nullptr) return;
    TSSystem::Scene* global = TSSystem::SceneMgr::sInstance->getGlobalScene();
    using Kind = TSSystem::SoundRequest::Kind;
    if (r.kind == Kind::kSeqStart && r.object == global->mSeqMgr.getSeq(1)) self->mJingles.push_back(r.id);
    if (r.kind == Kind::kSeqStop && r.object == global->mSeqMgr.getSeq(1)) ++self->mJingleStops;
    if (r.object != self->mScene) return;
    switch (r.kind) {
      case Kind::kScenePause:
        self->mRecord.mPaused = true;
        ++self->mRecord.mPauses;
        break;
      case Kind::kSceneUnpause:
        self->mRecord.mPaused = false;
        ++self->mRecord.mUnpauses;
        break;
      case Kind::kSceneStopAll: ++self->mRecord.mStopAlls; break;
      default: break;
    }
  }

  TSM::Scene_Game* mScene = nullptr;
  Music* mMusic = nullptr;
  SceneRecord mRecord;
  static inline SoundRecorder* sRecorder = nullptr;
};

}  // namespace screen_test
