// The world the card fuzz targets run in: the kit's root heap on an arena
// of its own, a system, the play data and the card manager over an
// in-memory card. A panic aborts, so the fuzzer reports it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "os/testing.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/FakeCard.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/os/memory.h"

namespace card_fuzz {

struct World {
  QKRHeap* root = nullptr;
  card_test::FakeCard* card = nullptr;
  Game::MemoryCard::Mgr* mgr = nullptr;
};

inline void abortOnPanic(const char* file, int line, const char* message) {
  std::fprintf(stderr, "panic %s:%d %s\n", file, line, message);
  std::abort();
}

// Builds the world once per process; false when the root heap cannot be made.
inline bool makeWorld(World& world, std::uint32_t arenaSize) {
  qstl::os::testing::reset(nullptr);
  char* arena = static_cast<char*>(std::aligned_alloc(4096, arenaSize));
  if (arena == nullptr) return false;
  std::memset(arena, 0, arenaSize);
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + arenaSize);
  world.root = QKRExpHeap::createRoot(2, false);
  if (world.root == nullptr) return false;
  QKRHeap::makeCurrent(world.root);
  Sys::setPanicHook(&abortOnPanic);
  world.card = new card_test::FakeCard();
  world.card->install();
  new System();
  QKRHeap::makeCurrent(world.root);
  Game::playData = new Game::PlayData();
  world.mgr = new Game::MemoryCard::Mgr();
  world.mgr->init();
  return true;
}

// Runs what is queued; every command must give back the card heap it took.
inline void drain(Game::MemoryCard::Mgr* mgr) {
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t before = mgr->getCardHeap()->getTotalFreeSize();
    if (!mgr->runQueuedCommand()) return;
    if (mgr->getCardHeap()->getTotalFreeSize() != before) std::abort();
  }
}

// Puts a save file holding these bytes (zero past them) on the card, with
// the status record a save of ours writes.
inline void putSaveFile(card_test::FakeCard& card, const std::uint8_t* data, std::size_t size) {
  card.file.assign(Game::MemoryCard::kFileLength, 0);
  const std::size_t n = size < card.file.size() ? size : card.file.size();
  if (n > 0) std::memcpy(card.file.data(), data, n);
  card.fileExists = true;
  card.status = vesper::card::FileStatus{};
  card.status.banner_format = 5;
  card.status.icon_formats = 5;
  card.status.icon_speeds = 0xF;
  card.status.comment_address = 0x1800;
}

}  // namespace card_fuzz
