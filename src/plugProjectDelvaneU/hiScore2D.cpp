// The high-score screen: set-up from its two layouts, the scrolling list
// of courses, the results of the course under the cursor as numbers or
// times, the end bumps and the panel fade.
#include "Delvane/hiScore2D.h"

#include <algorithm>
#include <cstdio>

#include "Game/PlayCommonData.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Delvane/dvCounter.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenTags.h"
#include "musl_math.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace Delvane {
namespace {
// Shows a scrolling list of courses and the best results of the course in the cursor row. onCreate
// builds the two screens, the rows and the counters, then moves the list to its opening position.
// After that updateMain runs each frame: it turns the pad into scroll motion, and when
// updateScroll reports a step, refreshSelection looks up the new entry and rewrites the values the
// counters point at. mListEnd, set there, decides which direction updateMain refuses next.
// mPanelFade follows the motion, so the results dim during a scroll and return at rest.
constexpr float kTwoPi = 6.2831855f;

constexpr const char* kFile = "src/plugProjectDelvaneU/hiScore2D";
using vesper::input::kButtonB;
using vesper::input::kButtonDown;
using vesper::input::kButtonUp;
constexpr std::uint32_t kSoundEnd = 6145, kSoundStep = 6146, kSoundBump = 6151;
// The order matters: result splits the index into a score set (index / 3) and a place (index % 3).
// Index 4, "Pot2nd", is the second set's place 1.
constexpr const char* kGroups[THiScore::kResults] = {"Phe1st", "Phe2nd", "Phe3rd", "Pot1st", "Pot2nd", "Pot3rd"};

std::uint64_t groupTag(int group, int digit) {
  char text[12];
  std::snprintf(text, sizeof text, "%s%d", kGroups[group], digit);
  return Q2DTag(text);
}

// The row number is padded to two digits: "Nmenu" and 4 give "Nmenu04".
std::uint64_t rowTag(const char* prefix, int row) {
  char text[12];
  std::snprintf(text, sizeof text, "%s%02d", prefix, row);
  return Q2DTag(text);
}

const Game::PlayCommonData* commonData() { return sys != nullptr ? sys->getCommonSaveData() : nullptr; }

std::uint8_t commonFlags() {
  const Game::PlayCommonData* data = commonData();
  // Without save data no flag is set, so the results stay blank and the list uses plain rows.
  return data != nullptr ? data->mCompletionFlags : 0;
}

void setAlphaOf(TScaleUpCounter* counter, std::uint8_t alpha) {
  if (counter != nullptr && counter->mMotherPane != nullptr) counter->mMotherPane->setAlpha(alpha);
}

void showCounter(TScaleUpCounter* counter, bool shown, bool blank) {
  if (counter == nullptr) return;
  if (shown) {
    counter->show();
  } else {
    counter->hide();
  }
  // Blank is separate from hidden: a course with no result keeps its counter shown, but blank.
  counter->setBlank(blank);
}

}  // namespace

const char* const THiScore::kEntryMessages[kEntries] = {
    "8502_00", "8503_00", "8504_00", "8505_00", "8506_00", "8507_00", "8508_00", "8509_00",
    "8510_00", "8511_00", "8512_00", "8513_00", "8514_00", "8515_00", "8516_00", "8517_00"};
// Indexed by list entry, like the messages above, and gives the stage number the save data uses.
// Entry 1 reads stage 8 and entry 9 reads stage 14, so the two orders must not be mixed.
const std::int32_t THiScore::kScoreStages[kEntries] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 14, 10, 11, 9, 13, 12, 15};

THiScore::THiScore() : TScrollList("hiscore") {}

THiScore::~THiScore() {
  delete mMainScreen;
  delete mListScreen;
}

cw::Screen::DispMemberBase* THiScore::getDispMemberRecord() { return mRecord; }

std::uint64_t THiScore::getEntryMsgId(int index) {
  // An index outside the list gives id 0, so the table is not read out of bounds.
  return index >= 0 && index < kEntries ? Q2DTag(kEntryMessages[index]) : 0;
}

// Returns -1 when the index is out of range, the results are not open (flag 1) or there is no save
// data; refreshSelection shows any negative value as blank. Kind 4 takes the B scores, since 4 / 3
// is 1, and place 4 % 3 = 1.
std::int32_t THiScore::result(int kind, int entry) const {
  if (kind < 0 || kind >= kResults || entry < 0 || entry >= kEntries) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  if ((commonFlags() & 1) == 0) return -1;
  const Game::PlayCommonData* data = commonData();
  if (data == nullptr) return -1;
  const int stage = kScoreStages[entry];
  const Game::Lowscore& record = kind / 3 == 0 ? data->getStoryScoresA(stage) : data->getStoryScoresB(stage);
  return record.get(kind % 3);
}

int THiScore::currentEntry() const {
  const TScrollRow* cursor = row(mCursorRow);
  return cursor != nullptr ? cursor->cursorEntry() : 0;
}

void THiScore::loadPictures(QKRArchive* archive) {
  for (int e = 0; e < kEntries; ++e) {
    char path[32];
    const bool own = mRecord != nullptr && mRecord->mArchive != nullptr;
    // With an archive in the record each entry loads its own picture, entry 7 taking
    // "timg/hi_score_07.bti". Without one, every entry loads picture 00 from the scene's archive.
    std::snprintf(path, sizeof path, "timg/hi_score_%02d.bti", own ? e : 0);
    QKRArchive* from = own ? mRecord->mArchive : archive;
    mPictures[e] = from != nullptr ? from->loadByPath(path) : nullptr;
    if (mPictures[e] == nullptr) {
      // The first missing picture ends the loading, so showPicture and showRowPicture test each
      // pointer before they use it.
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
  }
}

void THiScore::showPicture(int entry) {
  // The cast below is valid only for a picture pane, so the type is checked first.
  if (mPicture == nullptr || mPicture->getTypeId() != Q2DPicture::kTypeId) return;
  if (entry < 0 || entry >= kEntries || mPictures[entry] == nullptr) return;
  static_cast<Q2DPicture*>(mPicture)->replaceTexture(mPictures[entry], 0);
}

void THiScore::onCreate(QKRArchive* archive) {
  mArchive = archive;
  cw::Screen::DispMemberBase* member = getDispMember();
  // The id is checked before the cast because getDispMember returns the base type. updateMain
  // tests for rows and motion because this method can return before they are set up.
  if (member == nullptr || !member->isId(kOwnerDL, DispMemberHiScore::kMember)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mRecord = static_cast<DispMemberHiScore*>(member);
  mPictureRows = (commonFlags() & 2) != 0;
  // loadPictures reads mRecord, so it has to come after the record is set.
  loadPictures(archive);

  mMainScreen = new (4) TScreenBase(archive, 2);
  mMainScreen->create("hi_score_main.blo", 0x20000);
  if (mMainScreen->mScreen == nullptr) return;
  mMainScreen->addAnim("hi_score_main.bck");
  mMainScreen->addAnim("hi_score_main.bpk");
  T2DScreen::Mgr_tuning* main = mMainScreen->mScreen;
  mIndicator = needPane(main, Q2DTag("ota3dl"), kFile, __LINE__);
  if (mIndicator != nullptr) {
    mArrow = cw::Screen::setCallBackTreasure3DSmall(archive, main, Q2DTag("ota3dl"));
    if (mArrow != nullptr && mArrow->mAnim != nullptr) mArrow->mAnim->setSpeed(2.0f);
    mArrowState.init(mArrow);
  }
  mPicture = needPane(main, Q2DTag("PICT_001"), kFile, __LINE__);
  mTreasure = main->findByTag(Q2DTag("Notakara"));

  mListScreen = new (4) THiScoreListScreen(archive, 0);
  mListScreen->create("hi_score_list.blo", 0x20000);
  if (mListScreen->mScreen == nullptr) return;
  T2DScreen::Mgr_tuning* list = mListScreen->mScreen;
  mListFrame = list->findByTag(Q2DTag("Nlist1"));
  // The layout's own position is kept because updateMain places the frame from it each frame;
  // adding to the current position instead would make the offset grow.
  if (mListFrame != nullptr) {
    mListFrameX = mListFrame->getTranslateX();
    mListFrameY = mListFrame->getTranslateY();
  }
  // The selection marks come as a group, or not at all.
  mSelIcon = list->findByTag(Q2DTag("Nselicon"));
  if (mSelIcon != nullptr) {
    mSelIconX = mSelIcon->getTranslateX();
    mSelIconY = mSelIcon->getTranslateY();
  }
  if (mSelIcon != nullptr) {
    // Left upper, right upper, left lower, right lower: placeSelectionMarks uses the same index
    // for the pane's corner and the side to push to, so this order must stay.
    const char* const marks[4] = {"Psel_lu", "Psel_ru", "Psel_ll", "Psel_rl"};
    for (int k = 0; k < 4; ++k) mSelMarks[k] = needPane(list, Q2DTag(marks[k]), kFile, __LINE__);
  }
  Q2DPane* panes[kRows] = {};
  // All the row panes are looked up before setupRows, so a missing one stops the set-up before any
  // row exists.
  for (int i = 0; i < kRows; ++i) {
    panes[i] = list->findByTag(rowTag("Nmenu", i));
    if (panes[i] == nullptr) {
      Sys::panic(kFile, __LINE__, "assertindex = %d \n", i);
      return;
    }
  }
  setupRows(panes, kRows);
  if (mRows == nullptr) return;
  mShowEntryMessage = true;
  for (int i = 0; i < kRows; ++i) {
    Q2DPane* text = needPane(list, rowTag("Tmenu", i), kFile, __LINE__);
    if (text == nullptr) return;
    mRows[i]->mSubPane = text;
    if (Q2DPane* first = panes[i]->getFirstChild()) {
      if (Q2DPane* inner = first->getFirstChild()) inner->setInheritAlpha(false, false);
    }
    // The name and its first child carry the same message id and must change together;
    // onRowShifted does the same when a row takes another entry.
    text->setUserInfo(getEntryMsgId(i));
    Q2DPane* shadow = text->getFirstChild();
    if (shadow == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    shadow->setInheritAlpha(false, false);
    shadow->setUserInfo(getEntryMsgId(i));
  }
  // Needs the sub-panes set in the loop above, because it appends them again after the pictures.
  if (mPictureRows) buildPictureRows();
  mRows[0]->mPane->show();
  if (mPictureRows) {
    // Picture rows stand 1.55 pitches further apart around the cursor row.
    const float p = mMotion->mPitch;
    for (int i = 0; i < mRowCount; ++i) {
      // The cursor row stays put and the others move out from it. With rows 40 apart, the next row
      // moves a further 62 and ends 102 away.
      mRows[i]->mY = paneY(mRows[i]->mPane) + static_cast<float>(i - mCursorRow) * 1.55f * p;
      setPaneY(mRows[i]->mPane, mRows[i]->mY);
    }
    // The scroll works in pitches, so the pitch and both limits are measured again from the rows'
    // new positions.
    mMotion->mPitch = mRows[1]->mY - mRows[0]->mY;
    mTopLimit = mRows[0]->mY;
    mBottomLimit = mRows[mRowCount - 1]->mY;
  }
  // Taken after the picture rows may have changed the pitch.
  mDoublePitch = 2.0f * mMotion->mPitch;
  mMotion->mMaxSpeed = 8.0f;
  mMotion->mDecay = 0.99f;
  mMotion->mAccel = 1.2f;
  mMotion->mNearFactor = 1.1f;
  mMotion->mInitSpeed = 2.0f;
  needPane(main, Q2DTag("Tot3rds"), kFile, __LINE__)->setUserInfo(Q2DTag("8472_00"));
  mTimeHeadings[0] = needPane(main, Q2DTag("Nheten"), kFile, __LINE__);
  mTimeHeadings[1] = needPane(main, Q2DTag("Notten"), kFile, __LINE__);
  for (int k = 0; k < kResults; ++k) {
    // The counters are given the addresses of the value fields, so refreshSelection changes what
    // they show by writing there. The plain number and the seconds both start at digit 1 of the
    // group and so share a pane; refreshSelection shows one of them and hides the other.
    mNumbers[k] = attachScaleUpCounter(main, groupTag(k, 1), &mNumberValues[k], 10, archive);
    mMinutes[k] = attachScaleUpCounterPair(main, groupTag(k, 4), groupTag(k, 5), &mMinuteValues[k], 3, archive);
    mSeconds[k] = attachScaleUpCounterPair(main, groupTag(k, 1), groupTag(k, 2), &mSecondValues[k], 3, archive);
    for (TScaleUpCounter* pair : {mMinutes[k], mSeconds[k]}) {
      if (pair == nullptr) continue;
      pair->setPaddingAlpha(255);
      pair->setAnimatePadding(true);
    }
  }

  // Runs while the rows still stand at their set-up positions: it takes the name styles and the
  // cursor row's window from them.
  setupList();
  refreshSelection();
  // Two rows back: the list opens on the first course in the cursor row.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass makes one whole scroll step by hand: the rows move down a pitch, shiftRows runs,
    // and the offset and state are cleared so that the motion does not carry on.
    for (int i = 0; i < mRowCount; ++i) {
      mRows[i]->mY = paneY(mRows[i]->mPane) + mMotion->mPitch;
      setPaneY(mRows[i]->mPane, mRows[i]->mY);
    }
    shiftRows(false);
    mMotion->mOffset = 0.0f;
    mMotion->mState = TScrollMotion::kIdle;
    refreshSelection();
  }
}

namespace {
Q2DMaterial* materialOf(Q2DPane* pane) {
  // Panes that are not text boxes give null, which the callers take as having no style.
  if (pane == nullptr || pane->getTypeId() != Q2DTextBox::kTypeId) return nullptr;
  return static_cast<Q2DTextBox*>(pane)->getMaterial();
}
Q2DTevBlock* tevOf(Q2DPane* pane) {
  Q2DMaterial* material = materialOf(pane);
  return material != nullptr ? material->mTevBlock : nullptr;
}
}  // namespace

void THiScore::setupList() {
  showPicture(0);
  // The styles of the top and the bottom row's names, when both are styled
  // text boxes.
  TScrollRow* top = row(0);
  TScrollRow* bottom = row(kRows - 1);
  Q2DPane* high = top != nullptr ? top->mSubPane : nullptr;
  Q2DPane* low = bottom != nullptr ? bottom->mSubPane : nullptr;
  Q2DMaterial* highMaterial = materialOf(high);
  Q2DMaterial* lowMaterial = materialOf(low);
  Q2DTevBlock* highTev = high != nullptr ? tevOf(high->getFirstChild()) : nullptr;
  Q2DTevBlock* lowTev = low != nullptr ? tevOf(low->getFirstChild()) : nullptr;
  // All four parts are needed; with one missing, onRowMoved leaves the rows' colours alone.
  mHasStyles = highMaterial != nullptr && lowMaterial != nullptr && highTev != nullptr && lowTev != nullptr;
  if (mHasStyles) {
    mHighlighted.mColour = highMaterial->mColorBlock;
    mNormal.mColour = lowMaterial->mColorBlock;
    for (std::uint32_t k = 0; k < 2; ++k) {
      const Q2DRegisterColor* h = highTev->getRegisterColor(k);
      const Q2DRegisterColor* n = lowTev->getRegisterColor(k);
      if (h != nullptr) mHighlighted.mRegisters[k] = *h;
      if (n != nullptr) mNormal.mRegisters[k] = *n;
    }
  }
  if (TScrollRow* cursor = row(mCursorRow)) {
    // onRowMoved takes a row for the resting cursor row when it is less than 10 units from this
    // height.
    mWindowMin = cursor->mY - 10.0f;
    mWindowMax = cursor->mY + 10.0f;
  }
}

void THiScore::onRowShifted(int index) {
  TScrollRow* r = row(index);
  if (r == nullptr || r->mSubPane == nullptr) return;
  // A row is reused as the list scrolls, so its name has to follow the entry it now stands for.
  const std::uint64_t id = getEntryMsgId(r->getFirstIndex());
  r->mSubPane->setUserInfo(id);
  Q2DPane* shadow = r->mSubPane->getFirstChild();
  if (shadow == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  shadow->setUserInfo(id);
  if (mPictureRows) showRowPicture(r, r->getFirstIndex());
}

void THiScore::showRowPicture(TScrollRow* r, int entry) {
  // The picture is the row pane's first child only once buildPictureRows has rearranged the row.
  Q2DPane* picture = r != nullptr ? r->mPane->getFirstChild() : nullptr;
  if (picture == nullptr || picture->getTypeId() != Q2DPicture::kTypeId) return;
  if (entry < 0 || entry >= kEntries || mPictures[entry] == nullptr) return;
  static_cast<Q2DPicture*>(picture)->replaceTexture(mPictures[entry], 0);
}

// Each row's picture (the first child of its first child) moves up to the
// row pane in place of that first child, the name after it; it shows its
// entry's picture with "PICT_001"'s colours.
void THiScore::buildPictureRows() {
  Q2DMaterial* look = mPicture != nullptr && mPicture->getTypeId() == Q2DPicture::kTypeId
                          ? static_cast<Q2DPicture*>(mPicture)->getMaterial()
                          : nullptr;
  for (int i = 0; i < mRowCount; ++i) {
    TScrollRow* r = mRows[i];
    Q2DPane* first = r->mPane->getFirstChild();
    Q2DPane* picture = first != nullptr ? first->getFirstChild() : nullptr;
    if (picture == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    // The picture is taken out of the first child before that child is removed. Appending the name
    // again then puts it after the picture, which leaves the picture as the first child that
    // showRowPicture and updateMain look for.
    r->mPane->appendChild(picture);
    r->mPane->removeChild(first);
    if (r->mSubPane != nullptr) r->mPane->appendChild(r->mSubPane);
    showRowPicture(r, i);
    if (look != nullptr && picture->getTypeId() == Q2DPicture::kTypeId) {
      // Only the colour block is copied, so the row keeps the texture it was just given.
      if (Q2DMaterial* own = static_cast<Q2DPicture*>(picture)->getMaterial()) own->mColorBlock = look->mColorBlock;
    }
  }
}

void THiScore::onRowMoved(int index) {
  TScrollRow* r = row(index);
  if (!mHasStyles || r == nullptr || mMotion == nullptr) return;
  Q2DMaterial* text = materialOf(r->mSubPane);
  Q2DTevBlock* shadow = r->mSubPane != nullptr ? tevOf(r->mSubPane->getFirstChild()) : nullptr;
  if (text == nullptr || shadow == nullptr) return;
  // The row's position on screen is its resting height plus the scroll offset the rows share.
  const float y = r->mY + mMotion->mOffset;
  // Normal colours apply to every row while the list moves, and at rest to the rows outside the
  // window.
  if (mMotion->mState != TScrollMotion::kIdle || !(y > mWindowMin && y < mWindowMax)) {
    for (std::uint32_t k = 0; k < 2; ++k) shadow->setRegisterColor(k, mNormal.mRegisters[k]);
    text->mColorBlock = mNormal.mColour;
    return;
  }
  // The resting cursor row: highlighted, fading toward the normal colours
  // for a moment once a turn of the pulse.
  mPulsePhase += 0.1f;
  if (mPulsePhase >= kTwoPi) mPulsePhase -= kTwoPi;
  // The cosine is cut at 0, so for half of each turn the row stays fully highlighted. At phase 0,
  // where refreshSelection puts it, h is 1 and the shadow starts from its normal colours. A turn
  // takes about 63 calls.
  const float h = std::max(0.0f, musl_cosf(mPulsePhase));
  auto mix = [&](std::int16_t a, std::int16_t b) {
    // h is the normal colour's share: 200 highlighted and 100 normal at h = 0.5 give 150.
    const float v = static_cast<float>(a) * (1.0f - h) + static_cast<float>(b) * h;
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  };
  for (std::uint32_t k = 0; k < 2; ++k) {
    const Q2DRegisterColor& a = mHighlighted.mRegisters[k];
    const Q2DRegisterColor& b = mNormal.mRegisters[k];
    shadow->setRegisterColor(k, Q2DRegisterColor{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)});
  }
  text->mColorBlock = mHighlighted.mColour;
}

void THiScore::refreshSelection() {
  mPulsePhase = 0.0f;
  const int e = currentEntry();
  const bool open = (commonFlags() & 1) != 0;
  if (mPicture != nullptr) mPicture->setVisible(!mPictureRows && open);
  if (mTreasure != nullptr) mTreasure->setVisible(mPictureRows);
  // The last entry's results are times and the others' are plain numbers, so one set of counters
  // is shown and the other hidden.
  if (e == kEntries - 1) {
    if (mTimeHeadings[0] != nullptr) mTimeHeadings[0]->show();
    if (mPictureRows && mTimeHeadings[1] != nullptr) mTimeHeadings[1]->show();
    for (int k = 0; k < kResults; ++k) {
      // Any negative time is blank: only -1 marks an empty place, but a
      // card may hold others.
      const std::int32_t v = result(k, e);
      const bool blank = v < 0;
      // Blank results become 0 before the conversion, since a negative value would turn into a
      // huge unsigned one. A result of 125 splits into 2 minutes and 5 seconds.
      const std::uint32_t seconds = blank ? 0u : static_cast<std::uint32_t>(v);
      mMinuteValues[k] = seconds / 60;
      mSecondValues[k] = seconds % 60;
      showCounter(mMinutes[k], true, blank);
      showCounter(mSeconds[k], true, blank);
      showCounter(mNumbers[k], false, false);
    }
  } else {
    for (Q2DPane* heading : mTimeHeadings) {
      if (heading != nullptr) heading->hide();
    }
    for (int k = 0; k < kResults; ++k) {
      const std::int32_t v = result(k, e);
      const bool blank = v < 0;
      mNumberValues[k] = blank ? 0u : static_cast<std::uint32_t>(v);
      showCounter(mMinutes[k], false, false);
      showCounter(mSeconds[k], false, false);
      showCounter(mNumbers[k], true, blank);
    }
  }
  showPicture(e);
  // 1 is the top of the list, 2 the bottom and 0 anywhere between; updateMain refuses to scroll up
  // at 1 and down at 2.
  mListEnd = e == kEntries - 1 ? 2 : e == 0 ? 1 : 0;
  // Reaching an end starts the timer as well, so a direction still held on arrival makes no bump
  // sound until it has run out.
  mBumpTimer = mListEnd != 0 ? 1 : 0;
  if (mListEnd == 1) {
    mArrowState.playFirstHalf();
  } else if (mListEnd == 2) {
    mArrowState.playSecondHalf();
  } else {
    mArrowState.playWhole();
  }
  // Rows whose course wrapped round the cursor are hidden.
  const TScrollRow* cursor = row(mCursorRow);
  for (int i = 0; i < mRowCount; ++i) {
    TScrollRow* r = mRows[i];
    const int entry = r->getFirstIndex();
    // The list goes round, so with entry 0 at the cursor the row above it holds the last entry. A
    // later entry above the cursor, or an earlier one below it, is hidden.
    const bool wrapped = cursor != nullptr && ((entry > e && r->mY < cursor->mY) || (entry < e && r->mY > cursor->mY));
    r->mPane->setVisible(!wrapped);
    if (r->mSubPane != nullptr) r->mSubPane->setVisible(!wrapped);
  }
}

void THiScore::finishFadeIn() {
  TScrollList::finishFadeIn();
  // Input stays off until the fade-in is over.
  mInputEnabled = true;
}

void THiScore::setPanelAlpha() {
  // The counters and headings vanish at once below 0.2. At 0.3 they have alpha 76.
  const std::uint8_t alpha = mPanelFade < 0.2f ? 0 : static_cast<std::uint8_t>(255.0f * mPanelFade);
  for (Q2DPane* heading : mTimeHeadings) {
    if (heading != nullptr) heading->setAlpha(alpha);
  }
  for (int k = 0; k < kResults; ++k) {
    setAlphaOf(mNumbers[k], alpha);
    setAlphaOf(mMinutes[k], alpha);
    setAlphaOf(mSeconds[k], alpha);
  }
  if (mPicture != nullptr) {
    // The picture returns faster than the numbers: above 0.2 its share is doubled, so it is fully
    // opaque from 0.5 on.
    const float share = mPanelFade > 0.2f ? std::min(1.0f, 2.0f * mPanelFade) : mPanelFade;
    mPicture->setAlpha(static_cast<std::uint8_t>(255.0f * share));
  }
}

bool THiScore::updateMain() {
  if (mMotion == nullptr || mRows == nullptr) return false;
  bool bumpStarted = false;
  if (mInputEnabled) {
    Controller* pad = getGamePad();
    const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
    const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
    const float stick = pad != nullptr ? pad->mMainStick.mY : 0.0f;
    if ((pressed & kButtonB) != 0) {
      // Input goes off on the same frame, so a second press cannot end the scene again.
      mInputEnabled = false;
      if (mOwner != nullptr) mOwner->endScene(nullptr);
      refreshSelection();
      playScreenSe(kSoundEnd, kFile, __LINE__);
    } else {
      // When both directions are held, up wins.
      const bool up = (held & kButtonUp) != 0 || stick > 0.5f;
      const bool down = (held & kButtonDown) != 0 || stick < -0.5f;
      bool blocked = false;
      if (up) {
        if (mListEnd == 1) {
          blocked = true;
        } else {
          mMotion->startTowardPrevious();
        }
      } else if (down) {
        if (mListEnd == 2) {
          blocked = true;
        } else {
          mMotion->startTowardNext();
        }
      }
      // A push against an end counts only at rest with the timer back at 0, so a held button
      // repeats the bump at intervals and not every frame.
      if (blocked && mMotion->mState == TScrollMotion::kIdle && mBumpTimer == 0) {
        mBumpTimer = 1;
        bumpStarted = true;
        playScreenSe(kSoundBump, kFile, __LINE__);
      }
    }
  }
  // One bump a 31 frames at most: the timer runs 1 to 30, then back to 0.
  if (mBumpTimer > 0 && !bumpStarted) mBumpTimer = mBumpTimer >= kBumpFrames ? 0 : mBumpTimer + 1;
  // The screens update before any pane is placed below, so that their animations do not undo the
  // changes. The picture's move further down is relative and would add up frame after frame if the
  // animation did not set its position anew.
  if (mListScreen != nullptr) mListScreen->update();
  if (mMainScreen != nullptr) mMainScreen->update();
  if (mPictureRows) {
    if (mListFrame != nullptr) mListFrame->moveTo(mListFrameX, mListFrameY + 25.0f);
    if (mSelIcon != nullptr) mSelIcon->moveTo(mSelIconX, mSelIconY + 25.0f);
  }
  // A true result is treated as a finished step: the results are looked up again, then the
  // counters are asked to scale up.
  if (updateScroll()) {
    refreshSelection();
    playScreenSe(kSoundStep, kFile, __LINE__);
    if (!mPictureRows) mRowScales[mCursorRow % kRows].up(0.1f, 20.0f, 0.5f, 0.0f);
    for (int k = 0; k < kResults; ++k) {
      for (TScaleUpCounter* counter : {mNumbers[k], mMinutes[k], mSeconds[k]}) {
        if (counter != nullptr) counter->requestScaleUp(true);
      }
    }
  }
  if (mMotion->mState != TScrollMotion::kIdle) {
    // From 1 the fade passes 0.75 and 0.56 and is cut to 0 on the ninth moving frame. It comes
    // back by 0.04 a frame, so a full return takes about 25.
    mPanelFade *= 0.75f;
    if (mPanelFade < 0.1f) mPanelFade = 0.0f;
  } else {
    mPanelFade = std::min(1.0f, mPanelFade + 0.04f);
  }
  setPanelAlpha();
  // The picture sits 8 above where the screen's animation leaves it.
  if (mPicture != nullptr) mPicture->moveBy(0.0f, -8.0f);
  if (!mPictureRows) {
    for (int i = 0; i < mRowCount && i < kRows; ++i) {
      // calc runs each frame for each plain row, which lets the bounce started by up play out.
      const float s = mRowScales[i].calc();
      mRows[i]->mPane->setScale(s, s);
    }
  } else {
    for (int i = 0; i < mRowCount; ++i) {
      if (Q2DPane* picture = mRows[i]->mPane->getFirstChild()) picture->setScale(1.0f, 2.0f);
      // The name sits one pitch above its row pane's origin, and placeSelectionMarks raises the
      // marks by the same amount.
      if (mRows[i]->mSubPane != nullptr) mRows[i]->mSubPane->moveTo(mRows[i]->mPane->getTranslateX(), -mMotion->mPitch);
    }
  }
  // Comes last, once the rows have their scale and the names their place for this frame.
  placeSelectionMarks();
  return false;
}

// The marks frame the cursor row's first pane, pulsing a little: each is
// its corner's offset from the pane's centre, scaled by the pulse, pushed
// 20 out to its side.
void THiScore::placeSelectionMarks() {
  if (mSelIcon == nullptr) return;
  // At a quarter per frame one pulse takes about 25 frames.
  mSelPhase += 0.25f;
  if (mSelPhase >= kTwoPi) mSelPhase -= kTwoPi;
  mSelScale = 0.85f + mSelAmplitude * musl_sinf(mSelPhase);
  TScrollRow* cursor = row(mCursorRow);
  // With picture rows the marks frame the name, raised by a pitch, the
  // lower two further down by twice its height.
  Q2DPane* framed = cursor == nullptr ? nullptr : mPictureRows ? cursor->mSubPane : cursor->mPane->getFirstChild();
  if (framed == nullptr) return;
  const float h = mPictureRows && mMotion != nullptr ? -mMotion->mPitch : 0.0f;
  const float e = mPictureRows ? 2.0f * framed->getHeight() : 0.0f;
  framed->setBasePosition(4);
  const Q2DPoint3 topLeft = framed->getGlobalCorner(0);
  const Q2DPoint3 bottomRight = framed->getGlobalCorner(3);
  const float cx = (topLeft.x + bottomRight.x) * 0.5f;
  const float cy = (topLeft.y + bottomRight.y) * 0.5f;
  static constexpr float kSide[4] = {-20.0f, 20.0f, -20.0f, 20.0f};
  for (int k = 0; k < 4; ++k) {
    if (mSelMarks[k] == nullptr) continue;
    const Q2DPoint3 corner = framed->getGlobalCorner(static_cast<std::uint8_t>(k));
    // With a scale of 0.85, a corner 100 left of the centre puts its mark at -85 - 20 = -105, and
    // the right one lands at 105.
    mSelMarks[k]->moveTo(mSelScale * (corner.x - cx) + kSide[k], mSelScale * (corner.y - cy) + h + (k >= 2 ? e : 0.0f));
  }
}

// --- THiScoreListScreen ---

void THiScoreListScreen::create(const char* fileName, std::uint32_t flags) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set(fileName, flags, mArchive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(screen);
    return;
  }
  // Set only once the layout has loaded; onCreate tests it to tell whether create worked.
  mScreen = screen;
  Q2DPane* frame = needPane(screen, Q2DTag("Nlist1"), kFile, __LINE__);
  Q2DPane* map = needPane(screen, Q2DTag("Pmap_l"), kFile, __LINE__);
  if (frame != nullptr) {
    // The frame's box in layout units before any draw: its bounds moved by
    // its and its ancestors' translations.
    float x = 0.0f, y = 0.0f;
    // Translations are relative to the parent, so they are summed up to the root: a frame at 20 in
    // a parent at 100 stands at 120.
    for (const Q2DPane* p = frame; p != nullptr; p = p->getParentPane()) {
      x += p->getTranslateX();
      y += p->getTranslateY();
    }
    const Q2DBox& local = frame->getLocalBounds();
    // With that 120 and a local left edge of -50, the box starts at 0.95 * 70 = 66.5. The top and
    // right edges get 5 units more room before the scaling.
    mListBox[0] = 0.95f * (local.x0 + x);
    mListBox[1] = 0.95f * (local.y0 + y - 5.0f);
    mListBox[2] = 0.95f * (local.x1 + x + 5.0f);
    mListBox[3] = 0.95f * (local.y1 + y);
    mListClip = new TCallbackScissor();
    if (mListClip != nullptr) {
      mListClip->mX0 = mListBox[0];
      mListClip->mY0 = mListBox[1];
      mListClip->mX1 = mListBox[2];
      mListClip->mY1 = mListBox[3];
      screen->addCallBack(Q2DTag("Nlist1"), mListClip);
    }
  }
  // The same box as the callback's, this time as a pane under "Pmap_l". If it cannot be attached
  // it is deleted here, as no parent has taken it, and the pointer is cleared.
  mClipStart = new (4) TScissorPane();
  if (mClipStart != nullptr) {
    mClipStart->mX0 = mListBox[0];
    mClipStart->mY0 = mListBox[1];
    mClipStart->mX1 = mListBox[2];
    mClipStart->mY1 = mListBox[3];
    if (map == nullptr || !map->appendChild(mClipStart)) {
      QKRDelete(mClipStart);
      mClipStart = nullptr;
    }
  }
  // Appended to the list frame with a far corner of 640 by 480, which opens the clip again after
  // the frame's existing children.
  mClipEnd = new (4) TScissorPane();
  if (mClipEnd != nullptr) {
    mClipEnd->mX1 = 640.0f;
    mClipEnd->mY1 = 480.0f;
    if (frame == nullptr || !frame->appendChild(mClipEnd)) {
      QKRDelete(mClipEnd);
      mClipEnd = nullptr;
    }
  }
  cw::Screen::attachMessageCallbacks(screen);
  // "Tmenu04" is the name of row 4; the callback there sets the clip back to the full 640 by 480.
  // It is deleted here only when addCallBack returns null.
  if (auto* undo = new TCallbackScissor()) {
    undo->mX1 = 640.0f;
    undo->mY1 = 480.0f;
    if (screen->addCallBack(Q2DTag("Tmenu04"), undo) == nullptr) delete undo;
  }
  mAnims = newHeapArray<TTestAnimScreen*>(mMaxAnims);
  cw::Screen::setInheritAlphaAll(mScreen);
}

void THiScoreListScreen::update() {
  if (mScreen != nullptr) mScreen->update();
}

void THiScore::finishFadeOut() {
  // Tells the scene's owner through the shared record that the screen has finished fading out.
  if (mRecord != nullptr) mRecord->mFlag = 1;
}

void THiScore::onDraw(Graphics& graphics) {
  graphics.mPerspGraph.setPort();
  // The list is drawn first, so the main screen lies over it.
  if (mListScreen != nullptr) mListScreen->draw(graphics, graphics.mPerspGraph);
  if (mMainScreen != nullptr) mMainScreen->draw(graphics, graphics.mPerspGraph);
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DBox box;
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  graphics.mPerspGraph.setPort();
  // The box goes over everything drawn before it. Its colour has only the low byte set, 255 minus
  // mFadeAlpha: 0 when mFadeAlpha is 255 and 255 when it is 0.
  graphics.mPerspGraph.setColor(static_cast<std::uint32_t>(255 - mFadeAlpha));
  graphics.mPerspGraph.fillBox(box);
}

void THiScoreScene::doCreateObj(QKRArchive* archive) { addObject(new (4) THiScore(), archive); }

}  // namespace Delvane
