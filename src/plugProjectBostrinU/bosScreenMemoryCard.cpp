// The card-message dialog: its message table, the question cursor, the
// input wait, the closing fade and the busy sound.
#include "bos/bosScreenMemoryCard.h"

#include <initializer_list>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "bos/bos2DGraph.h"
#include "cw/DispMember.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenMemoryCard";
// These masks are tested against the controller's button words; kLeft and kRight move the question
// cursor, while kA and kB answer it.
constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kA = 0x0100, kB = 0x0200;
constexpr std::uint32_t kDismissButtons = 0x1F00;  // A, B, X, Y, START
constexpr std::uint32_t kSoundDecide = 0x1800, kSoundCancel = 0x1801, kSoundMove = 0x1802;
constexpr std::uint32_t kSoundBusy = 0x100B;
// A row whose sound is kNone opens silently, because open skips the sound call for it.
constexpr std::uint32_t kNone = 0;
// Number of updates after opening during which buttons are ignored, so a press meant for the
// previous screen does not dismiss or answer a dialog that has just appeared.
constexpr std::uint32_t kWaitFrames = 20;
constexpr std::uint32_t kCloseFrames = 30;

// The kind picks the path through open: kMessage and kBusy both run in the kMessage state, kBusy
// also turns on the repeating sound, and kQuestion gets the two answers and the cursors. kUnused
// is zero, so a row left out at the end of kRows would count as unused too.
enum class Kind : std::uint8_t { kUnused, kMessage, kBusy, kQuestion };

// The strings are message names that open turns into 64-bit ids with Q2DTag. The yes and no fields
// are read for questions alone and are null in the other rows.
struct Row {
  Kind kind;
  const char* text;
  const char* yes;
  const char* no;
  std::uint32_t sound;
};

constexpr Row kUnusedRow = {Kind::kUnused, nullptr, nullptr, nullptr, kNone};

// The position in this table is the message index passed to open, so rows must not be reordered or
// removed. Indices 0 and 40 to 42 are unused placeholders that keep the later numbers in place;
// index 5, for example, is the question 5454_00 with answers 5455_00 and 5456_00.
constexpr Row kRows[TScreenMemoryCard::kLastMessage + 1] = {
    kUnusedRow,
    {Kind::kMessage, "5450_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5451_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5452_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5453_00", nullptr, nullptr, 0x180D},
    {Kind::kQuestion, "5454_00", "5455_00", "5456_00", 0x180D},
    {Kind::kMessage, "5457_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5458_00", nullptr, nullptr, kNone},
    {Kind::kMessage, "5459_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5460_00", nullptr, nullptr, 0x180C},
    {Kind::kBusy, "5461_00", nullptr, nullptr, kNone},
    {Kind::kQuestion, "5462_00", "5463_00", "5464_00", kNone},
    {Kind::kMessage, "5465_00", nullptr, nullptr, 0x180D},
    {Kind::kQuestion, "5466_00", "5467_00", "5468_00", kNone},
    {Kind::kQuestion, "5469_00", "5470_00", "5471_00", kNone},
    {Kind::kQuestion, "5472_00", "5473_00", "5474_00", kNone},
    {Kind::kMessage, "5475_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5476_00", nullptr, nullptr, 0x180D},
    {Kind::kBusy, "5477_00", nullptr, nullptr, kNone},
    {Kind::kMessage, "5478_00", nullptr, nullptr, 0x180C},
    {Kind::kMessage, "5551_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5552_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5553_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5554_00", nullptr, nullptr, 0x180D},
    {Kind::kQuestion, "5592_00", "5593_00", "5594_00", 0x180D},
    {Kind::kMessage, "5555_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5556_00", nullptr, nullptr, kNone},
    {Kind::kMessage, "5557_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5558_00", nullptr, nullptr, 0x180C},
    {Kind::kBusy, "5559_00", nullptr, nullptr, kNone},
    {Kind::kQuestion, "5560_00", "5561_00", "5562_00", kNone},
    {Kind::kMessage, "5563_00", nullptr, nullptr, 0x180D},
    {Kind::kQuestion, "5564_00", "5565_00", "5566_00", kNone},
    {Kind::kQuestion, "5567_00", "5568_00", "5569_00", kNone},
    {Kind::kQuestion, "5570_00", "5571_00", "5572_00", kNone},
    {Kind::kMessage, "5573_00", nullptr, nullptr, 0x180D},
    {Kind::kBusy, "5574_00", nullptr, nullptr, kNone},
    {Kind::kMessage, "5575_00", nullptr, nullptr, 0x180D},
    {Kind::kMessage, "5576_00", nullptr, nullptr, 0x180C},
    {Kind::kMessage, "5577_00", nullptr, nullptr, 0x180D},
    kUnusedRow,
    kUnusedRow,
    kUnusedRow,
    {Kind::kMessage, "5585_00", nullptr, nullptr, 0x180D},
};

// A pane's user info holds the id of its message, so storing a new id is how open changes a text.
void setMessage(Q2DPane* pane, std::uint64_t id) {
  if (pane != nullptr) pane->setUserInfo(id);
}

// Showing the pane is not enough, because the closing fade leaves the text panes at alpha 0.
void showWithAlpha(Q2DPane* pane) {
  if (pane == nullptr) return;
  pane->show();
  pane->setAlpha(255);
}

}  // namespace

// The observer is allocated in the resource heap, so its destruction is the signal that the layout
// is going away. A null mScreen means the screen has already let go of it.
TResourceObserver::~TResourceObserver() {
  if (mScreen != nullptr) mScreen->forgetLayout();
}

// The screen may die before its resource heap; detaching the observer keeps its later destructor
// from calling into a destroyed screen.
TScreenMemoryCard::~TScreenMemoryCard() {
  if (mObserver != nullptr) mObserver->mScreen = nullptr;
  mCursorLeft.mEffect.forceKill();
  mCursorRight.mEffect.forceKill();
}

// Drops the pointers into the layout without deleting what they point to. The screen object stays
// usable: with mLayout null, update and draw skip the layout, and loadResource can bind a new one.
void TScreenMemoryCard::forgetLayout() {
  mCursorLeft.mEffect.forceKill();
  mCursorRight.mEffect.forceKill();
  mPaneYes = mPaneNo = mPanePattern1 = mPanePattern2 = nullptr;
  for (Q2DPane*& anchor : mAnchors) anchor = nullptr;
  mCursorLeft.mYesAnchor = mCursorLeft.mNoAnchor = nullptr;
  mCursorRight.mYesAnchor = mCursorRight.mNoAnchor = nullptr;
  // The callbacks were bound into the layout, which dies with the heap.
  for (E2DCallBack_Base* callback :
       std::initializer_list<E2DCallBack_Base*>{&mBlinkYes, &mBlinkNo, &mAnmLayout, &mAnmPattern1, &mAnmPattern2,
                                                &mAnmYes, &mAnmNo, &mCalc}) {
    // The callbacks are members of this screen and outlive the layout. Clearing their links
    // removes pointers to dead panes and neighbours before they are added to another layout.
    callback->mPane = nullptr;
    callback->mNext = callback->mPrev = callback->mParent = nullptr;
  }
  mAnmLayout.mAnimation = mAnmPattern1.mAnimation = mAnmPattern2.mAnimation = nullptr;
  mAnmYes.mAnimation = mAnmNo.mAnimation = nullptr;
  mLayout = nullptr;
  mObserver = nullptr;
}

// Makes the given heap current while the archive is mounted and the layout is built, then restores
// the previous heap on both the success and the failure path. A null heap leaves the current one
// in force.
void TScreenMemoryCard::loadResource(QKRHeap* heap) {
  QKRHeap* const previous = QKRHeap::getCurrentHeap();
  if (heap != nullptr) QKRHeap::makeCurrent(heap);
  // An observer from an earlier load must be detached first, or its destruction would wipe the
  // pointers of the layout loaded now.
  if (mObserver != nullptr) mObserver->mScreen = nullptr;
  mObserver = new (heap, 0) TResourceObserver(this);
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "memory_card.szs");
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  if (archive == nullptr) {
    if (previous != nullptr) QKRHeap::makeCurrent(previous);
    Sys::panic(kFile, 80, "T2Assert");
    return;
  }
  setArchive(archive);
  if (previous != nullptr) QKRHeap::makeCurrent(previous);
}

// Binds the layout to this screen's callbacks and cursors. The text panes and the colour pane are
// required, and without one of them the function returns before any animation is loaded; missing
// cursor anchors are tolerated, since Cursor::place checks for them.
void TScreenMemoryCard::setArchive(QKRArchive* archive) {
  mLayout = loadLayout("memory_card.blo", archive, kFile, 110);
  if (mLayout == nullptr) return;
  mPaneYes = findPane(mLayout, Q2DTag("yes_00"));
  mPaneNo = findPane(mLayout, Q2DTag("no_00"));
  mPanePattern1 = findPane(mLayout, Q2DTag("pattern1"));
  mPanePattern2 = findPane(mLayout, Q2DTag("pattern2"));
  // Anchors 0 and 1 are the left cursor's yes and no positions, 2 and 3 the right cursor's. The
  // cursor setup at the end relies on this order.
  mAnchors[0] = findPane(mLayout, Q2DTag("il_00"));
  mAnchors[2] = findPane(mLayout, Q2DTag("ir_00"));
  mAnchors[1] = findPane(mLayout, Q2DTag("il_01"));
  mAnchors[3] = findPane(mLayout, Q2DTag("ir_01"));
  Q2DPane* const colorPane = findPane(mLayout, Q2DTag("s_color"));
  if (mPaneYes == nullptr || mPaneNo == nullptr || mPanePattern1 == nullptr || mPanePattern2 == nullptr ||
      colorPane == nullptr) {
    return;
  }

  // A placeholder id so every text pane gets its message callback.
  for (Q2DPane* text : {mPaneYes, mPaneNo, mPanePattern1, mPanePattern2}) setMessage(text, 0x31);
  attachMessageCallbacks(mLayout, mLayout);
  showTree(mLayout);
  // This pane serves as a source of highlight colours, so it is hidden again after showTree has
  // made the whole tree visible.
  colorPane->hide();
  // The anchors supply positions for the cursors and are not meant to be seen, hence alpha 0.
  for (Q2DPane* anchor : mAnchors) {
    if (anchor != nullptr) anchor->setAlpha(0);
  }

  mLayout->addCallBackPane(mLayout, &mAnmLayout);
  mLayout->addCallBackPane(mPanePattern1, &mAnmPattern1);
  mLayout->addCallBackPane(mPanePattern2, &mAnmPattern2);
  mLayout->addCallBackPane(mPaneYes, &mAnmYes);
  mLayout->addCallBackPane(mPaneNo, &mAnmNo);
  mLayout->addCallBackPane(mLayout, &mCalc);
  const int whole = E2DCallBack_AnmBase::kWholeLength;
  mAnmLayout.load("memory_card.bck", archive, 0, whole);
  mAnmPattern1.load("memory_card_pattern1.bck", archive, 0, whole);
  mAnmPattern2.load("memory_card_pattern2.bck", archive, 0, whole);
  mAnmYes.load("memory_card_yes.bck", archive, 0, whole);
  mAnmNo.load("memory_card_no.bck", archive, 0, whole);
  // Scaling by frameTime keeps the playing speed independent of the frame rate: a frame time of
  // 1/60 gives a rate of 1, and 1/30 gives 2.
  mAnmLayout.play(60.0f * frameTime(), 2, true);

  // Both answers share the same two colour sets: A, the resting colours, comes from the no pane,
  // and B, the highlight, from the colour pane. Blinking stays off until a question opens.
  for (E2DCallBack_BlinkFontColor* blink : {&mBlinkYes, &mBlinkNo}) {
    getTextColors(mPaneNo, blink->mColorsA);
    getTextColors(colorPane, blink->mColorsB);
    blink->mEnabled = false;
  }
  mLayout->addCallBackPane(mPaneYes, &mBlinkYes);
  mLayout->addCallBackPane(mPaneNo, &mBlinkNo);

  mCursorLeft.mYesAnchor = mAnchors[0];
  mCursorLeft.mNoAnchor = mAnchors[1];
  mCursorRight.mYesAnchor = mAnchors[2];
  mCursorRight.mNoAnchor = mAnchors[3];
  // mT runs from 0 to 1, so a speed of 5 per second crosses between the answers in 0.2 seconds; at
  // a frame time of 1/30 that is about six steps.
  for (Cursor* cursor : {&mCursorLeft, &mCursorRight}) cursor->mSpeed = 5.0f * frameTime();
}

// Blends the centres of the two anchor boxes by mT, where 1 is yes and 0 is no. With centres at x
// 100 for yes and 300 for no, an mT of 0.25 gives 25 + 225 = 250. If either anchor is missing, the
// position is left as it was.
void TScreenMemoryCard::Cursor::place() {
  if (mYesAnchor == nullptr || mNoAnchor == nullptr) return;
  // The anchors' boxes from their translations: known before the layout
  // was first drawn, so a question's first frame is placed right.
  const E2DCallBack_WindowCursor::Box yes = E2DCallBack_WindowCursor::boxOf(mYesAnchor);
  const E2DCallBack_WindowCursor::Box no = E2DCallBack_WindowCursor::boxOf(mNoAnchor);
  const float yesX = (yes.mLeft + yes.mRight) * 0.5f, yesY = (yes.mTop + yes.mBottom) * 0.5f;
  const float noX = (no.mLeft + no.mRight) * 0.5f, noY = (no.mTop + no.mBottom) * 0.5f;
  mEffect.mCursorPosition = {mT * yesX + (1.0f - mT) * noX, mT * yesY + (1.0f - mT) * noY};
}

// Moves mT toward the side chosen by mTowardYes and clamps it to 0..1, so the cursor stops exactly
// on an anchor instead of overshooting.
void TScreenMemoryCard::Cursor::step() {
  if (mTowardYes != 0) {
    mT += mSpeed;
    if (mT > 1.0f) mT = 1.0f;
  } else {
    mT -= mSpeed;
    if (mT < 0.0f) mT = 0.0f;
  }
  place();
}

// Fills in the texts and then enters the matching state. An index that is out of range or unused
// panics and returns before anything is changed, so the earlier state stays.
void TScreenMemoryCard::open(int messageIndex) {
  if (messageIndex < 0 || messageIndex > kLastMessage || kRows[messageIndex].kind == Kind::kUnused) {
    Sys::panic(kFile, 170, "T2Assert");
    return;
  }
  const Row& row = kRows[messageIndex];
  // Cleared on each open so that the sound of an earlier busy message does not carry over into
  // this one.
  mBusySound = 0;
  mCloseTimer = mCloseTime = kCloseFrames;
  if (row.sound != kNone) TSSystem::playSystemSe(row.sound);
  if (row.kind == Kind::kQuestion) {
    setMessage(mPanePattern1, Q2DTag("0000_00"));
    setMessage(mPanePattern2, Q2DTag(row.text));
    setMessage(mPaneYes, Q2DTag(row.yes));
    setMessage(mPaneNo, Q2DTag(row.no));
    // A question starts on no. This has to come before setState, which reads mAnswer to place the
    // cursors and choose the blinking pane.
    setCursor(0);
    setState(kQuestion);
  } else {
    // The message state shows mPanePattern1 and hides the other three, which receive the same id.
    for (Q2DPane* text : {mPanePattern1, mPanePattern2, mPaneYes, mPaneNo}) setMessage(text, Q2DTag(row.text));
    if (row.kind == Kind::kBusy) mBusySound = 1;
    setState(kMessage);
  }
}

void TScreenMemoryCard::close() {
  // A repeated call is ignored because entering kClosing again would restart the fade timer.
  if (mState != kClosing) setState(kClosing);
}

void TScreenMemoryCard::hide() { setState(kHidden); }

void TScreenMemoryCard::enableBlink(E2DCallBack_BlinkFontColor& blink) {
  blink.mEnabled = true;
  blink.mBlink.mStep = 3.3333333f * frameTime();
  blink.mBlink.mT = 0.0f;
  blink.mBlink.mRising = true;
  blink.mBlink.mHoldAtZero = false;
}

// Puts both cursors on an answer at once, without travel. The answer is used directly as mT, so it
// must be 0 or 1.
void TScreenMemoryCard::moveCursorsTo(std::uint8_t answer) {
  for (Cursor* cursor : {&mCursorLeft, &mCursorRight}) {
    cursor->mT = static_cast<float>(answer);
    cursor->mTowardYes = answer;
    cursor->place();
  }
}

// Resets both answers to their resting colours and stops their blinking; setState(kQuestion) then
// starts the blink of the chosen one.
void TScreenMemoryCard::setCursor(std::uint8_t answer) {
  mAnswer = answer;
  mBlinkYes.mEnabled = false;
  mBlinkNo.mEnabled = false;
  setTextColors(mPaneYes, mBlinkYes.mColorsA);
  setTextColors(mPaneNo, mBlinkNo.mColorsA);
  moveCursorsTo(answer);
}

// Entry actions for each state. kQuestion depends on mAnswer being set beforehand, and both
// visible states end in commonOpen, which starts the input wait.
void TScreenMemoryCard::setState(int state) {
  mState = state;
  switch (state) {
    case kHidden:
      mCursorLeft.mEffect.forceKill();
      mCursorRight.mEffect.forceKill();
      break;
    case kQuestion: {
      // Effects left from a previous dialog are killed before new ones are created below.
      mCursorLeft.mEffect.forceKill();
      mCursorRight.mEffect.forceKill();
      if (mPanePattern1 != nullptr) mPanePattern1->hide();
      for (Q2DPane* pane : {mPanePattern2, mPaneYes, mPaneNo}) showWithAlpha(pane);
      E2DCallBack_BlinkFontColor& chosen = mAnswer != 0 ? mBlinkYes : mBlinkNo;
      E2DCallBack_BlinkFontColor& other = mAnswer != 0 ? mBlinkNo : mBlinkYes;
      enableBlink(chosen);
      other.mEnabled = false;
      setTextColors(mAnswer != 0 ? mPaneNo : mPaneYes, other.mColorsA);
      // The cursors are placed before their effects are created, so the effects do not start at an
      // old position.
      for (Cursor* cursor : {&mCursorLeft, &mCursorRight}) {
        cursor->mT = static_cast<float>(mAnswer);
        cursor->mTowardYes = mAnswer;
        cursor->place();
      }
      if (mLayout != nullptr) {
        mCursorLeft.mEffect.create(nullptr);
        mCursorRight.mEffect.create(nullptr);
      }
      commonOpen();
      break;
    }
    case kMessage:
      mCursorLeft.mEffect.forceKill();
      mCursorRight.mEffect.forceKill();
      for (Q2DPane* pane : {mPanePattern2, mPaneYes, mPaneNo}) {
        if (pane != nullptr) pane->hide();
      }
      showWithAlpha(mPanePattern1);
      commonOpen();
      break;
    // Nothing in update leaves this state: once the timer reaches 0 the dialog stays in kClosing
    // until hide or open is called.
    case kClosing:
      mCloseTimer = mCloseTime = kCloseFrames;
      break;
    default:
      break;
  }
}

void TScreenMemoryCard::commonOpen() {
  mInputWaitTimer = mInputWaitTime = kWaitFrames;
  if (mLayout == nullptr) return;
  for (E2DCallBack_AnmBase* anm : {&mAnmPattern1, &mAnmPattern2, &mAnmYes, &mAnmNo}) {
    anm->play(60.0f * frameTime(), 0, true);
  }
  // Runs mCalc once right away instead of waiting for the next layout update.
  mCalc.doUpdate();
}

void TScreenMemoryCard::setTextAlpha(std::uint8_t alpha) {
  for (Q2DPane* pane : {mPaneYes, mPaneNo, mPanePattern1, mPanePattern2}) {
    if (pane != nullptr) pane->setAlpha(alpha);
  }
}

void TScreenMemoryCard::update() {
  switch (mState) {
    case kClosing: {
      if (mCloseTimer > 0) --mCloseTimer;
      const float left = mCloseTime == 0 ? 0.0f : static_cast<float>(mCloseTimer) / static_cast<float>(mCloseTime);
      // The text stays fully visible for the first 30 percent of the closing time, then fades.
      // With 30 frames, the fade begins at timer 20: 20/30 divided by 0.7 and multiplied by 255
      // gives alpha 242, and timer 0 gives 0. A zero mCloseTime skips the division and goes
      // straight to alpha 0.
      if (mCloseTime == 0 || left < 0.7f) {
        mCursorLeft.mEffect.fade();
        mCursorRight.mEffect.fade();
        setTextAlpha(static_cast<std::uint8_t>(static_cast<int>(left / 0.7f * 255.0f)));
      }
      if (mLayout != nullptr) mLayout->update();
      break;
    }
    case kMessage: {
      if (mInputWaitTimer > 0) --mInputWaitTimer;
      const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
      // The timer is counted down first, so with a wait of 20 the first press that counts is on
      // the twentieth update. A press during the wait is dropped, not remembered.
      if (mInputWaitTimer == 0 && (pressed & kDismissButtons) != 0 && mInputEnabled == 1) {
        setState(kClosing);
        return;
      }
      if (mLayout != nullptr) mLayout->update();
      // Requested again on every update spent in this state, so it ends as soon as the message
      // starts closing.
      if (mBusySound == 1) TSSystem::playSystemSe(kSoundBusy);
      break;
    }
    case kQuestion:
      updateQuestion();
      break;
    default:
      break;
  }
}

// Directions are tested before the buttons, so A and B have no effect while left or right is held.
// Yes lies to the left and no to the right.
void TScreenMemoryCard::updateQuestion() {
  if (mInputWaitTimer > 0) --mInputWaitTimer;
  if (mInputWaitTimer == 0 && mInputEnabled == 1 && mController != nullptr) {
    const std::uint32_t held = mController->mButton.mButton;
    const std::uint32_t pressed = mController->mButton.mTrigger;
    const float stickX = mController->mMainStick.mX;
    if ((held & kRight) != 0 || stickX > 0.5f) {
      // The direction is read as held, so this check keeps the sound and the blink from restarting
      // while the button stays down.
      if (mAnswer == 1) {
        mAnswer = 0;
        // The old answer's blinker stays enabled and is told to fall and hold at zero, which lets
        // its colour fade back instead of snapping.
        mBlinkYes.mBlink.mRising = false;
        mBlinkYes.mBlink.mHoldAtZero = true;
        enableBlink(mBlinkNo);
        mCursorLeft.mTowardYes = mCursorRight.mTowardYes = 0;
        TSSystem::playSystemSe(kSoundMove);
      }
    } else if ((held & kLeft) != 0 || stickX < -0.5f) {
      if (mAnswer == 0) {
        mAnswer = 1;
        mBlinkNo.mBlink.mRising = false;
        mBlinkNo.mBlink.mHoldAtZero = true;
        enableBlink(mBlinkYes);
        mCursorLeft.mTowardYes = mCursorRight.mTowardYes = 1;
        TSSystem::playSystemSe(kSoundMove);
      }
    } else if ((pressed & kA) != 0) {
      // Freezes the choice for the closing fade: blinking stops, the chosen answer keeps the
      // highlight colours, and cursors still travelling jump to their anchor.
      mBlinkYes.mEnabled = mBlinkNo.mEnabled = false;
      setTextColors(mPaneYes, mAnswer != 0 ? mBlinkYes.mColorsB : mBlinkYes.mColorsA);
      setTextColors(mPaneNo, mAnswer != 0 ? mBlinkNo.mColorsA : mBlinkNo.mColorsB);
      moveCursorsTo(mAnswer);
      setState(kClosing);
      TSSystem::playSystemSe(kSoundDecide);
      return;
    } else if ((pressed & kB) != 0) {
      // Cancelling counts as answering no, whichever answer the cursor was on.
      mAnswer = 0;
      mBlinkYes.mEnabled = mBlinkNo.mEnabled = false;
      setTextColors(mPaneYes, mBlinkYes.mColorsA);
      setTextColors(mPaneNo, mBlinkNo.mColorsB);
      moveCursorsTo(0);
      TSSystem::playSystemSe(kSoundCancel);
      setState(kClosing);
      return;
    }
  }
  // Stepping after the input lets a new direction move the cursors in the same update.
  mCursorLeft.step();
  mCursorRight.step();
  if (mLayout != nullptr) mLayout->update();
}

void TScreenMemoryCard::draw() {
  if (mState == kHidden || mLayout == nullptr) return;
  drawLayout(mLayout);
}

}  // namespace bos::Screen
