// The cave result screen: its record, the rows' drops, the tally with
// the losses, the completion animation and the save prompt.
#include "hd/CaveResult.h"

#include <initializer_list>

#include "Game/ResultTexMgr.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Screen/screenScene.h"
#include "bos/bosSaveMgr.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenSound.h"
#include "hd/ResultScenes.h"
#include "hd/ScreenUtil.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace hd::Screen {

namespace {
// Runs the cave result screen, from summing up the result rows to the save prompt. The record adds
// up the list once, and the screen derives its starting counters from those sums. updateMain then
// steps through a state machine: the rows scroll past and are tallied, leftover drops play, total
// and losses appear, a newly completed cave gets its animation, and the list can be browsed.
// Pressing A during the tally jumps to the end values, and while browsing it opens the save
// prompt. frameAnimation runs in every phase and must go first, since the completion state waits
// for a flag it clears.
constexpr const char* kFile = "hdCaveResult";
using vesper::input::kButtonA;

void play(std::uint32_t id) { cw::Screen::screenSound.play(id); }

// The counters keep a pointer to the value, so the members they watch must live as long as they
// do. Reading a signed integer through its unsigned counterpart is allowed by the aliasing rules.
const std::uint32_t* source(const std::int32_t* value) { return reinterpret_cast<const std::uint32_t*>(value); }

// Despite the name the result runs up to scale, not 1: a draw of 16384 with scale 10 gives 5.
float draw01(float scale) { return static_cast<float>(qstl::rng::rand()) * scale / 32768.0f; }

}  // namespace

// ---- The record ----

DispCaveResult::DispCaveResult(Game::Result::TNode* resultList, std::int32_t caveLosses, std::int32_t collected,
                               std::int32_t treasureTotal, std::int32_t pokoTotal, std::uint8_t debtRepaid,
                               QKRHeap* heap, std::uint8_t newlyComplete)
    : mHeap(heap),
      mResultList(resultList),
      mCollected(collected),
      mTreasureTotal(treasureTotal),
      mPokoTotal(pokoTotal),
      mCaveLosses(caveLosses),
      mDebtRepaid(debtRepaid),
      mNewlyComplete(newlyComplete) {
  if (resultList == nullptr) return;
  for (Game::DNode* n = resultList->mChild; n != nullptr; n = n->mNext) {
    const auto* row = static_cast<Game::Result::TNode*>(n);
    ++mRowCount;
    // A row is marked once, whether it has a positive unit, a loss or both.
    if (row->mUnit > 0 || row->mExtra != 0) ++mMarkedRowCount;
    mLostSum += row->mExtra;
    // Rows with a loss and no positive unit stay out of the sum. Totals of 30 (unit 10, no loss)
    // and 5 (unit 0, 2 lost) give a sum of 30, with 2 marked rows and 2 lost.
    if (row->mUnit > 0 || row->mExtra == 0) mPokoSum += row->mTotal;
  }
}

// ---- The scene ----

void SceneCaveResult::doCreateObj(QKRArchive* archive) {
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed");
    return;
  }
  if (auto* object = new ObjCaveResult()) addObject(object, archive);
}

// ---- A row's drop ----

DropAnimation::DropAnimation(int count) {
  // A row without losses gets no particles, and start and update then do nothing for it.
  if (count <= 0) return;
  mParticles = new (4) Particle[static_cast<std::size_t>(count)];
  // The count is set only once the array exists, so no loop can run over a null pointer.
  if (mParticles != nullptr) mCount = count;
}

// Scatters the particles and sets off the smoke and the sound. With no particles it returns before
// the flags, so tallyStep may call it repeatedly for a row that lost nothing.
void DropAnimation::start(float x, float y, bool odd) {
  if (mCount <= 0) return;
  // Odd rows start 60 further right, which moves the particles and the first puff; the other four
  // puffs stay relative to x.
  const float left = odd ? x + 60.0f : x;
  for (int i = 0; i < mCount; ++i) {
    Particle& p = mParticles[i];
    const float r1 = draw01(10.0f);
    const float r2 = draw01(10000.0f);
    const float r3 = draw01(4.0f);
    const float r4 = draw01(32.0f);
    const float r5 = draw01(40.0f);
    // Resets alpha and angle to their defaults, so only the values assigned below vary between
    // particles.
    p = Particle();
    p.mX = left;
    p.mY = y;
    // For draws within their scales, the sideways speed lies between -20 and 20 and the vertical
    // between -30 and 2. Gravity is added to the vertical speed, so negative values throw the icon
    // upwards.
    p.mVelocityX = r5 - 20.0f;
    p.mVelocityY = r4 - 30.0f;
    p.mGravity = r3 + 2.0f;
    p.mSpin = static_cast<std::int16_t>(static_cast<int>(r2 - 5000.0f));
    // Gives a delay of 8 to 17 updates before the icon starts to fade.
    p.mDelay = static_cast<std::uint8_t>(static_cast<int>(r1 + 8.0f));
  }
  const float puffs[5][2] = {{left - 20.0f, y - 10.0f},
                             {x + 140.0f, y - 10.0f},
                             {x + 173.0f, y - 10.0f},
                             {x + 206.0f, y - 10.0f},
                             {x + 240.0f, y - 10.0f}};
  for (const auto& at : puffs) {
    efx2d::T2DChangesmoke smoke;
    efx2d::Arg arg(at[0], at[1]);
    smoke.create(&arg);
  }
  play(6186);
  // kActive ends with the last particle, while kDropped stays set and keeps the row from spilling
  // twice.
  mFlags |= kActive | kDropped;
}

void DropAnimation::update() {
  if (!isActive()) return;
  bool running = false;
  for (int i = 0; i < mCount; ++i) {
    Particle& p = mParticles[i];
    // Zero alpha marks a finished particle, which no longer moves.
    if (p.mAlpha == 0) continue;
    running = true;
    // The delay holds back the fade alone; the movement below runs from the first update.
    if (p.mDelay > 0) {
      --p.mDelay;
    } else {
      // Out as soon as the next step would leave it below 40.
      const int next = p.mAlpha + p.mAlphaStep;
      p.mAlpha = next < 40 ? 0 : static_cast<std::uint8_t>(next);
    }
    // Gravity is added before the damping, so the fall settles at a fixed speed: with gravity 3 it
    // approaches 17, as (17 + 3) * 0.85 is 17 again.
    p.mVelocityY += p.mGravity;
    p.mVelocityX *= 0.85f;
    p.mVelocityY *= 0.85f;
    p.mX += p.mVelocityX;
    p.mY += p.mVelocityY;
    // The angle is a 16-bit fraction of a turn, so the cast wraps it around at 65536.
    p.mAngle = static_cast<std::uint16_t>(p.mAngle + p.mSpin);
  }
  // Particles are looked at before their step, so the flag falls one update after the last one has
  // faded out.
  if (!running) mFlags &= static_cast<std::uint8_t>(~kActive);
}

// ---- The screen ----

Game::Result::TNode* ObjCaveResult::rowAt(int index) const {
  // Walks the list from the front on each call. Negative indices and those past the end give null,
  // which the callers rely on.
  if (mRecord == nullptr || mRecord->mResultList == nullptr || index < 0) return nullptr;
  Game::DNode* n = mRecord->mResultList->mChild;
  for (int i = 0; n != nullptr && i < index; ++i) n = n->mNext;
  return static_cast<Game::Result::TNode*>(n);
}

void ObjCaveResult::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(kOwnerHD, DispCaveResult::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return;
  }
  mRecord = static_cast<DispCaveResult*>(member);
  mMain = loadTunedScreen(archive, "result_doukutu.blo", 0x1040000);
  mDropScreen = loadTunedScreen(archive, "result_doukutu_drop_item.blo", 0x1040000);
  // Returning here is still possible without restoring a heap, because the switch comes only
  // below.
  if (mMain == nullptr || mDropScreen == nullptr) return;
  if (mMainBck.load(archive, "result_doukutu.bck")) mMainBck.bind(mMain);
  if (mMainBpk.load(archive, "result_doukutu.bpk")) mMainBpk.bind(mMain);
  if (mMainBtk.load(archive, "result_doukutu.btk")) mMainBtk.bind(mMain);
  if (mMainBrk.load(archive, "result_doukutu.brk")) mMainBrk.bind(mMain);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  // What is created from here on, up to the restore at the end, comes from the record's heap if it
  // has one.
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  mComplete = loadTunedScreen(archive, "doukutu_complete.blo", 0x40000);
  if (mComplete != nullptr) {
    if (mCompleteBck.load(archive, "doukutu_complete.bck")) mCompleteBck.bind(mComplete);
    if (mCompleteBpk.load(archive, "doukutu_complete.bpk")) mCompleteBpk.bind(mComplete);
    // Poses the completion screen at its current frame now, as frameAnimation leaves it alone
    // until kCompleting is set.
    mCompleteBck.apply(nullptr);
    mCompleteBpk.apply(nullptr);
    mComplete->animateAll();
  }
  cw::Screen::setCallBackMessage(mMain);

  // Every row gets its drop, as many icons as it lost.
  mDropCount = mRecord->mRowCount;
  mDrops = mDropCount > 0 ? new (4) DropAnimation*[static_cast<std::size_t>(mDropCount)] : nullptr;
  // A failed allocation becomes a count of zero, so the loops over the drops simply do not run.
  if (mDrops == nullptr) mDropCount = 0;
  for (int i = 0; i < mDropCount; ++i) {
    Game::Result::TNode* row = rowAt(i);
    mDrops[i] = new DropAnimation(row != nullptr ? row->mExtra : 0);
  }

  if (setupList(mMain, mRecord->mRowCount)) mCaveFlags |= kLongList;
  // drawRows dims these holders through their alpha, so their children have to inherit it.
  for (const char* tag : {"Nicon00", "Nicon01"}) {
    if (Q2DPane* p = mMain->findByTag(Q2DTag(tag))) setInheritAlphaTree(p);
  }
  mCaveTotal = 0;
  mLossShown = 0;
  // Starts below the final number, since tallyStep adds one for each passing row with a unit and
  // no loss. With 10 collected, three such rows and two rows that lost one each, it starts at 2 +
  // 10 - 5 = 7.
  mTreasureShown = mRecord->mLostSum + mRecord->mCollected - mRecord->mMarkedRowCount;
  mTreasureTotalShown = mRecord->mTreasureTotal;
  // Begins without this list's sum; the kTotal state later raises it to the full amount.
  mTotalShown = mRecord->mPokoTotal - mRecord->mPokoSum;
  const bool repaid = mRecord->mDebtRepaid != 0;
  showPane(mMain, "Nfi_menu", !repaid);
  showPane(mMain, "Nco_menu", repaid);
  mBadgeNormal = mMain->findByTag(Q2DTag("Pananorm"));
  mBadgeComplete = mMain->findByTag(Q2DTag("Panacomp"));
  // A cave completed just now still starts with the normal badge, so that kComplete has something
  // to exchange.
  const bool complete =
      mRecord->mNewlyComplete == 0 && mRecord->mCollected == mRecord->mTreasureTotal;
  if (mBadgeNormal != nullptr) mBadgeNormal->setVisible(!complete);
  if (mBadgeComplete != nullptr) {
    mBadgeComplete->setVisible(complete);
    mBadgeComplete->setBasePosition(4);
  }

  m3dAll = mMain->findByTag(Q2DTag("N3DALL"));
  mAll2 = mMain->findByTag(Q2DTag("NALL2"));
  makeListFades(mMain, Q2DTag("PICT_004"), mMain->findByTag(Q2DTag("N_3d")), archive);
  mMainMenuFade = makeFadePane(mMain, Q2DTag("Nmain_m"), 16);
  if (mMainMenuFade != nullptr) {
    // Both calls are needed: setAlpha(0) hides the menu at once but leaves the state alone, and
    // fadeOut puts it into a state from which the later fadeIn is accepted.
    mMainMenuFade->fadeOut();
    mMainMenuFade->setAlpha(0);
  }
  using cw::Screen::setCallBackCounterByTag;
  mCaveTotalCounter = setCallBackCounterByTag(mMain, Q2DTag("Ptomadp1"), source(&mCaveTotal), 6, true, false, archive);
  mLossCounter = setCallBackCounterByTag(mMain, Q2DTag("Ptuff1"), source(&mLossShown), 3, true, false, archive);
  mRowCounters[0] = setCallBackCounterByTag(mMain, Q2DTag("Pmad00_1"), source(&mRowValue[0]), 4, false, false, archive);
  mRowCounters[1] = setCallBackCounterByTag(mMain, Q2DTag("Pmad01_1"), source(&mRowValue[1]), 4, false, false, archive);
  mTreasureCounter = setCallBackCounterByTag(mMain, Q2DTag("Pota_1"), source(&mTreasureShown), 2, true, true, archive);
  mTreasureTotalCounter =
      setCallBackCounterByTag(mMain, Q2DTag("Pota_to1"), source(&mTreasureTotalShown), 2, false, true, archive);
  if (mTreasureTotalCounter != nullptr) mTreasureTotalCounter->setAlignment(1);
  // The total goes to a different pane depending on the debt, matching the menu made visible
  // above.
  mTotalCounter = setCallBackCounterByTag(mMain, Q2DTag(repaid ? "Pcomp01" : "Pfin01"), source(&mTotalShown), 9,
                                          false, false, archive);
  if (!repaid && (mRecord->mNewlyComplete != 0 || mRecord->mCollected != mRecord->mTreasureTotal)) showCounts(false);
  for (const char* tag : {"Nsetp02", "Nsetp03", "Nsetp04", "Nsetp05"}) showPane(mMain, tag, false);
  for (const char* tag : {"Piname00", "Piname01"}) {
    if (Q2DPane* p = mMain->findByTag(Q2DTag(tag))) p->setUserInfo(Q2DTag("0101_00"));
  }
  mSave = makeSavePrompt(getGamePad(), true);
  // Has to stay last, after the save prompt has been created.
  QKRHeap::makeCurrent(previous);
}

void ObjCaveResult::showCounts(bool show) {
  Q2DPane* total = mTreasureTotalCounter != nullptr ? mTreasureTotalCounter->getMotherPane() : nullptr;
  Q2DPane* shown = mTreasureCounter != nullptr ? mTreasureCounter->getMotherPane() : nullptr;
  if (total != nullptr) total->setVisible(show);
  // The move is relative. Hiding shifts the counter 10 down and showing shifts it 10 up, so the
  // two cancel, but repeating either one would shift it further.
  if (shown != nullptr) shown->moveBy(0.0f, show ? -10.0f : 10.0f);
  for (const char* tag : {"PICT_008", "Ptits14", "Ptits15"}) showPane(mMain, tag, show);
}

void ObjCaveResult::frameAnimation() {
  if (mMain == nullptr) return;
  updateClip();
  // With the save prompt open the animations are still applied but stand still.
  const bool counting = !has(kSavePromptOpen);
  for (hdFrameAnm* anm : {&mMainBck, &mMainBpk, &mMainBtk, &mMainBrk}) {
    anm->apply(nullptr);
    if (counting) anm->advance();
  }
  mMain->animateAll();
  mMain->update();
  if (mBadgeComplete != nullptr) {
    const float scale = mBadgeScale.calc();
    mBadgeComplete->setScale(scale, scale);
  }
  if (has(kCompleting) && mComplete != nullptr) {
    mCompleteBck.apply(nullptr);
    mCompleteBpk.apply(nullptr);
    mComplete->animateAll();
    // The effects start once, when the animation reaches frame 30. The flag is needed because the
    // frame stays above 30 on all later updates.
    if (mCompleteBck.mFrame >= 30.0f && !has(kEffectsLaunched)) {
      float width = 0.0f, height = 0.0f;
      renderFrameSize(width, height);
      efx2d::Arg centre(width * 0.5f, height * 0.5f);
      mLoopEffect.create(&centre);
      Q2DPane* all = mComplete->findByTag(Q2DTag("NALL"));
      const float x = all != nullptr ? paneCentreX(all) : 0.0f;
      const float y = all != nullptr ? paneCentreY(all) : 0.0f;
      efx2d::T2DCavecomp burst;
      efx2d::Arg at(x + 90.0f, y - 30.0f);
      burst.create(&at);
      mCaveFlags |= kEffectsLaunched;
    }
    mCompleteBck.mFrame += 0.7f;
    mCompleteBpk.mFrame += 0.7f;
    if (mCompleteBck.mFrame >= static_cast<float>(mCompleteBck.length() - 1) ||
        mCompleteBpk.mFrame >= static_cast<float>(mCompleteBpk.length() - 1)) {
      // Clearing the flag is what lets the kComplete state go on.
      mCaveFlags &= static_cast<std::uint8_t>(~kCompleting);
    }
  }
  for (int i = 0; i < mDropCount; ++i) mDrops[i]->update();
}

bool ObjCaveResult::updateFadeIn() {
  frameAnimation();
  // Lightens by 10 per update and finishes early below 20: a shade of 25 becomes 15, and the next
  // call sets 0 and reports the end.
  if (mShade < 10 + 10) {
    mShade = 0;
    return true;
  }
  mShade = static_cast<std::uint8_t>(mShade - 10);
  return false;
}

void ObjCaveResult::finishFadeIn() {
  // The drops start from this point, so it has to be set before the first updateMain.
  mDropOrigin[0] = 175.0f;
  mDropOrigin[1] = 224.5f;
}

bool ObjCaveResult::updateFadeOut() {
  frameAnimation();
  // Stops short of the 8-bit limit: 235 becomes 245, while 236 would reach 246 and is set to 255
  // instead.
  if (mShade + 10 >= 246) {
    mShade = 255;
    return true;
  }
  mShade = static_cast<std::uint8_t>(mShade + 10);
  return false;
}

void ObjCaveResult::lossSounds() {
  // Chooses by the displayed losses, with steps at 0, 10 and 50, so mLossShown must be assigned
  // before the call.
  if (mLossShown == 0) {
    play(6150);
    play(10335);
  } else if (mLossShown <= 10) {
    play(6186);
    play(10274);
  } else if (mLossShown <= 50) {
    play(6187);
    play(10336);
  } else {
    play(6187);
    play(10256);
  }
}

void ObjCaveResult::tallyStep() {
  const bool done = scrollStep(false);
  // The row passing window position 2 spills what it lost.
  if (DropAnimation* drop = dropAt(mTop + 2)) {
    if (!drop->isActive() && !drop->isDropped()) drop->start(mDropOrigin[0], mDropOrigin[1], ((mTop + 2) & 1) != 0);
  }
  // The rest waits until the scroll has covered a whole row.
  if (!done) return;
  if (mTop < mMaxTop) {
    // The row about to enter at the bottom is counted before mTop moves on. Rows with a loss are
    // passed over here, since they play their drop instead.
    Game::Result::TNode* row = rowAt(mTop + kWindowRows);
    if (row != nullptr && row->mExtra == 0) {
      if (row->mUnit > 0) ++mTreasureShown;
      mCaveTotal += row->mTotal;
      play(6174);
    }
    ++mTop;
    return;
  }
  // Rows near the end never reach position 2, so losses that have not spilled yet are handed to
  // kDrops.
  for (int i = 0; i < mDropCount; ++i) {
    Game::Result::TNode* row = rowAt(i);
    if (row != nullptr && row->mExtra != 0 && !mDrops[i]->isDropped()) {
      mState = kDrops;
      mWait = 0;
      return;
    }
  }
  mState = kTotal;
  mWait = 20;
}

void ObjCaveResult::dropsStep() {
  // A wait of 1 runs out in this same call, and the next drop starts at once.
  if (mWait > 0) --mWait;
  if (mWait != 0) return;
  for (int k = 0; k < mDropCount; ++k) {
    Game::Result::TNode* row = rowAt(k);
    if (row == nullptr || row->mExtra == 0 || mDrops[k]->isDropped()) continue;
    // The height follows the row: index mMaxTop + 3 falls from the origin, and the next one a row
    // pitch lower.
    mDrops[k]->start(mDropOrigin[0], mDropOrigin[1] + static_cast<float>(k - mMaxTop - 3) * mRowPitch, (k & 1) != 0);
    mWait = mStepFrames;
    return;
  }
  // Reached once no row with a loss is left to drop.
  mState = kTotal;
  mWait = 20;
}

// Puts every display at its end value as if the tally had run through. The values must be set
// before popAll and lossSounds, which work from them.
void ObjCaveResult::skip() {
  skipToEnd();
  if (mRecord != nullptr) {
    mCaveTotal = mRecord->mPokoSum;
    mLossShown = mRecord->mCaveLosses;
    mTotalShown = mRecord->mPokoTotal;
    mTreasureShown = mRecord->mCollected;
  }
  for (cw::Screen::CallBack_CounterRV* counter : {mCaveTotalCounter, mLossCounter, mTotalCounter}) {
    if (counter != nullptr) counter->popAll(1.0f);
  }
  play(6164);
  lossSounds();
  // Skipping the tally does not skip the completion animation.
  if (mRecord != nullptr && mRecord->mNewlyComplete == 1) {
    mState = kComplete;
    mWait = 20;
  } else {
    mState = kBrowse;
  }
  for (int i = 0; i < mDropCount; ++i) {
    DropAnimation* drop = mDrops[i];
    // Drops that have not begun are marked as done, so their rows are drawn with the losses taken
    // off. Those in flight already carry the flag and play out.
    if (!drop->isActive() && drop->mCount > 0) drop->mFlags |= DropAnimation::kDropped;
  }
  // kSkip is cleared so this runs once, and kTallyDone stops a later press from requesting it
  // again.
  mCaveFlags = static_cast<std::uint8_t>((mCaveFlags & ~kSkip) | kTallyDone);
}

bool ObjCaveResult::updateMain() {
  frameAnimation();
  if (mRecord == nullptr) return false;
  // With the prompt open, neither the state machine nor the pad is handled here any more.
  if (has(kSavePromptOpen)) {
    runEndingSavePrompt(mSave, mCaveFlags, kSavePromptOpen, mRecord->mState);
    return false;
  }
  Controller* pad = getGamePad();
  const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  switch (mState) {
    case kTally: tallyStep(); break;
    case kDrops: dropsStep(); break;
    case kTotal:
      if (mWait > 0) {
        --mWait;
        break;
      }
      // The full total is assigned only after the pause, so the amount from this cave is added in
      // one visible jump.
      mTotalShown = mRecord->mPokoTotal;
      if (mTotalCounter != nullptr) mTotalCounter->popAll(1.0f);
      play(6164);
      mWait = 20;
      mState = kLosses;
      break;
    case kLosses:
      if (mWait > 0) {
        --mWait;
        break;
      }
      mLossShown = mRecord->mCaveLosses;
      if (mLossCounter != nullptr) mLossCounter->popAll(1.0f);
      lossSounds();
      if (mRecord->mNewlyComplete == 1) {
        mWait = 20;
        mState = kComplete;
      } else {
        mState = kBrowse;
      }
      mCaveFlags |= kTallyDone;
      break;
    case kComplete:
      // Darkens in steps of 32 and stops at 160, behind the completion animation.
      if (mShade < 160) mShade = static_cast<std::uint8_t>(mShade + 32 > 255 ? 255 : mShade + 32);
      if (mWait > 0) {
        // The animation is started by the update that uses up the wait; from then on the state
        // holds until frameAnimation clears kCompleting.
        if (--mWait == 0) {
          mCaveFlags |= kCompleting;
          play(6195);
        }
        break;
      }
      if (has(kCompleting)) break;
      if (mBadgeNormal != nullptr) mBadgeNormal->hide();
      if (mBadgeComplete != nullptr) mBadgeComplete->show();
      mBadgeScale.upStandard();
      showCounts(true);
      mState = kBrowse;
      play(6208);
      break;
    case kBrowse:
      mState = browse(held, has(kLongList));
      // Called on every browsing update, which does no harm because fadeIn ignores a menu that is
      // already fading in or shown.
      if (mMainMenuFade != nullptr) mMainMenuFade->fadeIn();
      break;
    case kStepUp:
      if (scrollStep(true)) mState = kBrowse;
      break;
    case kStepDown:
      if (scrollStep(false)) mState = kBrowse;
      break;
    default: break;
  }
  // The press that requests a skip does not open the prompt as well: the state is compared before
  // skip() changes it, so a second press is needed.
  if ((pressed & kButtonA) != 0) {
    if (!has(kTallyDone)) mCaveFlags |= kSkip;
    if (mState == kBrowse) {
      mCaveFlags |= kSavePromptOpen;
      mLoopEffect.fade();
      if (mSave != nullptr) mSave->start();
    }
  }
  if (has(kSkip)) skip();
  // Takes the darkening back by 32 per update once the completion state has been left.
  if (!has(kSavePromptOpen) && mState != kComplete && mShade != 0) {
    mShade = mShade < 32 ? 0 : static_cast<std::uint8_t>(mShade - 32);
  }
  return false;
}

void ObjCaveResult::drawRows(Graphics& graphics) {
  static constexpr const char* kIcons[2] = {"iPicon00", "iPicon01"};
  static constexpr const char* kHolders[2] = {"Nicon00", "Nicon01"};
  auto fill = [&](int i, Q2DPane* row, Game::Result::TNode* result) {
    // Two row panes serve the whole list in turn, even rows using the first and odd rows the
    // second. Whatever one row changes on them, the next row of that parity must set again.
    const int parity = i & 1;
    Q2DPane* icon = row->findByTag(Q2DTag(kIcons[parity]));
    Q2DPane* holder = row->findByTag(Q2DTag(kHolders[parity]));
    cw::Screen::CallBack_CounterRV* counter = mRowCounters[parity];
    if (result == nullptr) {
      // Restores the alpha an earlier dropped row may have left at 48.
      if (holder != nullptr) holder->setAlpha(255);
      if (icon != nullptr) icon->hide();
      if (counter != nullptr) counter->hide();
      return;
    }
    const DropAnimation* drop = dropAt(i);
    const bool dropped = drop != nullptr && drop->isDropped();
    if (icon != nullptr) {
      icon->show();
      if (result->mTexture != nullptr && icon->getTypeId() == Q2DPicture::kTypeId) {
        static_cast<Q2DPicture*>(icon)->replaceTexture(result->mTexture->getHeader(), 0);
      }
    }
    if (holder != nullptr) holder->setAlpha(dropped ? 48 : 255);
    int value = 0;
    // Before the drop the lost icons still count, afterwards they do not: unit 10, count 3 and 2
    // lost show 50, then 30. A negative unit shows the row's total, and 0 once dropped.
    if (!dropped) {
      value = result->mUnit < 0 ? result->mTotal : result->mUnit * (result->mExtra + result->mCount);
    } else if (result->mUnit >= 0) {
      value = result->mUnit * result->mCount;
    }
    // The counter watches this slot, so it is updated along with the explicit call below.
    mRowValue[parity] = value;
    if (counter != nullptr) {
      counter->show();
      setCounterValue(counter, static_cast<std::uint32_t>(value));
    }
  };
  ResultListWindow::drawRows(mRecord->mResultList, mRecord->mRowCount, fill,
                             [&] { mMain->draw(graphics, graphics.mPerspGraph); });
}

void ObjCaveResult::drawDrops(Graphics& graphics) {
  if (mDropScreen == nullptr) return;
  // One icon pane stands for all particles. It is moved, faded and turned, and the screen is drawn
  // again for each of them.
  Q2DPane* icon = mDropScreen->findByTag(Q2DTag("iPicon00"));
  if (icon == nullptr) return;
  for (int i = 0; i < mDropCount; ++i) {
    DropAnimation* drop = mDrops[i];
    if (!drop->isActive()) continue;
    Game::Result::TNode* row = rowAt(i);
    if (row != nullptr && row->mTexture != nullptr && icon->getTypeId() == Q2DPicture::kTypeId) {
      static_cast<Q2DPicture*>(icon)->replaceTexture(row->mTexture->getHeader(), 0);
    }
    for (int k = 0; k < drop->mCount; ++k) {
      const DropAnimation::Particle& p = drop->mParticles[k];
      icon->moveTo(p.mX, p.mY);
      icon->setAlpha(p.mAlpha);
      // Converts the 16-bit angle to degrees: 16384 becomes 90.
      icon->rotate(static_cast<float>(p.mAngle) * 360.0f / 65536.0f);
      mDropScreen->draw(graphics, graphics.mPerspGraph);
    }
  }
}

void ObjCaveResult::onDraw(Graphics& graphics) {
  if (mMain == nullptr || mRecord == nullptr) return;
  Q2DGrafContext& port = graphics.mPerspGraph;
  port.setPort();
  // The screen is drawn in passes by hiding panes: first everything but the rows and the N3DALL
  // group, then the clipped rows, then that group on top.
  Q2DPane* panes[3] = {m3dAll, mRows[0], mRows[1]};
  for (Q2DPane* p : panes) {
    if (p != nullptr) p->hide();
  }
  if (mAll2 != nullptr) mAll2->show();
  mMain->draw(graphics, port);
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  // The scissor is saved so the row clipping ends with the rows; the later passes need the old
  // rectangle.
  vesper::vx::get_scissor(&left, &top, &width, &height);
  // Negative values are raised to 0, as the cast to unsigned would turn them into huge ones.
  vesper::vx::set_scissor(left, static_cast<std::uint32_t>(mClipTop < 0 ? 0 : mClipTop), width,
                          static_cast<std::uint32_t>(mClipHeight < 0 ? 0 : mClipHeight));
  if (mAll2 != nullptr) mAll2->hide();
  drawRows(graphics);
  vesper::vx::set_scissor(left, top, width, height);
  if (m3dAll != nullptr) {
    for (Q2DPane* p : {mRows[0], mRows[1]}) {
      if (p != nullptr) p->hide();
    }
    m3dAll->show();
    mMain->draw(graphics, port);
  }
  if (mAll2 != nullptr) mAll2->show();
  // Leaves the panes visible again after the passes.
  for (Q2DPane* p : panes) {
    if (p != nullptr) p->show();
  }
  // The order sets what covers what: the shade darkens list and drops, while the completion screen
  // and the save prompt stay bright above it.
  drawDrops(graphics);
  drawShade(graphics, mShade);
  if (has(kCompleting) && mComplete != nullptr) mComplete->draw(graphics, port);
  if (has(kSavePromptOpen) && mSave != nullptr) {
    port.setPort();
    mSave->draw();
  }
}

}  // namespace hd::Screen
