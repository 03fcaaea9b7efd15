// File: Screen/Game2DMgr.h
//
// The one object through which game sections and states open, feed, poll
// and close the game's 2D screens: each operation knows its screen's scene
// type, completes the screen's display record, asks the game screen
// manager to set and start the scene, pauses the scene sound around
// modal screens (the check that lets the game go on resumes it exactly
// once) and turns the screen's state into a small result code. One per
// game section, reached through `sInstance`; it goes with the section's
// heap. The title's high-score path keeps its own record (its ids are not
// those of the scene table's high-score scene): it stays open until
// `close`. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Screen/newScreenMgr.h"
#include "Screen/screenArg.h"
#include "cw/DispMember.h"
#include "cw/DispMembers.h"
#include "cw/Lib2D.h"
#include "hd/DispMembers.h"

class Controller;
class Graphics;
class QKRArchive;

namespace cw::newScreen {

// The challenge HUDs' start arguments: one float the HUD reads (1.5).
template <std::uint32_t Type>
class SArgChallenge : public ::Screen::StartSceneArg {
 public:
  std::uint32_t getSceneType() const override { return Type; }
  std::uint32_t getClassSize() const override { return 16; }
  float mValue = 1.5f;
};
using SArgChallenge1P = SArgChallenge<10023>;
using SArgChallenge2P = SArgChallenge<10020>;

}  // namespace cw::newScreen

namespace Screen {

class Game2DMgr : public QKRDisposer {
 public:
  // Made on the current heap; a second one stops the program ("T2Assert").
  static Game2DMgr* create();
  ~Game2DMgr() override;

  void update();
  void draw(Graphics& graphics);
  void drawAfter(Graphics&) {}
  void setGamePad(Controller* controller);
  bool updateDispMember(cw::Screen::DispMemberBase* member);
  void clearColorBG();
  static void resetHurryUpFlag() { sHurryUpStarted = false; }

  // The reset of the screens (false when it failed).
  bool reset();
  // The screens' end with their section: the current scene's archive
  // leaves the program-wide 2D resource manager (a scene still loading
  // first ends its load), or the next load of that archive would find it
  // loaded by a scene that is gone.
  bool closeWithSection();

  // HUDs.
  int openGround(cw::Screen::DispMemberGround& member);
  bool isGroundHudReady() const;
  int openCave(cw::Screen::DispMemberCave& member, std::uint32_t flags);
  bool isCaveHudReady() const;
  bool openVs(cw::Screen::DispMemberVs& member, std::uint32_t flags);
  int getVsHudState() const;
  void openChallenge2P(cw::Screen::DispMemberChallenge2P& member, std::uint32_t flags);
  void openChallenge1P(cw::Screen::DispMemberChallenge1P& member, std::uint32_t flags);
  // The floor's way out has appeared and the HUD shows it; cleared when a
  // versus or challenge HUD opens (a new floor) and by the reset.
  void showExit() { mExitShown = true; }
  bool isExitShown() const { return mExitShown; }

  // Pause menus and world-map windows.
  bool openPauseMenu(cw::Screen::DispMemberSMenuAll& member);
  bool openPauseMenuPage(cw::Screen::DispMemberSMenuAll& member);
  int checkPauseMenu();
  bool openWorldMapInfoWindow0(cw::Screen::DispMemberWorldMapInfoWin0& member);
  bool openWorldMapInfoWindow1(cw::Screen::DispMemberWorldMapInfoWin1& member);
  int checkWorldMapInfoWindow0() const { return checkInfoWindow(10025); }
  int checkWorldMapInfoWindow1() const { return checkInfoWindow(10026); }

  // Event screens.
  void openKantei(cw::Screen::DispMemberKantei& member);
  void closeKantei() { closeEvent(10018); }
  bool isKanteiRunning() const;
  bool drawKanteiModel(Graphics& graphics);
  void openSpecialItem(cw::Screen::DispMemberSpecialItem& member);
  void closeSpecialItem() { closeEvent(10019); }
  void openFloor(cw::Screen::DispMemberFloor& member);
  void endFloor();
  void setFloorLoaded();
  // The screens are in a cave (a story cave floor, a versus or challenge
  // floor): the pause ring and the appraisal read it; a reset clears it.
  void setCaveMode();
  void requestFloorClose();
  void revealFloor();
  void openCourseName(cw::Screen::DispMemberCourseName& member);
  void endCourseName();
  void holdCourseName();
  void closeCourseName();
  void openGameOver(int kind);
  void closeGameOver();
  bool openCaveEntry(cw::Screen::DispMemberAnaDemo& member);
  bool openKanketuMenu(cw::Screen::DispMemberKanketuMenu& member);
  bool openKanketuMenuChallenge(cw::Screen::DispMemberKanketuMenu& member);
  bool openCaveMoreMenu(cw::Screen::DispMemberCaveMore& member);
  int checkCaveEntry() { return checkPrompt(cw::Screen::DispMemberAnaDemo::kMember); }
  int checkKanketuMenu() { return checkPrompt(cw::Screen::DispMemberKanketuMenu::kMember); }
  int checkCaveMoreMenu() { return checkPrompt(cw::Screen::DispMemberCaveMore::kMember); }

  // Results, saves and messages.
  bool openCaveResult(hd::Screen::DispCaveResult& member);
  int getCaveResultState();
  bool openFinalResult(hd::Screen::DispFinalResult& member);
  int getFinalResultState();
  bool openDayEndResult(hd::Screen::DispDayEndResult& member);
  int getDayEndResultState();
  bool openPayDept(hd::Screen::DispPayDept& member);
  bool isPayDeptDone() const { return isFinished(20007); }
  bool openSave(cw::Screen::DispMemberSave& member);
  bool isSaveDone() const { return isFinished(10021); }
  bool openFinalMsg(cw::Screen::DispMemberFinalMessage& member);
  int getFinalMsgState() const;
  bool openWinLose(hd::Screen::DispWinLose& member);
  int getWinLoseState() const;
  bool openTimeUp1P();
  bool openTimeUp2P();
  bool openWinLoseReason(hd::Screen::DispWinLoseReason& member);
  int getWinLoseReasonState() const;
  int getReadyGoState() const;
  void onMovieStart();
  void onMovieEnd();

  // Ship, container and selection screens.
  bool openContena(cw::Screen::DispMemberContena& member);
  int checkContena();
  int getContenaMoved();
  bool openUfoMenu(cw::Screen::DispMemberUfoGroup& group);
  int checkUfoMenu();
  void getUfoMenuMoved(int* first, int* second) const;
  bool openZukanEnemy(Delvane::DispMemberZukanEnemy& member);
  bool openZukanItem(Delvane::DispMemberZukanItem& member);
  bool isZukanEnemy() const { return getSceneType() == 10036; }
  bool isZukanItem() const { return getSceneType() == 10037; }
  int getZukanEnemyRequest(int* index) { return getZukanRequest(10036, index); }
  int getZukanItemRequest(int* index) { return getZukanRequest(10037, index); }
  // The running book's shown object id (-1 for an unknown entry).
  int getZukanEnemySelected() { return getZukanSelected(10036); }
  int getZukanItemSelected() { return getZukanSelected(10037); }
  void setZukanModelReady();
  // The book asks for the model again at once.
  void clearZukanModelReady();
  // Zoomed or celebrating.
  bool isZukanBusy() const;
  // The book's detail window is not closed.
  bool isZukanMessageOpen() const;
  // The scene's end window is shown.
  bool isZukanWindowOpen() const;
  bool openChallengeSelect(Delvane::DispMemberChallengeSelect& member);
  int getChallengeSelectResult(int* first, int* second);
  bool openChallengeResult(Delvane::DispMemberChallengeResult& member);
  bool isChallengeResultDone();
  bool openVsSelect(Delvane::DispMemberVsSelect& member);
  int getVsSelectResult(int* first, int* second, int* third);
  bool openHighScore(Delvane::DispMemberHiScore& member);
  bool takeHighScoreFlag();
  // Whether less than `share` of the day-end countdown span is left.
  static bool isDayNearlyOver(float share);

  std::uint32_t getSceneType() const { return mScreenMgr->getSceneType(); }
  newScreen::Mgr* getScreenMgr() const { return mScreenMgr; }

  static Game2DMgr* sInstance;
  // The ground HUD starts the hurry-up sound once a day.
  static bool sHurryUpStarted;

 private:
  Game2DMgr();
  // Sets the scene (keep flag set unless told) and, when accepted, starts it.
  bool setScene(std::uint32_t type, cw::Screen::DispMemberBase* member, bool force = false);
  bool set(std::uint32_t type, cw::Screen::DispMemberBase* member, bool force = false);
  bool start(StartSceneArg* arg = nullptr);
  bool isCurrent(std::uint32_t type) const { return getSceneType() == type; }
  bool isFinished(std::uint32_t type) const;
  cw::Screen::DispMemberBase* current() const { return mScreenMgr->getDispMember(); }
  int checkInfoWindow(std::uint32_t type) const;
  void closeEvent(std::uint32_t type);
  bool openPrompt(std::uint32_t type, cw::Screen::DispMemberBase& member);
  int checkPrompt(std::uint32_t member);
  int getZukanRequest(std::uint32_t type, int* index);
  int getZukanSelected(std::uint32_t type);

  newScreen::Mgr* mScreenMgr = nullptr;
  bool mExitShown = false;
};

}  // namespace Screen
