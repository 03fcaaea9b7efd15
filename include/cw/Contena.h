// File: cw/Contena.h
//
// The nest container and the ship menu. At a nest (or, for the white and
// purple tufflets, at the ship) the container screen moves tufflets of one
// colour between the nest and the party: up puts one in, down takes one
// out, a held stick repeats after half a second; every refused move shows
// why; A confirms and B undoes every move of the visit. The screen only
// changes the numbers in its record, the game moves the creatures. The
// ship menu chooses one of the ship's two containers and hands over to its
// container screen with the same group record. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenWidgets.h"

class Controller;
class Graphics;
class QKRArchive;

namespace cw::Screen {
class ContenaCounter;
}

namespace cw::newScreen {

class ObjContena : public ::Screen::ObjBase {
 public:
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kPopCooldown = 0.0668f;
  static constexpr int kMessages = 6;
  static constexpr int kMaxTufflets = 100;
  // The colour a screen opened with no record builds its own with (red).
  static constexpr std::int32_t kDummyColour = 1;
  enum Hold : int { kHoldIdle = 0, kUpWaiting = 1, kUpRepeating = 2, kDownWaiting = 3, kDownRepeating = 4 };

  explicit ObjContena(const char* name) { setName(name); }

  cw::Screen::DispMemberContena* mRecord = nullptr;
  cw::Screen::DispMemberContena mOwnRecord;
  // The record's fields as they were at the opening.
  cw::Screen::DispMemberContena mSavedRecord;
  bool mDebtRepaid = false;
  Controller* mPad = nullptr;
  cw::Screen::ContenaCounter* mPageScreen = nullptr;
  T2DScreen::Mgr* mCapsuleScreen = nullptr;
  T2DScreen::Mgr_tuning* mSpotScreen = nullptr;
  Q2DPane* mSpot = nullptr;
  Q2DPane* mMessagePanes[kMessages] = {};  // 'mg_1' ... 'mg_6'
  cw::Screen::FadeAlpha mMessageFaders[kMessages];
  int mMessageIndex = 0;
  Q2DPane* mArrows[2] = {};  // 'Nya_u', 'Nya_l'
  cw::Screen::FadeAlpha mArrowFaders[2];
  cw::Screen::ScaleMgr mArrowScales[2];
  float mArrowHome[2][2] = {};
  std::uint8_t mArrowAlpha = 255;
  float mPopCooldown[2] = {};  // up, down
  cw::Screen::CallBack_Picture* mPictureCallback = nullptr;
  cw::Screen::TreasurePicture mPicture;
  Q2DPane* mTufflets[kMaxTufflets] = {};
  int mTuffletCount = 0;
  Q2DPane* mNestGroup = nullptr;   // 'Nonyon'
  Q2DPane* mNestIcon = nullptr;    // 'NonyonI'
  Q2DPane* mPartyGroup = nullptr;  // 'Ntiretu'
  Q2DPane* mPartyIcon = nullptr;   // 'NtiretuI'
  cw::Screen::ScaleMgr mNestScale;
  cw::Screen::ScaleMgr mPartyScale;
  int mHoldState = kHoldIdle;
  float mHoldDelay = 0.5f;
  float mHoldTimer = 0.0f;
  int mExitCode = 1;
  float mOpen = 0.0f;
  float mSlideX = 800.0f;
  float mSlideY = 0.0f;
  float mClock = 0.0f;
  bool mDrawn = false;
  float mSpotAngle = 0.0f;
  float mSpotHome[2] = {};
  float mSpotScale = 1.0f;
  // The arrows' bob, kept over every container screen of the run.
  static float sArrowPhase;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishMain() override { mClock = 0.0f; }
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

  // One frame of the input; true once A or B was taken.
  bool input();
  void moveIn(bool repeating);
  void moveOut(bool repeating);

 private:
  void refuse(int message, bool in, bool repeating);
  void showMessage(int message);
  void visuals();
  void handOver();
};

// The container scene of types 10004 to 10008: it reports 10004 for a
// container record, else the type its ship-menu sub-record chooses
// (choice 1 10007, 2 10008).
class Contena : public ::Screen::TableScene {
 public:
  explicit Contena(std::uint32_t type) : TableScene(*::Screen::findSceneEntry(type)) { mType = 10004; }
  std::uint32_t getSceneType() const override { return mType; }
  void doCreateObj(QKRArchive* archive) override;

  std::uint32_t mType;
};

class ObjUfoMenu : public ::Screen::ObjBase {
 public:
  static constexpr float kSlideSeconds = 0.35f;

  explicit ObjUfoMenu(const char* name) { setName(name); }

  cw::Screen::DispMemberUfoGroup* mGroupRecord = nullptr;
  cw::Screen::DispMemberUfoGroup mDefaultGroup;
  T2DScreen::Mgr_tuning* mMainScreen = nullptr;
  T2DScreen::Mgr* mIconScreen = nullptr;
  int mRow = 0;
  cw::Screen::ChoiceCursor mMenuCursor;
  cw::Screen::AnimGroup* mPaneAnims = nullptr;
  cw::Screen::AnimGroup* mIconAnims = nullptr;
  // 'P_w_00', 'P_w_s00', 'P_b_00', 'P_b_s_00'.
  Q2DPane* mIcons[4] = {};
  Q2DPane* mIconGroups[2] = {};  // 'Nall_w', 'Nall_b'
  Q2DPane* mContainers[2] = {};  // 'N00_c', 'N01_c'
  float mSlideX = 800.0f;
  float mClock = 0.0f;
  bool mDrawn = false;
  bool mReturned = false;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  void finishFadeIn() override;
  bool updateMain() override;
  void finishMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override { mMenuCursor.hide(); }
  void onDraw(Graphics& graphics) override;

 private:
  void setIconAlphas();
  void visuals();
};

// The ship menu's scene: only the field HUD and the two ship containers
// may follow it.
class UfoMenu : public ::Screen::TableScene {
 public:
  UfoMenu() : TableScene(*::Screen::findSceneEntry(10009)) {}
  void doCreateObj(QKRArchive* archive) override;
  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override;
  void prepareBack(::Screen::SetSceneArg* arg) override { arg->mRemember = false; }
};

}  // namespace cw::newScreen
