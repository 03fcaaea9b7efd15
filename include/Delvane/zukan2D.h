// File: Delvane/zukan2D.h
//
// What the two picture books share: the display record the picture-book
// state hands to a book's scene, the message pane callback whose text
// scrolls line by line with the stick, the detail window that opens over
// the list with its scrolling text, its bobbing icon and its clip, and the
// book itself: a scrolling three-column list of numbered icons with
// markers on new entries, the name and counters of the entry under the
// cursor, the model window that grows into a large view, the detail pages
// and the request handshake with the picture-book state. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Delvane/dvUtil.h"
#include "Delvane/dvWindows.h"
#include "Delvane/scrollList.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/TableScene.h"
#include "cw/ScreenWidgets.h"
#include "vesper/input/pad_types.h"

class Controller;
class Q2DPane;
struct ResTIMG;

namespace hd::Screen {
class hdUtilColorAnm;
struct Rgba;
}
namespace cw::Screen {
class DispMemberWorldMapInfoWin0;
}

namespace T2QME::IllustratedBook {
class TControl;
}

namespace Delvane {

// The scene's record when it is the book's own (owner "DLDL", the book's
// member id); otherwise the game stops with "set DebugHeapParent. mail to
// delvun.\n" (at the book's line) and null is returned.
DispMemberZukanBase* zukanMemberOf(cw::Screen::DispMemberBase* record, std::uint32_t member, int line);

// A message pane whose text is one long page that scrolls with the stick,
// snapping to whole lines when let go. The line height and spacing are
// shared by every instance: each construction puts them back to 48 and 15
// and every reset applies them as they stand.
class TCallbackScrollMsg : public cw::Screen::CallBack_Message {
 public:
  static float sLineHeight;
  static float sLineSpacing;
  static float sScrollSpeed;
  static float sFollowRate;

  TCallbackScrollMsg();
  ~TCallbackScrollMsg() override;
  TCallbackScrollMsg(const TCallbackScrollMsg&) = delete;
  TCallbackScrollMsg& operator=(const TCallbackScrollMsg&) = delete;

  // The control starts again on the bound pane's message with the shared
  // sizes; unbound, only the control is reset.
  void reset();
  // Stick input (0 settles on the line the text is heading for).
  void scroll(float amount);
  // 0 at the top of the text, 1 at its end (1 for a text that fits).
  float scrollFraction() const;

  // The pane must be a text box (the game stops otherwise).
  void init() override;
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  T2QME::IllustratedBook::TControl* mControl = nullptr;
};

// The detail window: closed, opening (12 frames of its first animation at
// half speed), open, closing.
class TZukanWindow : public TScreenBase {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr float kOpenFrame = 12.0f;

  explicit TZukanWindow(QKRArchive* archive);
  ~TZukanWindow() override;

  // The layout, its callbacks on "mg_demo" (clip, text, clip undone), its
  // animations and panes; a missing required pane stops the game.
  void create(const char* fileName, std::uint32_t flags) override;
  void update() override;
  // Only while not closed.
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  void open();
  void close();
  void scrollText(float amount);
  // What is left of the text below the window: 1 at the top, 0 at the end.
  float scrollRemainder() const;
  void setScrollArrow(float amount);
  void setFrameColour(const std::int16_t colour[4]);
  void setIconColours(const std::int16_t c0[4], const std::int16_t c1[4]);
  // Icon pane 0 or 1 shown, the other hidden (above 1 stops the game).
  void showIcon(int index);
  void setIconTexture(int index, const ResTIMG* texture);

  float currentFrame() const;

  float mIconOffsetX = 0.0f;
  int mState = kClosed;
  cw::Screen::AnimPane* mNameScrollAnim = nullptr;
  cw::Screen::AnimPane* mIconAnim = nullptr;
  TCallbackScrollMsg* mTextCallback = nullptr;
  cw::Screen::ScaleMgr mIconWobble;
  TCallbackScissor* mTextClip = nullptr;
  Q2DPane* mFramePane = nullptr;
  Q2DPane* mIconPane = nullptr;
  Q2DPane* mMapPane = nullptr;
  Q2DPane* mIconFramePane = nullptr;
  Q2DPane* mIconPanes[2] = {nullptr, nullptr};
  float mScrollVelocity = 0.0f;
  float mIconPhase = 0.0f;
};

// A sine pulse: offset + amplitude x sin(phase), the phase advancing by
// the speed each frame.
struct TSinePulse {
  float update();
  float mPhase = 0.0f;
  float mSpeed = 0.1f;
  float mAmplitude = 0.7f;
  float mOffset = 0.3f;
  float mValue = 0.3f;
};

// The base of the two picture books. A book runs as the main object of
// its scene beside the scene's end window; the picture-book state reads
// `getRequest` (1: show the model of the id, 2: leaving, 3: faded out)
// and answers with `setModelReady` or `forceModelRequest`.
class TZukanBase : public TScrollList {
 public:
  enum Request : int { kNoRequest = 0, kModelRequest = 1, kLeaveRequest = 2, kLeft = 3 };
  static constexpr std::uint32_t kHeldUp = 0x08000000, kHeldDown = 0x04000000;
  static constexpr std::uint32_t kPressedRight = 0x02000000, kPressedLeft = 0x01000000;
  static constexpr std::uint32_t kButtonA = vesper::input::kButtonA;
  static constexpr std::uint32_t kButtonB = vesper::input::kButtonB;
  static constexpr std::uint32_t kButtonX = vesper::input::kButtonX;
  static constexpr std::uint32_t kButtonY = vesper::input::kButtonY;
  static constexpr std::uint32_t kButtonLR = vesper::input::kButtonL | vesper::input::kButtonR;
  static constexpr std::uint32_t kSoundStep = 6146, kSoundRefuse = 6151, kSoundZoom = 6159, kSoundClose = 6161;
  static constexpr std::uint32_t kSoundTextScroll = 4213;

  explicit TZukanBase(const char* name);
  ~TZukanBase() override;

  void setupList() override;
  void refreshSelection() override;
  void onRowFilled(int row, int position, bool forward) override;
  void updateList() override;
  void updateListEffects() override;
  // The cell's icon: the creature texture of the entry's object id for
  // the creature book, else the treasure texture.
  const void* getEntryIcon(int entry) override;

  virtual void drawOverlay(Graphics&) {}
  virtual int getCellShade(int) { return 0; }
  virtual DispMemberZukanBase* getZukanMember() = 0;
  virtual void createRows(T2DScreen::Mgr* layout);
  virtual bool hasSecondPage() { return mSecondPageAvailable; }
  virtual void showFirstPage() = 0;
  virtual void showSecondPage() = 0;
  virtual std::uint64_t getFirstPageMsgId(int entry) = 0;
  virtual std::uint64_t getSecondPageMsgId(int entry) = 0;
  virtual void updateEntryCounters() = 0;
  virtual int getObjectId(int entry) = 0;
  virtual void updateNameFade(float alpha);
  virtual bool isEndWindowOpen() = 0;
  virtual void openEndWindow() = 0;
  // With `byEntry` false the index is a list position of the compact list.
  virtual bool isNewEntry(int index, bool byEntry) = 0;
  virtual bool canMoveRight();

  // What the 2D manager asks on behalf of the picture-book state.
  int getRequest(int* id) const {
    if (id != nullptr) *id = mRequestId;
    return mRequest;
  }
  int getShownObjectId();
  void forceModelRequest() {
    mRestFrames = 0;
    mModelReady = false;
    mForceRequest = true;
  }
  void setModelReady() { mModelReady = true; }
  bool isBusy() const { return mZoomed || mCelebrating; }
  bool isWindowOpen() const { return mWindow != nullptr && mWindow->mState != TZukanWindow::kClosed; }

  // The entry under the cursor (the middle cell of a big-entry row), or -1.
  int currentEntry() const;
  // The list's entry at a position (the position itself in the full list).
  int entryAt(int position) const;
  // The list position the book opens on, -1 for none: the remembered entry,
  // else the first new one; a remembered entry beyond `total` or not in the
  // compact list opens on the first position.
  int openingPosition(int total);

  TScreenBase* mBgScreen = nullptr;
  TScreenBase* mEffectScreen = nullptr;
  TScreenBase* mMainScreen = nullptr;
  TListScreen* mListScreen = nullptr;
  TScreenBase* mSujiScreen = nullptr;
  TScreenBase* mArrowScreen = nullptr;
  T2DScreen::Mgr_tuning* mNewIconScreen = nullptr;
  cw::Screen::CallBack_Message* mNewIconMsg = nullptr;
  hd::Screen::hdUtilColorAnm* mNewIconColour = nullptr;
  cw::Screen::CallBack_Message* mNameMsg = nullptr;
  Q2DPane* mNamePane = nullptr;
  Q2DPane* mNamePane2 = nullptr;
  Q2DPane* mNewPane = nullptr;
  Q2DPane* mHintFirstPage = nullptr;
  Q2DPane* mHintSecondPage = nullptr;
  Q2DPane* mHintZoom = nullptr;
  Q2DPane* mWindowTextPane = nullptr;
  Q2DPane* mModelPane = nullptr;
  Q2DPane* mModelLargePane = nullptr;
  Q2DBox mModelBoxSmall;
  Q2DBox mModelBoxLarge;
  Q2DPane* mWinBackPane = nullptr;
  Q2DPane* mWinBackChild = nullptr;
  Q2DPane* mBigWindowPane = nullptr;
  Q2DPane* mSelIcon = nullptr;
  Q2DPane* mSelCorners[4] = {};
  float mSelX0 = 0.0f, mSelY0 = 0.0f;
  float mListClip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  cw::Screen::CallBack_Picture* mScrollArrow = nullptr;
  cw::Screen::TreasurePicture mScrollArrowState;
  cw::Screen::CallBack_Picture* mWindowArrow = nullptr;
  Q2DPane* mWindowArrowPane = nullptr;
  Q2DPane* mWindowCupPane = nullptr;
  TZukanWindow* mWindow = nullptr;
  TScaleUpCounter* mEntryNoCounter = nullptr;
  TNumberMsgId* mNameMsgIds = nullptr;
  TNumberMsgId* mPage1MsgIds = nullptr;
  TNumberMsgId* mPage2MsgIds = nullptr;
  TSinePulse mArrowPulse;
  std::int32_t* mEntries = nullptr;
  int mEntryCount = 0;
  int mFirstBigPos = -1;
  int mCellsUsed = 0;
  bool mCompactList = true;
  bool mListWraps = true;
  bool mCellPictures = false;
  bool mCreatingRows = false;
  std::uint8_t* mBigFlags = nullptr;
  std::uint32_t mShownNumber = 0;
  std::uint32_t mCounterValues[3] = {};
  bool mEntryKnown = false;
  int mRequest = kNoRequest;
  int mRequestId = -1;
  int mLastEntry = -1;
  int mRestFrames = 0;
  bool mModelReady = false;
  bool mForceRequest = false;
  bool mZoomed = false;
  float mZoom = 1.0f;
  float mListAlpha = 1.0f;
  bool mForceListAlpha = false;
  bool mNameFading = true;
  float mNameAlpha = 0.0f;
  float mHintFirstAlpha = 0.0f;
  float mHintSecondAlpha = 0.0f;
  float mPulsePhase = 0.0f;
  float mPulseAmplitude = 0.02f;
  float mPulseStep = 0.5f;
  float mPulseScale = 0.85f;
  bool mArrowPulseOn = true;
  int mRefuseTimer = 0;
  int mPageAfterClose = 0;
  bool mReopenWindow = false;
  bool mSecondPageAvailable = false;
  int mOverlayAlpha = 0;
  bool mCelebrating = false;
  // The scroll motion's values this book gives `createCommon`.
  float mMaxSpeed = 10.0f, mDecay = 0.99f, mAccel = 1.1f, mNearFactor = 1.5f, mInitSpeed = 2.5f;
  bool mColumnMoved = false;

 protected:
  void finishFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

  // The shared end of a book's creation, once its layouts are loaded.
  void createCommon(QKRArchive* archive);
  // Every row pane moved by dy (rows' y taken from their panes).
  void moveRowPanes(float dy);
  // One row step without motion, as the openings roll the list.
  void rollRows(bool forward);
  // The entry's cell texture by the record's textures.
  const void* cellTexture(int entry);
  // "Pnew"'s colour (RGB) and alpha.
  void setMarkerColour(const hd::Screen::Rgba& colour);
  // A refused move: the sound while the refusal timer is free.
  void refuse();
  void unzoom();
  void toggleWindow(std::uint64_t messageId);
  void openFirstPage();
  void openSecondPage();
  void back();
  // A counter of a book's counter layout: digit panes tag1, tag2 ... last.
  TScaleUpCounter* makeCounter(int capacity, int minimum, const char* tag1, const char* tag2, const char* last,
                               const std::uint32_t* value);
  // The list filled again from the cursor row: used by the openings.
  void fillCompactCells(TScrollRow* row, int position);

 private:
  void takeInput(Controller* pad);
  void drawNewMarkers(Graphics& graphics);
  void fillFrame(Graphics& graphics, int alpha);
};

// The creature book: 81 creatures, twelve bosses (69 to 80) as big icons
// over two rows, three counters (carcass value, plant creatures killed,
// defeats) and a second page once the common flag 4 is set.
class TEnemyZukan : public TZukanBase {
 public:
  static constexpr int kEntries = 81;
  static const std::int32_t kEnemyIds[kEntries];

  TEnemyZukan();
  ~TEnemyZukan() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override;
  DispMemberZukanBase* getZukanMember() override { return mRecord; }
  int getEntryCount() override { return kEntries; }
  bool hasEntryIcon(int entry) override;
  int getObjectId(int entry) override;
  std::uint64_t getEntryMsgId(int entry) override;
  std::uint64_t getFirstPageMsgId(int entry) override;
  std::uint64_t getSecondPageMsgId(int entry) override;
  bool isNewEntry(int index, bool byEntry) override;
  void showFirstPage() override;
  void showSecondPage() override;
  bool isEndWindowOpen() override;
  void openEndWindow() override;
  bool canMoveRight() override;
  void updateEntryCounters() override;
  void createRows(T2DScreen::Mgr* layout) override;
  void stepEntryIndex(int& index, bool forward) override;
  void onRowFilled(int row, int position, bool forward) override;

  DispMemberZukanBase* mRecord = nullptr;
  cw::Screen::DispMemberWorldMapInfoWin0* mEndWindowRecord = nullptr;
  TScaleUpCounter* mPriceCounter = nullptr;
  TScaleUpCounter* mDefeatedCounter = nullptr;
  TScaleUpCounter* mKilledCounter = nullptr;

 protected:
  void onCreate(QKRArchive* archive) override;

 private:
  bool big(int x) const;
  void stepCreating(int& p, int row);
  void stepForward(int& p);
  void stepBackward(int& p);
  void refill(int row, int p, bool forward);
};

// The treasure book: the treasures and equipment items by dictionary
// number in 25 series, cells tinted per series in two alternating shades,
// value and weight counters, a second page once the series is complete,
// and the celebration of a series completed since the last look.
class TItemZukan : public TZukanBase {
 public:
  static constexpr int kSeries = 25;

  TItemZukan();
  ~TItemZukan() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override;
  DispMemberZukanBase* getZukanMember() override { return mRecord; }
  int getEntryCount() override { return mTotal; }
  bool hasEntryIcon(int entry) override;
  int getObjectId(int entry) override;
  std::uint64_t getEntryMsgId(int entry) override;
  std::uint64_t getFirstPageMsgId(int entry) override;
  std::uint64_t getSecondPageMsgId(int entry) override;
  bool isNewEntry(int index, bool byEntry) override;
  int getCellShade(int series) override;
  bool hasSecondPage() override;
  void showFirstPage() override;
  void showSecondPage() override;
  bool canMoveRight() override;
  bool isEndWindowOpen() override;
  void openEndWindow() override;
  void updateEntryCounters() override;
  void stepEntryIndex(int& index, bool forward) override;
  void onRowFilled(int row, int position, bool forward) override;
  void updateListEffects() override;
  void drawOverlay(Graphics& graphics) override;

  // The treasure's memory byte (0 without play data or config).
  std::uint8_t memoryOf(int entry) const;
  bool isGot(int entry) const { return (memoryOf(entry) & 2) != 0; }

  DispMemberZukanBase* mRecord = nullptr;
  cw::Screen::DispMemberWorldMapInfoWin0* mEndWindowRecord = nullptr;
  int mTotal = 0;
  hd::Screen::hdUtilColorAnm* mCelebrationColour = nullptr;
  TScaleUpCounter* mPriceCounter = nullptr;
  TScaleUpCounter* mWeightCounter = nullptr;
  const void* mCaptainIcon = nullptr;
  int mIconSlot = 1;
  std::int32_t mSeriesComplete[kSeries] = {};
  std::int32_t mSeriesCelebrate[kSeries] = {};
  std::int32_t mSeriesShade[kSeries] = {};
  TNumberMsgId* mSeriesMsgIds = nullptr;
  int mSeriesCount = 0;
  int mSmokeFrames = 0;
  int mCelebrationStep = 0;
  int mCelebrationTarget = 0;
  float mCelebrationAlpha = 0.0f;
  int mCelebratedSeries = 0;
  Q2DPane* mTitlePane = nullptr;
  cw::Screen::CallBack_Message* mTitleMsg = nullptr;
  // Smoke puffs started (five a celebrated series).
  int mSmokes = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateMain() override;

 private:
  void tint(TScrollCell* cell);
  void tintRow(TScrollRow* row);
  void celebrate();
};

// A book's scene: the book, then the end window that asks whether to
// leave it; starting the scene starts the book only.
class TZukanScene : public ::Screen::TableScene {
 public:
  explicit TZukanScene(std::uint32_t type) : TableScene(*::Screen::findSceneEntry(type)) {}
  TZukanBase* getZukan() const { return mBook; }
  TConfirmEndWindow* getEndWindow() const { return mEndWindow; }
  bool isEndWindowOpen() const { return mEndWindow != nullptr && mEndWindow->mIsShown; }
  bool doStart(const ::Screen::StartSceneArg* arg) override;

  TZukanBase* mBook = nullptr;
  TConfirmEndWindow* mEndWindow = nullptr;

 protected:
  void addBook(TZukanBase* book, QKRArchive* archive);
};

class TDEnemyScene : public TZukanScene {
 public:
  TDEnemyScene() : TZukanScene(10036) {}
  void doCreateObj(QKRArchive* archive) override;
};

class TDItemScene : public TZukanScene {
 public:
  TDItemScene() : TZukanScene(10037) {}
  void doCreateObj(QKRArchive* archive) override;
};

}  // namespace Delvane
