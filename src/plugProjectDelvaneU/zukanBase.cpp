// The picture book shared by the creature and treasure books: creation of
// the marker screen, selection frame, clip and model window, the rows of
// three cells, the frame update with the list, the model request and the
// zoom, the detail window's pages, and the draw with the darkening.
#include <algorithm>
#include <cstdio>

#include "Delvane/zukan2D.h"
#include "Game/ResultTexMgr.h"
#include "Game/ZukanState.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Game/PlayCommonData.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnims.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Screen/screenScene.h"
#include "T2DScreen/T2DScreen.h"
#include "hd/ScreenUtil.h"
#include "musl_math.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "zukanPanes.h"

namespace Delvane {

namespace {

using zukan::kFile;
using zukan::kTwoPi;
using zukan::required;
using zukan::optional;

T2DScreen::Mgr_tuning* layoutOf(TScreenBase* screen) { return screen != nullptr ? screen->mScreen : nullptr; }

// A pane's box in its parent's frame (what `place` takes).
Q2DBox boxInParent(const Q2DPane* pane) {
  Q2DBox box;
  if (pane == nullptr) return box;
  const Q2DBox& local = pane->getLocalBounds();
  box.x0 = local.x0 + pane->getTranslateX();
  box.y0 = local.y0 + pane->getTranslateY();
  box.x1 = local.x1 + pane->getTranslateX();
  box.y1 = local.y1 + pane->getTranslateY();
  return box;
}

// A pane's box in layout units: its bounds moved by its and its
// ancestors' translations (known before the first draw).
Q2DBox layoutBox(const Q2DPane* pane) {
  Q2DBox box;
  if (pane == nullptr) return box;
  float x = 0.0f, y = 0.0f;
  // Only translations are added up; scale and rotation are ignored. Bounds from -10 to 10 in a
  // pane at 5, under a parent at 100, give 95 to 115.
  for (const Q2DPane* p = pane; p != nullptr; p = p->getParentPane()) {
    x += p->getTranslateX();
    y += p->getTranslateY();
  }
  const Q2DBox& local = pane->getLocalBounds();
  box.x0 = local.x0 + x;
  box.y0 = local.y0 + y;
  box.x1 = local.x1 + x;
  box.y1 = local.y1 + y;
  return box;
}

// The alpha a colour animation gives its first material, or none.
bool firstMaterialAlpha(const cw::Screen::AnimBaseBase* anim, std::uint8_t* alpha) {
  // On false the caller's alpha is left as it was. The kind test is what makes the cast below
  // valid.
  if (anim == nullptr || anim->mAnimation == nullptr || anim->mAnimation->getKind() != Q2DAnmBase::kColor) return false;
  const auto* colour = static_cast<const Q2DAnmColor*>(anim->mAnimation);
  if (colour->getUpdateMaterialNum() == 0) return false;
  std::uint8_t out[4] = {255, 255, 255, 255};
  colour->getColor(0, out);
  *alpha = out[3];
  return true;
}

// A factor of 0 gives a and 1 gives b; between 100 and 300, 0.5 gives 200. The factor is not
// clamped here, so the caller has to keep it in range.
Q2DBox lerpBox(const Q2DBox& a, const Q2DBox& b, float m) {
  Q2DBox box;
  box.x0 = a.x0 + (b.x0 - a.x0) * m;
  box.y0 = a.y0 + (b.y0 - a.y0) * m;
  box.x1 = a.x1 + (b.x1 - a.x1) * m;
  box.y1 = a.y1 + (b.y1 - a.y1) * m;
  return box;
}

// Clamped before the cast, because converting a float outside the byte's range is undefined.
std::uint8_t alphaOf(float a) { return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

void setAlpha(Q2DPane* pane, float a) {
  if (pane != nullptr) pane->setAlpha(alphaOf(a));
}

// One step of a fade held between 0 and 1. With a step of 0.2 a full fade takes five updates, and
// a negative step fades out.
float approach(float value, float step) { return std::clamp(value + step, 0.0f, 1.0f); }

// Takes two corners and passes on an origin and a size. Negative values are raised to 0 first,
// since as unsigned numbers they would become huge.
void scissor(Graphics& graphics, float x0, float y0, float x1, float y1) {
  graphics.mPerspGraph.setPort();
  const int left = std::max(static_cast<int>(x0), 0), top = std::max(static_cast<int>(y0), 0);
  const int width = std::max(static_cast<int>(x1 - x0), 0), height = std::max(static_cast<int>(y1 - y0), 0);
  qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

}  // namespace

// One subtraction is enough to wrap the phase as long as the speed stays below a full turn. The
// value swings by the amplitude around the offset.
float TSinePulse::update() {
  mPhase += mSpeed;
  if (mPhase >= kTwoPi) mPhase -= kTwoPi;
  mValue = mOffset + mAmplitude * musl_sinf(mPhase);
  return mValue;
}

// --- TZukanBase ---

TZukanBase::TZukanBase(const char* name) : TScrollList(name) {
  mRowCount = 10;
  mIndicesPerRow = 3;
  mFadeDuration = 0.25f;
}

TZukanBase::~TZukanBase() {
  delete mBgScreen;
  delete mEffectScreen;
  delete mMainScreen;
  delete mListScreen;
  delete mSujiScreen;
  delete mArrowScreen;
  delete mWindow;
  delete mNewIconColour;
  delete mNameMsgIds;
  delete mPage1MsgIds;
  delete mPage2MsgIds;
  // These two blocks are given back to whichever heap holds them, not deleted like the objects
  // above.
  if (mEntries != nullptr) QKRHeap::freeFromAnyHeap(mEntries);
  if (mBigFlags != nullptr) QKRHeap::freeFromAnyHeap(mBigFlags);
}

// -1 means there is no cursor row; callers treat any negative entry as nothing selected.
int TZukanBase::currentEntry() const {
  const TScrollRow* cursor = row(mCursorRow);
  return cursor != nullptr ? cursor->cursorEntry() : -1;
}

// A position counts places in the list, an entry is a number in the book; they differ only in a
// compact list. With mEntries of 4, 9 and 12, position 1 is entry 9 and position 3 gives -1. The
// full list is not range checked.
int TZukanBase::entryAt(int position) const {
  if (!mCompactList) return position;
  return position >= 0 && position < mEntryCount && mEntries != nullptr ? mEntries[position] : -1;
}

// Prefers the remembered entry, then the first new one, and returns -1 if there is neither. The
// result is a list position, while the remembered value is an entry, so it is converted at the
// end.
int TZukanBase::openingPosition(int total) {
  DispMemberZukanBase* record = getZukanMember();
  const int length = mCompactList ? mEntryCount : total;
  int start = -1;
  if (record != nullptr && record->mRememberedEntry != nullptr && *record->mRememberedEntry >= 0) {
    start = *record->mRememberedEntry;
  } else {
    for (int p = 0; p < length; ++p) {
      // isNewEntry() is asked by position; only the hit is turned into an entry.
      if (isNewEntry(p, false)) {
        start = mCompactList ? entryAt(p) : p;
        break;
      }
    }
  }
  if (start < 0) return -1;
  // A remembered entry past the end of the book falls back to the first.
  const int entry = start < total ? start : 0;
  if (!mCompactList) return entry;
  // An entry the compact list does not hold leaves this at the first position. With mEntries of 4,
  // 9 and 12, entry 9 gives 1 and entry 7 gives 0.
  int at = 0;
  for (int p = 0; p < mEntryCount; ++p) {
    if (entryAt(p) == entry) at = p;
  }
  return at;
}

// An entry that is not yet known reports -1, the same as no entry.
int TZukanBase::getShownObjectId() { return mEntryKnown ? getObjectId(currentEntry()) : -1; }

const void* TZukanBase::cellTexture(int entry) {
  DispMemberZukanBase* record = getZukanMember();
  if (record == nullptr || entry < 0) return nullptr;
  const int id = getObjectId(entry);
  if (id < 0) return nullptr;
  QUTTexture* texture = nullptr;
  // The record's member id tells which book this is, and so which texture set the object id
  // belongs to.
  if (record->getMemberID() == DispMemberZukanEnemy::kMember) {
    if (record->mEnemyTextures != nullptr) texture = record->mEnemyTextures->getTexture(id);
  } else if (record->mItemTextures != nullptr) {
    texture = record->mItemTextures->getTexture(id);
  }
  return texture != nullptr ? texture->getHeader() : nullptr;
}

const void* TZukanBase::getEntryIcon(int entry) { return cellTexture(entry); }

bool TZukanBase::canMoveRight() { return currentEntry() + sCursorColumn < getEntryCount(); }

// The counter keeps the pointer to the value, so the value has to outlive it. Null comes back if
// there is no layout or the pane cannot be found.
TScaleUpCounter* TZukanBase::makeCounter(int capacity, int minimum, const char* tag1, const char* tag2,
                                         const char* last, const std::uint32_t* value) {
  T2DScreen::Mgr* screen = layoutOf(mSujiScreen);
  if (screen == nullptr) return nullptr;
  auto* counter = new TScaleUpCounter(cw::Screen::kLargeDigitFont, capacity, minimum, mArchive);
  if (counter == nullptr) return nullptr;
  counter->setup(screen, Q2DTag(tag1), Q2DTag(tag2), Q2DTag(last), value, true);
  counter->mBaseSpacing = counter->mPitch;
  counter->setScaleUpMode(true);
  // Once added, the layout holds the counter; if adding fails nobody does, so it is deleted here.
  if (screen->addCallBack(Q2DTag(tag1), counter) == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    delete counter;
    return nullptr;
  }
  return counter;
}

// Each missing pane ends the setup early. updateMain() does nothing without rows and motion, so a
// book that stops before them never runs its update. The order matters: the rows are needed for
// the motion's pitch, and both for the first selection.
void TZukanBase::createCommon(QKRArchive* archive) {
  // The new-entry marker.
  mNewIconScreen = new (4) T2DScreen::Mgr_tuning();
  if (mNewIconScreen == nullptr || !mNewIconScreen->set("newicon.blo", 0x20000, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(mNewIconScreen);
    mNewIconScreen = nullptr;
    return;
  }
  mNewPane = required(mNewIconScreen, "Pnew", __LINE__);
  if (mNewPane == nullptr) return;
  // Parked off the left edge. drawNewMarkers() moves this one pane to every new cell in turn and
  // brings it back here.
  mNewPane->moveTo(-300.0f, 0.0f);
  mNewIconColour = new hd::Screen::hdUtilColorAnm(nullptr, Q2DTag("dummy"), 3, 50);
  if (mNewIconColour != nullptr && mNewIconColour->mColours != nullptr) {
    const hd::Screen::Rgba c0{255, 96, 80, 255}, c1{225, 0, 0, 255};
    // The first and last keys are equal, so going from the end back to the start shows no jump in
    // colour.
    mNewIconColour->mColours[0] = c0;
    mNewIconColour->mColours[1] = c1;
    mNewIconColour->mColours[2] = c0;
    mNewIconColour->mEnabled = 1;
  }
  mNewIconMsg = new cw::Screen::CallBack_Message();
  if (mNewIconMsg != nullptr) mNewIconScreen->addCallBack(Q2DTag("Pnew"), mNewIconMsg);

  // The selection frame of the list.
  T2DScreen::Mgr* list = layoutOf(mListScreen);
  mSelIcon = required(list, "Nselicon", __LINE__);
  if (mSelIcon == nullptr) return;
  mSelIcon->hide();
  const char* const corners[4] = {"Psel_lu", "Psel_ru", "Psel_ll", "Psel_rl"};
  for (int k = 0; k < 4; ++k) mSelCorners[k] = required(list, corners[k], __LINE__);
  // The frame's resting place at column 0; updateListEffects() adds 62 units for each column.
  mSelX0 = mSelIcon->getTranslateX();
  mSelY0 = mSelIcon->getTranslateY();

  // The list's clip: "Nlist" widened, at the layouts' tuning scale.
  T2DScreen::Mgr* main = layoutOf(mMainScreen);
  Q2DPane* clip = required(main, "Nlist", __LINE__);
  if (clip == nullptr) return;
  const Q2DBox box = layoutBox(clip);
  // The margins are added before scaling: a top edge at 100 becomes 0.95 times 95, or 90.25.
  // onDraw() hands these four values to scissor() as two corners.
  mListClip[0] = 0.95f * box.x0;
  mListClip[1] = 0.95f * (box.y0 - 5.0f);
  mListClip[2] = 0.95f * (box.x1 + 5.0f);
  mListClip[3] = 0.95f * (box.y1 - 2.5f);

  // The model window and the big window of the effect layout.
  T2DScreen::Mgr_tuning* effect = layoutOf(mEffectScreen);
  mBigWindowPane = required(effect, "Nbigwin", __LINE__);
  if (mBigWindowPane == nullptr) return;
  // The effect layout's root fades with the list, and this window must not fade along with it.
  mBigWindowPane->setInheritAlpha(false, false);
  mBigWindowPane->setBasePosition(2);
  mBigWindowPane->hide();
  mWinBackPane = required(effect, "Pwinback", __LINE__);
  if (mWinBackPane == nullptr) return;
  mWinBackChild = mWinBackPane->getFirstChild();
  if (mWinBackChild == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The child keeps its place on the screen once it hangs from the root.
  const Q2DBox childBox = layoutBox(mWinBackChild);
  // childBox has to be measured before this call, because layoutBox() walks the parents and the
  // parent changes here.
  effect->appendChild(mWinBackChild);
  mWinBackChild->place(childBox);
  // The model pane may sit in either layout; the effect layout is tried first, and only a miss in
  // both is an error.
  mModelPane = optional(effect, "Pmodel_s");
  if (mModelPane == nullptr) mModelPane = required(main, "Pmodel_s", __LINE__);
  if (mModelPane == nullptr) return;
  // updateMain() gives this pane the opposite alpha of the effect root. If it inherited the root's
  // alpha too, it would be invisible whenever the list has fully faded.
  mModelPane->setInheritAlpha(false, false);
  for (Q2DPane* pane : {mModelPane, mWinBackPane, mWinBackChild}) pane->setBasePosition(4);
  DispMemberZukanBase* record = getZukanMember();
  if (record != nullptr && record->mModelTexture != nullptr && mModelPane->getTypeId() == Q2DPicture::kTypeId) {
    static_cast<Q2DPicture*>(mModelPane)->replaceTexture(record->mModelTexture, 0);
  }
  mModelPane->show();
  // This box and the large one below are the two ends of the zoom; updateMain() places the pane
  // between them.
  mModelBoxSmall = boxInParent(mModelPane);
  mModelLargePane = optional(effect, "Pmodel_l");
  if (mModelLargePane == nullptr) mModelLargePane = required(main, "Pmodel_l", __LINE__);
  if (mModelLargePane == nullptr) return;
  mModelBoxLarge = boxInParent(mModelLargePane);

  // Requests wait until this counter passes 10. From -50 that takes 61 counts; any change of entry
  // sets it to 0, which leaves 11.
  mRestFrames = -50;
  createRows(list);
  // Two rows are the least that can be used, since the pitch is the distance between the first
  // two.
  if (mRows == nullptr || mRowCount < 2) return;
  mRows[0]->mPane->show();
  mMotion = new (4) TScrollMotion();
  if (mMotion == nullptr) return;
  mMotion->mPitch = mRows[1]->mY - mRows[0]->mY;
  mMotion->mMaxSpeed = mMaxSpeed;
  mMotion->mDecay = mDecay;
  mMotion->mAccel = mAccel;
  mMotion->mNearFactor = mNearFactor;
  mMotion->mInitSpeed = mInitSpeed;
  setupList();
  // Comes last because it reads the current entry from the cursor row, which has to be filled by
  // then.
  refreshSelection();
}

void TZukanBase::setupList() {
  T2DScreen::Mgr* main = layoutOf(mMainScreen);
  mNamePane = required(main, "Ttekinam", __LINE__);
  mNamePane2 = optional(main, "Ttekina1");
  mNameMsg = new cw::Screen::CallBack_Message();
  // A refused callback belongs to nobody, so it is deleted and cleared; onDraw() tests the pointer
  // before drawing the name a second time.
  if (mNameMsg != nullptr && main != nullptr && main->addCallBack(Q2DTag("Ttekinam"), mNameMsg) == nullptr) {
    delete mNameMsg;
    mNameMsg = nullptr;
  }
  mHintSecondPage = required(main, "Nbtn0", __LINE__);
  mHintFirstPage = required(main, "Nbtn2", __LINE__);
  mHintZoom = required(main, "Nbtn3", __LINE__);
  mWindowTextPane = required(mWindow != nullptr ? mWindow->mScreen : nullptr, "mg_demo", __LINE__);
  if (TScrollRow* cursor = row(mCursorRow)) {
    // A band of 10 units either side of the cursor row's resting place: a row at 200 gives 190 to
    // 210.
    mWindowMin = cursor->mY - 10.0f;
    mWindowMax = cursor->mY + 10.0f;
  }
}

void TZukanBase::createRows(T2DScreen::Mgr* layout) {
  // Slots 6 and 7 hold Tmenu07 and Tmenu06, so a row's index is not always the number in its
  // pane's name. Names are built from the digits, never from the index.
  static const char* const kRowPanes[10] = {"Tmenu00", "Tmenu01", "Tmenu02", "Tmenu03", "Tmenu04",
                                            "Tmenu05", "Tmenu07", "Tmenu06", "Tmenu08", "Tmenu09"};
  mRowCount = 10;
  mTopRow = 0;
  mCursorRow = 4;
  mBottomRow = mRowCount - 1;
  mRows = newHeapArray<TScrollRow*>(mRowCount);
  if (mRows == nullptr || layout == nullptr) return;
  for (int r = 0; r < mRowCount; ++r) {
    // Skips the five letters of "Tmenu" and leaves the two digits, such as "07", from which the
    // cell names are made.
    const char* digits = kRowPanes[r] + 5;
    auto* made = new (4) TScrollRow();
    mRows[r] = made;
    made->mOwner = this;
    made->mPane = required(layout, kRowPanes[r], __LINE__);
    if (made->mPane == nullptr) {
      // The count is cut to the rows that are complete, so the loops elsewhere never reach an
      // unfilled slot.
      mRowCount = static_cast<std::int16_t>(r);
      return;
    }
    made->mY = paneY(made->mPane);
    made->createCells(3, getEntryCount() - 1);
    // Four groups of three names, one per cell: first digit, second digit, icon and frame. For the
    // pane Tmenu07 and cell 0 they are Pn07_0_1, Pn07_0_2, Pim07_00 and Pme07_00.
    char tags[12][12];
    for (int c = 0; c < 3; ++c) {
      std::snprintf(tags[c], sizeof tags[c], "Pn%s_%d_1", digits, c);
      std::snprintf(tags[c + 3], sizeof tags[c + 3], "Pn%s_%d_2", digits, c);
      std::snprintf(tags[c + 6], sizeof tags[c + 6], "Pim%s_%02d", digits, c);
      std::snprintf(tags[c + 9], sizeof tags[c + 9], "Pme%s_%02d", digits, c);
    }
    // The ninth row's third frame breaks the naming pattern: it is looked up as Pme07_05, not
    // Pme08_02.
    if (r == 8) std::snprintf(tags[11], sizeof tags[11], "Pme07_05");
    for (int c = 0; c < 3 && made->mCells != nullptr; ++c) {
      TScrollCell* cell = made->mCells[c];
      // The counter reads the number straight from the cell, so a cell filled with another entry
      // shows the new number without a further call. The cell must therefore stay where it is
      // while the counter lives.
      TScaleUpCounter* counter =
          attachScaleUpCounterPair(layout, Q2DTag(tags[c]), Q2DTag(tags[c + 3]),
                                   reinterpret_cast<const std::uint32_t*>(&cell->mIndexPlusOne), 3, mArchive);
      Q2DPane* icon = required(layout, tags[c + 6], __LINE__);
      Q2DPane* frame = required(layout, tags[c + 9], __LINE__);
      // setPanes() gets the icon through a cast to a picture, so a pane of another type is dropped
      // first.
      if (icon != nullptr && icon->getTypeId() != Q2DPicture::kTypeId) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        icon = nullptr;
      }
      cell->setPanes(counter, static_cast<Q2DPicture*>(icon), frame);
      if (mCellPictures && frame != nullptr) {
        // The series tint sits under the frame, centred on it.
        const Q2DBox box = boxInParent(frame);
        auto* picture = new (4) Q2DPicture(Q2DTag("test"), box);
        if (picture != nullptr) {
          picture->replaceTexture("w08_48_gra.bti", 0);
          // Appending the frame again after the picture puts it last among the children, so it is
          // drawn on top.
          made->mPane->appendChild(picture);
          made->mPane->appendChild(frame);
          picture->setBasePosition(4);
          cell->mSeriesPane = picture;
        }
      }
    }
  }
  // Taken once all the rows exist, from the first and the last of them.
  mTopLimit = paneY(mRows[0]->mPane);
  mBottomLimit = paneY(mRows[mRowCount - 1]->mPane);
  if (!mCompactList) {
    // In the full list the row number alone gives the start: rows begin at entries 0, 3, 6 and so
    // on.
    for (int r = 0; r < mRowCount; ++r) onRowFilled(r, 3 * r, true);
    return;
  }
  int position = 0;
  // Turns true once the list has run out, so the remaining rows are left blank instead of
  // repeating entries. An empty list starts out that way.
  bool wrapped = mEntryCount == 0;
  for (int r = 0; r < mRowCount; ++r) {
    if (wrapped) {
      onRowFilled(r, -1, true);
      continue;
    }
    int next = position;
    // Steps a copy, because this row still needs its own start. If the step comes back as 0 the
    // end has been passed; fewer than three entries fit in one row anyway.
    stepEntryIndex(next, true);
    onRowFilled(r, position, true);
    if (next == 0 || mEntryCount < 3) wrapped = true;
    position = next;
  }
}

// A cell stays empty when the row has no position, past the third cell, past the end of the list,
// or from the first big entry on, since that gets a row of its own. With the first big entry at
// position 7, a row starting at 6 fills only its first cell.
void TZukanBase::fillCompactCells(TScrollRow* r, int position) {
  if (r == nullptr || r->mCells == nullptr) return;
  for (int k = 0; k < r->mCellCount; ++k) {
    const int p = position + k;
    const bool shown =
        position >= 0 && k < 3 && p < mEntryCount && (mFirstBigPos < 0 || p < mFirstBigPos);
    if (shown) {
      r->mCells[k]->set(mEntries[p], cellTexture(mEntries[p]));
    } else {
      r->mCells[k]->set(-1, nullptr);
    }
  }
}

// The full list leaves everything to the row. A compact row either holds one big entry in its
// middle cell or up to three normal ones, and is laid out again either way.
void TZukanBase::onRowFilled(int index, int position, bool) {
  TScrollRow* r = row(index);
  if (r == nullptr) return;
  if (!mCompactList) {
    r->setIndex(position);
    return;
  }
  r->mFirstIndex = position;
  if (position >= 0 && position < mEntryCount && mFollowWindow && mBigFlags != nullptr &&
      mBigFlags[mEntries[position]] != 0) {
    // One entry over the row's middle cell (a blank row only carries it).
    const int entry = mEntries[position];
    if (r->mCells != nullptr && r->mCellCount > 1) {
      for (int k = 0; k < r->mCellCount; ++k) r->mCells[k]->set(-1, nullptr);
      if (r->mKind == TScrollRow::kBlank) {
        // The cell stores the entry plus one, so that 0 can mean an empty cell. Without set() no
        // texture is given to it.
        r->mCells[1]->mIndexPlusOne = entry + 1;
      } else {
        r->mCells[1]->set(entry, cellTexture(entry));
      }
    }
    r->layoutCells();
    return;
  }
  r->layoutCells();
  fillCompactCells(r, position);
}

// Call after anything that changes the current entry. It starts the name's fade-out;
// updateNameFade() swaps the text once the name is invisible.
void TZukanBase::refreshSelection() {
  // Starting the timer also keeps refuse() quiet for the next few updates after a move.
  mRefuseTimer = 1;
  mNameFading = true;
  // Counted from 1; with no current entry, -1 becomes 0.
  mShownNumber = static_cast<std::uint32_t>(currentEntry() + 1);
  updateEntryCounters();
  // Only a compact list that does not wrap has ends, so only there does the scroll arrow show
  // which ways are open.
  if (mCompactList && !mListWraps) {
    if (mCursorRow == 0) {
      mScrollArrowState.playFirstHalf();
    } else if (mCursorRow == mCellsUsed / 3) {
      mScrollArrowState.playSecondHalf();
    } else {
      mScrollArrowState.playWhole();
    }
  }
}

// Alpha is the full strength on a scale of 0 to 255, while the fades run from 0 to 1. On a change
// of entry the name fades out, gets its new message id at 0, and fades in again only if the entry
// is known.
void TZukanBase::updateNameFade(float alpha) {
  if (mNameFading) {
    mNameAlpha -= 0.2f;
  } else {
    mNameAlpha += mEntryKnown ? 0.2f : -0.2f;
  }
  if (mEntryKnown) {
    mHintFirstAlpha = approach(mHintFirstAlpha, 0.2f);
    mHintSecondAlpha = approach(mHintSecondAlpha, hasSecondPage() ? 0.2f : -0.2f);
  } else {
    mHintFirstAlpha = approach(mHintFirstAlpha, -0.2f);
    mHintSecondAlpha = approach(mHintSecondAlpha, -0.2f);
  }
  if (mNameAlpha > 1.0f) {
    mNameAlpha = 1.0f;
  } else if (mNameAlpha <= 0.0f) {
    mNameAlpha = 0.0f;
    // The only place the message id is changed. With the name at 0 the swap cannot be seen.
    const int entry = currentEntry();
    if (entry >= 0) {
      const std::uint64_t id = getEntryMsgId(entry);
      if (mNamePane != nullptr) mNamePane->setUserInfo(id);
      // Without a second pane the same id is simply written to the first one again.
      Q2DPane* second = mNamePane2 != nullptr ? mNamePane2 : mNamePane;
      if (second != nullptr) second->setUserInfo(id);
    }
    mNameFading = false;
  }
  if (mCelebrating) {
    // Held at 0 for as long as the flag is set, so name and hint fade in from nothing afterwards.
    mNameAlpha = 0.0f;
    mHintFirstAlpha = 0.0f;
  } else {
    setAlpha(mHintFirstPage, alpha * mHintFirstAlpha);
    setAlpha(mHintSecondPage, alpha * mHintSecondAlpha);
  }
  setAlpha(mNamePane, alpha * mNameAlpha);
  // The second name pane reaches only 120 of 255 and does not depend on the alpha passed in.
  setAlpha(mNamePane2, mNameAlpha * 120.0f);
}

// Runs late in the update, after input and scrolling, because it reads the final cursor column and
// row positions.
void TZukanBase::updateListEffects() {
  mPulsePhase += mPulseStep;
  if (mPulsePhase >= kTwoPi) mPulsePhase -= kTwoPi;
  mPulseScale = 0.85f + mPulseAmplitude * musl_sinf(mPulsePhase);
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) mRows[i]->updateCellScales();
  TScrollRow* cursor = row(mCursorRow);
  // The column can be as high as 2, so all three cells have to be there before it is used as an
  // index.
  if (cursor == nullptr || cursor->mCells == nullptr || cursor->mCellCount < 3) return;
  int column = sCursorColumn;
  if (cursor->mKind != TScrollRow::kNormal) {
    // A big row has only its middle cell, so the frame goes there and sCursorColumn is kept for
    // the next normal row.
    column = 1;
    if (mSelIcon != nullptr) mSelIcon->moveTo(mSelX0 + 62.0f, mSelY0);
  } else {
    // The cursor can land on an empty cell when it enters a row that is only partly filled. It
    // then moves to the row's last filled cell.
    if (mCompactList && mEntryCount > 0 && cursor->mCells[sCursorColumn]->mIndexPlusOne == 0) {
      const int d = mFirstBigPos >= 0 ? mFirstBigPos : mEntryCount;
      // The remainder tells how many cells the last normal row has: 8 entries leave 2, so column
      // 1; 7 leave 1, so column 0. A full row has no empty cell and never gets here.
      sCursorColumn = d % 3 == 2 ? 1 : 0;
      refreshSelection();
      cursor->mCells[sCursorColumn]->startScaleUp(1.0f);
      playScreenSe(kSoundStep, kFile, __LINE__);
    }
    column = sCursorColumn;
    if (mSelIcon != nullptr) mSelIcon->moveTo(mSelX0 + 62.0f * static_cast<float>(column), mSelY0);
  }
  const bool empty = mCompactList && mEntryCount == 0;
  Q2DPane* framed = cursor->mCells[column]->mFrame;
  for (int k = 0; k < 4; ++k) {
    Q2DPane* corner = mSelCorners[k];
    if (corner == nullptr) continue;
    if (empty) {
      corner->hide();
      continue;
    }
    corner->show();
    if (framed == nullptr) continue;
    // The pane names were listed in the same order as the corner numbers, so k serves for both.
    // Only the distance from corner 0 is used, which cancels the frame's place on the screen, and
    // the pulse then scales it.
    const Q2DPoint3 c = framed->getGlobalCorner(static_cast<std::uint8_t>(k));
    const Q2DPoint3 origin = framed->getGlobalCorner(0);
    corner->moveTo(mPulseScale * (c.x - origin.x), mPulseScale * (c.y - origin.y));
  }
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
    TScrollRow* r = mRows[i];
    if (Q2DPane* first = r->mPane->getFirstChild()) first->hide();
    if (!mCompactList || mListWraps) continue;
    const bool isCursor = i == mCursorRow && mEntryCount > 0;
    const int p = r->mFirstIndex;
    // Rows are reused in a circle, so a row with a later position can still be above the cursor,
    // or an earlier one below it. With the cursor row at position 6, a row at 9 that sits higher
    // up is hidden.
    const bool wrongSide = (p > cursor->mFirstIndex && r->mY < cursor->mY) ||
                           (p < cursor->mFirstIndex && r->mY > cursor->mY);
    // The cursor row is shown whatever the other tests say, unless the list is empty. With fewer
    // than 4 cells used, one row holds everything and the others are hidden.
    r->mPane->setVisible(isCursor || !(p < 0 || mCellsUsed < 4 || wrongSide));
  }
  if (!mCellPictures) return;
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
    TScrollRow* r = mRows[i];
    const bool bigRow = r->mKind != TScrollRow::kNormal;
    for (int k = 0; k < r->mCellCount; ++k) {
      TScrollCell* cell = r->mCells[k];
      if (cell->mSeriesPane == nullptr) continue;
      // The tint has no state of its own: it appears only for a filled cell whose frame is
      // visible, and at double size in a big row.
      const bool shown = cell->mIndexPlusOne > 0 && cell->mFrame != nullptr && cell->mFrame->isVisible();
      cell->mSeriesPane->setVisible(shown);
      if (shown) cell->mSeriesPane->setScale(bigRow ? 2.6f : 1.3f, bigRow ? 2.3f : 1.15f);
    }
  }
}

// The colour word always has full alpha, and the real alpha goes to the pane, so it is not applied
// twice. Red 255, green 96 and blue 80 pack to FF6050FF.
void TZukanBase::setMarkerColour(const hd::Screen::Rgba& c) {
  if (mNewPane == nullptr) return;
  const std::uint32_t rgb = static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
                            static_cast<std::uint32_t>(c.b) << 8 | 0xFF;
  if (mNewPane->getTypeId() == Q2DTextBox::kTypeId) {
    static_cast<Q2DTextBox*>(mNewPane)->setCharColor(rgb);
  } else if (mNewPane->getTypeId() == Q2DPicture::kTypeId) {
    static_cast<Q2DPicture*>(mNewPane)->setWhiteColor(rgb);
  }
  mNewPane->setAlpha(c.a);
}

// A direction held against the end of the list calls this on every update, but the running timer
// lets the sound through only about once in 15.
void TZukanBase::refuse() {
  if (mRefuseTimer != 0) return;
  playScreenSe(kSoundRefuse, kFile, __LINE__);
  mRefuseTimer = 1;
}

// Can be called at any time; the sound plays only if there was a zoom to leave.
void TZukanBase::unzoom() {
  if (mZoomed) playScreenSe(kSoundZoom, kFile, __LINE__);
  mZoomed = false;
}

// Closes an opening or open window, ignores one that is closing, and opens a closed one. The
// message id is used only in the last case.
void TZukanBase::toggleWindow(std::uint64_t messageId) {
  if (!mEntryKnown || mWindow == nullptr) return;
  if (mWindow->mState == TZukanWindow::kClosing) return;
  if (mWindow->mState == TZukanWindow::kOpening || mWindow->mState == TZukanWindow::kOpen) {
    playScreenSe(kSoundClose, kFile, __LINE__);
    mWindow->close();
    return;
  }
  // Must come before open(), which resets the text and reads the id from this pane.
  if (mWindowTextPane != nullptr) mWindowTextPane->setUserInfo(messageId);
  // onDraw() raises the darkening from here, so every opening starts with a clear screen.
  mOverlayAlpha = 0;
  mWindow->open();
}

// mPageAfterClose holds the page that was opened last, 0 for the first and 1 for the second. The
// same button again just closes the window; if the second page was showing, mReopenWindow makes
// updateList() bring up this one after the close.
void TZukanBase::openFirstPage() {
  if (!mEntryKnown || mWindow == nullptr) return;
  unzoom();
  const int entry = currentEntry();
  if (mWindow->mState == TZukanWindow::kClosed) {
    mPageAfterClose = 0;
    toggleWindow(getFirstPageMsgId(entry));
    showFirstPage();
  } else {
    // A window already closing ignores this call, but the test below can still ask for the page
    // change.
    toggleWindow(getFirstPageMsgId(entry));
    if (mPageAfterClose == 1) mReopenWindow = true;
  }
}

// Mirror of openFirstPage(), and also refused for entries without a second page. With the first
// page open, the window closes and mPageAfterClose stays 0, which updateList() reads as a wish for
// the second.
void TZukanBase::openSecondPage() {
  if (!mEntryKnown || !hasSecondPage() || mWindow == nullptr) return;
  unzoom();
  const int entry = currentEntry();
  if (mWindow->mState == TZukanWindow::kClosed) {
    mPageAfterClose = 1;
    toggleWindow(getSecondPageMsgId(entry));
    showSecondPage();
  } else {
    toggleWindow(getSecondPageMsgId(entry));
    if (mPageAfterClose == 0) mReopenWindow = true;
  }
}

// Finishes a page change once the old page has fully closed. The flag is cleared first, so each
// request opens one window only.
void TZukanBase::updateList() {
  if (mWindow == nullptr || mWindow->mState != TZukanWindow::kClosed || !mReopenWindow) return;
  mReopenWindow = false;
  // The other page than the one that was open.
  if (mPageAfterClose == 1) {
    openFirstPage();
  } else {
    openSecondPage();
  }
}

// Leaves one level for each press: the zoom first, then the text window, and only from the plain
// list is the end window opened. With a window open the toggle closes it, so the id passed is not
// used.
void TZukanBase::back() {
  if (mZoomed) {
    unzoom();
  } else if (!isWindowOpen()) {
    openEndWindow();
  } else {
    toggleWindow(getFirstPageMsgId(currentEntry()));
  }
}

// A missing pad reads as nothing pressed. The list moves only when neither the zoom nor the window
// is up; the buttons are looked at after that, and only once the list is at rest.
void TZukanBase::takeInput(Controller* pad) {
  const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  const float stickY = pad != nullptr ? pad->mMainStick.mY : 0.0f;
  const TScrollRow* cursor = row(mCursorRow);
  const bool bigRow = cursor != nullptr && cursor->mKind != TScrollRow::kNormal;
  mColumnMoved = false;
  if (!mZoomed && !isWindowOpen() && mMotion != nullptr) {
    const bool bounded = mCompactList && !mListWraps;
    // Up and down test the held buttons, so the list keeps scrolling; left and right test the
    // press, so the column moves once each time.
    if ((held & kHeldUp) != 0) {
      if (bounded && mCursorRow == 0) {
        refuse();
      } else {
        mMotion->startTowardPrevious();
      }
    } else if ((held & kHeldDown) != 0) {
      bool refused = false;
      if (bounded) {
        if (mFirstBigPos < 0) {
          // The last full row is the limit: 12 cells give 3, so the cursor is refused from row 3
          // on. With 7 cells the limit is 1.33, and row 2 is the first to be refused.
          refused = static_cast<float>(mCellsUsed) / 3.0f - 1.0f <= static_cast<float>(mCursorRow);
        } else {
          // Big entries take a row each, so cells no longer tell how many rows there are. The
          // cursor's position is compared with the last one instead.
          refused = cursor != nullptr && cursor->mFirstIndex >= mEntryCount - 1;
        }
      }
      if (refused) {
        refuse();
      } else {
        mMotion->startTowardNext();
      }
    } else if ((pressed & kPressedRight) != 0) {
      if (!bigRow && canMoveRight()) {
        // Set only if the column really changes; updateMain() plays the step sound and refreshes
        // the selection on this flag.
        mColumnMoved = sCursorColumn + 1 < 3;
        sCursorColumn = std::min(sCursorColumn + 1, 2);
      }
    } else if ((pressed & kPressedLeft) != 0) {
      if (!bigRow) {
        mColumnMoved = sCursorColumn >= 1;
        sCursorColumn = std::max(sCursorColumn - 1, 0);
      }
    }
  }
  // While the list is still scrolling the current entry can change, so no button acts on it. A
  // column step also uses up this update, as the selection is refreshed only later in
  // updateMain().
  if (mMotion != nullptr && mMotion->mState != TScrollMotion::kIdle) return;
  if (mColumnMoved) return;
  if ((pressed & kButtonX) != 0) {
    // Asks for the model at once instead of waiting for the rest counter. updateMain() adds the
    // object id later in the same update.
    mRequest = kModelRequest;
    openFirstPage();
  } else if ((pressed & kButtonY) != 0) {
    mRequest = kModelRequest;
    openSecondPage();
  } else if ((pressed & kButtonLR) != 0) {
    unzoom();
    if (isWindowOpen()) {
      playScreenSe(kSoundClose, kFile, __LINE__);
      mWindow->close();
    }
  } else if ((pressed & kButtonB) != 0) {
    back();
  } else if ((pressed & kButtonA) != 0) {
    mRequest = kModelRequest;
    // The zoom is allowed only once the list has more than half faded, when the model is the
    // stronger of the two.
    if (mListAlpha < 0.5f) {
      if (!mZoomed) playScreenSe(kSoundZoom, kFile, __LINE__);
      mZoomed = true;
    }
    if (isWindowOpen()) toggleWindow(getFirstPageMsgId(currentEntry()));
  } else if (isWindowOpen() && musl_fabsf(stickY) >= 0.5f) {
    const float d = stickY > 0.0f ? 1.0f : -1.0f;
    mWindow->scrollText(d);
    const float r = mWindow->scrollRemainder();
    // 0 and 1 are the two ends of the text. There the arrow is given no input and no sound plays,
    // even if the stick is still held.
    if (r != 0.0f && r != 1.0f) {
      playScreenSe(kSoundTextScroll, kFile, __LINE__);
      mWindow->setScrollArrow(d);
    } else {
      mWindow->setScrollArrow(0.0f);
    }
  }
}

// The request is cleared at the start of each update, may be set by the rest counter or by input,
// and gets its object id near the end, so those steps have to keep their order. The result is
// always false.
bool TZukanBase::updateMain() {
  if (mRows == nullptr || mMotion == nullptr) return false;
  // 1: the list and the model request.
  if (!mCelebrating) updateList();
  // A leave request is never cleared here; once made, it stays until finishFadeOut().
  if (!mCelebrating && mRequest < kLeaveRequest) {
    mRequest = kNoRequest;
    const int entry = currentEntry();
    bool moved = false;
    // A forced request skips the rest counter and also throws away the model that was ready.
    if (mForceRequest) {
      mRequest = kModelRequest;
      mModelReady = false;
      mForceRequest = false;
      moved = true;
    } else if (entry >= 0 && hasEntryIcon(entry) && entry == mLastEntry) {
      if (!mModelReady) {
        // Eleven updates of rest on the same entry are needed first, so scrolling past entries
        // loads nothing. After that the request is repeated on each update until mModelReady is
        // set.
        if (mRestFrames > 10) {
          mRequest = kModelRequest;
        } else {
          ++mRestFrames;
        }
      }
    } else {
      // Also reached on every update for an entry without an icon or with no entry at all, so
      // there the counter stays at 0 and any zoom is dropped.
      mLastEntry = entry;
      mModelReady = false;
      moved = true;
    }
    if (moved) {
      if (mZoomed) playScreenSe(kSoundZoom, kFile, __LINE__);
      mZoomed = false;
      mRestFrames = 0;
    }
  }
  // 2: the zoom.
  if (mZoomed) {
    if (mZoom != 2.0f) {
      // From 1 the zoom goes 1.2, 1.44, 1.728 and then 2, four updates in all.
      mZoom = std::min(mZoom * 1.2f, 2.0f);
      if (mBigWindowPane != nullptr) mBigWindowPane->show();
    }
  } else {
    // From 2 it takes seven updates to fall below 1, where it is set to exactly 1 and the big
    // window is hidden.
    mZoom *= 0.9f;
    if (mZoom < 1.0f) {
      mZoom = 1.0f;
      if (mBigWindowPane != nullptr) mBigWindowPane->hide();
    }
  }
  // 3: input.
  mColumnMoved = false;
  if (mRequest < kLeaveRequest && mFadeInDone && !mCelebrating && !isEndWindowOpen()) {
    mForceListAlpha = false;
    takeInput(getGamePad());
  } else if (mRequest < kLeaveRequest && !mFadeInDone && !mCelebrating) {
    // Until the fade-in is done the list is kept at full strength, whatever the model does.
    mForceListAlpha = true;
  }
  // 4: the refusal timer.
  if (mRefuseTimer != 0 && ++mRefuseTimer > 15) mRefuseTimer = 0;
  // 5: leaving, as the end window answered.
  DispMemberZukanBase* record = getZukanMember();
  // The request test lets the scene be ended only once, although the answer may stay at 1 for many
  // updates.
  if (record != nullptr && record->mEndWindowMember != nullptr && record->mEndWindowMember->mAnswer == 1 &&
      mRequest < kLeaveRequest) {
    mRequest = kLeaveRequest;
    if (mOwner != nullptr) mOwner->endScene(nullptr);
  }
  // 6: the scroll arrow.
  if (mScrollArrow != nullptr && mScrollArrow->mAnim != nullptr) {
    // Fewer than 4 entries fit in one row, so there is nothing to scroll and the arrow stands
    // still.
    const bool still = mZoomed || isWindowOpen() || (mCompactList && mEntryCount < 4);
    mScrollArrow->mAnim->setSpeed(still ? 0.0f : 2.0f);
  }
  // 7: the layouts.
  for (TScreenBase* screen : {static_cast<TScreenBase*>(mBgScreen), static_cast<TScreenBase*>(mListScreen),
                              mMainScreen}) {
    if (screen != nullptr) screen->update();
  }
  if (mWindow != nullptr) mWindow->update();
  for (TScreenBase* screen : {mEffectScreen, mSujiScreen, mArrowScreen}) {
    if (screen != nullptr) screen->update();
  }
  if (mNewIconScreen != nullptr) {
    mNewIconScreen->mTuneScaleX = 0.665f;
    mNewIconScreen->mTuneScaleY = 0.665f;
    mNewIconScreen->update();
  }
  if (mNewIconColour != nullptr) mNewIconColour->update();
  // 8: the scroll and the cell pop.
  if (updateScroll() || mColumnMoved) {
    refreshSelection();
    playScreenSe(kSoundStep, kFile, __LINE__);
    TScrollRow* cursor = row(mCursorRow);
    if (cursor != nullptr && cursor->mCells != nullptr) {
      if (cursor->mKind == TScrollRow::kNormal) {
        cursor->mCells[std::clamp(sCursorColumn, 0, cursor->mCellCount - 1)]->startScaleUp(1.0f);
      } else {
        // A big entry can be carried by several rows with the same first index, so the middle
        // cells of all of them pop together.
        for (int i = 0; i < mRowCount; ++i) {
          if (mRows[i]->mFirstIndex == cursor->mFirstIndex && mRows[i]->mCellCount > 1) {
            mRows[i]->mCells[1]->startScaleUp(0.5f);
          }
        }
      }
    }
  }
  // 9: the model window.
  const float m = mZoom - 1.0f;
  const Q2DBox box = lerpBox(mModelBoxSmall, mModelBoxLarge, m);
  for (Q2DPane* pane : {mModelPane, mWinBackPane, mWinBackChild}) {
    if (pane != nullptr) pane->place(box);
  }
  // Half size without zoom, full size at the end of it.
  if (mBigWindowPane != nullptr) mBigWindowPane->setScale((1.0f + m) / 2.0f, (1.0f + m) / 2.0f);
  // 10: the arrow layout's pulse.
  float pulse = mArrowPulse.mValue;
  // While the end window is open the pulse runs on until it has fallen to 0.35 and is then held
  // there, so the arrows dim without a jump, to an alpha of about 89.
  if (!isEndWindowOpen()) {
    if (mArrowPulseOn) pulse = mArrowPulse.update();
  } else if (mArrowPulse.mValue > 0.35f) {
    pulse = mArrowPulse.update();
    if (pulse <= 0.35f) pulse = 0.35f;
  } else {
    pulse = 0.35f;
  }
  if (Q2DPane* root = layoutOf(mArrowScreen)) setAlpha(root, pulse * 255.0f);
  // 11: the marker's colour and the window's icon frame.
  if (mNewPane != nullptr && mNewIconColour != nullptr) setMarkerColour(mNewIconColour->mColour);
  if (mWindow != nullptr && mWindow->mIconFramePane != nullptr && mWindow->mAnims != nullptr &&
      mWindow->mAnimCount > 1) {
    std::uint8_t alpha = 255;
    if (firstMaterialAlpha(mWindow->mAnims[1], &alpha)) mWindow->mIconFramePane->setAlpha(alpha);
  }
  // 12: the list fades while the model shows.
  if (mModelReady) {
    // Fades out in six updates from full: 0.6, 0.36 and so on, with anything below 0.05 cut to 0.
    // Coming back takes at most four steps of 0.3.
    mListAlpha *= 0.6f;
    if (mListAlpha < 0.05f) mListAlpha = 0.0f;
  } else {
    mListAlpha = std::min(1.0f, mListAlpha + 0.3f);
  }
  // 13: the more-text marks fade over the last fifth of the text.
  if (isWindowOpen() && mWindow->mScreen != nullptr) {
    const float r = mWindow->scrollRemainder();
    // Meets 255 at exactly 0.2, so the fade starts without a step; a remainder of 0.1 gives 127.5.
    const float a = r < 0.2f ? r * 5.0f * 255.0f : 255.0f;
    for (Q2DPane* pane : {optional(mWindow->mScreen, "mg_yaji"), optional(mWindow->mScreen, "Pbtn_cu1"),
                          mWindowCupPane, mWindowArrowPane}) {
      setAlpha(pane, a);
    }
  }
  // 14: the list's alpha.
  if (mForceListAlpha) mListAlpha = 1.0f;
  // The effect layout and the model pane get opposite alphas, so one fades in as the other fades
  // out. The zoom hint goes with the model.
  if (Q2DPane* root = layoutOf(mEffectScreen)) setAlpha(root, mListAlpha * 255.0f);
  setAlpha(mModelPane, (1.0f - mListAlpha) * 255.0f);
  setAlpha(mHintZoom, (1.0f - mListAlpha) * 255.0f);
  // 15, 16.
  updateNameFade(255.0f);
  // 17: the request's id.
  if (mRequest == kModelRequest) mRequestId = mEntryKnown ? getObjectId(currentEntry()) : -1;
  // 18, 19.
  updateListEffects();
  // Nothing is stored before the fade-in is done or during the fade-out. With no current entry -1
  // is stored, which openingPosition() takes as nothing remembered.
  if (mFadeInDone && record != nullptr && record->mRememberedEntry != nullptr) {
    *record->mRememberedEntry = currentEntry();
  }
  return false;
}

// This flag lets input through and starts the storing of the remembered entry.
void TZukanBase::finishFadeIn() {
  mFadeInDone = true;
  if (mSelIcon != nullptr) mSelIcon->show();
}

// Cleared on each update of the fade-out, which shuts off input and the storing of the entry.
bool TZukanBase::updateFadeOut() {
  mFadeInDone = false;
  return TTestBase::updateFadeOut();
}

// Only a fade-out that came from leaving the book ends in kLeft; any other keeps its request.
void TZukanBase::finishFadeOut() {
  if (mRequest == kLeaveRequest) mRequest = kLeft;
}

// Each row's own height is read back from its pane, so the two cannot drift apart.
void TZukanBase::moveRowPanes(float dy) {
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
    setPaneY(mRows[i]->mPane, paneY(mRows[i]->mPane) + dy);
    mRows[i]->mY = paneY(mRows[i]->mPane);
  }
}

// Moves the list by one whole row without animation: the panes shift by one pitch, shiftRows()
// then turns the rows over, and the motion is left idle with no offset.
void TZukanBase::rollRows(bool forward) {
  if (mMotion == nullptr) return;
  moveRowPanes(forward ? -mMotion->mPitch : mMotion->mPitch);
  shiftRows(forward);
  mMotion->mOffset = 0.0f;
  mMotion->mState = TScrollMotion::kIdle;
  refreshSelection();
}

void TZukanBase::fillFrame(Graphics& graphics, int alpha) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DBox box;
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  graphics.mPerspGraph.setPort();
  // The alpha sits in the lowest byte and the colour bytes are 0, so this is always black, from
  // clear at 0 to solid at 255.
  graphics.mPerspGraph.setColor(static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)));
  graphics.mPerspGraph.fillBox(box);
}

// One marker layout is drawn once for each new entry, moved to the cell's top left corner every
// time.
void TZukanBase::drawNewMarkers(Graphics& graphics) {
  if (mNewPane == nullptr || mNewIconMsg == nullptr) return;
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
    TScrollRow* r = mRows[i];
    if (!r->mPane->isVisible() || r->mKind == TScrollRow::kBlank || r->mCells == nullptr) continue;
    auto mark = [&](TScrollCell* cell, float dy) {
      if (cell->mFrame == nullptr) return;
      const Q2DPoint3 at = cell->mFrame->getGlobalCorner(0);
      mNewPane->moveTo(at.x, at.y + dy);
      mNewIconScreen->draw(graphics, graphics.mPerspGraph);
    };
    if (r->mKind == TScrollRow::kNormal) {
      for (int c = 0; c < r->mCellCount; ++c) {
        // An empty cell still has a frame, so without this test it could get a marker.
        if (r->mCells[c]->mIndexPlusOne <= 0) continue;
        if (isNewEntry(mCompactList ? r->mFirstIndex + c : r->mFirstIndex + c, false)) mark(r->mCells[c], -12.5f);
      }
    } else if (r->mCellCount > 1 && isNewEntry(r->mFirstIndex, false)) {
      mark(r->mCells[1], -30.0f);
    }
  }
  mNewPane->moveTo(-300.0f, 0.0f);
}

// The order here is the stacking on the screen, back to front. The overlay alpha is also stepped
// here, so the darkening moves once per draw.
void TZukanBase::onDraw(Graphics& graphics) {
  Q2DGrafContext& graph = graphics.mPerspGraph;
  graph.setPort();
  if (mBgScreen != nullptr) mBgScreen->draw(graphics, graph);
  // The list and its new markers are both drawn inside this clip, so rows scrolling in or out are
  // cut at the edge. The full area has to be set again before the main layout.
  scissor(graphics, mListClip[0], mListClip[1], mListClip[2], mListClip[3]);
  if (mListScreen != nullptr) mListScreen->draw(graphics, graph);
  drawNewMarkers(graphics);
  scissor(graphics, 0.0f, 0.0f, 640.0f, 480.0f);
  if (mMainScreen != nullptr) mMainScreen->draw(graphics, graph);
  if (mSujiScreen != nullptr) mSujiScreen->draw(graphics, graph);
  if (mCelebrating && mEffectScreen != nullptr) mEffectScreen->draw(graphics, graph);
  if (mWindow != nullptr && mWindow->mState != TZukanWindow::kClosed) {
    if (mWindow->mState == TZukanWindow::kClosing) {
      // Steps of 20 up to 200, so the darkening takes ten draws each way. Smaller rests go
      // straight to 0.
      mOverlayAlpha = mOverlayAlpha <= 20 ? 0 : mOverlayAlpha - 20;
    } else {
      mOverlayAlpha = std::min(mOverlayAlpha + 20, 200);
    }
    fillFrame(graphics, mOverlayAlpha);
    // The main layout, with the name in it, is already under the darkening, so the name is drawn
    // again on top and comes up at the same pace. The next updateNameFade() sets its alpha anew.
    setAlpha(mNamePane, static_cast<float>(mOverlayAlpha));
    if (mNameMsg != nullptr) mNameMsg->draw(graphics, graph);
  }
  if (mCelebrating) {
    drawOverlay(graphics);
  } else {
    if (mWindow != nullptr) mWindow->draw(graphics, graph);
    if (mEffectScreen != nullptr) mEffectScreen->draw(graphics, graph);
  }
  if (mArrowScreen != nullptr) mArrowScreen->draw(graphics, graph);
  if (mSelIcon != nullptr) mSelIcon->show();
  graph.setPort();
  // The cast relies on the book being owned by a TZukanScene, which addBook() sees to.
  auto* scene = static_cast<TZukanScene*>(mOwner);
  if (scene != nullptr && scene->getEndWindow() != nullptr && scene->getEndWindow()->mIsShown) {
    const int target = scene->getEndWindow()->mIsOpen ? 200 : 0;
    // The end window shares the overlay alpha with the text window and moves it towards 200 or 0,
    // stopping exactly on the target.
    mOverlayAlpha = mOverlayAlpha < target ? std::min(mOverlayAlpha + 20, target) : std::max(mOverlayAlpha - 20, target);
    fillFrame(graphics, mOverlayAlpha);
  }
  // Drawn last so that the scene's fade covers everything: a fade alpha of 255 leaves the picture
  // clear, 0 makes it black.
  fillFrame(graphics, 255 - mFadeAlpha);
}

// --- TZukanScene ---

void TZukanScene::addBook(TZukanBase* book, QKRArchive* archive) {
  mBook = book;
  addObject(book, archive);
  mEndWindow = new (4) TConfirmEndWindow("endWindow");
  // The book is already added at this point and works without an end window; onDraw() tests for
  // it.
  if (mEndWindow == nullptr) return;
  addObject(mEndWindow, archive);
  mEndWindow->setMessage(Q2DTag("6018_00"));
}

bool TZukanScene::doStart(const ::Screen::StartSceneArg* arg) {
  if (mBook != nullptr) mBook->start(arg);
  return true;
}

// The two scenes differ only in the book they make; everything else is shared through addBook().
void TDEnemyScene::doCreateObj(QKRArchive* archive) { addBook(new (4) TEnemyZukan(), archive); }

void TDItemScene::doCreateObj(QKRArchive* archive) { addBook(new (4) TItemZukan(), archive); }

}  // namespace Delvane
