// File: hd/ResultList.h
//
// The six-row list window of the result screens (the day-end items page
// and the cave result): the two row templates drawn alternately down the
// list, the window's clip from its mask pane, the one-row steps of the
// tally and of browsing (8 frames a row, 3 while Up or Down stays held),
// the arrows and the treasure picture of a long list. Game thread.
#pragma once

#include <cstdint>

#include "Game/ResultTexMgr.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenWidgets.h"

class Graphics;

namespace hd::Screen {

class hdUtilFadePane;

struct ResultListWindow {
  static constexpr int kWindowRows = 6;
  enum Step : int { kNoStep = 0, kStepUp = 1, kStepDown = 2 };

  // The row templates 'Nsetp00' and 'Nsetp01' and the mask 'Nmask' of the
  // screen; the pitch from the templates; a list longer than the window
  // can scroll by the rows beyond it; the list starts below the window.
  // Whether the list is longer.
  bool setupList(T2DScreen::Mgr* screen, int rowCount);
  // The arrows 'Nyame_u' and 'Nyame_l' and the treasure picture on
  // `pictureTag` (with the pane `extra` in its fade), all hidden.
  void makeListFades(T2DScreen::Mgr* screen, std::uint64_t pictureTag, Q2DPane* extra, QKRArchive* archive);
  // The window from the mask's corners.
  void updateClip();
  // One frame of a row step towards the top row; true when it is done.
  bool scrollStep(bool up);
  // Browsing: the arrows and the picture by the top row, and Up or Down
  // held starting a step. The step begun (kNoStep when none).
  int browse(std::uint32_t held, bool longList);
  // The last rows in the window at once.
  void skipToEnd();
  // Draws the list in the window: for each position i (at least six) the
  // template of its parity moved down to it, `fill(i, row, node)` with
  // the node at i (null past the list) and, for a row inside the window,
  // `draw()`.
  template <typename Fill, typename Draw>
  void drawRows(Game::Result::TNode* list, int rowCount, Fill fill, Draw draw);

  float mListOffset = 0.0f;
  std::int32_t mMaxTop = 0;
  float mRowPitch = 0.0f;
  std::int32_t mTop = -kWindowRows;
  std::int32_t mStepFrames = 8;
  std::int32_t mStepCount = 0;
  std::int32_t mClipTop = 0;
  std::int32_t mClipHeight = 0;
  std::uint8_t mRepeatUp = 0;
  std::uint8_t mRepeatDown = 0;
  Q2DPane* mRows[2] = {};
  Q2DPane* mMask = nullptr;
  cw::Screen::CallBack_Picture* mTreasure = nullptr;
  cw::Screen::TreasurePicture mTreasurePlay;
  hdUtilFadePane* mArrowDown = nullptr;
  hdUtilFadePane* mArrowUp = nullptr;
  hdUtilFadePane* mTreasureFade = nullptr;
};

template <typename Fill, typename Draw>
void ResultListWindow::drawRows(Game::Result::TNode* list, int rowCount, Fill fill, Draw draw) {
  if (mRows[0] == nullptr || mRows[1] == nullptr) return;
  const float start = mListOffset - 2.0f * mRowPitch;
  const float placed[2] = {mRows[0]->getTranslateY(), mRows[1]->getTranslateY()};
  for (Q2DPane* row : mRows) row->moveBy(0.0f, start);
  const int rows = rowCount > kWindowRows ? rowCount : kWindowRows;
  Game::DNode* node = list != nullptr ? list->mChild : nullptr;
  for (int i = 0; i < rows; ++i) {
    const int parity = i & 1;
    Q2DPane* row = mRows[parity];
    row->moveBy(0.0f, 2.0f * mRowPitch);
    auto* result = i < rowCount ? static_cast<Game::Result::TNode*>(node) : nullptr;
    if (node != nullptr) node = node->mNext;
    const float y = static_cast<float>(i) * mRowPitch + mListOffset;
    if (y < -mRowPitch || y > static_cast<float>(mClipHeight)) continue;
    mRows[parity ^ 1]->hide();
    row->show();
    fill(i, row, result);
    draw();
  }
  for (int k = 0; k < 2; ++k) mRows[k]->moveTo(mRows[k]->getTranslateX(), placed[k]);
}

}  // namespace hd::Screen
