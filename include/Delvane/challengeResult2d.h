// File: Delvane/challengeResult2d.h
//
// The challenge result (scene 10040): three plant creatures walk to the
// treasure value, the creature score and the time bonus while their
// digits roll and settle one by one, one of them settles the total; a
// total that enters the stage's three high scores is carried off to the
// right and back into the table, where the scores below it slide down and
// the last drops out of a clipped window. A stage cleared or completed
// for the first time plays its ribbon while the creatures turn five leaf
// icons into flowers. A at the end starts the save flow; when the flow is
// over (other than by cancelling) the scene is asked to end, and its
// fade-out writes 2 into the record. The new total goes into the stage's
// table as the table's insert decides. Stored scores read from the card
// are shown within the rows' six digits (blank below 0). Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Delvane/challengeScreens.h"
#include "Delvane/dvCounter.h"
#include "Screen/TableScene.h"
#include "efx2d/T2DEffects.h"

class Controller;

namespace bos::Save {
class TMgr;
}

namespace Delvane {

// A plant-creature pane that walks, turns, holds a pane and spins.
class TResultWalker {
 public:
  enum State : int { kIdle = 0, kWalk = 1, kTurn = 2, kSettle = 3, kHold = 4, kSpin = 5 };

  void bind(Q2DPane* pane);
  void reset();
  void update(float speed);
  void attach(Q2DPane* stick);
  float headingError() const;
  void turn(float speed);
  void faceTarget() { mHeading = wrap(mHeading + headingError()); }
  void walkTo(float x, float y, int activeFrames);
  void turnTo(float x, float y) {
    mTargetX = x;
    mTargetY = y;
    mState = kTurn;
    mActiveFrames = 1;
  }
  static float wrap(float angle);

  Q2DPane* mPane = nullptr;
  Q2DPane* mStick = nullptr;
  float mTargetX = 0.0f, mTargetY = 0.0f;
  float mHomeX = 0.0f, mHomeY = 0.0f;
  float mX = 0.0f, mY = 0.0f;
  float mVelocityX = 0.0f, mVelocityY = 0.0f;
  float mDesiredX = 0.0f, mDesiredY = 0.0f;
  float mHoldX = 0.0f, mHoldY = 0.0f;
  float mHeading = 0.0f;
  int mState = kIdle;
  int mActiveFrames = 0;
  int mSlot = 0;
  int mRollIndex = 0;

 private:
  void writePane();
};

// The digits of a score rolling and fixing from the units up.
class TDigitRoll {
 public:
  static constexpr int kMaxDigits = 10;
  enum State : int { kIdle = 0, kRolling = 1, kSettled = 2 };

  void init(std::uint32_t* value, int capacity, int divisor);
  void start();
  void update();
  float progress() const;

  std::uint32_t* mValue = nullptr;
  std::int32_t mTarget = 0;
  int mState = kIdle;
  int mFixedDigits = 0;
  int mDigitCount = 0;
  int mCapacity = 0;
  int mDivisor = 1;
  int mPeriod = 0;
  int mTimer = 0;
  int mDigits[kMaxDigits] = {};
};

// A pair of leaf pictures that turn into flowers.
class TIconSlot {
 public:
  void init(Q2DPane* second, Q2DPane* first) {
    mPanes[0] = second;
    mPanes[1] = first;
  }
  void reset();
  void setFlower(bool complete);
  void cornerPoint(float* x, float* y) const;
  void centrePoint(float* x, float* y) const;

  bool mUsed = false;
  Q2DPane* mPanes[2] = {};
};

class TChallengeResult : public TTestBase {
 public:
  static constexpr int kWalkers = 3;
  static constexpr int kRolls = 4;
  static constexpr int kSlots = 5;
  static constexpr int kRows = 3;
  enum TallyState : int {
    kNotStarted = 0,
    kCounting = 1,
    kGathering = 2,
    kRankIn = 3,
    kCelebration = 4,
    kLastFlowers = 5,
    kDone = 6,
  };
  // The bounds of what the rows show: six digits for the scores, five for
  // the time bonus and the treasure, four for the creatures.
  static constexpr std::uint32_t kMaxScore = 999999;
  static constexpr std::uint32_t kMaxPart = 99999;
  static constexpr std::uint32_t kMaxCreatures = 9999;

  // The tally's step factor (3.0 while A fast-forwards).
  static float sTallySpeed;
  static const int kPermutations[6][3];
  // The icon textures: leaf, flower, special flower.
  static const void* sIcons[3];

  TChallengeResult();
  ~TChallengeResult() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override { return mRecord; }

  void setup();
  void fadeAllKira();
  void tallyStart();

  DispMemberChallengeResult* mRecord = nullptr;
  TChallengeResultScreen* mMainScreen = nullptr;
  TChallengeResultDemoScreen* mDemoScreen = nullptr;
  bos::Save::TMgr* mSaveMgr = nullptr;
  Controller* mPad = nullptr;

  TCounterRV* mTotalCounter = nullptr;
  TCounterRV* mFlyingTotal = nullptr;
  TCounterRV* mTreasureCounter = nullptr;
  TCounterRV* mTimeCounter = nullptr;
  TCounterRV* mCreatureCounter = nullptr;
  TCounterRV* mHighScoreCounters[kRows] = {};
  TCounterRV* mNewScoreCounters[kRows] = {};

  std::uint32_t mTotal = 0;
  std::uint32_t mTreasureScore = 0;
  std::uint32_t mTimeBonus = 0;
  std::uint32_t mCreatureScore = 0;
  std::uint32_t mHighScore[kRows] = {};

  std::uint8_t mFlags = 0;
  bool mShowDemo = false;
  bool mShowCompleteAgain = false;
  bool mRankInDone = false;
  int mTallyState = kNotStarted;
  int mFrame = 0;
  int mRank = -1;
  bool mSaving = false;
  float mBlinkTimer = 0.0f;

  Q2DPane* mTexts[4] = {};  // "Tyel1" ... "Tyel4"
  Q2DPane* mPrompt = nullptr;
  float mPromptRamp = 0.0f;
  Q2DPane* mClipWindow = nullptr;  // "Peffect1"
  TNumberMsgId* mStageNames = nullptr;

  TResultWalker mWalkers[kWalkers];
  Q2DPane* mCreaturePanes[kWalkers] = {};
  TDigitRoll mRolls[kRolls];
  TIconSlot mSlots[kSlots];

  float mHighScoreHome[kRows][2] = {};
  float mRowOffsetX[kRows] = {};
  float mRowOffsetY[kRows] = {};
  float mFlyOffset = 0.0f;
  float mMaxRowDrop = 30.0f;
  TScissorPane* mScissors[2] = {};
  efx2d::T2DCavecompLoop* mLoopEffect = nullptr;
  float mNormalSpeed = 2.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateMain() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  TCounterRV* rollCounter(int roll) const;
  void tallyStep();
  void stepCounting();
  void stepGathering();
  void startRankIn();
  void stepRankIn();
  void finishTally();
  void celebrate();
  void stepCelebration();
  void turnToFlowers(TResultWalker& walker);
  void updateRows();
  void createLoopEffect();
  const int* drawPermutation();
};

class TChallengeResultScene : public ::Screen::TableScene {
 public:
  TChallengeResultScene() : TableScene(*::Screen::findSceneEntry(10040)) {}
  ~TChallengeResultScene() override;
  // Mounts "res_challengeResult.szs" itself ("T2Assert" without it) and
  // adds the result screen on it.
  void doCreateObj(QKRArchive* archive) override;

  QKRArchive* mArchive = nullptr;
  TChallengeResult* mResult = nullptr;
};

}  // namespace Delvane
