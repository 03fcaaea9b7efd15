// File: Delvane/DispMembers.h
//
// The display records of the picture-book, selection and high-score
// screens (owner 'DLDL') as far as the game 2D manager reads them; each
// screen's own fields join when its screen is built. Game thread.
#pragma once

#include <cstdint>

#include "cw/DispMember.h"

class QKRArchive;
class QKRHeap;
struct ResTIMG;

namespace cw::Screen {
class DispMemberWorldMapInfoWin0;
}
namespace Game::ResultTexMgr {
class Mgr;
}
namespace Game::IllustratedBook {
class EnemyTexMgr;
}

namespace Delvane {

constexpr std::uint32_t kOwnerDL = cw::Screen::makeId("DLDL");

template <std::uint32_t Member, typename Self>
class DlRecord : public cw::Screen::DispMemberBase {
 public:
  static constexpr std::uint32_t kMember = Member;
  std::uint32_t getSize() const override { return sizeof(Self); }
  std::uint32_t getOwnerID() const override { return kOwnerDL; }
  std::uint32_t getMemberID() const override { return Member; }
};

// The record of a picture book's scene (the member id is the book's:
// "NEMY" creatures, "ITEM" treasures).
class DispMemberZukanBase : public cw::Screen::DispMemberBase {
 public:
  std::uint32_t getOwnerID() const override { return kOwnerDL; }

  // Current while the book builds its layouts.
  QKRHeap* mHeap = nullptr;
  // The image the picture-book state renders the model into.
  const ResTIMG* mModelTexture = nullptr;
  // The treasure icons by picture-book index, the creature icons by enemy
  // type id.
  Game::ResultTexMgr::Mgr* mItemTextures = nullptr;
  Game::IllustratedBook::EnemyTexMgr* mEnemyTextures = nullptr;
  // Filled by the book: the end window answers through it.
  cw::Screen::DispMemberWorldMapInfoWin0* mEndWindowMember = nullptr;
  // In: the entry to open at (negative: none); out: the current entry.
  std::int32_t* mRememberedEntry = nullptr;
};

template <std::uint32_t Member, typename Self>
class ZukanRecord : public DispMemberZukanBase {
 public:
  static constexpr std::uint32_t kMember = Member;
  std::uint32_t getSize() const override { return sizeof(Self); }
  std::uint32_t getMemberID() const override { return Member; }
};

class DispMemberZukanEnemy : public ZukanRecord<cw::Screen::makeId("NEMY"), DispMemberZukanEnemy> {};
class DispMemberZukanItem : public ZukanRecord<cw::Screen::makeId("ITEM"), DispMemberZukanItem> {};

// The high-score screen's record: the archive of the courses' pictures
// ("timg/hi_score_00.bti" ... "_15.bti"; null: the screen's own first
// picture for all) and the finished flag the screen sets after its fade.
class DispMemberHiScore : public DlRecord<cw::Screen::makeId("HISC"), DispMemberHiScore> {
 public:
  QKRArchive* mArchive = nullptr;
  std::uint8_t mFlag = 0;
};

// State 3 is decided.
class DispMemberChallengeSelect : public DlRecord<cw::Screen::makeId("LECT"), DispMemberChallengeSelect> {
 public:
  std::int32_t mState = 0;
  std::int32_t mStage = 0;
  std::int32_t mSecond = 0;
};

class DispMemberChallengeResult : public DlRecord<cw::Screen::makeId("SULT"), DispMemberChallengeResult> {
 public:
  // 2 is done.
  std::int32_t mState = 0;
};

class DispMemberVsSelect : public DlRecord<cw::Screen::makeId("LECT"), DispMemberVsSelect> {
 public:
  std::int32_t mState = 0;
  std::int32_t mChoice[3] = {};
};

}  // namespace Delvane
