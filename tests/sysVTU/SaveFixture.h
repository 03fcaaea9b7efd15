// File: tests/sysVTU/SaveFixture.h
//
// A System with its own save manager over the in-memory fake card (the
// System's manager and card task stay idle), play data for the saves, a
// fixed clock for the header's date, and helpers that run a request's
// commands to the end on the test thread, checking that every command gives
// back the card heap it took.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/PlayData.h"
#include "qstl/bindings/game_options.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/FakeCard.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace card_test {

namespace MC = Game::MemoryCard;

inline void fixedCalendar(vesper::os::CalendarTime* time) {
  *time = {};
  time->sec = 9;
  time->min = 8;
  time->hour = 7;
  time->mday = 5;
  time->mon = 2;  // March
  time->year = 2026;
}

// The block checksum written out again for the tests: 16-bit words, least
// significant byte first.
inline std::uint32_t referenceChecksum(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  for (std::size_t i = 0; i + 2 <= length; i += 2) {
    const std::uint32_t word = bytes[i] + 256u * bytes[i + 1];
    a += word;
    b += 0xFFFFu - word;
  }
  return ((a & 0xFFFFu) << 16) | (b & 0xFFFFu);
}

inline std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void putLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class SaveTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    qstl::game_options::testing::reset();
    card_.install();
    mgr_ = new MC::Mgr();
    mgr_->init();
    previousCalendar_ = MC::Mgr::sCalendar;
    MC::Mgr::sCalendar = &fixedCalendar;
    Game::playData = new Game::PlayData();
    data().reset();
    drain();  // nothing queued yet
    ASSERT_TRUE(mgr_->checkCard());
    drain();
    ASSERT_EQ(mgr_->getCardStatus(), 2);
  }
  void TearDown() override {
    EXPECT_EQ(common_test::PanicCapture::only(), "") << "no command may stop the game";
    delete Game::playData;
    Game::playData = nullptr;
    delete mgr_;
    mgr_ = nullptr;
    MC::Mgr::sCalendar = previousCalendar_;
    qstl::game_options::testing::reset();
    FakeCard::current() = nullptr;
    SystemTest::TearDown();
  }

  CommonSaveData& data() { return *sys->mCommonSaveData; }

  // Runs every queued command; each must give back the card heap.
  void drain() {
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t before = mgr_->getCardHeap()->getTotalFreeSize();
      if (!mgr_->runQueuedCommand()) return;
      EXPECT_EQ(mgr_->getCardHeap()->getTotalFreeSize(), before) << "a command kept a buffer";
    }
    ADD_FAILURE() << "the queue never emptied";
  }

  // A fresh file on the card.
  void createFile() {
    ASSERT_TRUE(mgr_->requestCreateFile());
    drain();
    ASSERT_EQ(mgr_->getCardStatus(), 2);
  }

  const std::uint8_t* slot(int n) const { return card_.file.data() + 0x6000 + n * 0xC000; }
  std::uint8_t* slot(int n) { return card_.file.data() + 0x6000 + n * 0xC000; }
  std::uint8_t* option(int copy) { return card_.file.data() + (copy == 0 ? 0x2000 : 0x4000); }

  bool isMarkerOf(int n, std::uint8_t player) const {
    return std::memcmp(slot(n), "nIlP", 4) == 0 && slot(n)[8] == player;
  }
  bool isSaveOf(int n, std::uint8_t player) const {
    return std::memcmp(slot(n), "aVlP3000", 8) == 0 && slot(n)[8] == player;
  }

  // A valid save block of a player with a counter, written straight into a
  // slot (a copy of what another machine may have saved).
  void plantSave(int n, std::uint8_t player, std::uint32_t counter) {
    std::uint8_t* s = slot(n);
    std::memset(s, 0, 0xC000);
    std::memcpy(s, "aVlP3000", 8);
    s[8] = player;
    s[0x0D] = 1;
    putLe32(s + 0x10, counter);
    putLe32(s + 0x14, 40 + counter);
    putLe32(s + 0xBFFC, referenceChecksum(s, 0xBFFC));
  }

  void plantOption(int copy, std::uint32_t counter, std::uint8_t music) {
    std::uint8_t* o = option(copy);
    std::memset(o, 0, 0x2000);
    std::memcpy(o, "aVpO2000", 8);
    putLe32(o + 8, counter);
    const std::uint8_t body[] = {1, music, 200, 0, 1, 0, 0, 0, 0, 0, 2, 0};
    std::memcpy(o + 12, body, sizeof(body));
    putLe32(o + 0x1FFC, referenceChecksum(o, 0x1FFC));
  }

  FakeCard card_;
  MC::Mgr* mgr_ = nullptr;
  void (*previousCalendar_)(vesper::os::CalendarTime*) = nullptr;
};

}  // namespace card_test
