// File: Delvane/vsSelect2D.h
//
// The versus stage select (scene 10041): a list of the versus stages as
// pictures that does not wrap, the selected stage's name above it, both
// sides' handicaps (1 to 10, each on its own controller: side 1 the scene
// manager's pad, side 2 port 1's), the running wins with one portrait per
// side whose expression follows the score, a two-page rule window, and
// the decision: the screen zooms into the chosen picture while both pods
// fly in and land on it; 15 frames after both lights are full the scene
// ends and the record gets the stage and both handicaps (result 3).
// Player 1 may quit instead through the confirm-end window (result 2).
// Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Delvane/dvWindows.h"
#include "Delvane/scrollList.h"
#include "Delvane/vsSelectParts.h"
#include "Screen/TableScene.h"
#include "cw/ScreenWidgets.h"

class Controller;
class Q2DPictureEx;

namespace Delvane {

class TVsSelectScreen : public TScreenBase {
 public:
  using TScreenBase::TScreenBase;
  void create(const char* fileName, std::uint32_t flags) override;

  // Clips "Pbbr1" to the box of "PICT_075" (set every frame).
  TCallbackScissor* mPortraitClip = nullptr;
};

class TVsSelectListScreen : public TScreenBase {
 public:
  using TScreenBase::TScreenBase;
  // Only the panes: the list has no animations.
  void update() override;
};

class TVsSelect : public TScrollList {
 public:
  static constexpr int kRows = 5;
  static constexpr int kStagePictures = 10;
  static constexpr int kExpressions = 5;
  static constexpr int kRuleLines = 6;
  static constexpr int kRuleKeys = 12;
  static constexpr int kZoomFrames = 25;
  static constexpr int kBumpFrames = 15;
  enum Decision : int { kChoosing = 0, kZooming = 1, kCancelling = 2, kLanded = 3 };
  enum ListEnd : int { kInside = 0, kAtFirst = 1, kAtLast = 2 };

  struct RuleEntry {
    int mKey;
    const char* mIcon;
    const char* mMessage;
  };
  static const RuleEntry kRuleTable[kRuleKeys];
  static const char* const kStagePictureFiles[kStagePictures];
  static const RuleEntry& findRuleEntry(int key);

  TVsSelect();
  ~TVsSelect() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override { return mRecord; }
  void setupList() override;
  void refreshSelection() override;
  int getEntryCount() override { return mStageCount; }
  std::uint64_t getEntryMsgId(int entry) override;
  void onRowFilled(int row, int entry, bool) override;

  // The picture number of a list entry ("T2Assert" outside the table).
  int pictureOfEntry(int entry) const;
  int cursorEntry() const;
  bool isRuleWindowClosed() const;

  void startDecision();
  void resetDecision();
  void launchPods();
  void updateZoom();
  void updatePods();
  void updateArrival();
  void showChosenPicture();
  void updateFaces();
  void updatePortraits();
  void setFace(int side, int expression);

  DispMemberVsSelect* mRecord = nullptr;
  cw::Screen::DispMemberWorldMapInfoWin0* mConfirmRecord = nullptr;
  Controller* mPad2 = nullptr;
  QKRArchive* mTextureArchive = nullptr;
  TNumberMsgId* mCourseNames = nullptr;

  TVsSelectScreen* mMainScreen = nullptr;
  TVsSelectListScreen* mListScreen = nullptr;
  TScreenBase* mBgScreen = nullptr;
  TScreenBase* mFireScreen = nullptr;
  TScreenBase* mPodScreens[2] = {};
  TScreenBase* mIconSheet = nullptr;
  TVsSelectExplanationWindow* mRuleWindow = nullptr;

  int mStageCount = 0;
  const void** mPictures = nullptr;
  const void* mPortraits[2][kExpressions] = {};

  Q2DPane* mClipReference = nullptr;  // "PICT_075"
  Q2DPane* mCourseTitle = nullptr;    // "Tbmenu11"
  Q2DPane* mSpot = nullptr;           // "Pspot0"
  Q2DPane* mStar = nullptr;           // "Nstartuf"
  Q2DPane* mListFrame = nullptr;      // "Nlist"
  Q2DPane* mRowPictures[kRows] = {};
  Q2DPane* mRowFrames[kRows] = {};
  Q2DPane* mPrompts[3] = {};
  Q2DPane* mNamePlates[2] = {};
  Q2DPane* mPortraitPanes[2][6] = {};
  Q2DPane* mRuleGroup = nullptr;
  Q2DPane* mRuleArrows[2] = {};
  Q2DPane* mRuleTexts[kRuleLines] = {};
  Q2DPane* mRuleShadows[kRuleLines] = {};
  Q2DPane* mRuleIconSpots[kRuleLines] = {};
  Q2DPane* mRuleIcons[kRuleKeys] = {};
  float mRuleGroupX = 0.0f, mRuleGroupY = 0.0f;
  cw::Screen::CallBack_Picture* mArrow = nullptr;
  cw::Screen::TreasurePicture mArrowState;
  float mListClip[4] = {0.0f, 0.0f, 640.0f, 480.0f};

  THandicapGauge* mGauges[2] = {};
  TPod* mPods[2] = {};
  TVsSelectCBWinNum* mWinCounters[2] = {};
  efx2d::T2DCountKira* mSparkle = nullptr;
  TVsSelectIndPane* mHaze = nullptr;
  Q2DPictureEx* mZoomPicture = nullptr;
  float mSparkleX = 0.0f, mSparkleY = 0.0f;

  std::int32_t mHandicap[2] = {1, 1};
  std::uint32_t mShownHandicap[2] = {};
  std::uint32_t mShownWins[2] = {};
  int mDecisionState = kChoosing;
  bool mDecided = false;
  bool mInputEnabled = false;
  int mRulePage = 0;
  bool mFlipping = false;
  float mFlipPhase = 0.0f;
  bool mSwapPending = true;
  float mRuleSlide = 0.0f;
  float mArrowPhase = 0.0f;
  int mListEnd = kInside;
  int mBumpTimer = 0;
  bool mChosen = true;
  bool mWinPending = true;
  int mChoosingFrames = 0;
  float mBrightness = 1.0f;
  float mStarFactor = 1.0f;
  float mTitleSlide = 0.0f;
  int mDarkAlpha = 0;
  int mEndCounter = 0;
  int mZoomFrame = 0;
  float mHazePhase = 0.0f;
  float mZoomShift = 0.0f;
  int mFaceState = -1;
  float mFlipAngle = 0.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  void finishFadeIn() override;
  bool updateMain() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void readInput();
  void changeHandicap(int side, Controller* pad);
  void startPageFlip();
  void toggleRuleWindow();
  void showLastWin();
  void placeForZoom();
  void updateRuleWindow();
  void updateRows();
  void fillRulePage();
  void composeChosenPicture(Graphics& graphics);
  void drawRuleIcons();
  void loadStagePictures(QKRArchive* archive);
  void takePanes();
  void openOnInitialEntry();
};

class TVsSelectScene : public ::Screen::TableScene {
 public:
  TVsSelectScene() : TableScene(*::Screen::findSceneEntry(10041)) {}
  void doCreateObj(QKRArchive* archive) override;
  bool doStart(const ::Screen::StartSceneArg* arg) override;

  TVsSelect* mSelect = nullptr;
  TConfirmEndWindow* mEndWindow = nullptr;
};

}  // namespace Delvane
