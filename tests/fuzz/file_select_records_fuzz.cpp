// Fuzz target: what the file select shows of a card's players. Byte 0 odd:
// the rest is one player-header record (the 52 bytes at 0x0C of a slot)
// taken for all three files; even: the rest is a whole save file
// "Tufflet2_SaveData" whose headers the real card manager reads. Either
// way the three file records give a plate colour, an icon and a data
// window: no index out of range, every value within what its counter
// shows, and no stop of the game.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "card_fuzz_world.h"
#include "bos/bosScreenFileSelect.h"
#include "sysVTU/CommonSaveData.h"

namespace {

namespace MC = Game::MemoryCard;
namespace FS = bos::Screen::FileSelect;

constexpr std::uint32_t kArena = 40u << 20;

card_fuzz::World gWorld;

void show(const MC::PlayerHeader* headers) {
  FS::TFileRecord records[FS::kFileCount];
  FS::setPlayerHeaders(records, headers);
  for (const FS::TFileRecord& record : records) {
    if (record.mBroken > 1 || record.mNew > 1 || record.mPlayMinutes > 59) std::abort();
    const efx2d::Colour colour = FS::calcFileColor(record);
    if (colour.a != 255) std::abort();
    if (!record.hasData() && (colour.r != 0 || colour.g != 0 || colour.b != 0)) std::abort();
    if (FS::fileIcon(record).mTexture == nullptr) std::abort();
    FS::TDataWindow window;
    FS::fillDataWindow(record, &window);
    if (window.mTreasures > 999 || window.mPlayHours > 99'999 || window.mFloor > 999) std::abort();
    if (FS::shownDay(record) > 999'999) std::abort();
    if (window.mEmptyWindow == record.hasData()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ok = card_fuzz::makeWorld(gWorld, kArena);
  if (!ok || size < 1 || size > MC::kFileLength + 1) return 0;
  MC::PlayerHeader headers[3];
  if ((data[0] & 1) != 0) {
    std::uint8_t record[52] = {};
    std::memcpy(record, data + 1, size - 1 < sizeof record ? size - 1 : sizeof record);
    for (auto& header : headers) header.decode(record);
    show(headers);
    return 0;
  }
  card_test::FakeCard& card = *gWorld.card;
  card.present = true;
  card_fuzz::putSaveFile(card, data + 1, size - 1);
  sys->mCommonSaveData->reset();
  gWorld.mgr->forceState(MemoryCardMgr::kStateMounted);
  for (auto& header : headers) header.clear();
  gWorld.mgr->requestPlayerHeaders(headers);
  card_fuzz::drain(gWorld.mgr);
  // The file select reads the headers only after a read that the card
  // manager reports usable.
  const int status = gWorld.mgr->getCardStatus();
  if (status == 2 || status == 13) show(headers);
  return 0;
}
