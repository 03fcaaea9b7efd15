// File: TSM/SceneMgr.h
//
// The game's sound-scene manager and its scene classes. The manager builds
// the game's objects for the scene choice: the area, battle and adaptive
// music sequences and the sound scene of the right class for a scene
// kind. The scene classes answer what every sound asks: how loud it may be
// for a listener camera, how much echo it gets, whether it may sound at
// all. The one manager is made by the game's sound factory at start-up.
// Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/ObjBase.h"
#include "TSSystem/SysFactory.h"
#include "TSSystem/TSGame.h"

namespace TSAutoBgm {

// Adaptive music: a directed sequence with its conductor file.
class AutoBgm : public TSSystem::DirectedBgm {
 public:
  AutoBgm(const char* conductor, const char* name, const TSSystem::SeqInfo& info, std::uint8_t waveScene,
          TSSystem::DirectorMgrBase* directors);
  ~AutoBgm() override;
  std::int32_t getSeqType() const override { return 3; }
  const char* getConductorName() const { return mConductor; }

  char* mConductor = nullptr;
  std::uint8_t mWaveScene;
};

}  // namespace TSAutoBgm

namespace TSM {

class SceneBase : public TSSystem::Scene {
 public:
  SceneBase(std::uint8_t waveScene, TSGame::SceneInfo* info);
  ~SceneBase() override;
  virtual void init() {}
  virtual float getCamDistVol(std::uint32_t camera) = 0;
  virtual void* getEnvSeList() { return nullptr; }
  virtual float getEchoLevel() { return 0.08f; }
  virtual bool isDemoScene() { return false; }
  virtual bool isSoundAllowed(void* soundObject, std::uint32_t soundId);
  virtual void setCameras();
  virtual bool isGameScene() { return false; }
  virtual void pause(std::int32_t mode, std::int32_t envMode);
  virtual void unpause();
  virtual void onDemoBegin() {}
  virtual void onDemoEnd() {}

  TSGame::SceneInfo* getSceneInfo() const;

  TSGame::SceneInfo* mInfo;
};

class Scene_Global : public SceneBase {
 public:
  using SceneBase::SceneBase;
  ~Scene_Global() override;
  float getCamDistVol(std::uint32_t) override { return 0.0f; }
  bool isSoundAllowed(void*, std::uint32_t) override;
};

class Scene_Demo : public SceneBase {
 public:
  using SceneBase::SceneBase;
  float getCamDistVol(std::uint32_t) override { return 0.8f; }
  bool isDemoScene() override { return true; }
  bool isSoundAllowed(void* soundObject, std::uint32_t soundId) override;

  std::uint8_t mUnattachedAllowed = 0;
};

class WorldMapRocket;

class Scene_WorldMap : public SceneBase {
 public:
  Scene_WorldMap(std::uint8_t waveScene, TSGame::SceneInfo* info);
  ~Scene_WorldMap() override;
  float getCamDistVol(std::uint32_t) override { return 0.8f; }

  // The rocket's engine sound of the world map.
  WorldMapRocket* mRocket;
};

class Scene_NoObjects : public SceneBase {
 public:
  using SceneBase::SceneBase;
  float getCamDistVol(std::uint32_t) override { return 0.8f; }
};

class ObjMgr;
class ObjCalcBase;

class Scene_Objects : public SceneBase {
 public:
  static constexpr std::uint32_t kNotStarted = 0xF0000000u;
  Scene_Objects(std::uint8_t waveScene, TSGame::SceneInfo* info);
  ~Scene_Objects() override;
  void exec() override;
  void startMainSeq() override;
  float getCamDistVol(std::uint32_t camera) override { return mCameras->getDistVol(camera); }
  bool isSoundAllowed(void*, std::uint32_t) override { return mObjectsRunning != 0; }
  virtual void startObjects();
  // The listener cameras' distances to their look-at points and their
  // music dimming into the camera manager (part of the frame step).
  void updateCameras();

  TSGame::CameraMgr* mCameras;
  ObjCalcBase* mListenerCalc = nullptr;
  ObjMgr* mObjMgr = nullptr;
  std::uint8_t mObjectsRunning = 0;
  std::uint32_t mFrameCounter = kNotStarted;
};

class Scene_Zukan : public Scene_Objects {
 public:
  using Scene_Objects::Scene_Objects;
  float getCamDistVol(std::uint32_t) override { return 0.8f; }
  bool isSoundAllowed(void* soundObject, std::uint32_t soundId) override;
};

// The in-game scenes; their own sounds come with the in-game scene work.
class Scene_Game : public Scene_Objects {
 public:
  using Scene_Objects::Scene_Objects;
  bool isGameScene() override { return true; }
  // The noon change of the environment sounds (their ids for the
  // afternoon).
  void swapAmbienceIds();
  // The field HUD's music cues; this first version keeps what was asked
  // (the in-game scenes' music work plays them).
  void startHurryUp(int kind) {
    ++mHurryUps;
    mHurryUpKind = kind;
  }
  // Music and environment sounds toward `volume` over `frames`.
  void setBgmAndEnvVolume(float volume, int frames, int mode) {
    ++mVolumeChanges;
    mVolume = volume;
    mVolumeFrames = frames;
    mVolumeMode = mode;
  }
  // The treasure sensor's fanfare.
  void startTwinSe() { ++mTwinSes; }

  bool mNoonAmbience = false;
  int mHurryUps = 0;
  int mHurryUpKind = 0;
  int mVolumeChanges = 0;
  float mVolume = 1.0f;
  int mVolumeFrames = 0;
  int mVolumeMode = 0;
  int mTwinSes = 0;
};
class Scene_Ground : public Scene_Game {
 public:
  using Scene_Game::Scene_Game;
};
class Scene_Cave : public Scene_Game {
 public:
  using Scene_Game::Scene_Game;
};
class Scene_Challenge : public Scene_Cave {
 public:
  using Scene_Cave::Scene_Cave;
};

class SceneMgr : public TSGame::TufSceneMgr {
 public:
  SceneMgr();
  void exec() override;
  TSSystem::DirectedBgm* newMainBgm(const char* name, const TSSystem::SeqInfo& info) override;
  TSSystem::DirectedBgm* newBossBgm(const char* name, const TSSystem::SeqInfo& info) override;
  TSSystem::DirectedBgm* newAutoBgm(const char* conductor, const char* name, const TSSystem::SeqInfo& info,
                                    std::uint8_t param, const TSGame::SceneInfo* sceneInfo,
                                    void* parentDirectors) override;
  bool isBigBoss() override;
  TSSystem::Scene* newSceneObj(std::uint8_t waveScene, TSGame::SceneInfo* info) override;
};

// The live big-boss sound object (null: none), set by its registration.
void registerBigBoss(void* boss);
void unregisterBigBoss(void* boss);

// The current game scene (fatal "get sound scene at\ninvalid timming\n"
// when there is none) and the deepest scene.
SceneBase* getCurrentScene();
SceneBase* getDeepestScene();

class Factory : public TSGame::SysFactory {
 public:
  TSSystem::SceneMgr* newSceneMgr() override;
};

}  // namespace TSM
