// The message pane callback.
#include "cw/MessageCallback.h"

#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace cw::Screen {
namespace {

struct MessageNode : public CallBack_Message, public QKRHeapObject {};

int attachTree(T2DScreen::Mgr* screen, Q2DPane* pane) {
  int count = 0;
  if (pane->getTypeId() == Q2DTextBox::kTypeId && isMessageId(pane->getUserInfo())) {
    screen->addCallBackPane(pane, new MessageNode());
    ++count;
  }
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    count += attachTree(screen, child);
  }
  return count;
}

}  // namespace

void CallBack_Message::init() {
  if (mPane == nullptr || mPane->getTypeId() != Q2DTextBox::kTypeId) return;
  mMessageId = mPane->getUserInfo();
  auto* text = static_cast<Q2DTextBox*>(mPane);
  if (text->getTextBufferSize() > 0) text->setText("");
}

bool isMessageId(std::uint64_t id) { return id != 0 && id != Q2DTag("00000000"); }

int attachMessageCallbacks(T2DScreen::Mgr* screen, Q2DPane* pane) {
  if (screen == nullptr) return 0;
  return attachTree(screen, pane != nullptr ? pane : screen);
}

}  // namespace cw::Screen
