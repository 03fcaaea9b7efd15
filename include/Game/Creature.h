// File: Game/Creature.h
//
// The base of every object that lives in the game world (captains, tuffs,
// enemies, items, pellets, nests): a world transform, a place in the cell
// pyramid, a mass, state flags, the generator that placed it, and the
// virtual hooks through which the world treats every kind alike (per-frame
// steps, placement, map contact, movies). Kinds override the hooks; the
// defaults do nothing or answer a fixed value. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CellPyramid.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class Stream;

namespace Sys {
struct Triangle;
}
namespace SysShape {
class Model;
}

namespace Game {

class Generator;
struct CollPart;
struct ShadowParam;

// How a creature kind turns screen size into a level of detail.
struct CreatureLODParms {
  float mNear = 0.07f;
  float mFar = 0.02f;
  // 1: the bounding cylinder decides visibility (the sphere is used while
  // creatures give no cylinder).
  std::uint8_t mUseCylinder = 0;
};

struct CreatureInitArg {
  virtual ~CreatureInitArg() {}
  virtual const char* getName() { return "CreatureInitArg"; }
};

struct CreatureKillArg {
  virtual ~CreatureKillArg() {}
  virtual const char* getName() { return "CreatureKillArg"; }
};

class Creature : public CellObject, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kCollisionActive = 1u << 0;
  static constexpr std::uint32_t kAlive = 1u << 1;
  static constexpr std::uint32_t kPushable = 1u << 2;
  static constexpr std::uint32_t kInMovie = 1u << 4;
  static constexpr std::uint32_t kMovieMotion = 1u << 5;
  static constexpr std::uint32_t kMovieExtra = 1u << 6;

  Creature();
  ~Creature() override;

  // Cell-object face.
  Vector3f getPosition() override = 0;
  void getBoundingSphere(Sys::Sphere& sphere) override;
  bool collisionUpdatable() override { return true; }
  const char* getTypeName() override { return "creature"; }
  std::uint16_t getObjType() override { return static_cast<std::uint16_t>(mObjectTypeID); }

  // Readies the creature for play: flags alive, pushable and collision on,
  // ground normal up, then the kind's onInit.
  virtual void init(CreatureInitArg* arg);
  virtual void onInit(CreatureInitArg* arg) {}
  // Takes the creature out of play (and out of its cells), then onKill.
  virtual void kill(CreatureKillArg* arg);
  virtual void onKill(CreatureKillArg* arg) {}
  // Places the creature; without skipPostProc the kind's onSetPosition
  // follows.
  virtual void setPosition(const Vector3f& position, bool skipPostProc);
  virtual void onSetPosition(const Vector3f& position) {}
  virtual void getVelocity(Vector3f& out) { out = Vector3f(0.0f, 0.0f, 0.0f); }
  virtual void setVelocity(const Vector3f& velocity) {}
  virtual float getFaceDir() { return 0.0f; }
  virtual bool isNavi() override { return false; }
  virtual bool isTuff() override { return false; }
  virtual bool isTeki() { return false; }
  virtual const char* getCreatureName() { return "Creature"; }
  virtual std::int32_t getCreatureID() { return -1; }

  // Per-frame steps (the managers call them).
  virtual void doAnimation() {}
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo) {}
  virtual void doViewCalc() {}
  virtual void doSimulation(float frameTime) {}
  virtual void doDirectDraw(Graphics& graphics) {}

  // Map contact: the move record of this frame, the ground it bounced on.
  virtual void getMoveInfo(MoveInfo& info) {}
  virtual void bounceCallback(Sys::Triangle* triangle) {}
  virtual void collisionCallback(Vector3f& point, Vector3f& normal) {}
  virtual void inWaterCallback(void* water) {}
  virtual void outWaterCallback() {}

  // Cut scenes.
  virtual void movie_begin(bool actor) { mFlags |= actor ? kInMovie : (kInMovie | kMovieExtra); }
  virtual void movie_end(bool) { mFlags &= ~(kInMovie | kMovieExtra); }
  virtual void cutScenePlace(const Vector3f& position, float angle) {}

  // Shadows: whether the creature casts one now, and where.
  virtual bool needShadow() { return false; }
  virtual void getShadowParam(ShadowParam& param) {}

  // Saving with the generators: the position first when asked, then the
  // kind's own state.
  void save(Stream& stream, bool withPosition);
  void load(Stream& stream, bool withPosition);
  virtual void doSave(Stream& stream) {}
  virtual void doLoad(Stream& stream) {}

  // The level of detail and the nearest camera from every viewport of the
  // current graphics context (CreatureLOD.cpp).
  void updateLOD(CreatureLODParms& parms);

  // Sticking to a holder's collision part or numbered slot
  // (CreatureStick.cpp). The holder keeps its stickers newest first.
  void clearStick();
  // False when stuck to a mouth, or stuck and the new part is no mouth.
  bool startStick(Creature* holder, CollPart* part);
  // The part must be a mouth ("T2Assert").
  bool startStickMouth(Creature* holder, CollPart* part);
  // False when stuck or the holder refuses the slot.
  bool startStickSlot(Creature* holder, int slot);
  void endStick();
  void releaseAllStickers();
  bool isStickTo() const { return mStickTarget != nullptr; }
  bool isStickToMouth() const;
  // Places a stuck creature by its holder ("T2Assert" when not stuck).
  void updateStick();
  // Following a matrix the creature does not own.
  void startCapture(Matrix34* matrix);
  void updateCapture(Matrix34& local);
  void endCapture();
  void clearCapture() { mCaptureMatrix = nullptr; }
  // What sticking and capture call back.
  virtual void onStickStart(Creature* holder) {}
  virtual void onStickEnd(Creature* holder) {}
  virtual void onStickStartSelf(Creature* sticker) {}
  virtual void onStickEndSelf(Creature* sticker) {}
  virtual bool isSlotFree(int slot) { return false; }
  virtual void onSlotStickStart(Creature* sticker, int slot) {}
  virtual void onSlotStickEnd(Creature* sticker, int slot) {}
  virtual void calcStickSlotGlobal(int slot, Vector3f& position) { position = getPosition(); }
  // The scale a creature held in a mouth with a scaled part gets.
  virtual float getMouthStickScale() { return 1.0f; }
  virtual void onStartCapture() {}
  virtual void onUpdateCapture(Matrix34& local) {}
  virtual void onEndCapture() {}

  // Enters the creature in the main pyramid under its bounding sphere.
  void updateCell();
  bool isAlive() const { return (mFlags & kAlive) != 0; }
  bool isCollisionActive() const { return (mFlags & kCollisionActive) != 0; }
  void setCollisionActive(bool on) { mFlags = on ? (mFlags | kCollisionActive) : (mFlags & ~kCollisionActive); }

  std::uint32_t mFlags = 0;
  Generator* mGenerator = nullptr;
  Sys::Triangle* mBounceTriangle = nullptr;
  Vector3f mBounceNormal{0.0f, 1.0f, 0.0f};
  int mCellLayer = 0;
  CellRect mCellRect;
  float mMass = 100.0f;
  Vector3f mCollisionPush{0.0f, 0.0f, 0.0f};
  std::int16_t mObjectTypeID = -2;
  Matrix34 mBaseTrMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Vector3f mScale{1.0f, 1.0f, 1.0f};
  SysShape::Model* mModel = nullptr;
  Creature* mStickTarget = nullptr;
  CollPart* mStickPart = nullptr;
  Creature* mNextStick = nullptr;
  Creature* mPrevStick = nullptr;
  Creature* mStickerHead = nullptr;
  std::uint16_t mStickSlot = 0xFFFF;
  Vector3f mStickOffset{0.0f, 0.0f, 0.0f};
  Matrix34* mCaptureMatrix = nullptr;
  // Level of detail: bits 0-1 the level, 4 visible, 8 cell flagged,
  // 0x10 << i visible in viewport i.
  std::uint8_t mLod = 0x10;
  std::uint8_t mNearestCamera = 0;
};

}  // namespace Game
