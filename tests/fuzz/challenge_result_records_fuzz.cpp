// Fuzz target: the challenge result's record fed into the screen's set-up
// over the test archives (the save flow's screens on a small disc, opened
// once per process): the stage's three stored high scores as the card
// holds them (any value), the stage's state flags and course number, and
// the play's time bonus, treasure and creature scores within what the
// game produces; then the tally's frames with A held or tapped by the
// input. Every input ends in a screen whose rank, rows and tally state
// stay in range: never a stop, an index out of range or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <string>

#include "Delvane/challengeResult2d.h"
#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "Screen/screenMgr.h"
#include "Screen/screenScene.h"
#include "TSSystem/SysIF.h"
#include "bos/bosSaveMgr.h"
#include "fuzz/game_input_heap.h"
#include "fuzz/screen_record_input.h"
#include "support/archive_copy.h"
#include "support/card_screen_files.h"
#include "support/challenge_files.h"
#include "support/disc_image_builder.h"
#include "support/front_end_files.h"
#include "support/scratch_dir.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "vesper/dvd/dvd.h"

namespace {

using screen_fuzz::at;
using screen_fuzz::SilentSound;
using screen_fuzz::word;

bool openDisc() {
  return screen_fuzz::openDisc("challenge_result_records_fuzz", [] {
    auto files = test_support::card_screen_files();
    files.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
    return files;
  });
}

[[noreturn]] void fail(int why) {
  std::fprintf(stderr, "challenge_result_records_fuzz: check %d\n", why);
  std::abort();
}

void stopped(const char* file, int line, const char* message) {
  std::fprintf(stderr, "challenge_result_records_fuzz: stopped at %s:%d: %s", file != nullptr ? file : "", line,
               message != nullptr ? message : "");
  std::abort();
}

void check(const Delvane::TChallengeResult& s) {
  using S = Delvane::TChallengeResult;
  if (s.mRank < -1 || s.mRank >= S::kRows) fail(1);
  if (s.mTallyState < S::kNotStarted || s.mTallyState > S::kDone) fail(2);
  for (std::uint32_t v : s.mHighScore) {
    if (v > S::kMaxScore) fail(3);
  }
  for (const Delvane::TResultWalker& w : s.mWalkers) {
    if (w.mSlot < 0 || w.mSlot >= S::kSlots || w.mRollIndex < 0 || w.mRollIndex >= S::kRolls) fail(4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!openDisc()) return 0;
  static SilentSound* sound = TSSystem::SysIF::sInstance == nullptr ? new SilentSound() : nullptr;
  (void)sound;
  fuzz_kit::InputHeap input(6u << 20);
  const Sys::PanicHook previous = Sys::setPanicHook(&stopped);
  // The image is written once; each input mounts a copy of its own.
  static const std::vector<std::uint8_t> image = test_support::challenge_result_archive();
  QKRArchive* archive = test_support::mount_archive_copy(image);
  if (archive == nullptr) {
    Sys::setPanicHook(previous);
    return 0;
  }
  {
    // In the input's heap, which goes with everything in it.
    auto* table = new Game::Highscore();
    table->allocate(3);
    for (int r = 0; r < 3; ++r) table->mScores[r] = word(data, size, 4 + 4 * r);
    Game::ChallengeResult result;
    result.mFlags = at(data, size, 0);
    result.mNameNumber = static_cast<std::int8_t>(at(data, size, 1));
    // The play's scores as the result state computes them: within the
    // rows.
    result.mTimeScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(word(data, size, 16)) % 100000u);
    result.mTreasureScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(word(data, size, 20)) % 100000u);
    result.mTuffScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(word(data, size, 24)) % 10000u);
    result.mTotalScore = result.mTimeScore + result.mTreasureScore + result.mTuffScore;
    if (result.mTotalScore > 999999) result.mTotalScore = 999999;
    result.mScores = table;
    Delvane::DispMemberChallengeResult record;
    record.mResult = &result;
    auto* manager = new (4) Screen::Mgr();
    auto* pad = new (4) Controller(Controller::kPort1);
    manager->setGamePad(pad);
    screen_fuzz::RecordScene scene(&record, 10040, Delvane::DispMemberChallengeResult::kMember);
    scene.mOwner = manager;
    auto* screen = new (4) Delvane::TChallengeResult();
    scene.addObject(screen, archive);
    screen->start(nullptr);
    check(*screen);
    // A held for a while or not, by the input's bits; the tally runs to
    // its end (a few thousand frames at most).
    const std::uint8_t held = at(data, size, 2);
    for (int frame = 0; frame < 2400 && screen->mTallyState != Delvane::TChallengeResult::kDone; ++frame) {
      const bool a = (held >> (frame / 300 % 8) & 1) != 0;
      pad->mButton.mButton = a ? 0x0100 : 0;
      pad->mButton.mTrigger = 0;
      screen->update();
      check(*screen);
    }
    if (screen->mTallyState != Delvane::TChallengeResult::kDone) fail(5);
    QKRDelete(manager);
    QKRDelete(bos::Save::TMgr::sInstance);
  }
  archive->dismount();
  Sys::setPanicHook(previous);
  return 0;
}
