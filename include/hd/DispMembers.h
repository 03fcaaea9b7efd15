// File: hd/DispMembers.h
//
// The display records of the result and event screens (owner 'HD') as far
// as the game 2D manager builds, fills and reads them; each screen's own
// fields join when its screen is built. Game thread.
#pragma once

#include <cstdint>

#include "cw/DispMember.h"

class QKRHeap;

namespace Game::Result {
class TNode;
}
namespace T2DScreen {
class Mgr;
}

namespace hd::Screen {

constexpr std::uint32_t kOwnerHD = cw::Screen::makeId("HD");

template <std::uint32_t Member, typename Self, typename Base = cw::Screen::DispMemberBase>
class HdRecord : public Base {
 public:
  static constexpr std::uint32_t kMember = Member;
  std::uint32_t getSize() const override { return sizeof(Self); }
  std::uint32_t getOwnerID() const override { return kOwnerHD; }
  std::uint32_t getMemberID() const override { return Member; }
};

// The result screens' common progress word.
class HdState : public cw::Screen::DispMemberBase {
 public:
  std::int32_t mState = 0;
};

template <std::uint32_t Member, typename Self>
using HdStateRecord = HdRecord<Member, Self, HdState>;

// The cave result (scene 20000): the rows brought out of the cave and the
// figures of the tally; the screen writes its result code into the state
// word (0 running, 1 finished).
class DispCaveResult : public HdStateRecord<cw::Screen::makeId("RSLT"), DispCaveResult> {
 public:
  DispCaveResult() = default;
  // Counts the list holder's rows, the rows with a unit price or a loss,
  // the losses, and the pokos of the rows that are not lost corpses.
  DispCaveResult(Game::Result::TNode* resultList, std::int32_t caveLosses, std::int32_t collected,
                 std::int32_t treasureTotal, std::int32_t pokoTotal, std::uint8_t debtRepaid, QKRHeap* heap,
                 std::uint8_t newlyComplete);

  // Made current while the screen makes its objects (when not null).
  QKRHeap* mHeap = nullptr;
  Game::Result::TNode* mResultList = nullptr;
  std::int32_t mRowCount = 0;
  std::int32_t mMarkedRowCount = 0;
  std::int32_t mLostSum = 0;
  // The cave's treasures collected so far, and how many it holds.
  std::int32_t mCollected = 0;
  std::int32_t mTreasureTotal = 0;
  std::int32_t mPokoSum = 0;
  // The poko total after the cave.
  std::int32_t mPokoTotal = 0;
  // Tufflets lost in the cave.
  std::int32_t mCaveLosses = 0;
  std::uint8_t mDebtRepaid = 0;
  // The cave has just been completed: the completion animation plays.
  std::uint8_t mNewlyComplete = 0;
};
// One category of the final result: the screen of its picture, this
// play's value, the high-score table's three best and the place this play
// reached (0 ... 2; another value: none).
struct FinalResultImage {
  static constexpr int kCount = 16;
  T2DScreen::Mgr* mScreen = nullptr;
  std::int32_t mValue = -1;
  std::int32_t mFirst = -1;
  std::int32_t mSecond = -1;
  std::int32_t mThird = -1;
  std::int32_t mRank = -1;
  std::uint8_t mDrawn = 0;
};

// The final result (scene 20006); the screen writes its result code into
// the state word (0 running, 1 finished).
class DispFinalResult : public HdStateRecord<cw::Screen::makeId("RSLT"), DispFinalResult> {
 public:
  DispFinalResult() = default;
  DispFinalResult(FinalResultImage* images, std::int32_t complete, QKRHeap* heap)
      : mImages(images), mKind(complete), mHeap(heap) {}

  // The sixteen categories in display order (null: none to show).
  FinalResultImage* mImages = nullptr;
  // 0 the debt ending, 1 every treasure (the title shown).
  std::int32_t mKind = 0;
  // The ranks the story records were entered with.
  std::int32_t mRecordResult = 0;
  // Where the screen may allocate.
  QKRHeap* mHeap = nullptr;
};
// ---- The day-end result pages (scenes 20010 and 20003 to 20005) ----

class DispDayEndResultTitl : public HdRecord<cw::Screen::makeId("TITL"), DispDayEndResultTitl> {};

class DispDayEndResultItem : public HdRecord<cw::Screen::makeId("ITEM"), DispDayEndResultItem> {
 public:
  DispDayEndResultItem() = default;
  // Counts the rows of the list holder's children and sums their counts
  // and poko values.
  DispDayEndResultItem(Game::Result::TNode* resultList, std::int32_t pelletCount, std::int32_t pokoTotal,
                       std::uint8_t debtRepaid);

  Game::Result::TNode* mResultList = nullptr;
  std::int32_t mRowCount = 0;
  std::int32_t mCountSum = 0;
  // The pokos earned today.
  std::int32_t mPokoSum = 0;
  std::int32_t mPelletCount = 0;
  // The poko total after today.
  std::int32_t mPokoTotal = 0;
  std::uint8_t mDebtRepaid = 0;
  // Set by the items page the first time it is made.
  std::uint8_t mShown = 0;
};

// The tufflet counts of the increase page, in row order colour 1, 2, 0,
// 4, 3 and then the all-colours figure.
struct IncPData {
  static constexpr int kColours = 6;
  static constexpr int kCauses = 8;
  static constexpr int kRowColour[5] = {1, 2, 0, 4, 3};

  // From the play data at the day's end: both per-colour tallies, the
  // day's losses (then folded into the all-time ones, which clears them),
  // the all-time losses and the keepable colours; then the tallies are
  // committed (today's become the previous ones).
  void collect();

  std::int32_t mBefore[kColours] = {};
  std::int32_t mAfter[kColours] = {};
  // By cause 0 to 6, index 7 the total.
  std::int32_t mLossToday[kCauses] = {};
  std::int32_t mLossTotal[kCauses] = {};
  // Bit k: the colour of row k + 1 can be kept in a nest.
  std::uint8_t mContainers = 0;
};

class DispDayEndResultIncP : public HdRecord<cw::Screen::makeId("INCP"), DispDayEndResultIncP> {
 public:
  IncPData* mCounts = nullptr;
  std::uint8_t mShown = 0;
  // Set once the loss panel has been tallied.
  std::uint8_t mLossShown = 0;
};

class DispDayEndResultMail : public HdRecord<cw::Screen::makeId("MAIL"), DispDayEndResultMail> {
 public:
  DispDayEndResultMail() = default;
  DispDayEndResultMail(QKRHeap* heap, std::int32_t mailKind) : mHeap(heap), mMailKind(mailKind) {}

  // Where the mail scene makes the icons' heap; null: no new mail today.
  QKRHeap* mHeap = nullptr;
  // The icons' heap once the day's mail is chosen.
  QKRHeap* mIconHeap = nullptr;
  std::int32_t mMailKind = 0;
  // 0 running, 1 done, 2 done after the save prompt's third answer.
  std::int32_t mResultCode = 0;
  std::uint8_t mAnnounced = 0;
  std::int32_t mChosenMail = -1;
  std::int32_t mDay = 0;
};

// The whole record the day-end pages share; every page keeps a copy and
// hands it on, so what one page writes the following pages see.
class DispDayEndResult : public HdRecord<cw::Screen::makeId("RSLT"), DispDayEndResult> {
 public:
  DispDayEndResult() { onClearSubMember(); }
  DispDayEndResult(const DispDayEndResult& other) = delete;
  DispDayEndResult& operator=(const DispDayEndResult&) = delete;
  // The four sub-records linked in order (a copy's links point into it).
  void onClearSubMember() override;

  DispDayEndResultTitl mTitl;
  DispDayEndResultItem mItem;
  DispDayEndResultIncP mIncP;
  DispDayEndResultMail mMail;
};

// The mail kind a day deserves by the poko total and the progress flags.
std::int32_t dayEndMailKind(std::int32_t pokoTotal, std::uint8_t clearFlags);
class DispPayDept : public HdRecord<cw::Screen::makeId("DEPT"), DispPayDept> {
 public:
  DispPayDept() = default;
  DispPayDept(std::int32_t kind, std::int32_t percent) : mKind(kind), mPercent(percent) {}
  // 0 the share repaid, 1 repaid in full, 2 a treasure handed over.
  std::int32_t mKind = 0;
  // 0 ... 99, two digits for kind 0.
  std::int32_t mPercent = 0;
};
class DispWinLoseReason : public HdRecord<cw::Screen::makeId("_RSN"), DispWinLoseReason> {
 public:
  // Per half: 1 captain down, 2 tufflets lost, 3 treasure, -1 none.
  std::int32_t mReason[2] = {-1, -1};
};

// The ready-go banner's record: 0 until the go moment, then 1 (written by
// the screen); two banners; the final-floor banner follows; 0 battle, 1
// challenge.
class DispReadyGo : public HdRecord<cw::Screen::makeId("Y_GO"), DispReadyGo> {
 public:
  DispReadyGo(std::uint8_t twoPlayer, std::uint8_t finalFloor, std::int32_t mode)
      : mTwoPlayer(twoPlayer), mFinalFloor(finalFloor), mMode(mode) {}
  std::int32_t mState = 0;
  std::uint8_t mTwoPlayer;
  std::uint8_t mFinalFloor;
  std::int32_t mMode;
};

class DispFinalFloor : public HdRecord<cw::Screen::makeId("_FLR"), DispFinalFloor> {
 public:
  explicit DispFinalFloor(std::uint8_t twoPlayer) : mTwoPlayer(twoPlayer) {}
  std::uint8_t mTwoPlayer;
};

class DispWinLose : public HdRecord<cw::Screen::makeId("LOSE"), DispWinLose> {
 public:
  DispWinLose(std::int32_t kind, std::int32_t state) : mKind(kind), mState(state) {}
  // Which layouts the screen shows (4 one time-up layout, 5 two).
  std::int32_t mKind;
  std::int32_t mState;
};

}  // namespace hd::Screen
