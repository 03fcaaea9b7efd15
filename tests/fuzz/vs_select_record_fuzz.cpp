// Fuzz target: the versus stage select's display record as a game state
// fills it (stage count, previous entry, both handicaps, both wins, the
// last winner and the stage name numbers), fed into the screen's set-up
// over the test archives (the texture archive on a small disc, opened once
// per process) and a few scripted frames of both players' pads
// (handicaps, rules, scrolling, deciding, cancelling, quitting). Every
// input ends in a screen whose levels, entries and counters stay in
// range; never an index out of range or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Delvane/vsSelect2D.h"
#include "Screen/screenMgr.h"
#include "TSSystem/SysIF.h"
#include "Screen/screenScene.h"
#include "fuzz/game_input_heap.h"
#include "fuzz/screen_record_input.h"
#include "support/archive_copy.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"
#include "support/vs_select_files.h"
#include "sysVTU/Controller.h"
#include "vesper/dvd/dvd.h"

namespace {

using screen_fuzz::at;
using screen_fuzz::SilentSound;
using screen_fuzz::word;

bool openDisc() {
  return screen_fuzz::openDisc("vs_select_record_fuzz", [] {
    return std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
        {"/new_screen/eng/res_vsSelectTexture.szs", test_support::vs_select_texture_archive()}};
  });
}

[[noreturn]] void fail(int why) {
  std::fprintf(stderr, "vs_select_record_fuzz: check %d\n", why);
  std::abort();
}

void check(const Delvane::TVsSelect& s) {
  for (int side = 0; side < 2; ++side) {
    if (s.mHandicap[side] < 1 || s.mHandicap[side] > 10) fail(1);
    if (s.mShownWins[side] > 9999) fail(2);
  }
  if (s.mRows == nullptr) return;
  const int entry = s.cursorEntry();
  if (s.mStageCount > 0 && (entry < 0 || entry >= s.mStageCount)) fail(3);
  if (s.mCursorRow < 0 || s.mCursorRow >= s.mRowCount) fail(4);
  if (s.mFaceState < -1 || s.mFaceState > 4) fail(5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!openDisc()) return 0;
  static SilentSound* sound = TSSystem::SysIF::sInstance == nullptr ? new SilentSound() : nullptr;
  (void)sound;
  fuzz_kit::InputHeap input(6u << 20);
  std::int32_t numbers[16] = {};
  for (int i = 0; i < 16; ++i) numbers[i] = static_cast<std::int8_t>(at(data, size, 24 + i)) % 12;
  Delvane::DispMemberVsSelect record;
  record.mStageNumbers = numbers;
  record.mStageCount = static_cast<std::int8_t>(at(data, size, 0)) % 17;
  record.mLastStage = word(data, size, 1);
  record.mHandicap[0] = word(data, size, 5);
  record.mHandicap[1] = word(data, size, 9);
  record.mWins[0] = word(data, size, 13);
  record.mWins[1] = word(data, size, 17);
  record.mLastResult = static_cast<std::int8_t>(at(data, size, 21));
  // The image is written once; each input mounts a copy of its own.
  static const std::vector<std::uint8_t> image = test_support::vs_select_archive();
  QKRArchive* archive = test_support::mount_archive_copy(image);
  if (archive == nullptr) return 0;
  {
    auto* manager = new (4) Screen::Mgr();
    auto* pad = new (4) Controller(Controller::kPort1);
    manager->setGamePad(pad);
    screen_fuzz::RecordScene scene(&record, 10041, Delvane::DispMemberVsSelect::kMember);
    scene.mOwner = manager;
    auto* select = new (4) Delvane::TVsSelect();
    scene.addObject(select, archive);
    select->start(nullptr);
    check(*select);
    // A nibble of player 1's pad and one of side 2's a frame.
    static constexpr std::uint32_t kKeys[16] = {0,      0x0020, 0x0040, 0x0100, 0x0200, 0x0010, 0x0008, 0x0004,
                                                0x1000, 0x0002, 0x0001, 0x0060, 0,      0x0008, 0x0004, 0x0200};
    for (int frame = 0; frame < 120; ++frame) {
      const std::uint8_t b = at(data, size, 40 + frame % 64);
      const std::uint32_t key = kKeys[b & 0xF];
      // Up and Down are held for a while, the others tapped.
      pad->mButton.mButton = key;
      pad->mButton.mTrigger = (key & 0x000C) != 0 && frame % 4 != 0 ? 0 : key;
      if (select->mPad2 != nullptr) select->mPad2->mButton.mTrigger = kKeys[b >> 4] & 0x0060;
      select->update();
      check(*select);
    }
    QKRDelete(manager);
  }
  archive->dismount();
  return 0;
}
