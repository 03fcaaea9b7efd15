// File: cw/MessageCallback.h
//
// The message pane callback: bound to a text pane, it draws the game
// message the pane names in its 64-bit user value with the message
// renderer of `cw::Lib2D`, at the pane's anchor, while the pane and all
// its ancestors are visible. A changed user value is split into the
// message's group and index on the next draw. The pane's own text is
// cleared when the callback is bound. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/Lib2D.h"

namespace cw::Screen {

class CallBack_Message : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  // Takes the renderer from `cw::Lib2D` (made before any message pane).
  CallBack_Message();
  // The pane's id is taken and its own text cleared.
  void init() override;
  void draw(Graphics& graphics, Q2DGrafContext& context) override;

  // The id when bound.
  std::uint64_t mMessageId = 0;
  cw::Lib2D::RendererHolder* mRenderer = nullptr;
  // The user value the group and index were last computed for.
  std::uint64_t mLastMessageId = 0;
  std::uint32_t mGroup = 0;
  std::uint32_t mIndex = 0;
  float mOriginX = 0.0f, mOriginY = 0.0f;
  float mFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Messages drawn so far.
  int mDraws = 0;
};

class CallBack_MessageAndShadow : public CallBack_Message {};

// A message id that names a message: neither 0 nor "00000000".
bool isMessageId(std::uint64_t id);
// True when the pane and all its ancestors are visible.
bool isVisibleInTree(const Q2DPane* pane);
// A CallBack_Message on every text pane of the tree under `pane` (the
// whole screen when null) that carries a message id, attached by the
// pane's tag; returns how many.
int attachMessageCallbacks(T2DScreen::Mgr* screen, Q2DPane* pane = nullptr);
// The same over the whole screen.
inline void setCallBackMessage(T2DScreen::Mgr* screen) { attachMessageCallbacks(screen); }

}  // namespace cw::Screen
