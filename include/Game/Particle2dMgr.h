// File: Game/Particle2dMgr.h
//
// The 2D particle manager of the screens: its own solid heap, the common
// 2D particle file in slot 0 of an emitter manager with 8 groups and 2
// slots (slot 1: the current screen's own file), and a screen's own
// emitter manager swapped in while it shows (the world map). Emitters sit
// at z = 0; there is no culling and no light tint. The update runs inside
// the presentation random bracket, so 2D effects never draw from the
// simulation's random stream. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class QKRSolidHeap;
class QPAEmitter;
class QPAEmitterManager;
class QPAResourceManager;

class TParticle2dMgr : public CNode, public QKRDisposer {
 public:
  static constexpr std::uint8_t kGroupCount = 8;
  static constexpr std::uint8_t kSlotCount = 2;
  static constexpr std::uint8_t kSceneSlot = 1;

  TParticle2dMgr();
  ~TParticle2dMgr() override;

  static void createInstance();
  static void deleteInstance();
  // The singleton's heap of `size` bytes in the current heap (made once;
  // the instance is made first when there is none).
  static void createHeap(std::uint32_t size);
  // Loads the common file and builds the emitter manager in the heap.
  static TParticle2dMgr* createMgr(const char* path, std::int32_t particles, std::int32_t emitters);

  QPAEmitter* create(std::uint16_t id, float x, float y, std::uint8_t group, std::uint8_t slot);
  static void forceKill(QPAEmitter* emitter);
  static void fadeEmitter(QPAEmitter* emitter);
  void killAll();
  // Deletes the 2D emitters of one group (a test seam for the screens).
  virtual void killGroup(std::uint8_t group);
  void setSceneResource(QPAResourceManager* manager);
  void clearSceneResource();
  void setSceneEmitterMgr(QPAEmitterManager* emitters, QPAResourceManager* resources);
  void restoreEmitterMgr();

  virtual void update();
  virtual void draw(int group);

  QPAEmitterManager* mEmitterManager = nullptr;
  QPAResourceManager* mResourceManager = nullptr;
  QKRSolidHeap* mHeap = nullptr;
  QPAEmitterManager* mSavedEmitterManager = nullptr;

  static TParticle2dMgr* sInstance;
};
