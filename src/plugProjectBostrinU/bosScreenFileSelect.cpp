// The file select's file records (from the card's headers, the plate's
// colour and icon, the data window's values) and its 2D screen.
#include "bos/bosScreenFileSelect.h"

#include <cstdio>

#include "Game/Particle2dMgr.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QPA/QPAResource.h"
#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "bos/bos2DGraph.h"
#include "cw/CaveNames.h"
#include "cw/DispMember.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenAnimators.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace bos::Screen::FileSelect {
namespace {

// The counters' digits: day 6, pokos 10, treasures 3, hours 5, minutes 2,
// floor 3.
constexpr int kDayDigits = 6, kTreasureDigits = 3, kHourDigits = 5, kFloorDigits = 3;

// Clamps to what the counter can show: 1000 treasures in three digits read 999 instead of losing a
// digit.
std::uint32_t held(std::uint32_t value, int digits) {
  const std::uint32_t most = counterCapacity(digits);
  return value > most ? most : value;
}

std::uint8_t channel(float value) {
  // Written with a negation so that a NaN lands on 0 as well. Both ends are cut before the cast,
  // which is undefined for a float outside the target's range.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

// The largest number with that many digits: 3 gives 999. The loop stops once past 32 bits, so a
// large digit count cannot overflow the product; 10 digits would give 9999999999 and is cut to
// 0xFFFFFFFF. With 0 digits the result is 0.
std::uint32_t counterCapacity(int digits) {
  std::uint64_t most = 1;
  for (int i = 0; i < digits && most <= 0xFFFFFFFFull; ++i) most *= 10;
  --most;
  return most > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(most);
}

// Both arrays must hold kFileCount entries.
void setPlayerHeaders(TFileRecord* records, const Game::MemoryCard::PlayerHeader* headers) {
  for (int i = 0; i < kFileCount; ++i) {
    const Game::MemoryCard::PlayerHeader& h = headers[i];
    TFileRecord& r = records[i];
    r.mBroken = h.mBroken != 0 ? 1 : 0;
    // Broken takes precedence: a broken header whose save counter is 0 is not marked new as well.
    r.mNew = h.mBroken == 0 && h.mSaveCounter == 0 ? 1 : 0;
    r.mDay = h.mDay;
    // The header holds colours 1, 0, 2, 4, 3 in that order.
    r.mColours[1] = h.mTuffs[0];
    r.mColours[0] = h.mTuffs[1];
    r.mColours[2] = h.mTuffs[2];
    r.mColours[4] = h.mTuffs[3];
    r.mColours[3] = h.mTuffs[4];
    r.mPokosPaid = h.mMoney;
    r.mTreasures = h.mTreasures;
    r.mCaveId = h.mCaveId;
    r.mFloor = h.mCaveIndexPlusOne;
    // Total minutes are split for two counters: 135 becomes 2 hours and 15 minutes, and the
    // remainder stays below 60, within its two digits.
    r.mPlayHours = h.mPlayMinutes / 60u;
    r.mPlayMinutes = h.mPlayMinutes % 60u;
  }
}

// Mixes a file's tint from its five counts. Counts 1, 2 and 0 give red, green and blue, each as a
// share of the largest of the three and up to 190; counts 4 and 3 then raise or lower all channels
// alike. A file without data counts as all zeros and comes out black.
efx2d::Colour calcFileColor(const TFileRecord& record) {
  float c[5];
  for (int i = 0; i < 5; ++i) c[i] = record.hasData() ? static_cast<float>(record.mColours[i]) : 0.0f;
  float most = c[0];
  if (c[1] > most) most = c[1];
  if (c[2] > most) most = c[2];
  // With counts 0, 1 and 2 all zero this avoids a division by zero, and the bias alone decides the
  // colour.
  if (most == 0.0f) most = 1.0f;
  // Every sum in floating point: counts near 2^32 must not wrap.
  const float sum = c[0] + c[1] + c[2] + c[3] + c[4] + 1.0f;
  // Counts 50, 100, 0, 0, 49 give a sum of 200 and a bias of 60 * 49 / 200 = 14.7, so red is 204,
  // green 14 and blue 109. The 1 in the sum keeps it above zero for a file without data.
  const float bias = 60.0f * (c[4] - c[3]) / sum;
  efx2d::Colour colour;
  colour.r = channel(190.0f * c[1] / most + bias);
  colour.g = channel(190.0f * c[2] / most + bias);
  colour.b = channel(190.0f * c[0] / most + bias);
  colour.a = 255;
  return colour;
}

// Broken is tested before new. The flag tells updateFileIcon() whether the plate shows its glow
// and day counter.
TFileIcon fileIcon(const TFileRecord& record) {
  if (record.mBroken == 1) return {"break_new_icon.bti", false};
  if (record.mNew == 1) return {"new_icon.bti", false};
  return {"dicon_icon.bti", true};
}

std::uint32_t shownDay(const TFileRecord& record) { return held(record.mDay, kDayDigits); }

// The window is reset first, so nothing of the file shown before remains. A broken or new file
// gets just a message, and the fields for a file with data stay at their defaults.
void fillDataWindow(const TFileRecord& record, TDataWindow* window) {
  *window = TDataWindow{};
  if (record.mBroken == 1 || record.mNew == 1) {
    window->mEmptyWindow = true;
    window->mEmptyMessage = Q2DTag(record.mBroken == 1 ? "5508_00" : "5484_00");
    return;
  }
  // Pokos take ten digits: every 32-bit value fits.
  window->mPokosPaid = record.mPokosPaid;
  window->mTreasures = held(record.mTreasures, kTreasureDigits);
  window->mPlayHours = held(record.mPlayHours, kHourDigits);
  window->mPlayMinutes = record.mPlayMinutes;
  window->mCaveId = record.mCaveId;
  window->mFloor = held(record.mFloor, kFloorDigits);
  // At 9999 pokos the total is hidden and the treasure group sits at x 50; from 10000 the total
  // shows and the group moves to 0.
  window->mShowsTotal = record.mPokosPaid >= 10000;
  window->mTreasureGroupX = window->mShowsTotal ? 0.0f : 50.0f;
  const std::uint64_t name = cw::Screen::getCaveNameMsgId(record.mCaveId);
  // 0 has to stay 0: fillWindow() reads it as no cave name and hides the cave group, whereas an
  // added 2 would pass for a message id.
  window->mCaveNameId = name != 0 ? name + 2 : 0;
}

}  // namespace bos::Screen::FileSelect

// ---- The screen.

namespace bos::Screen::FileSelect {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenFileSelect";
constexpr std::uint32_t kTimg = 0x54494D47;  // "TIMG"
constexpr std::uint32_t kSoundDone = 6156, kSoundBroken = 6157, kSoundWorking = 4107;
constexpr const char* kParticleFile = "user/Bostrin/effect/eff2d_file_select.jpc";

// Animation frames to advance per update: 1 at 1/60 s a frame, 2 at 1/30 s, so the motions last
// equally long at either rate.
float rate() { return 60.0f * frameTime(); }

// Files count from 0 and pane names from 1, so "Pdata%d" with file 0 gives "Pdata1". The pattern
// must take one int, and names past 15 characters would be cut.
std::uint64_t fileTag(const char* pattern, int file) {
  char text[16];
  std::snprintf(text, sizeof text, pattern, file + 1);
  return Q2DTag(text);
}

efx2d::Vector2f centreOf(const Q2DPane* pane) {
  const E2DCallBack_WindowCursor::Box box = E2DCallBack_WindowCursor::boxOf(pane);
  return {(box.mLeft + box.mRight) * 0.5f, (box.mTop + box.mBottom) * 0.5f};
}

struct MessageRow {
  const char* message;
  const char* yes;
  const char* no;
};
constexpr const char* kBlank = "5479_00";
// Indexed by the kind given to setMessage(). Kinds 1, 3 and 7 are the rows with real answers; a
// new question needs its kind added to the test there, or its answers will not appear.
constexpr MessageRow kMessages[11] = {
    {kBlank, kBlank, kBlank},         {"5485_00", "5486_00", "5487_00"}, {"5489_00", kBlank, kBlank},
    {"5492_00", "5493_00", "5494_00"}, {"5505_00", kBlank, kBlank},        {"5488_00", kBlank, kBlank},
    {"5490_00", kBlank, kBlank},       {"5495_00", "5496_00", "5497_00"}, {"5491_00", kBlank, kBlank},
    {"5498_00", kBlank, kBlank},       {"5499_00", kBlank, kBlank},
};

void setAlpha(Q2DPane* pane, std::uint8_t alpha) {
  if (pane != nullptr) pane->setAlpha(alpha);
}

}  // namespace

// The sparkle effects were given the addresses of mSelCentres, which belongs to this screen, so
// their emitters are killed before the screen goes.
TMainScreen::~TMainScreen() {
  for (int i = 0; i < kFileCount; ++i) {
    if (mSel[i] != nullptr) mSel[i]->forceKill();
    if (mSelM[i] != nullptr) mSelM[i]->forceKill();
    delete mSel[i];
    delete mSelM[i];
  }
  for (auto& cursor : mCopyCursors) cursor.mEffect.forceKill();
}

void TMainScreen::loadResource() {
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "file_select.szs");
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) {
    Sys::panic(kFile, 60, "T2Assert");
    return;
  }
  // Hands over to onSetArchive(), which builds the layouts, counters and animations.
  setArchive(archive);
}

// The methods that take a file number from outside call this before they index an array with it; a
// number outside 0 to kFileCount - 1 panics and gives false.
bool TMainScreen::checkFile(int file) const {
  if (file >= 0 && file < kFileCount) return true;
  Sys::panic(kFile, 900, "T2Assert");
  return false;
}

// Builds everything the screen uses, in order: layouts, counters and panes, then the animations
// that attach to those panes, then the effects. Since setArchive() takes one archive, this runs
// once per screen.
void TMainScreen::onSetArchive(QKRArchive* archive) {
  mLayout = loadLayout("file_select.blo", archive, kFile, 100);
  mNewWindow = loadLayout("file_select_dw_new.blo", archive, kFile, 101);
  mDataWindow = loadLayout("file_select_dw_data.blo", archive, kFile, 102);
  // Everything below reaches into all three layouts, so one that fails to load ends the setup
  // here.
  if (mLayout == nullptr || mNewWindow == nullptr || mDataWindow == nullptr) return;
  attachMessageCallbacks(mNewWindow, mNewWindow);
  attachMessageCallbacks(mDataWindow, mDataWindow);
  // The data window's counters: first, second and last digit panes, the
  // capacity and the digits always shown.
  struct CounterRow {
    const char* tags[3];
    const std::uint32_t* value;
    int capacity, minimum;
  };
  // The counters get the addresses of mWindow's fields: fillDataWindow() rewrites the numbers in
  // place, and mWindow must not move. Minutes always show two digits, so 5 reads 05, and having
  // just two they name the same pane as second and last.
  const CounterRow rows[kDataCounters] = {
      {{"Pln01", "Pln02", "Pln05"}, &mWindow.mPokosPaid, 10, 1},
      {{"Ptr01", "Ptr02", "Ptr03"}, &mWindow.mTreasures, 3, 1},
      {{"Ptrt01", "Ptrt02", "Ptrt03"}, &mWindow.mTotal, 3, 1},
      {{"Ptime01", "Ptime02", "Ptime03"}, &mWindow.mPlayHours, 5, 1},
      {{"Ptimem01", "Ptimem02", "Ptimem02"}, &mWindow.mPlayMinutes, 2, 2},
  };
  for (int i = 0; i < kDataCounters; ++i) {
    const CounterRow& row = rows[i];
    mDataCounters[i] = cw::Screen::setCallBackCounter(mDataWindow, Q2DTag(row.tags[0]), Q2DTag(row.tags[1]),
                                                      Q2DTag(row.tags[2]), row.value, row.capacity, row.minimum,
                                                      false, nullptr);
  }
  mFloorCounter = cw::Screen::setCallBackCounterDay(mDataWindow, Q2DTag("Pfr2_1"), Q2DTag("Pfr2_2"), Q2DTag("Pfr1"),
                                                    &mWindow.mFloor, 3, nullptr);
  // The pokos counter above is given Pln01, Pln02 and Pln05; these two digit panes are not among
  // its tags and are made transparent so they do not show on their own.
  for (const char* tag : {"Pln03", "Pln04"}) {
    if (Q2DPane* pane = mDataWindow->findByTag(Q2DTag(tag))) pane->setAlpha(0);
  }
  // Material animations bind through the materials' records.
  for (std::uint16_t i = 0; i < mLayout->getMaterialCount(); ++i) {
    if (Q2DMaterial* material = mLayout->getMaterial(i)) material->makeAnimationRecord();
  }
  for (int i = 0; i < kFileCount; ++i) {
    // Each window has one number pane per file; fillWindow() shows the one that matches and hides
    // the others.
    mNewNumbers[i] = findPane(mNewWindow, fileTag("Pdata%d", i));
    mDataNumbers[i] = findPane(mDataWindow, fileTag("Pdata%d", i));
  }
  mNewTexts[0] = findPane(mNewWindow, Q2DTag("Tnewd"));
  mNewTexts[1] = findPane(mNewWindow, Q2DTag("Tnewds"));
  mNewAnchor = findPane(mNewWindow, Q2DTag("Ndataw"));
  mDataWindowAnchor = findPane(mDataWindow, Q2DTag("Ndataw"));
  mSlash = findPane(mDataWindow, Q2DTag("Ptrsla"));
  mTotalGroup = findPane(mDataWindow, Q2DTag("Ptrt01"));
  Q2DPane* treasures = findPane(mDataWindow, Q2DTag("Ptr01"));
  mTreasureGroup = treasures != nullptr ? treasures->getParentPane() : nullptr;
  mCaveGroup = findPane(mDataWindow, Q2DTag("Panac"));
  mCaveName = findPane(mDataWindow, Q2DTag("Tananame"));

  mYesTexts[0] = findPane(mLayout, Q2DTag("T_y"));
  mYesTexts[1] = findPane(mLayout, Q2DTag("Ts_y"));
  mNoTexts[0] = findPane(mLayout, Q2DTag("T_n"));
  mNoTexts[1] = findPane(mLayout, Q2DTag("Ts_n"));
  mMessageTexts[0] = findPane(mLayout, Q2DTag("Tmsg"));
  mMessageTexts[1] = findPane(mLayout, Q2DTag("Tmsgs"));
  mDataAnchor = findPane(mLayout, Q2DTag("Ndataw"));
  mMessageGroup = findPane(mLayout, Q2DTag("NmainMG"));
  for (int i = 0; i < kFileCount; ++i) {
    mPlates[i] = findPane(mLayout, fileTag("ND%d", i));
    mGlows[i][0] = findPane(mLayout, fileTag("Pd%dselE0", i));
    mGlows[i][1] = findPane(mLayout, fileTag("Pmd%dseE1", i));
    mIcons[i][0] = findPane(mLayout, fileTag("Pd%dc", i));
    mIcons[i][1] = findPane(mLayout, fileTag("Pmd%dc", i));
    // The third file's pane is named Pd3_pika, with an underscore that Pd1pika and Pd2pika lack.
    mSparkles[i][0] = findPane(mLayout, fileTag(i == 2 ? "Pd%d_pika" : "Pd%dpika", i));
    mSparkles[i][1] = findPane(mLayout, fileTag("Pmd%dpika", i));
    mSels[i][0] = findPane(mLayout, fileTag("Pd%dsel", i));
    mSels[i][1] = findPane(mLayout, fileTag("Pmd%dsel", i));
    // These panes serve as end points for the copy cursor, so they are made transparent below.
    mMarkers[i][0] = findPane(mLayout, fileTag("Pposd%dl", i));
    mMarkers[i][1] = findPane(mLayout, fileTag("Pposd%dr", i));
    for (Q2DPane* marker : mMarkers[i]) setAlpha(marker, 0);
  }
  if (Q2DPane* open = mLayout->findByTag(Q2DTag("Popen1"))) open->show();
  if (Q2DPane* open = mLayout->findByTag(Q2DTag("Popenp1"))) open->show();
  Q2DPane* colour = findPane(mLayout, Q2DTag("Tcol"));
  // Both answers blink between the colours of the No text and those of the Tcol pane. They stay
  // off until setYesNoCursor() picks one.
  for (E2DCallBack_BlinkFontColor* blink : {&mBlinkYes, &mBlinkNo}) {
    getTextColors(mNoTexts[0], blink->mColorsA);
    getTextColors(colour, blink->mColorsB);
    blink->mEnabled = false;
  }
  setMessageIds(kBlank, kBlank, kBlank);
  attachMessageCallbacks(mLayout, mLayout);

  mLayout->addCallBackPane(mLayout, &mOpening);
  // file_select.bck holds many motions one after another, and each callback plays its own range of
  // frames: 0 to 80 is the opening, 80 to 92 the message coming in.
  mOpening.load("file_select.bck", archive, 0, 80);
  mLayout->addCallBackPane(mLayout, &mOpeningColour);
  mOpeningColour.load("file_select.bpk", archive, 0, 80);
  for (int i = 0; i < kFileCount; ++i) {
    for (int side = 0; side < 2; ++side) {
      // A glow pane missing from the layout leaves its animation unloaded; onOpen() tests for that
      // before it plays the glows.
      if (mGlows[i][side] == nullptr) continue;
      mLayout->addCallBackPane(mGlows[i][side], &mGlowAnms[i][side]);
      mGlowAnms[i][side].load("file_select_03.btk", archive, 0, E2DCallBack_AnmBase::kWholeLength);
      mGlowAnms[i][side].mEnabled = false;
    }
  }
  const char* loops[4] = {"file_select_02.btk", "file_select.btk", "file_select_04.btk", "file_select.brk"};
  for (int i = 0; i < 4; ++i) {
    mLayout->addCallBackPane(mLayout, &mLoops[i]);
    mLoops[i].load(loops[i], archive, 0, E2DCallBack_AnmBase::kWholeLength);
    mLoops[i].mEnabled = false;
  }
  // First and last frame of each plate's motion in file_select.bck, one pair per file.
  static constexpr int kFocus[3][2] = {{80, 106}, {136, 169}, {215, 248}};
  static constexpr int kUnfocus[3][2] = {{130, 164}, {209, 235}, {309, 332}};
  for (int i = 0; i < kFileCount; ++i) {
    mLayout->addCallBackPane(mPlates[i], &mFocus[i]);
    mFocus[i].load("file_select.bck", archive, kFocus[i][0], kFocus[i][1]);
    mLayout->addCallBackPane(mPlates[i], &mUnfocus[i]);
    mUnfocus[i].load("file_select.bck", archive, kUnfocus[i][0], kUnfocus[i][1]);
    mLayout->addCallBackPane(mPlates[i], &mDecide[i]);
    mDecide[i].load("file_select.bck", archive, 420, 456);
    // Three motions share each plate, so all start disabled. focusFile(), unfocusFile() and
    // decideFile() each play one and stop the other two; leaving two running would have them move
    // the same pane at once.
    for (E2DCallBack_AnmBase* anm : {&mFocus[i], &mUnfocus[i], &mDecide[i]}) anm->mEnabled = false;
  }
  const char* guides[2] = {"Ngrpbt0", "Ngrpbt1"};
  const char* answers[2] = {"N_y", "N_n"};
  for (int i = 0; i < 2; ++i) {
    mLayout->addCallBack(Q2DTag(guides[i]), &mGuideShow[i]);
    mGuideShow[i].load("file_select.bck", archive, 90, 106);
    mLayout->addCallBack(Q2DTag(guides[i]), &mGuideHide[i]);
    mGuideHide[i].load("file_select.bck", archive, 289, 304);
    mLayout->addCallBack(Q2DTag(answers[i]), &mAnswersShow[i]);
    mAnswersShow[i].load("file_select.bck", archive, 520, 543);
  }
  // The two answers leave differently: Yes plays frames 420 to 456, the range a decided plate
  // uses, and No plays 720 to 733.
  mLayout->addCallBack(Q2DTag("N_y"), &mYesHide);
  mYesHide.load("file_select.bck", archive, 420, 456);
  mLayout->addCallBack(Q2DTag("N_n"), &mNoHide);
  mNoHide.load("file_select.bck", archive, 720, 733);
  mLayout->addCallBack(Q2DTag("NmainMG"), &mMessageOpenAnm);
  mMessageOpenAnm.load("file_select.bck", archive, 80, 92);
  mLayout->addCallBack(Q2DTag("Ndataw"), &mWindowOpen);
  mWindowOpen.load("file_select.bck", archive, 80, 90);
  mLayout->addCallBack(Q2DTag("Ndataw"), &mWindowClose);
  mWindowClose.load("file_select.bck", archive, 138, 146);
  mLayout->addCallBack(Q2DTag("Ndataw"), &mWindowDecide);
  mWindowDecide.load("file_select.bck", archive, 438, 468);
  for (E2DCallBack_AnmBase* anm : {&mGuideShow[0], &mGuideShow[1], &mGuideHide[0], &mGuideHide[1],
                                   &mAnswersShow[0], &mAnswersShow[1], &mYesHide, &mNoHide, &mMessageOpenAnm,
                                   &mWindowOpen, &mWindowClose, &mWindowDecide}) {
    anm->mEnabled = false;
  }
  mLayout->addCallBackPane(mLayout, &mCalc);
  mLayout->addCallBackPane(mYesTexts[0], &mBlinkYes);
  mLayout->addCallBackPane(mNoTexts[0], &mBlinkNo);
  mLayout->addCallBack(Q2DTag("N_y"), &mWobbleYes);
  mLayout->addCallBack(Q2DTag("N_n"), &mWobbleNo);
  for (int i = 0; i < kFileCount; ++i) {
    // The counters read mShownDays through its address, so updateFileIcon() just has to store a
    // new day there. Each plate has a second set of digits on its Pmd panes.
    mDayCounters[i][0] = cw::Screen::setCallBackCounterDay(mLayout, fileTag("Pd%dnor", i), fileTag("Pd%dnol", i),
                                                           fileTag("Pd%dnoc", i), &mShownDays[i], kDayDigits, nullptr);
    mDayCounters[i][1] = cw::Screen::setCallBackCounterDay(mLayout, fileTag("Pmd%dnor", i), fileTag("Pmd%dnol", i),
                                                           fileTag("Pmd%dnoc", i), &mShownDays[i], kDayDigits, nullptr);
  }
  if (mDataAnchor != nullptr) {
    // This pane lends its position and no picture: the two data windows are separate layouts drawn
    // on its matrix. Alpha is inherited down the tree so that 0 hides its children too.
    setInheritAlphaTree(mDataAnchor, true);
    mDataAnchor->setAlpha(0);
  }
  for (int i = 0; i < kFileCount; ++i) {
    // Each effect gets the address of its centre, which refreshCentres() rewrites while the screen
    // is open; the array must therefore stay where it is.
    mSel[i] = new efx2d::FileSelect::T2DFilesel(&mSelCentres[i][0]);
    mSelM[i] = new efx2d::FileSelect::T2DFileselM(&mSelCentres[i][1]);
  }
  for (auto& cursor : mCopyCursors) cursor.mSpeed = 5.0f * frameTime();

  std::uint32_t size = 0;
  void* particles =
      QKRDvdRipper::loadToMainRam(kParticleFile, nullptr, 1, 0, QKRHeap::getCurrentHeap(), 1, 0, nullptr, &size);
  if (particles == nullptr) {
    // Without the particle data mParticles stays null, and onOpen() panics on that.
    Sys::panic(kFile, 240, "T2Assert");
    return;
  }
  QKRHeap* const heap = QKRHeap::getCurrentHeap();
  mParticles = new (heap, 4) QPAResourceManager(particles, size, heap);
}

// Each text is a pair of panes, so both get the same id or the two would show different words.
void TMainScreen::setMessageIds(const char* message, const char* yes, const char* no) {
  for (Q2DPane* pane : mMessageTexts) {
    if (pane != nullptr) pane->setUserInfo(Q2DTag(message));
  }
  for (Q2DPane* pane : mYesTexts) {
    if (pane != nullptr) pane->setUserInfo(Q2DTag(yes));
  }
  for (Q2DPane* pane : mNoTexts) {
    if (pane != nullptr) pane->setUserInfo(Q2DTag(no));
  }
}

// The records must be filled before the screen opens: the icons, days and colours of all plates
// are taken from them here. The fade and the opening motions start here and are stepped by
// updateOpening().
void TMainScreen::onOpen(ArgOpen*) {
  if (mParticles == nullptr) {
    Sys::panic(kFile, 300, "T2Assert");
    return;
  }
  // Only the emitters of the scene slot go: those of the common file stay.
  if (TParticle2dMgr* particles = TParticle2dMgr::sInstance) particles->setSceneResource(mParticles);
  if (mLayout != nullptr) clearAnimationTree(mLayout);
  mOpening.play(rate(), 0, true);
  mOpeningColour.play(rate(), 0, true);
  // The glows run at their own pace from a random frame, so the three
  // plates never shine together.
  static constexpr float kGlowRates[kFileCount] = {0.5f, 0.25f, 0.4f};
  for (int i = 0; i < kFileCount; ++i) {
    for (E2DCallBack_AnmBase& glow : mGlowAnms[i]) {
      // Glows whose pane was missing at load time have nothing to play.
      if (glow.mAnimation == nullptr || glow.mPane == nullptr) continue;
      glow.randomFrame();
      glow.play(kGlowRates[i] * rate(), 2, false);
    }
  }
  for (E2DCallBack_AnmBase& loop : mLoops) {
    if (loop.mAnimation != nullptr) loop.play(rate(), 2, true);
  }
  mFadeMode = 1;
  // mFadeTimer counts down what is left while mFadeTime keeps the whole length, so the draw can
  // work out how far the fade has come.
  mFadeTimer = mFadeTime = secondsToFrames(0.5f);
  for (auto& sels : mSels) {
    for (Q2DPane* sel : sels) setAlpha(sel, 255);
  }
  mNewWindowDrawn = mDataWindowDrawn = false;
  for (int i = 0; i < kFileCount; ++i) updateFileIcon(i);
  for (auto& sparkles : mSparkles) {
    for (Q2DPane* sparkle : sparkles) setAlpha(sparkle, 30);
  }
  // Drops the flags for window, message, answers and guide, so that the first request for each
  // after opening plays its motion.
  mShownFlags = 0;
  mWorking = false;
}

bool TMainScreen::updateOpening() {
  if (mLayout != nullptr) mLayout->update();
  if (mFadeTimer > 0) --mFadeTimer;
  // The opening lasts as long as its two animations, not the fade: the timer above stops at 0 and
  // waits for them.
  return mOpening.isFinished() && mOpeningColour.isFinished();
}

void TMainScreen::onOpened() {
  if (mLayout != nullptr) clearAnimationTree(mLayout);
  // The opening drives the whole layout from the same file as the plate motions, so it is stopped
  // before those take over.
  mOpening.stop();
  mOpeningColour.stop();
  mMessageOpenAnm.play(rate(), 0, true);
  for (auto& sels : mSels) {
    for (Q2DPane* sel : sels) setAlpha(sel, 255);
  }
  // Starts the half-second in which updateOpen() takes the sel panes from 255 down to 0.
  mSelFade = mSelFadeTime = secondsToFrames(0.5f);
  // Before create(), so the sparkles start at the plates' final places and not where they were
  // before the opening.
  refreshCentres();
  for (int i = 0; i < kFileCount; ++i) {
    // An effect that still has its emitter is left running; creating it again would start a second
    // one.
    if (mSel[i] != nullptr && mSel[i]->mEmitter == nullptr) mSel[i]->create(nullptr);
    if (mSelM[i] != nullptr && mSelM[i]->mEmitter == nullptr) mSelM[i]->create(nullptr);
    colourSparkles(i);
  }
  mFadeMode = 0;
}

void TMainScreen::refreshCentres() {
  for (int i = 0; i < kFileCount; ++i) {
    mSelCentres[i][0] = centreOf(mSels[i][0]);
    mSelCentres[i][1] = centreOf(mSels[i][1]);
  }
}

// Needed again after a record changes or an effect is created, since the colour is handed over
// once and not looked up later.
void TMainScreen::colourSparkles(int file) {
  const efx2d::Colour colour = calcFileColor(mRecords[file]);
  for (efx2d::TForever* sparkle : {static_cast<efx2d::TForever*>(mSel[file]), static_cast<efx2d::TForever*>(mSelM[file])}) {
    if (sparkle != nullptr) sparkle->setEnvColor(colour.r, colour.g, colour.b);
  }
}

bool TMainScreen::updateOpen() {
  // The layout goes first because the centres and plate scales read further down come from panes
  // it has just animated.
  if (mLayout != nullptr) mLayout->update();
  for (auto& cursor : mCopyCursors) cursor.step();
  if (mFadeMode != 0 && mFadeTimer > 0) --mFadeTimer;
  if (mSelFade > 0) --mSelFade;
  updateWindows();
  const std::uint8_t selAlpha =
      mSelFadeTime == 0 ? 0 : static_cast<std::uint8_t>(static_cast<float>(mSelFade) / mSelFadeTime * 255.0f);
  for (auto& sels : mSels) {
    for (Q2DPane* sel : sels) setAlpha(sel, selAlpha);
  }
  updateMessageFade();
  refreshCentres();
  // Each plate's sparkles grow and shrink with the plate.
  for (int i = 0; i < kFileCount; ++i) {
    if (mPlates[i] == nullptr) continue;
    // A plate scaled to 1.2 gives the sparkles their normal size; at 0.6 they are half as large.
    const float scale = mPlates[i]->getScaleX() / 1.2f;
    if (mSel[i] != nullptr) mSel[i]->setGlobalScale(scale);
    if (mSelM[i] != nullptr) mSelM[i]->setGlobalScale(scale);
  }
  // Asked for on each frame while a copy or delete effect runs, until its stop method clears
  // mWorking.
  if (mWorking) TSSystem::playSystemSe(kSoundWorking);
  // True would make update() close the screen, so it stays open until close() is called from
  // outside.
  return false;
}

void TMainScreen::onClose(ArgClose*) {
  // Mode 2 brings the black quad up; updateClosing() counts the timer down, and the screen closes
  // when it reaches 0.
  mFadeMode = 2;
  mFadeTimer = mFadeTime = secondsToFrames(0.5f);
  for (auto& sels : mSels) {
    for (Q2DPane* sel : sels) setAlpha(sel, 0);
  }
}

bool TMainScreen::updateClosing() {
  if (mLayout != nullptr) mLayout->update();
  if (mFadeTimer > 0) --mFadeTimer;
  for (auto& sels : mSels) {
    // Set again after each layout update, so an animated alpha cannot bring the panes back.
    for (Q2DPane* sel : sels) setAlpha(sel, 0);
  }
  return mFadeTimer == 0;
}

// The emitters are killed before clearSceneResource() takes away the particle data this screen
// installed in onOpen(). It is a hard stop, where the stop methods let an effect fade.
void TMainScreen::onFinish() {
  for (auto& cursor : mCopyCursors) cursor.mEffect.forceKill();
  mCopy.forceKill();
  mCopyM.forceKill();
  mDeleting.forceKill();
  mDeletingM.forceKill();
  for (int i = 0; i < kFileCount; ++i) {
    if (mSel[i] != nullptr) mSel[i]->forceKill();
    if (mSelM[i] != nullptr) mSelM[i]->forceKill();
  }
  if (TParticle2dMgr* particles = TParticle2dMgr::sInstance) particles->clearSceneResource();
  mWorking = false;
}

void TMainScreen::onDraw() {
  if (mLayout == nullptr) return;
  // The layout is drawn first because its draw makes the matrix the windows are placed with; the
  // fade comes last so that it covers them all.
  drawLayout(mLayout);
  if (mNewWindowDrawn || mDataWindowDrawn) followDataAnchor();
  if (mNewWindowDrawn) drawLayout(mNewWindow);
  if (mDataWindowDrawn) drawLayout(mDataWindow);
  static const std::uint8_t kBlack[3] = {0, 0, 0};
  // The fade quad's mode 1 fades it away, 2 brings it up: as the screen's.
  if (mFadeMode != 0) drawScreenFade(mFadeMode, mFadeTimer, mFadeTime, kBlack, 255);
}

// Brings one plate into line with its record: icon, glow, day counters and colours. It has to be
// called after a change to mRecords, since the plate does not watch the record.
void TMainScreen::updateFileIcon(int file) {
  if (!checkFile(file)) return;
  const TFileRecord& record = mRecords[file];
  const TFileIcon icon = fileIcon(record);
  char name[40];
  std::snprintf(name, sizeof name, "timg/%s", icon.mTexture);
  const void* image = mArchive != nullptr ? QKRArchive::findTypedResource(kTimg, icon.mTexture, mArchive) : nullptr;
  // Second try, by path under timg/, when the lookup by type finds nothing.
  if (image == nullptr && mArchive != nullptr) image = mArchive->loadByPath(name);
  for (Q2DPane* pane : mIcons[file]) {
    // The cast below holds for picture panes alone, so panes of another type are passed over.
    if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) continue;
    if (image == nullptr || static_cast<Q2DPicture*>(pane)->replaceTexture(image, 0) == nullptr) {
      Sys::panic(kFile, 420, "T2Assert");
      return;
    }
  }
  for (Q2DPane* glow : mGlows[file]) {
    if (glow == nullptr) continue;
    icon.mShowsData ? glow->show() : glow->hide();
  }
  mShownDays[file] = shownDay(record);
  // A new or broken file has no day to show, so its counters are hidden.
  for (cw::Screen::CallBack_CounterDay* counter : mDayCounters[file]) {
    if (counter == nullptr) continue;
    icon.mShowsData ? counter->show() : counter->hide();
  }
  // The file colour in the first colour register of the sparkle and glow
  // materials, 0..1023, keeping the register's alpha.
  const efx2d::Colour colour = calcFileColor(record);
  for (Q2DPane* pane : {mSparkles[file][0], mSparkles[file][1], mGlows[file][0], mGlows[file][1]}) {
    if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) continue;
    Q2DMaterial* material = static_cast<Q2DPicture*>(pane)->getMaterial();
    if (material == nullptr || material->mTevBlock == nullptr) continue;
    const Q2DRegisterColor* old = material->mTevBlock->getRegisterColor(0);
    // Scales 0..255 to 0..1023 in whole numbers: 204 gives 204 * 1023 / 255 = 818. A missing
    // register counts as alpha 0.
    Q2DRegisterColor reg{static_cast<std::int16_t>(colour.r * 1023 / 255), static_cast<std::int16_t>(colour.g * 1023 / 255),
                         static_cast<std::int16_t>(colour.b * 1023 / 255), old != nullptr ? old->a : std::int16_t{0}};
    material->mTevBlock->setRegisterColor(0, reg);
  }
}

// Starts the plate's focus motion and makes its sparkles stand out: the chosen file's are at alpha
// 255, the others at 80. Effects without an emitter are created first, so the colour and alpha
// that follow have something to act on.
void TMainScreen::focusFile(int file) {
  if (!checkFile(file)) return;
  mFocus[file].play(rate(), 0, true);
  mUnfocus[file].stop();
  mDecide[file].stop();
  for (int i = 0; i < kFileCount; ++i) {
    if (mSel[i] != nullptr && mSel[i]->mEmitter == nullptr) mSel[i]->create(nullptr);
    if (mSelM[i] != nullptr && mSelM[i]->mEmitter == nullptr) mSelM[i]->create(nullptr);
    colourSparkles(i);
    const std::uint8_t alpha = i == file ? 255 : 80;
    if (mSel[i] != nullptr) mSel[i]->setAlpha(alpha);
    if (mSelM[i] != nullptr) mSelM[i]->setAlpha(alpha);
  }
}

// Changes the plate's motion alone; the sparkles keep the alphas the last focusFile() gave them
// until another file is focused.
void TMainScreen::unfocusFile(int file) {
  if (!checkFile(file)) return;
  mUnfocus[file].play(rate(), 0, true);
  mFocus[file].stop();
  mDecide[file].stop();
}

void TMainScreen::decideFile(int file) {
  if (!checkFile(file)) return;
  mDecide[file].play(rate(), 0, true);
  mFocus[file].stop();
  mUnfocus[file].stop();
}

// Plays a burst at the plate's main centre and fades the sparkles of all files, not just the
// chosen one. The burst object is local, so nothing can stop it later.
void TMainScreen::startDecideEffect(int file) {
  if (!checkFile(file)) return;
  efx2d::FileSelect::T2DFiledecide decide;
  efx2d::Arg arg(mSelCentres[file][0].x, mSelCentres[file][0].y);
  decide.create(&arg);
  for (int i = 0; i < kFileCount; ++i) {
    if (mSel[i] != nullptr) mSel[i]->fade();
    if (mSelM[i] != nullptr) mSelM[i]->fade();
  }
}

// An invalid file number gives false, after the panic in checkFile().
bool TMainScreen::isUnfocusDone(int file) { return checkFile(file) && mUnfocus[file].isFinished(); }
bool TMainScreen::isDecideDone(int file) { return checkFile(file) && mDecide[file].isFinished(); }

// Expects a file number the caller has checked. The values go into mWindow, where the counters
// read them; what is left to do here is to show, hide or move panes.
void TMainScreen::fillWindow(int file) {
  fillDataWindow(mRecords[file], &mWindow);
  Q2DPane* const* numbers = mWindow.mEmptyWindow ? mNewNumbers : mDataNumbers;
  for (int i = 0; i < kFileCount; ++i) {
    if (numbers[i] == nullptr) continue;
    i == file ? numbers[i]->show() : numbers[i]->hide();
  }
  if (mWindow.mEmptyWindow) {
    for (Q2DPane* text : mNewTexts) {
      if (text != nullptr) text->setUserInfo(mWindow.mEmptyMessage);
    }
    // The panes handled below belong to the data window, which is not drawn for a broken or new
    // file.
    return;
  }
  // The slash and the total appear together from 10000 pokos; without them the treasure counter is
  // moved by the offset fillDataWindow() chose.
  if (mSlash != nullptr) mWindow.mShowsTotal ? mSlash->show() : mSlash->hide();
  if (cw::Screen::CallBack_CounterRV* total = mDataCounters[kTotalCounter]) {
    mWindow.mShowsTotal ? total->show() : total->hide();
  }
  cw::Screen::CallBack_CounterRV* treasures = mDataCounters[kTreasureCounter];
  if (Q2DPane* mother = treasures != nullptr ? treasures->getMotherPane() : nullptr) {
    mother->moveTo(mWindow.mTreasureGroupX, 0.0f);
  }
  if (mCaveGroup != nullptr) {
    if (mWindow.mCaveNameId != 0) {
      mCaveGroup->show();
      if (mCaveName != nullptr) mCaveName->setUserInfo(mWindow.mCaveNameId);
    } else {
      mCaveGroup->hide();
    }
  }
}

void TMainScreen::openDataWindow(int file) {
  if (!checkFile(file)) return;
  mShownFile = file;
  // Done even when the window is already open, so going from one file to another swaps the
  // contents without playing the opening again.
  fillWindow(file);
  if ((mShownFlags & kDataWindowOpen) != 0) return;
  mShownFlags |= kDataWindowOpen;
  mWindowOpen.play(rate(), 0, true);
  mWindowClose.stop();
  mWindowDecide.stop();
}

void TMainScreen::closeDataWindow() {
  // A repeated call returns here, so the closing motion is not restarted.
  if ((mShownFlags & kDataWindowOpen) == 0) return;
  mShownFlags &= ~kDataWindowOpen;
  mWindowOpen.stop();
  mWindowClose.play(rate(), 0, true);
  mWindowDecide.stop();
}

// Leaves with the decide motion instead of the plain close. Whichever of the two runs first clears
// the flag, and the other then does nothing.
void TMainScreen::closeDataWindowOnDecide() {
  if ((mShownFlags & kDataWindowOpen) == 0) return;
  mShownFlags &= ~kDataWindowOpen;
  mWindowOpen.stop();
  mWindowClose.stop();
  mWindowDecide.play(rate(), 0, true);
}

// Looks at the plain close alone; the decide motion is not asked about.
bool TMainScreen::isDataWindowClosed() const { return mWindowClose.isFinished(); }

// Marks one of the two windows as drawn on each call, even when kDataWindowOpen is clear: how it
// appears then depends on the anchor. A shown file out of range falls back to file 0.
void TMainScreen::updateWindows() {
  const TFileRecord& record = mRecords[mShownFile >= 0 && mShownFile < kFileCount ? mShownFile : 0];
  const bool empty = record.mBroken == 1 || record.mNew == 1;
  mNewWindowDrawn = empty;
  mDataWindowDrawn = !empty;
  T2DScreen::Mgr* window = empty ? mNewWindow : mDataWindow;
  Q2DPane* anchor = empty ? mNewAnchor : mDataWindowAnchor;
  if (window == nullptr) return;
  // The window is drawn on the layout's animated anchor: its whole global
  // matrix, so that the anchor's animation moves, scales and turns it.
  if (anchor != nullptr && mDataAnchor != nullptr) anchor->setGlobalMtx(mDataAnchor->getGlobalMtx());
  window->update();
}

void TMainScreen::followDataAnchor() {
  // The anchor's global matrix is made by the layout's draw: taken again
  // once the layout is drawn, the window never lags a frame behind it,
  // nor sits nowhere before the layout's first draw.
  Q2DPane* anchor = mNewWindowDrawn ? mNewAnchor : mDataWindowAnchor;
  if (anchor != nullptr && mDataAnchor != nullptr) anchor->setGlobalMtx(mDataAnchor->getGlobalMtx());
}

// The flag keeps a second question in a row from replaying the motion when the answers are already
// up.
void TMainScreen::showAnswers() {
  if ((mShownFlags & kAnswers) != 0) return;
  mShownFlags |= kAnswers;
  for (auto& anm : mAnswersShow) anm.play(rate(), 0, true);
  mYesHide.stop();
  mNoHide.stop();
}

void TMainScreen::hideAnswers() {
  if ((mShownFlags & kAnswers) == 0) return;
  mShownFlags &= ~kAnswers;
  for (auto& anm : mAnswersShow) anm.stop();
  mYesHide.play(rate(), 0, true);
  mNoHide.play(rate(), 0, true);
}

// Swaps the texts and fades the message in from nothing, even if one was already showing. For a
// kind without answers, those on show are left alone; closeMessage() is what hides them.
void TMainScreen::setMessage(int kind) {
  if (kind < 0 || kind > 10) {
    Sys::panic(kFile, 600, "T2Assert");
    return;
  }
  mShownFlags |= kMessageOpen;
  mMessageFade = mMessageFadeTime = secondsToFrames(0.2f);
  setMessageIds(kMessages[kind].message, kMessages[kind].yes, kMessages[kind].no);
  if (kind == 1 || kind == 3 || kind == 7) showAnswers();
}

void TMainScreen::closeMessage() {
  if ((mShownFlags & kMessageOpen) != 0) {
    mShownFlags &= ~kMessageOpen;
    mMessageFade = mMessageFadeTime = secondsToFrames(0.2f);
  }
  // Outside the test, so the answers go away even when the message was already closed.
  hideAnswers();
}

void TMainScreen::updateMessageFade() {
  if (mMessageFade > 0) --mMessageFade;
  // x falls from 1 to 0 over the fade. With 3 of 12 frames left x is 0.25: an opening message has
  // alpha 191, a closing one 63. With no fade set x is 0, which leaves a closed message invisible.
  const float x = mMessageFadeTime == 0 ? 0.0f : static_cast<float>(mMessageFade) / mMessageFadeTime;
  if (mMessageGroup == nullptr) return;
  setInheritAlphaTree(mMessageGroup, true);
  const float alpha = (mShownFlags & kMessageOpen) != 0 ? (1.0f - x) * 255.0f : x * 255.0f;
  mMessageGroup->setAlpha(static_cast<std::uint8_t>(alpha));
}

// The chosen answer starts its blink afresh and gets a bounce. The other is not switched off: it
// runs back down and holds at 0, so its colour does not jump.
void TMainScreen::setYesNoCursor(bool yes) {
  E2DCallBack_BlinkFontColor& chosen = yes ? mBlinkYes : mBlinkNo;
  E2DCallBack_BlinkFontColor& other = yes ? mBlinkNo : mBlinkYes;
  chosen.mEnabled = true;
  chosen.mBlink.mT = 0.0f;
  // About 0.056 a step at 1/60 s, so 18 steps, or 0.3 s, take the blink from 0 to 1.
  chosen.mBlink.mStep = 3.3333333f * frameTime();
  chosen.mBlink.mRising = true;
  chosen.mBlink.mHoldAtZero = false;
  other.mBlink.mRising = false;
  other.mBlink.mHoldAtZero = true;
  (yes ? mWobbleYes : mWobbleNo).mScaleMgr.up(0.2f, 30.0f, 0.6f, 0.0f);
}

// Opening and closing the guide each stop the other's motions, as both move the same two panes;
// the flag lets repeated calls pass without a restart.
void TMainScreen::openGuide() {
  if ((mShownFlags & kGuide) != 0) return;
  mShownFlags |= kGuide;
  for (auto& anm : mGuideShow) anm.play(rate(), 0, true);
  for (auto& anm : mGuideHide) anm.stop();
}

void TMainScreen::closeGuide() {
  if ((mShownFlags & kGuide) == 0) return;
  mShownFlags &= ~kGuide;
  for (auto& anm : mGuideShow) anm.stop();
  for (auto& anm : mGuideHide) anm.play(rate(), 0, true);
}

void TMainScreen::startCopyCursor(int source) {
  if (!checkFile(source)) return;
  // The two files other than the source, in order: source 0 gives 1 and 2, source 1 gives 0 and 2,
  // source 2 gives 0 and 1.
  mCopyLower = source == 0 ? 1 : 0;
  mCopyHigher = source == 2 ? 1 : 2;
  for (int k = 0; k < 2; ++k) {
    // Borrows the memory card screen's Yes/No cursor, with Yes standing for the lower file and No
    // for the higher. There are two cursors, one for each side's markers.
    TScreenMemoryCard::Cursor& cursor = mCopyCursors[k];
    // t 1 at the lower file's marker, 0 at the higher's.
    cursor.mYesAnchor = mMarkers[mCopyLower][k];
    cursor.mNoAnchor = mMarkers[mCopyHigher][k];
    cursor.mT = 1.0f;
    cursor.mTowardYes = 1;
    // Placed before the effect is created, so that it starts at the lower file.
    cursor.place();
    cursor.mEffect.create(nullptr);
  }
}

void TMainScreen::aimCopyCursorLeft() {
  // Toward Yes means toward t 1, the lower-numbered of the two files startCopyCursor() picked.
  for (auto& cursor : mCopyCursors) cursor.mTowardYes = 1;
}

void TMainScreen::aimCopyCursorRight() {
  for (auto& cursor : mCopyCursors) cursor.mTowardYes = 0;
}

void TMainScreen::stopCopyCursor() {
  for (auto& cursor : mCopyCursors) cursor.mEffect.fade();
}

// Sends the effect from source to destination in the source's colour, once between the main
// centres and once between the mirrored ones. The points are taken now, from the last
// refreshCentres(). mWorking keeps the sound going until stopCopyEffect().
void TMainScreen::startCopyEffect(int source, int destination) {
  if (!checkFile(source) || !checkFile(destination)) return;
  const efx2d::Colour colour = calcFileColor(mRecords[source]);
  efx2d::FileSelect::ArgFilecopy main(mSelCentres[source][0].x, mSelCentres[source][0].y,
                                      mSelCentres[destination][0].x, mSelCentres[destination][0].y, colour);
  efx2d::FileSelect::ArgFilecopy mirrored(mSelCentres[source][1].x, mSelCentres[source][1].y,
                                          mSelCentres[destination][1].x, mSelCentres[destination][1].y, colour);
  mCopy.create(&main);
  mCopyM.create(&mirrored);
  mWorking = true;
}

void TMainScreen::stopCopyEffect() {
  mCopy.fade();
  mCopyM.fade();
  mWorking = false;
}

// mWorking starts the working sound here as well, so stopDeletingEffect() must follow or the sound
// goes on until the screen finishes.
void TMainScreen::startDeletingEffect(int file) {
  if (!checkFile(file)) return;
  efx2d::Arg main(mSelCentres[file][0].x, mSelCentres[file][0].y);
  efx2d::Arg mirrored(mSelCentres[file][1].x, mSelCentres[file][1].y);
  mDeleting.create(&main);
  mDeletingM.create(&mirrored);
  mWorking = true;
}

void TMainScreen::stopDeletingEffect() {
  mDeleting.fade();
  mDeletingM.fade();
  mWorking = false;
}

void TMainScreen::onCopyDone(int source, int destination) {
  if (!checkFile(source) || !checkFile(destination)) return;
  // The record is copied in memory, so the plate changes without another card read. It comes first
  // because the icons and the colour below are made from the destination's record.
  mRecords[destination] = mRecords[source];
  for (int i = 0; i < kFileCount; ++i) updateFileIcon(i);
  const efx2d::Colour colour = calcFileColor(mRecords[destination]);
  efx2d::FileSelect::T2DFilecopied copied;
  efx2d::ArgColor arg(mSelCentres[destination][0].x, mSelCentres[destination][0].y, colour);
  copied.create(&arg);
  TSSystem::playSystemSe(kSoundDone);
  colourSparkles(destination);
}

void TMainScreen::onDeleteDone(int file) {
  if (!checkFile(file)) return;
  // Taken before the record is marked new below, so the burst has the colour of the file that is
  // going.
  const efx2d::Colour colour = calcFileColor(mRecords[file]);
  efx2d::FileSelect::T2DFiledelete burst;
  efx2d::FileSelect::T2DFiledeleteM burstM;
  efx2d::ArgColor main(mSelCentres[file][0].x, mSelCentres[file][0].y, colour);
  efx2d::ArgColor mirrored(mSelCentres[file][1].x, mSelCentres[file][1].y, colour);
  burst.create(&main);
  burstM.create(&mirrored);
  TSSystem::playSystemSe(kSoundDone);
  // The old day and counts stay in the record: mNew is enough for the icon and the data window to
  // treat the file as empty. Clearing mBroken matters because broken is tested first.
  mRecords[file].mBroken = 0;
  mRecords[file].mNew = 1;
  for (int i = 0; i < kFileCount; ++i) updateFileIcon(i);
  colourSparkles(file);
}

void TMainScreen::markBroken(int file) {
  if (!checkFile(file)) return;
  TSSystem::playSystemSe(kSoundBroken);
  // mNew is left as it is, since the icon and the window message both test for broken first.
  mRecords[file].mBroken = 1;
  for (int i = 0; i < kFileCount; ++i) updateFileIcon(i);
  colourSparkles(file);
}

}  // namespace bos::Screen::FileSelect
