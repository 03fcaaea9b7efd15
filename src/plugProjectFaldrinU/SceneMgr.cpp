// Sound scenes and the scene manager.
#include "TSSystem/SceneMgr.h"

#include "Quarto/QAI/QAISoundInfo.h"
#include "TSSystem/BankMgr.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSCommon.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/report.h"
#include "qstl/os/retrace.h"

namespace TSSystem {

namespace {

// Keeps a chain of sound scenes that starts at a global scene, runs their sequences every frame,
// and loads and tears them down. A Scene owns an optional wave loader and a sequence list and has
// room for one child; SceneMgr::exec() starts at the global scene and goes down through the
// children. Linking and unlinking work through the address of the pointer that holds a scene, and
// the manager then works out the deepest scene again. Deletion goes from the innermost child
// outwards and waits, up to a frame limit, for the fades to end.
constexpr const char* kFile = "src/plugProjectFaldrinU/TSScene";

void retraceWait() { qstl::os::wait_for_retrace(); }
SceneMgr::FrameWait gFrameWait = &retraceWait;
SceneMgr::FrameWait gFadeFrameWait = nullptr;

}  // namespace

SceneMgr* SceneMgr::sInstance = nullptr;

Scene::Scene(std::uint8_t waveScene) {
  // 255 stands for no wave scene: no loader is made, and load() then asks for sequences only.
  if (waveScene != 255) mWaveLoader = new WaveLoader(waveScene);
}

Scene::~Scene() { delete mWaveLoader; }

void Scene::load(LoadStatus* status) {
  if (mWaveLoader != nullptr) {
    mWaveLoader->loadWave(status, 0);
    mWaveLoader->loadWave(status, 1);
  }
  mSeqMgr.loadAllSeq(status);
}

bool Scene::loadAndWait() {
  LoadStatus status;
  load(&status);
  // The count is read before each wait, so a scene with nothing to load returns true without
  // spending a frame.
  for (int frames = 0; status.pending() != 0; ++frames) {
    if (frames >= kLoadWaitCap) {
      qstl::os::report("sound scene: %d loads still pending after %d frames, going on without them\n",
                       status.pending(), kLoadWaitCap);
      return false;
    }
    SceneMgr::waitFrame();
  }
  return true;
}

void Scene::exec() {
  mSeqMgr.exec();
  if (mChild != nullptr) mChild->exec();
}

void Scene::startMainSeq() {
  if (SeqBase* seq = mSeqMgr.getFirstSeq()) seq->startSeq();
}

void Scene::stopMainSeq(std::uint32_t fadeFrames) {
  if (SeqBase* seq = mSeqMgr.getFirstSeq()) seq->stopSeq(fadeFrames);
}

void Scene::stopAllSeq(std::uint32_t fadeFrames) {
  notifySoundRequest(SoundRequest::kSceneStopAll, 0, this, static_cast<std::int32_t>(fadeFrames));
  mSeqMgr.stopAllSeq(fadeFrames);
}

// parentSlot is the address of the pointer that holds this scene, which lets detach() empty it
// without knowing whose it is. A scene has to be detached before it is attached again.
void Scene::attach(Scene** parentSlot) {
  TS_ASSERT(kFile, mParentSlot == nullptr);
  {
    qstl::os::InterruptsOff off;
    mParentSlot = parentSlot;
  }
  if (SceneMgr::sInstance != nullptr) SceneMgr::sInstance->updateDeepest();
}

void Scene::detach() {
  {
    qstl::os::InterruptsOff off;
    // The slot is emptied only while it still points here; another scene put there in the meantime
    // stays.
    if (mParentSlot != nullptr && *mParentSlot == this) *mParentSlot = nullptr;
    mParentSlot = nullptr;
  }
  if (SceneMgr::sInstance != nullptr) SceneMgr::sInstance->updateDeepest();
}

void Scene::setChild(Scene* scene) {
  TS_ASSERT(kFile, scene != nullptr);
  TS_ASSERT(kFile, mChild == nullptr);
  // A second child is refused and the first one stays linked.
  if (scene == nullptr || mChild != nullptr) return;
  {
    qstl::os::InterruptsOff off;
    mChild = scene;
  }
  scene->attach(&mChild);
  if (SceneMgr::sInstance != nullptr) SceneMgr::sInstance->updateDeepest();
}

void Scene::appendSeq(SeqBase* seq) {
  TS_ASSERT(kFile, seq != nullptr);
  // The list takes the sequence over: ~SeqMgr() deletes it.
  if (seq != nullptr) mSeqMgr.append(seq);
}

SceneMgr::~SceneMgr() {
  if (sInstance == this) sInstance = nullptr;
}

// Null brings back the retrace wait, so waitFrame() can call gFrameWait untested. gFadeFrameWait
// may be null, and deleteScene() tests it.
void SceneMgr::setFrameWait(FrameWait wait) { gFrameWait = wait != nullptr ? wait : &retraceWait; }
void SceneMgr::waitFrame() { gFrameWait(); }
void SceneMgr::setFadeFrameWait(FrameWait wait) { gFadeFrameWait = wait; }

void SceneMgr::exec() {
  if (mGlobal != nullptr) mGlobal->exec();
}

void SceneMgr::deleteCurrentScene() {
  TS_ASSERT(kFile, mGlobal != nullptr);
  if (mGlobal != nullptr && mGlobal->getChild() != nullptr) deleteScene(mGlobal->getChild());
}

void SceneMgr::deleteScene(Scene* scene) {
  TS_ASSERT(kFile, scene != nullptr);
  if (scene == nullptr) return;
  // The child's detach() empties this scene's mChild, so no pointer to the deleted child is left
  // behind.
  if (scene->getChild() != nullptr) deleteScene(scene->getChild());
  scene->stopAllSeq(10);
  if (SysIF* sound = SysIF::sInstance) {
    const std::uint32_t categories = QAInter::soundInfoTable().getCategoryCount();
    for (std::uint32_t c = 0; c < categories; ++c) sound->stopSeCategory(c);
  }
  for (int frames = 0; scene->getSeqMgr().isAnyPlaying(); ++frames) {
    if (frames >= kDeleteWaitCap) {
      qstl::os::report("sound scene: sequences still playing after %d frames, deleting the scene\n",
                       kDeleteWaitCap);
      break;
    }
    SysIF* sound = SysIF::sInstance;
    TS_ASSERT(kFile, sound != nullptr);
    if (sound == nullptr) break;
    // The caller's own frame loop stands still during this wait, so the sound system is driven
    // from here.
    sound->mainLoop();
    if (gFadeFrameWait != nullptr) {
      gFadeFrameWait();
    } else {
      waitFrame();
    }
  }
  // Unlinking comes before the delete so that updateDeepest() no longer walks through this scene.
  scene->detach();
  delete scene;
}

namespace {

// Tries the current scene, its child and the global scene in that order; the first match wins.
// With no current scene just the global one is searched.
template <typename Search>
SeqBase* searchScenes(const SceneMgr& scenes, Search search) {
  Scene* current = scenes.getCurrentScene();
  Scene* order[] = {current, current != nullptr ? current->getChild() : nullptr, scenes.getGlobalScene()};
  for (Scene* scene : order) {
    if (scene == nullptr) continue;
    if (SeqBase* seq = search(scene->getSeqMgr())) return seq;
  }
  return nullptr;
}

}  // namespace

SeqBase* SceneMgr::findSeqBySoundTrack(const QASTrack* track) const {
  return searchScenes(*this, [track](SeqMgr& seqs) { return seqs.findSeqBySoundTrack(track); });
}

SeqBase* SceneMgr::findSeqByRootTrack(const QASTrack* track) const {
  // Sequences with a sound go first, in all the searched scenes. mRootTrack is the address of a
  // player's root, so a stopped sequence and a newer one on the same player can hold the same
  // pointer, and the newer one has to win.
  if (SeqBase* seq = searchScenes(*this, [track](SeqMgr& seqs) { return seqs.findSeqByRootTrack(track); })) {
    return seq;
  }
  // A sequence whose sound is gone still runs its tracks through a fade-out:
  // its commands must find it to get their fixed answers.
  return searchScenes(*this, [track](SeqMgr& seqs) { return seqs.findStoppedSeqByRootTrack(track); });
}

void SceneMgr::updateDeepest() {
  // Without a child the global scene is itself the deepest; without a global scene the result is
  // null.
  Scene* deepest = mGlobal;
  for (Scene* s = mGlobal; s != nullptr; s = s->getChild()) deepest = s;
  qstl::os::InterruptsOff off;
  mDeepest = deepest;
}

}  // namespace TSSystem
