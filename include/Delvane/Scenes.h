// File: Delvane/Scenes.h
//
// The scenes of the countdown, hurry-up, game-over, picture-book,
// high-score and selection screens (scene types 10029 to 10041, owner
// 'DLDL'), made by the game screen manager's Delvane factory. Their
// objects are first versions that keep what the 2D manager reads and
// pokes (the picture books' request, selection, busy and model-ready
// state); the screens themselves replace them. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/hiScore2D.h"
#include "Screen/TableScene.h"

namespace Delvane {

#define DL_TABLE_SCENE(Name, Type) \
  class Name : public ::Screen::TableScene { \
   public: \
    Name() : TableScene(*::Screen::findSceneEntry(Type)) {} \
  };

DL_TABLE_SCENE(TChallengeSelectScene, 10039)
DL_TABLE_SCENE(TChallengeResultScene, 10040)
DL_TABLE_SCENE(TVsSelectScene, 10041)

#undef DL_TABLE_SCENE

// The day-end countdown's and the hurry-up's own scenes: each adds its
// screen object.
class TCountDownScene : public ::Screen::TableScene {
 public:
  TCountDownScene() : TableScene(*::Screen::findSceneEntry(10029)) {}
  void doCreateObj(QKRArchive* archive) override;
};

class THurryUpScene : public ::Screen::TableScene {
 public:
  THurryUpScene() : TableScene(*::Screen::findSceneEntry(10030)) {}
  void doCreateObj(QKRArchive* archive) override;
};

// Each game-over scene adds its picture under the table's object name.
class TGameOverScene : public ::Screen::TableScene {
 public:
  TGameOverScene() : TableScene(*::Screen::findSceneEntry(10031)) {}
  void doCreateObj(QKRArchive* archive) override;
};

// The captain-down scenes keep the saved scene infos while a captain
// lives (or when there is no captain manager), so the game can return to
// its HUD.
class TGameOverSceneBase : public ::Screen::TableScene {
 public:
  explicit TGameOverSceneBase(std::uint32_t type) : TableScene(*::Screen::findSceneEntry(type)) {}
  bool keepHistory() override;
};

class TVeskDownScene : public TGameOverSceneBase {
 public:
  TVeskDownScene() : TGameOverSceneBase(10032) {}
  void doCreateObj(QKRArchive* archive) override;
};
class TVornDownScene : public TGameOverSceneBase {
 public:
  TVornDownScene() : TGameOverSceneBase(10033) {}
  void doCreateObj(QKRArchive* archive) override;
};
class TPresidentDownScene : public TGameOverSceneBase {
 public:
  TPresidentDownScene() : TGameOverSceneBase(10034) {}
  void doCreateObj(QKRArchive* archive) override;
};

// All tufflets down: reports the game-over type.
class TTuffletDownScene : public ::Screen::TableScene {
 public:
  TTuffletDownScene() : TableScene(*::Screen::findSceneEntry(10035)) {}
  std::uint32_t getSceneType() const override { return 10031; }
  void doCreateObj(QKRArchive* archive) override;
};

// The picture books' object as the 2D manager reads and pokes it.
class TZukanBase : public ::Screen::TableObj {
 public:
  using TableObj::TableObj;
  int getRequest(int* index) const {
    *index = mRequestIndex;
    return mRequest;
  }
  int getSelectedId() const { return mSelectedId; }
  bool isBusy() const { return mBusy[0] != 0 || mBusy[1] != 0; }
  bool isMessageOpen() const { return mMessageOpen != 0; }
  void setModelReady() { mModelReady = 1; }
  void clearModelReady() {
    mModelReady = 0;
    mModelCleared = 1;
    mModelWork = 0;
  }

  std::int32_t mRequest = 0;
  std::int32_t mRequestIndex = 0;
  std::int32_t mSelectedId = -1;
  std::uint8_t mBusy[2] = {};
  std::uint8_t mMessageOpen = 0;
  std::uint8_t mModelReady = 0;
  std::uint8_t mModelCleared = 0;
  std::int32_t mModelWork = 0;
};

class TEnemyZukan : public TZukanBase {
 public:
  using TZukanBase::TZukanBase;
};
class TItemZukan : public TZukanBase {
 public:
  using TZukanBase::TZukanBase;
};

class TZukanScene : public ::Screen::TableScene {
 public:
  explicit TZukanScene(std::uint32_t type) : TableScene(*::Screen::findSceneEntry(type)) {}
  TZukanBase* getZukan() const { return static_cast<TZukanBase*>(mObject); }
  bool isWindowOpen() const { return mWindowExists && mWindowOpen != 0; }

  bool mWindowExists = false;
  std::uint8_t mWindowOpen = 0;
};

class TDEnemyScene : public TZukanScene {
 public:
  TDEnemyScene() : TZukanScene(10036) {}

 protected:
  ::Screen::TableObj* makeObject() override { return new TEnemyZukan(mEntry.mObjectName); }
};

class TDItemScene : public TZukanScene {
 public:
  TDItemScene() : TZukanScene(10037) {}

 protected:
  ::Screen::TableObj* makeObject() override { return new TItemZukan(mEntry.mObjectName); }
};

}  // namespace Delvane
