// Fuzz target: a whole save file "Tufflet2_SaveData" as a card may hold it
// (header, both option copies, the four player slots), with the file's
// status record taken from the bytes past the file when there are any. The
// save manager lists the players, reads the options, loads, saves, copies
// and deletes every player over it. No counter, player byte, cave index or
// stream length from the card may index out of range, every command gives
// its buffers back, and none stops the game.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "os/testing.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/FakeCard.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/os/memory.h"

namespace {

namespace MC = Game::MemoryCard;

constexpr std::uint32_t kArena = 40u << 20;

card_test::FakeCard* gCard = nullptr;
MC::Mgr* gMgr = nullptr;

void stopOnPanic(const char* file, int line, const char* message) {
  std::fprintf(stderr, "panic %s:%d %s\n", file, line, message);
  std::abort();
}

bool setUp() {
  qstl::os::testing::reset(nullptr);
  char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  std::memset(arena, 0, kArena);
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  QKRHeap* root = QKRExpHeap::createRoot(2, false);
  if (root == nullptr) return false;
  QKRHeap::makeCurrent(root);
  Sys::setPanicHook(&stopOnPanic);
  gCard = new card_test::FakeCard();
  gCard->install();
  new System();
  QKRHeap::makeCurrent(root);
  Game::playData = new Game::PlayData();
  gMgr = new MC::Mgr();
  gMgr->init();
  return true;
}

// Runs what is queued, each command giving back the card heap.
void drain() {
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t before = gMgr->getCardHeap()->getTotalFreeSize();
    if (!gMgr->runQueuedCommand()) return;
    if (gMgr->getCardHeap()->getTotalFreeSize() != before) std::abort();
  }
}

void ready() {
  drain();
  gMgr->forceState(MemoryCardMgr::kStateMounted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ok = setUp();
  if (!ok || size > MC::kFileLength + 64) return 0;
  card_test::FakeCard& card = *gCard;
  card.file.assign(MC::kFileLength, 0);
  std::memcpy(card.file.data(), data, size < MC::kFileLength ? size : MC::kFileLength);
  card.fileExists = true;
  card.status = vesper::card::FileStatus{};
  card.status.banner_format = 5;
  card.status.icon_formats = 5;
  card.status.icon_speeds = 0xF;
  card.status.comment_address = 0x1800;
  if (size > MC::kFileLength) {
    const uint8_t* extra = data + MC::kFileLength;
    const size_t n = size - MC::kFileLength;
    if (n > 0) card.status.banner_format = extra[0];
    if (n > 1) card.status.icon_speeds = extra[1];
    if (n > 2) card.status.icon_formats = extra[2];
  }
  CommonSaveData& common = *sys->mCommonSaveData;
  common.reset();
  Game::playData->reset();

  MC::PlayerHeader headers[3];
  ready();
  gMgr->requestPlayerHeaders(headers);
  ready();
  gMgr->requestReadOptions();
  for (int player = 0; player < 3; ++player) {
    ready();
    gMgr->requestLoadPlayer(player);
    ready();
    gMgr->requestSavePlayer(player);
  }
  ready();
  gMgr->requestCopyPlayer(0, 2);
  ready();
  gMgr->requestDeletePlayer(1);
  ready();
  gMgr->requestWriteOptions();
  ready();
  gMgr->requestPlayerHeaders(headers);
  drain();
  return 0;
}
