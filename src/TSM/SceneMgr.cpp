// The game's sound-scene manager, its scene factory and the scene classes.
#include "TSM/SceneMgr.h"

#include <cstring>

#include "musl_math.h"

#include "Game/CameraMgr.h"
#include "Game/Creature.h"
#include "TSM/BossSeq.h"
#include "TSM/DirectorMgr.h"
#include "TSM/ObjCalc.h"
#include "TSM/WorldMapRocket.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"


namespace TSM {

namespace {

// Creates the game's sound scenes and background music and tells other code which scene is
// current. newSceneObj chooses a scene class from the SceneInfo, hands that info over to the scene
// and runs init before returning it. The music functions each join a sequence to a director
// manager and prepare the two in a fixed order. Scene classes differ in which sounds they allow;
// those based on Scene_Objects also measure the cameras and step the shared ObjMgr on each exec.
// getCurrentScene and getDeepestScene panic when no usable scene exists, so callers must ask only
// while one is running.
constexpr const char* kFile = "src/TSM/TSMSceneMgr";
// Used as an identity only: it is compared and tested for null here, not dereferenced.
void* gBigBoss = nullptr;

}  // namespace

void registerBigBoss(void* boss) { gBigBoss = boss; }
void unregisterBigBoss(void* boss) {
  // Only the registered boss can clear the slot. If A registers and then B, a late unregister from
  // A leaves B in place.
  if (gBigBoss == boss) gBigBoss = nullptr;
}

// The scene owns info from here on and deletes it in its destructor, so the caller must not free
// it or share it with a second scene.
SceneBase::SceneBase(std::uint8_t waveScene, TSGame::SceneInfo* info) : Scene(waveScene), mInfo(info) {
  TS_ASSERT(kFile, info != nullptr);
  setCameras();
}

SceneBase::~SceneBase() { delete mInfo; }

TSGame::SceneInfo* SceneBase::getSceneInfo() const {
  TS_ASSERT(kFile, mInfo != nullptr);
  return mInfo;
}

// Permits everything by default; scene classes override this to narrow the choice.
bool SceneBase::isSoundAllowed(void*, std::uint32_t) { return true; }

void SceneBase::setCameras() {
  if (mInfo != nullptr) mInfo->applyListeners();
}

void SceneBase::pause(std::int32_t mode, std::int32_t) {
  TSSystem::notifySoundRequest(TSSystem::SoundRequest::kScenePause, 0, this, mode);
  mSeqMgr.pauseOnAllSeq(mode);
}

void SceneBase::unpause() {
  TSSystem::notifySoundRequest(TSSystem::SoundRequest::kSceneUnpause, 0, this, 0);
  mSeqMgr.pauseOffAllSeq();
}

// The global scene owns both data-list singletons, so nothing that still reads them may outlive
// it.
Scene_Global::~Scene_Global() {
  delete TSSystem::StreamDataList::sInstance;
  delete TSSystem::SeqDataList::sInstance;
}

bool Scene_Global::isSoundAllowed(void*, std::uint32_t) {
  // Sounds are not meant to be judged by the global scene, so being asked at all is treated as an
  // error and refused.
  Sys::panic(kFile, __LINE__, "T2Assert");
  return false;
}

Scene_WorldMap::Scene_WorldMap(std::uint8_t waveScene, TSGame::SceneInfo* info)
    : SceneBase(waveScene, info), mRocket(new WorldMapRocket()) {}

Scene_WorldMap::~Scene_WorldMap() { delete mRocket; }

bool Scene_Demo::isSoundAllowed(void* soundObject, std::uint32_t) {
  // Only the cut scene's actors and extras sound; a positional sound
  // without an object asks the byte.
  if (soundObject == nullptr) return mUnattachedAllowed != 0;
  // A static_cast from void* checks nothing, so callers must pass exactly a Creature pointer of
  // this namespace or null.
  Game::Creature* creature = static_cast<Creature*>(soundObject)->getCreature();
  return creature != nullptr && (creature->isInMovie() || creature->isMovieExtra());
}

Scene_Objects::Scene_Objects(std::uint8_t waveScene, TSGame::SceneInfo* info)
    : SceneBase(waveScene, info), mCameras(new TSGame::CameraMgr()) {
  // The listener choice of the scene's sounds: split screen or one player.
  if (info->getFlag(TSGame::SceneInfo::kTwoPlayer)) {
    mListenerCalc = new ObjCalc_2PGame();
  } else {
    mListenerCalc = new ObjCalc_SingleGame();
  }
  // Links the shared object manager to this scene. The destructor has to undo the link, or the
  // manager would keep a pointer to a dead scene.
  if (ObjMgr::sInstance != nullptr) {
    mObjMgr = ObjMgr::sInstance;
    mObjMgr->mScene = this;
  }
}

Scene_Objects::~Scene_Objects() {
  // The manager may have been replaced since construction, so the stored pointer is used only
  // while it is still the live instance. exec makes the same test.
  if (mObjMgr != nullptr && ObjMgr::sInstance == mObjMgr) mObjMgr->mScene = nullptr;
  delete mListenerCalc;
  delete mCameras;
}

void Scene_Objects::updateCameras() {
  // How far each listener's view is pulled back from what it looks at, and
  // whether it dims the music.
  Game::CameraMgr* cameras = Game::cameraMgr;
  if (cameras == nullptr || mInfo == nullptr) return;
  // At most two listeners are measured: a count of 3 is treated as 2.
  const std::uint32_t count = mInfo->mListenerCount < 2 ? mInfo->mListenerCount : 2;
  for (std::uint32_t i = 0; i < count; ++i) {
    Game::PlayCamera* camera = cameras->getCamera(static_cast<int>(i));
    if (camera == nullptr) continue;
    const Vector3f position = camera->getPosition();
    const Vector3f target = camera->getLookAtPosition();
    const float dx = position.x - target.x;
    const float dy = position.y - target.y;
    const float dz = position.z - target.z;
    // The value is the straight-line distance from camera to target: a camera at (0, 30, 40)
    // looking at the origin reports 50.
    mCameras->update(i, musl_sqrtf(dx * dx + dy * dy + dz * dz));
    mCameras->setDimmed(i, camera->dimsMusic());
  }
}

void Scene_Objects::startMainSeq() {
  SceneBase::startMainSeq();
  startObjects();
}

void Scene_Objects::startObjects() {
  // The counter doubles as the started flag. Once it has left kNotStarted, a further startMainSeq
  // returns here and does not set the count back to 0.
  if (mFrameCounter != kNotStarted) return;
  mObjectsRunning = 1;
  mFrameCounter = 0;
}

void Scene_Objects::exec() {
  // The first exec after startObjects makes this 1. Cameras are measured next, so the base scene
  // and the objects both run with this frame's distances.
  if (mFrameCounter != kNotStarted) ++mFrameCounter;
  updateCameras();
  SceneBase::exec();
  if (mObjMgr != nullptr && ObjMgr::sInstance == mObjMgr) mObjMgr->exec();
}

bool Scene_Zukan::isSoundAllowed(void*, std::uint32_t soundId) {
  // The ids judged here have their top two bits clear; anything else is not an effect id and is
  // refused.
  if ((soundId >> 30) != 0) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  // The category is bits 12 to 15. Id 12412 is 0x307C, so its category is 3 and it is allowed,
  // whereas 0x2000 has category 2 and is not.
  const std::uint32_t category = (soundId >> 12) & 0xF;
  return category == 1 || category == 3 || category == 5;
}

SceneMgr::SceneMgr() {
  mGlobal = nullptr;
  mDeepest = nullptr;
  mAutoBgmParam = 0;
  mReserved = 0;
}

void SceneMgr::exec() {
  if (mGlobal != nullptr) mGlobal->exec();
}

TSSystem::DirectedBgm* SceneMgr::newMainBgm(const char* name, const TSSystem::SeqInfo& info) {
  auto* directors = new DirectorMgr_Scene();
  auto* seq = new TSSystem::JumpBgmSeq(name, info, directors);
  // Nothing here frees the directors, so the sequence is marked as their owner. The calls that
  // follow depend on their order: the track map is read for an initialised sequence, and
  // initDirectors runs with the map already read.
  seq->mOwnsDirectors = 1;
  seq->init();
  directors->readTrackMap(seq);
  directors->initDirectors(seq);
  return seq;
}

// The name must match in full, extension included. An unknown name panics and returns null before
// anything is allocated. Unlike the main music, boss music reads no track map.
TSSystem::DirectedBgm* SceneMgr::newBossBgm(const char* name, const TSSystem::SeqInfo& info) {
  TSSystem::DirectedBgm* seq = nullptr;
  if (std::strcmp(name, "m_boss.bms") == 0) {
    seq = new MiddleBossSeq(name, info, new DirectorMgr_Battle());
  } else if (std::strcmp(name, "l_boss.bms") == 0) {
    seq = new BigBossSeq(name, info, new DirectorMgr_Battle());
  } else if (std::strcmp(name, "battle_t.bms") == 0) {
    seq = new TSSystem::DirectedBgm(name, info, new DirectorMgr_2PBattle());
  } else {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  seq->mOwnsDirectors = 1;
  seq->init();
  seq->mDirectors->initDirectors(seq);
  return seq;
}

TSSystem::DirectedBgm* SceneMgr::newAutoBgm(const char* conductor, const char* name, const TSSystem::SeqInfo& info,
                                            std::uint8_t param, const TSGame::SceneInfo*, void* parentDirectors) {
  // The parent is the main music's manager (a challenge floor's extra music).
  auto* parent = dynamic_cast<DirectorMgr_Scene*>(static_cast<TSSystem::DirectorMgrBase*>(parentDirectors));
  // parent is null when no manager was passed or when it is not a DirectorMgr_Scene. The void
  // pointer must have come from a DirectorMgrBase pointer, because the inner cast is unchecked.
  auto* directors = new DirectorMgr_Scene_AutoBgm(parent);
  auto* seq = new TSAutoBgm::AutoBgm(conductor, name, info, param, directors);
  seq->mOwnsDirectors = 1;
  seq->init();
  directors->readTrackMap(seq);
  directors->initDirectors(seq);
  seq->mMeloArr.attach(new TSAutoBgm::MeloArr_RandomAvoid(0.6f));
  return seq;
}

bool SceneMgr::isBigBoss() { return gBigBoss != nullptr; }

TSSystem::Scene* SceneMgr::newSceneObj(std::uint8_t waveScene, TSGame::SceneInfo* info) {
  TS_ASSERT(kFile, info != nullptr);
  if (info == nullptr) return nullptr;
  SceneBase* scene = nullptr;
  const int kind = info->mKind;
  // Kinds 6 and 7 are tested before isCaveFloor, so a challenge floor gets Scene_Challenge even
  // when it also counts as a cave floor. Swapping the tests would change that.
  if (kind == 6 || kind == 7) {
    scene = new Scene_Challenge(waveScene, info);
  } else if (info->isCaveFloor()) {
    scene = new Scene_Cave(waveScene, info);
  } else {
    switch (kind) {
      case 0: scene = new Scene_Global(waveScene, info); break;
      case 1:
      case 2:
      case 3:
      case 4:
      case 20: scene = new Scene_Ground(waveScene, info); break;
      case 11:
      case 12: scene = new Scene_WorldMap(waveScene, info); break;
      case 13: scene = new Scene_Zukan(waveScene, info); break;
      // Kinds without a case, such as 5, end here unless isCaveFloor already claimed them.
      default: scene = new Scene_NoObjects(waveScene, info); break;
    }
  }
  scene->init();
  return scene;
}

namespace {

TSSystem::Scene* currentOrPanic(bool deepest) {
  TSSystem::SceneMgr* mgr = TSSystem::SceneMgr::sInstance;
  TS_ASSERT(kFile, mgr != nullptr);
  if (mgr == nullptr) return nullptr;
  TS_ASSERT(kFile, mgr->getGlobalScene() != nullptr);
  TSSystem::Scene* scene = deepest ? mgr->getDeepestScene() : mgr->getCurrentScene();
  // With no current scene, the deepest one can be the global scene itself. That is rejected like
  // null, because callers want a scene that can judge and scale game sounds.
  if (scene == nullptr || (deepest && scene == mgr->getGlobalScene() && mgr->getCurrentScene() == nullptr)) {
    Sys::panic(kFile, __LINE__, "get sound scene at\ninvalid timming\n");
    return nullptr;
  }
  return scene;
}

}  // namespace

// The unchecked casts here and below rely on the scenes being SceneBase objects, as those made by
// newSceneObj are.
SceneBase* getCurrentScene() { return static_cast<SceneBase*>(currentOrPanic(false)); }
SceneBase* getDeepestScene() { return static_cast<SceneBase*>(currentOrPanic(true)); }

TSSystem::SceneMgr* Factory::newSceneMgr() { return new SceneMgr(); }

}  // namespace TSM
