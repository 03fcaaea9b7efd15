// File: Delvane/challengeSelect2D.h
//
// The challenge stage select (scene 10039): thirty stage tiles on a grid
// of five columns showing a seed (not open), a leaf (open), a flower
// (cleared) or a special flower (completed), the cursor limited to the
// open stages, the selected stage's panel (name, floors, sprays, plant
// creatures by colour, both high scores), the one-player/two-player
// window opened with A, the rules window toggled with Z and the way out
// through the confirm-end window with B. A chosen stage sends the seeds
// of the five colours flying into its tile; the scene ends once every
// seed has landed and the record gets the stage and the play mode
// (result 3), or 2 when the player left. Values read from the stage list
// and the save data are held to what the panel can show. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Delvane/challengeScreens.h"
#include "Delvane/dvWindows.h"
#include "Screen/TableScene.h"
#include "cw/ScreenAnimators.h"
#include "efx2d/T2DEffects.h"

class Controller;

namespace Game {
struct CourseInfo2D;
}

namespace Delvane {

// A stage tile: icon, frame and hole panes, its pop and wobble.
class TStageTile {
 public:
  static constexpr float kPulseScale = 1.5f;
  static constexpr float kHighlightStep = 0.05f;
  static constexpr float kWobblePhaseStep = 0.25f;

  void init(Q2DPane* icon, Q2DPane* frame, Q2DPane* hole, int index);
  // The icon shows the texture of that kind.
  void setKind(int kind);
  void pop() { mPop.up(0.3f, 30.0f, 0.6f, 0.0f); }
  // True on the frame a new tile changes into its final kind.
  bool grow();
  void shrink();
  void setFrameAlpha(float f, std::uint8_t tileAlpha);
  void wobbleUpdate(int selected, bool moved);

  Q2DPane* mIconPane = nullptr;
  Q2DPane* mFramePane = nullptr;
  Q2DPane* mHolePane = nullptr;
  cw::Screen::ScaleMgr mPop;
  float mScale = 1.0f;
  float mHighlight = 0.0f;
  int mKind = 0;
  int mFinalKind = 0;
  bool mIsNew = false;
  float mWobbleX = 0.0f, mWobbleY = 0.0f;
  int mIndex = 0;
  float mPhase = 0.0f;
  // Where the layout put the panes (after anchoring them at their centre).
  float mHome[3][2] = {};
};

// The seeds of one creature colour flying from their packet into a tile.
class TSeedShower {
 public:
  static constexpr int kSeeds = 50;
  enum SeedState : int { kDone = 0, kArc = 2, kRise = 3, kFly = 4, kDrop = 5 };
  struct Seed {
    int mState = kDone;
    float mPhase = 0.0f;
    int mColumn = 0;
    float mX = 0.0f, mY = 0.0f;
    float mOriginX = 0.0f, mOriginY = 0.0f;
    float mSwing = 0.0f;
    float mHop = 0.0f;
  };

  void clear();
  void setLanding(float x, float y) {
    mLandingX = x - 10.0f;
    mLandingY = y;
  }
  void launch(float startPhase);
  // One frame; lands count into `landed`.
  void update(std::int32_t* landed);
  bool isDone() const;
  void draw();
  // The seeds that fly: the count, at most 50.
  int flying() const { return mCount < kSeeds ? mCount : kSeeds; }

  Q2DPane* mLeftPane = nullptr;
  Q2DPane* mRightPane = nullptr;
  Q2DPane* mFlowerPane = nullptr;
  float mLandingX = 0.0f, mLandingY = 0.0f;
  float mRightOffsetX = 0.0f, mRightOffsetY = 0.0f;
  float mFlowerOffsetX = 0.0f, mFlowerOffsetY = 0.0f;
  Seed mSeeds[kSeeds];
  std::int32_t mCount = 0;
  float mPacketSpeed = 0.0f;
};

// A spray count as a bar and one of three icons.
class TSprayGauge {
 public:
  void setValue(int n);
  void update();

  Q2DPane* mBarPane = nullptr;
  Q2DPane* mIcons[3] = {};
  float mTarget = 0.0f;
  float mCurrent = 0.0f;
};

class TChallengeSelect : public TTestBase {
 public:
  static constexpr int kStages = 30;
  static constexpr int kColumns = 5;
  static constexpr int kColours = 5;
  // The panel's bounds: scores, creature and spray counts, floors.
  static constexpr std::int32_t kMaxScore = 1000000;
  static constexpr std::int32_t kMaxCount = 100;
  enum Direction : int { kNone = -1, kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

  // The four tile textures by kind (seed, leaf, flower, special flower).
  static const void* sTileTextures[4];
  static int sCursorColumn;
  static int sCursorRow;
  static std::int32_t sSeedsLanded;
  static std::uint8_t sTileAlpha;

  TChallengeSelect();
  ~TChallengeSelect() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override { return mRecord; }

  // Stage queries ("T2Assert" for an index outside 0 ... 29).
  int iconKind(int index) const;
  int finalKind(int index) const;
  bool isNewStage(int index) const;
  int openCount() const;
  void setStageName(int index);
  void fillInfo(int index);
  void startDive();
  void resetShowers();
  void launchShowers();

  bool isPlayModeClosed() const;
  bool isRuleWindowClosed() const;

  DispMemberChallengeSelect* mRecord = nullptr;
  cw::Screen::DispMemberWorldMapInfoWin0* mConfirmRecord = nullptr;
  TChallengeScreen* mMainScreen = nullptr;
  TChallengePlayModeScreen* mPlayModeScreen = nullptr;
  TChallengeSelectExplanationWindow* mRuleWindow = nullptr;
  TNumberMsgId* mStageNames = nullptr;
  efx2d::T2DChalDive* mDiveEffect = nullptr;

  TStageTile mTiles[kStages];
  TSeedShower mShowers[kColours];
  TSprayGauge mSprayGauges[2];

  std::uint32_t mHighScore1P = 0, mHighScore2P = 0;
  std::uint32_t mRed = 0, mYellow = 0, mBlue = 0, mWhite = 0, mPurple = 0;
  std::uint32_t mSprayPCount = 0, mSprayRCount = 0, mFloors = 0;
  TScaleUpCounter* mHighScore1PCounter = nullptr;
  TScaleUpCounter* mHighScore2PCounter = nullptr;
  TScaleUpCounter* mColourCounters[kColours] = {};
  TScaleUpCounter* mSprayPCounter = nullptr;
  TScaleUpCounter* mSprayRCounter = nullptr;
  TScaleUpCounter* mFloorCounter = nullptr;

  Q2DPane* mNames[2] = {};  // "Tyel1", "Tyel2"
  float mNameHome[2][2] = {};
  Q2DPane* mFirstFrame = nullptr;  // "Pselec00"

  int mSelected = 0;
  int mLastIndex = 0;
  int mRepeatCount = 0;
  float mRepeatScale = 1.0f;
  int mMoveDir = kNone;
  bool mMoving = false;
  float mNameSlide = 1.0f;
  bool mChosen = true;
  bool mDiving = false;
  bool mDiveStarted = false;
  float mDiveTilt = 0.0f;
  std::uint8_t mDimAlpha = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateMain() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  const Game::CourseInfo2D* stage(int index) const;
  TConfirmEndWindow* endWindow() const;
  Controller* mPad = nullptr;
  void readInput(bool& moved);
  bool moveCursor(int direction);
  void updateNameSlide();
  void updateDive();
  void updateDim();
};

class TChallengeSelectScene : public ::Screen::TableScene {
 public:
  TChallengeSelectScene() : TableScene(*::Screen::findSceneEntry(10039)) {}
  void doCreateObj(QKRArchive* archive) override;
  // Starts the select screen only; the end window waits for B.
  bool doStart(const ::Screen::StartSceneArg* arg) override;

  TChallengeSelect* mSelect = nullptr;
  TConfirmEndWindow* mEndWindow = nullptr;
};

}  // namespace Delvane
