// File: hd/DayEndResult.h
//
// The day-end result pages: the title page (scene 20010) and the three
// list pages, items (20003), tufflet increase (20004) and mail (20005),
// which share a title band, a background constellation layer, the page
// entrance and exit frames of their window animation and a button prompt.
// Pages move to one another by setting the next scene with their own copy
// of the shared record and starting it with the page's start argument.
// Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Screen/screenArg.h"
#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenWidgets.h"
#include "hd/DispMembers.h"
#include "hd/MailTable.h"
#include "hd/ResultList.h"

namespace bos::Save {
class TMgr;
}
namespace cw::Screen {
class CallBack_Message;
}

class Controller;
class Graphics;
class Q2DAnmBase;
class Q2DPane;
class QKRArchive;

namespace hd::Screen {

class hdUtilFadePane;
class SceneDayEndResultMail;

// The start argument of the list pages: whether the page is entered
// moving forward.
class SArgDayEndResultBase : public ::Screen::StartSceneArg {
 public:
  explicit SArgDayEndResultBase(bool forward) : mForward(forward ? 1 : 0) {}
  std::uint32_t getClassSize() const override { return sizeof(SArgDayEndResultBase); }
  std::uint8_t mForward;
};

template <std::uint32_t Type>
class SArgDayEndResultPage : public SArgDayEndResultBase {
 public:
  using SArgDayEndResultBase::SArgDayEndResultBase;
  std::uint32_t getSceneType() const override { return Type; }
  std::uint32_t getClassSize() const override { return sizeof(SArgDayEndResultPage); }
};
using SArgDayEndResultItem = SArgDayEndResultPage<20003>;
using SArgDayEndResultIncP = SArgDayEndResultPage<20004>;
using SArgDayEndResultMail = SArgDayEndResultPage<20005>;

// A 2D animation resource of an archive and its own frame counter.
struct hdFrameAnm {
  // Loads `name` from the archive; a missing or malformed one stops the
  // game with "no name resource (%s) \n".
  bool load(QKRArchive* archive, const char* name);
  // Bound to the pane (its transform, or the screen's materials).
  void bind(Q2DPane* pane);
  // Frames of the resource (at least 1).
  int length() const;
  // The frame counter onto the animation; the pane (when given) animated.
  void apply(Q2DPane* pane) const;
  void applyAt(float frame, Q2DPane* pane) const;
  // One frame further, back to 0 at the end.
  void advance();

  Q2DAnmBase* mAnm = nullptr;
  float mFrame = 0.0f;
};

// A layout of the archive on the current heap; a missing or malformed one
// stops the game with "no name resource (%s) \n" (null returned).
T2DScreen::Mgr_tuning* loadTunedScreen(QKRArchive* archive, const char* name, std::uint32_t flags);

// The result screens' small shared steps: the save prompt made with its
// screens' resources on the current heap and the pad (with or without its
// continue question), and run; the frame's size (640 x 480 without a video mode);
// a pane of the screen shown or hidden by its tag; a counter showing a
// value at once; a black box of that alpha over the whole frame.
bos::Save::TMgr* makeSavePrompt(Controller* pad, bool noContinueQuestion);
// One frame of the open save prompt: its answer once it has finished (0
// saved, 1 back, 2 not saved and on, 3 not saved and stop), else -1.
int updateSavePrompt(bos::Save::TMgr* save);
// A frame of the open save prompt of a screen its answer ends: saved, or
// not saved and on (0, 2), finish it (`state` 1); back (1) closes the
// prompt (`openBit` cleared from `flags`).
void runEndingSavePrompt(bos::Save::TMgr* save, std::uint8_t& flags, std::uint8_t openBit, std::int32_t& state);
void renderFrameSize(float& width, float& height);
void showPane(T2DScreen::Mgr* screen, const char* tag, bool show);
void setCounterValue(cw::Screen::CallBack_CounterRV* counter, std::uint32_t value);
void drawShade(Graphics& graphics, std::uint8_t alpha);

// Checks the scene record: ('HD', 'RSLT') or the game stops with
// "disp member err"; null then.
DispDayEndResult* dayEndRecord(const ::Screen::ObjBase* object, const char* file, int line);

class ObjDayEndResultBase : public ::Screen::ObjBase {
 public:
  enum PageFlag : std::uint32_t {
    kLongList = 1u << 0,
    kSavePromptOpen = 1u << 2,
    kEnteredBack = 1u << 3,
    kLeavingBack = 1u << 4,
    kSkip = 1u << 5,
    kTallyDone = 1u << 6,
    kLossSkip = 1u << 7,
    kLossDone = 1u << 8,
  };

  // The window-animation frames of the page's moves: entering and
  // leaving, forward and back.
  struct PageFrames {
    int mEntranceStart, mEntranceEnd, mExitStart, mExitEnd;
    int mBackEntranceStart, mBackEntranceEnd, mBackExitStart, mBackExitEnd;
  };

  explicit ObjDayEndResultBase(const PageFrames& frames) : mFrames(frames) {}

  // Asks the manager for the page of that scene type with this page's copy
  // of the record; false when refused (the page stays).
  bool goToPage(std::uint32_t sceneType, bool forward);
  bool has(std::uint32_t flag) const { return (mPageFlags & flag) != 0; }

  T2DScreen::Mgr_tuning* mTitleBand = nullptr;
  hdFrameAnm mTitleBandBck, mTitleBandBpk;
  T2DScreen::Mgr_tuning* mPage = nullptr;
  hdFrameAnm mWindowAnm, mTitleAnm, mScrollAnm, mColourAnm;
  T2DScreen::Mgr_tuning* mConstellation = nullptr;
  hdFrameAnm mConstellationAnm;
  float mFadeFrame = 0.0f;
  float mLimitStart = 0.0f;
  float mLimitEnd = 1.0f;
  hdUtilFadePane* mButtonPrompt = nullptr;
  std::uint32_t mPageFlags = 0;
  QKRArchive* mArchive = nullptr;
  const PageFrames mFrames;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  void finishMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  virtual void updateAnimations();

  // The page screen with its window animation on 'NitemW' and its title
  // animation on 'Ntitle' (window panes beyond 'NitemW' passed by the
  // page), the texture-scroll and colour animations on the whole screen,
  // and the constellation layer.
  void makePage(const char* layout, std::uint32_t flags, const char* bck, const char* btk, const char* brk,
                const char* constellation, const char* constellationBpk);
  // The window animation at the fade frame onto 'NitemW', then the frame
  // one further; the constellation's alpha rising (`in`) or falling.
  bool stepPageFade(bool in);
  // Draws the page screen at its offset.
  void drawPage(Graphics& graphics);

  Q2DPane* mWindowPane = nullptr;
  Q2DPane* mTitlePane = nullptr;
  Q2DPane* mConstellationAll = nullptr;
};

// The items page: the rows brought home today scroll up into a six-row
// window one by one, each adding its pokos to the today counter, then the
// new total shows; afterwards a long list scrolls with Up and Down and A
// moves on to the increase page. A skips the tally.
class ObjDayEndResultItem : public ObjDayEndResultBase, public ResultListWindow {
 public:
  enum State : int { kIdleState = 0, kScrollUp = 1, kScrollDown = 2, kTally = 3, kTallyEnd = 4, kWaitTotal = 5 };

  ObjDayEndResultItem() : ObjDayEndResultBase({0, 29, 116, 145, 170, 202, 270, 299}) {
    setName("ObjDayEndResultItem");
  }

  std::int32_t mState = kTally;
  hdFrameAnm m3dAnm;
  cw::Screen::CallBack_CounterRV* mTodayCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mTotalCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mRowCounters[2] = {};
  std::int32_t mTotalPokos = 0;
  std::int32_t mTodayPokos = 0;
  std::int32_t mRowValue[2] = {};
  std::int32_t mWait = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  void updateAnimations() override;

 private:
  void tallyStep();
  void skip();
  void drawRows(Graphics& graphics, const DispDayEndResultItem& item);

  DispDayEndResult* mRecord = nullptr;
  Q2DPane* mAll = nullptr;
  Q2DPane* m3d = nullptr;
};

// The tufflet increase page: the increase panel counts each keepable
// colour's tufflets before and after the day with an arrow up or down;
// Z slides to the loss panel of the day's and all losses by cause. Each
// panel rolls its counters one after another on its first showing; A
// skips the roll. A goes on to the mail page, B back to the items page.
class ObjDayEndResultIncP : public ObjDayEndResultBase {
 public:
  enum State : int {
    kIncrease = 0,
    kToLoss = 1,
    kLoss = 2,
    kToIncrease = 3,
    kIncreaseTally = 4,
    kLossTally = 5,
  };
  static constexpr int kRows = 5;
  static constexpr int kLossCounters = 14;

  ObjDayEndResultIncP() : ObjDayEndResultBase({0, 30, 116, 145, 170, 205, 270, 299}) {
    setName("ObjDayEndResultIncP");
  }


  std::int32_t mState = kIncreaseTally;
  hdFrameAnm mIncreaseSlide, mLossSlide;
  cw::Screen::CallBack_CounterSlot* mRowCounters[2 * kRows] = {};
  // The increase row (0 ... 4) of each row counter.
  std::int32_t mCounterRow[2 * kRows] = {};
  std::int32_t mRowCounterCount = 2 * kRows;
  cw::Screen::CallBack_CounterRV* mTotals[2] = {};
  cw::Screen::CallBack_CounterSlot* mLossCounters[kLossCounters] = {};
  cw::Screen::CallBack_CounterRV* mLossTotals[2] = {};
  cw::Screen::ScaleMgr mArrowScale;
  std::int32_t mBefore[IncPData::kColours] = {};
  std::int32_t mAfter[IncPData::kColours] = {};
  std::int32_t mLossToday[IncPData::kCauses] = {};
  std::int32_t mLossTotal[IncPData::kCauses] = {};
  float mArrowAngle[6] = {};
  std::int32_t mWait = 20;
  std::uint8_t mContainers = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  void updateAnimations() override;

 private:
  // One frame of a counter chain; true once its last counter shows its
  // value. `sound` gives the start sound of counter i.
  template <typename Sound>
  bool chain(cw::Screen::CallBack_CounterSlot** counters, int count, Sound sound);
  void endIncreaseTally();
  void lossEndSounds();
  void showArrows();
  void applyArrows(float scale);

  DispDayEndResult* mRecord = nullptr;
  Q2DPane* mArrows[6] = {};
  Q2DPane* mIncreasePanel = nullptr;
  Q2DPane* mLossPanel = nullptr;
};

// The mail page: announces the day's new mail with a sound and a spring
// of its icon, shows its text and animated icon, leafs through the mails
// of up to 20 earlier days with L and R, goes back with B, and with A opens
// the save prompt, whose answer ends the results.
class ObjDayEndResultMail : public ObjDayEndResultBase {
 public:
  enum State : int {
    kInput = 0,
    kToNewer = 1,
    kToNewerEnd = 2,
    kToOlder = 3,
    kToOlderEnd = 4,
    kAnnounce = 5,
    kSpringX = 6,
    kSpringY = 7,
  };
  struct IconSet {
    const void** mTextures = nullptr;
    int mCount = 0;
  };
  static constexpr int kMaxIconFrames = 1000;

  ObjDayEndResultMail() : ObjDayEndResultBase({0, 32, 109, 149, 169, 205, 264, 299}) {
    setName("ObjDayEndResultMail");
  }


  // The list position shown (0 the day's mail).
  int position() const { return mToday - mShownDay; }

  std::int32_t mState = kAnnounce;
  T2DScreen::Mgr_tuning* mBigIcon = nullptr;
  hdFrameAnm mBigIconAnm;
  bos::Save::TMgr* mSave = nullptr;
  hdFrameAnm mSlideAnm, mIconPaneAnm;
  float mSlideFrame = 0.0f;
  cw::Screen::CallBack_CounterDay* mDayCounter = nullptr;
  std::int32_t mToday = 1;
  std::int32_t mShownDay = 1;
  IconSet mIconSets[MailTable::kRecent];
  std::int32_t mIconFrame = 0;
  hdUtilFadePane* mArrowOlder = nullptr;
  hdUtilFadePane* mArrowNewer = nullptr;
  cw::Screen::CallBack_Message* mText = nullptr;
  float mIconScale[2] = {0.0f, 0.0f};
  float mIconSpeed[2] = {0.4f, 0.0f};
  std::int32_t mBigIconFade = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  void updateAnimations() override;

 private:
  SceneDayEndResultMail* scene() const;
  // The mail number at a list position (-1 past the list).
  int mailAt(int position) const;
  void refresh();
  void showIcon(int index);
  void iconStep();
  bool fade(bool in);
  void spring();

  DispDayEndResult* mRecord = nullptr;
  Q2DPane* mIconPane = nullptr;
  Q2DPane* mIconBack = nullptr;
  Q2DPane* mIconHolder = nullptr;
  Q2DPane* mBigIconPane = nullptr;
  Q2DPane* mSlidePanes[2] = {};
};

// The debt payment: one animation with a jingle and a sound (the share
// repaid in two digits, the debt repaid, a treasure handed over); the
// share's screen goes back to the scene it was opened over.
class ObjPayDept : public ::Screen::ObjBase {
 public:
  // Per kind: the archive and layout base name, the jingle and the sound.
  struct Kind {
    const char* mName;
    std::uint32_t mJingle;
    std::uint32_t mSound;
  };
  static const Kind kKinds[3];

  ObjPayDept() { setName("ObjPayDept"); }

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  hdFrameAnm mBck, mBpk;
  std::int32_t mKind = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;
};

// The title page: fades in by 16 a frame, holds 90 frames or until A,
// fades out, then starts the items page.
class ObjDayEndResultTitl : public ::Screen::ObjBase {
 public:
  static constexpr int kHoldFrames = 90;

  ObjDayEndResultTitl() { setName("ObjDayEndResultTitl"); }

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  hdFrameAnm mBck, mBtk;
  std::int32_t mFrameCount = 0;
  std::uint8_t mAlpha = 0;
  // The items page was refused: the results end here.
  bool mRefused = false;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void step();
};

}  // namespace hd::Screen
