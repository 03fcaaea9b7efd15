// The versus stage select: set-up from its layouts and the stage picture
// archive, the frame with both sides' input, the list that stops at its
// ends, the rule window's pages, the decision with its zoom, pods and
// composed picture, and the record's results.
#include "Delvane/vsSelect2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DPictureEx.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/DispMembers.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenTags.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "src/plugProjectDelvaneU/vsSelect2D";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kDown = 0x0004, kUp = 0x0008, kZ = 0x0010,
                        kR = 0x0020, kL = 0x0040, kA = 0x0100, kB = 0x0200, kStart = 0x1000;
constexpr std::uint32_t kStickLeft = 0x01000000, kStickRight = 0x02000000, kStickDown = 0x04000000,
                        kStickUp = 0x08000000, kCStickLeft = 0x00010000, kCStickRight = 0x00020000;

constexpr std::uint32_t kSoundDecide = 6144, kSoundCancel = 6145, kSoundStep = 6146, kSoundBump = 6151,
                        kSoundPage = 6161, kSoundUp = 6184, kSoundDown = 6186, kSoundPod = 6188,
                        kSoundWin = 6259;

// The picture rectangle of the stage picture in the main layout.
constexpr float kPictLeft = 115.0f, kPictTop = 170.0f, kPictRight = 470.0f, kPictBottom = 420.0f;

// The result lies in the range from 0 up to, but not including, 1 as long as rand() stays from 0
// to 32767.
float randomFraction() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Builds a pane tag from a prefix and a number: "Tmenu" and 3 give "Tmenu3", or "Tmenu03" with the
// format "%s%02d". The format must take a string and then an int. Text beyond 15 characters is
// cut, so prefixes have to stay short.
std::uint64_t numberedTag(const char* prefix, int n, const char* format = "%s%d") {
  char text[16];
  std::snprintf(text, sizeof text, format, prefix, n);
  return Q2DTag(text);
}

// The clamp comes before the cast because converting a float outside the byte's range is
// undefined. A factor of 1.2 gives 255 and a negative one gives 0.
std::uint8_t alphaOf(float factor) { return static_cast<std::uint8_t>(std::clamp(255.0f * factor, 0.0f, 255.0f)); }

// At rest, with shift 0 and scale 1, a screen sits at -15.2 on both axes with scale 0.95. The zoom
// multiplies that base scale, and the shift moves the screen sideways only.
void placeScreen(TScreenBase* screen, float shift, float scale) {
  if (screen == nullptr || screen->mScreen == nullptr) return;
  screen->mScreen->mTuneOffsetX = shift - 15.2f;
  screen->mScreen->mTuneOffsetY = -15.2f;
  screen->mScreen->mTuneScaleX = 0.95f * scale;
  screen->mScreen->mTuneScaleY = 0.95f * scale;
}

void fillScreen(Q2DGrafContext& graph, std::uint8_t alpha) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DBox box;
  // Without a video mode the box falls back to 640 by 480.
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  graph.setPort();
  graph.setColor(static_cast<std::uint32_t>(alpha));
  graph.fillBox(box);
}
}  // namespace

// Keys 6 to 11 are the lines of rule page 0 and keys 0 to 5 those of page 1, as fillRulePage and
// drawRuleIcons compute them. The key also indexes mRuleIcons, so keys must be unique and lie
// below 12.
const TVsSelect::RuleEntry TVsSelect::kRuleTable[kRuleKeys] = {
    {6, "P0icon00", "2042_00"},  {7, "P0icon01", "2041_00"}, {8, "P0icon05", "2049_00"},
    {9, "P0icon03", "2044_00"},  {10, "P0icon04", "2045_00"}, {11, "P0icon02", "2052_00"},
    {0, "P1icon00", "2046_00"},  {1, "P1icon01", "2050_00"}, {2, "P1icon02", "2051_00"},
    {3, "P1icon03", "2047_00"},  {4, "P1icon04", "2048_00"}, {5, "P1icon05", "2043_00"},
};

const char* const TVsSelect::kStagePictureFiles[kStagePictures] = {
    "/timg/otegaru.bti", "/timg/ujyaujya.bti", "/timg/hirobiro.bti", "/timg/karakuchi.bti", "/timg/semai.bti",
    "/timg/hiyahiya.bti", "/timg/nobinobi.bti", "/timg/kakukaku.bti", "/timg/meiro.bti",  "/timg/tile.bti"};

// An unknown key gives the first row, so the caller always has a valid reference.
const TVsSelect::RuleEntry& TVsSelect::findRuleEntry(int key) {
  for (const RuleEntry& entry : kRuleTable) {
    if (entry.mKey == key) return entry;
  }
  return kRuleTable[0];
}

// Both tuning values are static and outlive the object. Without this reset a new menu could open
// zoomed in, or accept a cancel left over from an earlier one.
TVsSelect::TVsSelect() : TScrollList("vsSelect") {
  TVsSelectTuning::sZoomScale = 1.0f;
  TVsSelectTuning::sCancelAllowed = false;
}

TVsSelect::~TVsSelect() {
  for (TScreenBase* screen : {static_cast<TScreenBase*>(mMainScreen), static_cast<TScreenBase*>(mListScreen),
                              mBgScreen, mFireScreen, mPodScreens[0], mPodScreens[1], mIconSheet,
                              static_cast<TScreenBase*>(mRuleWindow)}) {
    delete screen;
  }
  for (int side = 0; side < 2; ++side) {
    delete mGauges[side];
    delete mPods[side];
  }
  QKRDelete(mHaze);
  QKRDelete(mZoomPicture);
  QKRDelete(mSparkle);
  delete mCourseNames;
  delete mPad2;
  if (mPictures != nullptr) QKRHeap::freeFromAnyHeap(mPictures);
  // The archive goes last, since the screens and pictures deleted above were given images and
  // layouts loaded from it.
  if (mTextureArchive != nullptr) mTextureArchive->dismount();
}

// The rows of this list are given no cells in this class, so the answer is the row's first entry.
// Without a cursor row it is 0, which is a valid entry only if the list is not empty.
int TVsSelect::cursorEntry() const {
  const TScrollRow* cursor = row(mCursorRow);
  return cursor != nullptr ? cursor->cursorEntry() : 0;
}

// A window that does not exist counts as closed, so the menu can still be operated without it.
bool TVsSelect::isRuleWindowClosed() const {
  return mRuleWindow == nullptr || mRuleWindow->mWindowState == TSelectExplanationWindow::kClosed;
}

// Translates a list position into the record's stage number. The two differ whenever the record
// lists its stages out of order, so a position must not be used as a picture number directly.
int TVsSelect::pictureOfEntry(int entry) const {
  if (mRecord == nullptr || mRecord->mStageNumbers == nullptr || entry < 0 || entry >= mStageCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0;
  }
  return mRecord->mStageNumbers[entry];
}

std::uint64_t TVsSelect::getEntryMsgId(int entry) {
  // An entry equal to the count passes here and gets the blank name below, while a larger one is
  // reported as an error.
  if (entry > mStageCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return Q2DTag("4770_00");
  }
  if (mCourseNames == nullptr || entry < 0 || entry >= mStageCount) return Q2DTag("4770_00");
  // The name id carries the picture number as one digit.
  const int picture = pictureOfEntry(entry);
  if (picture < 0 || picture > 9) return Q2DTag("4770_00");
  // The lookup is given one less than the picture number, so picture 3 asks for 2.
  return mCourseNames->getMsgId(picture - 1);
}

// Puts the stage picture on a row that has just received a new entry. shiftRows calls it for the
// row that changes ends, and setupList for the rows at the start.
void TVsSelect::onRowFilled(int index, int entry, bool) {
  if (index < 0 || index >= mRowCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (mStageCount <= 0 || entry < 0 || entry >= mStageCount) return;
  Q2DPane* pane = mRowPictures[index % kRows];
  // The type is checked because the cast below is static, and a pane of another kind would be
  // treated as a picture.
  if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
  // Pictures are loaded by list position; a picture number outside the
  // list shows the entry's own picture.
  const int picture = pictureOfEntry(entry);
  // With five stages, picture number 7 has no slot of its own, so entry 2 shows slot 2.
  // showChosenPicture follows the same rule, and the two must agree or the picture would change
  // when a stage is chosen.
  const int slot = picture >= 0 && picture < mStageCount ? picture : entry;
  if (mPictures[slot] != nullptr) static_cast<Q2DPicture*>(pane)->replaceTexture(mPictures[slot], 0);
}

// Mounts the texture archive, then loads the stage pictures and after them the portraits. An early
// return leaves mTextureArchive or mPictures null, or some slots empty, and the code that uses
// them checks for this.
void TVsSelect::loadStagePictures(QKRArchive* archive) {
  char path[64];
  cw::Screen::makeScreenPath(path, sizeof path, "res_vsSelectTexture.szs");
  mTextureArchive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (mTextureArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "arcName = %s\n", path);
    return;
  }
  // At least one slot is requested, so an empty list does not ask the heap for zero bytes.
  const int slots = std::max(mStageCount, 1);
  mPictures = static_cast<const void**>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(void*) * slots), 4, nullptr));
  if (mPictures == nullptr) return;
  // The slots are cleared first because the loading loop may stop halfway, and later code tells
  // loaded from missing slots by null.
  for (int i = 0; i < slots; ++i) mPictures[i] = nullptr;
  for (int i = 0; i < mStageCount; ++i) {
    // The test on i keeps the lookup inside the file table. A stage without a file, or with one
    // that fails to load, takes the icon from the scene archive.
    const void* picture = i < kStagePictures ? mTextureArchive->loadByPath(kStagePictureFiles[i]) : nullptr;
    if (picture == nullptr && archive != nullptr) picture = archive->loadByPath("/timg/tobbo_icon.bti");
    // Without even the stand-in picture there is nothing to show.
    if (picture == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    mPictures[i] = picture;
  }
  for (int side = 0; side < 2; ++side) {
    for (int e = 0; e < kExpressions; ++e) {
      char name[32];
      // File numbers start at 1 and expressions at 0, so expression 0 of side 0 is
      // "/timg/vesk001.bti".
      std::snprintf(name, sizeof name, side == 0 ? "/timg/vesk%03d.bti" : "/timg/brevo%03d.bti", e + 1);
      mPortraits[side][e] = mTextureArchive->loadByPath(name);
      if (mPortraits[side][e] == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        return;
      }
    }
  }
}

// Builds the screen in a fixed order, since later steps use what earlier ones made: record,
// pictures, screens, rows, selection. A missing part ends the set-up early, and updateMain does
// nothing unless record, main screen, rows and motion are all there.
void TVsSelect::onCreate(QKRArchive* archive) {
  // 1: side 2's controller and the scene archive.
  mPad2 = new (4) Controller(Controller::kPort2);
  mArchive = archive;
  // 2: the record and the confirm-end window's record.
  mRecord = recordOf<DispMemberVsSelect>(getDispMember());
  if (mRecord == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mConfirmRecord = new (4) cw::Screen::DispMemberWorldMapInfoWin0();
  if (mConfirmRecord == nullptr) return;
  mConfirmRecord->mAnswer = 0;
  mConfirmRecord->mMessageId1 = Q2DTag("4710_00");
  mConfirmRecord->mMessageId2 = Q2DTag("4711_00");
  mConfirmRecord->mValue = 180;
  // The record carries the confirm answer between the two windows: updateMain reads mAnswer from
  // this same object to learn that the player chose to end.
  mRecord->mConfirmMember = mConfirmRecord;
  mRecord->addSubMember(mConfirmRecord);
  // 3: handicaps (held to the gauge's levels) and the course names.
  for (int side = 0; side < 2; ++side) mHandicap[side] = std::clamp(mRecord->mHandicap[side], 1, 10);
  const std::uint64_t digitOne = Q2DTag("4771_00");
  mCourseNames = new (4) TNumberMsgId(&digitOne, Q2DTag("4770_00"), 1);
  // 4: the pods' screens.
  const char* const pods[2] = {"red_pod", "blue_pod"};
  for (int side = 0; side < 2; ++side) {
    char name[32];
    // The second argument matches the number of animations added afterwards, here two. The same
    // holds for the other screens built below, so it has to grow with each added addAnim call.
    mPodScreens[side] = new (4) TScreenBase(archive, 2);
    std::snprintf(name, sizeof name, "%s.blo", pods[side]);
    mPodScreens[side]->create(name, 0x20000);
    std::snprintf(name, sizeof name, "%s.bck", pods[side]);
    mPodScreens[side]->addAnim(name);
    std::snprintf(name, sizeof name, "%s.btp", pods[side]);
    mPodScreens[side]->addAnim(name);
  }
  // 5-7: the stage pictures and portraits, loaded in the record's heap.
  mStageCount = std::max(mRecord->mStageCount, 0);
  if (mStageCount > 0 && mRecord->mStageNumbers == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // From here on the record's heap may be current, so every way out of this method has to make the
  // previous one current again.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  loadStagePictures(archive);
  if (mTextureArchive == nullptr || mPictures == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  // 8: the icon sheet's twelve icons by key.
  mIconSheet = new (4) TScreenBase(mTextureArchive, 0);
  mIconSheet->create("vs_slot_texture.blo", 0x20000);
  if (mIconSheet->mScreen != nullptr) {
    for (const RuleEntry& entry : kRuleTable) {
      mRuleIcons[entry.mKey] = needPane(mIconSheet->mScreen, Q2DTag(entry.mIcon), kFile, __LINE__);
    }
  }
  // 9: the heat haze and the zoom picture.
  mHaze = new (4) TVsSelectIndPane();
  if (mHaze != nullptr) {
    mHaze->setIndTexture("HZ_kagerouRR.bti");
    mHaze->createCaptureTexture(5);
    if (mHaze->mTexture == nullptr || mHaze->mIndTexture == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      QKRHeap::makeCurrent(previous);
      return;
    }
    // Built on the haze texture's own header. showChosenPicture later stores the chosen stage in
    // both, so they show the same image.
    mZoomPicture = new (4) Q2DPictureEx(mHaze->mTexture->getHeader(), 0);

  }
  // 10: the main screen and its panes.
  takePanes();
  // takePanes returns nothing, so success is judged by the screen it leaves behind.
  if (mMainScreen == nullptr || mMainScreen->mScreen == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  T2DScreen::Mgr_tuning* main = mMainScreen->mScreen;
  // 11: the pods.
  const char* const lights[2] = {"Pbrligh2", "Pbrligh"};
  for (int side = 0; side < 2; ++side) {
    mPods[side] = new (4) TPod();
    if (mPods[side] == nullptr) continue;
    mPods[side]->mLight = needPane(main, Q2DTag(lights[side]), kFile, __LINE__);
    if (mPodScreens[side]->mScreen != nullptr) {
      mPods[side]->mRoot = needPane(mPodScreens[side]->mScreen, Q2DTag("Nyonyon"), kFile, __LINE__);
      if (mPods[side]->mRoot != nullptr) mPods[side]->mRoot->setBasePosition(4);
    }
    mPods[side]->reset();
  }
  // 12: the gauges; the layout's own cells hidden.
  const char* const gaugePanes[2][3] = {{"Prp_l_00", "Prp_r_00", "Prp_f_00"}, {"Pbp_l_00", "Pbp_r_00", "Pbp_f_00"}};
  for (int side = 0; side < 2; ++side) {
    mGauges[side] = new (4) THandicapGauge();
    mGauges[side]->init(main->findByTag(Q2DTag(gaugePanes[side][0])), main->findByTag(Q2DTag(gaugePanes[side][1])),
                        main->findByTag(Q2DTag(gaugePanes[side][2])));
    for (int cell = 0; cell < THandicapGauge::kCells; ++cell) {
      if (Q2DPane* own = main->findByTag(numberedTag(side == 0 ? "Nrp_" : "Nbp_", cell, "%s%02d"))) own->hide();
    }
    mGauges[side]->setLevel(mHandicap[side]);
    // A level from 1 to 10 is shown as 5 to 50, which always fits the two digits of the counter.
    mShownHandicap[side] = static_cast<std::uint32_t>(5 * mHandicap[side]);
  }
  // 13: the handicap numbers.
  const char* const numbers[2][2] = {{"Prp_f_r", "Prp_f_l"}, {"Prp_f_r1", "Prp_f_l1"}};
  for (int side = 0; side < 2; ++side) {
    // The counter is given the address of the shown number, so updateMain only has to write a new
    // value there.
    cw::Screen::setCallBackCounter(main, Q2DTag(numbers[side][0]), Q2DTag(numbers[side][1]), 0,
                                   &mShownHandicap[side], 2, 2, true, archive);
  }
  // 14: the win counters (wins from a record held to what four digits
  // show) and the sparkle.
  const char* const wins[2][3] = {{"Pves_r", "Pves_l", "Pves_c"}, {"Pbrevo_r", "Pbrevo_l", "Pbrevo_c"}};
  for (int side = 0; side < 2; ++side) {
    const int won = std::clamp(mRecord->mWins[side], 0, 9999);
    const int last = mRecord->mLastResult == side ? 1 : 0;
    // 19: the last game's win is shown later.
    mShownWins[side] = static_cast<std::uint32_t>(std::max(won - last, 0));
    auto* counter = new (4) TVsSelectCBWinNum(cw::Screen::kLargeDigitFont, 4, archive);
    if (counter == nullptr) continue;
    counter->setupDay(main, Q2DTag(wins[side][0]), Q2DTag(wins[side][1]), Q2DTag(wins[side][2]), &mShownWins[side]);
    counter->setScaleUpMode(true);
    main->addCallBack(Q2DTag(wins[side][0]), counter);
    mWinCounters[side] = counter;
  }
  mSparkle = new (4) efx2d::T2DCountKira();
  // 15: the list, background, fire and rule window.
  mListScreen = new (4) TVsSelectListScreen(archive, 0);
  mListScreen->create("vs_select_list.blo", 0x20000);
  mBgScreen = new (4) TScreenBase(archive, 1);
  mBgScreen->create("vs_select_bg.blo", 0x1020000);
  mBgScreen->addAnim("vs_select_bg.btk");
  mFireScreen = new (4) TScreenBase(archive, 2);
  mFireScreen->create("vs_select_fire.blo", 0x1020000);
  mFireScreen->addAnim("vs_select_fire.btk");
  mFireScreen->addAnim("vs_select_fire_02.btk");
  mRuleWindow = new (4) TVsSelectExplanationWindow(archive, 12);
  mRuleWindow->create("vs_main_rule_window.blo", 0x1020000);
  mRuleWindow->addAnim("vs_main_rule_window.btk");
  // This loop adds eleven animations, and with the one above that makes the twelve the window was
  // constructed for.
  for (int k = 2; k <= 12; ++k) {
    char name[40];
    std::snprintf(name, sizeof name, "vs_main_rule_window_%02d.btk", k);
    mRuleWindow->addAnim(name);
  }
  if (mListScreen->mScreen == nullptr || mRuleWindow->mScreen == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  T2DScreen::Mgr_tuning* rules = mRuleWindow->mScreen;
  mRuleGroup = needPane(rules, Q2DTag("Nmg0"), kFile, __LINE__);
  if (mRuleGroup != nullptr) {
    // The resting place is kept because updateRuleWindow adds the page slide to it in every frame.
    mRuleGroupX = mRuleGroup->getTranslateX();
    mRuleGroupY = mRuleGroup->getTranslateY();
  }
  mRuleArrows[0] = needPane(rules, Q2DTag("Nyaji00"), kFile, __LINE__);
  mRuleArrows[1] = needPane(rules, Q2DTag("Nyaji01"), kFile, __LINE__);
  for (int l = 0; l < kRuleLines; ++l) {
    mRuleTexts[l] = needPane(rules, numberedTag("T0mg", l, "%s%02d"), kFile, __LINE__);
    mRuleShadows[l] = needPane(rules, numberedTag("T0mgs", l, "%s%02d"), kFile, __LINE__);
    mRuleIconSpots[l] = needPane(rules, numberedTag("P0icon", l, "%s%02d"), kFile, __LINE__);
    // The spots serve only as positions. drawRuleIcons draws the real icons there, so the panes
    // themselves stay hidden.
    if (mRuleIconSpots[l] != nullptr) mRuleIconSpots[l]->hide();
  }
  for (const char* tag : {"Trule_11", "Trule_m6"}) {
    if (Q2DPane* pane = needPane(rules, Q2DTag(tag), kFile, __LINE__)) pane->setUserInfo(Q2DTag("2013_00"));
  }
  fillRulePage();
  // 16-17: the rows and the scroll motion.
  T2DScreen::Mgr_tuning* list = mListScreen->mScreen;
  Q2DPane* panes[kRows] = {};
  for (int i = 0; i < kRows; ++i) {
    panes[i] = needPane(list, numberedTag("Tmenu", i, "%s%02d"), kFile, __LINE__);
    // setupRows needs every pane, so a single missing one ends the set-up here.
    if (panes[i] == nullptr) {
      QKRHeap::makeCurrent(previous);
      return;
    }
    panes[i]->setUserInfo(Q2DTag("0000_01"));
  }
  setupRows(panes, kRows);
  // setupRows reports failure only by leaving mRows null. This check also covers mMotion, which is
  // used below and created after the rows.
  if (mRows == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  mTopRow = 0;
  mCursorRow = 2;
  mBottomRow = kRows - 1;
  mTopLimit = paneY(panes[0]);
  mBottomLimit = paneY(panes[kRows - 1]);
  mMotion->mMaxSpeed = 20.0f;
  mMotion->mDecay = 0.99f;
  mMotion->mAccel = 1.5f;
  // A factor above 1 makes a released scroll gather speed over the first 70 percent of the pitch.
  // Beyond that the 0.99 above slows it slightly.
  mMotion->mNearFactor = 1.25f;
  mMotion->mInitSpeed = 2.5f;
  // 18: the rows' pictures and the selection.
  setupList();
  refreshSelection();
  // 20: the list opens on the initial entry.
  openOnInitialEntry();
  // 21.
  updateFaces();
  QKRHeap::makeCurrent(previous);
}

// Loads the main layout and collects the panes that are animated later. If the layout fails,
// mScreen stays null and the caller stops.
void TVsSelect::takePanes() {
  mMainScreen = new (4) TVsSelectScreen(mArchive, 2);
  mMainScreen->create("vs_select_main.blo", 0x1020000);
  T2DScreen::Mgr_tuning* main = mMainScreen->mScreen;
  if (main == nullptr) return;
  mMainScreen->addAnim("vs_select_main.btk");
  mMainScreen->addAnim("vs_select_main_02.btk");
  const char* const portraits[2][6] = {{"Pvebody0", "Pvebody1", "Pvebody2", "Ph_ve", "Pbve0", "Pbve1"},
                                       {"Pbrbody0", "Pbrbody1", "Pbrbody2", "Ph_br", "Pbbr0", "Pbbr1"}};
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 6; ++k) {
      mPortraitPanes[side][k] = needPane(main, Q2DTag(portraits[side][k]), kFile, __LINE__);
      if (mPortraitPanes[side][k] != nullptr) mPortraitPanes[side][k]->setBasePosition(4);
    }
  }
  if (needPane(main, Q2DTag("ota3dl"), kFile, __LINE__) != nullptr) {
    mArrow = cw::Screen::setCallBackTreasure3DSmall(mArchive, main, Q2DTag("ota3dl"));
    if (mArrow != nullptr && mArrow->mAnim != nullptr) mArrow->mAnim->setSpeed(2.0f);
    mArrowState.init(mArrow);
  }
  mNamePlates[0] = needPane(main, Q2DTag("Nvesk"), kFile, __LINE__);
  mNamePlates[1] = needPane(main, Q2DTag("Nbrevoe"), kFile, __LINE__);
  for (int k = 0; k < 3; ++k) {
    // The prompts are Tbmenu3 to Tbmenu5, hence the added 3.
    mPrompts[k] = main->findByTag(numberedTag("Tbmenu", k + 3));
    if (mPrompts[k] == nullptr) {
      Sys::panic(kFile, __LINE__, "btnmsg[%d] is unknown", k);
      return;
    }
    mPrompts[k]->setInheritAlpha(false, false);
  }
  mListFrame = needPane(main, Q2DTag("Nlist"), kFile, __LINE__);
}

// Finds the panes of list and title, then gives the rows their first entries. The rows must exist,
// since the cursor row's height is read here.
void TVsSelect::setupList() {
  T2DScreen::Mgr_tuning* main = mMainScreen != nullptr ? mMainScreen->mScreen : nullptr;
  T2DScreen::Mgr_tuning* list = mListScreen != nullptr ? mListScreen->mScreen : nullptr;
  if (main == nullptr || list == nullptr) return;
  mClipReference = needPane(main, Q2DTag("PICT_075"), kFile, __LINE__);
  mCourseTitle = needPane(main, Q2DTag("Tbmenu11"), kFile, __LINE__);
  mSpot = needPane(main, Q2DTag("Pspot0"), kFile, __LINE__);
  mStar = needPane(main, Q2DTag("Nstartuf"), kFile, __LINE__);
  for (int i = 0; i < kRows; ++i) {
    mRowPictures[i] = list->findByTag(numberedTag("Plistim", i));
    if (mRowPictures[i] == nullptr) {
      Sys::panic(kFile, __LINE__, "coursename[%d] not find\n", i);
      return;
    }
    mRowFrames[i] = list->findByTag(numberedTag("Pliswin", i));
    if (mRowFrames[i] == nullptr) {
      Sys::panic(kFile, __LINE__, "pictureframe[%d] not find\n", i);
      return;
    }
  }
  if (TScrollRow* cursor = row(mCursorRow)) {
    // A window of 10 either way round the cursor row's resting place, as used by shiftRows when
    // the list follows a window.
    mWindowMin = cursor->mY - 10.0f;
    mWindowMax = cursor->mY + 10.0f;
  }
  // The rows' first entries wrap with the list's length.
  for (int i = 0; i < mRowCount; ++i) {
    // With three stages and five rows the entries run 0, 1, 2, 0, 1. The repeats are hidden later
    // by refreshSelection.
    const int entry = mStageCount > 0 ? i % mStageCount : 0;
    mRows[i]->setIndex(entry);
    // The picture is set separately, because setIndex only stores the entry when a row has no
    // cells.
    onRowFilled(i, entry, true);
  }
}

void TVsSelect::openOnInitialEntry() {
  if (mStageCount <= 0) return;
  // A previous entry outside the list is held to it.
  const int initial = std::clamp(mRecord->mLastStage, 0, mStageCount - 1);
  // The cursor row starts on entry 2 and each pass goes back by one. With 10 stages and initial
  // entry 3 this gives 9 passes: 1, 0, 9, 8, 7, 6, 5, 4, 3. Starting the rows or the cursor
  // elsewhere would need a different count.
  const long long passes = static_cast<long long>(mStageCount) - initial + 2;
  if (passes < 0) return;
  for (long long pass = 0; pass < passes; ++pass) {
    for (int i = 0; i < mRowCount; ++i) {
      // Moves the rows down by a full pitch, just as a finished scroll step would leave them.
      // shiftRows then lifts the bottom row to the top, so the set of positions is the same after
      // each pass.
      mRows[i]->mY = paneY(mRows[i]->mPane) + mMotion->mPitch;
      setPaneY(mRows[i]->mPane, mRows[i]->mY);
    }
    shiftRows(false);
    mMotion->mOffset = 0.0f;
    mMotion->mState = TScrollMotion::kIdle;
    refreshSelection();
  }
}

// Brings title, arrow, end state and row visibility in line with the entry under the cursor. It
// must run after every change of the cursor row, as the scroll block in updateMain does.
void TVsSelect::refreshSelection() {
  const int e = cursorEntry();
  // 1: the course title.
  if (mCourseTitle != nullptr) mCourseTitle->setUserInfo(getEntryMsgId(e));
  // 2-3: the list's ends.
  mListEnd = e == mStageCount - 1 || mStageCount <= 0 ? kAtLast : e == 0 ? kAtFirst : kInside;
  if (mListEnd == kAtFirst) {
    mArrowState.playFirstHalf();
  } else if (mListEnd == kAtLast) {
    mArrowState.playSecondHalf();
  } else {
    mArrowState.playWhole();
  }
  if (mListEnd != kInside) {
    mBumpTimer = 1;
    // updateScroll may have carried an overshoot into the next step. At an end of the list it is
    // dropped and the rows go to their resting places, so the list does not run on.
    if (mMotion != nullptr) mMotion->mOffset = 0.0f;
    for (int i = 0; i < mRowCount; ++i) setPaneY(mRows[i]->mPane, mRows[i]->mY);
  } else {
    mBumpTimer = 0;
  }
  // 4: entries that wrapped around the list (and a shorter list's
  // repeats) are never shown.
  const TScrollRow* cursor = row(mCursorRow);
  for (int i = 0; i < mRowCount; ++i) {
    TScrollRow* r = mRows[i];
    const int entry = r->getFirstIndex();
    // A row is out of order if its entry is larger than the cursor's but stands above it, or
    // smaller but below. With 10 stages and the cursor on 0, the rows above hold 9 and 8 and are
    // hidden, so the list seems to stop at its ends although the ring goes on.
    const bool wrapped = cursor != nullptr && ((entry > e && r->mY < cursor->mY) || (entry < e && r->mY > cursor->mY) ||
                                               (entry == e && i != mCursorRow));
    r->mPane->setVisible(mStageCount > 0 && !wrapped);
  }
}

void TVsSelect::finishFadeIn() {
  TScrollList::finishFadeIn();
  // readInput ignores both pads until the fade has finished.
  mInputEnabled = true;
}

// Each press changes the level by one within 1 to 10, and the sound plays only when the level did
// change. R and L pressed in the same frame cancel out, for example 5, 6, 5.
void TVsSelect::changeHandicap(int side, Controller* pad) {
  if (pad == nullptr) return;
  const std::uint32_t pressed = pad->mButton.mTrigger;
  if ((pressed & kR) != 0 && mHandicap[side] < 10) {
    ++mHandicap[side];
    playScreenSe(kSoundUp, kFile, __LINE__);
  }
  if ((pressed & kL) != 0 && mHandicap[side] > 1) {
    --mHandicap[side];
    playScreenSe(kSoundDown, kFile, __LINE__);
  }
}

void TVsSelect::startPageFlip() {
  // A flip in progress is never restarted, so repeated presses cannot disturb its phase or swap
  // the page twice.
  if (mFlipping) return;
  mFlipping = true;
  mFlipPhase = 0.0f;
  mSwapPending = true;
  playScreenSe(kSoundPage, kFile, __LINE__);
}

void TVsSelect::toggleRuleWindow() {
  if (mRuleWindow == nullptr) return;
  // The sign of the slide step decides, not the window state, so pressing Z while the window is
  // closing opens it again.
  if (mRuleWindow->mSlideStep <= 0.0f) {
    mRuleWindow->open();
  } else {
    mRuleWindow->close();
  }
  playScreenSe(kSoundPage, kFile, __LINE__);
}

// Handles one frame of input. It does nothing before the fade in is over, once the record's state
// has left 0, or while the confirm window is shown. updateMain has already checked mMotion, which
// is used here without a test.
void TVsSelect::readInput() {
  auto* scene = dynamic_cast<TVsSelectScene*>(mOwner);
  const bool confirmShown = scene != nullptr && scene->mEndWindow != nullptr && scene->mEndWindow->mIsShown;
  if (!mInputEnabled || mRecord == nullptr || mRecord->mState != 0 || confirmShown) return;
  Controller* pad = getGamePad();
  const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  if (mDecisionState != kChoosing) {
    // After a decision only a cancel is accepted. The flag is cleared at once, so a second press
    // does nothing, and updateZoom also clears it when the pods have landed.
    if ((pressed & kB) != 0 && TVsSelectTuning::sCancelAllowed) {
      TVsSelectTuning::sCancelAllowed = false;
      mDecisionState = kCancelling;
      playScreenSe(kSoundCancel, kFile, __LINE__);
      for (TPod* pod : mPods) {
        if (pod != nullptr) pod->sendAway();
      }
    }
    return;
  }
  // R and L have two uses: with the rule window closed they change the handicaps, and with it open
  // they turn the pages. Player 2's pad takes part in the handicaps only.
  if (isRuleWindowClosed()) {
    changeHandicap(0, pad);
    changeHandicap(1, mPad2);
  } else {
    const std::uint32_t forward = kR | kRight | kStickRight | kCStickRight;
    const std::uint32_t back = kL | kLeft | kStickLeft | kCStickLeft;
    // There are two pages, so forward works on page 0 and back on page 1.
    if ((mRulePage == 0 && (pressed & forward) != 0) || (mRulePage == 1 && (pressed & back) != 0)) startPageFlip();
  }
  if ((pressed & kB) != 0) {
    // The first B closes the rule window, and only a B with the window already closed brings up
    // the question about ending.
    if (!isRuleWindowClosed()) {
      mRuleWindow->close();
      playScreenSe(kSoundPage, kFile, __LINE__);
    } else {
      // The dimming in onDraw starts from this value, so it is cleared to make each opening fade
      // in from nothing.
      mDarkAlpha = 0;
      if (scene != nullptr && scene->mEndWindow != nullptr) scene->mEndWindow->start(nullptr);
    }
  } else if ((pressed & kZ) != 0) {
    toggleRuleWindow();
  } else if (isRuleWindowClosed()) {
    // An empty list cannot be decided on, as there is no stage to load.
    if ((pressed & (kA | kStart)) != 0 && mStageCount > 0) {
      mChosen = true;
      startDecision();
      playScreenSe(kSoundDecide, kFile, __LINE__);
      if (mRuleWindow != nullptr) mRuleWindow->close();
    } else if ((held & (kUp | kStickUp)) != 0 || (held & (kDown | kStickDown)) != 0) {
      // Scrolling reads the held buttons, so it goes on while the stick is kept over. If up and
      // down are both held, up wins.
      const bool up = (held & (kUp | kStickUp)) != 0;
      const bool blocked = up ? mListEnd == kAtFirst : mListEnd == kAtLast;
      if (!blocked) {
        if (up) {
          mMotion->startTowardPrevious();
        } else {
          mMotion->startTowardNext();
        }
      } else if (mMotion->mState == TScrollMotion::kIdle && mBumpTimer == 0) {
        playScreenSe(kSoundBump, kFile, __LINE__);
        mBumpTimer = -1;  // started this frame; counts from 1 next frame
      }
    }
  }
}

void TVsSelect::showLastWin() {
  const int winner = mRecord->mLastResult;
  // Any result other than 0 or 1 means neither side gained a win, so only the faces are brought up
  // to date.
  if (winner == 0 || winner == 1) {
    mShownWins[winner] = static_cast<std::uint32_t>(std::clamp(mRecord->mWins[winner], 0, 9999));
    if (mWinCounters[winner] != nullptr) mWinCounters[winner]->mBumpRequest = true;
    const std::uint32_t w = mShownWins[winner];
    // The sparkle grows with the number of digits: 7 wins give 1.5, 42 give 2.0 and 100 give 2.5.
    const float scale = w >= 100 ? 2.5f : w < 10 ? 1.5f : 2.0f;
    Q2DPane* centre = mMainScreen->mScreen->findByTag(Q2DTag(winner == 1 ? "Pbrevo_c" : "Pves_c"));
    if (mSparkle != nullptr && centre != nullptr) {
      centre->setBasePosition(4);
      const Q2DPoint3 a = centre->getGlobalCorner(0);
      const Q2DPoint3 b = centre->getGlobalCorner(3);
      // The middle of two opposite corners is the pane's centre on screen, and it includes any
      // shift or scale of the panes above it.
      mSparkleX = (a.x + b.x) * 0.5f;
      mSparkleY = (a.y + b.y) * 0.5f;
      mSparkle->mScale = scale;
      efx2d::Arg arg(mSparkleX, mSparkleY);
      mSparkle->create(&arg);
    }
    playScreenSe(kSoundWin, kFile, __LINE__);
  }
  updateFaces();
}

// Runs one frame. Input comes first, so its effects on scroll, handicap and decision show in the
// same frame; the zoom is applied before the clips are measured. The result is false on every
// path.
bool TVsSelect::updateMain() {
  if (mRecord == nullptr || mMotion == nullptr || mRows == nullptr || mMainScreen == nullptr ||
      mMainScreen->mScreen == nullptr) {
    return false;
  }
  updatePortraits();
  // 1: input.
  readInput();
  // 2: the handicap numbers and the bump timer (1 to 15, then 0).
  for (int side = 0; side < 2; ++side) mShownHandicap[side] = static_cast<std::uint32_t>(5 * mHandicap[side]);
  if (mBumpTimer < 0) {
    mBumpTimer = 1;
  } else if (mBumpTimer > 0) {
    mBumpTimer = mBumpTimer >= kBumpFrames ? 0 : mBumpTimer + 1;
  }
  // 3: player 1 chose to end.
  if (mConfirmRecord != nullptr && mConfirmRecord->mAnswer == 1 && mRecord->mState != 1) {
    mChosen = false;
    mRecord->mState = 1;
    if (mOwner != nullptr) mOwner->endScene(nullptr);
  }
  // 4: the screens.
  for (TScreenBase* screen : {mBgScreen, static_cast<TScreenBase*>(mListScreen),
                              static_cast<TScreenBase*>(mMainScreen), static_cast<TScreenBase*>(mRuleWindow),
                              mPodScreens[0], mPodScreens[1], mFireScreen}) {
    if (screen != nullptr) screen->update();
  }
  // 5: the list.
  if (updateScroll()) {
    refreshSelection();
    playScreenSe(kSoundStep, kFile, __LINE__);
  }
  // 6: the decision, or the last game's win once.
  switch (mDecisionState) {
    case kZooming:
    case kCancelling:
      updateZoom();
      updatePods();
      break;
    case kLanded:
      updatePods();
      updateArrival();
      break;
    default:
      ++mChoosingFrames;
      // The equality with 35 gives a short delay before the win is counted up, and mWinPending
      // keeps it from happening again. The frames are counted only while choosing.
      if (mChoosingFrames == 35 && mWinPending) {
        mWinPending = false;
        showLastWin();
      }
      if (mChoosingFrames > 100 && mSparkle != nullptr) mSparkle->fade();
      break;
  }
  // 7-8: the zoom's placement and the course title's slide.
  placeForZoom();
  const float target = mMotion->mState == TScrollMotion::kToPrevious ? -30.0f
                       : mMotion->mState == TScrollMotion::kToNext   ? 30.0f
                                                                     : 0.0f;
  // Covers 30 percent of the remaining way per frame. Towards 30 the slide goes 9, 15.3, 19.71.
  // The line below snaps it once less than 0.1 is left, since this formula alone would not arrive
  // exactly.
  mTitleSlide += 0.3f * (target - mTitleSlide);
  if (std::fabs(target - mTitleSlide) < 0.1f) mTitleSlide = target;
  if (mCourseTitle != nullptr) mCourseTitle->moveTo(0.0f, mTitleSlide - 3.0f);
  // 9: the rule window's pages.
  updateRuleWindow();
  // 10: the clips.
  if (mClipReference != nullptr && mMainScreen->mPortraitClip != nullptr) {
    // The corners are read after placeForZoom, so the clip follows the zoomed layout. The scissor
    // callback uses them when the main screen is drawn.
    const Q2DPoint3 a = mClipReference->getGlobalCorner(0);
    const Q2DPoint3 b = mClipReference->getGlobalCorner(3);
    TCallbackScissor* clip = mMainScreen->mPortraitClip;
    clip->mX0 = a.x;
    clip->mY0 = a.y;
    clip->mX1 = b.x;
    clip->mY1 = b.y;
  }
  if (mListFrame != nullptr) {
    const Q2DPoint3 a = mListFrame->getGlobalCorner(0);
    const Q2DPoint3 b = mListFrame->getGlobalCorner(3);
    mListClip[0] = a.x;
    mListClip[1] = a.y;
    mListClip[2] = b.x;
    mListClip[3] = b.y;
  }
  // 11: gauges, counters and alphas.
  for (int side = 0; side < 2; ++side) {
    if (mGauges[side] != nullptr) {
      mGauges[side]->update(mHandicap[side]);
      mGauges[side]->setAlpha(255);
    }
  }
  if (mFireScreen != nullptr && mFireScreen->mScreen != nullptr) mFireScreen->mScreen->setAlpha(127);
  for (Q2DPane* prompt : mPrompts) {
    if (prompt != nullptr) prompt->setAlpha(255);
  }
  // 12-13: the rows' brightness and the star.
  if (mDecisionState == kChoosing) {
    // Rows brighten in 5 frames and dim in 10, because the steps are 0.2 and 0.1.
    mBrightness = std::min(mBrightness + 0.2f, 1.0f);
    mStarFactor = 1.0f;
  } else {
    mBrightness = std::max(mBrightness - 0.1f, 0.0f);
    mStarFactor *= 0.9f;
  }
  if (mStar != nullptr) mStar->setAlpha(alphaOf(mStarFactor));
  updateRows();
  return false;
}

void TVsSelect::updateRows() {
  for (int i = 0; i < mRowCount && i < kRows; ++i) {
    for (Q2DPane* pane : {mRowPictures[i], mRowFrames[i]}) {
      if (pane == nullptr) continue;
      pane->setScale(1.0f, 1.0f);
      pane->setBasePosition(4);
    }
    Q2DPane* pane = mRows[i]->mPane;
    if (i == mCursorRow) {
      // The sum is held in an int so that it cannot wrap around a byte. From 0 the alpha goes 50,
      // 100, 150 and then, as 200 exceeds 199, straight to 255.
      int alpha = pane->getAlpha() + 50;
      if (alpha > 199) alpha = 255;
      pane->setAlpha(static_cast<std::uint8_t>(alpha));
    } else {
      // The other rows follow the shared brightness, so after a decision they fade away and the
      // chosen one stays.
      pane->setAlpha(alphaOf(mBrightness));
    }
  }
}

void TVsSelect::placeForZoom() {
  const float scale = TVsSelectTuning::sZoomScale;
  for (TScreenBase* screen : {mBgScreen, static_cast<TScreenBase*>(mMainScreen),
                              static_cast<TScreenBase*>(mListScreen), mFireScreen}) {
    placeScreen(screen, mZoomShift, scale);
  }
  if (mSpot != nullptr && scale > 0.0f) {
    // The spot lies on a screen that is being scaled, and the inverse factor cancels this. The
    // check above keeps the divisions from meeting a zero scale.
    mSpot->setScale(1.0f / scale, 1.0f / scale);
    // At rest this gives (324, 243). At full zoom, with shift 290 and scale 2.2, x is 324 - 145 =
    // 179 and y is about 221.
    mSpot->moveTo(324.0f - 1.1f * mZoomShift / scale, 243.0f - 40.0f * (1.0f - 1.0f / scale));
  }
}

void TVsSelect::updateRuleWindow() {
  if (mFlipping) {
    mFlipPhase += 0.25f;
    // The sign depends on the page, so when the page changes in the middle of the flip the text
    // that left on one side comes back from the other.
    const float sign = mRulePage == 0 ? -1.0f : 1.0f;
    mRuleSlide = sign * 600.0f * sinByTable(mFlipPhase);
    // The page changes just past the widest point of the slide, where the group is about 590 units
    // away from its place. With steps of 0.25 this is the seventh frame, and the flip ends on the
    // thirteenth.
    if (mFlipPhase > kPi / 2.0f && mSwapPending) {
      mRulePage = 1 - mRulePage;
      mSwapPending = false;
      fillRulePage();
    }
    if (mFlipPhase > kPi) {
      mFlipping = false;
      mFlipPhase = 0.0f;
      mSwapPending = true;
      mRuleSlide = 0.0f;
    }
    for (Q2DPane* arrow : mRuleArrows) {
      if (arrow != nullptr) arrow->hide();
    }
  } else {
    // The sine is mapped to a factor from 0.3 to 1, so the arrows pulse between alpha 76 and 255
    // and never vanish.
    const std::uint8_t alpha = alphaOf(0.7f * (sinByTable(mArrowPhase) + 1.0f) / 2.0f + 0.3f);
    // Scaled by the frame time so that the pulse does not depend on the frame rate: a frame time
    // of 1/30 advances the phase by 0.1.
    mArrowPhase += 0.1f * 30.0f * frameTime();
    if (mArrowPhase >= kTwoPi) mArrowPhase -= kTwoPi;
    if (mRuleArrows[0] != nullptr) mRuleArrows[0]->setVisible(mRulePage == 1);
    if (mRuleArrows[1] != nullptr) mRuleArrows[1]->setVisible(mRulePage == 0);
    for (Q2DPane* arrow : mRuleArrows) {
      if (arrow != nullptr) arrow->setAlpha(alpha);
    }
  }
  if (mRuleGroup != nullptr) mRuleGroup->moveTo(mRuleGroupX + mRuleSlide, mRuleGroupY);
}

void TVsSelect::fillRulePage() {
  for (int l = 0; l < kRuleLines; ++l) {
    const std::uint64_t id = Q2DTag(findRuleEntry(6 * (1 - mRulePage) + l).mMessage);
    if (mRuleTexts[l] != nullptr) mRuleTexts[l]->setUserInfo(id);
    if (mRuleShadows[l] != nullptr) mRuleShadows[l]->setUserInfo(id);
  }
}

// Writes the results into the record once the fade is over. State 3 means a stage was chosen and 2
// that the player left. The handicaps and the stage are stored in both cases.
void TVsSelect::finishFadeOut() {
  if (mRecord == nullptr) return;
  mRecord->mHandicap[0] = mHandicap[0];
  mRecord->mHandicap[1] = mHandicap[1];
  mRecord->mStage = cursorEntry();
  mRecord->mState = mChosen ? 3 : 2;
}

// --- the decision ---

void TVsSelect::startDecision() {
  // Has to come first, because it sets the state back to kChoosing and clears mDecided, both of
  // which are set below.
  resetDecision();
  mDecisionState = kZooming;
  TVsSelectTuning::sCancelAllowed = true;
  if (mSparkle != nullptr) mSparkle->fade();
  mDecided = true;
  launchPods();
}

// Puts zoom, shift, pods and decision back to their values before a choice. The zoom scale is
// static, so it has to be reset explicitly.
void TVsSelect::resetDecision() {
  TVsSelectTuning::sZoomScale = 1.0f;
  mZoomShift = 0.0f;
  mDecisionState = kChoosing;
  mZoomFrame = 0;
  for (TPod* pod : mPods) {
    if (pod != nullptr) pod->reset();
  }
  mDecided = false;
}

void TVsSelect::launchPods() {
  const bool coin = randomFraction() > 0.5f;
  // One coin toss decides which side goes where. The factor b mirrors the targets of both pods
  // together, so they take opposite sides of the picture.
  const float b = coin ? 1.0f : -1.0f;
  const float cx = (kPictLeft + kPictRight) / 2.0f, cy = (kPictTop + kPictBottom) / 2.0f;
  for (int side = 0; side < 2; ++side) {
    TPod* pod = mPods[side];
    if (pod == nullptr) continue;
    pod->reset();
    playScreenSe(kSoundPod, kFile, __LINE__);
    const float s1 = sinByTable(kTwoPi * randomFraction());
    const float s2 = sinByTable(kTwoPi * randomFraction());
    const float sign = side == 0 ? 1.0f : -1.0f;
    // The offset from the picture's centre at x = 292.5 lies between -5 and 45. With b = 1, pod 0
    // aims at 287.5 to 337.5 and pod 1 at 247.5 to 297.5, so the two may overlap slightly.
    pod->mTargetX = cx + sign * (25.0f * s1 + 20.0f) * b;
    pod->mTargetY = cy + sign * (10.0f * s2 + 10.0f) * b;
    const float e0 = randomFraction();
    const float d = randomFraction();
    const float e = randomFraction();
    // The value is always opposite for the two pods: if one starts beyond the right or bottom
    // edge, the other starts beyond the left or top.
    const bool far = side == 0 ? coin : b < 0.0f;
    // A second random choice picks the edge: top or bottom with a free x, or left or right with a
    // free y. Either way the pod starts up to 50 units outside the 640 by 480 area.
    if (e0 >= 0.5f) {
      pod->mX = 640.0f * e;
      pod->mY = far ? 480.0f + 50.0f * d : -50.0f * d;
    } else {
      pod->mX = far ? 640.0f + 50.0f * d : -50.0f * d;
      pod->mY = 480.0f * e;
    }
    pod->mSide = sign * b;
  }
  mZoomFrame = 0;
}

// Moves the zoom frame forward or back and derives shift and scale from it. Because both come from
// the frame number alone, a cancel retraces the same path from wherever it began.
void TVsSelect::updateZoom() {
  if (mDecisionState == kZooming) {
    mZoomFrame = std::min(mZoomFrame + 1, kZoomFrames);
  } else if (mDecisionState == kCancelling) {
    mZoomFrame = std::max(mZoomFrame - 1, 0);
    if (mZoomFrame == 0) {
      bool away = true;
      for (const TPod* pod : mPods) {
        // 400 is the distance from the centre of the screen to its corners, so a pod this far away
        // has left the picture. The menu accepts choices again only when the zoom is back and both
        // pods are gone.
        if (pod != nullptr && distance2D(pod->mX, pod->mY, 320.0f, 240.0f) < 400.0f) away = false;
      }
      if (away) mDecisionState = kChoosing;
    }
  }
  const float f = sinByTable(static_cast<float>(mZoomFrame) * (kPi / 2.0f) / static_cast<float>(kZoomFrames));
  // The first quarter of the sine's rise is a pause in which nothing moves. After that the rest is
  // stretched to 0 to 1, so f = 0.625 gives 0.5.
  const float e = f < 0.25f ? 0.0f : f < 1.0f ? (f - 0.25f) * 4.0f / 3.0f : 1.0f;
  // Landing happens once, at full zoom and on the way in. From then on a cancel is no longer
  // possible.
  if (e >= 1.0f && mDecided && mDecisionState == kZooming) {
    mDecisionState = kLanded;
    showChosenPicture();
    TVsSelectTuning::sCancelAllowed = false;
  }
  mZoomShift = 290.0f * e;
  // Halfway, with e = 0.5, the shift is 145 and the scale 1.6. At the end they are 290 and 2.2.
  TVsSelectTuning::sZoomScale = 1.0f + (2.2f - 1.0f) * e;
}

void TVsSelect::updatePods() {
  for (TPod* pod : mPods) {
    // After landing the pods are still told to approach, since only a cancel turns them round.
    if (pod != nullptr) pod->update(mDecisionState == kCancelling ? TPod::kRetreat : TPod::kApproach);
  }
}

void TVsSelect::updateArrival() {
  mHazePhase += 0.3f;
  if (mHazePhase >= kTwoPi) mHazePhase -= kTwoPi;
  if (mHaze != nullptr) {
    // Sine and cosine of one phase make the distortion move in a small circle, so its strength
    // stays constant.
    mHaze->mIndScaleS = 0.05f * sinByTable(mHazePhase);
    mHaze->mIndScaleT = 0.05f * cosByTable(mHazePhase);
  }
  if (!mDecided) return;
  // Both lights must stand at exactly 2.0, so this relies on the level stopping at that value.
  const bool full = mPods[0] != nullptr && mPods[1] != nullptr && mPods[0]->mLightLevel == 2.0f &&
                    mPods[1]->mLightLevel == 2.0f;
  // The count starts again as soon as one light is below full, so only frames in a row count. The
  // scene ends on the sixteenth.
  mEndCounter = full ? mEndCounter + 1 : 0;
  if (mEndCounter > 15 && mRecord->mState == 0) {
    // Leaving the landed state also stops the composing of the picture and the drawing of the
    // pods. The record's state of 1 keeps readInput from taking this for a normal choosing state.
    mDecisionState = kChoosing;
    mRecord->mState = 1;
    for (int i = 0; i < mRowCount; ++i) {
      if (i != mCursorRow) mRows[i]->mPane->hide();
    }
    if (mOwner != nullptr) mOwner->endScene(nullptr);
  }
}

// Hands the chosen stage's image to the haze and the zoom picture, then makes the cursor row show
// the capture texture. From then on that row displays whatever composeChosenPicture last captured.
void TVsSelect::showChosenPicture() {
  const int entry = cursorEntry();
  if (mHaze == nullptr || mStageCount <= 0 || entry < 0 || entry >= mStageCount) return;
  const int picture = pictureOfEntry(entry);
  const void* image = mPictures[picture >= 0 && picture < mStageCount ? picture : entry];
  if (image == nullptr) return;
  if (mHaze->mTexture != nullptr) mHaze->mTexture->storeImage(image, 0);
  if (mZoomPicture != nullptr) mZoomPicture->replaceTexture(image, 0);
  Q2DPane* pane = mRowPictures[mCursorRow % kRows];
  if (pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId && mHaze->mCaptureTexture != nullptr &&
      mHaze->mCaptureTexture->getHeader() != nullptr) {
    static_cast<Q2DPicture*>(pane)->replaceTexture(mHaze->mCaptureTexture->getHeader(), 0);
  }
}

// --- the portraits ---

void TVsSelect::updateFaces() {
  // The counts are unsigned, so they are converted before subtracting. Otherwise a side that is
  // behind would get a huge difference.
  const int d = static_cast<int>(mShownWins[0]) - static_cast<int>(mShownWins[1]);
  // Five steps from far behind to far ahead, seen from side 0. With 3 wins against 5 the
  // difference is -2 and the state 1; side 1 gets the mirrored expression 4 - 1 = 3.
  const int state = d <= -3 ? 0 : d <= -1 ? 1 : d == 0 ? 2 : d <= 2 ? 3 : 4;
  if (mFaceState < 0 || mFlipAngle > 180.0f) {
    mFaceState = state;
    setFace(0, state);
    setFace(1, 4 - state);
  } else if (state != mFaceState) {
    // A changed state only starts the turn here. updatePortraits calls this method again when the
    // portraits are past the half turn, and then the images change.
    mFlipAngle = 1.0f;
  }
}

void TVsSelect::updatePortraits() {
  for (int side = 0; side < 2; ++side) {
    for (Q2DPane* pane : mPortraitPanes[side]) {
      if (pane == nullptr) continue;
      // Turns about the middle of the pane, so the portrait flips in place.
      pane->rotateAbout(pane->getWidth() * 0.5f, pane->getHeight() * 0.5f, 'y', mFlipAngle);
      if (mFaceState >= 0) pane->setScale(1.0f, 1.0f);
    }
  }
  if (mFlipAngle >= 1.0f) {
    // The angle runs 1, 61, 121, 181, 241, 301 and ends at 361, where it is set to 0. The image
    // changes at 181, so the new face is shown in the second half of the turn. An angle of 0 means
    // no turn is running.
    mFlipAngle += 60.0f;
    if (mFlipAngle >= 180.0f) updateFaces();
    if (mFlipAngle >= 360.0f) mFlipAngle = 0.0f;
  }
}

void TVsSelect::setFace(int side, int expression) {
  if (side < 0 || side > 1 || expression < 0 || expression >= kExpressions ||
      mPortraits[side][expression] == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  for (Q2DPane* pane : mPortraitPanes[side]) {
    if (pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId) {
      static_cast<Q2DPicture*>(pane)->replaceTexture(mPortraits[side][expression], 0);
    }
  }
}

// --- drawing ---

void TVsSelect::composeChosenPicture(Graphics& graphics) {
  // Draws the chosen picture with the pods' shimmer into a corner of the frame buffer and copies
  // it into the capture texture. The write masks changed at each step are what keeps colour and
  // alpha apart, so the steps cannot be reordered.
  if (mHaze == nullptr || mZoomPicture == nullptr) return;
  namespace vx = vesper::vx;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  // 1: the picture in the scratch corner.
  ortho.setPort();
  vx::set_color_update(true);
  vx::set_alpha_update(true);
  mZoomPicture->drawAt(0.0f, 0.0f, TVsSelectIndPane::kWidth, TVsSelectIndPane::kHeight, false, false, false);
  // 2: its alpha cleared.
  vx::set_color_update(false);
  // With colour writes off and the stored alpha forced to a constant, the box changes the alpha
  // alone and leaves the picture's colours in place.
  vx::set_dst_alpha(true, 0);
  ortho.setPort();
  ortho.setColor(0xFFFFFFFFu);
  Q2DBox area;
  area.x1 = 386.0f;
  area.y1 = 290.0f;
  ortho.fillBox(area);
  // 3: the pods' lights write full alpha.
  vx::set_dst_alpha(true, 255);
  const void* lightImage = Q2DFindResource("navi_l.bti");
  Q2DPicture light(lightImage);
  for (const TPod* pod : mPods) {
    if (pod == nullptr || !(pod->mLightLevel > 0.0f)) continue;
    const float c = 25.0f * pod->mLightLevel;
    // Turns the pod's screen position into one inside the scratch picture, then moves back by half
    // the light's size to centre it. For x = 292.5 the fraction is (292.5 - 115 - 15) / 355, about
    // 0.46 of the width. The side c is 50 at level 2.
    const float x = ((pod->mX - kPictLeft) - 15.0f) / (kPictRight - kPictLeft) * TVsSelectIndPane::kWidth - c / 2.0f;
    const float y = ((pod->mY - kPictTop) - 15.0f) / (kPictBottom - kPictTop) * TVsSelectIndPane::kHeight - c / 2.0f;
    if (lightImage != nullptr) light.drawAt(x, y, c, c, false, false, false);
  }
  // 4: the shimmer shows only where the lights wrote alpha.
  vx::set_dst_alpha(false, 0);
  vx::set_alpha_update(false);
  vx::set_color_update(true);
  mHaze->draw();
  // 5: the picture's alpha back, and the corner into the capture.
  vx::set_alpha_update(true);
  vx::set_color_update(false);
  // The widescreen adjustment is off for the redraw and the capture and must be resumed
  // afterwards, so nothing between these two calls may return early.
  qstl::widescreen::suspend();
  ortho.setPort();
  mZoomPicture->drawAt(0.0f, 0.0f, TVsSelectIndPane::kWidth, TVsSelectIndPane::kHeight, false, false, false);
  if (mHaze->mCaptureTexture != nullptr) mHaze->mCaptureTexture->capture(0, 0, 5, false, false);
  vx::set_color_update(true);
  qstl::widescreen::resume();
  // The local ortho graph has set its own port, so the perspective port is set again for whoever
  // draws next.
  graphics.mPerspGraph.setPort();
}

void TVsSelect::drawRuleIcons() {
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  for (int l = 0; l < kRuleLines; ++l) {
    // The same key formula as in fillRulePage, so icon and text of a line always belong together.
    Q2DPane* icon = mRuleIcons[6 * (1 - mRulePage) + l];
    Q2DPane* spot = mRuleIconSpots[l];
    if (icon == nullptr || spot == nullptr || icon->getTypeId() != Q2DPicture::kTypeId) continue;
    const Q2DPoint3 a = spot->getGlobalCorner(0);
    const Q2DPoint3 b = spot->getGlobalCorner(3);
    const float w = icon->getWidth(), h = icon->getHeight();
    // Centres the icon on the spot at its own size. With corners at 100 and 140 and a width of 30,
    // x is (240 - 30) / 2 = 105.
    static_cast<Q2DPicture*>(icon)->drawAt((a.x + b.x - w) * 0.5f, (a.y + b.y - h) * 0.5f, w, h, false, false, false);
  }
}

void TVsSelect::onDraw(Graphics& graphics) {
  q3dSys.initDrawState();
  // Comes before the background because it draws into the visible frame buffer, and what it leaves
  // in the corner is then painted over.
  if (mDecisionState > kChoosing) composeChosenPicture(graphics);
  Q2DPerspGraph& persp = graphics.mPerspGraph;
  persp.setPort();
  if (mBgScreen != nullptr) mBgScreen->draw(graphics, persp);
  if (mListScreen != nullptr) {
    const int left = std::max(static_cast<int>(mListClip[0]), 0);
    const int top = std::max(static_cast<int>(mListClip[1]), 0);
    // The size is measured from the clamped corner, so a clip from -20 to 300 becomes 0 with width
    // 300, and the right edge stays where it was.
    qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                     static_cast<std::uint32_t>(std::max(static_cast<int>(mListClip[2]) - left, 0)),
                                     static_cast<std::uint32_t>(std::max(static_cast<int>(mListClip[3]) - top, 0)));
    mListScreen->draw(graphics, persp);
    // Opens the scissor to the full area again, otherwise the main screen and all that follows
    // would be cut to the list's frame.
    qstl::widescreen::adjust_scissor(0, 0, 640, 480);
  }
  if (mMainScreen != nullptr) mMainScreen->draw(graphics, persp);
  if (mDecisionState > kChoosing) {
    for (TScreenBase* pod : mPodScreens) {
      if (pod != nullptr) pod->draw(graphics, persp);
    }
  }
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  for (THandicapGauge* gauge : mGauges) {
    if (gauge != nullptr) gauge->draw();
  }
  if (mDecisionState == kLanded) {
    for (TPod* pod : mPods) {
      if (pod != nullptr) pod->drawLanding();
    }
  }
  persp.setPort();
  if (mRuleWindow != nullptr) mRuleWindow->draw(graphics, persp);
  if (mFireScreen != nullptr) mFireScreen->draw(graphics, persp);
  auto* scene = dynamic_cast<TVsSelectScene*>(mOwner);
  if (scene != nullptr && scene->mEndWindow != nullptr && scene->mEndWindow->mIsShown) {
    // The dimming rises by 20 per draw to 200 and falls back as soon as the window starts to
    // close, so it takes ten draws either way. It is drawn before the rule icons and the final
    // fade.
    mDarkAlpha = scene->mEndWindow->mIsOpen ? std::min(mDarkAlpha + 20, 200) : std::max(mDarkAlpha - 20, 0);
    fillScreen(persp, static_cast<std::uint8_t>(mDarkAlpha));
  }
  if (!isRuleWindowClosed()) drawRuleIcons();
  // The fade is an overlay of opposite strength: mFadeAlpha 0 covers the screen fully and 255 not
  // at all. It is last so that it lies over everything drawn here.
  fillScreen(persp, static_cast<std::uint8_t>(255 - mFadeAlpha));
}

// --- the screens ---

void TVsSelectScreen::create(const char* fileName, std::uint32_t flags) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  // A failed allocation or a layout that does not load leaves mScreen unset, which is the sign the
  // callers test for.
  if (screen == nullptr || !screen->set(fileName, flags, mArchive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(screen);
    return;
  }
  mScreen = screen;
  mPortraitClip = new (4) TCallbackScissor();
  // A null result means the screen did not take the callback, so it is deleted here. The pointer
  // is cleared as well, because updateMain writes the clip through it.
  if (mPortraitClip != nullptr && screen->addCallBack(Q2DTag("Pbbr1"), mPortraitClip) == nullptr) {
    QKRDelete(mPortraitClip);
    mPortraitClip = nullptr;
  }
  Q2DPane* title = needPane(screen, Q2DTag("Tbmenu11"), kFile, __LINE__);
  Q2DPane* course = needPane(screen, Q2DTag("Ncourse"), kFile, __LINE__);
  if (title != nullptr) {
    auto* whole = new (4) TCallbackScissor();
    if (whole != nullptr) {
      // The title gets a scissor of the full 640 by 480, so the narrow clip set for the portraits
      // does not cut it off.
      whole->mX1 = 640.0f;
      whole->mY1 = 480.0f;
      if (screen->addCallBack(Q2DTag("Tbmenu11"), whole) == nullptr) QKRDelete(whole);
    }
    if (course != nullptr && title->getParentPane() != nullptr) {
      // The title is taken out of its old parent before it is added to the course pane, so it
      // never hangs in two places of the pane tree.
      title->getParentPane()->removeChild(title);
      course->appendChild(title);
    }
  }
  cw::Screen::attachMessageCallbacks(screen);
  mAnims = newHeapArray<TTestAnimScreen*>(mMaxAnims);
  cw::Screen::setInheritAlphaAll(mScreen);
}

void TVsSelectListScreen::update() {
  // Updates the layout alone. This screen is created for zero animations and none are added to it.
  if (mScreen != nullptr) mScreen->update();
}

// --- the scene ---

void TVsSelectScene::doCreateObj(QKRArchive* archive) {
  // Both objects are tied to this scene. TVsSelect finds the end window through its owner, so it
  // needs no pointer of its own and checks that the window exists before using it.
  mSelect = new (4) TVsSelect();
  if (mSelect != nullptr) addObject(mSelect, archive);
  mEndWindow = new (4) TConfirmEndWindow("endWindow");
  if (mEndWindow != nullptr) addObject(mEndWindow, archive);
}

bool TVsSelectScene::doStart(const ::Screen::StartSceneArg* arg) {
  // Only the select object is started here. The end window waits until readInput starts it on a B
  // press.
  if (mSelect != nullptr) mSelect->start(arg);
  return true;
}

}  // namespace Delvane
