// File: tests/plugProjectHeddikU/DayEndResultFixture.h
//
// The game 2D manager with the day-end result archives, a result list of
// rows with distinct poko values, and frame helpers: `frame` runs one frame
// with the buttons held and pressed, `settleAll` runs frames until no
// scene request is pending, `page` finds the current scene's object by
// name; the save prompt's files can be put on the disc.
#pragma once

#include <memory>
#include <vector>

#include "Game/ResultTexMgr.h"
#include "Screen/screenScene.h"
#include "hd/DayEndResult.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"

namespace dayend_test {

class DayEndTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    screens_->setGamePad(pad_);
  }
  void TearDown() override {
    rows_.clear();
    list_.reset();
    Game2DTest::TearDown();
  }
  // The save prompt's screens and the card's header on the disc (before
  // SetUp).
  void addSavePromptFiles() {
    for (auto& file : test_support::card_screen_files()) extraFiles_.push_back(std::move(file));
    extraFiles_.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
  }
  // A list of `rows` rows, row i worth 100 · (i + 1) pokos (count i + 1);
  // the rows in `lost` have a lost count of 1.
  Game::Result::TNode* makeList(int rows, const std::vector<int>& lost = {}) {
    list_ = std::make_unique<Game::Result::TNode>();
    rows_.clear();
    for (int i = 0; i < rows; ++i) {
      rows_.push_back(std::make_unique<Game::Result::TNode>());
      Game::Result::TNode& row = *rows_.back();
      row.mCount = i + 1;
      row.mTotal = 100 * (i + 1);
      row.mUnit = 100;
      row.mTag = static_cast<std::uint64_t>(0x1000 + i);
      for (int l : lost) row.mExtra = l == i ? 1 : row.mExtra;
      list_->add(&row);
    }
    return list_.get();
  }
  void fill(hd::Screen::DispDayEndResult& record, int rows, const std::vector<int>& lost = {},
            std::int32_t pokoTotal = 5000, std::uint8_t debtRepaid = 0) {
    record.mItem = hd::Screen::DispDayEndResultItem(makeList(rows, lost), rows, pokoTotal, debtRepaid);
    record.mIncP.mCounts = &counts_;
    record.mMail.mDay = 3;
    record.onClearSubMember();
  }
  // One frame with `held` held and `pressed` pressed this frame.
  void frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held | pressed;
    pad_->mButton.mTrigger = pressed;
    screens_->update();
    pad_->mButton.mButton = 0;
    pad_->mButton.mTrigger = 0;
  }
  template <typename T>
  T* page(const char* name) {
    Screen::SceneBase* scene = mgr()->getCurrentScene();
    return scene != nullptr ? static_cast<T*>(scene->searchObj(name)) : nullptr;
  }
  // `settle` until nothing is pending: a page's fades take longer than
  // one settle.
  void settleAll() {
    for (int i = 0; i < 8 && (i == 0 || mgr()->isSetOrStartPending()); ++i) settle();
  }
  std::uint32_t current() { return mgr()->getSceneType(); }
  int count(std::uint32_t id) const {
    int n = 0;
    for (std::uint32_t s : sound_->mSystemSe) n += s == id;
    return n;
  }

  hd::Screen::IncPData counts_;
  std::unique_ptr<Game::Result::TNode> list_;
  std::vector<std::unique_ptr<Game::Result::TNode>> rows_;
};

}  // namespace dayend_test
