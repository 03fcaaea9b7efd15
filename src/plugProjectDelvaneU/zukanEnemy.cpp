// The creature book: its layouts and counters, the rows with the bosses'
// big icons over two rows, the steps of a list with big entries, the
// counters per creature and the opening on the remembered or a new
// creature.
#include <algorithm>
#include <cstdio>

#include "Delvane/zukan2D.h"
#include "Game/EnemyInfo.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "sysCommonU/SysPanic.h"
#include "zukanPanes.h"

namespace Delvane {

namespace {

using zukan::kFile;
using zukan::required;
using zukan::commonFlags;

// Gives null while there is no play data, so callers test the result before reading from it.
Game::TekiStat::TekiInfo* statsOf(int id) {
  return Game::playData != nullptr ? Game::playData->mTekiStat.getTekiInfo(id) : nullptr;
}

// The value of the carcass config named after the creature (0 when none).
int carcassValue(int id) {
  // The enemy's name is the key into the carcass list, and the first config that matches it
  // supplies the money value. A missing name or list manager gives 0, the same as no match.
  const char* name = Game::EnemyInfoFunc::getEnemyName(id);
  Game::PelletList::Mgr* pellets = Game::PelletList::Mgr::sInstance;
  if (name == nullptr || pellets == nullptr) return 0;
  Game::PelletConfigList& list = pellets->mLists[Game::PelletList::kCarcass];
  for (int i = 0; i < list.mCount; ++i) {
    Game::PelletConfig* config = list.getConfig(i);
    if (config != nullptr && config->isNamed(name)) return config->mParms.mMoney.mData;
  }
  return 0;
}

// onCreate applies the page 1 set when the window is made, and showFirstPage applies it again
// later, so a new window already has the look of the first page.
const std::int16_t kPage1Frame[4] = {165, 0, 0, 255};
const std::int16_t kPage1Icon0[4] = {255, 40, 40, 0};
const std::int16_t kPage1Icon1[4] = {255, 200, 200, 255};
const std::int16_t kPage2Frame[4] = {0, 195, 213, 255};
const std::int16_t kPage2Icon0[4] = {40, 40, 255, 0};
const std::int16_t kPage2Icon1[4] = {200, 200, 255, 255};

// The two digit tags go into the table ones first and tens second, while the base tag is a
// separate argument.
TNumberMsgId* msgIds(const char* base, const char* ones, const char* tens) {
  const std::uint64_t digits[2] = {Q2DTag(ones), Q2DTag(tens)};
  return new (4) TNumberMsgId(digits, Q2DTag(base), 2);
}

}  // namespace

// The index is the entry number used all over the book and the value is the creature id. Entry 16,
// for example, is id 29. The order matters: onCreate marks entries from 69 on as big and
// updateEntryCounters picks its blanks by entry number, so moving an id means changing both.
const std::int32_t TEnemyZukan::kEnemyIds[kEntries] = {
    2,  43, 42, 1,  45, 44, 35, 76, 31, 33, 26, 67, 24, 25, 75, 95, 29, 55, 78, 9,  10, 11, 12, 13, 14, 15, 65,
    28, 68, 63, 23, 32, 58, 41, 57, 72, 59, 62, 60, 61, 93, 101, 17, 18, 27, 3,  4,  5,  6,  7,  8,  84, 79, 77,
    16, 54, 38, 0,  48, 47, 50, 46, 81, 80, 88, 85, 87, 90, 52, 30, 34, 56, 53, 40, 70, 66, 71, 99, 94, 69, 73};

TEnemyZukan::TEnemyZukan() : TZukanBase("EnemyZukan") {}

TEnemyZukan::~TEnemyZukan() = default;

cw::Screen::DispMemberBase* TEnemyZukan::getDispMemberRecord() { return getDispMember(); }

// An entry outside the table, negative ones included, falls back to the first id, so the table is
// not read out of bounds.
int TEnemyZukan::getObjectId(int entry) { return entry >= 0 && entry < kEntries ? kEnemyIds[entry] : kEnemyIds[0]; }

// Without play data each non-negative entry counts as known. With it, the creature must have been
// met. onCreate builds the compact list from this answer.
bool TEnemyZukan::hasEntryIcon(int entry) {
  if (entry < 0) return false;
  if (Game::playData == nullptr) return true;
  const Game::TekiStat::TekiInfo* info = statsOf(getObjectId(entry));
  return info != nullptr && info->isMet();
}

// The message tables are made late in onCreate, which has several earlier returns. Until they
// exist this getter and the two page getters below give 0.
std::uint64_t TEnemyZukan::getEntryMsgId(int entry) { return mNameMsgIds != nullptr ? mNameMsgIds->getMsgId(entry) : 0; }

std::uint64_t TEnemyZukan::getFirstPageMsgId(int entry) {
  return mPage1MsgIds != nullptr ? mPage1MsgIds->getMsgId(entry) : 0;
}

std::uint64_t TEnemyZukan::getSecondPageMsgId(int entry) {
  return mPage2MsgIds != nullptr ? mPage2MsgIds->getMsgId(entry) : 0;
}

// With byEntry set, or in the full list, index is already an entry number. Otherwise it is a
// position in the compact list and is translated through mEntries first.
bool TEnemyZukan::isNewEntry(int index, bool byEntry) {
  if (Game::playData == nullptr || index < 0) return false;
  if (!byEntry && mCompactList) {
    if (index >= mEntryCount) return false;
    index = mEntries[index];
  }
  if (index >= kEntries) return false;
  const Game::TekiStat::TekiInfo* info = statsOf(getObjectId(index));
  // Of the two low flag bits, bit 0 must be set and bit 1 clear: a value of 1 counts as new, while
  // 0, 2 and 3 do not.
  return info != nullptr && (info->mFlags & 3) == 1;
}

void TEnemyZukan::showFirstPage() {
  // The sound is requested before the window is tested, so it does not depend on the window having
  // been created.
  playScreenSe(6198, kFile, __LINE__);
  if (mWindow == nullptr) return;
  mWindow->setFrameColour(kPage1Frame);
  mWindow->showIcon(0);
  mWindow->setIconColours(kPage1Icon0, kPage1Icon1);
}

void TEnemyZukan::showSecondPage() {
  playScreenSe(6199, kFile, __LINE__);
  if (mWindow == nullptr) return;
  mWindow->setFrameColour(kPage2Frame);
  mWindow->showIcon(1);
  mWindow->setIconColours(kPage2Icon0, kPage2Icon1);
}

bool TEnemyZukan::isEndWindowOpen() {
  // The cast is unchecked, so the owner of this screen has to be a TZukanScene or null.
  auto* scene = static_cast<TZukanScene*>(mOwner);
  return scene != nullptr && scene->isEndWindowOpen();
}

void TEnemyZukan::openEndWindow() {
  // The overlay starts again from 0 even when the scene has no end window to start.
  mOverlayAlpha = 0;
  auto* scene = static_cast<TZukanScene*>(mOwner);
  if (scene != nullptr && scene->getEndWindow() != nullptr) scene->getEndWindow()->start(nullptr);
}

bool TEnemyZukan::canMoveRight() {
  const int c = currentEntry();
  if (c < 0) return false;
  int last = kEntries;
  if (mCompactList) {
    if (mEntryCount == 0) return false;
    // The limit is an entry number, not a list position, because currentEntry is compared with it.
    last = mEntries[mEntryCount - 1];
    // While the cursor is on an ordinary entry, the limit is the last ordinary one, so the big
    // entries do not count as lying to its right. With entries 0, 5 and 70 listed, mFirstBigPos is
    // 2 and the limit at entry 5 is 5. Testing for more than 0 keeps the index from becoming -1.
    if (mFirstBigPos > 0 && c < mEntries[mFirstBigPos]) last = mEntries[mFirstBigPos - 1];
  }
  return c != last && last >= c + sCursorColumn;
}

// Works out price, killed and defeated numbers for the entry under the cursor, then decides
// separately which of them are left blank. An unknown entry gets three zeros and three blanks.
void TEnemyZukan::updateEntryCounters() {
  const int e = currentEntry();
  const bool known = e >= 0 && hasEntryIcon(e);
  std::uint32_t values[3] = {0, 0, 0};
  if (known) {
    const int id = getObjectId(e);
    const int price = carcassValue(id);
    if (price > 9999) Sys::panic(kFile, __LINE__, "price (%d) = %d\n", e, price);
    // The clamp keeps the number within four digits and turns a negative price into 0, as the max
    // calls below do for the two counts.
    values[0] = static_cast<std::uint32_t>(std::clamp(price, 0, 9999));
    if (const Game::TekiStat::TekiInfo* info = statsOf(id)) {
      values[1] = static_cast<std::uint32_t>(std::max(info->mTuffKillCount, 0));
      values[2] = static_cast<std::uint32_t>(std::max(info->mDefeatCount, 0));
    }
  }
  // The counters were given the addresses of these three elements in onCreate, so the values are
  // written in place, and before the scale-up is requested below.
  for (int k = 0; k < 3; ++k) mCounterValues[k] = values[k];
  bool blankPrice = !known, blankKilled = !known, blankDefeated = !known;
  if (known) {
    // The choice is by entry number, not creature id. Entry 16 blanks price and killed but still
    // shows defeated; entries 45 to 50 and 58 to 68 blank all three. An entry without a case keeps
    // all its numbers.
    switch (e) {
      case 8: case 21: case 34: case 35: case 71: case 75: case 77: case 79: case 80:
        blankPrice = true;
        break;
      case 16: case 17: case 19: case 20: case 54: case 57:
        blankPrice = blankKilled = true;
        break;
      case 22: case 26: case 28: case 30: case 31: case 33: case 44: case 52: case 53: case 55:
        blankKilled = true;
        break;
      default:
        if ((e >= 45 && e <= 50) || (e >= 58 && e <= 68)) blankPrice = blankKilled = blankDefeated = true;
        break;
    }
  }
  mEntryKnown = known;
  const std::pair<TScaleUpCounter*, bool> counters[3] = {
      {mPriceCounter, blankPrice}, {mKilledCounter, blankKilled}, {mDefeatedCounter, blankDefeated}};
  for (const auto& [counter, blank] : counters) {
    if (counter == nullptr) continue;
    counter->show();
    counter->setBlank(blank);
  }
  for (TScaleUpCounter* counter : {mEntryNoCounter, mPriceCounter, mDefeatedCounter, mKilledCounter}) {
    if (counter != nullptr) counter->requestScaleUp(false);
  }
}

// Tells whether the entry at x takes two rows. x is a list position in the compact list and an
// entry number in the full one. Anything out of range is false, so callers may pass p - 1 or a
// position past the end.
bool TEnemyZukan::big(int x) const {
  if (mBigFlags == nullptr) return false;
  if (mCompactList) return x >= 0 && x < mEntryCount && mBigFlags[mEntries[x]] != 0;
  return x >= 0 && x < kEntries && mBigFlags[x] != 0;
}

void TEnemyZukan::onRowFilled(int index, int position, bool forward) {
  // Eighteen cells are six rows of three. A compact list that small and not wrapping has its rows
  // filled with -1 in place of a position.
  if (mCompactList && mCellsUsed <= 18 && !mListWraps) position = -1;
  TZukanBase::onRowFilled(index, position, forward);
}

// Fills a row again after its kind has changed. The caller must set mKind first, since the
// position stays the same and just the half being shown differs.
void TEnemyZukan::refill(int index, int p, bool forward) {
  if (mCompactList) {
    onRowFilled(index, p, forward);
  } else if (TScrollRow* r = row(index)) {
    r->setIndex(p);
  }
}

// Moves p to the start of the following row while createRows lays out the compact list. The row's
// kind must already be set: for a big entry p stays put on the upper half and advances by one on
// the blank row below it. Reaching the end gives 0, which createRows takes as the sign to stop.
void TEnemyZukan::stepCreating(int& p, int index) {
  if (p < 0) {
    Sys::panic(kFile, 2853, "T2Assert");
    p = 0;
    return;
  }
  const TScrollRow* r = row(index);
  if (big(p)) {
    if (r != nullptr && r->mKind == TScrollRow::kBlank) ++p;
  } else {
    p += 3;
  }
  if (p >= (mCompactList ? mEntryCount : kEntries)) p = 0;
}

// Finds the index for the row that enters below, reusing the top row, which leaves the view. A big
// entry covers two neighbouring rows with the same mFirstIndex, marked either upper half then
// blank, or blank then lower half.
void TEnemyZukan::stepForward(int& p) {
  const int e = mCompactList ? mEntryCount : kEntries;
  TScrollRow* top = row(mTopRow);
  TScrollRow* bottom = row(mBottomRow);
  if (top == nullptr || bottom == nullptr) return;
  // The whole list fits in the rows (42 cells for 14 rows), so the reused row keeps its own index
  // and kind and the ring merely turns.
  if (mCellsUsed <= 3 * mRowCount) {
    p = top->mFirstIndex;
    return;
  }
  top->mKind = TScrollRow::kNormal;
  int n = 0;
  // Counts the rows that start at p. Two means both halves of a big entry are already in the ring,
  // so the step goes on to the next entry.
  for (int i = 0; i < mRowCount; ++i) n += mRows[i]->mFirstIndex == p ? 1 : 0;
  const bool hasBig = mCompactList ? mFirstBigPos >= 0 : true;
  bool checkBig = true;
  if (n == 2) {
    p += 1;
  } else {
    switch (bottom->mKind) {
      case TScrollRow::kNormal:
        if (!hasBig || n < 2) {
          const int q = p + 3;
          // The row before the first big entry may be short. With that entry at position 10 and p
          // at 9, the step goes to 10 and not to 12.
          p = mCompactList && p < mFirstBigPos && mFirstBigPos < q ? mFirstBigPos : q;
        } else {
          p = p == bottom->mFirstIndex && big(p) ? p + 1 : p + 3;
        }
        break;
      case TScrollRow::kBlank:
      case TScrollRow::kLowerHalf:
        if (p != bottom->mFirstIndex) {
          p += 1;
        } else {
          // The bottom row holds one half of a big entry and its partner is not below it. It is
          // turned into the upper half and refilled, and the reused row becomes the blank under
          // it, with p unchanged.
          bottom->mKind = TScrollRow::kUpperHalf;
          refill(mBottomRow, p, true);
          top->mKind = TScrollRow::kBlank;
          checkBig = false;
        }
        break;
      case TScrollRow::kUpperHalf:
        if (p == bottom->mFirstIndex) {
          // The upper half is already at the bottom, so the reused row becomes its blank lower
          // partner with the same index.
          top->mKind = TScrollRow::kBlank;
        } else {
          Sys::panic(kFile, 2921, "T2Assert");
        }
        checkBig = false;
        break;
      default: break;
    }
  }
  // Going down, a big entry's upper half comes into view first. checkBig is off where the row was
  // just made a blank partner, as this would overwrite that kind.
  if (checkBig && p >= 0 && p < e && big(p)) top->mKind = TScrollRow::kUpperHalf;
  if (p >= e) p = 0;
  if (mCompactList) {
    top->mFirstIndex = p;
  } else {
    top->setIndex(p);
  }
}

// The mirror of stepForward: the bottom row is reused above the top one, and p receives the index
// it must show.
void TEnemyZukan::stepBackward(int& p) {
  const int e = mCompactList ? mEntryCount : kEntries;
  TScrollRow* top = row(mTopRow);
  TScrollRow* bottom = row(mBottomRow);
  if (top == nullptr || bottom == nullptr) return;
  if (mCompactList && !mCreatingRows && mCellsUsed <= 3 * mRowCount) {
    p = bottom->mFirstIndex;
    return;
  }
  const int before = ringPrevious(mBottomRow);
  TScrollRow* prev = row(before);
  // The bottom row carries the lower half of a big entry and is about to leave. The blank row
  // above it takes over as the upper half, which has to happen before the bottom row's kind is
  // reset.
  if (prev != nullptr && prev->mKind == TScrollRow::kBlank && prev->mFirstIndex == bottom->mFirstIndex) {
    prev->mKind = TScrollRow::kUpperHalf;
    refill(before, prev->mFirstIndex, false);
  }
  bottom->mKind = TScrollRow::kNormal;
  int n = 0;
  for (int i = 0; i < mRowCount; ++i) n += mRows[i]->mFirstIndex == p ? 1 : 0;
  // The step back from a row start: to the previous row of three, or from
  // the first big entry to the ordinary row before it.
  auto backFromStart = [&](int from) {
    // With the first big entry at position 10, the row before it holds position 9 alone, so the
    // step is 10 % 3 = 1. At position 9 that row is full and the step is 3; at position 2 the step
    // is 2, back to 0.
    int r = 3;
    if (mFirstBigPos >= 0 && from == mFirstBigPos) r = from < 3 ? from : (from % 3 == 0 ? 3 : from % 3);
    return from - r;
  };
  enum { kCheckBig, kCheckNegative, kDone } next = kCheckBig;
  if (n == 2) {
    if (p > 0 && big(p - 1)) {
      p -= 1;
    } else {
      p = backFromStart(p);
      next = kCheckNegative;
    }
  } else {
    switch (top->mKind) {
      case TScrollRow::kBlank:
      case TScrollRow::kUpperHalf:
        if (p != top->mFirstIndex) {
          p -= 1;
          next = kCheckNegative;
        } else {
          // Just one half of the entry is at the top. It becomes the lower half and the reused row
          // the blank above it, so p stays and the big check is skipped.
          top->mKind = TScrollRow::kLowerHalf;
          refill(mTopRow, p, false);
          bottom->mKind = TScrollRow::kBlank;
          next = kDone;
        }
        break;
      case TScrollRow::kNormal:
        if (p > 0 && big(p - 1)) {
          p -= 1;
        } else {
          const int r = mFirstBigPos >= 0 && p == mFirstBigPos ? p - backFromStart(p) : 3;
          p -= r;
          if (p < 0) {
            // Stepping back past the start wraps to the end. The full list ends in a big entry, so
            // its last row starts at the last entry itself.
            if (!mCompactList) {
              p = kEntries - 1;
            } else if (mFirstBigPos < 0) {
              // Without big entries the last row may be short: 8 entries leave 2 in it, so it
              // starts at position 6.
              const int rest = mEntryCount < 3 ? mEntryCount : (mEntryCount % 3 == 0 ? 3 : mEntryCount % 3);
              p = mEntryCount - rest;
            } else {
              // Big entries have the highest numbers and so stand at the end of the compact list,
              // which makes the last position a row of its own.
              p = mEntryCount - 1;
            }
          }
        }
        break;
      case TScrollRow::kLowerHalf:
        if (p == top->mFirstIndex) {
          bottom->mKind = TScrollRow::kBlank;
        } else {
          Sys::panic(kFile, 3068, "T2Assert");
        }
        next = kDone;
        break;
      default: break;
    }
  }
  if (next == kCheckNegative && p >= 0) next = kCheckBig;
  // Going up, the lower half of a big entry comes into view first.
  if (next == kCheckBig && big(p)) bottom->mKind = TScrollRow::kLowerHalf;
  if (p < 0) p = e - 3;
  if (mCompactList) {
    bottom->mFirstIndex = p;
  } else {
    bottom->setIndex(p);
  }
}

void TEnemyZukan::stepEntryIndex(int& index, bool forward) {
  if (forward) {
    stepForward(index);
  } else {
    stepBackward(index);
  }
}

// Binds the 14 row panes and their cells, then gives each row its first index and kind. The
// compact list must already be built, since mEntryCount, mCellsUsed and mFirstBigPos are read
// here.
void TEnemyZukan::createRows(T2DScreen::Mgr* layout) {
  // Listed in row order, which is not the order of the numbers in the names: 07 comes before 06.
  static const char* const kRowPanes[14] = {"Tmenu12", "Tmenu13", "Tmenu00", "Tmenu01", "Tmenu02",
                                            "Tmenu03", "Tmenu04", "Tmenu05", "Tmenu07", "Tmenu06",
                                            "Tmenu08", "Tmenu09", "Tmenu10", "Tmenu11"};
  mRowCount = 14;
  mTopRow = 0;
  mCursorRow = 6;
  mBottomRow = 13;
  mRows = newHeapArray<TScrollRow*>(mRowCount);
  if (mRows == nullptr || layout == nullptr) return;
  for (int r = 0; r < mRowCount; ++r) {
    // Skips "Tmenu" and leaves the two digits, so row 0 yields "12" and its first cell the tags
    // Pn12_0_1, Pn12_0_2, Pim12_00 and Pme12_00.
    const char* digits = kRowPanes[r] + 5;
    auto* made = new (4) TScrollRow();
    mRows[r] = made;
    made->mOwner = this;
    made->mPane = required(layout, kRowPanes[r], __LINE__);
    if (made->mPane == nullptr) {
      // Clearing mRows is what lets onCreate notice the failure after createCommon and stop.
      mRowCount = static_cast<std::int16_t>(r);
      mRows = nullptr;
      return;
    }
    made->mY = paneY(made->mPane);
    made->createCells(3, getEntryCount() - 1);
    char tags[12][12];
    for (int c = 0; c < 3; ++c) {
      std::snprintf(tags[c], sizeof tags[c], "Pn%s_%d_1", digits, c);
      std::snprintf(tags[c + 3], sizeof tags[c + 3], "Pn%s_%d_2", digits, c);
      std::snprintf(tags[c + 6], sizeof tags[c + 6], "Pim%s_%02d", digits, c);
      std::snprintf(tags[c + 9], sizeof tags[c + 9], "Pme%s_%02d", digits, c);
    }
    // Three panes do not follow the naming pattern. Row 10 has the digits 08, yet its third Pme
    // pane is Pme07_05; rows 12 and 13 each take one Pim pane from the 09 group.
    if (r == 10) std::snprintf(tags[11], sizeof tags[11], "Pme07_05");
    if (r == 12) std::snprintf(tags[8], sizeof tags[8], "Pim09_03");
    if (r == 13) std::snprintf(tags[6], sizeof tags[6], "Pim09_08");
    for (int c = 0; c < 3 && made->mCells != nullptr; ++c) {
      TScrollCell* cell = made->mCells[c];
      // The counter is handed the address of the cell's number, not its value, so the cell must
      // stay where it is.
      TScaleUpCounter* counter =
          attachScaleUpCounterPair(layout, Q2DTag(tags[c]), Q2DTag(tags[c + 3]),
                                   reinterpret_cast<const std::uint32_t*>(&cell->mIndexPlusOne), 2, mArchive);
      Q2DPane* icon = required(layout, tags[c + 6], __LINE__);
      // The type is tested because the cast to Q2DPicture further down is unchecked. A pane of
      // another type is passed on as null.
      if (icon != nullptr && icon->getTypeId() != Q2DPicture::kTypeId) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        icon = nullptr;
      }
      cell->setPanes(counter, static_cast<Q2DPicture*>(icon), required(layout, tags[c + 9], __LINE__));
    }
  }
  mTopLimit = mRows[0]->mY;
  mBottomLimit = mRows[mRowCount - 1]->mY;
  mCreatingRows = true;
  int running = 0;
  // An empty compact list counts as used up from the start, so its rows are all filled with -1.
  bool wrapped = mCompactList && mEntryCount == 0;
  // Each row's kind follows from the row before it. With five listed entries and the first big one
  // at position 3, the rows are filled from 0, 3, 3, 4 and 4, and the other nine get -1. The full
  // list simply starts at 0, 3, 6 and so on.
  for (int i = 0; i < mRowCount; ++i) {
    TScrollRow* r = mRows[i];
    int kind = TScrollRow::kNormal;
    int position = mCompactList ? running : 3 * i;
    if (i >= 1) {
      const int first = mRows[i - 1]->mFirstIndex;
      const int previousKind = mRows[i - 1]->mKind;
      // The row after a half of a big entry repeats its index as the blank partner.
      if (previousKind == TScrollRow::kUpperHalf || previousKind == TScrollRow::kLowerHalf) {
        kind = TScrollRow::kBlank;
        position = first;
      } else {
        if (previousKind == TScrollRow::kBlank) {
          position = first + 1;
        } else {
          position = running == mFirstBigPos ? running : first + 3;
        }
        const bool inList = !mCompactList || position < mEntryCount;
        if (inList && big(position)) kind = TScrollRow::kUpperHalf;
      }
    }
    r->mKind = kind;
    if (!mCompactList) {
      onRowFilled(i, position, true);
    } else if (wrapped) {
      onRowFilled(i, -1, true);
    } else {
      int next = running;
      // Has to follow the assignment of mKind, which stepCreating reads, and the row is then
      // filled with the old value of running, not the advanced one.
      stepCreating(next, i);
      onRowFilled(i, running, true);
      if (next == 0 || mCellsUsed < 3) wrapped = true;
      running = next;
      if (running < mFirstBigPos && mFirstBigPos < running + 3) running = mFirstBigPos;
    }
  }
  mCreatingRows = false;
}

// Builds the list data first, then the layouts and counters, then the rows, and last scrolls to
// the opening entry. Any missing piece ends the setup early, so the other methods test their
// pointers.
void TEnemyZukan::onCreate(QKRArchive* archive) {
  mArchive = archive;
  mMaxSpeed = 10.0f;
  mDecay = 0.99f;
  mAccel = 1.1f;
  mNearFactor = 1.5f;
  mInitSpeed = 2.5f;
  mRecord = zukanMemberOf(getDispMember(), DispMemberZukanEnemy::kMember, 2012);
  if (mRecord == nullptr) return;
  mEndWindowRecord = new (4) cw::Screen::DispMemberWorldMapInfoWin0();
  if (mEndWindowRecord != nullptr) {
    mEndWindowRecord->mAnswer = 0;
    mEndWindowRecord->mMessageId1 = Q2DTag("4710_00");
    mEndWindowRecord->mMessageId2 = Q2DTag("4711_00");
    mEndWindowRecord->mValue = 180;
    mEndWindowRecord->mInitialCursor = 0;
    mRecord->mEndWindowMember = mEndWindowRecord;
    mRecord->addSubMember(mEndWindowRecord);
  }
  mFollowWindow = true;
  mBigFlags = static_cast<std::uint8_t*>(QKRHeap::alloc(kEntries, 4, nullptr));
  if (mBigFlags == nullptr) return;
  // Entries 69 to 80 are the big ones.
  for (int e = 0; e < kEntries; ++e) mBigFlags[e] = e >= 69 ? 1 : 0;
  // Bit 0 of the common flags forces the full list.
  if ((commonFlags() & 1) != 0) mCompactList = false;
  // -1 means no big entry was recorded. The full list keeps -1 although it has big entries; its
  // first one is at 69, a multiple of 3, so no row before it is short.
  mFirstBigPos = -1;
  if (mCompactList) {
    mEntries = static_cast<std::int32_t*>(QKRHeap::alloc(sizeof(std::int32_t) * kEntries, 4, nullptr));
    if (mEntries == nullptr) return;
    for (int e = 0; e < kEntries; ++e) {
      if (!hasEntryIcon(e)) continue;
      // Stores the list position, not the entry number, so it must come before mEntryCount is
      // raised. Known entries 3, 10 and 70 give mFirstBigPos 2.
      if (mFirstBigPos < 0 && mBigFlags[e] != 0) mFirstBigPos = mEntryCount;
      mEntries[mEntryCount++] = e;
    }
    if (mEntryCount == 0) mListWraps = false;
  }

  // The layouts.
  mMainScreen = new (4) TScreenBase(archive, 2);
  mMainScreen->create("new_seibutuzukan_main.blo", 0x20000);
  if (mMainScreen->mScreen == nullptr) return;
  mMainScreen->addAnim("new_seibutuzukan_main.bck");
  mMainScreen->addAnim("new_seibutuzukan_main.bpk");
  if (required(mMainScreen->mScreen, "ota3dl", 2142) == nullptr) return;
  mScrollArrow = cw::Screen::setCallBackTreasure3DSmall(archive, mMainScreen->mScreen, Q2DTag("ota3dl"));
  if (mScrollArrow == nullptr) {
    Sys::panic(kFile, 2143, "T2Assert");
    return;
  }
  if (mScrollArrow->mAnim != nullptr) mScrollArrow->mAnim->setSpeed(0.0f);
  mScrollArrowState.init(mScrollArrow);
  mScrollArrowState.playWhole();
  mBgScreen = new (4) TScreenBase(archive, 0);
  mBgScreen->create("new_seibutuzukan_bg.blo", 0x20000);
  mEffectScreen = new (4) TScreenBase(archive, 1);
  mEffectScreen->create("new_seibutuzukan_effect.blo", 0x20000);
  if (mBgScreen->mScreen == nullptr || mEffectScreen->mScreen == nullptr) return;
  mEffectScreen->addAnim("new_seibutuzukan_effect.btk");
  if (Q2DPane* large = mEffectScreen->mScreen->findByTag(Q2DTag("Pmodel_l"))) large->hide();

  QKRHeap* previous = QKRHeap::getCurrentHeap();
  // From here on the current heap may be the record's own. Each return below has to restore the
  // previous heap, or later allocations would go to the wrong one.
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  mListScreen = new (4) TListScreen(archive, 0);
  mListScreen->create("new_seibutuzukan_list.blo", 0x20000);
  mSecondPageAvailable = (commonFlags() & 4) != 0;
  mSujiScreen = new (4) TScreenBase(archive, 0);
  mSujiScreen->create("new_seibutuzukan_suji.blo", 0x20000);
  if (mListScreen->mScreen == nullptr || mSujiScreen->mScreen == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  mPriceCounter = makeCounter(4, 4, "Pgisei15", "Pgisei14", "Pgisei12", &mCounterValues[0]);
  mKilledCounter = makeCounter(10, 4, "Pgisei00", "Pgisei01", "Pgisei03", &mCounterValues[1]);
  mDefeatedCounter = makeCounter(10, 4, "Ptaosi00", "Ptaosi01", "Ptaosi03", &mCounterValues[2]);
  mEntryNoCounter = attachScaleUpCounter(mSujiScreen->mScreen, Q2DTag("Ptekino1"), &mShownNumber, 3, archive);
  if (mCompactList && mEntryNoCounter != nullptr && mEntryNoCounter->mMotherPane != nullptr) {
    mEntryNoCounter->mMotherPane->hide();
  }
  for (const char* tag : {"Pgisei00", "Pgisei01", "Pgisei02", "Pgisei03", "Pgisei12", "Pgisei13", "Pgisei14",
                          "Pgisei15", "Ptaosi00", "Ptaosi01", "Ptaosi02", "Ptaosi03"}) {
    if (Q2DPane* pane = mSujiScreen->mScreen->findByTag(Q2DTag(tag))) pane->hide();
  }
  mWindow = new (4) TZukanWindow(archive);
  mWindow->create("zukan_mess_window.blo", 0x20000);
  if (mWindow->mScreen == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  mWindow->addAnim("zukan_mess_window.bpk");
  mWindowArrowPane = required(mWindow->mScreen, "ota3ds", 2265);
  if (mWindowArrowPane != nullptr) {
    mWindowArrow = cw::Screen::setCallBackTreasure3DSmall(archive, mWindow->mScreen, Q2DTag("ota3ds"));
    if (mWindowArrow == nullptr) Sys::panic(kFile, 2266, "T2Assert");
    if (mWindowArrow != nullptr && mWindowArrow->mAnim != nullptr) mWindowArrow->mAnim->setSpeed(1.0f);
  }
  mWindowCupPane = required(mWindow->mScreen, "P3dcap", 2271);
  mArrowScreen = new (4) TScreenBase(archive, 0);
  mArrowScreen->create("new_seibutuzukan_yajirushi.blo", 0x20000);

  mNameMsgIds = msgIds("1300_00", "1301_00", "1310_00");
  mPage1MsgIds = msgIds("1800_00", "1801_00", "1810_00");
  mPage2MsgIds = msgIds("1700_00", "1701_00", "1710_00");
  mWindow->setFrameColour(kPage1Frame);
  mWindow->setIconColours(kPage1Icon0, kPage1Icon1);

  if (mCompactList) {
    // A big entry takes two full rows, so it counts as 6 cells: four ordinary and two big entries
    // make 16. The full list counts one per entry, already more than the 42 cells of the rows.
    for (int p = 0; p < mEntryCount; ++p) mCellsUsed += mBigFlags[mEntries[p]] != 0 ? 6 : 1;
  } else {
    mCellsUsed = kEntries;
  }
  createCommon(archive);
  if (mRows == nullptr || mMotion == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  // A list of at most 39 cells leaves at least one of the 14 rows free, so it does not wrap.
  if (mCompactList && mCellsUsed <= 3 * mRowCount - 3) mListWraps = false;

  // Rolled back until the list's first row sits in the cursor band.
  for (int pass = 0; pass < 6; ++pass) rollRows(false);

  const int length = mCompactList ? mEntryCount : kEntries;
  const int w = openingPosition(kEntries);
  if (w >= 0) {
    if (w < 3) {
      // The first row is already in the cursor band, so the column is all that needs setting.
      sCursorColumn = w % 3;
    } else {
      // Each pass rolls one row, and a turn of the list has at most two
      // rows an entry (a big entry's two halves): past that the place is
      // not in the list and the search ends.
      for (int pass = 0; pass <= 2 * length; ++pass) {
        TScrollRow* cursor = row(mCursorRow);
        if (cursor == nullptr) break;
        const int y = cursor->mFirstIndex;
        int z = y + 3;
        // Ends the row at the first big entry, so a target there is not taken for a cell of the
        // short row before it.
        if (mCompactList && y < mFirstBigPos && mFirstBigPos < y + 3) z = mFirstBigPos;
        // For position 7 the rows starting at 0 and 3 are rolled past; the row at 6 ends before 9,
        // and the column becomes 1.
        if (w < z && cursor->mKind == TScrollRow::kNormal) {
          if (w - y > 2) Sys::panic(kFile, 2431, "T2Assert");
          sCursorColumn = std::clamp(w - y, 0, 2);
          break;
        }
        if (w < z) {
          // A big entry spans two rows, so the panes move by half a row pitch to centre it on the
          // cursor, in the middle column.
          moveRowPanes(-0.5f * mMotion->mPitch);
          sCursorColumn = 1;
          break;
        }
        rollRows(true);
      }
    }
    refreshSelection();
  }
  mLastEntry = currentEntry();
  // The window starts with the first page's text, which needs mPage1MsgIds from above.
  if (mLastEntry >= 0 && mWindowTextPane != nullptr) mWindowTextPane->setUserInfo(getFirstPageMsgId(mLastEntry));
  QKRHeap::makeCurrent(previous);
}

}  // namespace Delvane
