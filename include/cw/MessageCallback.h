// File: cw/MessageCallback.h
//
// The message pane callback: bound to a text pane, it shows the text of
// the pane's message id (the pane's 64-bit user value). First version: the
// id is taken from the pane when bound and the pane's own text is cleared;
// the text is drawn by the pane as the layout draws it. Game thread.
#pragma once

#include <cstdint>

#include "T2DScreen/T2DScreen.h"

namespace cw::Screen {

class CallBack_Message : public T2DScreen::CallBackNode {
 public:
  void init() override;

  std::uint64_t mMessageId = 0;
};

// A message id that names a message: neither 0 nor "00000000".
bool isMessageId(std::uint64_t id);
// A CallBack_Message (on the screen's heap) on every text pane of the tree
// under `pane` (the whole screen when null) that carries a message id,
// attached by the pane's tag; returns how many.
int attachMessageCallbacks(T2DScreen::Mgr* screen, Q2DPane* pane = nullptr);

}  // namespace cw::Screen
