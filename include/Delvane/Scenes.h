// File: Delvane/Scenes.h
//
// The scenes of the countdown, hurry-up, game-over, picture-book,
// high-score and selection screens (scene types 10029 to 10041, owner
// 'DLDL'), made by the game screen manager's Delvane factory; the
// picture books' scenes are in Delvane/zukan2D.h. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/challengeResult2d.h"
#include "Delvane/challengeSelect2D.h"
#include "Delvane/hiScore2D.h"
#include "Delvane/vsSelect2D.h"
#include "Delvane/zukan2D.h"
#include "Screen/TableScene.h"

namespace Delvane {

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

}  // namespace Delvane
