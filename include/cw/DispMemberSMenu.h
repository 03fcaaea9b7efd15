// File: cw/DispMemberSMenu.h
//
// The pause menu's shared record and its page sub-records: the game state
// fills one `DispMemberSMenuAll`, the 2D manager adds what it knows, and
// every page finds its own sub-record in the scene's copy by its ids. A
// page that finds none uses a record built with the placeholder values
// below. In memory only. Game thread.
#pragma once

#include <cstdint>

#include "cw/DispMember.h"

namespace cw::Screen {

// Money paid counts as paid from this sum on.
constexpr std::int32_t kDebtPaidMoney = 10000;
inline bool isMoneyPaid(std::int32_t money) { return money >= kDebtPaidMoney; }

// A 'CWA' record of member `Member` whose copy length is its class size;
// `Base` carries fields records of one kind share.
template <std::uint32_t Member, typename Self, typename Base = DispMemberBase>
class SMenuRecord : public Base {
 public:
  static constexpr std::uint32_t kMember = Member;
  std::uint32_t getSize() const override { return sizeof(Self); }
  std::uint32_t getOwnerID() const override { return kOwnerCW; }
  std::uint32_t getMemberID() const override { return Member; }
};

class DispMemberSMenuPause : public SMenuRecord<makeId("AUSE"), DispMemberSMenuPause> {
 public:
  std::int32_t mDebtLeft = 1234;
  std::int32_t mMoneyPaid = 2469;
  std::int32_t mResult = 1;
};

class DispMemberSMenuPauseDoukutu : public SMenuRecord<makeId("SE_D"), DispMemberSMenuPauseDoukutu> {
 public:
  std::int32_t mCaveMoney = 86;
  std::int32_t mMoneyPaid = 2469;
  std::uint8_t mDebtUnpaid = 1;
  std::uint8_t mGiveUpWarning = 0;
  std::int32_t mResult = 1;
};

class DispMemberSMenuItem : public SMenuRecord<makeId("ITEM"), DispMemberSMenuItem> {
 public:
  std::int32_t mSprayCount1 = 111;
  std::int32_t mMaterialCount1 = 22;
  std::int32_t mSprayCount0 = 333;
  std::int32_t mMaterialCount0 = 44;
  std::uint8_t mEquipmentOwned[12] = {};
  std::uint8_t mSprayWindowA = 0;
  std::uint8_t mSprayWindowB = 0;
};

class DispMemberSMenuMap : public SMenuRecord<makeId("_MAP"), DispMemberSMenuMap> {
 public:
  std::int32_t mEquipmentFlags = 1;
  // Red, yellow, blue, white, purple.
  std::int32_t mNestCount[5] = {7654321, 654321, 54321, 4321, 321};
  std::int32_t mFieldCount[5] = {10, 20, 30, 40, 50};
  std::int32_t mRemaining = 60;
  std::int32_t mDebtLeft = 70;
  // 0 is the tutorial area.
  std::int32_t mAreaNumber = 0;
  std::uint32_t mCaveId = makeId("t_01");
  std::uint8_t mNestExists[5] = {1, 1, 1, 1, 1};
  std::uint8_t mInCave = 0;
  std::uint8_t mRadarAvailable = 0;
};

class DispMemberSMenuPauseVS : public SMenuRecord<makeId("S_VS"), DispMemberSMenuPauseVS> {
 public:
  std::int32_t mResult = 1;
};

class DispMemberSMenuCont : public SMenuRecord<makeId("CONT"), DispMemberSMenuCont> {};

class DispMemberSMenuAll : public SMenuRecord<makeId("_ALL"), DispMemberSMenuAll> {
 public:
  // Links the six page records as sub-members (again, in a copy).
  DispMemberSMenuAll() { onClearSubMember(); }
  DispMemberSMenuAll(const DispMemberSMenuAll&) = delete;
  DispMemberSMenuAll& operator=(const DispMemberSMenuAll&) = delete;
  void onClearSubMember() override;

  // The page record of that member id in `member` (the shared record or
  // one of its sub-members), else the same page of `fallback`.
  template <typename Page>
  static Page* findPage(DispMemberBase* member, DispMemberSMenuAll* fallback);

  DispMemberSMenuPause mPause;
  DispMemberSMenuPauseDoukutu mCave;
  DispMemberSMenuItem mItem;
  DispMemberSMenuMap mMap;
  DispMemberSMenuPauseVS mVersus;
  DispMemberSMenuCont mController;
  // 0 single player, 1 two-player battle, 2 the other two-player kind.
  std::int32_t mMenuMode = 0;
  std::uint8_t mChoicesDisabled = 0;
  // Filled by the 2D manager: the page asked for, the first page shown,
  // whether no page was asked for, opened from play.
  std::int32_t mRequestedPage = 0;
  std::int32_t mFirstPage = 0;
  std::uint8_t mNoPage = 0;
  std::uint8_t mFromPlay = 0;
  std::uint8_t mInCave = 0;
};

template <typename Page>
Page* DispMemberSMenuAll::findPage(DispMemberBase* member, DispMemberSMenuAll* fallback) {
  if (member != nullptr) {
    if (member->isId(kOwnerCW, Page::kMember)) return static_cast<Page*>(member);
    if (DispMemberBase* found = member->getSubMember(kOwnerCW, Page::kMember)) return static_cast<Page*>(found);
  }
  return static_cast<Page*>(fallback->getSubMember(kOwnerCW, Page::kMember));
}

}  // namespace cw::Screen
