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

  std::vector<std::uint32_t> mStarted;
};

class SceneMgr : public QKRHeapObject {
 public:
  SceneMgr();
  virtual ~SceneMgr();
  // The scene manager's resident data, loaded once at boot.
  virtual void loadResident() { ++mResidentLoads; }
  Scene* getGlobalScene() { return &mGlobalScene; }

  Scene mGlobalScene;
  int mResidentLoads = 0;
};

}  // namespace TSM
