// The final result screen: the image records of the categories, the
// intro through the pages, leafing, the cycling rank colour and the save
// prompt.
#include "hd/FinalResult.h"

#include <cstdio>
#include <initializer_list>

#include "Game/Highscore.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Screen/screenScene.h"
#include "bos/bosSaveMgr.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenSound.h"
#include "hd/MailTable.h"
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
constexpr const char* kFile = "hdFinalResult";
using vesper::input::kButtonA;
// Each direction accepts either of two bits of the held buttons.
constexpr std::uint32_t kHeldUp = 0x8 | 0x8000000;
constexpr std::uint32_t kHeldDown = 0x4 | 0x4000000;
// The category titles' messages: "8452_00" ... "8467_00" by position.
constexpr int kFirstTitle = 8452;

void play(std::uint32_t id) { cw::Screen::screenSound.play(id); }

const std::uint32_t* source(const std::int32_t* value) { return reinterpret_cast<const std::uint32_t*>(value); }

std::uint64_t titleTag(int position) {
  char text[8];
  // Seven characters and the closing zero fill the buffer exactly, which holds as long as the
  // number has four digits.
  std::snprintf(text, sizeof text, "%04d_00", kFirstTitle + position);
  return Q2DTag(text);
}

std::uint8_t channel(std::uint32_t colour, int shift) { return static_cast<std::uint8_t>(colour >> shift); }

// One frame of a delayed animation: waits out the delay, then runs to
// `length` and draws a new delay.
void delayedStep(hdFrameAnm& anm, std::uint8_t& delay, float length) {
  // During the delay the frame stands still, so the animation rests at frame 0 between runs.
  if (delay > 0) {
    --delay;
    return;
  }
  anm.mFrame += 1.0f;
  if (anm.mFrame >= length) {
    anm.mFrame = 0.0f;
    // Draws from 0 to 32767 give delays of 30 to 129 frames, which fit the byte; a draw of 16384
    // gives 80.
    delay = static_cast<std::uint8_t>(30 + static_cast<int>(static_cast<float>(qstl::rng::rand()) * 100.0f / 32768.0f));
  }
}

void loopAt(hdFrameAnm& anm, float length) {
  // The frame restarts at exactly 0 with no remainder carried over. A length of 1 or less keeps it
  // at 0.
  anm.mFrame += 1.0f;
  if (anm.mFrame >= length) anm.mFrame = 0.0f;
}
}  // namespace

// ---- The image records ----

FinalResultImage* makeFinalResultImages(const std::int32_t values[FinalResultImage::kCount],
                                        const std::int32_t ranks[FinalResultImage::kCount],
                                        const Game::Highscore* const tables[FinalResultImage::kCount]) {
  QKRArchive* archive = QKRArchive::mount("/new_screen/cmn/result_final_image.szs", QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed");
    return nullptr;
  }
  // On the current kit heap, which the images go with.
  auto* images = new (4) FinalResultImage[FinalResultImage::kCount];
  if (images == nullptr) return nullptr;
  for (int i = 0; i < FinalResultImage::kCount; ++i) {
    // Two numberings meet here: i is the position on the screen, c the category found through
    // kFinalResultOrder. The values, ranks and tables passed in go by category; the records and
    // the layout files go by position.
    const int c = kFinalResultOrder[i];
    FinalResultImage& image = images[i];
    char name[32];
    std::snprintf(name, sizeof name, "result_final_image%02d.blo", i);
    auto* screen = new (4) T2DScreen::Mgr();
    // A layout that does not load costs just its picture. The numbers below are still filled in,
    // and drawPage() tests mScreen before it draws.
    if (screen != nullptr && screen->set(name, 0x1040000, archive)) {
      screen->setBasePosition(4);
      image.mScreen = screen;
    }
    image.mValue = values[c];
    image.mRank = ranks[c];
    const Game::Highscore* table = tables != nullptr ? tables[c] : nullptr;
    // A missing table or a place beyond the table's count becomes -1, which the pages show as a
    // blank, unlike a real score of 0.
    auto entry = [table](int k) { return table != nullptr && k < table->mCount ? table->mScores[k] : -1; };
    image.mFirst = entry(0);
    image.mSecond = entry(1);
    image.mThird = entry(2);
    image.mDrawn = 0;
  }
  return images;
}

// ---- The scene ----

void SceneFinalResult::doCreateObj(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // Checked before the object is made, as ObjFinalResult::onCreate() casts the member to this
  // type.
  if (member == nullptr || !member->isId(kOwnerHD, DispFinalResult::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return;
  }
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed");
    return;
  }
  if (auto* object = new ObjFinalResult()) addObject(object, archive);
}

// ---- The screen ----

std::uint32_t ObjFinalResult::highlightAt(float phase) {
  // The phase runs from 0 to 4 over four blends, C1 to C2 to C3 to C2 and back to C1, so the cycle
  // closes without a jump. Each byte is blended separately: phase 0.5 lies halfway from 0xFF004000
  // to 0xFFFF0000 and gives 0xFF7F2000.
  static constexpr std::uint32_t kC1 = 0xFF004000, kC2 = 0xFFFF0000, kC3 = 0xFF305000;
  const int segment = phase < 1.0f ? 0 : phase < 2.0f ? 1 : phase < 3.0f ? 2 : 3;
  static constexpr std::uint32_t kFrom[4] = {kC1, kC2, kC3, kC2};
  static constexpr std::uint32_t kTo[4] = {kC2, kC3, kC2, kC1};
  const float t = phase - static_cast<float>(segment);
  std::uint32_t out = 0;
  for (int shift : {24, 16, 8, 0}) {
    const float a = channel(kFrom[segment], shift);
    const float b = channel(kTo[segment], shift);
    out |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(static_cast<int>(a + (b - a) * t))) << shift;
  }
  return out;
}

// Null stands for a missing record, missing images or a position out of range. Callers turn that
// into -1 values, which show as blanks.
FinalResultImage* ObjFinalResult::image(int position) const {
  if (mRecord == nullptr || mRecord->mImages == nullptr || position < 0 || position >= FinalResultImage::kCount) {
    return nullptr;
  }
  return &mRecord->mImages[position];
}

void ObjFinalResult::tint(const char* tag, std::uint32_t colour) {
  Q2DPane* pane = mScreen != nullptr ? mScreen->findByTag(Q2DTag(tag)) : nullptr;
  if (pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId) static_cast<Q2DPicture*>(pane)->setBlackColor(colour);
}

void ObjFinalResult::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(kOwnerHD, DispFinalResult::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return;
  }
  mRecord = static_cast<DispFinalResult*>(member);
  mScreen = loadTunedScreen(archive, "result_final.blo", 0x1040000);
  if (mScreen == nullptr) return;
  // The order matters: frameAnimation() holds the same list and addresses the animations by these
  // indices.
  static constexpr const char* kBckPanes[6] = {"Nstar", "Ntitle", "Nmain", "NICON", "Nmeter", "Nabtn"};
  for (int i = 0; i < 6; ++i) {
    if (mBck[i].load(archive, "result_final.bck")) mBck[i].bind(mScreen->findByTag(Q2DTag(kBckPanes[i])));
  }
  static constexpr const char* kBpkPanes[3] = {"Nstar", "Nselect", "Nabtn"};
  for (int i = 0; i < 3; ++i) {
    if (mBpk[i].load(archive, "result_final.bpk")) setAnimationTree(mScreen->findByTag(Q2DTag(kBpkPanes[i])), mBpk[i].mAnm);
  }
  if (mBtk.load(archive, "result_final.btk")) mBtk.bind(mScreen);
  if (mBrk.load(archive, "result_final.brk")) mBrk.bind(mScreen);
  mMainPane = mScreen->findByTag(Q2DTag("Nmain"));
  mMask = mScreen->findByTag(Q2DTag("Nmask"));
  if (Q2DPane* icons = mScreen->findByTag(Q2DTag("NICON"))) setInheritAlphaTree(icons);
  // The marker and icon of each page start dim at alpha 80; selectPage() raises those of the
  // chosen page to 255.
  for (int n = 0; n <= kLastPage; ++n) {
    for (std::uint64_t base : {Q2DTag("Nsel00"), Q2DTag("Nicon00")}) {
      if (Q2DPane* p = mScreen->findByTag(tagWithNumber(base, n))) p->setAlpha(80);
    }
  }
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  // What the callbacks below allocate from the current heap then goes to the record's heap. The
  // former heap is put back near the end, so no return may be added in between.
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  cw::Screen::setCallBackMessage(mScreen);
  mTreasure = cw::Screen::setCallBackTreasure3D(archive, mScreen, Q2DTag("ota3dl"));
  mTreasurePlay.init(mTreasure);
  mTreasurePlay.playWhole();
  mTreasureFade = makeFadePane(mScreen, Q2DTag("ota3dl"), 16);
  // The second pane joins the same fade, so one call moves both.
  if (mTreasureFade != nullptr) mTreasureFade->addPane(mScreen->findByTag(Q2DTag("N_3d")));
  mArrowUp = makeFadePane(mScreen, Q2DTag("Nyame_u"), 16);
  mArrowDown = makeFadePane(mScreen, Q2DTag("Nyame_l"), 16);
  mButton = makeFadePane(mScreen, Q2DTag("Nabtn"), 16);
  // These start invisible because the intro plays without them; browse() fades in the ones that
  // suit the page.
  for (hdUtilFadePane* fade : {mTreasureFade, mArrowUp, mArrowDown, mButton}) {
    if (fade == nullptr) continue;
    fade->fadeOut();
    fade->setAlpha(0);
  }
  static constexpr const char* kValueTags[2][4] = {{"Ptokyop1", "P1st_01", "P2nd_01", "P3rd_01"},
                                                   {"Ptomadp1", "P1st_11", "P2nd_11", "P3rd_11"}};
  for (int col = 0; col < 2; ++col) {
    for (int k = 0; k < 4; ++k) {
      // The counters are tied to mValues by address. The numbers themselves change from page to
      // page and are set by fillPage().
      mValueCounters[col][k] = cw::Screen::setCallBackCounterByTag(mScreen, Q2DTag(kValueTags[col][k]),
                                                                   source(&mValues[col][k]), 9, false, false, archive);
    }
  }
  static constexpr const char* kMinuteTags[4][2] = {{"Pkon3", "Pkon4"}, {"P1stt3", "P1stt4"}, {"P2ndt3", "P2ndt4"},
                                                    {"P3rdt3", "P3rdt4"}};
  static constexpr const char* kSecondTags[4][2] = {{"Pkon1", "Pkon2"}, {"P1stt1", "P1stt2"}, {"P2ndt1", "P2ndt2"},
                                                    {"P3rdt1", "P3rdt2"}};
  // The last record holds times, which need no refilling because no other record uses these
  // counters. A value of 754 is split into 12 and 34. A negative value is blanked, while 0 is
  // shown.
  const FinalResultImage* times = image(FinalResultImage::kCount - 1);
  const std::int32_t timeValues[4] = {times != nullptr ? times->mValue : -1, times != nullptr ? times->mFirst : -1,
                                      times != nullptr ? times->mSecond : -1, times != nullptr ? times->mThird : -1};
  for (int k = 0; k < 4; ++k) {
    mMinuteCounters[k] = cw::Screen::setCallBackCounter(mScreen, Q2DTag(kMinuteTags[k][0]), Q2DTag(kMinuteTags[k][1]), 0,
                                                        source(&mMinutes[k]), 3, 2, false, archive);
    mSecondCounters[k] = cw::Screen::setCallBackCounter(mScreen, Q2DTag(kSecondTags[k][0]), Q2DTag(kSecondTags[k][1]), 0,
                                                        source(&mSeconds[k]), 2, 2, false, archive);
    if (mSecondCounters[k] != nullptr) mSecondCounters[k]->setPaddingAlpha(255);
    const bool blank = timeValues[k] < 0;
    mMinutes[k] = blank ? 0 : timeValues[k] / 60;
    mSeconds[k] = blank ? 0 : timeValues[k] % 60;
    for (cw::Screen::CallBack_CounterRV* counter : {mMinuteCounters[k], mSecondCounters[k]}) {
      if (counter != nullptr && blank) counter->setBlank(true);
    }
  }
  mSave = makeSavePrompt(getGamePad(), true);
  Q2DPane* set0 = mScreen->findByTag(Q2DTag("Nsetp0"));
  Q2DPane* set1 = mScreen->findByTag(Q2DTag("Nsetp1"));
  if (set0 != nullptr && set1 != nullptr) {
    auto top = [](const Q2DPane* p) { return p->getTranslateY() + p->getLocalBounds().y0; };
    // The distance between the two entries is doubled because a page holds two of them: tops at
    // 100 and 190 give a page height of 180. Slides move by this amount.
    mPagePitch = 2.0f * (top(set1) - top(set0));
  }
  // Hidden because they are placeholders: drawPage() takes their position for the image layouts.
  showPane(mScreen, "Ppict0", false);
  showPane(mScreen, "Ppict1", false);
  showPane(mScreen, "Nsetp_c", true);
  showPane(mScreen, "Nsetp_d", false);
  showPane(mScreen, "Ntitl_fi", mRecord->mKind == 0);
  showPane(mScreen, "Ntitl_co", mRecord->mKind != 0);
  QKRHeap::makeCurrent(previous);
  // The final result is a day without mail.
  if (Game::playData != nullptr) pushRecentMail(reinterpret_cast<std::int8_t*>(Game::playData->mMail.mSecond), -2);
}

void ObjFinalResult::frameAnimation() {
  if (mScreen == nullptr) return;
  if (mMask != nullptr) {
    // The list window follows the mask pane, so its limits are read again each frame. drawPage()
    // uses them as the scissor.
    const float top = mMask->getGlobalCorner(0).y;
    mClipTop = static_cast<int>(top + 0.5f);
    mClipHeight = static_cast<int>(mMask->getGlobalCorner(3).y - top);
  }
  // Nstar, its colours; NICON with the selection's colours; the button
  // with its colours; the meter, the texture and colour animations.
  loopAt(mBck[4], static_cast<float>(mBck[4].length()));
  loopAt(mBck[0], 99.0f);
  // The colour animation takes its frame from the motion it belongs to, rather than counting on
  // its own, so the two cannot drift apart. The selection and the button below are paired the same
  // way.
  mBpk[0].mFrame = mBck[0].mFrame;
  loopAt(mBck[3], 59.0f);
  mBpk[1].mFrame = mBck[3].mFrame;
  loopAt(mBpk[2], static_cast<float>(mBpk[2].length()));
  mBck[5].mFrame = mBpk[2].mFrame;
  loopAt(mBtk, static_cast<float>(mBtk.length()));
  loopAt(mBrk, static_cast<float>(mBrk.length()));
  delayedStep(mBck[1], mTitleDelay, 40.0f);
  delayedStep(mBck[2], mMainDelay, 49.0f);
  for (hdFrameAnm* anm : {&mBtk, &mBrk, &mBpk[0], &mBpk[1], &mBpk[2]}) anm->apply(nullptr);
  static constexpr const char* kBckPanes[6] = {"Nstar", "Ntitle", "Nmain", "NICON", "Nmeter", "Nabtn"};
  for (int i = 0; i < 6; ++i) mBck[i].apply(mScreen->findByTag(Q2DTag(kBckPanes[i])));
  mScreen->animateAll();
  // Computed once per frame, so the highlighted numbers share one colour. At 0.05 per frame a full
  // cycle takes about 80 frames; subtracting 4 keeps the remainder.
  mHighlight = highlightAt(mColourPhase);
  mColourPhase += 0.05f;
  if (mColourPhase >= 4.0f) mColourPhase -= 4.0f;
  mScreen->update();
}

bool ObjFinalResult::updateFadeIn() {
  frameAnimation();
  // Part of the intro's first pause passes during the fade. It stops at 1, which leaves the last
  // step to intro().
  if (mWait > 1) --mWait;
  // Below 20 the shade goes straight to 0. From 255 it falls to 15 in 24 calls, and the next one
  // reports the end.
  if (mShade < 20) {
    mShade = 0;
    return true;
  }
  mShade = static_cast<std::uint8_t>(mShade - 10);
  return false;
}

bool ObjFinalResult::updateFadeOut() {
  frameAnimation();
  // The sum is an int, so it cannot wrap like the byte. From 0 the shade reaches 240 after 24
  // calls, and the next sets 255 and ends the fade.
  if (mShade + 10 >= 246) {
    mShade = 255;
    return true;
  }
  mShade = static_cast<std::uint8_t>(mShade + 10);
  return false;
}

// The old page is dimmed before the new one is lit, so equal arguments leave the page lit. The end
// of intro() relies on this for the last page.
void ObjFinalResult::selectPage(int from, int to) {
  for (std::uint64_t base : {Q2DTag("Nsel00"), Q2DTag("Nicon00")}) {
    if (Q2DPane* p = mScreen->findByTag(tagWithNumber(base, from))) p->setAlpha(80);
    if (Q2DPane* p = mScreen->findByTag(tagWithNumber(base, to))) p->setAlpha(255);
  }
}

// Scrolls through the pages without input, one slide and a pause of 90 frames per page. Here mPage
// is the page sliding in and mPage - 1 the one leaving; onDraw() depends on that.
void ObjFinalResult::intro() {
  if (mWait > 0) {
    --mWait;
    return;
  }
  // The flag makes the sound play on a slide's first frame only; it is set again once the slide is
  // over.
  if ((mResultFlags & kSlideSound) != 0) {
    play(6161);
    mResultFlags &= static_cast<std::uint8_t>(~kSlideSound);
  }
  const int c = mStepCount;
  // With a height of 160, 16 frames and step 4, the offset is -40.
  mSlideOffset = -mPagePitch * static_cast<float>(c) / static_cast<float>(mSlideFrames);
  ++mStepCount;
  if (c < mSlideFrames) return;
  // The last page hands over to browsing, with slides of 16 frames from then on. For the others
  // mPage advances as the offset returns to 0; the page that has just arrived is then drawn as
  // mPage - 1 in the same place, so nothing jumps.
  if (mPage == kLastPage) {
    selectPage(kLastPage, kLastPage);
    mSlideFrames = 16;
    mState = kBrowse;
  } else {
    ++mPage;
  }
  mStepCount = 1;
  mSlideOffset = 0.0f;
  mWait = 90;
  mResultFlags |= kSlideSound;
}

void ObjFinalResult::slide() {
  // The count starts at 1, so a slide of 16 frames ends on the sixteenth call. That call already
  // resets the offset and the state, and the page is then drawn at rest.
  const int c = mStepCount;
  const float share = mPagePitch * static_cast<float>(c) / static_cast<float>(mSlideFrames);
  mSlideOffset = mState == kSlideUp ? share : -share;
  ++mStepCount;
  if (c < mSlideFrames) return;
  mStepCount = 1;
  mSlideOffset = 0.0f;
  mState = kBrowse;
}

void ObjFinalResult::browse(std::uint32_t held) {
  // browse() repeats these calls on every frame it runs, whatever the panes' present state.
  auto fade = [](hdUtilFadePane* pane, bool in) {
    if (pane == nullptr) return;
    if (in) {
      pane->fadeIn();
    } else {
      pane->fadeOut();
    }
  };
  // The arrows show where leafing is possible, and the treasure plays the matching part of its
  // animation. The button is faded in here alone, as A opens the save prompt on the last page
  // only.
  if (mPage == kLastPage) {
    fade(mArrowUp, true);
    fade(mArrowDown, false);
    mTreasurePlay.playSecondHalf();
    fade(mButton, true);
  } else if (mPage > 0) {
    fade(mArrowUp, true);
    fade(mArrowDown, true);
    mTreasurePlay.playWhole();
    fade(mButton, false);
  } else {
    fade(mArrowUp, false);
    fade(mArrowDown, true);
    mTreasurePlay.playFirstHalf();
    fade(mButton, false);
  }
  fade(mTreasureFade, true);
  if ((held & kHeldUp) != 0 && mPage > 0) {
    selectPage(mPage, mPage - 1);
    --mPage;
    mState = kSlideUp;
    // The first step is taken at once, so the movement starts in the frame of the input. It must
    // follow the change of mState, which gives slide() its direction.
    slide();
    play(6161);
  }
  if ((held & kHeldDown) != 0 && mPage < kLastPage) {
    selectPage(mPage, mPage + 1);
    ++mPage;
    mState = kSlideDown;
    slide();
    play(6161);
  }
}

bool ObjFinalResult::updateMain() {
  frameAnimation();
  if (mRecord == nullptr) return false;
  if ((mResultFlags & kSavePromptOpen) != 0) {
    // The screen behind the prompt darkens in steps of 32 until 160 is reached. The largest
    // possible result, 159 + 32 = 191, still fits the byte.
    if (mShade < 160) mShade = static_cast<std::uint8_t>(mShade + 32);
    runEndingSavePrompt(mSave, mResultFlags, kSavePromptOpen, mRecord->mState);
    return false;
  }
  Controller* pad = getGamePad();
  const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  switch (mState) {
    case kIntro: intro(); break;
    case kBrowse: browse(held); break;
    case kSlideUp:
    case kSlideDown: slide(); break;
    default: break;
  }
  // Tested after the switch, so a press in the very frame that ends a slide or the intro counts.
  if (mState == kBrowse && mPage == kLastPage && (pressed & kButtonA) != 0) {
    mResultFlags |= kSavePromptOpen;
    if (mSave != nullptr) mSave->start();
  }
  // After the prompt closes the shade falls by 32 a frame, from 160 to 0 in five; values below 32
  // go to 0 rather than wrap.
  if (mShade != 0) mShade = mShade < 32 ? 0 : static_cast<std::uint8_t>(mShade - 32);
  return false;
}

// One set of panes serves every page, and a slide draws two pages in one frame. The panes must
// therefore be filled right before each draw, as drawPage() does.
void ObjFinalResult::fillPage(int page) {
  if (mScreen == nullptr || page < 0 || page > kLastPage) return;
  showPane(mScreen, "Nsetp_c", page < kLastPage);
  showPane(mScreen, "Nsetp_d", page == kLastPage);
  static constexpr const char* kTitleTags[2][2] = {{"Ttitl0", "Ttitl0s"}, {"Ttitle1", "Ttitle1s"}};
  static constexpr const char* kPlaceTags[2][3] = {{"P1st_01", "P2nd_01", "P3rd_01"}, {"P1st_11", "P2nd_11", "P3rd_11"}};
  static constexpr const char* kTimeTags[3][2] = {{"P1stt3", "P1stt1"}, {"P2ndt3", "P2ndt1"}, {"P3rdt3", "P3rdt1"}};
  for (int col = 0; col < 2; ++col) {
    // Two records to a page: page 3 shows records 6 and 7.
    const int k = 2 * page + col;
    const FinalResultImage* record = image(k);
    const std::int32_t values[4] = {record != nullptr ? record->mValue : -1, record != nullptr ? record->mFirst : -1,
                                    record != nullptr ? record->mSecond : -1, record != nullptr ? record->mThird : -1};
    for (int v = 0; v < 4; ++v) {
      // Just a negative value is blanked; a score of 0 is shown as 0.
      mValues[col][v] = values[v] >= 1 ? values[v] : 0;
      if (mValueCounters[col][v] != nullptr) mValueCounters[col][v]->setBlank(values[v] < 0);
    }
    for (const char* tag : kTitleTags[col]) {
      if (Q2DPane* p = mScreen->findByTag(Q2DTag(tag))) p->setUserInfo(titleTag(k));
    }
    const int rank = record != nullptr ? record->mRank : -1;
    for (int i = 0; i < 3; ++i) {
      // Ranks 0 to 2 highlight the matching place. With -1 or a rank of 3 or more none matches,
      // and the three stay plain.
      const std::uint32_t colour = i == rank ? mHighlight : kPlain;
      tint(kPlaceTags[col][i], colour);
      if (col == 1) {
        tint(kTimeTags[i][0], colour);
        tint(kTimeTags[i][1], colour);
      }
    }
  }
  for (const char* tag : {"Ptokyop1", "Ptomadp1", "Pkon1", "Pkon3"}) tint(tag, mHighlight);
  for (auto& column : mValueCounters) {
    for (cw::Screen::CallBack_CounterRV* counter : column) {
      // Updated here because the screen's own update runs once a frame, too seldom when two pages
      // are drawn with different numbers.
      if (counter != nullptr) counter->update();
    }
  }
}

void ObjFinalResult::drawPage(Graphics& graphics, int page) {
  if (page < 0 || page > kLastPage) return;
  fillPage(page);
  float width = 0.0f, height = 0.0f;
  renderFrameSize(width, height);
  const std::uint32_t clipTop = static_cast<std::uint32_t>(mClipTop < 0 ? 0 : mClipTop);
  const std::uint32_t clipHeight = static_cast<std::uint32_t>(mClipHeight < 0 ? 0 : mClipHeight);
  // This stays in force after the call; onDraw() restores the former scissor once the pages are
  // done.
  vesper::vx::set_scissor(0, clipTop, static_cast<std::uint32_t>(width), clipHeight);
  mScreen->draw(graphics, graphics.mPerspGraph);
  Q2DPane* placeholders[2] = {mScreen->findByTag(Q2DTag("Ppict0")), mScreen->findByTag(Q2DTag("Ppict1"))};
  for (int col = 0; col < 2; ++col) {
    FinalResultImage* record = image(2 * page + col);
    if (record == nullptr) continue;
    record->mDrawn = 1;
    Q2DPane* target = record->mScreen != nullptr ? record->mScreen->findByTag(Q2DTag("Pimage")) : nullptr;
    // The images are separate layouts, so each takes over the matrix its placeholder has for this
    // page, and thus moves along with a slide.
    if (target != nullptr && placeholders[col] != nullptr) target->setGlobalMtx(placeholders[col]->getGlobalMtx());
  }
  // The marks last for the whole frame, so during a slide the second call also draws the images of
  // the page drawn first.
  for (int k = 0; k < FinalResultImage::kCount; ++k) {
    FinalResultImage* record = image(k);
    if (record != nullptr && record->mDrawn != 0 && record->mScreen != nullptr) {
      record->mScreen->draw(graphics, graphics.mPerspGraph);
    }
  }
}

// Three passes over one layout: the background Npre, then the pages in Nmain within the scissor,
// then the foreground Naft, which covers their edges. The panes of the other passes are hidden
// each time and shown again afterwards.
void ObjFinalResult::onDraw(Graphics& graphics) {
  if (mScreen == nullptr || mRecord == nullptr) return;
  Q2DGrafContext& port = graphics.mPerspGraph;
  port.setPort();
  showPane(mScreen, "Npre", true);
  showPane(mScreen, "Naft", false);
  showPane(mScreen, "Nmain", false);
  mScreen->draw(graphics, port);
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  vesper::vx::get_scissor(&left, &top, &width, &height);
  showPane(mScreen, "Nmain", true);
  showPane(mScreen, "Npre", false);
  for (int k = 0; k < FinalResultImage::kCount; ++k) {
    // Cleared before the pages are drawn, so images of pages shown in earlier frames are not drawn
    // again.
    if (FinalResultImage* record = image(k)) record->mDrawn = 0;
  }
  const float baseX = mMainPane != nullptr ? mMainPane->getTranslateX() : 0.0f;
  const float baseY = mMainPane != nullptr ? mMainPane->getTranslateY() : 0.0f;
  if (mState != kBrowse && mMainPane != nullptr) {
    // The leaving page goes first, then the pane is moved one page height for the arriving one.
    // Sliding down at a height of 180 and step 4 of 16, the old page stands at -45 and the new one
    // at +135.
    mMainPane->moveTo(baseX, baseY + mSlideOffset);
    drawPage(graphics, mState == kSlideUp ? mPage + 1 : mPage - 1);
    mMainPane->moveBy(0.0f, mState == kSlideUp ? -mPagePitch : mPagePitch);
  }
  drawPage(graphics, mPage);
  // The resting place is restored, since the next frame reads it from the pane as its base.
  if (mMainPane != nullptr) mMainPane->moveTo(baseX, baseY);
  vesper::vx::set_scissor(left, top, width, height);
  showPane(mScreen, "Naft", true);
  showPane(mScreen, "Npre", false);
  showPane(mScreen, "Nmain", false);
  mScreen->draw(graphics, port);
  showPane(mScreen, "Nmain", true);
  showPane(mScreen, "Npre", true);
  // Drawn after the whole screen but before the prompt, so the shade darkens the pages and not the
  // prompt.
  drawShade(graphics, mShade);
  if ((mResultFlags & kSavePromptOpen) != 0 && mSave != nullptr) {
    port.setPort();
    mSave->draw();
  }
}

}  // namespace hd::Screen
