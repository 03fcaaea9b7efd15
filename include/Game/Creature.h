// File: Game/Creature.h
//
// The base of every object that lives in the game world (captains, tuffs,
// enemies, items, pellets, nests): a world transform, a place in the cell
// pyramid, a collision tree, a mass that shares pushes and impulses
// (mobility: the heavier side moves more, mass 0 never moves), state flags,
// level-of-detail bytes, sticking and capture links, the generator that
// placed it, and the virtual hooks through which the world treats every
// kind alike (per-tick steps, placement, map, creature and platform
// contact, water, movies, shadows, carrying, interactions). Kinds override
// the hooks; the defaults do nothing or answer a fixed value. Creatures
// are pooled and reused through `init` and `kill`. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CellPyramid.h"
#include "Game/UpdateMgr.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class Stream;
namespace SysShape {
struct AnimInfo;
}

namespace Sys {
struct Triangle;
}
namespace SysShape {
class Model;
struct AnimInfo;
}

namespace Game {

class BaseFlockMgr;

// A weed patch's or a swarm's work record: the worker limit (-1 none), the
// workers, where the work is and how far it reaches.
struct WorkRecord {
  int mLimit = -1;
  int mWorkers = 0;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mRadius = 0.0f;
  bool hasRoom() const { return mLimit == -1 || mWorkers < mLimit; }
};

// A list of points around a creature: the count and the points.
struct AttackSpots {
  int mCount = 0;
  Vector3f* mPoints = nullptr;
};

// A hit-sound record: the damping percentage and the number of plays.
struct HitSoundRecord {
  int mDamping = 0;
  int mPlayCount = 0;
};
class CollTree;
class Creature;
class Generator;
class Interaction;
class MoviePlayer;
class PlatInstance;
class PositionHistory;
class WaterBox;
struct CollPart;
struct ShadowParam;

// How a creature kind turns screen size into a level of detail.
struct CreatureLODParms {
  float mNear = 0.07f;
  float mFar = 0.02f;
  // 1: the level-of-detail cylinder decides visibility.
  std::uint8_t mUseCylinder = 0;
};

struct CreatureInitArg {
  virtual ~CreatureInitArg() {}
  virtual const char* getName() { return "CreatureInitArg"; }
};

struct CreatureKillArg {
  explicit CreatureKillArg(std::int32_t flags = 0) : mFlags(flags) {}
  virtual ~CreatureKillArg() {}
  virtual const char* getName() { return "CreatureKillArg"; }
  // The kinds' own bits (bit 0: removed without a death or a count).
  std::int32_t mFlags;
};

// One resolved creature contact, as each side's collisionCallback sees it.
struct CollEvent {
  Creature* mCollidingCreature = nullptr;
  CollPart* mHitPart = nullptr;
  CollPart* mThisPart = nullptr;
};

// A platform contact: the instance, the contact's vector and the other
// party (the owner for the mover, the mover for the owner).
struct PlatEvent {
  PlatInstance* mInstance = nullptr;
  Vector3f mVector{0.0f, 0.0f, 0.0f};
  Creature* mCreature = nullptr;
};

struct LifeGaugeParam {
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mLifeRatio = 1.0f;
  float mSize = 10.0f;
  bool mIsVisible = true;
};

// checkFallOut's argument: kill 1 removes a creature that fell out.
struct CheckFallOutArg {
  std::uint8_t mKill = 0;
};

class Creature : public CellObject, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kCollisionActive = 1u << 0;
  static constexpr std::uint32_t kAlive = 1u << 1;
  static constexpr std::uint32_t kPushable = 1u << 2;
  static constexpr std::uint32_t kInMovie = 1u << 4;
  static constexpr std::uint32_t kMovieMotion = 1u << 5;
  static constexpr std::uint32_t kMovieExtra = 1u << 6;
  static constexpr std::uint32_t kDebugCollision = 1u << 31;
  // Pushes longer than this are cut to it.
  static constexpr float kMaxPush = 200.0f;
  // Below these heights a creature has fallen out of the world.
  static constexpr float kFallWarnHeight = -300.0f;
  static constexpr float kFallOutHeight = -500.0f;

  Creature();
  ~Creature() override;

  // The name of an object type id, null for ids the table does not hold.
  static const char* getTypeName(std::int16_t id);

  // Cell-object face.
  Vector3f getPosition() override = 0;
  // The pair test the collision pass runs against another creature.
  void checkCollision(CellObject* other) override;
  void getBoundingSphere(Sys::Sphere& sphere) override = 0;
  bool collisionUpdatable() override;
  bool isTuff() override { return mObjectTypeID == 0; }
  bool isNavi() override { return mObjectTypeID == 1; }
  const char* getTypeName() override { return getTypeName(mObjectTypeID); }
  std::uint16_t getObjType() override { return static_cast<std::uint16_t>(mObjectTypeID); }

  // Life cycle (Algorithms of the creature base).
  void init(CreatureInitArg* arg);
  void kill(CreatureKillArg* arg);
  // The generator that placed the creature forgets it and counts one more
  // loss (a kill does this; an enemy that stays standing broken, as a
  // vent does, asks for it itself).
  void releaseGenerator();
  void setPosition(const Vector3f& position, bool skipPostProc);
  void updateCell();
  // 0 in the world, 1 below -300, 2 below -500 (killed when asked).
  int checkFallOut(CheckFallOutArg& arg);
  // The water box to remember from the current one and the sphere.
  WaterBox* checkWater(WaterBox* current, Sys::Sphere& sphere);
  void movie_begin(bool actor);
  void movie_end(bool actor);
  // Cut-scene hooks: an animation by number, a studio animation (the
  // model data's animation info), its jump to the last frame, placement
  // at a position facing an angle (radians), facing an angle, and studio
  // commands of 100 and above. Each reaches the creature's own movie hook
  // (movieStartAnim, movieStartDemoAnim, movieSetLastFrame, moviePlace,
  // movieSetFaceDir, movieCommand) unless a kind answers it here.
  virtual void cutSceneStartAnim(int animation) { movieStartAnim(animation); }
  virtual void cutSceneStartStudioAnim(SysShape::AnimInfo* info) { movieStartDemoAnim(info); }
  virtual void cutSceneAnimToEnd() { movieSetLastFrame(); }
  virtual void cutScenePlace(const Vector3f& position, float angle) { moviePlace(position, angle); }
  virtual void cutSceneFace(float angle) { movieSetFaceDir(angle); }
  virtual void cutSceneCommand(int id, MoviePlayer* player) { movieCommand(id, player); }
  void setCutSceneAnimFlag(bool on) { setMovieMotion(on); }
  // Bit 0 of the flags stores the position.
  void save(Stream& stream, std::uint8_t flags);
  void load(Stream& stream, std::uint8_t flags);
  static float calcSphereDistance(Creature& a, Creature& b);
  void applyAirDrag(float dt, float horizontal, float vertical);
  void getYVector(Vector3f& out);
  int getCellWalkerCount();
  // The answer to one colliding pair of collision parts against the
  // current collision partner.
  void resolveCollision(CollPart* mine, CollPart* other, Vector3f& vector);

  virtual void postConstruct() {}
  virtual void onInit(CreatureInitArg* arg) {}
  virtual void onKill(CreatureKillArg* arg) {}
  virtual void onInitPost(CreatureInitArg* arg) {}
  virtual void doAnimation();
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo);
  virtual void doViewCalc();
  virtual void doSimulation(float frameTime) {}
  virtual void doDirectDraw(Graphics& graphics) {}
  virtual float getBodyRadius();
  virtual float getCellRadius();
  virtual void initPosition(const Vector3f& position);
  virtual void onInitPosition(const Vector3f& position) {}
  virtual float getFaceDir() = 0;
  virtual void setVelocity(const Vector3f& velocity) = 0;
  virtual Vector3f getVelocity() = 0;
  virtual void onSetPosition(const Vector3f& position) = 0;
  virtual void onSetPositionPost(const Vector3f& position) {}
  virtual void updateTrMatrix() = 0;
  virtual bool isTeki() { return mObjectTypeID == 2; }
  virtual bool isPellet() { return mObjectTypeID == 1025; }
  // Whether tuffs may stick to and attack the creature.
  virtual bool isTuffletTarget() { return true; }
  virtual void inWaterCallback(WaterBox* water) {}
  virtual void outWaterCallback() {}
  virtual bool inWater() { return false; }
  virtual BaseFlockMgr* getFlockMgr() { return nullptr; }
  // Gates and bridges: how loud their hit sounds are (a damping
  // percentage) and how often one played; null for the rest.
  virtual HitSoundRecord* getHitSoundRecord() { return nullptr; }
  // The direction an item's vector field gives at the sphere; false where
  // it gives none.
  virtual bool getVectorField(const Sys::Sphere& /*sphere*/, Vector3f& /*direction*/) { return false; }
  // The work queries of the items the tuffs work on (the defaults answer
  // for creatures that are no such item): the distance from the item to a
  // sphere (by default between the bounding spheres' surfaces); the weed or
  // swarm work record (false without one); whether a bridge can be worked
  // from a position; whether a treasure is dug out far enough; whether a
  // plant still accepts work.
  virtual float getWorkDistance(const Sys::Sphere& sphere);
  virtual bool getWorkRecord(WorkRecord& /*record*/) { return false; }
  virtual bool canWorkFrom(const Vector3f& /*position*/) { return true; }
  virtual bool isDugOut() { return true; }
  virtual bool acceptsWork() { return true; }
  // The enemy type id of an enemy, -1 for other creatures.
  virtual int getEnemyTypeID() { return -1; }
  virtual void onStartCapture() {}
  virtual void onUpdateCapture(Matrix34& local) {}
  virtual void onEndCapture() {}
  virtual bool isCollisionActive() { return (mFlags & kCollisionActive) != 0; }
  virtual void setCollisionActive(bool on) { setFlag(kCollisionActive, on); }
  virtual bool isAlive() { return (mFlags & kAlive) != 0; }
  virtual void setAlive(bool on) { setFlag(kAlive, on); }
  virtual bool isPushable() { return (mFlags & kPushable) != 0; }
  virtual void setPushable(bool on) { setFlag(kPushable, on); }
  virtual bool isInMovie() { return (mFlags & kInMovie) != 0; }
  virtual bool isMovieExtra() { return (mFlags & kMovieExtra) != 0; }
  virtual bool isMovieMotion() { return (mFlags & kMovieMotion) != 0; }
  virtual void setMovieMotion(bool on) { setFlag(kMovieMotion, on); }
  virtual bool queryReserved() { return false; }
  virtual bool isUntouchable() { return false; }
  virtual bool isUnderground() { return false; }
  virtual bool isLiving() { return true; }
  virtual bool isDebugCollision() { return (mFlags & kDebugCollision) != 0; }
  virtual void setDebugCollision(bool on) { setFlag(kDebugCollision, on); }
  virtual void doSave(Stream& stream) {}
  virtual void doLoad(Stream& stream) {}
  virtual void bounceCallback(Sys::Triangle* triangle) {}
  virtual void collisionCallback(CollEvent& event) {}
  virtual void platCallback(PlatEvent& event) {}
  virtual void* getSoundHolder() { return nullptr; }
  virtual void* getSoundObject() { return nullptr; }
  virtual std::uint8_t* getLOD() { return &mLod; }
  virtual Vector3f* getSoundPosition() { return nullptr; }
  virtual bool isSoundCulled() { return (mLod & 0x0C) == 0; }
  virtual float getSoundAnimFrame() { return 0.0f; }
  virtual float getSoundAnimRate() { return 0.0f; }
  virtual void onMovieBegin(bool actor) {}
  virtual void onMovieEnd(bool actor) {}
  virtual void movieStartAnim(int animation) {}
  virtual void movieStartDemoAnim(SysShape::AnimInfo* info) {}
  virtual void movieSetLastFrame() {}
  virtual void moviePlace(const Vector3f& position, float faceDir) {}
  virtual void movieSetFaceDir(float faceDir) {}
  virtual bool movieGotoPos(const Vector3f& position) { return true; }
  virtual void movieCommand(int command, MoviePlayer* player) {}
  virtual void getShadowParam(ShadowParam& param);
  virtual bool needShadow() { return (mLod & 0x04) != 0; }
  virtual void getLifeGaugeParam(LifeGaugeParam& param);
  virtual void getLODSphere(Sys::Sphere& sphere) { getBoundingSphere(sphere); }
  virtual void getLODCylinder(Sys::Cylinder& cylinder) {}
  virtual void onCarryStart() {}
  virtual void onCarryEnd(bool arrived) {}
  virtual std::uint64_t* getInitClearWord() { return nullptr; }
  // The points around it from which plant creatures attack or follow it
  // (null for none).
  virtual AttackSpots* getAttackSpots() { return nullptr; }
  // The trail of its recent positions that creatures following it walk
  // (null for none).
  virtual PositionHistory* getPositionHistory() { return nullptr; }
  // Sticking (CreatureStick.cpp): the holder hears of its stickers, the
  // sticker of its holder.
  virtual void onStickStart(Creature* other) {}
  virtual void onStickEnd(Creature* other) {}
  virtual void onStickStartSelf(Creature* other) {}
  virtual void onStickEndSelf(Creature* other) {}
  virtual bool isSlotFree(int slot) { return false; }
  virtual std::int16_t getFreeStickSlot() { return -1; }
  virtual std::int16_t getNearestFreeStickSlot(Vector3f& position) { return -1; }
  virtual std::int16_t getRandomFreeStickSlot() { return -1; }
  virtual void onSlotStickStart(Creature* sticker, int slot) {}
  virtual void onSlotStickEnd(Creature* sticker, int slot) {}
  virtual void calcStickSlotGlobal(int slot, Vector3f& position) { position = getPosition(); }
  // The body's velocity at a point.
  virtual void getVelocityAt(Vector3f& point, Vector3f& out) = 0;
  virtual float getAngularEffect(Vector3f& point, Vector3f& normal) { return 0.0f; }
  // Velocity + mass x impulse (mass is mobility here).
  virtual void applyImpulse(Vector3f& point, Vector3f& impulse);
  virtual bool ignoresCollisionWith(Creature* other) { return false; }
  virtual Vector3f getIntakePos() { return getPosition(); }
  virtual Vector3f getDeliveryPos() { return getPosition(); }
  virtual bool isIntakeReady() { return true; }
  virtual bool isIntakeWaiting() { return false; }
  virtual bool stimulate(Interaction& interaction) { return false; }
  virtual const char* getCreatureName() { return "Creature"; }
  virtual std::int32_t getCreatureID() { return -1; }
  // Whether a tuff belongs to a player (the fall-loss statistics count
  // only those).
  virtual bool isPlayerOwned() { return false; }
  // The scale a creature held in a mouth with a scaled part gets.
  virtual float getMouthStickScale() { return 1.0f; }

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
  // Every sticker's endStick, at most kMaxStickerEnds times ("T2Assert"
  // when a sticker stays in the list).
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

  // The partner of the checkCollision in progress and its debug switch
  // (null and false outside one); tests put them back.
  static Creature* sCollisionPartner;
  static bool sDebugCollision;
  static void resetCollisionGlobals() {
    sCollisionPartner = nullptr;
    sDebugCollision = false;
  }

  Matrix34* mCaptureMatrix = nullptr;
  std::uint32_t mFlags = 0;
  void* mParms = nullptr;
  Generator* mGenerator = nullptr;
  Sys::Triangle* mBounceTriangle = nullptr;
  Vector3f mBounceNormal{0.0f, 1.0f, 0.0f};
  // Level of detail: bits 0-1 the level, 4 visible, 8 walkers in the
  // cells, 0x10 << i visible in viewport i.
  std::uint8_t mLod = 0x10;
  // The same, with visibility through the viewports' own layout sides
  // (never widened by the window): what the simulation reads, so a wide
  // window only draws more.
  std::uint8_t mLayoutLod = 0x10;
  std::uint8_t mNearestCamera = 0;
  int mCellLayer = 0;
  CellRect mCellRect;
  Creature* mStickerHead = nullptr;
  Creature* mStickTarget = nullptr;
  CollPart* mStickPart = nullptr;
  Creature* mNextStick = nullptr;
  Creature* mPrevStick = nullptr;
  Vector3f mStickOffset{0.0f, 0.0f, 0.0f};
  std::uint16_t mStickSlot = 0xFFFF;
  float mMass = 100.0f;
  Vector3f mCollisionPush{0.0f, 0.0f, 0.0f};
  std::int16_t mObjectTypeID = -2;
  UpdateContext mUpdateContext;
  Matrix34 mBaseTrMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Vector3f mScale{1.0f, 1.0f, 1.0f};
  SysShape::Model* mModel = nullptr;

 private:
  void setFlag(std::uint32_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
};

}  // namespace Game
