// File: Game/BaseItem.h
//
// The field items the cave rooms place, as their managers give them: a
// placed creature with a position and a facing angle, and the set-up each
// kind takes (the gate's angle and two life values, the hole's and the
// geyser's challenge values, the sinking wall's shape and settings, the
// onyon's kind and colour). Each kind's manager births items on demand and
// keeps them in its list; a manager may answer null when it has none to
// give. The items' behaviour comes with the item kinds. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Creature.h"
#include "Game/StateMachine.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Parameters.h"

namespace Game {

class BaseItemMgr;
class InteractAbsorb;
class InteractAttack;
class InteractBreakBridge;
class InteractEat;
class InteractFarmHaero;
class InteractFarmKarero;
class InteractFlockAttack;
class InteractGotKey;
struct InteractFue;

// The item base: a creature of an item manager, with an optional model
// and animator, a sound object (made by `postConstruct` while the
// section's sound-object list exists), a velocity and a bounding sphere.
// Its whole frame runs in `doAnimation`: the animator, the matrix, the
// model, then `updateItem` (`doAI`, the bounding sphere, the sound, and
// while alive the cell and the level of detail). Fatal inconsistencies go
// through the panic path with kFile.
class BaseItem : public Creature, public SysShape::MotionListener {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemMgr";
  // What `getWorkDistance` answers where there is nothing to work on.
  static constexpr float kNoWorkDistance = 128000.0f;
  static constexpr int kMaxCellLayer = 10;
  // Off: invisible items are entered with hidden materials in every mode.
  static bool sEntryCulling;

  Vector3f getPosition() override { return mPosition; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = mBoundingRadius;
  }
  void postConstruct() override;
  void doAnimation() override;
  void doEntry() override;
  void onSetPosition(const Vector3f& position) override {
    mPosition = position;
    onItemSetPosition();
  }
  void updateTrMatrix() override { makeTrMatrix(); }
  void setVelocity(const Vector3f& velocity) override { mVelocity = velocity; }
  Vector3f getVelocity() override { return mVelocity; }
  // Items push nothing.
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = Vector3f(0.0f, 0.0f, 0.0f); }
  bool stimulate(Interaction& interaction) override;
  float getFaceDir() override { return mFaceDir; }
  void setFaceDir(float angle) { mFaceDir = angle; }
  void onInit(CreatureInitArg* arg) override { mInitialised = 1; }
  bool getVectorField(const Sys::Sphere&, Vector3f&) override { return true; }
  void* getSoundObject() override { return mSoundObj; }
  Vector3f* getSoundPosition() override { return &mPosition; }
  const char* getCreatureName() override { return "item"; }
  std::int32_t getCreatureID() override { return -1; }
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  // Once per item after the whole floor is built.
  virtual void resolveDependency() {}
  // The item's answers to the interactions that reach it, one for each
  // interaction that has an item side; every one refused by default.
  virtual bool interactAttack(InteractAttack&) { return false; }
  virtual bool interactBreakBridge(InteractBreakBridge&) { return false; }
  // An enemy eating (the fruit plants).
  virtual bool interactEat(InteractEat&) { return false; }
  // A hit on one member of a flock (weeds, pebbles, insect swarms).
  virtual bool interactFlockAttack(InteractFlockAttack&) { return false; }
  // A drinker's drink (refused by every kind but the honey drop).
  virtual bool interactAbsorb(InteractAbsorb&) { return false; }
  // A captain's whistle (refused by every kind but the buried sprout).
  virtual bool interactFue(InteractFue&) { return false; }
  // The farm's withering and reviving (the plants).
  virtual bool interactFarmKarero(InteractFarmKarero&) { return false; }
  virtual bool interactFarmHaero(InteractFarmHaero&) { return false; }
  virtual bool interactGotKey(InteractGotKey&) { return false; }
  // Sound id on the item's sound object; "(%s) no mSoundCreature\n" without
  // one. The last id started and the count of starts are kept for traces.
  virtual void startSound(std::uint32_t id);
  // The transform from the position and the facing angle.
  virtual void makeTrMatrix() { mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mFaceDir, 0.0f)); }
  virtual void doAI() {}
  // Moves by the velocity for dt against the map, then the platforms, and
  // answers the new height. A floor met calls `bounceCallback` unless the
  // last call stored one (so an item at rest bounces every second call).
  virtual float moveWithCollision(float dt);
  virtual void onEntryModel() {}
  using Creature::updateLOD;
  virtual void updateLOD();
  virtual void adjustLODParms(CreatureLODParms&) {}
  virtual float getMapCollisionRadius() { return mBoundingRadius; }
  // How far a worker's sphere is from work on the item (kNoWorkDistance:
  // none).
  virtual float getWorkDistance(const Sys::Sphere&) { return kNoWorkDistance; }
  virtual void onAnimStep() {}
  virtual void updateBoundSphere() {}
  virtual void updateItem();
  virtual void entryModel();
  virtual void onItemSetPosition() {}
  // An animation of the animator's manager (none: nothing), or an external
  // one; both at 30 frames a second.
  void startMotion(int id);
  void startMotionInfo(SysShape::AnimInfo* info);
  void finishMotion() { mAnimator.setLastFrame(); }

  void* mSoundObj = nullptr;
  std::uint32_t mLastSoundId = 0;
  int mSoundStarts = 0;
  BaseItemMgr* mMgr = nullptr;
  // The floor the last `moveWithCollision` stored.
  Sys::Triangle* mFloorTriangle = nullptr;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  SysShape::Animator mAnimator;
  float mAnimSpeed = 0.0f;
  float mFaceDir = 0.0f;
  float mBoundingRadius = 1.0f;
  std::uint8_t mInitialised = 0;
};

// The plant creatures' pick by weights: one draw r, and the value of the
// first pair whose running weight sum exceeds r / 32768 (else the last).
struct WeightedValue {
  int mValue;
  float mWeight;
};
int pickByWeight(const WeightedValue* pairs, int count);

// An item state of owner T: the base state with the item callbacks.
template <typename T>
class ItemState : public FSMState<T> {
 public:
  ItemState(int id, const char* name) : FSMState<T>(id, name) {}
  virtual void onDamage(T*, float) {}
  virtual void onKeyEvent(T*, const SysShape::KeyEvent&) {}
  virtual void onBounce(T*, Sys::Triangle*) {}
  virtual void onPlatCollision(T*, PlatEvent&) {}
  virtual void onCollision(T*, CollEvent&) {}
};

// An item kind's machine: a transit to an id never registered stops the
// game in the item manager's source.
template <typename T>
class ItemFSM : public StateMachine<T> {
 public:
  void transit(T* owner, int id, StateArg* arg) override {
    if (this->getStateIndex(id) < 0) {
      Sys::panic(BaseItem::kFile, __LINE__, "T2Assert");
      return;
    }
    StateMachine<T>::transit(owner, id, arg);
  }
};

// An item whose behaviour is a machine of its own kind: the machine is
// made at construction and its states registered on first use (once the
// item is whole: `postConstruct`, or the kind's `onInit` through
// `machine()`); `doAI` runs it and the callbacks go to the current state.
template <typename Item, typename FSM, typename State>
class FSMItem : public BaseItem {
 public:
  FSMItem() { mFsm = new FSM(); }
  ~FSMItem() override { delete mFsm; }
  FSM* machine() {
    if (mFsm != nullptr && mFsmReady == 0) {
      mFsmReady = 1;
      mFsm->init(static_cast<Item*>(this));
    }
    return mFsm;
  }
  void postConstruct() override {
    BaseItem::postConstruct();
    machine();
  }
  void doAI() override {
    if (machine() != nullptr) mFsm->exec(static_cast<Item*>(this));
  }
  void bounceCallback(Sys::Triangle* triangle) override {
    if (mCurrentState != nullptr) mCurrentState->onBounce(static_cast<Item*>(this), triangle);
  }
  void platCallback(PlatEvent& event) override {
    if (mCurrentState != nullptr) mCurrentState->onPlatCollision(static_cast<Item*>(this), event);
  }
  void collisionCallback(CollEvent& event) override {
    if (mCurrentState != nullptr) mCurrentState->onCollision(static_cast<Item*>(this), event);
  }
  void onKeyEvent(const SysShape::KeyEvent& event) override {
    if (mCurrentState != nullptr) mCurrentState->onKeyEvent(static_cast<Item*>(this), event);
  }
  FSMState<Item>* getCurrState() { return mCurrentState; }
  void setCurrState(FSMState<Item>* state) { mCurrentState = static_cast<State*>(state); }
  int getStateID() const { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

  FSM* mFsm = nullptr;
  std::uint8_t mFsmReady = 0;
  State* mCurrentState = nullptr;
};

class CFSMItem;

// A state of an item whose machine a factory makes (`CFSMItem`): the item
// callbacks over the item base; kinds cast the owner to their own class.
class CItemState : public ItemState<CFSMItem> {
 public:
  CItemState(int id, const char* name) : ItemState<CFSMItem>(id, name) {}
};

// An item whose machine is made by the kind's `createFSM` in
// `postConstruct` (then its states registered), before the sound object.
// `doAI` runs the machine; the callbacks and key events go to the current
// state. Without a machine (a kind answering null) the item has no
// behaviour and `getStateID` answers -1.
class CFSMItem : public BaseItem {
 public:
  ~CFSMItem() override;
  void postConstruct() override;
  void doAI() override {
    if (mFsm != nullptr) mFsm->exec(this);
  }
  void bounceCallback(Sys::Triangle* triangle) override {
    if (mCurrentState != nullptr) mCurrentState->onBounce(this, triangle);
  }
  void platCallback(PlatEvent& event) override {
    if (mCurrentState != nullptr) mCurrentState->onPlatCollision(this, event);
  }
  void collisionCallback(CollEvent& event) override {
    if (mCurrentState != nullptr) mCurrentState->onCollision(this, event);
  }
  void onKeyEvent(const SysShape::KeyEvent& event) override {
    if (mCurrentState != nullptr) mCurrentState->onKeyEvent(this, event);
  }
  // The kind's machine, its states not yet registered.
  virtual StateMachine<CFSMItem>* createFSM() = 0;
  // The machine, made and its states registered on first use (an item
  // that no manager built gets it at its first `init`).
  StateMachine<CFSMItem>* machine();
  int getStateID() const { return mCurrentState != nullptr ? mCurrentState->mId : -1; }
  FSMState<CFSMItem>* getCurrState() { return mCurrentState; }
  void setCurrState(FSMState<CFSMItem>* state) { mCurrentState = static_cast<CItemState*>(state); }

  StateMachine<CFSMItem>* mFsm = nullptr;
  CItemState* mCurrentState = nullptr;
};

// The work items' sound tracker: started, paused and finished bits, the
// quiet time and the frame of the last hit.
struct WorkSoundTracker {
  static constexpr std::uint8_t kStarted = 1;
  static constexpr std::uint8_t kPaused = 2;
  static constexpr std::uint8_t kFinished = 4;
  // 1 first hit, 3 a hit after a pause, else 0.
  int hit(int frame) {
    mLastHitFrame = frame;
    if ((mFlags & kStarted) == 0) {
      mFlags |= kStarted;
      return 1;
    }
    if ((mFlags & kPaused) != 0) {
      mFlags &= static_cast<std::uint8_t>(~kPaused);
      return 3;
    }
    return 0;
  }
  // 2 when the quiet time has passed since the last hit of a started,
  // unpaused, unfinished tracker (it pauses), else 0.
  int update(int frame) {
    if ((mFlags & kFinished) != 0 || frame - mLastHitFrame <= mQuietTime) return 0;
    if ((mFlags & (kStarted | kPaused)) != kStarted) return 0;
    mFlags |= kPaused;
    return 2;
  }
  void finish() { mFlags |= kFinished; }

  std::uint8_t mFlags = 0;
  int mQuietTime = 30;
  int mLastHitFrame = 0;
};

// The settings a generator keeps for one placed item; each item kind's
// manager makes, writes and reads its own.
struct GenItemParm : public QKRHeapObject {
  virtual ~GenItemParm() = default;
  virtual int getShapeIndex() { return 0; }
};

// The item-manager face of every item kind's manager (beside its
// object-manager face): its kind name and four-character code, the
// generator records' kind part and births, and the floor's set-up calls.
// The section's item manager finds them by code (Game/ItemMgr.h).
class BaseItemMgr {
 public:
  // Takes an item's sound object off the section's sound-object list.
  static void removeSoundObject(void* soundObject);
  explicit BaseItemMgr(std::uint32_t id = 0, const char* kindName = "BaseItem") : mItemID(id), mKindName(kindName) {}
  virtual ~BaseItemMgr() = default;
  BaseItemMgr(const BaseItemMgr&) = delete;
  BaseItemMgr& operator=(const BaseItemMgr&) = delete;

  virtual std::uint32_t getItemID() { return mItemID.mId; }
  // Every item's `resolveDependency` (the containers).
  virtual void resolveDependencies() {}
  // Every item killed (the containers).
  virtual void killAll() {}
  virtual void setupDone() {}
  // The kind's files.
  virtual void onLoadResources() {}
  virtual std::uint32_t generatorLocalVersion() { return makeFourCharId("0000"); }
  virtual void generatorWrite(Stream&, GenItemParm*) {}
  virtual void generatorRead(Stream&, GenItemParm*, std::uint32_t /*localVersion*/) {}
  virtual GenItemParm* createGenParm() { return new GenItemParm(); }
  // Rotation in radians; null for kinds no generator places.
  virtual BaseItem* generatorBirth(const Vector3f& /*position*/, const Vector3f& /*rotation*/, GenItemParm*) {
    return nullptr;
  }
  virtual int queryGenParm(GenItemParm*) { return 0; }

  FourCharId mItemID;
  const char* mKindName;
};

// The items of one kind in a node list: `birth` makes one, lists it and
// runs its `postConstruct`; `kill` unlinks it.
template <typename T>
class NodeItemMgr : public NodeObjectMgr<T>, public BaseItemMgr, public QKRHeapObject {
 public:
  explicit NodeItemMgr(std::uint32_t id = 0, const char* kindName = "BaseItem") : BaseItemMgr(id, kindName) {}
  ~NodeItemMgr() override {
    this->forEach([](T& item) { delete &item; });
  }
  virtual T* birth() {
    T* item = new T();
    if (item != nullptr) entry(item);
    return item;
  }
  // An item the kind made itself joins the list.
  void entry(T* item) {
    item->mMgr = this;
    this->add(item);
    item->postConstruct();
  }
  virtual void kill(T* item) { this->delNode(item); }
  void loadResources() override { onLoadResources(); }
  void resolveDependencies() override {
    this->forEach([](T& item) { item.resolveDependency(); });
  }
  // Walks a copy of the list: every item living is killed once and every
  // item's sound object leaves the sound-object list, whether or not the
  // kind's `onKill` unlinks it.
  void killAll() override;
  // Hidden from view while a cut scene runs.
  bool mMovieHidden = false;
};

// Kills every item of a node list once (those alive) and takes every
// item's sound object off the sound-object list, over a copy of the list
// so that kinds whose `onKill` unlinks and kinds that do not end alike.
template <typename T, typename List>
void killListedItems(List& list) {
  int count = 0;
  list.forEach([&count](T&) { ++count; });
  if (count == 0) return;
  T** items = static_cast<T**>(QKRHeap::alloc(static_cast<unsigned>(count) * sizeof(T*), 4, nullptr));
  if (items == nullptr) return;
  int n = 0;
  list.forEach([&](T& item) {
    if (n < count) items[n++] = &item;
  });
  for (int i = 0; i < n; ++i) {
    T* item = items[i];
    if (item->isAlive()) {
      CreatureKillArg arg;
      item->kill(&arg);
    }
    BaseItemMgr::removeSoundObject(item->mSoundObj);
  }
  QKRHeap::freeFromAnyHeap(items);
}

template <typename T>
void NodeItemMgr<T>::killAll() {
  killListedItems<T>(*this);
}

// The items of a kind of any size in a node list: the kind's `createItem`
// makes one, `birth` lists it under this manager and runs its
// `postConstruct`; `kill` unlinks it (the item itself stays).
class TNodeItemMgr : public NodeObjectMgr<BaseItem>, public BaseItemMgr, public QKRHeapObject {
 public:
  explicit TNodeItemMgr(std::uint32_t id = 0, const char* kindName = "BaseItem") : BaseItemMgr(id, kindName) {}
  ~TNodeItemMgr() override;
  // One new item of the kind (null when none can be made).
  virtual BaseItem* createItem() = 0;
  // Null when the kind made none.
  virtual BaseItem* birth();
  // An item the kind made itself joins the list.
  void entry(BaseItem* item);
  virtual void kill(BaseItem* item) { delNode(item); }
  void loadResources() override { onLoadResources(); }
  void resolveDependencies() override {
    forEach([](BaseItem& item) { item.resolveDependency(); });
  }
  void killAll() override { killListedItems<BaseItem>(*this); }
};

// The items of a kind born and killed often, in a fixed array: `alloc`
// builds n items (each given its manager, then its second construction
// step) with every slot free; `birth` takes the first free slot (null when
// every slot is used), `kill` frees an item's slot (an item not in the
// array is ignored). The frame hooks visit used slots only, in array
// order.
template <typename T>
class FixedSizeItemMgr : public MonoObjectMgr<T>, public BaseItemMgr, public QKRHeapObject {
 public:
  explicit FixedSizeItemMgr(std::uint32_t id = 0, const char* kindName = "BaseItem") : BaseItemMgr(id, kindName) {}
  void alloc(int n) {
    MonoObjectMgr<T>::alloc(n);
    for (int i = 0; i < this->mMax; ++i) {
      T& item = this->mArray[i];
      item.mMgr = this;
      onAlloc(&item);
      item.postConstruct();
    }
  }
  // Each item of the array as it is built.
  virtual void onAlloc(T*) {}
  virtual T* birth() { return MonoObjectMgr<T>::birth(); }
  virtual void kill(T* item) { MonoObjectMgr<T>::kill(item); }
  void loadResources() override { onLoadResources(); }
  void resolveDependencies() override {
    this->forEachObject([](T* item) { item->resolveDependency(); });
  }
  // Every slot: an alive item is killed, and every slot's sound object
  // leaves the sound-object list.
  void killAll() override {
    for (int i = 0; i < this->mMax; ++i) {
      T& item = this->mArray[i];
      if (item.isAlive()) {
        CreatureKillArg arg;
        item.kill(&arg);
      }
      removeSoundObject(item.mSoundObj);
    }
  }
};

// The buried sprouts (Game/ItemTuffhead.h).
namespace ItemTuffhead {
class Item;
class Mgr;
extern Mgr* mgr;
}  // namespace ItemTuffhead

}  // namespace Game

// The nests and their manager.
#include "Game/Onyon.h"
// The work items and the gates, obstacles and ways out.
#include "Game/WorkItem.h"
#include "Game/ItemBarrel.h"
#include "Game/ItemBridge.h"
#include "Game/ItemDownFloor.h"
#include "Game/ItemBigFountain.h"
#include "Game/ItemCave.h"
#include "Game/ItemGate.h"
#include "Game/ItemHole.h"
#include "Game/ItemRock.h"
// The weed and pebble patches and the insect swarms.
#include "Game/ItemWeed.h"
#include "Game/ItemUjamushi.h"
// The fruit plants.
#include "Game/ItemPlant.h"
// The buried sprouts.
#include "Game/ItemTuffhead.h"
