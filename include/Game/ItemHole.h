// File: Game/ItemHole.h
//
// The exit hole down to the next cave floor. It is open from the start
// except in the two challenge modes, where it stays sunk, hidden and not
// alive until the key's scene, and except while a barrel sits on it (the
// barrel's break opens it at once). A captain uses an open hole from
// within 60. The model, the cave entrance's, never shows its "flag" joint.
// Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/ItemWayOut.h"
#include "Game/PlatMgr.h"

namespace efx {
class WarpZone;
}

namespace Game {
namespace ItemHole {

class Item;

inline constexpr char kInitArgName[] = "ItemHole::InitArg";
using InitArg = WarpItem::InitArg<kInitArgName>;
// Open (a captain may use the hole) only in the normal state.
using State = WarpItem::State<Item>;

class FSM : public ItemFSM<Item> {
 public:
  enum { kNormal = 0, kAppear = 1, kClose = 2, kCount = 3 };
  void init(Item* item) override;
};

class NormalState : public State {
 public:
  NormalState() : State(FSM::kNormal, "normal") {}
  void init(Item* item, StateArg* arg) override;
  bool isOpen() override { return true; }
};

class AppearState : public State {
 public:
  AppearState() : State(FSM::kAppear, "appear") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  float mTimer = 0.0f;
};

class CloseState : public State {
 public:
  CloseState() : State(FSM::kClose, "close") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
};

class Item : public FSMItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemHole";
  static constexpr int kTypeID = 1029;
  static constexpr float kSinkDepth = 25.0f;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  float getFaceDir() override { return mFaceDir; }
  bool isSoundCulled() override { return false; }
  const char* getCreatureName() override { return "Hole"; }
  void resolveDependency() override;
  void makeTrMatrix() override;
  void doAI() override;
  void onEntryModel() override;
  void adjustLODParms(CreatureLODParms& parms) override;
  bool interactGotKey(InteractGotKey& key) override;
  void onItemSetPosition() override;
  // The key's appear scene: command 100 lifts the pellets around the hole
  // and opens it at once when the scene is skipped, else it rises.
  void cutSceneCommand(int command, MoviePlayer* player) override;
  // What command 100 does; a scene the disc lacks counts as skipped.
  void appear(bool skipped);
  bool isOpen() { return mCurrentState != nullptr && mCurrentState->isOpen(); }
  void showWarpZone();

  efx::WarpZone* mWarpZone = nullptr;
  BaseItem* mBlockingBarrel = nullptr;
  float mSinkDepth = 0.0f;
  PlatInstance* mCapPlatform = nullptr;
  PlatInstance* mSidePlatform = nullptr;
};

// The holes' manager, code "hole": the entrance's model and the cap and
// side platform shapes.
class Mgr : public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  SysShape::Model* createModel();

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  Platform* mCapShape = nullptr;
  Platform* mSideShape = nullptr;
};
extern Mgr* mgr;

}  // namespace ItemHole
}  // namespace Game
