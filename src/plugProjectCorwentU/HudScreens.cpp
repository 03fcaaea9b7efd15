// The tuned screens of the field HUD and the count screens of the menus.
#include "cw/HudScreens.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/support/QSUInputStream.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"

namespace cw::Screen {

namespace {
// Does nothing for a null pane or one without a parent, so callers can pass the result of
// findByTag() directly.
void removeFromParent(Q2DPane* pane) {
  if (pane == nullptr) return;
  if (Q2DPane* parent = pane->getParentPane()) parent->removeChild(pane);
}
}  // namespace

// --- HudScreenList ---

HudScreenList::HudScreenList(int capacity) : mCapacity(capacity > 0 ? capacity : 0) {
  // With no capacity the arrays are not allocated, and addScreen() refuses every screen.
  if (mCapacity == 0) return;
  mScreens = static_cast<T2DScreen::Mgr_tuning**>(QKRHeap::alloc(sizeof(void*) * mCapacity, 4, nullptr));
  mSlots = static_cast<int*>(QKRHeap::alloc(sizeof(int) * mCapacity, 4, nullptr));
  // If either array is missing, the zero capacity makes addScreen() refuse everything. The
  // destructor still frees the one that was allocated.
  if (mScreens == nullptr || mSlots == nullptr) {
    mCapacity = 0;
    return;
  }
  for (int i = 0; i < mCapacity; ++i) {
    mScreens[i] = nullptr;
    mSlots[i] = 0;
  }
}

HudScreenList::~HudScreenList() {
  // The list owns the screens it accepted. The two arrays came from QKRHeap::alloc(), so they are
  // freed through the heap and not with delete.
  for (int i = 0; i < mCount; ++i) QKRDelete(mScreens[i]);
  if (mScreens != nullptr) QKRHeap::freeFromAnyHeap(mScreens);
  if (mSlots != nullptr) QKRHeap::freeFromAnyHeap(mSlots);
}

int HudScreenList::addScreen(const char* layout, T2DScreen::Mgr_tuning* screen, std::uint32_t options,
                             QKRArchive* archive) {
  // On -1 the screen was not stored, so the list will not delete it and it stays with the caller.
  if (mCount >= mCapacity || screen == nullptr) return -1;
  // The slot is taken before the layout is looked up, so a screen whose layout is missing still
  // gets a valid index and is updated, drawn and deleted with the others.
  const int index = mCount++;
  mScreens[index] = screen;
  // The layout's texture and font references resolve in the HUD's archive
  // first, then in every mounted one.
  if (void* resource = archive != nullptr ? QKRFileLoader::findResource(layout, archive) : nullptr) {
    const std::int32_t size = archive->dataSize(resource);
    if (size > 0) {
      QSUMemoryInputStream stream(resource, size);
      screen->setResource(&stream, options, archive);
    }
  }
  screen->setAnchorMode(qstl::widescreen::anchor_kind(layout));
  setInheritAlphaAll(screen);
  return index;
}

void HudScreenList::setScale(float s) {
  for (int i = 0; i < mCount; ++i) {
    // The scale is set from the 0.95 base and not multiplied onto the current one, so calls don't
    // accumulate: 1 gives 0.95 and 2 gives 1.9.
    mScreens[i]->mTuneScaleX = 0.95f * s;
    mScreens[i]->mTuneScaleY = 0.95f * s;
  }
}

void HudScreenList::setRotation(float cx, float cy, char axis, float angle) {
  // Every screen turns about the same point, so the HUD rotates as one piece.
  for (int i = 0; i < mCount; ++i) mScreens[i]->rotateAbout(cx, cy, axis, angle);
}

void HudScreenList::update() {
  for (int i = 0; i < mCount; ++i) mScreens[i]->update();
}

void HudScreenList::draw(Graphics& graphics) {
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  for (int i = 0; i < mCount; ++i) {
    // Hidden screens are skipped here only; update() still runs them.
    if (mScreens[i]->isVisible()) mScreens[i]->draw(graphics, ortho);
  }
}

// --- TuffletCounter ---

void TuffletCounter::setStatus(const CounterStatus& counters, const NaviStatus& navi) {
  // The values are copied into the members because the setup methods tie the counters and the
  // held-kind icon to these fields. Replacing the contents in place is what lets them see new
  // numbers.
  mCounters = counters;
  mNavi = navi;
}

void TuffletCounter::setupCommon(QKRArchive* archive, bool dayIconOut) {
  setInheritAlphaAll(this);
  mCatchTuff = new CallBack_CatchTuff();
  if (mCatchTuff != nullptr) {
    mCatchTuff->setup(this, Q2DTag("tuff"), &mNavi.mHeldKind, archive);
    if (mCatchTuff->mIcon != nullptr) addCallBackPane(mCatchTuff->mIcon, mCatchTuff);
  }
  setCallBackCounter(this, Q2DTag("c_mr"), Q2DTag("c_mc"), Q2DTag("c_ml"), watch(mNavi.mSquad), 4, 3, true, archive);
  mDayIconOut = dayIconOut;
}

void TuffletCounter::findDayIcon() {
  mDayIcon = findByTag(Q2DTag("Ndayicon"));
  if (mDayIcon == nullptr) return;
  const PaneRect r = paneRect(mDayIcon);
  // update() slides the icon back to this x and keeps it at this y, so the home position is taken
  // from the layout before anything moves it.
  mDayIconHomeX = mDayIconX = r.x;
  mDayIconHomeY = r.y;
  mDayIcon->setBasePosition(4);
}

void TuffletCounter::setupCounters(QKRArchive* archive) {
  setupCommon(archive, false);
  setCallBackCounterDay(this, Q2DTag("dcsr"), Q2DTag("dcsl"), Q2DTag("dcsc"), watch(mCounters.mDay), 10, archive);
  setCallBackCounterDay(this, Q2DTag("dc_r"), Q2DTag("dc_l"), Q2DTag("dc_c"), watch(mCounters.mDay), 10, archive);
  setCallBackCounter(this, Q2DTag("c_lr"), Q2DTag("c_lc"), Q2DTag("c_ll"), watch(mCounters.mFieldCount), 10, 3, true,
                     archive);
  if (CallBack_CounterRV* owned = setCallBackCounter(this, Q2DTag("c_s1"), Q2DTag("c_sr"), Q2DTag("c_sl"),
                                                     watch(mCounters.mOwnedTotal), 10, 4, true, archive)) {
    // In the field the owned total carries these two ids; the cave and one-player challenge
    // versions put them on the field count instead.
    owned->mSeUp = 6184;
    owned->mSeDown = 6186;
  }
  // The counter above uses c_s1, c_sr and c_sl, which leaves this digit undriven, so it is
  // detached.
  removeFromParent(findByTag(Q2DTag("c_sc")));
}

void TuffletCounterCave::setupCounters(QKRArchive* archive) {
  setupCommon(archive, false);
  findDayIcon();
  // The day digits show the floor number in a cave. Both sets of digits watch the same value.
  setCallBackCounterDay(this, Q2DTag("dc_r"), Q2DTag("dc_l"), Q2DTag("dc_c"), watch(mCounters.mFloor), 4, archive);
  setCallBackCounterDay(this, Q2DTag("dcsr"), Q2DTag("dcsl"), Q2DTag("dcsc"), watch(mCounters.mFloor), 4, archive);
  if (CallBack_CounterRV* field = setCallBackCounter(this, Q2DTag("c_lr"), Q2DTag("c_lc"), Q2DTag("c_ll"),
                                                     watch(mCounters.mFieldCount), 10, 3, true, archive)) {
    field->mSeUp = 6184;
    field->mSeDown = 6186;
  }
}

void TuffletCounterChallenge1P::setupCounters(QKRArchive* archive) {
  setupCommon(archive, false);
  findDayIcon();
  // update() keeps moving and scaling the icon but never shows it, so it stays hidden here.
  if (mDayIcon != nullptr) mDayIcon->hide();
  if (CallBack_CounterRV* field = setCallBackCounter(this, Q2DTag("c_lr"), Q2DTag("c_lc"), Q2DTag("c_ll"),
                                                     watch(mCounters.mFieldCount), 10, 3, true, archive)) {
    field->mSeUp = 6184;
    field->mSeDown = 6186;
  }
}

void TuffletCounter::update() {
  if (mDayIcon != nullptr) {
    if (mDayIconOut) {
      // The slide is 20 per call, not per second, and may pass the limit: from 690 it stops at
      // 710.
      if (mDayIconX < 700.0f) mDayIconX += 20.0f;
    } else if (mDayIconX > mDayIconHomeX) {
      mDayIconX -= 20.0f;
      // The last step is snapped to home, so with a home of 100 the icon goes from 115 to 95 and
      // then to 100. The bounce fires only on that step, since the icon is no longer to the right
      // of home afterwards.
      if (mDayIconX <= mDayIconHomeX) {
        mDayIconX = mDayIconHomeX;
        mDayIconScale.up(0.2f, 20.0f, 0.5f, 0.0f);
      }
    }
    mDayIcon->moveTo(mDayIconX, mDayIconHomeY);
    const float s = mDayIconScale.calc();
    mDayIcon->setScale(s, s);
  }
  T2DScreen::Mgr::update();
}

// --- Spray display ---

void SprayWatch::update() {
  const std::int32_t counts[2] = {mNavi.mSpray0, mNavi.mSpray1};
  // The first call only records the counts; otherwise the sprays already held would be announced
  // as new.
  if (mFirst) {
    mFirst = false;
    mPrevious[0] = counts[0];
    mPrevious[1] = counts[1];
    return;
  }
  const bool movie = isMoviePlaying();
  for (int i = 0; i < 2; ++i) {
    // Only a rise triggers the effect, and once per update however large it is: 3 to 5 plays it
    // once.
    if (!movie && counts[i] != mPrevious[i] && counts[i] > mPrevious[i]) {
      efx2d::Arg at(0.0f, 0.0f);
      if (mCountPanes[i] != nullptr) getPaneCenter(mCountPanes[i], &at.mPosition.x, &at.mPosition.y);
      mCountUp.create(&at);
      screenSound.sprayCountUp();
      if (mWobbles[i] != nullptr) mWobbles[i]->up(0.2f, 30.0f, 0.8f, 0.0f);
    }
    // Recorded even during a movie or after a drop, so a rise during a movie is not announced when
    // it ends.
    mPrevious[i] = counts[i];
  }
}

void DopingScreen::setup(QKRArchive* archive) {
  mAll = tagSearch(this, Q2DTag("Nall"));
  mWatch.mCountPanes[0] = tagSearch(this, Q2DTag("toyo_13"));
  mWatch.mCountPanes[1] = tagSearch(this, Q2DTag("toyo_12"));
  mBar[0] = tagSearch(this, Q2DTag("jb_r"));
  mBar[1] = tagSearch(this, Q2DTag("jb_y"));
  mWatch.mWobbles[0] = &mScales[0];
  mWatch.mWobbles[1] = &mScales[1];
  setInheritAlphaAll(this);
  // The counters get the addresses of the counts inside mWatch.mNavi. setNaviStatus() copies over
  // that same struct, so they follow it without being set up again.
  const auto* spray0 = reinterpret_cast<const std::uint32_t*>(&mWatch.mNavi.mSpray0);
  const auto* spray1 = reinterpret_cast<const std::uint32_t*>(&mWatch.mNavi.mSpray1);
  if (CallBack_CounterRV* c = setCallBackCounter(this, Q2DTag("dr_r"), Q2DTag("dr_l"), Q2DTag("dr_l"), spray0, 3, 2,
                                                 true, archive)) {
    c->setAlignment(2);
  }
  if (CallBack_CounterRV* c = setCallBackCounter(this, Q2DTag("dy_r"), Q2DTag("dy_l"), Q2DTag("dy_l"), spray1, 3, 2,
                                                 true, archive)) {
    c->setAlignment(2);
  }
  removeFromParent(findByTag(Q2DTag("dr_c")));
  removeFromParent(findByTag(Q2DTag("dy_c")));
  mSpray[0] = findByTag(Q2DTag("Nspray0"));
  mSpray[1] = findByTag(Q2DTag("Nspray1"));
  mKey = findByTag(Q2DTag("Njujikey"));
  for (Q2DPane* p : {mSpray[0], mSpray[1], mKey}) {
    if (p == nullptr) {
      // The display shows these panes unconditionally.
      Sys::panic("screenHud", __LINE__, "NULL pane.\n");
      // The home position is not recorded on this exit. update() tests the same three panes and
      // stops before it would use it.
      return;
    }
    p->setBasePosition(4);
  }
  if (mAll != nullptr) {
    const PaneRect r = paneRect(mAll);
    mHomeX = r.x;
    mHomeY = r.y;
  }
}

void DopingScreen::setNaviStatus(const NaviStatus& navi) { mWatch.mNavi = navi; }

void DopingScreen::setSprayShown(bool shown0, bool shown1) {
  mShown[0] = shown0;
  mShown[1] = shown1;
  // A full grow value makes update() skip the growing step, so these sprays are simply there,
  // without the pop, effect or sound of appearSpray0() and appearSpray1(). The third entry belongs
  // to the key pane, which is shown with either spray.
  if (shown0) mGrow[0] = 1.0f;
  if (shown1) mGrow[1] = 1.0f;
  if (shown0 || shown1) mGrow[2] = 1.0f;
}

void DopingScreen::appearSpray0() {
  mShown[0] = true;
  mAppearing[0] = true;
}

void DopingScreen::appearSpray1() {
  mShown[1] = true;
  mAppearing[1] = true;
}

void DopingScreen::update() {
  T2DScreen::Mgr::update();
  if (mSpray[0] == nullptr || mSpray[1] == nullptr || mKey == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    mSpray[i]->setVisible(mShown[i]);
    if (mBar[i] != nullptr) mBar[i]->setVisible(mShown[i]);
  }
  mKey->setVisible(mShown[0] || mShown[1]);
  mWatch.update();
  if (mAll != nullptr) mAll->moveTo(mHomeX + mOffsetX, mHomeY + mOffsetY);
  for (int i = 0; i < 2; ++i) {
    // Once the value reaches 1 this skips the spray, so the effect and sound below play only once
    // per appearance.
    if (!mAppearing[i] || mGrow[i] >= 1.0f) continue;
    mGrow[i] += 0.1f;
    // Repeated additions of 0.1f don't sum to exactly 1, so the small tolerance makes sure growth
    // from 0 ends on the tenth step.
    if (mGrow[i] >= 1.0f - 1e-5f) {
      mGrow[i] = 1.0f;
      mScales[i].upStandard();
      efx2d::Arg at(0.0f, 0.0f);
      if (mWatch.mCountPanes[i] != nullptr) getPaneCenter(mWatch.mCountPanes[i], &at.mPosition.x, &at.mPosition.y);
      at.mPosition.x += mWatch.mEffectOffsetX;
      mSprayset.create(&at);
      screenSound.sprayAppear();
    }
  }
  // The key grows under its own flag and ends with a bounce, but without an effect or a sound.
  if (mKeyAppearing && mGrow[2] < 1.0f) {
    mGrow[2] += 0.1f;
    if (mGrow[2] >= 1.0f - 1e-5f) {
      mGrow[2] = 1.0f;
      mScales[2].upStandard();
    }
  }
  for (int i = 0; i < 3; ++i) {
    Q2DPane* p = i < 2 ? mSpray[i] : mKey;
    // Growth and bounce are multiplied, so a visible pane with a grow value of 0 has no size, and
    // at 0.5 with a scale of 1 it is drawn at half size.
    const float s = mScales[i].calc() * mGrow[i];
    p->setScale(s, s);
  }
}

// --- MapCounter and ContenaCounter ---

void MapCounter::setup(QKRArchive* archive) {
  // Each row names the right, centre and left digit of one counter. The row number is also the
  // index into mValues and mMothers, so the three must keep the same order.
  static const char* const kTags[kCounters][3] = {
      {"or_r", "or_c", "or_l"}, {"oy_r", "oy_c", "oy_l"}, {"ob_r", "ob_c", "ob_l"}, {"uw_r", "uw_c", "uw_l"},
      {"ubkr", "ubkc", "ubkl"}, {"tr_r", "tr_c", "tr_l"}, {"ty_r", "ty_c", "ty_l"}, {"tb_r", "tb_c", "tb_l"},
      {"tw_r", "tw_c", "tw_l"}, {"tbkr", "tbkc", "tbkl"}, {"frer", "frec", "frel"}};
  for (int i = 0; i < kCounters; ++i) {
    // mValues has to be set before this call, since the counters get addresses inside it, or null
    // if there is none. The first five rows are set up with 6 and the rest with 3.
    mMothers[i] = setCallBackCounterSmall(this, Q2DTag(kTags[i][0]), Q2DTag(kTags[i][1]), Q2DTag(kTags[i][2]),
                                          mValues != nullptr ? &mValues[i] : nullptr, i < 5 ? 6 : 3, 3, true,
                                          archive);
  }
}

void ContenaCounter::setup(const char* layout, QKRArchive* archive) {
  set(layout, HudScreenList::kLoadOptions, archive);
  setInheritAlphaAll(this);
  setAlpha(255);
  static const char* const kTags[4] = {"a_k1", "b_k1", "c_k1", "d_k1"};
  static const int kDigits[4] = {5, 4, 4, 4};
  // Tags, values and digit counts share the index, and the second counter differs from the others
  // in the flag that follows its digit count.
  for (int i = 0; i < 4; ++i) {
    mCounters[i] = setCallBackCounterByTag(this, Q2DTag(kTags[i]), mValues[i], kDigits[i], i != 1, true, archive);
  }
}

}  // namespace cw::Screen
