// File: tests/sysVTU/StorySaveCard.h
//
// A story save written by the game's own card manager, for the program runs
// that start from a later day (each writes its card in a child process of
// its run's test, on a system fixture with the run's disc inserted):
// `begin_story_save` loads the game's lists from the disc and makes a fresh
// play data; a `StorySaveCard` makes the save file in a card folder, the
// test sets what the save holds, and `savePlayer` saves player 1 with the
// play data as it stands.
#pragma once

#include <string>

#include "Game/GeneratorCache.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"

namespace vesper::card {
// Forgets the card layer's open cards and writes their images out.
void reset_card_module();
}  // namespace vesper::card

namespace system_test {

// The pellet and stage lists of the inserted disc and a fresh play data.
inline void begin_story_save() {
  Game::PelletList::globalInstance();
  Game::stageList = new Game::StageList();
  Game::stageList->load();
  delete Game::playData;
  Game::playData = nullptr;
  delete Game::generatorCache;
  Game::generatorCache = nullptr;
  Game::PlayData::create();
  Game::playData->reset();
}

class StorySaveCard {
 public:
  // Makes a card image in `folder` with a new save file on it; `error`
  // says what failed, or nothing.
  explicit StorySaveCard(const char* folder) {
    MemoryCardInterface::restoreDefaults();
    vesper::card::reset_card_module();
    vesper::card::set_file_type(vesper::card::kFileTypeImage);
    CARDSetBasePath(folder, -1);
    mMgr = new Game::MemoryCard::Mgr();
    mMgr->init();
    sys->mCardMgr = mMgr;
    if (!mMgr->checkCard()) {
      mError = "the card check was refused";
      return;
    }
    drain();
    if (!mMgr->requestCreateFile()) {
      mError = "making the save file was refused";
      return;
    }
    drain();
    if (mMgr->getCardStatus() != 2) mError = "no save file made";
  }
  ~StorySaveCard() { close(); }
  StorySaveCard(const StorySaveCard&) = delete;
  StorySaveCard& operator=(const StorySaveCard&) = delete;

  const std::string& error() const { return mError; }

  // Saves player 1 and puts the card away (its image is written out):
  // answers what failed, or nothing.
  std::string savePlayer() {
    if (mMgr == nullptr) return "the card is put away";
    std::string failed;
    if (!mMgr->requestSavePlayer(0)) {
      failed = "the save was refused";
    } else {
      drain();
      if (mMgr->getCardStatus() != 2) failed = "the card's state after the save";
    }
    close();
    return failed;
  }

 private:
  void close() {
    if (mMgr == nullptr) return;
    sys->mCardMgr = nullptr;
    delete mMgr;
    mMgr = nullptr;
    vesper::card::reset_card_module();
  }
  void drain() {
    for (int i = 0; i < 16 && mMgr->runQueuedCommand(); ++i) {
    }
  }

  Game::MemoryCard::Mgr* mMgr = nullptr;
  std::string mError;
};

}  // namespace system_test
