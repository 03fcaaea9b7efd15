// Fuzz target: the picture books' records. The first byte picks the book
// (creature or treasure), the full or the compact list and the
// remembered entry's kind (none, an entry, a large or a negative value,
// from the next byte); then come the creature statistics' flag bytes
// (met, seen) and counts, or the treasures' memory bytes; the rest is a
// script of pad input, two bytes a frame. The book is made over the test
// archive with its scene and end window and run for the script's
// frames. Every input ends in a book whose cursor, entry, request and
// darkening stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Delvane/zukan2D.h"
#include "Game/ResultTexMgr.h"
#include "Game/ZukanState.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Screen/screenMgr.h"
#include "fuzz/game_input_heap.h"
#include "support/archive_copy.h"
#include "support/layout_writer.h"
#include "support/zukan_files.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/Controller.h"

namespace {

// A broken range: which one, then stop.
[[noreturn]] void fail(int line) {
  std::fprintf(stderr, "zukan_books_fuzz: range check at line %d\n", line);
  std::abort();
}

std::uint8_t at(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

QKRArchive* bookArchive(bool items) {
  static QKRArchive* archives[2] = {
      test_support::mount_archive_copy(test_support::enemy_zukan_archive(), fuzz_kit::rootHeap()),
      test_support::mount_archive_copy(test_support::item_zukan_archive(), fuzz_kit::rootHeap())};
  QKRArchive* archive = archives[items ? 1 : 0];
  if (archive == nullptr) fail(__LINE__);
  return archive;
}

// The scene of a book, owned by a bare screen manager that holds the pad.
class Scene : public Delvane::TZukanScene {
 public:
  Scene(std::uint32_t type, cw::Screen::DispMemberBase* member, Screen::Mgr* owner) : TZukanScene(type) {
    mDispMember = member;
    mOwner = owner;
  }
  void doCreateObj(QKRArchive*) override {}
  void make(Delvane::TZukanBase* book, QKRArchive* archive) { addBook(book, archive); }
};

// The treasure lists: twenty numbers, the first sixteen treasures.
void fillPelletLists(Game::PelletList::Mgr* pellets) {
  std::string treasures = "16\n", items = "4\n";
  for (int i = 0; i < 16; ++i) {
    treasures += "name t" + std::to_string(i) + " dictionary " + std::to_string(16 - i) + " money " +
                 std::to_string(i * 700) + " min " + std::to_string(i * 9) + " end\n";
  }
  for (int i = 0; i < 4; ++i) items += "name i" + std::to_string(i) + " dictionary " + std::to_string(17 + i) + " end\n";
  for (auto [kind, text] : {std::pair{3, &treasures}, std::pair{4, &items}}) {
    std::vector<char> bytes(text->begin(), text->end());
    bytes.push_back('\n');
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    pellets->mLists[kind].read(stream);
  }
}

void check(Delvane::TZukanBase* book) {
  if (book->mRows == nullptr) return;
  if (book->mCursorRow < 0 || book->mCursorRow >= book->mRowCount) fail(__LINE__);
  if (book->mTopRow < 0 || book->mTopRow >= book->mRowCount) fail(__LINE__);
  if (Delvane::TScrollList::sCursorColumn < 0 || Delvane::TScrollList::sCursorColumn > 2) fail(__LINE__);
  const int entry = book->currentEntry();
  if (entry < -1 || entry >= book->getEntryCount()) fail(__LINE__);
  if (book->mRequest < 0 || book->mRequest > 3) fail(__LINE__);
  if (book->mOverlayAlpha < 0 || book->mOverlayAlpha > 200) fail(__LINE__);
  if (book->mEntryCount < 0 || book->mEntryCount > book->getEntryCount()) fail(__LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::uint8_t mode = at(data, size, 0);
  const bool items = (mode & 1) != 0;
  QKRArchive* archive = bookArchive(items);
  fuzz_kit::InputHeap input(4u << 20);
  Game::PelletList::Mgr* pellets = nullptr;
  if (items) {
    pellets = new Game::PelletList::Mgr();
    fillPelletLists(pellets);
  }
  Game::playData = new Game::PlayData();
  std::size_t next = 2;
  if (items) {
    for (Game::KindCounter* counter : {&Game::playData->mFirstMemory.mOtakara, &Game::playData->mFirstMemory.mItem}) {
      for (int i = 0; i < counter->mCount; ++i) counter->at(i) = at(data, size, next++) & 7;
    }
  } else {
    for (int id = 0; id < Game::TekiStat::Mgr::kCount; id += 2) {
      const std::uint8_t b = at(data, size, next++);
      for (int k = 0; k < 2; ++k) {
        Game::TekiStat::TekiInfo* info = Game::playData->mTekiStat.getTekiInfo(id + k);
        if (info == nullptr) continue;
        info->mFlags = static_cast<std::uint8_t>(b >> (4 * k) & 3);
        info->mDefeatCount = (b >> (4 * k + 2) & 3) * 4000;
        info->mTuffKillCount = b >> 6;
      }
    }
  }
  std::int32_t remembered = -1;
  switch (mode >> 2 & 3) {
    case 1: remembered = at(data, size, 1); break;
    case 2: remembered = 1000 + at(data, size, 1); break;
    case 3: remembered = -2 - at(data, size, 1); break;
    default: break;
  }
  const std::vector<std::uint8_t> icon = test_support::timg(6, 8, 8, 0xFF8040FF);
  Game::IllustratedBook::EnemyTexMgr creatures;
  creatures.mTextures.alloc(Game::IllustratedBook::EnemyTexMgr::kCount);
  for (int i = 0; i < creatures.mTextures.mCount; ++i) creatures.mTextures.mTextures[i].storeImage(icon.data(), 0);
  Game::ResultTexMgr::Mgr treasures;
  treasures.mTexturesA.alloc(16);
  treasures.mTexturesB.alloc(4);
  for (int i = 0; i < 16; ++i) treasures.mTexturesA.mTextures[i].storeImage(icon.data(), 0);
  Delvane::DispMemberZukanEnemy enemy;
  Delvane::DispMemberZukanItem item;
  Delvane::DispMemberZukanBase& record = items ? static_cast<Delvane::DispMemberZukanBase&>(item) : enemy;
  record.mEnemyTextures = &creatures;
  record.mItemTextures = &treasures;
  if ((mode >> 2 & 3) != 0) record.mRememberedEntry = &remembered;
  {
    Screen::Mgr screens;
    Controller pad(0);
    screens.setGamePad(&pad);
    Scene scene(items ? 10037 : 10036, &record, &screens);
    Delvane::TZukanBase* book = items ? static_cast<Delvane::TZukanBase*>(new (4) Delvane::TItemZukan())
                                      : new (4) Delvane::TEnemyZukan();
    // The full list is the common flag's: kept off by the book only.
    if ((mode & 2) != 0) book->mCompactList = false;
    scene.make(book, archive);
    check(book);
    book->start(nullptr);
    const std::size_t frames = size > next ? (size - next) / 2 : 0;
    for (std::size_t f = 0; f < frames && f < 400; ++f) {
      const std::uint8_t a = data[next + 2 * f], b = data[next + 2 * f + 1];
      pad.mButton.mButton = static_cast<std::uint32_t>(a & 0x0C) << 24 | static_cast<std::uint32_t>(a & 0xF0) << 4;
      pad.mButton.mTrigger = static_cast<std::uint32_t>(b & 0x03) << 24 | static_cast<std::uint32_t>(b & 0xFC) << 4;
      pad.mMainStick.mY = (a & 3) == 1 ? 1.0f : (a & 3) == 2 ? -1.0f : 0.0f;
      if ((b & 0xC0) == 0xC0) book->forceModelRequest();
      if ((a & 3) == 3) book->setModelReady();
      book->update();
      if (scene.getEndWindow() != nullptr) scene.getEndWindow()->update();
      check(book);
    }
  }
  delete Game::playData;
  Game::playData = nullptr;
  delete pellets;
  return 0;
}
