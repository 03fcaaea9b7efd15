// File: hd/DispMembers.h
//
// The display records of the result and event screens (owner 'HD') as far
// as the game 2D manager builds, fills and reads them; each screen's own
// fields join when its screen is built. Game thread.
#pragma once

#include <cstdint>

#include "cw/DispMember.h"

class QKRHeap;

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

class DispCaveResult : public HdStateRecord<cw::Screen::makeId("RSLT"), DispCaveResult> {};
class DispFinalResult : public HdStateRecord<cw::Screen::makeId("RSLT"), DispFinalResult> {
 public:
  // 0 the debt ending, 1 every treasure.
  std::int32_t mKind = 0;
  // The ranks the story records were entered with.
  std::int32_t mRecordResult = 0;
  // Where the screen may allocate.
  QKRHeap* mHeap = nullptr;
};
class DispDayEndResultTitl : public HdStateRecord<cw::Screen::makeId("TITL"), DispDayEndResultTitl> {};
class DispPayDept : public HdRecord<cw::Screen::makeId("DEPT"), DispPayDept> {};
class DispWinLoseReason : public HdRecord<cw::Screen::makeId("_RSN"), DispWinLoseReason> {
 public:
  // Per half: 1 captain down, 2 tufflets lost, 3 treasure, -1 none.
  std::int32_t mReason[2] = {-1, -1};
};

class DispReadyGo : public HdRecord<cw::Screen::makeId("Y_GO"), DispReadyGo> {
 public:
  DispReadyGo(std::uint8_t twoPlayer, std::uint8_t finalFloor, std::int32_t mode)
      : mTwoPlayer(twoPlayer), mFinalFloor(finalFloor), mMode(mode) {}
  std::uint8_t mTwoPlayer;
  std::uint8_t mFinalFloor;
  std::int32_t mMode;
  // 0 until the start moment of the animation, then 1.
  std::int32_t mState = 0;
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
