// The challenge result: set-up from its layouts and the result record,
// the tally with its walkers and digit rolls, the rank-in, the ribbon
// celebration, the save flow and the record's results.
#include "Delvane/challengeResult2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "bos/bosCardAccess.h"
#include "bos/bosSaveMgr.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenTags.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "src/plugProjectDelvaneU/challengeResult2D";
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = 0.017453292f;

using vesper::input::kButtonA;

constexpr std::uint32_t kSoundSetOff = 6188, kSoundToTotal = 6184, kSoundFix = 6190, kSoundArrive = 6191,
                        kSoundRolling = 4145, kSoundSpin = 6189, kSoundFlower = 6192, kSoundComplete = 6197,
                        kSoundClear = 6196;

// The tally's fixed values.
constexpr float kFastSpeed = 3.0f;
// Pixels per update at tally speed 1. At the default speed of 2.0 a walker heads for 24 pixels per
// update, since kWalk multiplies this by the speed.
constexpr float kWalkSpeed = 12.0f;
constexpr float kTurnGain = 0.3f;
constexpr float kMaxTurn = 20.0f * kDegree;
constexpr float kVelocitySmoothing = 0.1f;
constexpr float kBlinkPeriod = 40.0f;
// Updates between two fixed digits at speed 1. stepCounting() divides it by the tally speed,
// giving 3 at speed 2.0 and 2 at speed 3.0.
constexpr float kDigitFixPeriod = 6.0f;

// Per roll: where a walker stops, and the far end of the number.
constexpr float kRollPoints[4][2][2] = {
    {{225.0f, 250.0f}, {40.0f, 250.0f}},
    {{405.0f, 250.0f}, {240.0f, 250.0f}},
    {{585.0f, 250.0f}, {430.0f, 250.0f}},
    {{440.0f, 170.0f}, {200.0f, 170.0f}},
};

// The callers clamp their scaled result from above, so even a fraction that reached 1 would stay
// inside their ranges.
float randomFraction() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Zero counts as one digit, so a score of 0 still rolls and shows something; 999 gives 3 and 1000
// gives 4.
int digitCount(std::uint32_t value) {
  int n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

void showPane(Q2DPane* pane, bool show) {
  if (pane != nullptr) pane->setVisible(show);
}

// Builds each tag from the stem and a two-digit number, both ends included: "Ppoko", 2, 4 hides
// Ppoko02, Ppoko03 and Ppoko04. A tag the layout lacks is skipped.
void hidePanes(T2DScreen::Mgr* screen, const char* stem, int first, int last) {
  for (int i = first; i <= last; ++i) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%s%02d", stem, i);
    if (Q2DPane* pane = screen->findByTag(Q2DTag(tag))) pane->hide();
  }
}

// The type id is checked before the cast, because a lookup by tag can give a pane of another kind,
// which has no texture to replace.
void setPicture(Q2DPane* pane, const void* image) {
  if (pane != nullptr && image != nullptr && pane->getTypeId() == Q2DPicture::kTypeId) {
    static_cast<Q2DPicture*>(pane)->replaceTexture(image, 0);
  }
}

Q2DPane* mother(const TCounterRV* counter) { return counter != nullptr ? counter->getMotherPane() : nullptr; }

Q2DPane* unitsPane(const TCounterRV* counter) {
  return counter != nullptr ? counter->mDigitRecords[0].mPane : nullptr;
}

// Falls back to 255 when the animation is absent, is not a colour animation or drives no material,
// so the A prompt then shows at full strength instead of vanishing.
std::uint8_t firstColourAlpha(const cw::Screen::AnimBaseBase* anim) {
  if (anim == nullptr || anim->mAnimation == nullptr || anim->mAnimation->getKind() != Q2DAnmBase::kColor) return 255;
  const auto* colour = static_cast<const Q2DAnmColor*>(anim->mAnimation);
  if (colour->getUpdateMaterialNum() == 0) return 255;
  std::uint8_t out[4] = {255, 255, 255, 255};
  colour->getColor(0, out);
  return out[3];
}

void frameSize(float* width, float* height) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  *width = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  *height = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
}
}  // namespace

// Shared by the walkers, the digit rolls' timing and the flight of the total. Motion is multiplied
// by it and frame thresholds are divided by it, so new steps must do the same to keep pace with a
// fast-forward.
float TChallengeResult::sTallySpeed = 2.0f;
// Every order of three, so a draw hands each walker a different pane, place or slot with no
// duplicates to check for.
const int TChallengeResult::kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}};
// Index 0 is the leaf, 1 the flower and 2 the flower for a clear without loss. onCreate() fills
// them, and TIconSlot reads them by these numbers.
const void* TChallengeResult::sIcons[3] = {};

// --- walkers ---

float TResultWalker::wrap(float angle) {
  while (angle >= kTwoPi) angle -= kTwoPi;
  while (angle < 0.0f) angle += kTwoPi;
  return angle;
}

// Home is wherever the pane stands at this moment, so bind it while it is at its resting place.
// With a null pane the earlier home is kept and reset() still runs.
void TResultWalker::bind(Q2DPane* pane) {
  mPane = pane;
  if (pane != nullptr) {
    pane->setBasePosition(4);
    mHomeX = pane->getTranslateX();
    mHomeY = pane->getTranslateY();
  }
  reset();
}

void TResultWalker::reset() {
  mX = mTargetX = mHomeX;
  mY = mTargetY = mHomeY;
  mVelocityX = mVelocityY = mDesiredX = mDesiredY = 0.0f;
  mActiveFrames = 0;
  mHeading = 0.0f;
  mState = kIdle;
  mStick = nullptr;
  writePane();
}

// A count above 0 marks the walker as active, and update() then raises it every frame. Passing 0
// sends the walker off uncounted, which is how those going home drop out of the later tally
// checks.
void TResultWalker::walkTo(float x, float y, int activeFrames) {
  mTargetX = x;
  mTargetY = y;
  mState = kWalk;
  mActiveFrames = activeFrames;
}

namespace {
// Screen y grows downwards, so dy is flipped: heading 0 points up the screen and a quarter turn
// points right. This has to agree with the sine and minus cosine that kWalk uses for its velocity.
float headingErrorTo(float x, float y, float tx, float ty, float heading) {
  float dx = tx - x, dy = y - ty;
  // Keeps both arguments away from zero. A walker standing exactly on its target gets (0.1, -0.1),
  // a heading of 135 degrees, while a target 300 pixels level to the right is off by only about
  // 0.0003 radians, well inside the callers' tolerances.
  if (dx == 0.0f) dx = 0.1f;
  if (dy == 0.0f) dy = -0.1f;
  return angleDifference(atan2ByTable(dx, dy), heading);
}
}  // namespace

float TResultWalker::headingError() const { return headingErrorTo(mX, mY, mTargetX, mTargetY, mHeading); }

// Closes a share of the heading error per update, capped so that large turns stay smooth. At speed
// 2.0 the share is 60% and the cap 40 degrees: an error of 90 degrees turns by 40, one of 10
// degrees by 6.
void TResultWalker::turn(float speed) {
  const float limit = kMaxTurn * speed;
  mHeading = wrap(mHeading + std::clamp(headingError() * kTurnGain * speed, -limit, limit));
}

// Stores the walker's offset from the stick's corner, and kHold adds it back every frame. The
// walker must therefore already stand where it should hold on. A null stick still enters kHold,
// which update() answers with a panic.
void TResultWalker::attach(Q2DPane* stick) {
  mStick = stick;
  mState = kHold;
  if (stick == nullptr) return;
  const Q2DPoint3 at = stick->getGlobalCorner(0);
  mHoldX = mX - at.x;
  mHoldY = mY - at.y;
}

// Runs one step of the current state, writes the pane, then raises the active count. A journey
// goes from kWalk to kSettle near the target and to kIdle on it; kIdle is what the tally steps
// wait for.
void TResultWalker::update(float speed) {
  switch (mState) {
    case kWalk: {
      turn(speed);
      mDesiredX = sinByTable(mHeading) * kWalkSpeed * speed;
      mDesiredY = -cosByTable(mHeading) * kWalkSpeed * speed;
      // Velocity closes a tenth of its gap to the wanted one, times the speed, so a walker gathers
      // pace and swings round corners. At speed 2.0, walking straight from rest, it covers 4.8
      // pixels, then 8.64, on its way to 24.
      mVelocityX += (mDesiredX - mVelocityX) * kVelocitySmoothing * speed;
      mVelocityY += (mDesiredY - mVelocityY) * kVelocitySmoothing * speed;
      mX += mVelocityX;
      mY += mVelocityY;
      const float dx = mTargetX - mX, dy = mTargetY - mY;
      // Compares squared distance: 600 is about 24.5 pixels. Handing over this early matters
      // because the smoothed velocity would carry the walker past the point.
      if (dx * dx + dy * dy < 600.0f) mState = kSettle;
      break;
    }
    case kTurn:
      turn(speed);
      break;
    case kSettle: {
      mVelocityX = mVelocityY = mDesiredX = mDesiredY = 0.0f;
      const float sx = (mTargetX - mX) * 0.05f * speed, sy = (mTargetY - mY) * 0.05f * speed;
      mX += sx;
      mY += sy;
      // Each step covers only a fraction of what is left, so the target would be approached
      // without being met. Once both steps are below 0.05 pixel, half a pixel away at speed 2.0,
      // the position snaps to it.
      if (std::fabs(sx) < 0.05f && std::fabs(sy) < 0.05f) {
        mX = mTargetX;
        mY = mTargetY;
      }
      // It faces up the screen as it settles.
      const float error = headingErrorTo(mX, mY, mTargetX, mTargetY - 100.0f, mHeading);
      const float limit = kMaxTurn * speed;
      mHeading = wrap(mHeading + std::clamp(error * kTurnGain * speed, -limit, limit));
      const float left = headingErrorTo(mX, mY, mTargetX, mTargetY - 100.0f, mHeading);
      // The exact comparison is reliable because the snap above assigns the target itself. Without
      // the snap the walker could stay in kSettle and the tally would wait on it.
      if (mX == mTargetX && mY == mTargetY && std::fabs(left) <= 0.01f) mState = kIdle;
      break;
    }
    // The walker still turns towards its target while the stick carries it, so the target here
    // sets only where it faces, not where it goes.
    case kHold:
      turn(speed);
      if (mStick == nullptr) {
        Sys::panic(kFile, __LINE__, "no stick pane\n");
        break;
      }
      {
        const Q2DPoint3 at = mStick->getGlobalCorner(0);
        mX = at.x + mHoldX;
        mY = at.y + mHoldY;
      }
      break;
    case kSpin:
      // At speed 2.0 this is one radian per update, a full turn in a little over six.
      mHeading = wrap(mHeading + 0.5f * speed);
      break;
    default:
      break;
  }
  writePane();
  // A count of 0 stays 0, so an uncounted walker does not become active by itself.
  if (mActiveFrames > 0) ++mActiveFrames;
}

void TResultWalker::writePane() {
  if (mPane == nullptr) return;
  mPane->moveTo(mX, mY);
  // The pane turns the other way round and in degrees: a heading of a quarter turn, facing right,
  // is written as 270.
  mPane->rotate((kTwoPi - mHeading) / kDegree);
}

// --- digit rolls ---

void TDigitRoll::init(std::uint32_t* value, int capacity, int divisor) {
  // The roll works on the caller's own variable, the same one the counter displays, so the
  // spinning digits appear without further calls. That variable must outlive the roll.
  mValue = value;
  mCapacity = capacity;
  // At least 1, because progress() divides by it.
  mDivisor = std::max(divisor, 1);
}

// Saves the real value before update() starts overwriting it with random digits. A second start
// while rolling is refused, since it would take one of those random numbers for the target.
void TDigitRoll::start() {
  if (mState == kRolling || mValue == nullptr) return;
  mTarget = static_cast<std::int32_t>(*mValue);
  // With the timer at 0 the digits spin without end; stepCounting() sets the period and timer when
  // its walker begins to walk along the number.
  mPeriod = mTimer = 0;
  mState = kRolling;
  mFixedDigits = 0;
  std::uint32_t v = *mValue;
  mDigitCount = std::min(digitCount(v), kMaxDigits);
  for (int p = 0; p < kMaxDigits; ++p) {
    // Units come first: 1234 is stored as 4, 3, 2, 1.
    mDigits[p] = static_cast<int>(v % 10);
    v /= 10;
  }
}

// Rebuilds the shown number every frame from fixed low digits and random high ones. With 1234 and
// two digits fixed it shows something like 7834. Random digits run from 1 to 9, so the number
// keeps its length while it spins.
void TDigitRoll::update() {
  if (mState != kRolling || mValue == nullptr) return;
  std::uint32_t shown = 0, place = 1;
  for (int p = 0; p < mDigitCount; ++p) {
    const int d = p < mFixedDigits ? mDigits[p] : std::min(static_cast<int>(randomFraction() * 9.0f), 8) + 1;
    shown += place * static_cast<std::uint32_t>(d);
    place *= 10;
  }
  *mValue = shown;
  // Each time the timer runs out, one more digit is fixed, from the units up. With a period of 3,
  // a four-digit value settles after 12 updates, and the true value goes back in on that last
  // update.
  if (mTimer > 0 && --mTimer == 0) {
    ++mFixedDigits;
    if (mFixedDigits >= mDigitCount) {
      *mValue = static_cast<std::uint32_t>(mTarget);
      mState = kSettled;
    }
    mTimer = mPeriod;
  }
}

// How far along the number its walker must go, from its length. With a divisor of 4, two digits
// give 0.5 + 0.1 = 0.6, one digit gives 0.25 + 0.05 + 0.1 = 0.4, and four digits are capped at 1.
float TDigitRoll::progress() const {
  float p = static_cast<float>(mDigitCount) / static_cast<float>(mDivisor);
  if (mDigitCount == 1) p += 0.05f;
  return std::min(p + 0.1f, 1.0f);
}

// --- icon slots ---

void TIconSlot::reset() {
  for (Q2DPane* pane : mPanes) {
    if (pane == nullptr) continue;
    setPicture(pane, TChallengeResult::sIcons[0]);
    pane->setBasePosition(4);
  }
  mUsed = false;
}

void TIconSlot::setFlower(bool complete) {
  for (Q2DPane* pane : mPanes) setPicture(pane, TChallengeResult::sIcons[complete ? 2 : 1]);
}

// Corner 0 plus the full size gives the opposite corner, which is where a walker stands for its
// spin; the smoke uses centrePoint() instead. Without a pane the point is (0, 0).
void TIconSlot::cornerPoint(float* x, float* y) const {
  const Q2DPane* pane = mPanes[0];
  const Q2DPoint3 at = pane != nullptr ? pane->getGlobalCorner(0) : Q2DPoint3{0.0f, 0.0f, 0.0f};
  *x = at.x + (pane != nullptr ? pane->getWidth() : 0.0f);
  *y = at.y + (pane != nullptr ? pane->getHeight() : 0.0f);
}

void TIconSlot::centrePoint(float* x, float* y) const {
  const Q2DPane* pane = mPanes[0];
  const Q2DPoint3 at = pane != nullptr ? pane->getGlobalCorner(0) : Q2DPoint3{0.0f, 0.0f, 0.0f};
  *x = at.x + (pane != nullptr ? pane->getWidth() * 0.5f : 0.0f);
  *y = at.y + (pane != nullptr ? pane->getHeight() * 0.5f : 0.0f);
}

// --- the screen ---

TChallengeResult::TChallengeResult() : TTestBase("challengeResult"), mNormalSpeed(sTallySpeed) {
  mLoopEffect = new (4) efx2d::T2DCavecompLoop();
}

TChallengeResult::~TChallengeResult() {
  delete mMainScreen;
  delete mDemoScreen;
  delete mStageNames;
  // The emitter is killed before its object is deleted, so the effect does not outlive the memory
  // behind it.
  if (mLoopEffect != nullptr) mLoopEffect->forceKill();
  QKRDelete(mLoopEffect);
}

// The total's roll, index 3, gives null on purpose: stepCounting() scales that counter up itself,
// once every roll has settled.
TCounterRV* TChallengeResult::rollCounter(int roll) const {
  switch (roll) {
    case 0: return mTreasureCounter;
    case 1: return mCreatureCounter;
    case 2: return mTimeCounter;
    default: return nullptr;
  }
}

void TChallengeResult::fadeAllKira() {
  for (TCounterRV* counter : {mFlyingTotal, mNewScoreCounters[0], mNewScoreCounters[1], mNewScoreCounters[2]}) {
    if (counter != nullptr) counter->fadeKira();
  }
}

const int* TChallengeResult::drawPermutation() {
  return kPermutations[std::min(static_cast<int>(randomFraction() * 6.0f), 5)];
}

// Builds everything once and ends in setup(), which sets the values. The returns after a panic
// matter if the panic comes back, since later steps use the record, the pad and the archive
// without checking again.
void TChallengeResult::onCreate(QKRArchive* archive) {
  // 1: the record.
  mArchive = archive;
  mRecord = recordOf<DispMemberChallengeResult>(getDispMember());
  if (mRecord == nullptr) {
    Sys::panic(kFile, __LINE__, "set DebugHeapParent. mail to delvun.\n");
    return;
  }
  // 2: the controller and the icons.
  mPad = getGamePad();
  if (mPad == nullptr || archive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const char* const icons[3] = {"/timg/leaf_icon.bti", "/timg/flower_icon.bti", "/timg/flower_p_icon.bti"};
  for (int k = 0; k < 3; ++k) {
    sIcons[k] = archive->loadByPath(icons[k]);
    if (sIcons[k] == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
  }
  // 3: the save flow's screens.
  mSaveMgr = bos::Save::TMgr::createInstance();
  // Loaded before the switch to the record's heap, so these resources do not land there.
  if (mSaveMgr != nullptr) mSaveMgr->loadResources();
  // 4-5: the main screen, in the record's heap.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  // From here to the end of the ribbon's set-up, allocations come from the record's heap. Each way
  // out must put the previous heap back, as the early return below does.
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  mMainScreen = new (4) TChallengeResultScreen(archive);
  mMainScreen->create("challenge_modo_result.blo", 0x1040000);
  T2DScreen::Mgr_tuning* main = mMainScreen->mScreen;
  if (main == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  mMainScreen->createPaneAnims("challenge_modo_result.bck");
  // The order matters: updateMain() takes the animation at index 1 for the prompt's alpha and
  // expects a colour animation there.
  for (const char* name : {"challenge_modo_result.bck", "challenge_modo_result.bpk", "challenge_modo_result.btp",
                           "challenge_modo_result.brk", "challenge_modo_result.btk", "challenge_modo_result_02.btk",
                           "challenge_modo_result_03.btk"}) {
    mMainScreen->addAnim(name);
  }
  // 6: the names and the mode caption.
  const std::uint64_t digits[2] = {Q2DTag("4901_00"), Q2DTag("4910_00")};
  mStageNames = new (4) TNumberMsgId(digits, Q2DTag("4900_00"), 2);
  showPane(needPane(main, Q2DTag("Peffect"), kFile, __LINE__), true);
  showPane(needPane(main, Q2DTag("Peffect1"), kFile, __LINE__), true);
  const char* const texts[4] = {"Tyel1", "Tyel2", "Tyel3", "Tyel4"};
  // The first two texts take the stage name, the last two the mode caption; setup() relies on this
  // split.
  for (int i = 0; i < 4; ++i) mTexts[i] = needPane(main, Q2DTag(texts[i]), kFile, __LINE__);
  // 7: the walkers and the icon slots.
  const char* const creatures[kWalkers] = {"NRED", "NYELLOW", "NBLUE"};
  for (int i = 0; i < kWalkers; ++i) {
    mCreaturePanes[i] = needPane(main, Q2DTag(creatures[i]), kFile, __LINE__);
    mWalkers[i].bind(mCreaturePanes[i]);
  }
  // Slots 0 to 2 go to the three walkers when the celebration starts, and 3 and 4 to the first two
  // that finish, so the order here is the order in which the icons change.
  const char* const slots[kSlots][2] = {{"PICT_044", "PICT_043"}, {"PICT_042", "PICT_041"}, {"PICT_019", "PICT_018"},
                                        {"PICT_048", "PICT_047"}, {"PICT_046", "PICT_045"}};
  for (int s = 0; s < kSlots; ++s) {
    mSlots[s].init(needPane(main, Q2DTag(slots[s][1]), kFile, __LINE__),
                   needPane(main, Q2DTag(slots[s][0]), kFile, __LINE__));
  }
  // 8: the counters, the clip window between the new and the old scores,
  // the digit rolls and the rows' places.
  mFlyingTotal = newCounterRV(main, Q2DTag("Ppoko00"), Q2DTag("Ppoko01"), Q2DTag("Ppoko04"), &mTotal, 5, 5, archive);
  showPane(mother(mFlyingTotal), false);
  // Built on the same panes and the same mTotal as the flying total, so the two lie on top of each
  // other and show the same number. The flying copy stays hidden until the rank-in.
  mTotalCounter = newCounterRV(main, Q2DTag("Ppoko00"), Q2DTag("Ppoko01"), Q2DTag("Ppoko04"), &mTotal, 5, 5, archive);
  hidePanes(main, "Ppoko", 2, 4);
  const char* const rows[kRows] = {"P1st", "P2nd", "P3rd"};
  for (int r = 0; r < kRows; ++r) {
    char t1[16], t2[16], t5[16];
    std::snprintf(t1, sizeof t1, "%s01", rows[r]);
    std::snprintf(t2, sizeof t2, "%s02", rows[r]);
    std::snprintf(t5, sizeof t5, "%s05", rows[r]);
    // Each row gets a counter of the new total, all hidden; startRankIn() shows the one for the
    // reached rank.
    mNewScoreCounters[r] = newCounterRV(main, Q2DTag(t1), Q2DTag(t2), Q2DTag(t5), &mTotal, 5, 5, archive);
    showPane(mother(mNewScoreCounters[r]), false);
  }
  mClipWindow = needPane(main, Q2DTag("Peffect1"), kFile, __LINE__);
  // Panes draw in child order, so this has to be appended after the new scores and before the
  // stored ones are made: the stored scores are clipped to the window while the new one can slide
  // in from outside.
  mScissors[0] = new (4) TScissorPane();
  if (Q2DPane* m = mother(mNewScoreCounters[2]); m != nullptr && m->getParentPane() != nullptr) {
    m->getParentPane()->appendChild(mScissors[0]);
  }
  for (int r = 0; r < kRows; ++r) {
    char t1[16], t2[16], t5[16];
    std::snprintf(t1, sizeof t1, "%s01", rows[r]);
    std::snprintf(t2, sizeof t2, "%s02", rows[r]);
    std::snprintf(t5, sizeof t5, "%s05", rows[r]);
    mHighScoreCounters[r] = newCounterRV(main, Q2DTag(t1), Q2DTag(t2), Q2DTag(t5), &mHighScore[r], 5, 5, archive);
    // The layout's own digit panes are hidden only now, after both sets of counters have been
    // built from them.
    hidePanes(main, rows[r], 1, 5);
  }
  mMaxRowDrop = 30.0f;
  // Comes after the stored scores and opens the clip to the whole 640 by 480 frame again, so that
  // what draws later is not cut to the window.
  mScissors[1] = new (4) TScissorPane();
  mScissors[1]->mX1 = 640.0f;
  mScissors[1]->mY1 = 480.0f;
  if (Q2DPane* m = mother(mHighScoreCounters[2]); m != nullptr && m->getParentPane() != nullptr) {
    m->getParentPane()->appendChild(mScissors[1]);
  }
  mTreasureCounter =
      newCounterRV(main, Q2DTag("Pkase01"), Q2DTag("Pkase02"), Q2DTag("Pkase04"), &mTreasureScore, 5, 0, archive);
  hidePanes(main, "Pkase", 1, 4);
  mCreatureCounter =
      newCounterRV(main, Q2DTag("Ptuff01"), Q2DTag("Ptuff02"), Q2DTag("Ptuff03"), &mCreatureScore, 4, 0, archive);
  hidePanes(main, "Ptuff", 1, 3);
  mTimeCounter = newCounterRV(main, Q2DTag("Ptime01"), Q2DTag("Ptime02"), Q2DTag("Ptime03"), &mTimeBonus, 5, 0, archive);
  hidePanes(main, "Ptime", 1, 3);
  // The index ties together this array, kRollPoints, rollCounter() and a walker's mRollIndex: 0
  // treasure, 1 creatures, 2 time, 3 total. Change them together.
  mRolls[0].init(&mTreasureScore, 5, 4);
  mRolls[1].init(&mCreatureScore, 4, 3);
  mRolls[2].init(&mTimeBonus, 5, 3);
  mRolls[3].init(&mTotal, 5, 5);
  // Taken before any row has moved; updateRows() places both the stored and the new scores
  // relative to these points.
  for (int r = 0; r < kRows; ++r) {
    if (Q2DPane* m = mother(mHighScoreCounters[r])) {
      mHighScoreHome[r][0] = m->getTranslateX();
      mHighScoreHome[r][1] = m->getTranslateY();
    }
  }
  mPrompt = needPane(main, Q2DTag("Nabtn"), kFile, __LINE__);
  if (mPrompt != nullptr) mPrompt->setInheritAlpha(false, false);
  // 9: the ribbon.
  mDemoScreen = new (4) TChallengeResultDemoScreen(archive);
  mDemoScreen->create("challenge_modo_result_demo.blo", 0x20000);
  mDemoScreen->addAnim("challenge_modo_result_demo.bck");
  mDemoScreen->addAnim("challenge_modo_result_demo.bva");
  // 10.
  QKRHeap::makeCurrent(previous);
  setup();
}

// Puts the screen into its starting state and loads the record's values. The values have to be in
// place before tallyStart(), because that call saves them as the rolls' targets, and the state
// must be kNotStarted or the rolls will not start.
void TChallengeResult::setup() {
  const Game::ChallengeResult* data = mRecord != nullptr ? mRecord->mResult : nullptr;
  if (data == nullptr || mMainScreen == nullptr || mMainScreen->mScreen == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // 1.
  mTallyState = kNotStarted;
  mSaving = false;
  // Undoes the tint that the blinking leaves on these counters.
  for (TCounterRV* counter : {mTotalCounter, mNewScoreCounters[0], mNewScoreCounters[1], mNewScoreCounters[2]}) {
    if (counter != nullptr) counter->mColour = 0xFFFFFFFF;
  }
  for (TIconSlot& slot : mSlots) slot.reset();
  mRankInDone = false;
  showPane(mPrompt, false);
  // 2: who walks for which roll.
  const int* order = drawPermutation();
  for (int i = 0; i < kWalkers; ++i) {
    // The walker with index i serves roll i, but which creature it shows is drawn at random.
    mWalkers[i].bind(mCreaturePanes[order[i]]);
    mRowOffsetX[i] = mRowOffsetY[i] = 0.0f;
    showPane(mother(mNewScoreCounters[i]), false);
    if (mNewScoreCounters[i] != nullptr) mNewScoreCounters[i]->reset();
    mWalkers[i].reset();
    fadeAllKira();
  }
  // 3.
  for (TCounterRV* counter : {mTotalCounter, mTreasureCounter, mTimeCounter, mCreatureCounter}) {
    if (counter != nullptr) counter->reset();
  }
  showPane(mother(mFlyingTotal), false);
  if (mFlyingTotal != nullptr) mFlyingTotal->reset();
  mFlyOffset = 0.0f;
  mFlags = 0;
  mShowDemo = mShowCompleteAgain = false;
  if (mDemoScreen != nullptr) mDemoScreen->stop();
  for (TCounterRV* counter : mHighScoreCounters) {
    // Clears earlier blanks first, as the loop below blanks only the rows without a valid score.
    if (counter != nullptr) counter->setBlank(false);
  }
  // 4: the values, the stored scores and the new total's rank. A stored
  // score comes from the card: below 0 (-1 an empty rank, anything else a
  // damaged one) its row is blank, above what six digits show it shows
  // 999,999.
  mFlags = data->mFlags;
  mTotal = static_cast<std::uint32_t>(data->mTotalScore);
  mTreasureScore = static_cast<std::uint32_t>(data->mTreasureScore);
  mTimeBonus = static_cast<std::uint32_t>(data->mTimeScore);
  mCreatureScore = static_cast<std::uint32_t>(data->mTuffScore);
  Game::Highscore* table = data->mScores;
  for (int r = 0; r < kRows; ++r) {
    const std::int32_t stored =
        table != nullptr && table->mScores != nullptr && r < table->mCount ? table->mScores[r] : -1;
    if (stored < 0) {
      if (mHighScoreCounters[r] != nullptr) mHighScoreCounters[r]->setBlank(true);
    } else {
      mHighScore[r] = std::min(static_cast<std::uint32_t>(stored), kMaxScore);
    }
  }
  // Asked after the rows were copied, so they hold the table as it stood before this call for the
  // new total.
  mRank = table != nullptr && table->mCount > 0 && table->mScores != nullptr ? table->entry(data->mTotalScore) : -1;
  // Only three rows are shown, so a rank of 3 or beyond counts as no rank-in and the tally goes
  // straight to its finish.
  if (mRank >= kRows) mRank = -1;
  const std::uint64_t name = data->mNameNumber >= 1 && data->mNameNumber <= 99 && mStageNames != nullptr
                                 ? mStageNames->getMsgId(data->mNameNumber - 1)
                                 : Q2DTag("4900_00");
  for (int i = 0; i < 2; ++i) {
    if (mTexts[i] != nullptr) mTexts[i]->setUserInfo(name);
  }
  tallyStart();
  // 5: the game's own values are within the rows by construction.
  const char* const rowMessages[kRows] = {"hiscore0 = %d\n", "hiscore1 = %d\n", "hiscore2 = %d\n"};
  for (int r = 0; r < kRows; ++r) {
    if (mHighScore[r] > kMaxScore) Sys::panic(kFile, __LINE__, rowMessages[r], static_cast<int>(mHighScore[r]));
  }
  if (mTotal > kMaxScore) Sys::panic(kFile, __LINE__, "total = %d\n", static_cast<int>(mTotal));
  if (mTimeBonus > kMaxPart) Sys::panic(kFile, __LINE__, "timebonus = %d\n", static_cast<int>(mTimeBonus));
  if (mTreasureScore > kMaxPart) Sys::panic(kFile, __LINE__, "money = %d\n", static_cast<int>(mTreasureScore));
  if (mCreatureScore > kMaxCreatures) Sys::panic(kFile, __LINE__, "tuff = %d\n", static_cast<int>(mCreatureScore));
  // 6: the mode caption.
  const std::uint64_t caption = Q2DTag((mFlags & Game::ChallengeResult::kOnePlayer) != 0 ? "4861_00" : "4870_00");
  for (int i = 2; i < 4; ++i) {
    if (mTexts[i] != nullptr) mTexts[i]->setUserInfo(caption);
  }
  // 7: the ribbon and the icons.
  using R = Game::ChallengeResult;
  const bool completedBefore = (mFlags & R::kPerfectBefore) != 0, clearedBefore = (mFlags & R::kClearedBefore) != 0;
  const bool completed = (mFlags & R::kClearedWithoutLoss) != 0, cleared = (mFlags & R::kCleared) != 0;
  if (mDemoScreen != nullptr) mDemoScreen->setRibbonText(false);
  // A first clear without loss shows the ribbon with its other text, even if the stage was cleared
  // before. A first ordinary clear shows it with the plain text. Repeating a clear without loss
  // plays the ribbon alone, without the walkers turning icons into flowers.
  if (!completedBefore && completed) {
    if (mDemoScreen != nullptr) mDemoScreen->setRibbonText(true);
    mShowDemo = true;
  }
  bool checkAgain = true;
  if (!completedBefore && !clearedBefore) {
    if (cleared) {
      mShowDemo = true;
      checkAgain = false;
    }
  } else {
    // The icons start from what was achieved earlier. When a plain clear is now bettered, the
    // slots show plain flowers until the walkers change them.
    for (TIconSlot& slot : mSlots) slot.setFlower(completedBefore);
  }
  if (checkAgain && !mShowDemo && completedBefore && completed) {
    if (mDemoScreen != nullptr) mDemoScreen->setRibbonText(true);
    mShowCompleteAgain = true;
  }
  // 8.
  if (TChallengeResultDemoScreen::sCompleteRibbon && mLoopEffect != nullptr) mLoopEffect->forceKill();
}

// Restores the normal speed and restarts the frame count from which the walkers' departures are
// timed. The rolls start only from kNotStarted, so a later call does not spin them again.
void TChallengeResult::tallyStart() {
  sTallySpeed = mNormalSpeed;
  if (mTallyState == kNotStarted) {
    mTallyState = kCounting;
    for (TDigitRoll& roll : mRolls) roll.start();
  }
  mFrame = 0;
}

void TChallengeResult::createLoopEffect() {
  if (mLoopEffect == nullptr) return;
  float w = 640.0f, h = 480.0f;
  frameSize(&w, &h);
  efx2d::Arg arg(w * 0.5f, h * 0.5f);
  mLoopEffect->create(&arg);
}

// Walkers and rolls move before tallyStep() looks at them, so a step judges this frame's positions
// and its orders take effect in the next one. The screens stop while the save flow runs, but the
// walkers keep moving.
bool TChallengeResult::updateMain() {
  if (mRecord == nullptr || mMainScreen == nullptr || mMainScreen->mScreen == nullptr) return false;
  // 1-2.
  if (mSaveMgr != nullptr) mSaveMgr->update();
  if (!mSaving) {
    mMainScreen->update();
    if (mDemoScreen != nullptr) mDemoScreen->update();
  }
  // 3: the clip window of the stored scores.
  if (mClipWindow != nullptr && mScissors[0] != nullptr) {
    // Read again every frame, after the screen has updated, because the pane may be moved by the
    // layout's animation.
    const Q2DPoint3 a = mClipWindow->getGlobalCorner(0), b = mClipWindow->getGlobalCorner(3);
    mScissors[0]->mX0 = a.x;
    mScissors[0]->mY0 = a.y;
    mScissors[0]->mX1 = b.x;
    mScissors[0]->mY1 = b.y;
  }
  // 4: the save flow's end.
  if (mSaving && mSaveMgr != nullptr && mSaveMgr->isFinish()) {
    if (mSaveMgr->mResult == bos::Save::TMgr::kCancelled) {
      mSaving = false;
      // Starting the save flow faded the loop effect, so coming back from a cancelled save has to
      // create it again.
      if (TChallengeResultDemoScreen::sCompleteRibbon) createLoopEffect();
    } else if (mRecord->mState == 0) {
      // Leaving state 0 makes sure the scene's end is requested once, and also shuts off the A
      // button below.
      mRecord->mState = 1;
      if (mOwner != nullptr) mOwner->endScene(nullptr);
    }
  }
  // 5: A fast-forwards the tally, and at its end starts the save flow.
  if (mFadeInDone && mRecord->mState == 0) {
    const std::uint32_t held = mPad != nullptr ? mPad->mButton.mButton : 0;
    // Speeding up uses the held button, saving the fresh press. A player still holding A as the
    // tally ends therefore does not fall straight into the save flow.
    const std::uint32_t pressed = mPad != nullptr ? mPad->mButton.mTrigger : 0;
    if (mTallyState != kDone) {
      if ((held & kButtonA) != 0) {
        sTallySpeed = kFastSpeed;
      } else if (sTallySpeed < mNormalSpeed) {
        sTallySpeed = mNormalSpeed;
      }
    } else if ((pressed & kButtonA) != 0 && !mSaving && mSaveMgr != nullptr) {
      mSaving = true;
      mSaveMgr->mController = mPad;
      mSaveMgr->mMenu.mController = mPad;
      mSaveMgr->mCardErrorMgr.mScreen.mController = mPad;
      mSaveMgr->mSaveKind = 1;
      mSaveMgr->mNoContinueQuestion = 1;
      mSaveMgr->start();
      // The manager's regular update has already passed this frame, so it gets its first one here,
      // before it is drawn.
      mSaveMgr->update();
      if (TChallengeResultDemoScreen::sCompleteRibbon && mLoopEffect != nullptr) mLoopEffect->fade();
      fadeAllKira();
    }
  }
  // 6-7.
  for (TResultWalker& walker : mWalkers) walker.update(sTallySpeed);
  for (TDigitRoll& roll : mRolls) roll.update();
  // 8: the flying total.
  if (Q2DPane* m = mother(mFlyingTotal)) m->moveTo(mFlyOffset, 0.0f);
  // An offset above 0 means the total is in flight; startRankIn() sets 1 to launch it. At speed
  // 2.0 it moves 40 pixels a frame and passes 600 after 15 frames, which lets the rows in.
  if (mFlyOffset > 0.0f) mFlyOffset += 20.0f * sTallySpeed;
  // 9-10: the rows.
  if (mFlyOffset > 600.0f) {
    for (int r = 0; r < kRows; ++r) {
      const bool wasOut = mRowOffsetX[r] > 0.0f;
      mRowOffsetX[r] = std::max(0.0f, mRowOffsetX[r] - 20.0f * sTallySpeed);
      if (wasOut && mRowOffsetX[r] == 0.0f) playScreenSe(kSoundArrive, kFile, __LINE__);
      // Stored scores from the new rank downwards make room once the new one is within 100 pixels.
      // With rank 1, row 0 stays, row 1 drops by 30 and row 2 by 100, out of the list.
      if (mRank >= 0 && mRank <= r && mRowOffsetX[r] < 100.0f) {
        const float limit = r < 2 ? mMaxRowDrop : 100.0f;
        const float before = mRowOffsetY[r];
        mRowOffsetY[r] = std::min(mRowOffsetY[r] + 5.0f * sTallySpeed, limit);
        // The last row drops for each rank from 0 to 2, so its arrival can stand for the end of
        // the whole rank-in. At speed 2.0 it takes ten frames.
        if (r == 2 && before < 100.0f && mRowOffsetY[r] >= 100.0f) mRankInDone = true;
      }
    }
  }
  updateRows();
  // 11: the new record blinks.
  if (mRankInDone) {
    mBlinkTimer += 1.0f;
    if (mBlinkTimer > kBlinkPeriod) mBlinkTimer = 0.0f;
    // The absolute sine gives two pulses per 40 frames. Only blue changes, so the number goes
    // between yellow and white: yellow at 0 and 20, white at 10 and 30.
    const float s = std::fabs(sinByTable(mBlinkTimer / kBlinkPeriod * kTwoPi));
    const std::uint32_t blue = static_cast<std::uint32_t>(std::clamp(255.0f * s, 0.0f, 255.0f));
    const std::uint32_t colour = 0xFFFF0000u | blue << 8 | 0xFFu;
    for (TCounterRV* counter : {mTotalCounter, mNewScoreCounters[0], mNewScoreCounters[1], mNewScoreCounters[2]}) {
      if (counter != nullptr) counter->mColour = colour;
    }
  }
  // 12: the A prompt.
  if (mTallyState == kDone) {
    showPane(mPrompt, true);
    mPromptRamp = std::min(mPromptRamp + 0.1f, 1.0f);
    const std::uint8_t a = firstColourAlpha(mMainScreen->mAnimCount > 1 ? mMainScreen->mAnims[1] : nullptr);
    // The animation's alpha times a ramp that needs ten frames to reach 1, so the prompt fades in
    // however the animation happens to stand.
    if (mPrompt != nullptr) mPrompt->setAlpha(static_cast<std::uint8_t>(static_cast<float>(a) * mPromptRamp));
  } else {
    mPromptRamp = 0.0f;
    showPane(mPrompt, false);
  }
  // 13.
  if (mTallyState != kNotStarted) {
    tallyStep();
    ++mFrame;
  }
  return false;
}

void TChallengeResult::updateRows() {
  for (int r = 0; r < kRows; ++r) {
    // Stored scores move only down and the new one only sideways, so the new score slides into the
    // gap the old ones leave.
    if (Q2DPane* m = mother(mHighScoreCounters[r])) m->moveTo(mHighScoreHome[r][0], mHighScoreHome[r][1] + mRowOffsetY[r]);
    if (Q2DPane* m = mother(mNewScoreCounters[r])) m->moveTo(mHighScoreHome[r][0] + mRowOffsetX[r], mHighScoreHome[r][1]);
  }
}

void TChallengeResult::tallyStep() {
  switch (mTallyState) {
    case kCounting: stepCounting(); break;
    case kGathering: stepGathering(); break;
    case kRankIn: stepRankIn(); break;
    case kCelebration: stepCelebration(); break;
    case kLastFlowers: stepCelebration(); break;
    case kDone:
      // Ties the pulse of the new score and the total to the shimmer in the layout's animation;
      // without a rank nothing pulses.
      if (mRank >= 0 && mMainScreen->isShimmerAtFrame2()) {
        if (mTotalCounter != nullptr) mTotalCounter->requestScaleUp();
        if (mNewScoreCounters[mRank] != nullptr) mNewScoreCounters[mRank]->requestScaleUp();
      }
      break;
    default:
      break;
  }
}

// Each walker goes to the right end of its number, turns to face along it, then walks while the
// digits are fixed behind it. The first walker goes on to do the same for the total.
void TChallengeResult::stepCounting() {
  // 1: the walkers set off.
  const int starts[kWalkers] = {10, 30, 50};
  for (int i = 0; i < kWalkers; ++i) {
    if (mFrame != starts[i]) continue;
    playScreenSe(kSoundSetOff, kFile, __LINE__);
    mWalkers[i].walkTo(kRollPoints[i][0][0], kRollPoints[i][0][1], 1);
    mWalkers[i].mRollIndex = i;
  }
  // 2.
  bool allSettled = true;
  for (int i = 0; i < kWalkers; ++i) {
    TResultWalker& walker = mWalkers[i];
    const int c = std::clamp(walker.mRollIndex, 0, kRolls - 1);
    TDigitRoll& roll = mRolls[c];
    if (roll.mState == TDigitRoll::kSettled) {
      TCounterRV* counter = rollCounter(c);
      // Once per counter: a settled roll is met again on every later frame until the counting
      // ends.
      if (counter != nullptr && counter->mScaledUp == 0) {
        counter->requestScaleUp();
        counter->mScaledUp = 1;
      }
      // Only the first walker moves on, and testing for roll 3 keeps it from being sent there
      // again once the total itself has settled.
      if (i == 0 && c != 3) {
        playScreenSe(kSoundArrive, kFile, __LINE__);
        playScreenSe(kSoundToTotal, kFile, __LINE__);
        walker.walkTo(kRollPoints[3][0][0], kRollPoints[3][0][1], 1);
        walker.mRollIndex = 3;
      }
      continue;
    }
    allSettled = false;
    if (walker.mActiveFrames <= 0) continue;
    if (walker.mState == TResultWalker::kIdle) {
      // A longer number means a longer walk. Two digits of treasure give a progress of 0.6, so the
      // walker heads from 225 to 225 - 0.6 * 185 = 114.
      const float x = kRollPoints[c][0][0] - roll.progress() * (kRollPoints[c][0][0] - kRollPoints[c][1][0]);
      walker.turnTo(x, kRollPoints[c][0][1]);
    } else if (walker.mState == TResultWalker::kTurn && std::fabs(walker.headingError()) < 0.05f &&
               static_cast<float>(walker.mActiveFrames) > 60.0f / sTallySpeed) {
      // It starts once it faces the number and enough time has passed since it set off: more than
      // 30 frames at speed 2.0, more than 20 at 3.0.
      walker.mState = TResultWalker::kWalk;
      playScreenSe(kSoundFix, kFile, __LINE__);
      // The speed has to stay low enough for this to be at least 1. Cut down to 0 the timer would
      // not run and the roll would not settle.
      roll.mPeriod = roll.mTimer = static_cast<int>(kDigitFixPeriod / sTallySpeed);
    }
  }
  // 3-4.
  if (!allSettled) {
    playScreenSe(kSoundRolling, kFile, __LINE__);
    return;
  }
  // In the frame that sends the first walker to the total, the loop can still report everything
  // settled although the total is spinning. This check holds the tally back until it is done.
  if (mRolls[3].mState != TDigitRoll::kSettled) return;
  // 5.
  if (mTotalCounter != nullptr && mTotalCounter->mScaledUp == 0) {
    mTotalCounter->requestScaleUp();
    mTotalCounter->mScaledUp = 1;
  }
  // 6.
  if (mRank < 0) {
    finishTally();
    return;
  }
  mTallyState = kGathering;
  const int* p = drawPermutation();
  mWalkers[p[0]].walkTo(440.0f, 170.0f, 1);
  // One carrier stands at the right end of the total, the other at the left end of its digits:
  // three digits give 440 - 0.7 * 240 = 272, five give 200. The third walker goes home uncounted
  // and takes no part in the rank-in.
  mWalkers[p[1]].walkTo(440.0f - mRolls[3].progress() * 240.0f, 170.0f, 1);
  mWalkers[p[2]].walkTo(mWalkers[p[2]].mHomeX, mWalkers[p[2]].mHomeY, 0);
}

void TChallengeResult::stepGathering() {
  bool facing = true;
  for (TResultWalker& walker : mWalkers) {
    if (walker.mActiveFrames <= 0) continue;
    // The point lies beyond the right edge of a 640-pixel frame, so the carriers face the way the
    // total will fly.
    if (walker.mState == TResultWalker::kIdle) walker.turnTo(740.0f, 170.0f);
    // Gathered once each faces its own target, whatever it is doing: one
    // still walking straight at the total counts as one turned right.
    if (std::fabs(walker.headingError()) > 0.01f) facing = false;
  }
  if (!facing) return;
  for (TResultWalker& walker : mWalkers) {
    // Attached before the flight starts, so the stored offsets belong to the total at rest and the
    // walkers travel with it.
    if (walker.mActiveFrames > 0) walker.attach(unitsPane(mFlyingTotal));
  }
  playScreenSe(kSoundSetOff, kFile, __LINE__);
  mTallyState = kRankIn;
  startRankIn();
}

void TChallengeResult::startRankIn() {
  if (mRank < 0) return;
  mFlyOffset = 1.0f;
  showPane(mother(mFlyingTotal), true);
  if (mFlyingTotal != nullptr) mFlyingTotal->startKira(1.0f, digitCount(mTotal));
  showPane(mother(mNewScoreCounters[mRank]), true);
  for (int r = 0; r < kRows; ++r) {
    mRowOffsetX[r] = 400.0f;
    mRowOffsetY[r] = 0.0f;
  }
  // Moves the rows at once, so the counter just made visible is not seen at its final place for a
  // frame before sliding in.
  updateRows();
  mBlinkTimer = 0.0f;
}

void TChallengeResult::stepRankIn() {
  if (mRank < 0) return;
  // The flying total is far to the right by now, so the carriers can be moved over to the new
  // score, which still waits on that side, without the jump being seen.
  if (mFlyOffset > 550.0f) {
    int right = 0;
    for (int i = 1; i < kWalkers; ++i) {
      if (mWalkers[i].mActiveFrames > 0 && mWalkers[i].mX > mWalkers[right].mX) right = i;
    }
    Q2DPane* stick = unitsPane(mNewScoreCounters[mRank]);
    const Q2DPoint3 at = stick != nullptr ? stick->getGlobalCorner(0) : Q2DPoint3{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kWalkers; ++i) {
      TResultWalker& walker = mWalkers[i];
      if (walker.mActiveFrames <= 0) continue;
      // A target far to the left makes the carriers face that way while the new score slides in.
      walker.mTargetX = at.x - 1000.0f;
      walker.mTargetY = at.y + 30.0f;
      walker.faceTarget();
      // The position is set before attach(), which measures the offset from it. The right-hand
      // walker stands 70 pixels right of the units corner, the other up to 115 to its left, less
      // for a short number.
      walker.mX = i == right ? at.x + 70.0f : at.x - 115.0f * mRolls[3].progress();
      walker.mY = at.y + 30.0f;
      walker.attach(stick);
      // Takes the walker out of this block, so the move is made once although the offset stays
      // above the threshold.
      walker.mActiveFrames = 0;
    }
  }
  if (mRankInDone) {
    const float scales[kRows] = {1.0f, 0.9f, 0.8f};
    if (mNewScoreCounters[mRank] != nullptr) mNewScoreCounters[mRank]->startKira(scales[mRank], digitCount(mTotal));
    finishTally();
  }
}

void TChallengeResult::celebrate() {
  if (TChallengeResultDemoScreen::sCompleteRibbon) {
    playScreenSe(kSoundComplete, kFile, __LINE__);
    createLoopEffect();
    efx2d::T2DCavecomp burst;
    efx2d::Arg arg(140.0f, 100.0f);
    burst.create(&arg);
  } else {
    playScreenSe(kSoundClear, kFile, __LINE__);
  }
  if (mDemoScreen != nullptr) mDemoScreen->start();
}

// Reached from the counting when there is no rank, otherwise from the rank-in. With the demo the
// walkers go to turn the icons; without it the tally is done at once, and the prompt appears while
// they are still on their way home.
void TChallengeResult::finishTally() {
  if (mShowDemo) {
    mTallyState = kCelebration;
    celebrate();
    const int* p = drawPermutation();
    for (int i = 0; i < kWalkers; ++i) {
      float x = 0.0f, y = 0.0f;
      mSlots[p[i]].cornerPoint(&x, &y);
      // Marked as taken here, so that stepCelebration() looks for a free place only among the
      // slots still left.
      mSlots[p[i]].mUsed = true;
      mWalkers[i].mSlot = p[i];
      mWalkers[i].walkTo(x, y, mWalkers[i].mActiveFrames);
      // Lets go of the score stick, which the walker may still have from the rank-in.
      mWalkers[i].mStick = nullptr;
    }
    return;
  }
  if (mShowCompleteAgain) celebrate();
  mTallyState = kDone;
  for (TResultWalker& walker : mWalkers) walker.walkTo(walker.mHomeX, walker.mHomeY, 0);
}

void TChallengeResult::turnToFlowers(TResultWalker& walker) {
  // The kind of flower comes from this run's result, not from the earlier record that setup() used
  // for the starting icons.
  mSlots[std::clamp(walker.mSlot, 0, kSlots - 1)].setFlower((mFlags & Game::ChallengeResult::kClearedWithoutLoss) != 0);
  playScreenSe(kSoundFlower, kFile, __LINE__);
  float x = 0.0f, y = 0.0f;
  mSlots[std::clamp(walker.mSlot, 0, kSlots - 1)].centrePoint(&x, &y);
  efx2d::T2DChangesmoke smoke;
  efx2d::Arg arg(x, y);
  smoke.create(&arg);
}

// Drives both celebration states. A walker that arrives spins, turns its icon and takes the next
// free slot; the one that finds none goes home and switches to kLastFlowers, where the rest finish
// without looking for new slots.
void TChallengeResult::stepCelebration() {
  // Spin length in frames: 25 at speed 2.0, about 17 at 3.0.
  const float spun = 50.0f / sTallySpeed;
  if (mTallyState == kCelebration) {
    // Every walker has its turn this frame, also after one has found no
    // free slot left.
    for (TResultWalker& walker : mWalkers) {
      if (walker.mState == TResultWalker::kIdle) {
        playScreenSe(kSoundSpin, kFile, __LINE__);
        walker.mState = TResultWalker::kSpin;
        // Restarts the count, so that it measures the spin alone and not the walk before it.
        walker.mActiveFrames = 1;
      } else if (walker.mState == TResultWalker::kSpin && static_cast<float>(walker.mActiveFrames) > spun) {
        turnToFlowers(walker);
        int next = -1;
        for (int s : {3, 4}) {
          if (!mSlots[s].mUsed) {
            next = s;
            break;
          }
        }
        if (next >= 0) {
          float x = 0.0f, y = 0.0f;
          mSlots[next].cornerPoint(&x, &y);
          mSlots[next].mUsed = true;
          walker.mSlot = next;
          // Passes on the running count, which is above 0 here. With 0, kLastFlowers would skip
          // this walker and could end before its icon had changed.
          walker.walkTo(x, y, walker.mActiveFrames);
        } else {
          walker.walkTo(walker.mHomeX, walker.mHomeY, 0);
          mTallyState = kLastFlowers;
        }
      }
    }
    return;
  }
  bool anyActive = false;
  for (TResultWalker& walker : mWalkers) {
    if (walker.mActiveFrames <= 0) continue;
    if (walker.mState == TResultWalker::kSpin && static_cast<float>(walker.mActiveFrames) > spun) {
      turnToFlowers(walker);
      walker.walkTo(walker.mHomeX, walker.mHomeY, 0);
    } else if (walker.mState == TResultWalker::kIdle) {
      playScreenSe(kSoundSpin, kFile, __LINE__);
      walker.mState = TResultWalker::kSpin;
      walker.mActiveFrames = 1;
    }
    // Judged after this frame's changes, so a walker just sent home no longer holds the state
    // open.
    anyActive = anyActive || walker.mActiveFrames > 0;
  }
  if (!anyActive) mTallyState = kDone;
}

void TChallengeResult::finishFadeOut() {
  if (mRecord == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // State 0 is the running screen, 1 the requested end after saving and 2 the finished fade-out,
  // for whoever reads the record.
  mRecord->mState = 2;
}

void TChallengeResult::onDraw(Graphics& graphics) {
  if (mMainScreen == nullptr) return;
  Q2DPerspGraph& persp = graphics.mPerspGraph;
  persp.setPort();
  mMainScreen->draw(graphics, persp);
  if (mDemoScreen != nullptr) mDemoScreen->draw(graphics, persp);
  if (mSaving && mSaveMgr != nullptr) mSaveMgr->draw();
  // Set again because the screens and the save flow may have left another port behind, and the
  // fade must cover the whole frame.
  persp.setPort();
  float w = 640.0f, h = 480.0f;
  frameSize(&w, &h);
  Q2DBox box;
  box.x1 = w;
  box.y1 = h;
  // The fade should change only the colours, so writing alpha to the frame buffer is off for this
  // box and back on afterwards.
  vesper::vx::set_alpha_update(false);
  // Black whose alpha runs against mFadeAlpha: 0 covers the picture completely and 255 leaves it
  // clear. It is drawn last, so the save flow fades as well.
  persp.setColor(static_cast<std::uint32_t>(255 - mFadeAlpha));
  persp.fillBox(box);
  vesper::vx::set_alpha_update(true);
}

// --- the scene ---

TChallengeResultScene::~TChallengeResultScene() {
  if (mArchive != nullptr) mArchive->dismount();
}

// Ignores the archive it is passed and mounts the result's own, which the scene holds and
// dismounts in its destructor.
void TChallengeResultScene::doCreateObj(QKRArchive*) {
  char path[64];
  cw::Screen::makeScreenPath(path, sizeof path, "res_challengeResult.szs");
  mArchive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mResult = new (4) TChallengeResult();
  if (mResult != nullptr) addObject(mResult, mArchive);
}

}  // namespace Delvane
