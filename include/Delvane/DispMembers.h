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
namespace Game {
class CourseInfoList;
struct ChallengeResult;
}  // namespace Game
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

// The record a screen was given when it is a Record (its owner, member
// id and size: records of other screens may share a member id), else null.
template <typename Record>
Record* recordOf(cw::Screen::DispMemberBase* member) {
  if (member == nullptr || !member->isId(kOwnerDL, Record::kMember) || member->getSize() != sizeof(Record)) {
    return nullptr;
  }
  return static_cast<Record*>(member);
}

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

// The challenge selection: the thirty courses, the screen's heap, the
// chosen course (-1 in, the course out), the cursor's first course, the
// two-player flag in and the play type out, the state (0 running, 1
// ending, 2 back, 3 go) and the record of the confirm-end window (made by
// the screen).
class DispMemberChallengeSelect : public DlRecord<cw::Screen::makeId("LECT"), DispMemberChallengeSelect> {
 public:
  Game::CourseInfoList* mCourses = nullptr;
  QKRHeap* mHeap = nullptr;
  std::int32_t mCourse = -1;
  std::int32_t mCursorStart = 0;
  std::int32_t mPlayType = 0;
  std::int32_t mState = 0;
  cw::Screen::DispMemberWorldMapInfoWin0* mEndWindowMember = nullptr;
};

// The challenge result: the scored course, the screen's heap and the
// state (2 done).
class DispMemberChallengeResult : public DlRecord<cw::Screen::makeId("SULT"), DispMemberChallengeResult> {
 public:
  Game::ChallengeResult* mResult = nullptr;
  QKRHeap* mHeap = nullptr;
  std::int32_t mState = 0;
};

// The versus selection: the stages' name numbers (one per list entry),
// the heap current while the screen loads the stage pictures, the record
// of the confirm-end window (made by the screen), the chosen stage (-1 in,
// the stage out), the last stage (the list opens on it), both handicaps
// (in and out), the teams' wins including the last game, the last battle
// (0 team 0 won, 1 team 1, any other value none to show), the number of
// stages and the state (0 running, 1 quitting, 2 back, 3 go).
class DispMemberVsSelect : public DlRecord<cw::Screen::makeId("LECT"), DispMemberVsSelect> {
 public:
  std::int32_t* mStageNumbers = nullptr;
  QKRHeap* mHeap = nullptr;
  cw::Screen::DispMemberWorldMapInfoWin0* mConfirmMember = nullptr;
  std::int32_t mStage = -1;
  std::int32_t mLastStage = 0;
  std::int32_t mHandicap[2] = {};
  std::int32_t mWins[2] = {};
  std::int32_t mLastResult = -1;
  std::int32_t mStageCount = 0;
  std::int32_t mState = 0;
};

}  // namespace Delvane
