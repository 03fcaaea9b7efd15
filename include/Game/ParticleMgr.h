// File: Game/ParticleMgr.h
//
// The game's 3D particle manager: the effect heap, the game particle file
// in slot 0 of the kit's emitter manager (9 groups, 8 slots; a cut scene's
// own file in slot 7), the model effects and their per-frame hooks, and
// the plant creatures' shared-emitter manager. A resource's user word
// steers its emitters:
//   0x01 group 1 (else group 2), 0x02 tinted by the light colour,
//   0x04 single-view: group 0, never made while more than one viewport
//   is visible; 0x10 / 0x20 / both: cull radius 10 / 30 / 100 (neither:
//   never culled).
// Draw groups go in the order 0, 3, 4, 5, 1, 6, 7, 8, 2. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/ModelEffect.h"

class Graphics;
class QKRSolidHeap;
class QPAEmitter;
class QPAEmitterCallBack;
class QPAEmitterManager;
class QPAResourceManager;
class Viewport;
namespace Game {
class GameLightMgr;
}

class ParticleMgr : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kEffectHeapSize = 0x180000;
  static constexpr std::uint8_t kGroupCount = 9;
  static constexpr std::uint8_t kSlotCount = 8;
  static constexpr std::uint8_t kMovieSlot = 7;
  static constexpr int kMaxViewports = 3;
  // The order a viewport's particle pass draws the groups in.
  static constexpr std::uint8_t kDrawOrder[kGroupCount] = {0, 3, 4, 5, 1, 6, 7, 8, 2};

  static constexpr std::uint32_t kUserGroup1 = 0x01;
  static constexpr std::uint32_t kUserTint = 0x02;
  static constexpr std::uint32_t kUserSingleView = 0x04;
  static constexpr std::uint32_t kUserCull10 = 0x10;
  static constexpr std::uint32_t kUserCull30 = 0x20;

  ParticleMgr();
  ~ParticleMgr() override;

  static void createInstance();
  static void deleteInstance();

  void createHeap(std::uint32_t size);
  void deleteHeap();
  void createMgr(const char* path, std::int32_t particles, std::int32_t emitters);
  void beginUseHeap();
  void endUseHeap();
  void createTuffEffectMgr();
  void deleteTuffEffectMgr();
  void startTuffEffects();
  void clearScene();

  // An emitter of the game file's resource (null when none can be made);
  // the group comes from the resource's user word.
  QPAEmitter* create(std::uint16_t id, const Vector3f& position, std::uint8_t slot = 0);
  // In the given group, never refused for split screen (cut scenes).
  QPAEmitter* createInGroup(std::uint16_t id, const Vector3f& position, std::uint8_t group, std::uint8_t slot,
                            QPAEmitterCallBack* callback = nullptr);
  static void forceKill(QPAEmitter* emitter);
  // Stops emitting; the emitter ends after its next frame and goes with
  // its last particle.
  static void fadeEmitter(QPAEmitter* emitter);
  void killAll();

  virtual void update();
  virtual void doAnimation();
  virtual void doEntry();
  virtual void doSetView(int viewport);
  virtual void doViewCalc();
  virtual void draw(Viewport* viewport, std::uint8_t group);

  void setViewports(Graphics& graphics);
  void setDummyTexture(const void* image);
  void setDemoResource(QPAResourceManager* manager);
  void clearDemoResource();

  std::uint32_t getUserFlags(std::uint16_t id) const;
  void setGlobalColor(QPAEmitter* emitter);
  static float cullRadius(std::uint32_t flags);  // 0: never culled
  bool cullSphere(const Vector3f& centre, float radius);
  bool cullPoint(const Vector3f& point, std::uint16_t id);
  bool cullEmitter(QPAEmitter* emitter);

  ModelEffectData* findModelEffectData(std::uint64_t id);
  ModelEffect* createModelEffect(ModelEffectCreateArg& arg);

  // The emitters made since the last call (`create` and `createInGroup`,
  // those that could be made): each one's resource id and position in
  // order, the first kMadeKept of them, into `out`; their number in all is
  // returned and the record starts anew.
  struct MadeEmitter {
    std::uint16_t mId = 0;
    Vector3f mPosition;
  };
  static constexpr int kMadeKept = 16;
  int takeMadeEmitters(MadeEmitter (&out)[kMadeKept]);

  Game::GameLightMgr* mLightMgr = nullptr;
  NodeObjectMgr<ModelEffect> mModelEffects;
  ModelEffectDataRoot mModelEffectData;
  Viewport* mViewports[kMaxViewports] = {};
  int mViewportCount = 0;
  int mVisibleViewportCount = 0;
  QPAEmitterManager* mEmitterManager = nullptr;
  QPAResourceManager* mResourceManager = nullptr;
  QKRSolidHeap* mEffectHeap = nullptr;
  QKRHeap* mPreviousHeap = nullptr;
  MadeEmitter mMade[kMadeKept];
  int mMadeCount = 0;

  static ParticleMgr* sInstance;

 private:
  void noteMade(const QPAEmitter* emitter, std::uint16_t id, const Vector3f& position);
};
