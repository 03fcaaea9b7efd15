// File: Game/ItemCave.h
//
// The entrance of a cave on a surface map. It names the cave it leads to
// (the cave-info file and the cave's id in the course's stage list), shows
// a warp zone while the cave still holds treasures, raises a coloured local
// fog around itself while the active captain stands near it, and a captain
// can enter it from within 80 unless a barrel stands on it (the barrel's
// break opens it at once). A cave whose treasures are all collected (or
// with no course to count them) is complete: it shows its "flag" joint and
// has neither warp zone, fog nor sounds. Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/GameLightMgr.h"
#include "Game/ItemWayOut.h"

class Platform;

namespace efx {
class WarpZone;
}

namespace Game {

class PlatInstance;

namespace ItemCave {

class Item;

// The entrance's use does not follow its state (never open).
using State = WarpItem::State<Item>;

class FSM : public ItemFSM<Item> {
 public:
  enum { kNormal = 0, kOpen = 1, kCount = 2 };
  void init(Item* item) override;
};

class NormalState : public State {
 public:
  NormalState() : State(FSM::kNormal, "normal") {}
};

class OpenState : public State {
 public:
  OpenState() : State(FSM::kOpen, "open") {}
};

// The fog an entrance raises around itself.
struct FogParms : public Parameters {
  FogParms();
  Parm<float> mStartZ;     // fg00
  Parm<float> mEndZ;       // fg01
  Parm<float> mStartTime;  // fg02
  Parm<float> mEndTime;    // fg03
  Parm<std::uint8_t> mRed;    // fg04
  Parm<std::uint8_t> mGreen;  // fg05
  Parm<std::uint8_t> mBlue;   // fg06
  Parm<float> mDistance;   // fg07: the fog is gone with the camera this far
  Parm<float> mEnterDist;  // fg08
  Parm<float> mExitDist;   // fg09
  void copyFrom(const FogParms& other);
};

// A cave entrance's generator record: the cave-info file, a second name,
// the cave id ("none" by default) and the fog.
struct GenCaveParm : public GenItemParm {
  static constexpr int kNameSize = 32;
  char mName[kNameSize] = {};
  char mSecondName[kNameSize] = {};
  FourCharId mCaveId;
  FogParms mFog;
};

class Item : public FSMItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemCave";
  static constexpr int kTypeID = 1034;
  static constexpr float kRadius = 50.0f;
  static constexpr float kCompleteRadius = 65.0f;
  static constexpr std::uint32_t kNearSound = 0x307c;
  static constexpr std::uint32_t kEnterSound = 0x307b;
  // The radar kinds: never entered, complete, else.
  static constexpr int kRadarFirstTime = 19;
  static constexpr int kRadarComplete = 20;
  static constexpr int kRadarCave = 11;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  float getFaceDir() override { return mFaceDir; }
  bool isSoundCulled() override;
  const char* getCreatureName() override { return "Cave"; }
  void resolveDependency() override;
  void makeTrMatrix() override;
  void doAI() override;
  void onEntryModel() override;
  void adjustLODParms(CreatureLODParms& parms) override;
  void onItemSetPosition() override;

  // The treasures collected in the cave and in it, -1 each without a
  // course; complete once all are collected (always without a course).
  int treasuresCollected();
  int treasuresTotal();
  bool isComplete();
  void showWarpZone();
  void requestFog();
  void releaseFog();
  // The names and id a record gives.
  void setNames(const char* caveInfo, const char* second, const FourCharId& caveId);

  char mCaveInfoName[GenCaveParm::kNameSize] = {};
  char mSecondName[GenCaveParm::kNameSize] = {};
  FourCharId mCaveId;
  BaseItem* mBlockingBarrel = nullptr;
  efx::WarpZone* mWarpZone = nullptr;
  GameLightEventHandle mFog;
  FogParms mFogParms;
  PlatInstance* mCapPlatform = nullptr;
  PlatInstance* mSidePlatform = nullptr;
};

// The entrances' manager, code "cave": the entrance model (the exit hole's)
// and its cap and side platform shapes.
class Mgr : public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0002"); }
  GenItemParm* createGenParm() override { return new GenCaveParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  SysShape::Model* createModel();
  // A record's fields at a local version: the names (at most 31
  // characters each are kept), from "0001" the id, from "0002" the fog.
  static void readGenFields(Stream& stream, GenCaveParm& parm, std::uint32_t localVersion);
  static void writeGenFields(Stream& stream, GenCaveParm& parm);

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  Platform* mCapShape = nullptr;
  Platform* mSideShape = nullptr;
};
extern Mgr* mgr;

}  // namespace ItemCave
}  // namespace Game
