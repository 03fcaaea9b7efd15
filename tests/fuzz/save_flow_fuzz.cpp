// Fuzz target: a whole save file "Tufflet2_SaveData" as a card may hold it,
// met by the save flow through the real card manager: the card check, the
// three player headers, the serial check and the write, with the save menu
// and the card-message dialog built on their test archives and a pad that
// answers every question and message. The card's serial differs from the
// recorded one when the input's first byte is odd. Whatever the file
// holds, the run stays in the flow's states and the dialog's messages,
// never stops the game, and ends within its frames or still shows a
// dialog.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "card_fuzz_world.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "bos/bosSaveMgr.h"
#include "support/card_screen_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "support/archive_copy.h"

namespace {

namespace MC = Game::MemoryCard;

constexpr std::uint32_t kArena = 48u << 20;

card_fuzz::World gWorld;
bos::Save::TMgr* gSave = nullptr;
Controller* gPad = nullptr;

QKRArchive* mountCopy(const std::vector<std::uint8_t>& image, QKRHeap* heap) {
  QKRArchive* archive = test_support::mount_archive_copy(image, heap);
  if (archive == nullptr) std::abort();
  return archive;
}

bool setUp() {
  if (!card_fuzz::makeWorld(gWorld, kArena)) return false;
  sys->mDeltaTime = 1.0f / 60.0f;
  sys->mCardMgr = gWorld.mgr;
  gPad = new Controller(0);
  gSave = bos::Save::TMgr::createInstance();
  gSave->mMenu.setArchive(mountCopy(test_support::info_window_archive(), gWorld.root));
  gSave->mCardErrorMgr.mScreen.setArchive(mountCopy(test_support::memory_card_archive(), gWorld.root));
  gSave->mController = gPad;
  gSave->mMenu.mController = gPad;
  gSave->mCardErrorMgr.mScreen.mController = gPad;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ok = setUp();
  if (!ok || size > MC::kFileLength) return 0;
  card_test::FakeCard& card = *gWorld.card;
  card.present = true;
  card_fuzz::putSaveFile(card, data, size);
  card.serial = 0x0123456789ABCDEFull;
  CommonSaveData& common = *sys->mCommonSaveData;
  common.reset();
  common.recordSerial(0x0123456789ABCDEFull);
  if (size > 0 && (data[0] & 1) != 0) card.serial ^= 0xFF;
  common.setCurrentPlayer(size > 1 ? data[1] % 3 : 0);
  Game::playData->reset();
  gWorld.mgr->forceState(MemoryCardMgr::kStateNoCard);

  gSave->reset();
  gSave->mSaveKind = size > 2 ? data[2] % 3 : 0;
  gSave->mSkipSaveQuestion = 1;
  gSave->mNoContinueQuestion = 1;
  gSave->mAskAgainAfterCardError = 0;
  gSave->start();
  for (int frame = 0; frame < 1500 && !gSave->isFinish(); ++frame) {
    // Left and A answer yes to a card question, A alone dismisses a
    // message; every 29 frames so that each dialog's input wait has run.
    const bool press = frame % 29 == 28;
    gPad->mButton.mButton = frame % 29 == 27 ? 0x0001u : 0u;
    gPad->mButton.mTrigger = press ? 0x0100u : 0u;
    gSave->update();
    card_fuzz::drain(gWorld.mgr);
    const int state = gSave->getStateId();
    if (state < 0 || state >= bos::Save::TMgr::kStateCount) std::abort();
    const int dialog = gSave->mCardErrorMgr.mScreen.mState;
    if (dialog < 0 || dialog > 3) std::abort();
  }
  if (gSave->isFinish() && (gSave->mResult < 0 || gSave->mResult > 4)) std::abort();
  gSave->reset();
  return 0;
}
