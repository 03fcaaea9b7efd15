// File: TSSystem/SceneMgr.h
//
// The sound scenes: the global scene that lives for the whole run (the
// jingles and the boot sounds play on it) and the scene of the running
// section. A scene loads its sequences and is then "loaded"; sounds are
// started on it by id. Owned by the sound system. Game thread, and the
// disc thread during the resident loads.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarto/QKernel/QKRHeap.h"

namespace TSM {

class Scene : public QKRHeapObject {
 public:
  Scene() = default;
  virtual ~Scene();
  // Whether the scene's sequences are in memory.
  virtual bool isLoaded() const { return true; }
  // Starts a sound of the scene by id.
  virtual void startSound(std::uint32_t id) { mStarted.push_back(id); }
  // The scene's child scenes by index: started, or stopped over frames.
  virtual void startChild(int index) { mChildEvents.push_back(index); }
  virtual void stopChild(int index, int frames) { mChildEvents.push_back(-1000 * (frames + 1) - index); }
  virtual void load() { ++mLoads; }
  virtual void start() { ++mStarts; }
  // Ducks the scene's sequences while a full-screen screen is shown, and
  // undoes it.
  virtual void pause(int /*mode*/, int /*frames*/) {
    mPaused = true;
    ++mPauses;
  }
  virtual void unpause() {
    mPaused = false;
    ++mUnpauses;
  }
  // Stops every sequence over the frames.
  virtual void stopAllSeq(int /*frames*/) { ++mStopAlls; }
  // Puts every sequence of the scene back to its start.
  virtual void resetSeqs() { ++mSeqResets; }
  // The noon change of the ambience sounds.
  virtual void swapAmbienceIds() { ++mAmbienceSwaps; }

  std::vector<std::uint32_t> mStarted;
  // Child starts as their index, stops as -1000 x (frames + 1) - index.
  std::vector<int> mChildEvents;
  int mLoads = 0;
  int mStarts = 0;
  int mKind = 0;
  bool mPaused = false;
  int mPauses = 0;
  int mUnpauses = 0;
  int mStopAlls = 0;
  int mSeqResets = 0;
  int mAmbienceSwaps = 0;
  // The scene's first sequence (the system sounds of the global scene) muted.
  bool mMuted = false;
};

class SceneMgr : public QKRHeapObject {
 public:
  SceneMgr();
  virtual ~SceneMgr();
  // The scene manager's resident data, loaded once at boot.
  virtual void loadResident() { ++mResidentLoads; }
  Scene* getGlobalScene() { return &mGlobalScene; }
  // The running section's scene: started by kind, ended with the section.
  virtual Scene* startScene(int kind);
  Scene* getCurrentScene() { return mHasScene ? &mSectionScene : nullptr; }
  virtual void endScene() { mHasScene = false; ++mSceneEnds; }

  Scene mGlobalScene;
  Scene mSectionScene;
  bool mHasScene = false;
  int mResidentLoads = 0;
  int mSceneEnds = 0;
};

// The sound objects of a section; one at a time, made by the title.
class ObjMgr : public QKRDisposer {
 public:
  ObjMgr() { sInstance = this; }
  ~ObjMgr() override;
  static ObjMgr* sInstance;
};

}  // namespace TSM
