// The versus win/lose and reason screens.
#include "hd/WinLose.h"

#include <cstdio>

#include "Delvane/gameOver2D.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/screenScene.h"
#include "TSM/SceneMgr.h"
#include "TSM/SoundScene.h"
#include "cw/ScreenTags.h"
#include "hd/DispMembers.h"
#include "hd/ResultScenes.h"
#include "sysCommonU/SysPanic.h"

namespace hd::Screen {

namespace {
constexpr const char* kFile = "hdWinLose";
constexpr std::uint32_t kReasonLoadOptions = 0x1040000;
// Counted in frames of the result animation, while the two limits below are compared with
// mFrameCount.
constexpr int kShowWaitFrame = 60;
constexpr int kGoOnAfter = 60;
constexpr int kWinLoseDoneAfter = 180;

// The id is checked against the record type asked for before the cast. The result is not const,
// because updateMain() reports its progress by writing to the record.
template <typename Record>
Record* ownRecord(cw::Screen::DispMemberBase* member) {
  if (member == nullptr || !member->isId(kOwnerHD, Record::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return nullptr;
  }
  return static_cast<Record*>(member);
}

// A layout without a "ROOT" pane is moved and faded as a whole, so callers get a usable pane for
// any screen that is not null.
Q2DPane* rootOf(T2DScreen::Mgr_tuning* screen) {
  Q2DPane* root = screen->findByTag(Q2DTag("ROOT"));
  return root != nullptr ? root : screen;
}

// A layout with its two animations bound to it.
T2DScreen::Mgr_tuning* loadAnimated(QKRArchive* archive, const char* name, std::uint32_t options, hdFrameAnm& bck,
                                    hdFrameAnm& bpk) {
  char file[40];
  std::snprintf(file, sizeof file, "%s.blo", name);
  T2DScreen::Mgr_tuning* screen = loadTunedScreen(archive, file, options);
  // Without a layout there is nothing to bind to, so the animations are not loaded. A missing
  // animation, by contrast, still returns the screen.
  if (screen == nullptr) return nullptr;
  std::snprintf(file, sizeof file, "%s.bck", name);
  if (bck.load(archive, file)) bck.bind(screen);
  std::snprintf(file, sizeof file, "%s.bpk", name);
  if (bpk.load(archive, file)) bpk.bind(screen);
  return screen;
}

// Reasons 1 and 2 are the ones that show a picture of someone going down. doUpdate() relies on
// this test before it casts a half's object.
bool losesByDown(std::int32_t reason) { return reason == 1 || reason == 2; }

// The jingle of the two reasons (a treasure in either half has none).
std::uint32_t reasonJingle(const std::int32_t reason[2]) {
  // Two downs share one jingle whatever their kinds. Otherwise the half that lost by a down picks
  // it: reasons {2, 0} give 0xC0011041 and {0, 1} give 0xC001103D.
  if (losesByDown(reason[0]) && losesByDown(reason[1])) return 0xC0011045;
  if (losesByDown(reason[0])) return reason[0] == 1 ? 0xC001103E : 0xC0011041;
  return reason[1] == 1 ? 0xC001103D : 0xC0011040;
}
}  // namespace

// ---- ObjWinLoseReason ----

void ObjWinLoseReason::onCreate(QKRArchive* archive) {
  mScreen = loadAnimated(archive, "otakara_get", kReasonLoadOptions, mBck, mBpk);
}

// ---- ObjWinLose ----

ObjWinLose::Names ObjWinLose::namesOf(std::int32_t kind) {
  // The first name of each pair is for the upper half and the second for the lower, so kinds 1 and
  // 2 are mirror images.
  switch (kind) {
    case 1: return {{"win", "lose"}, {"win_wait", "lose_wait"}};
    case 2: return {{"lose", "win"}, {"lose_wait", "win_wait"}};
    // A draw has no result layout, only the waiting one; onCreate() skips the null names.
    case 3: return {{nullptr, nullptr}, {"draw", "draw"}};
    case 4:
    case 5: return {{"time_up", "time_up"}, {"time_up_wait", "time_up_wait"}};
    default: return {{"win", "win"}, {"win_wait", "win_wait"}};
  }
}

void ObjWinLose::onCreate(QKRArchive* archive) {
  auto* record = ownRecord<DispWinLose>(getDispMember());
  if (record == nullptr) return;
  const Names names = namesOf(record->mKind);
  // Kind 4 shows a single half. It keeps the offset it had, since the offsets below are given only
  // when there are two.
  if (record->mKind == 4) mHalves = 1;
  // Normally the result animation turns the waiting layout on. A draw has no such animation, so it
  // must be on from the start.
  if (record->mKind == 3) mShowWait = true;
  for (int i = 0; i < mHalves; ++i) {
    Half& half = mHalf[i];
    if (names.mResult[i] != nullptr) {
      half.mResult = loadAnimated(archive, names.mResult[i], kLoadOptions, half.mResultBck, half.mResultBpk);
    }
    half.mWait = loadAnimated(archive, names.mWait[i], kLoadOptions, half.mWaitBck, half.mWaitBpk);
    if (half.mWait != nullptr) {
      Q2DPane* root = rootOf(half.mWait);
      // The panes take on their parent's alpha, so setting the root's alone fades the whole
      // layout.
      cw::Screen::setInheritAlphaAll(root);
      root->setAlpha(mWaitAlpha);
    }
  }
  if (mHalves == 2) {
    mHalf[0].mOffset = -kHalfOffset;
    mHalf[1].mOffset = kHalfOffset;
  }
  if (mOwner != nullptr) mOwner->setColorBG(0, 0, 0, 160);
  if (record->mKind == 4 || record->mKind == 5) TSM::startTimeUpJingle();
}

// Each call takes back the last shift, animates, and shifts again. Without the first step, a root
// that the animation leaves alone would drift by mOffset every frame.
void ObjWinLose::updateResult(Half& half) {
  if (half.mResult == nullptr) return;
  Q2DPane* root = rootOf(half.mResult);
  // The root back where its layout put it, for a root the animation does
  // not move.
  root->moveBy(0.0f, -half.mResultShift);
  half.mResultBck.apply(nullptr);
  half.mResultBpk.apply(nullptr);
  half.mResult->animateAll();
  half.mResultBck.mFrame += 1.0f;
  half.mResultBpk.mFrame += 1.0f;
  // This has to come before the rewind below: an animation of exactly 60 frames reaches 60 and is
  // set back to 0 in the same call. The flag is shared, so either half turns on both waiting
  // layouts.
  if (half.mResultBck.mFrame >= static_cast<float>(kShowWaitFrame)) mShowWait = true;
  if (half.mResultBck.mFrame >= static_cast<float>(half.mResultBck.length()) ||
      half.mResultBpk.mFrame >= static_cast<float>(half.mResultBpk.length())) {
    half.mResultBck.mFrame = 0.0f;
    half.mResultBpk.mFrame = 0.0f;
    // The animation goes on running from frame 0, but onDraw() leaves out a hidden result.
    half.mResult->hide();
  }
  root->moveBy(0.0f, half.mOffset);
  // Remembered so that the next call takes back exactly what was added here.
  half.mResultShift = half.mOffset;
}

void ObjWinLose::updateWait(Half& half) {
  if (half.mWait == nullptr) return;
  half.mWaitBck.apply(nullptr);
  half.mWaitBpk.apply(nullptr);
  half.mWait->animateAll();
  half.mWaitBck.advance();
  half.mWaitBpk.advance();
  Q2DPane* root = rootOf(half.mWait);
  // Puts the root at x 0 and y mOffset wherever the animation left it: from y 10 to an offset of
  // -100 it moves by -110. The place is absolute, so no earlier shift needs remembering.
  root->moveBy(-root->getTranslateX(), half.mOffset - root->getTranslateY());
  root->setAlpha(mWaitAlpha);
  // The cap keeps 240 + 16 from wrapping to 0 in a byte. The alpha is shared, so with two waiting
  // layouts it rises by 32 a frame and the second half is one step ahead of the first.
  mWaitAlpha = static_cast<std::uint8_t>(mWaitAlpha + 16 > 255 ? 255 : mWaitAlpha + 16);
}

bool ObjWinLose::updateMain() {
  // The results go first because they can set mShowWait, which lets the waiting layouts start in
  // the same frame.
  for (int i = 0; i < mHalves; ++i) updateResult(mHalf[i]);
  if (mShowWait) {
    for (int i = 0; i < mHalves; ++i) updateWait(mHalf[i]);
  }
  auto* record = ownRecord<DispWinLose>(getDispMember());
  if (record == nullptr) return false;
  ++mFrameCount;
  // Progress is told through the record and not the return value, which is false throughout.
  // Counts 61 to 180 give state 2 and later ones state 3. The sound calls are repeated on every
  // call from then on.
  if (mFrameCount > kWinLoseDoneAfter) {
    record->mState = 3;
    TSM::stopGlobalJingle(30);
    TSM::unmuteSystemSeSeq();
  } else if (mFrameCount > kGoOnAfter) {
    record->mState = 2;
  }
  return false;
}

void ObjWinLose::onDraw(Graphics& graphics) {
  // Both halves share one 640 by 480 view; what separates them is the shift given to their roots.
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  for (int i = 0; i < mHalves; ++i) {
    const Half& half = mHalf[i];
    if (half.mResult != nullptr && half.mResult->isVisible()) half.mResult->draw(graphics, ortho);
    // Drawn even before mShowWait is set. Until updateWait() runs, the root's alpha from
    // onCreate() decides how much of it shows.
    if (half.mWait != nullptr) half.mWait->draw(graphics, ortho);
  }
}

// ---- The scenes ----

void SceneWinLose::doCreateObj(QKRArchive* archive) { addObject(new ObjWinLose(mEntry.mObjectName), archive); }

// Builds one object for each half from its reason. Index 0 is the upper half and 1 the lower, for
// the offsets, the letterbox and the done flags alike.
void SceneWinLoseReason::doCreateObj(QKRArchive* archive) {
  auto* record = ownRecord<DispWinLoseReason>(getDispMember());
  if (record == nullptr) return;
  static constexpr float kOffsets[2] = {-ObjWinLose::kHalfOffset, ObjWinLose::kHalfOffset};
  for (int i = 0; i < 2; ++i) {
    mReason[i] = record->mReason[i];
    ::Screen::ObjBase* object = nullptr;
    Delvane::TGameOverBase* picture = nullptr;
    switch (mReason[i]) {
      case 3:
        object = new ObjWinLoseReason("WinLoseReason", i);
        // This half is done from the start, as is one with no object at all; doUpdate() sets the
        // flag only for halves lost by a down.
        mDone[i] = true;
        break;
      case 2: object = picture = new Delvane::TTuffletDown2D("TuffletDown"); break;
      case 1:
        // For reason 1 the half decides who is shown, while reason 2 uses the same picture in
        // both.
        object = picture = i == 0 ? static_cast<Delvane::TGameOverBase*>(new Delvane::TVeskDown2D("VeskDown"))
                                  : new Delvane::TVornDown2D("VornDown");
        break;
      default: mDone[i] = true; break;
    }
    if (object == nullptr) continue;
    mHalfObjects[i] = object;
    addObject(object, archive);
    // Only the down pictures have the layout set, letterbox and fade step set below.
    if (picture == nullptr) continue;
    if (picture->mLayoutSet != nullptr) picture->mLayoutSet->shiftY(kOffsets[i]);
    picture->mLetterbox = i == 0 ? Delvane::TGameOverBase::kUpperHalf : Delvane::TGameOverBase::kLowerHalf;
    picture->mFadeStep = 2;
  }
  setColorBG(0, 0, 0, 160);
  // Neither half may be a treasure, since reasonJingle() has no jingle for one.
  if (mReason[0] != 3 && mReason[1] != 3) TSM::startGlobalJingle(reasonJingle(mReason));
  // ObjWinLose::updateMain() lifts this again once it reaches state 3.
  TSM::muteSystemSeSeq();
  if (TSM::SceneBase* scene = TSM::getCurrentScene()) scene->stopAllSeq(2);
}

void SceneWinLoseReason::doUpdate() {
  ++mFrameCount;
  for (int i = 0; i < 2; ++i) {
    // This also guards the cast below: reasons 1 and 2 store a TGameOverBase, but reason 3 stores
    // an ObjWinLoseReason, which must not be treated as one.
    if (!losesByDown(mReason[i])) continue;
    // Tested for equality, so the fade step is turned from 2 to -2 just once. The done test below
    // holds on every later frame.
    if (mFrameCount == kRetractFrame) {
      if (auto* picture = static_cast<Delvane::TGameOverBase*>(mHalfObjects[i])) picture->mFadeStep = -2;
    }
    if (mFrameCount > kDoneAfter) mDone[i] = true;
  }
}

}  // namespace hd::Screen
