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
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Parameters.h"

namespace Game {

class BaseItem : public Creature {
 public:
  Vector3f getPosition() override { return mPosition; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = mBoundingRadius;
  }
  void onSetPosition(const Vector3f& position) override { mPosition = position; }
  void updateTrMatrix() override { mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mFaceDir, 0.0f)); }
  void setVelocity(const Vector3f& velocity) override { mVelocity = velocity; }
  Vector3f getVelocity() override { return mVelocity; }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = mVelocity; }
  bool stimulate(Interaction& interaction) override;
  float getFaceDir() override { return mFaceDir; }
  void setFaceDir(float angle) { mFaceDir = angle; }
  void onInit(CreatureInitArg* arg) override { mInitialised = 1; }

  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  float mFaceDir = 0.0f;
  float mBoundingRadius = 10.0f;
  std::uint8_t mInitialised = 0;
};

// The items of one kind: birth makes one and lists it.
template <typename T>
class BaseItemMgr : public NodeObjectMgr<T>, public QKRHeapObject {
 public:
  ~BaseItemMgr() override {
    this->forEach([](T& item) { delete &item; });
  }
  virtual T* birth() {
    T* item = new T();
    if (item != nullptr) this->add(item);
    return item;
  }
  // The family's models and files (the item kinds bring their own).
  void loadResources() override {}
  // Hidden from view while a cut scene runs.
  bool mMovieHidden = false;
};

// The settings a generator keeps for one placed item; each item kind's
// manager makes, writes and reads its own.
struct GenItemParm : public QKRHeapObject {
  virtual ~GenItemParm() = default;
};

// The generator face of an item kind's manager: its id key (a '*' in it
// matches any character of a looked-up key), the local version of its
// generator settings and the births from generators. Managers register
// themselves while they live; `getMgrByKey` finds the first whose id
// matches.
class BaseGenItemMgr {
 public:
  static constexpr int kCapacity = 32;
  explicit BaseGenItemMgr(std::uint32_t id);
  virtual ~BaseGenItemMgr();
  BaseGenItemMgr(const BaseGenItemMgr&) = delete;
  BaseGenItemMgr& operator=(const BaseGenItemMgr&) = delete;

  virtual std::uint32_t getGenLocalVersion() { return makeFourCharId("0000"); }
  virtual void writeGenParm(Stream&, GenItemParm*) {}
  virtual void readGenParm(Stream&, GenItemParm*, std::uint32_t /*localVersion*/) {}
  virtual GenItemParm* makeGenParm() { return nullptr; }
  // Rotation in radians.
  virtual BaseItem* birthFromGenerator(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) = 0;
  virtual int queryGenParm(GenItemParm*) { return 0; }

  // The first registered manager whose id matches, and its index; null
  // and -1 when none does.
  static BaseGenItemMgr* getMgrByKey(std::uint32_t key, int& index);
  static BaseGenItemMgr* getMgrByIndex(int index);
  // Forgets every registered manager: the floor's managers go with its
  // heap, which runs no destructors.
  static void forgetAll();

  FourCharId mItemID;

 private:
  static BaseGenItemMgr* sMgrs[kCapacity];
};

struct ItemGateInitArg : public CreatureInitArg {
  explicit ItemGateInitArg(float angle) : mAngle(angle) {}
  const char* getName() override { return "ItemGateInitArg"; }
  float mAngle;
};

class ItemGate : public BaseItem {
 public:
  void onInit(CreatureInitArg* arg) override {
    BaseItem::onInit(arg);
    if (arg != nullptr) mFaceDir = static_cast<ItemGateInitArg*>(arg)->mAngle;
  }
  float mLife = 0.0f;
  float mMaxLife = 0.0f;
  // The gate's kind and second variant value (its strikes' hit effect).
  int mGateKind = 0;
  int mVariant = 0;
};
using ItemGateMgr = BaseItemMgr<ItemGate>;
extern ItemGateMgr* itemGateMgr;

namespace ItemHole {
struct InitArg : public CreatureInitArg {
  explicit InitArg(int value) : mValue(value) {}
  const char* getName() override { return "ItemHole::InitArg"; }
  int mValue;
};
class Item : public BaseItem {
 public:
  void onInit(CreatureInitArg* arg) override {
    BaseItem::onInit(arg);
    mInitValue = arg != nullptr ? static_cast<InitArg*>(arg)->mValue : 0;
  }
  int mInitValue = 0;
  // The entry query of its current state, and the barrel within 40 that
  // blocks it (null when none).
  std::uint8_t mCanEnter = 1;
  BaseItem* mBlockingBarrel = nullptr;
};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemHole

// The cave entrances above ground.
namespace ItemCave {
class Item : public BaseItem {
 public:
  BaseItem* mBlockingBarrel = nullptr;
};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemCave

namespace ItemBigFountain {
struct InitArg : public CreatureInitArg {
  explicit InitArg(int value) : mValue(value) {}
  const char* getName() override { return "ItemBigFountain::InitArg"; }
  int mValue;
};
class Item : public BaseItem {
 public:
  void onInit(CreatureInitArg* arg) override {
    BaseItem::onInit(arg);
    mInitValue = arg != nullptr ? static_cast<InitArg*>(arg)->mValue : 0;
  }
  int mInitValue = 0;
  // The use query of its current state; the alive flag (set while its
  // remaining count is above 0: no ride is asked for then).
  std::uint8_t mCanUse = 0;
  std::uint8_t mIsAlive = 0;
};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemBigFountain

namespace ItemBarrel {
class Item : public BaseItem {};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemBarrel

namespace ItemDownFloor {
class Item : public BaseItem {
 public:
  // The fixed set-up of a sinking wall.
  void setup(int shapeIndex, int setting, std::uint8_t flagA, std::uint8_t flagB, std::uint32_t id) {
    mShapeIndex = shapeIndex;
    mSetting = setting;
    mFlagA = flagA;
    mFlagB = flagB;
    mId = id;
  }
  int mShapeIndex = 0;
  int mSetting = 0;
  std::uint8_t mFlagA = 0;
  std::uint8_t mFlagB = 0;
  std::uint32_t mId = 0;
};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemDownFloor

// The item families without behaviour of their own yet: each manager
// lists the items its births make.
#define GAME_PLAIN_ITEM_FAMILY(NS) \
  namespace NS {                   \
  class Item : public BaseItem {}; \
  using Mgr = BaseItemMgr<Item>;   \
  extern Mgr* mgr;                 \
  }
GAME_PLAIN_ITEM_FAMILY(ItemUjamushi)
GAME_PLAIN_ITEM_FAMILY(ItemWeed)
GAME_PLAIN_ITEM_FAMILY(ItemTreasure)
GAME_PLAIN_ITEM_FAMILY(ItemBridge)
GAME_PLAIN_ITEM_FAMILY(ItemDengekiGate)
#undef GAME_PLAIN_ITEM_FAMILY

namespace Farm {
class Obstacle;
class Plant;
}  // namespace Farm

// The rock: an obstacle of the farm it stands on while it is placed; as
// it is broken down the farm's plants around it are told. Without farms
// (no farm models on the map) it has no obstacle and nothing is told.
namespace ItemRock {
class Item : public BaseItem {
 public:
  static constexpr float kFarmRadius = 180.0f;
  // Registers with the nearest farm, intact.
  void attachFarm();
  // Broken down to `stage` of `stageCount` stages.
  void setBreakStage(int stage, int stageCount);
  Farm::Obstacle* mFarmObstacle = nullptr;
};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemRock

// The plant: grows and withers by the power its farm sends.
namespace ItemPlant {
class Item : public BaseItem {
 public:
  void attachFarm();
  bool stimulate(Interaction& interaction) override;
  Farm::Plant* mFarmPlant = nullptr;
  // The sum of what the farm sent: growth positive, withering negative.
  float mGrowth = 0.0f;
};
using Mgr = BaseItemMgr<Item>;
extern Mgr* mgr;
}  // namespace ItemPlant

// The tuff heads planted in the ground; the generator cache keeps the
// planted ones from day to day.
namespace ItemTuffhead {
struct InitArg : public CreatureInitArg {
  const char* getName() override { return "ItemTuffhead::InitArg"; }
  int mColour = -1;
  Vector3f mVector{0.0f, 0.0f, 0.0f};
  int mValueA = 1;
  int mValueB = 0;
  float mValueC = -1.0f;
};
class Item : public BaseItem {
 public:
  void onInit(CreatureInitArg* arg) override {
    BaseItem::onInit(arg);
    if (arg != nullptr && static_cast<InitArg*>(arg)->mColour >= 0) mColour = static_cast<InitArg*>(arg)->mColour;
  }
  // Planted heads are saved.
  bool isSaveTarget() const { return mPlanted != 0; }
  // Whether a captain can pluck it now (a planted, living head).
  virtual bool isPluckable() { return mPlanted != 0 && isAlive(); }
  // One byte head type x 16 + colour, then the position.
  void save(Stream& stream);
  void load(Stream& stream);

  int mColour = 0;
  int mHeadType = 0;
  std::uint8_t mPlanted = 1;
};
// At most kCapacity heads; birth gives null beyond.
class Mgr : public BaseItemMgr<Item> {
 public:
  static constexpr int kCapacity = 100;
  Item* birth() override { return this->getChildCount() >= kCapacity ? nullptr : BaseItemMgr<Item>::birth(); }
};
extern Mgr* mgr;
}  // namespace ItemTuffhead

}  // namespace Game

// The nests and their manager.
#include "Game/Onyon.h"
