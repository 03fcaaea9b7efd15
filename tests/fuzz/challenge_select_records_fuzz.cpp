// Fuzz target: the challenge stage select's save-data and stage-list
// records as the title state fills them (thirty course summaries with
// their flags, floors, sprays, creature counts by colour and growth,
// course numbers and the three one- and two-player high scores each, the
// course played last and the play mode; the stage list's numbers within
// what its reader lets through, the card's anything) fed into the
// screen's set-up over
// the test archive, then a few scripted frames of the pad (moving,
// opening and answering the play-mode window, the rules, leaving) with
// the second controller there or not. Every input ends in a screen whose
// cursor, tiles, panel values and seeds stay in range: never a stop, an
// index out of range or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Delvane/challengeSelect2D.h"
#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "Game/TuffContainer.h"
#include "Game/VsStageList.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Screen/screenMgr.h"
#include "Screen/screenScene.h"
#include "TSSystem/SysIF.h"
#include "fuzz/game_input_heap.h"
#include "fuzz/screen_record_input.h"
#include "support/archive_copy.h"
#include "support/challenge_files.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"

namespace {

using screen_fuzz::at;
using screen_fuzz::SilentSound;
using screen_fuzz::word;

constexpr std::size_t kHeader = 72;
constexpr std::size_t kStageBytes = 46;

std::int16_t half(const std::uint8_t* data, std::size_t size, std::size_t i) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at(data, size, i) << 8 | at(data, size, i + 1)));
}

using Stage = Game::ChallengeGame::StageData;

// A stage-list number as its reader lets it through: 0 ... bound.
std::int32_t within(std::int16_t value, int bound) {
  return static_cast<std::int32_t>(static_cast<std::uint16_t>(value) % static_cast<unsigned>(bound + 1));
}

[[noreturn]] void fail(int why) {
  std::fprintf(stderr, "challenge_select_records_fuzz: check %d\n", why);
  std::abort();
}

// Whatever the records hold, the screen never stops.
void stopped(const char* file, int line, const char* message) {
  std::fprintf(stderr, "challenge_select_records_fuzz: stopped at %s:%d: %s", file != nullptr ? file : "", line,
               message != nullptr ? message : "");
  std::abort();
}

void check(const Delvane::TChallengeSelect& s) {
  using S = Delvane::TChallengeSelect;
  if (s.mLastIndex < 0 || s.mLastIndex >= S::kStages) fail(1);
  if (s.mSelected < 0 || s.mSelected > s.mLastIndex) fail(2);
  if (S::sCursorRow * S::kColumns + S::sCursorColumn != s.mSelected && !s.mMoving && s.mRepeatCount == 0) {
    // The cursor and the selection agree once a move is done.
    if (S::sCursorRow * S::kColumns + S::sCursorColumn > s.mLastIndex) fail(3);
  }
  if (S::sCursorColumn < 0 || S::sCursorColumn >= S::kColumns || S::sCursorRow < 0 || S::sCursorRow > 5) fail(4);
  for (const Delvane::TStageTile& tile : s.mTiles) {
    if (tile.mKind < 0 || tile.mKind > 3 || tile.mFinalKind < 0 || tile.mFinalKind > 3) fail(5);
    if (tile.mHighlight < 0.0f || tile.mHighlight > 1.0f) fail(6);
  }
  for (std::uint32_t v : {s.mRed, s.mYellow, s.mBlue, s.mWhite, s.mPurple, s.mSprayPCount, s.mSprayRCount, s.mFloors}) {
    if (v > static_cast<std::uint32_t>(S::kMaxCount)) fail(7);
  }
  if (s.mHighScore1P > static_cast<std::uint32_t>(S::kMaxScore) ||
      s.mHighScore2P > static_cast<std::uint32_t>(S::kMaxScore)) {
    fail(8);
  }
  for (const Delvane::TSeedShower& shower : s.mShowers) {
    if (shower.flying() < 0 || shower.flying() > Delvane::TSeedShower::kSeeds) fail(9);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentSound* sound = TSSystem::SysIF::sInstance == nullptr ? new SilentSound() : nullptr;
  (void)sound;
  fuzz_kit::InputHeap input(6u << 20);
  const Sys::PanicHook previous = Sys::setPanicHook(&stopped);
  // The image is written once; each input mounts a copy of its own.
  static const std::vector<std::uint8_t> image = test_support::challenge_select_archive();
  QKRArchive* archive = test_support::mount_archive_copy(image);
  if (archive == nullptr) {
    Sys::setPanicHook(previous);
    return 0;
  }
  {
    static Game::CourseInfoList courseList;
    static Game::TuffContainer creatures[Game::CourseInfoList::kCount];
    courseList = Game::CourseInfoList();
    for (Game::TuffContainer& c : creatures) c = Game::TuffContainer();
    Game::CourseInfoList* courses = &courseList;
    Game::Highscore* tables[Game::CourseInfoList::kCount][2] = {};
    for (int i = 0; i < Game::CourseInfoList::kCount; ++i) {
      const std::size_t base = kHeader + kStageBytes * static_cast<std::size_t>(i);
      Game::CourseInfo2D& info = courses->mInfos[i];
      info.mFlags = at(data, size, base);
      info.mFloorCount = 1 + within(half(data, size, base + 1), Stage::kMaxFloorCount - 1);
      info.mDopeCount1 = within(half(data, size, base + 3), Stage::kMaxCount);
      info.mDopeCount0 = within(half(data, size, base + 5), Stage::kMaxCount);
      info.mNameNumber = static_cast<std::int8_t>(at(data, size, base + 7));
      for (int colour = 0; colour < Game::TuffContainer::kColours; ++colour) {
        const std::int16_t count = half(data, size, base + 8 + 2 * colour);
        creatures[i].getCount(colour, colour % Game::TuffContainer::kStages) =
            colour < Stage::kShownColours ? within(count, Stage::kMaxCount) : count;
      }
      info.mContainer = &creatures[i];
      for (int t = 0; t < 2; ++t) {
        // In the input's heap, which goes with everything in it.
        tables[i][t] = new Game::Highscore();
        tables[i][t]->allocate(3);
        for (int r = 0; r < 3; ++r) tables[i][t]->mScores[r] = word(data, size, base + 22 + 12 * t + 4 * r);
      }
      info.mScore1P = tables[i][0];
      info.mScore2P = tables[i][1];
    }
    Delvane::DispMemberChallengeSelect record;
    record.mCourses = courses;
    record.mCursorStart = word(data, size, 0);
    record.mPlayType = static_cast<std::int8_t>(at(data, size, 4));
    QUTGamePad::mPadStatus[1].err = (at(data, size, 5) & 1) != 0 ? -1 : 0;
    auto* manager = new (4) Screen::Mgr();
    auto* pad = new (4) Controller(Controller::kPort1);
    manager->setGamePad(pad);
    screen_fuzz::RecordScene scene(&record, 10039, Delvane::DispMemberChallengeSelect::kMember);
    scene.mOwner = manager;
    auto* select = new (4) Delvane::TChallengeSelect();
    scene.addObject(select, archive);
    select->start(nullptr);
    check(*select);
    // A nibble of the pad a frame: directions are held for a while, the
    // buttons tapped; the second controller comes and goes.
    static constexpr std::uint32_t kKeys[16] = {0,      0x0001, 0x0002, 0x0004, 0x0008, 0x0100, 0x0200, 0x0010,
                                                0x1000, 0x0100, 0,      0x0004, 0x0008, 0x0001, 0x0002, 0x0100};
    for (int frame = 0; frame < 240; ++frame) {
      const std::uint8_t b = at(data, size, 8 + frame % 64);
      const std::uint32_t key = kKeys[b & 0xF];
      pad->mButton.mButton = key;
      pad->mButton.mTrigger = (key & 0x000F) != 0 && frame % 4 != 0 ? 0 : key;
      if ((b & 0xF0) == 0xF0) QUTGamePad::mPadStatus[1].err = QUTGamePad::mPadStatus[1].err == 0 ? -1 : 0;
      select->update();
      check(*select);
    }
    QKRDelete(manager);
    QUTGamePad::mPadStatus[1].err = 0;
  }
  archive->dismount();
  Sys::setPanicHook(previous);
  return 0;
}
