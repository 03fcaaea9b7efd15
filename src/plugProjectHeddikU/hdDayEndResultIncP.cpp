// The day-end tufflet increase page: the per-colour counts before and
// after the day, the losses by cause, and the rolls of their counters.
#include <initializer_list>
#include <string>

#include "cw/MessageCallback.h"
#include "cw/ScreenSound.h"
#include "hd/DayEndResult.h"
#include "hd/ScreenUtil.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace hd::Screen {

namespace {
// Both this source and hdDayEndResult.cpp report under the same name, so a panic message alone
// does not tell which of the two it came from.
constexpr const char* kFile = "hdDayEndResult";
using vesper::input::kButtonA;
using vesper::input::kButtonB;
using vesper::input::kButtonZ;

// The tags of the two counter panes in one row: the count before the day or today's losses on one
// side, the count after it or the running total on the other.
struct RowPanes {
  const char* before;
  const char* after;
};
// The index is the display row, the same one used for mBefore, mAfter and the bits of mContainers,
// so the order here must match them.
constexpr RowPanes kRowCounters[ObjDayEndResultIncP::kRows] = {
    {"Prpkyo1", "Prpmade1"}, {"Pypkyo1", "Pypmade1"}, {"Pbpkyo1", "Pbpmade1"},
    {"Pwpkyo1", "Pwpmade1"}, {"Pblpkyo1", "Pblpmad1"},
};
// The index is the cause of loss, in the order of mLossToday and mLossTotal. Index 7 of those
// arrays is the sum and has panes of its own.
constexpr RowPanes kLossPanes[7] = {
    {"Ptakyo1", "Ptamade1"}, {"Pnikyo1", "Pnimade1"}, {"Phokyo1", "Phomade1"}, {"Psukyo1", "Psumade1"},
    {"Pdepkyo1", "Pdepmad1"}, {"Pbapkyo1", "Pbapmad1"}, {"Pdopkyo1", "Pdopmad1"},
};

// Signed and unsigned integers of the same size may alias, so the cast is valid, but a negative
// count would be read as a huge number.
const std::uint32_t* source(const std::int32_t* value) { return reinterpret_cast<const std::uint32_t*>(value); }

// Puts a fixed 0 before the number, so ("Nsetp", 3) gives "Nsetp03". This suits single digits
// only; 10 would give "Nsetp010".
std::string numbered(const char* base, int k) { return std::string(base) + "0" + std::to_string(k); }

void play(std::uint32_t id) { cw::Screen::screenSound.play(id); }
}  // namespace

// Builds the page, copies the counts into the object and attaches a counter to each number. If a
// tally has been shown before, according to the record, its counters are marked as shown at once
// and do not roll again.
void ObjDayEndResultIncP::onCreate(QKRArchive* archive) {
  ObjDayEndResultBase::onCreate(archive);
  makePage("result_fuetaheta.blo", 0x40000, "result_fuetaheta.bck", "result_fuetaheta.btk", "result_fuetaheta.brk",
           "result_fueta_constellation.blo", "result_fueta_constellation.bpk");
  if (mPage == nullptr) return;
  for (int k = 0; k <= 5; ++k) mWindowAnm.bind(mPage->findByTag(Q2DTag(numbered("Nsetp", k).c_str())));
  mIncreasePanel = mPage->findByTag(Q2DTag("NitemW1"));
  mLossPanel = mPage->findByTag(Q2DTag("Ndead"));
  if (mIncreaseSlide.load(archive, "result_fuetaheta.bck")) mIncreaseSlide.bind(mIncreasePanel);
  if (mLossSlide.load(archive, "result_fuetaheta.bck")) mLossSlide.bind(mLossPanel);
  // These are the resting frames with the increase panel in view. The switch to the losses runs
  // the first slide from 399 to 404 and then the second from 404 to 409.
  mIncreaseSlide.mFrame = 399.0f;
  mLossSlide.mFrame = 404.0f;
  cw::Screen::setCallBackMessage(mPage);
  mRecord = dayEndRecord(this, kFile, __LINE__);
  if (mRecord == nullptr) return;
  DispDayEndResultIncP& sub = mRecord->mIncP;
  if (const IncPData* counts = sub.mCounts) {
    for (int i = 0; i < IncPData::kColours; ++i) {
      mBefore[i] = counts->mBefore[i];
      mAfter[i] = counts->mAfter[i];
    }
    for (int i = 0; i < IncPData::kCauses; ++i) {
      mLossToday[i] = counts->mLossToday[i];
      mLossTotal[i] = counts->mLossTotal[i];
    }
    mContainers = counts->mContainers;
  }
  for (int k = 0; k < kRows; ++k) {
    if ((mContainers & (1u << k)) != 0) continue;
    for (const char* base : {"Nfigre", "Ntuff", "Ntopi"}) {
      if (Q2DPane* p = mPage->findByTag(Q2DTag(numbered(base, k + 1).c_str()))) p->hide();
    }
    // Each row has a before and an after counter, so a row without its container takes two off the
    // count that chain() works through.
    mRowCounterCount -= 2;
  }
  using cw::Screen::setCallBackCounterByTag;
  using cw::Screen::setCallBackCounterSlot;
  // Counters are packed without gaps, because chain() starts each one from its predecessor. With
  // just rows 0 and 2 available, slots 0 and 1 belong to row 0 and slots 2 and 3 to row 2;
  // mCounterRow leads from a slot back to its row.
  int n = 0;
  for (int k = 0; k < kRows; ++k) {
    if ((mContainers & (1u << k)) == 0) continue;
    mCounterRow[n] = mCounterRow[n + 1] = k;
    mRowCounters[n++] = setCallBackCounterSlot(mPage, Q2DTag(kRowCounters[k].before), source(&mBefore[k]), 5, true,
                                               false, archive);
    mRowCounters[n++] = setCallBackCounterSlot(mPage, Q2DTag(kRowCounters[k].after), source(&mAfter[k]), 8, true,
                                               false, archive);
  }
  mTotals[0] = setCallBackCounterByTag(mPage, Q2DTag("Ptokypo1"), source(&mBefore[5]), 5, false, false, archive);
  mTotals[1] = setCallBackCounterByTag(mPage, Q2DTag("Ptomdpo1"), source(&mAfter[5]), 8, false, false, archive);
  for (int c = 0; c < 7; ++c) {
    mLossCounters[2 * c] = setCallBackCounterSlot(mPage, Q2DTag(kLossPanes[c].before), source(&mLossToday[c]), 4,
                                                  true, false, archive);
    mLossCounters[2 * c + 1] = setCallBackCounterSlot(mPage, Q2DTag(kLossPanes[c].after), source(&mLossTotal[c]),
                                                      8, true, false, archive);
  }
  mLossTotals[0] = setCallBackCounterByTag(mPage, Q2DTag("Pdtokyp1"), source(&mLossToday[7]), 4, false, false, archive);
  mLossTotals[1] = setCallBackCounterByTag(mPage, Q2DTag("Pdtomdp1"), source(&mLossTotal[7]), 8, false, false, archive);
  // The totals stay hidden until their tally ends, so they do not give away the result while the
  // rows are still rolling.
  for (cw::Screen::CallBack_CounterRV* total : {mTotals[0], mTotals[1], mLossTotals[0], mLossTotals[1]}) {
    if (total != nullptr) total->hide();
  }
  for (cw::Screen::CallBack_CounterSlot* counter : mRowCounters) {
    if (counter != nullptr) counter->setRevealWobble(2.5f, 35.0f, 0.3f);
  }
  for (cw::Screen::CallBack_CounterSlot* counter : mLossCounters) {
    if (counter != nullptr) counter->setRevealWobble(2.5f, 35.0f, 0.3f);
  }
  for (int k = 0; k < 6; ++k) {
    mArrows[k] = mPage->findByTag(Q2DTag(numbered("Nyaji", k + 1).c_str()));
    if (mArrows[k] != nullptr) mArrows[k]->hide();
    const int colour = k < kRows ? k : 5;
    // The angle shows the direction of change: 30 for a rise, -30 for a fall and 0 for no change.
    // Going from 10 to 12 gives 30.
    mArrowAngle[k] = mBefore[colour] < mAfter[colour] ? 30.0f : mAfter[colour] < mBefore[colour] ? -30.0f : 0.0f;
  }
  // The flag is kept in the record and not in the page, so it outlives this object. It is tested
  // before it is set below, otherwise the first visit would skip its own tally.
  if (sub.mShown != 0) {
    mState = kIncrease;
    for (cw::Screen::CallBack_CounterSlot* counter : mRowCounters) {
      if (counter == nullptr) continue;
      counter->mSkip = true;
      counter->mShown = true;
    }
    for (cw::Screen::CallBack_CounterRV* total : mTotals) {
      if (total != nullptr) total->show();
    }
    if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
    showArrows();
    mPageFlags |= kTallyDone;
  }
  sub.mShown = 1;
  if (sub.mLossShown != 0) {
    for (cw::Screen::CallBack_CounterSlot* counter : mLossCounters) {
      if (counter == nullptr) continue;
      counter->mSkip = true;
      counter->mShown = true;
    }
    for (cw::Screen::CallBack_CounterRV* total : mLossTotals) {
      if (total != nullptr) total->show();
    }
    mPageFlags |= kLossDone;
  }
}

void ObjDayEndResultIncP::showArrows() {
  for (int k = 0; k < 6; ++k) {
    // The sixth arrow belongs to the total and does not depend on a container.
    const bool available = k == 5 || (mContainers & (1u << k)) != 0;
    if (available && mArrows[k] != nullptr) mArrows[k]->show();
  }
}

void ObjDayEndResultIncP::applyArrows(float scale) {
  for (int k = 0; k < 6; ++k) {
    if (mArrows[k] == nullptr) continue;
    mArrows[k]->setScale(scale, scale);
    mArrows[k]->rotate(mArrowAngle[k]);
  }
}

// The arrows are applied again after the base has applied the window animation. The stored scale
// is used here, as calc() is left to updateAnimations().
bool ObjDayEndResultIncP::updateFadeIn() {
  const bool done = ObjDayEndResultBase::updateFadeIn();
  applyArrows(mArrowScale.mScale);
  return done;
}

bool ObjDayEndResultIncP::updateFadeOut() {
  const bool done = ObjDayEndResultBase::updateFadeOut();
  applyArrows(mArrowScale.mScale);
  return done;
}

// The slides are applied last, so both panels take the frames held by their slides instead of
// whatever the page-wide animation gave them.
void ObjDayEndResultIncP::updateAnimations() {
  ObjDayEndResultBase::updateAnimations();
  if (mPage != nullptr) mPage->update();
  applyArrows(mArrowScale.calc());
  mIncreaseSlide.apply(mIncreasePanel);
  mLossSlide.apply(mLossPanel);
}

// Runs the counters one after another and starts at most one per call, with the sound for its
// slot. A counter starts once its predecessor shows its digits, and the result is true when the
// last one does. An empty row of counters is complete at once, which also keeps the final index
// from becoming -1.
template <typename Sound>
bool ObjDayEndResultIncP::chain(cw::Screen::CallBack_CounterSlot** counters, int count, Sound sound) {
  if (count <= 0) return true;
  if (counters[0] != nullptr && !counters[0]->mShown) {
    counters[0]->start(0.1f);
    play(sound(0));
  } else {
    for (int i = 1; i < count; ++i) {
      if (counters[i - 1] == nullptr || counters[i] == nullptr) continue;
      if (counters[i - 1]->mValueDigitsShown && !counters[i]->mShown) {
        counters[i]->start(0.1f);
        play(sound(i));
        break;
      }
    }
  }
  return counters[count - 1] == nullptr || counters[count - 1]->mValueDigitsShown;
}

// Reveals the totals and arrows and picks the sounds from the overall change in index 5, whatever
// the single rows did. Both the normal end of the tally and the skip come through here.
void ObjDayEndResultIncP::endIncreaseTally() {
  for (cw::Screen::CallBack_CounterRV* total : mTotals) {
    if (total == nullptr) continue;
    total->show();
    total->popAll(1.0f);
  }
  showArrows();
  mArrowScale.upStandard();
  if (mBefore[5] < mAfter[5]) {
    play(6185);
    play(10335);
  } else if (mBefore[5] == mAfter[5]) {
    play(6150);
  } else {
    play(6187);
    play(10336);
  }
}

void ObjDayEndResultIncP::lossEndSounds() {
  for (cw::Screen::CallBack_CounterRV* total : mLossTotals) {
    if (total == nullptr) continue;
    total->show();
    total->popAll(1.0f);
  }
  if (mLossToday[7] != 0) {
    play(6187);
    play(10336);
  } else {
    play(6150);
  }
}

// Advances the page's state machine and then handles the buttons. It always returns false: the
// page is left through goToPage(), not through the return value.
bool ObjDayEndResultIncP::updateMain() {
  updateAnimations();
  Controller* pad = getGamePad();
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  switch (mState) {
    case kIncrease:
      if ((pressed & kButtonZ) != 0) {
        play(6161);
        mState = kToLoss;
      }
      break;
    case kToLoss:
      // One panel moves at a time: five updates take the increase panel away, five more bring the
      // losses in, and the next one selects the state.
      if (mIncreaseSlide.mFrame < 404.0f) {
        mIncreaseSlide.mFrame += 1.0f;
      } else if (mLossSlide.mFrame < 409.0f) {
        mLossSlide.mFrame += 1.0f;
      } else if (mRecord != nullptr && mRecord->mIncP.mLossShown != 0) {
        mState = kLoss;
      } else {
        // The first visit marks the losses as shown when their tally starts, not when it ends. The
        // wait is set again because both tallies count down the same mWait.
        if (mRecord != nullptr) mRecord->mIncP.mLossShown = 1;
        mWait = 20;
        mState = kLossTally;
      }
      break;
    case kLoss:
      if ((pressed & kButtonZ) != 0) {
        play(6161);
        mState = kToIncrease;
      }
      break;
    case kToIncrease:
      // The way back runs the two slides in reverse order, the losses first.
      if (mLossSlide.mFrame > 404.0f) {
        mLossSlide.mFrame -= 1.0f;
      } else if (mIncreaseSlide.mFrame > 399.0f) {
        mIncreaseSlide.mFrame -= 1.0f;
      } else {
        mState = kIncrease;
      }
      break;
    case kIncreaseTally: {
      // With no colour to keep there is nothing to roll: the tally ends.
      if (mRowCounterCount <= 0) {
        endIncreaseTally();
        if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
        mState = kIncrease;
        mPageFlags |= kTallyDone;
        break;
      }
      auto sound = [&](int i) -> std::uint32_t {
        // Even slots hold the count before the day and get the neutral sound. Odd slots hold the
        // count after it, and their sound follows the change in that row.
        if ((i & 1) == 0) return 6150;
        const int k = mCounterRow[i];
        return mBefore[k] < mAfter[k] ? 6184 : mAfter[k] < mBefore[k] ? 6186 : 6150;
      };
      if (!chain(mRowCounters, mRowCounterCount, sound)) break;
      if (mWait > 0) {
        --mWait;
        break;
      }
      endIncreaseTally();
      if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
      mState = kIncrease;
      mPageFlags |= kTallyDone;
      break;
    }
    case kLossTally: {
      // Two slots share one cause, so i / 2 finds it: slots 6 and 7 both belong to cause 3.
      auto sound = [&](int i) -> std::uint32_t { return mLossToday[i / 2] != 0 ? 6186 : 6150; };
      if (!chain(mLossCounters, kLossCounters, sound)) break;
      if (mWait > 0) {
        --mWait;
        break;
      }
      lossEndSounds();
      mPageFlags |= kLossDone;
      mState = kLoss;
      break;
    }
    default: break;
  }
  // This runs after the switch and so sees the state just chosen. During a tally A asks for a
  // skip; in the two resting states A goes on and B goes back, with A winning if both are pressed.
  // While the panels slide, neither has an effect.
  if ((pressed & (kButtonA | kButtonB)) != 0) {
    if ((pressed & kButtonA) != 0 && mState == kIncreaseTally && !has(kTallyDone)) mPageFlags |= kSkip;
    if ((pressed & kButtonA) != 0 && mState == kLossTally && !has(kLossDone)) mPageFlags |= kLossSkip;
    if (mState == kIncrease || mState == kLoss) {
      if ((pressed & kButtonA) != 0) {
        // The direction flag must be settled before the page is left, because finishMain() reads
        // it to choose the exit frames.
        mPageFlags &= ~kLeavingBack;
        goToPage(20005, true);
      } else {
        mPageFlags |= kLeavingBack;
        goToPage(20003, false);
      }
    }
  }
  if (has(kSkip)) {
    for (int i = 0; i < mRowCounterCount; ++i) {
      cw::Screen::CallBack_CounterSlot* counter = mRowCounters[i];
      // Counters that have not appeared or are still rolling are started with a delay of 0; those
      // already finished are left alone.
      if (counter != nullptr && (!counter->mShown || counter->mRolling)) counter->start(0.0f);
    }
    endIncreaseTally();
    if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
    mPageFlags &= ~kSkip;
    mPageFlags |= kTallyDone;
    // Moving to the resting state keeps the tally case from running again and repeating the
    // closing sounds.
    mState = kIncrease;
  }
  if (has(kLossSkip)) {
    for (cw::Screen::CallBack_CounterSlot* counter : mLossCounters) {
      if (counter != nullptr && (!counter->mShown || counter->mRolling)) counter->start(0.0f);
    }
    lossEndSounds();
    mPageFlags &= ~kLossSkip;
    mPageFlags |= kLossDone;
    mState = kLoss;
  }
  return false;
}

void ObjDayEndResultIncP::onDraw(Graphics& graphics) {
  ObjDayEndResultBase::onDraw(graphics);
  drawPage(graphics);
}

}  // namespace hd::Screen
