// File: cw/InfoWindows.h
//
// The two-row yes/no windows on "info_window.blo": the versus pause page
// (continue or quit; scene 10024) and the two information windows that
// other screens ask their questions with (scenes 10025 and 10026). One
// page object serves all three: it slides in from the right, lets A in
// after 0.8 s (B and Start at once), moves between its rows with up and
// down, writes its answer into its record and slides out to the left; its
// scene reports the answer. L and R do nothing here. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "cw/DispMembers.h"
#include "cw/SMenuBase.h"
#include "cw/ScreenWidgets.h"

class QKRArchive;

namespace cw::newScreen {

class ObjSMenuPauseVS : public ObjSMenuBase {
 public:
  static constexpr float kReadySeconds = 0.8f;
  explicit ObjSMenuPauseVS(const char* name);

  // B or Start, A on the first row, A on the second: each writes the
  // record's answer (the versus page: 2, 2, 7).
  virtual void onCancelChoice();
  virtual void onFirstRow();
  virtual void onSecondRow();
  // The record's answer.
  virtual int getResult() const;
  // Only the slide's mode: these windows play no page sound.
  void slideOutToLeft() override { mSlideMode = kOutToLeft; }
  // The row `row` (0 or 1) current and highlighted.
  void markChoice(int row);

  cw::Screen::DispMemberSMenuPauseVS mDefaultRecord;
  cw::Screen::DispMemberSMenuPauseVS* mRecord = &mDefaultRecord;
  int mChoice = 0;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::ChoiceCursor mCursor;
  cw::Screen::AnimText_Screen* mTexts[2] = {};
  bool mInputReady = false;
  float mInputClock = 0.0f;
  // The shared record's menu mode is 2: the quit row asks the other way.
  bool mModeTwo = false;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  void finishFadeIn() override;
  bool updateMain() override;
  void finishMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;
  void updateScreens() override;
  void onDraw(Graphics& graphics) override;

  // "info_window.blo" with the two menus not used hidden and its
  // pendulums swinging ("T2Assert" without the layout).
  bool loadWindow(QKRArchive* archive, const char* hidden0, const char* hidden1, const char* file);
  // The rows 'Nm<nn>y' and 'Nm<nn>n' with their texts and cursor icons.
  void setupRows(const char* nn);
  // The row texts in their balloons, appearing after 0.5 s and 0.6 s.
  void makeRowTexts(QKRArchive* archive, const char* nn);
  void highlight();
  void restartPendulum();
  // Up, down, A and B or Start while the window rests.
  bool stepChoice();
};

class ObjWorldMapInfoWindow0 : public ObjSMenuPauseVS {
 public:
  explicit ObjWorldMapInfoWindow0(const char* name) : ObjSMenuPauseVS(name) {}

  // 0 for B, Start and the first row; 1 for the second.
  void onCancelChoice() override { mWindowRecord->mAnswer = 0; }
  void onFirstRow() override { mWindowRecord->mAnswer = 0; }
  void onSecondRow() override { mWindowRecord->mAnswer = 1; }
  int getResult() const override { return mWindowRecord->mAnswer; }
  // The record: the scene's own, the one a Delvane selection or
  // picture-book record holds, or none.
  cw::Screen::DispMemberWorldMapInfoWin0* findRecord() const;

  cw::Screen::DispMemberWorldMapInfoWin0 mDefaultWindowRecord;
  cw::Screen::DispMemberWorldMapInfoWin0* mWindowRecord = &mDefaultWindowRecord;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  void finishFadeOut() override;
};

class ObjWorldMapInfoWindow1 : public ObjSMenuPauseVS {
 public:
  explicit ObjWorldMapInfoWindow1(const char* name) : ObjSMenuPauseVS(name) {}

  // 1 for B, Start and the second row; 0 for the first.
  void onCancelChoice() override { mWindowRecord->mAnswer = 1; }
  void onFirstRow() override { mWindowRecord->mAnswer = 0; }
  void onSecondRow() override { mWindowRecord->mAnswer = 1; }
  int getResult() const override { return mWindowRecord->mAnswer; }

  cw::Screen::DispMemberWorldMapInfoWin1 mDefaultWindowRecord;
  cw::Screen::DispMemberWorldMapInfoWin1* mWindowRecord = &mDefaultWindowRecord;
  cw::Screen::AnimText_Screen* mQuestion = nullptr;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  void finishFadeOut() override;
};

// The versus pause page's scene: it follows only the versus and challenge
// HUDs, keeps no scene info of its own for the way back, darkens the game
// (black at alpha 180) and reports the 'S_VS' answer (0 without the
// shared record).
class SMenuPauseVS : public ::Screen::TableScene {
 public:
  SMenuPauseVS() : SMenuPauseVS(10024) {}

  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override;
  void prepareBack(::Screen::SetSceneArg* arg) override;
  void doCreateObj(QKRArchive* archive) override;
  int getResult() override;

 protected:
  explicit SMenuPauseVS(std::uint32_t type) : TableScene(*::Screen::findSceneEntry(type)) {}
};

// The information windows' scenes: any scene may follow; the background
// takes the record's alpha and the answer is the record's (0 for a record
// of another kind).
class WorldMapInfoWindow0 : public SMenuPauseVS {
 public:
  WorldMapInfoWindow0() : SMenuPauseVS(10025) {}
  bool onConfirmSetScene(const ::Screen::SceneArgBase*) override { return true; }
  void doCreateObj(QKRArchive* archive) override;
  int getResult() override;
};

class WorldMapInfoWindow1 : public SMenuPauseVS {
 public:
  WorldMapInfoWindow1() : SMenuPauseVS(10026) {}
  bool onConfirmSetScene(const ::Screen::SceneArgBase*) override { return true; }
  void doCreateObj(QKRArchive* archive) override;
  int getResult() override;
};

}  // namespace cw::newScreen
