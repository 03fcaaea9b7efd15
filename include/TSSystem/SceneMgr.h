// File: TSSystem/SceneMgr.h
//
// Sound scenes and their manager. A scene owns the sequences and wave data
// of one part of the game; scenes form a chain under the resident global
// scene: the running section's scene (the current scene) and, below it, a
// cut scene's. The manager runs the chain once per sound step and deletes
// a scene by fading its sequences out and waiting for them, within a cap
// of frames. Chain changes run with interrupts disabled. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/Seq.h"

namespace TSSystem {

class WaveLoader;

class Scene : public QKRHeapObject {
 public:
  // Wave scene 255: no wave data.
  explicit Scene(std::uint8_t waveScene);
  virtual void onCreated() {}
  virtual ~Scene();
  virtual void load(LoadStatus* status);
  // Loads and waits (yielding a frame at a time) until every load has
  // completed; a load that never completes is given up after
  // `kLoadWaitCap` frames with a report line. False when given up.
  virtual bool loadAndWait();
  virtual void exec();
  virtual void startMainSeq();
  virtual void stopMainSeq(std::uint32_t fadeFrames);
  virtual void stopAllSeq(std::uint32_t fadeFrames);

  void attach(Scene** parentSlot);
  void detach();
  void setChild(Scene* scene);
  void appendSeq(SeqBase* seq);
  Scene* getChild() const { return mChild; }
  SeqMgr& getSeqMgr() { return mSeqMgr; }
  WaveLoader* getWaveLoader() const { return mWaveLoader; }

  static constexpr int kLoadWaitCap = 1800;

  Scene* mChild = nullptr;
  WaveLoader* mWaveLoader = nullptr;
  Scene** mParentSlot = nullptr;
  SeqMgr mSeqMgr;
};

class SceneMgr : public QKRHeapObject {
 public:
  SceneMgr() = default;
  virtual ~SceneMgr();
  virtual void exec();

  void deleteCurrentScene();
  // Deletes a scene (its child first): every sequence fades out over 10
  // frames, every effect stops, then the sound steps run a frame at a time
  // until no sequence plays, at most `kDeleteWaitCap` frames (a give-up is
  // reported); then the scene is detached and destroyed.
  void deleteScene(Scene* scene);
  // The deepest scene from the global scene down.
  void updateDeepest();

  Scene* getGlobalScene() const { return mGlobal; }
  // The global scene's child, or null.
  Scene* getCurrentScene() const { return mGlobal != nullptr ? mGlobal->getChild() : nullptr; }
  Scene* getDeepestScene() const { return mDeepest; }
  // The track searches of the sequences' commands, over the current scene,
  // then its child, then the global scene.
  SeqBase* findSeqBySoundTrack(const QASTrack* track) const;
  SeqBase* findSeqByRootTrack(const QASTrack* track) const;

  static constexpr int kDeleteWaitCap = 600;
  // One frame of waiting: the retrace wait unless a test replaces it.
  using FrameWait = void (*)();
  static void setFrameWait(FrameWait wait);
  static void waitFrame();
  // One frame of a deleted scene's fade: the frame wait unless the program
  // replaces it (a headless run steps its sound output instead); null
  // gives the frame wait back.
  static void setFadeFrameWait(FrameWait wait);

  Scene* mGlobal = nullptr;
  Scene* mDeepest = nullptr;
  std::uint8_t mAutoBgmParam = 0;
  std::uint32_t mReserved = 0;

  static SceneMgr* sInstance;
};

}  // namespace TSSystem
