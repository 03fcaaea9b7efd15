// Fuzz target: the story's high-score tables as the card's common data
// holds them (any value in every place of both tables of the sixteen
// records, and the completion flags that open the results and choose the
// picture rows), a new result entered into each table, then the
// high-score screen over them with the list scrolled by the input. Every
// input ends in tables whose entries took a rank within the table (or
// none, changing nothing), and a screen whose cursor stays on a course
// and whose counters show each result as the table holds it, a negative
// one blank: never a stop, an index out of range or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Delvane/hiScore2D.h"
#include "Game/PlayCommonData.h"
#include "Screen/screenMgr.h"
#include "TSSystem/SysIF.h"
#include "card_fuzz_world.h"
#include "fuzz/screen_record_input.h"
#include "support/archive_copy.h"
#include "support/front_end_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"

namespace {

using screen_fuzz::at;
using screen_fuzz::SilentSound;
using screen_fuzz::word;

constexpr std::size_t kFlags = 0, kPad = 1, kTables = 64;
constexpr int kRecords = 16, kRanks = 3;

card_fuzz::World gWorld;

[[noreturn]] void fail(int why) {
  std::fprintf(stderr, "hi_score_tables_fuzz: check %d\n", why);
  std::abort();
}

void stopped(const char* file, int line, const char* message) {
  std::fprintf(stderr, "hi_score_tables_fuzz: stopped at %s:%d: %s", file != nullptr ? file : "", line,
               message != nullptr ? message : "");
  std::abort();
}

// A value entered into a table takes the rank it names and pushes the
// ranks below it down, or takes none and leaves the table as it was.
void enter(Game::Lowscore& table, std::int32_t value) {
  const std::vector<std::int32_t> before(table.mScores, table.mScores + table.mCount);
  const int rank = table.entry(value);
  if (rank < -1 || rank >= table.mCount) fail(1);
  for (int r = 0; r < table.mCount; ++r) {
    const std::int32_t expected = rank < 0 || r < rank ? before[r] : r == rank ? value : before[r - 1];
    if (table.mScores[r] != expected) fail(2);
  }
}

void check(Delvane::THiScore& s) {
  const int e = s.currentEntry();
  if (e < 0 || e >= Delvane::THiScore::kEntries) fail(3);
  for (int k = 0; k < Delvane::THiScore::kResults; ++k) {
    const std::int32_t v = s.result(k, e);
    const std::uint32_t shown = v < 0 ? 0u : static_cast<std::uint32_t>(v);
    if (s.mSecondValues[k] > 59) fail(4);
    Delvane::TScaleUpCounter* number = s.mNumbers[k];
    if (number == nullptr || number->mHidden) continue;
    if (number->mBlank != (v < 0) || s.mNumberValues[k] != shown) fail(5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ok = card_fuzz::makeWorld(gWorld, 48u << 20);
  static SilentSound* sound = TSSystem::SysIF::sInstance == nullptr ? new SilentSound() : nullptr;
  (void)sound;
  if (!ok) return 0;
  QKRExpHeap* heap = QKRExpHeap::create(8u << 20, gWorld.root, false);
  if (heap == nullptr) return 0;
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&stopped);
  Game::PlayCommonData& common = *sys->getCommonSaveData();
  common.reset();
  common.mCompletionFlags = at(data, size, kFlags) & 3;
  for (int i = 0; i < kRecords; ++i) {
    Game::Lowscore* tables[2] = {&common.getStoryScoresA(i), &common.getStoryScoresB(i)};
    for (int t = 0; t < 2; ++t) {
      const std::size_t base = kTables + 4 * static_cast<std::size_t>((i * 2 + t) * (kRanks + 1));
      for (int r = 0; r < kRanks; ++r) tables[t]->mScores[r] = word(data, size, base + 4 * r);
      enter(*tables[t], word(data, size, base + 4 * kRanks));
    }
  }
  // The image is written once; each input mounts a copy of its own.
  static const std::vector<std::uint8_t> image = test_support::hiscore_archive();
  QKRArchive* archive = test_support::mount_archive_copy(image);
  if (archive != nullptr) {
    {
    Delvane::DispMemberHiScore record;
    auto* manager = new (4) Screen::Mgr();
    auto* pad = new (4) Controller(Controller::kPort1);
    manager->setGamePad(pad);
    screen_fuzz::RecordScene scene(&record, 10038, Delvane::DispMemberHiScore::kMember);
    scene.mOwner = manager;
    auto* screen = new (4) Delvane::THiScore();
    scene.addObject(screen, archive);
    screen->start(nullptr);
    check(*screen);
    // Down, up or nothing held for ten frames a byte. The list takes 30
    // frames to open and at full speed 5 a course, so the frames reach the
    // whole list and past both ends: up against the top, down the sixteen
    // courses against the bottom and a few back up.
    for (int frame = 0; frame < 150; ++frame) {
      const std::uint8_t b = at(data, size, kPad + static_cast<std::size_t>(frame / 10));
      const std::uint32_t key = (b & 3) == 1 ? 0x0004 : (b & 3) == 2 ? 0x0008 : 0;
      pad->mButton.mButton = key;
      pad->mButton.mTrigger = frame % 10 == 0 ? key : 0;
      screen->update();
      check(*screen);
    }
    QKRDelete(manager);
    }
    archive->dismount();
  }
  Sys::setPanicHook(previous);
  QKRHeap::makeCurrent(gWorld.root);
  heap->destroy();
  return 0;
}
