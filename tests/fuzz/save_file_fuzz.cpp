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

#include "card_fuzz_world.h"
#include "sysVTU/CommonSaveData.h"

namespace {

namespace MC = Game::MemoryCard;

constexpr std::uint32_t kArena = 40u << 20;

card_fuzz::World gWorld;

void ready() {
  card_fuzz::drain(gWorld.mgr);
  gWorld.mgr->forceState(MemoryCardMgr::kStateMounted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ok = card_fuzz::makeWorld(gWorld, kArena);
  if (!ok || size > MC::kFileLength + 64) return 0;
  card_test::FakeCard& card = *gWorld.card;
  card_fuzz::putSaveFile(card, data, size);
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
  gWorld.mgr->requestPlayerHeaders(headers);
  ready();
  gWorld.mgr->requestReadOptions();
  for (int player = 0; player < 3; ++player) {
    ready();
    gWorld.mgr->requestLoadPlayer(player);
    ready();
    gWorld.mgr->requestSavePlayer(player);
  }
  ready();
  gWorld.mgr->requestCopyPlayer(0, 2);
  ready();
  gWorld.mgr->requestDeletePlayer(1);
  ready();
  gWorld.mgr->requestWriteOptions();
  ready();
  gWorld.mgr->requestPlayerHeaders(headers);
  card_fuzz::drain(gWorld.mgr);
  return 0;
}
