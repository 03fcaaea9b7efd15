// File: cw/ScreenWidgets.h
//
// Pane widgets that put other content into a layout: a second screen
// drawn in place of a host pane (optionally taking the host's size and
// colours and animated), the treasure pictures with their half-range
// plays, game messages drawn in text boxes, a text box's message inside an
// animated balloon, and the choice cursor of the menus that pops the
// selected choice and glides two cursor effects to its anchors. Game
// thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/Lib2D.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"
#include "efx2d/T2DEffects.h"

class QKRArchive;

namespace cw::Screen {

class CallBack_Screen : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  // `subPane` is the sub-screen's pane with the tag (the game stops when
  // it is missing).
  CallBack_Screen(T2DScreen::Mgr* subScreen, std::uint64_t tag);
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& context) override;

  T2DScreen::Mgr* mSubScreen = nullptr;
  Q2DPane* mSubPane = nullptr;
  Q2DPane* mHostPane = nullptr;
  float mSubScale = 1.0f;
  float mSubOffsetX = 0.0f, mSubOffsetY = 0.0f;

 protected:
  // The sub-pane placed over the host pane.
  void placeSubPane();
};

class CallBack_Picture : public CallBack_Screen {
 public:
  using CallBack_Screen::CallBack_Screen;
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& context) override;

  AnimGroup* mAnim = nullptr;
};

CallBack_Picture* setCallBackPicture(QKRArchive* archive, const char* layout, std::uint64_t subTag,
                                     T2DScreen::Mgr* host, std::uint64_t hostTag);
CallBack_Picture* setCallBackTreasure3D(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag);
CallBack_Picture* setCallBackTreasure3DSmall(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag);

// Plays the first half (0 ... 20), the second half (21 ... 40) or the whole
// of a treasure picture's animation, switching at a half's end.
class TreasurePicture {
 public:
  enum Range : int { kNone = 0, kSecondHalf = 1, kFirstHalf = 2, kWhole = 3 };

  void init(CallBack_Picture* picture) {
    mPicture = picture;
    mRangeState = kNone;
  }
  void playFirstHalf();
  void playSecondHalf();
  void playWhole();

  CallBack_Picture* mPicture = nullptr;
  int mRangeState = kNone;

 private:
  AnimGroup* group() const { return mPicture != nullptr ? mPicture->mAnim : nullptr; }
  void playNow(float start, float end);
};

// A text box's message in the animated balloon "anim_text.blo".
class AnimText_Screen : public CallBack_Screen {
 public:
  AnimText_Screen(T2DScreen::Mgr* subScreen, int colorType);
  void update() override;

  void setMessageId(std::uint64_t id);
  void resetAnim();
  void open(float delay);
  void close();
  void setBlink(float period, float phase);
  // A message change that waits for the balloon to close.
  void requestChange(std::uint64_t id) {
    mChangeRequested = true;
    mPendingMessageId = id;
    close();
  }

  AnimScreen* mAnim = nullptr;
  bool mPlaying = false;
  Q2DPane* mBody = nullptr;  // "msg_body"
  Q2DPane* mBack = nullptr;  // "msg_back"
  bool mChangeRequested = false;
  std::uint64_t mPendingMessageId = 0;
  float mBlinkTime = 0.0f;
  float mBlinkPeriod = 0.0f;
  float mBlinkFade = 1.0f;
  float mBlinkSmoothed = 0.0f;
  bool mBlinkOn = false;
  float mAlphaFactor = 1.0f;
  int mColorType = 0;
  // Text colours 0 and 1 and back colours 0 and 1 of types 1 ... 3 (row 0
  // is type 0's back pair, read from the layout).
  std::uint32_t mText[4][2] = {};
  std::uint32_t mBackColours[4][2] = {};
  std::uint32_t mBlinkA = 0, mBlinkB = 0;
  std::uint32_t mLastTextColor = 0;
};

AnimText_Screen* setCallBackAnimText(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag,
                                     int colorType = 0);

class ChoiceCursor {
 public:
  static constexpr int kMaxChoices = 16;
  enum State : int { kOff = 0, kWaiting = 1, kShown = 2, kHidden = 3 };

  void init();
  void setupPair(T2DScreen::Mgr* screen, const std::uint64_t tags0[4], const std::uint64_t tags1[4]);
  void setupNumbered(T2DScreen::Mgr* screen, int count, std::uint64_t choiceTag, std::uint64_t highlightTag,
                     std::uint64_t labelTag);
  void setupNumberedWithAnchors(T2DScreen::Mgr* screen, int count, std::uint64_t choiceTag,
                                std::uint64_t highlightTag, std::uint64_t labelTag, std::uint64_t leftTag,
                                std::uint64_t rightTag);
  void reset();
  // Ignored for n ≥ the choice count.
  void select(int n);
  void selectWithSound(int n);
  void setSelectedNow(int n);
  void show(float delay);
  void hide();
  void updateCursor();
  void updateScale();

  int mCursorState = kOff;
  float mDelay = 0.0f;
  std::int16_t mChoiceCount = 0;
  std::int16_t mSelected = 0;
  std::int16_t mPrevious = 0;
  float mPulseTime = 0.0f;
  float mPulsePeriod = 1.0f;
  Q2DPane* mChoicePanes[kMaxChoices] = {};
  Q2DPane* mHighlightPanes[kMaxChoices] = {};
  Q2DPane* mLabelPanes[kMaxChoices] = {};
  ScaleMgr mScales[kMaxChoices];
  Q2DPane* mLeftAnchors[kMaxChoices] = {};
  Q2DPane* mRightAnchors[kMaxChoices] = {};
  bool mShown = false;
  bool mRecolor = false;
  bool mScaleEnabled = false;
  float mSelectedScale = 1.0f;
  float mPos[2][2] = {};
  float mFrom[2][2] = {};
  bool mMoving = false;
  float mMoveTimer = 0.0f;
  efx2d::T2DCursor mCursors[2];

 private:
  void createCursors();
};

}  // namespace cw::Screen
