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
#include "TSSystem/AutoBgm.h"
#include "TSSystem/EnvSe.h"
#include "TSSystem/SysFactory.h"
#include "TSSystem/TSGame.h"


namespace TSM {

class SceneBase : public TSSystem::Scene {
 public:
  SceneBase(std::uint8_t waveScene, TSGame::SceneInfo* info);
  ~SceneBase() override;
  virtual void init() {}
  virtual float getCamDistVol(std::uint32_t camera) = 0;
  virtual TSSystem::EnvSeList* getEnvSeList() { return nullptr; }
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

class EnemyBoss;
class FarmSe;
class PerspectiveSelector;
class TuffChorus;
namespace BossBgmFader {
class Mgr;
}

// The sound scene of play: environment sounds, the boss-music fader link,
// the plant creatures' chorus and the music dimmed per listener camera.
class Scene_Game : public Scene_Objects {
 public:
  Scene_Game(std::uint8_t waveScene, TSGame::SceneInfo* info);
  ~Scene_Game() override;
  void init() override;
  void exec() override;
  void startMainSeq() override;
  void stopMainSeq(std::uint32_t fadeFrames) override;
  void stopAllSeq(std::uint32_t fadeFrames) override;
  TSSystem::EnvSeList* getEnvSeList() override { return mEnvList; }
  bool isGameScene() override { return true; }
  void pause(std::int32_t mode, std::int32_t envMode) override;
  void unpause() override;
  void onDemoBegin() override;
  virtual bool isCaveScene() { return false; }
  virtual void startBossBgm(EnemyBoss* boss, std::int16_t section);
  virtual void onBossInactive(EnemyBoss* boss);
  // The bosses in battle, in the order they entered (a boss is listed
  // once).
  void addBoss(EnemyBoss* boss);
  void removeBoss(EnemyBoss* boss);
  virtual bool isCaveConcFloor() { return false; }
  // Whether a plant creature may start its random voice now: a draw of
  // the sound layer's random number below 0.3 (every call draws one),
  // while neither the enemy battle nor the presence music plays and a
  // boss theme, if any, is in its first section.
  virtual bool allowRandomVoice();
  virtual bool isEventCounterRunning() { return false; }
  virtual std::int32_t getEventCounter() { return -1; }

  TSSystem::EnvSeList* getEnvList() const { return mEnvList; }
  // A null list is fatal.
  void setEnvSeList(TSSystem::EnvSeList* list);
  // The music and the environment sounds towards `volume` (mode 0; the
  // music over three times the frames unless it goes to 0), or everything
  // stopped over 60 frames (mode 1).
  void setBgmAndEnvVolume(float volume, int frames, int mode);
  // The main music's jump to `section`, the afternoon ambience ids and
  // every environment sound silenced.
  void startHurryUp(std::int16_t section);
  // The noon change of the environment sounds' ids.
  void swapAmbienceIds();
  // The twin fanfare, once the objects have run over 10 frames.
  void startTwinSe();

  EnemyBoss* mBosses = nullptr;
  TSSystem::EnvSeList* mEnvList = nullptr;
  std::int32_t mSinceStart = -1;
  BossBgmFader::Mgr* mFader = nullptr;
  TuffChorus* mChorus = nullptr;
  PerspectiveSelector* mSelector = nullptr;
  // The farms' sound while the map has farms.
  FarmSe* mFarmSe = nullptr;

 protected:
  // Steps 1 and 2 of the set-up: the environment sounds and, unless the
  // scene plays without it, the fader link.
  void initEnvironment();
  bool playsWithoutFader() const;
  void linkFader();
  // The captains' and plant creatures' looping sounds stopped.
  void stopObjectLoops();
};

class Scene_Ground : public Scene_Game {
 public:
  using Scene_Game::Scene_Game;
  void exec() override;
  bool isEventCounterRunning() override { return mEventCounter != -1; }
  std::int32_t getEventCounter() override { return mEventCounter; }
  void startEventCounter() { mEventCounter = 0; }

  std::int32_t mEventCounter = -1;
};

class Scene_Cave : public Scene_Game {
 public:
  Scene_Cave(std::uint8_t waveScene, TSGame::SceneInfo* info);
  void init() override;
  void exec() override;
  void startMainSeq() override;
  float getEchoLevel() override { return mEchoLevel; }
  bool isCaveScene() override { return true; }
  void startBossBgm(EnemyBoss* boss, std::int16_t section) override;
  void onBossInactive(EnemyBoss* boss) override;
  bool isCaveConcFloor() override;
  bool allowRandomVoice() override;
  bool isEventCounterRunning() override { return mEventCounter != -1; }
  std::int32_t getEventCounter() override { return mEventCounter; }
  // The pollution drones silenced and the event counter started.
  void clearEventSeFlags();

  std::uint8_t mConcBossStarted = 0;
  float mEchoLevel = 1.0f;
  std::int32_t mEventCounter = -1;
};

class Scene_Challenge : public Scene_Cave {
 public:
  using Scene_Cave::Scene_Cave;
  void startMainSeq() override;
  bool allowRandomVoice() override;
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
  // The scene's environment sounds by its kind and floor.
  void initEnvironmentSe(Scene_Game& scene);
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
