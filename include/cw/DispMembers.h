// File: cw/DispMembers.h
//
// The display records of the HUD, menu and prompt screens (owner 'CWA')
// as far as the game 2D manager fills and reads them; each screen's own
// fields join when its screen is built. Copied by value into their
// scenes. Game thread.
#pragma once

#include <cstdint>

#include "cw/DispMemberSMenu.h"
#include "cw/HudScreens.h"
#include "sysVTU/Delegate.h"

class Controller;
struct Rectf;

namespace cw::Screen {

template <std::uint32_t Member, typename Self, typename Base = DispMemberBase>
using CwRecord = SMenuRecord<Member, Self, Base>;

// The day-end countdown's and the hurry-up screen's records inside the
// ground record (owner 'DLDL'): the current day ratio and the ratio at
// which they start.
class DispMemberDayEndCount : public DispMemberBase {
 public:
  static constexpr std::uint32_t kOwner = makeId("DLDL");
  static constexpr std::uint32_t kMember = makeId("NDCD");
  std::uint32_t getSize() const override { return sizeof(DispMemberDayEndCount); }
  std::uint32_t getOwnerID() const override { return kOwner; }
  std::uint32_t getMemberID() const override { return kMember; }
  float mCurrent = 0.9f;
  float mStart = 0.9f;
};

class DispMemberHurryUp : public DispMemberBase {
 public:
  static constexpr std::uint32_t kOwner = makeId("DLDL");
  static constexpr std::uint32_t kMember = makeId("RYUP");
  std::uint32_t getSize() const override { return sizeof(DispMemberHurryUp); }
  std::uint32_t getOwnerID() const override { return kOwner; }
  std::uint32_t getMemberID() const override { return kMember; }
  float mCurrent = 0.8f;
  float mRatio = 0.8f;
};

// What the ground HUD shows; the game state fills it every frame.
class DispMemberGround : public CwRecord<makeId("OUND"), DispMemberGround> {
 public:
  DispMemberGround() { onClearSubMember(); }
  DispMemberGround(const DispMemberGround& other) : SMenuRecord(other) { copyFields(other); }
  DispMemberGround& operator=(const DispMemberGround& other) {
    copyFields(other);
    return *this;
  }
  void onClearSubMember() override {
    mSubMember = nullptr;
    addSubMember(&mDayEndCount);
    addSubMember(&mHurryUp);
  }

  CounterStatus mCounters;
  NaviStatus mNavi[2];
  float mTreasureDistance = 900.0f;
  // The treasure search's result; 5 when no captain is active.
  std::int32_t mSensorState = 1;
  std::uint8_t mSensorOwned = 0;
  std::uint8_t mSunMeterShown = 1;
  // 0 the second captain, 1 the alternate one (face set 2).
  std::uint8_t mSecondCaptainKind = 0;
  std::uint8_t mSpray0Known = 0, mSpray1Known = 0;
  std::uint8_t mSpray0Appears = 0, mSpray1Appears = 0;
  std::uint8_t mSensorLamp = 0, mSensorFirst = 0;
  DispMemberDayEndCount mDayEndCount;
  DispMemberHurryUp mHurryUp;

 private:
  void copyFields(const DispMemberGround& o) {
    mCounters = o.mCounters;
    mNavi[0] = o.mNavi[0];
    mNavi[1] = o.mNavi[1];
    mTreasureDistance = o.mTreasureDistance;
    mSensorState = o.mSensorState;
    mSensorOwned = o.mSensorOwned;
    mSunMeterShown = o.mSunMeterShown;
    mSecondCaptainKind = o.mSecondCaptainKind;
    mSpray0Known = o.mSpray0Known, mSpray1Known = o.mSpray1Known;
    mSpray0Appears = o.mSpray0Appears, mSpray1Appears = o.mSpray1Appears;
    mSensorLamp = o.mSensorLamp, mSensorFirst = o.mSensorFirst;
    mDayEndCount.mCurrent = o.mDayEndCount.mCurrent, mDayEndCount.mStart = o.mDayEndCount.mStart;
    mHurryUp.mCurrent = o.mHurryUp.mCurrent, mHurryUp.mRatio = o.mHurryUp.mRatio;
    onClearSubMember();
  }
};

// What the cave HUD shows.
class DispMemberCave : public CwRecord<makeId("CAVE"), DispMemberCave> {
 public:
  DispMemberCave() { mCounters.mCounterFlag = 1; }

  CounterStatus mCounters;
  NaviStatus mNavi[2];
  float mTreasureDistance = 900.0f;
  std::int32_t mSensorState = 1;
  // The sensor item is owned and introduced.
  std::uint8_t mSensorOwned = 0;
  std::uint8_t mSecondCaptainKind = 0;
  std::uint8_t mFinalFloor = 0;
  // The sensor was introduced this frame (it flies in).
  std::uint8_t mSensorJustGot = 0;
  std::uint8_t mSensorLamp = 0, mSensorFirst = 0;
  std::uint8_t mSpray0Shown = 0, mSpray1Shown = 0;
};

// What the versus HUD shows: after the HUD's state the fixed counter
// values, both captains (their own sprays), the tufflets on the field of
// team 0 (colour 1) and team 1 (colour 0), the marbles each team's nest
// took (a fourth shown as 3 while a cut scene runs), which team won by the
// marble scene (team 1's flag first), and the hiding card's timers.
class DispMemberVs : public CwRecord<makeId("VS"), DispMemberVs> {
 public:
  DispMemberVs() {
    for (NaviStatus& navi : mNavi) navi.mActive = 1;
  }
  // 0 battle running, 1 a win celebrated, 2 celebration over.
  std::uint32_t mFinishState = 0;
  std::int32_t mFixed[7] = {0, 0, 1234, 0, 50, 0, 0};
  NaviStatus mNavi[2];
  std::int32_t mTeamTuffs[2] = {111, 222};
  std::int32_t mMarbles[2] = {0, 0};
  // [0] team 1's, [1] team 0's: bit 7 of that team's loss byte.
  std::uint8_t mWonByMarble[2] = {0, 0};
  std::uint8_t mHideRunning[2] = {0, 0};
  float mHideTimer[2] = {99999.0f, 99999.0f};
};

// What a challenge HUD shows (one player 'AL1P', two players 'AL2P'):
// the counters, both captains, the pokos collected, the time left with
// the bonus presented at the start, the tufflets lost and the countdown's
// record inside it. The defaults are the dummy record's.
template <std::uint32_t Member, typename Self>
class DispMemberChallenge : public CwRecord<Member, Self> {
 public:
  DispMemberChallenge() { onClearSubMember(); }
  DispMemberChallenge(const DispMemberChallenge& other) : CwRecord<Member, Self>(other) { copyFields(other); }
  DispMemberChallenge& operator=(const DispMemberChallenge& other) {
    copyFields(other);
    return *this;
  }
  void onClearSubMember() override {
    this->mSubMember = nullptr;
    this->addSubMember(&mDayEndCount);
  }

  CounterStatus mCounters;
  NaviStatus mNavi[2];
  std::int32_t mPokosCollected = 2540;
  std::uint8_t mFlag = 0;
  float mTimeLeft = 2469.0f;
  float mTimeBonus = 0.0f;
  std::int32_t mDeadTufflets = 4242;
  DispMemberDayEndCount mDayEndCount;

 private:
  void copyFields(const DispMemberChallenge& o) {
    mCounters = o.mCounters;
    mNavi[0] = o.mNavi[0];
    mNavi[1] = o.mNavi[1];
    mPokosCollected = o.mPokosCollected;
    mFlag = o.mFlag;
    mTimeLeft = o.mTimeLeft;
    mTimeBonus = o.mTimeBonus;
    mDeadTufflets = o.mDeadTufflets;
    mDayEndCount.mCurrent = o.mDayEndCount.mCurrent, mDayEndCount.mStart = o.mDayEndCount.mStart;
    onClearSubMember();
  }
};

class DispMemberChallenge1P : public DispMemberChallenge<makeId("AL1P"), DispMemberChallenge1P> {};
class DispMemberChallenge2P : public DispMemberChallenge<makeId("AL2P"), DispMemberChallenge2P> {};
// The yes/no information window's record: the answer (0 the first row or
// cancelled, 1 the second row), the two rows' message ids, a value whose
// low byte is the background's alpha, and the row selected at opening.
class DispMemberWorldMapInfoWin0 : public CwRecord<makeId("Win0"), DispMemberWorldMapInfoWin0> {
 public:
  std::uint8_t backgroundAlpha() const { return static_cast<std::uint8_t>(mValue & 0xFF); }

  std::int32_t mAnswer = 0;
  std::uint64_t mMessageId1 = Q2DTag("4710_00");
  std::uint64_t mMessageId2 = Q2DTag("4711_00");
  std::uint16_t mValue = 180;
  std::uint8_t mInitialCursor = 0;
};
// The second information window's record: the answer (0 the first row, 1
// the second row or cancelled) and the background's alpha.
class DispMemberWorldMapInfoWin1 : public CwRecord<makeId("Win1"), DispMemberWorldMapInfoWin1> {
 public:
  std::int32_t mAnswer = 0;
  std::int32_t mBackgroundAlpha = 180;
};
// The final message's answer: 0 open, 1 yes, 2 no.
class DispMemberFinalMessage : public CwRecord<makeId("LMSG"), DispMemberFinalMessage> {
 public:
  std::int32_t mAnswer = 0;
};
// The special item backdrop's record: who is told, on the first draw,
// where the item's area is (may be null), and whether the screen starts
// its own music.
class DispMemberSpecialItem : public CwRecord<makeId("ITEM"), DispMemberSpecialItem> {
 public:
  IDelegate1<Rectf&>* mPlaceCallback = nullptr;
  std::uint8_t mSoundCue = 1;
};

class DispMemberSave : public CwRecord<makeId("SAVE"), DispMemberSave> {
 public:
  std::uint8_t mNotice = 0;
};

// The appraisal of a treasure or item taken in: its value and the new
// total (money banked and of the expedition, this one included), the
// section's draw delegate that starts the zoom view in the screen's model
// area, its appraisal text (0 none) and picture-book place (the name
// message), the expedition money (counted up like the total), whether
// the total has five digits, the second pad of the two-player modes (null
// otherwise), the finished flag the screen sets once the player is done,
// the window (1 for a five-digit total), the cave label and whether the
// screen starts its own music. The defaults are the dummy record's.
class DispMemberKantei : public CwRecord<makeId("NTEI"), DispMemberKantei> {
 public:
  std::int32_t mValue = 123;
  std::int32_t mTotal = 5000;
  IDelegate1<Rectf&>* mDrawDelegate = nullptr;
  std::uint64_t mMessage = 0;
  std::int32_t mDictionaryIndex = 0;
  std::int32_t mExpeditionMoney = 5555;
  std::uint8_t mLargeValue = 0;
  Controller* mSecondPad = nullptr;
  std::uint8_t mFinished = 0;
  std::int32_t mWindowType = 0;
  std::uint8_t mInCave = 0;
  std::uint8_t mSoundCue = 1;
};

// The floor title's record: the floor shown, the cave or stage (its
// four-character id) and the manager's requests: close, reveal (fade the
// black cover out) and loaded (versus stages show the A-button prompt).
class DispMemberFloor : public CwRecord<makeId("FLOOR"), DispMemberFloor> {
 public:
  std::int32_t mFloor = 0;
  std::uint32_t mCaveId = 0;
  std::uint8_t mCloseRequest = 0;
  std::uint8_t mRevealRequest = 0;
  std::uint8_t mLoaded = 0;
};

// The course name's record: the course (0 ... 3; any other shows course
// 0) and the manager's requests: close (the main step ends 3 s later) and
// reveal (the black cover fades out); any nonzero byte is a request.
class DispMemberCourseName : public CwRecord<makeId("COURSE"), DispMemberCourseName> {
 public:
  std::int32_t mCourseIndex = 0;
  std::uint8_t mCloseRequest = 0;
  std::uint8_t mRevealRequest = 0;
};

// The cave prompts' record: the treasures of the cave (negative hides the
// counters), the tufflets the captain brings (0 turns a yes on the entry
// prompt into the error panel) and the second count beside them, the
// cave, whether the texts skip their opening and the cave is complete;
// the prompt writes the answer and clears `mOpen` when it closes. The
// exit and go-deeper prompts also read whether some or all tufflets would
// be left behind; the exit prompt is told it was opened from a challenge.
// The defaults are the ones the prompt takes with a dummy record.
class AnaDemoRecord : public DispMemberBase {
 public:
  std::int32_t mTreasuresGot = 24;
  std::int32_t mTreasuresAll = 69;
  std::int32_t mTuffletsWith = 1;
  std::int32_t mTuffletsAll = 1;
  std::uint32_t mCaveId = makeId("t_01");
  std::uint8_t mSkipTextAnim = 0;
  std::uint8_t mCaveComplete = 0;
  std::uint8_t mAnswerYes = 0;
  std::uint8_t mOpen = 1;
  std::uint32_t mValue = 0;
  std::uint8_t mSomeLeftBehind = 0;
  std::uint8_t mAllLeftBehind = 0;
  std::uint8_t mChallengeMode = 0;
};

class DispMemberAnaDemo : public CwRecord<makeId("DEMO"), DispMemberAnaDemo, AnaDemoRecord> {};
class DispMemberKanketuMenu : public CwRecord<makeId("KETU"), DispMemberKanketuMenu, AnaDemoRecord> {};
class DispMemberCaveMore : public CwRecord<makeId("MORE"), DispMemberCaveMore, AnaDemoRecord> {};

class DispMemberContena : public CwRecord<makeId("TENA"), DispMemberContena> {
 public:
  std::int32_t mColour = -1;
  std::int32_t mNestCount = 100;
  std::int32_t mNestCapacity = 1000;
  std::int32_t mPartyCount = 0;
  std::int32_t mPartyLimit = 20;
  std::int32_t mPartyTotal = 50;
  std::int32_t mFieldCount = 60;
  std::int32_t mFieldLimit = 200;
  std::int32_t mMovedMagnitude = 0;
  // Reached through the ship menu: a cancel returns to it.
  std::uint8_t mFromShipMenu = 0;
  // 0 opened, 1 running, 2 finishing, 3 cancelled, 4 confirmed.
  std::int32_t mState = 0;
  std::int16_t mMoved = 0;
};

class DispMemberUfoMenu : public CwRecord<makeId("MENU"), DispMemberUfoMenu> {
 public:
  // 1 first container, 2 second, 0 left with B.
  std::int32_t mChoice = 1;
  std::uint8_t mSpare = 0;
};

class DispMemberUfoGroup : public CwRecord<makeId("_GRP"), DispMemberUfoGroup> {
 public:
  DispMemberUfoGroup() {
    mContainer0.mColour = 4;
    mContainer1.mColour = 3;
    onClearSubMember();
  }
  DispMemberUfoGroup(const DispMemberUfoGroup&) = delete;
  DispMemberUfoGroup& operator=(const DispMemberUfoGroup&) = delete;
  void onClearSubMember() override {
    mSubMember = nullptr;
    addSubMember(&mMenu);
    addSubMember(&mContainer0);
    addSubMember(&mContainer1);
  }

  DispMemberUfoMenu mMenu;
  DispMemberContena mContainer0;  // white (colour 4), scene 10007
  DispMemberContena mContainer1;  // purple (colour 3), scene 10008
  std::uint8_t mAvailable0 = 0;
  std::uint8_t mAvailable1 = 0;
  std::uint8_t mDebtRepaid = 0;
};

}  // namespace cw::Screen
