// The message pane callback.
#include "cw/MessageCallback.h"

#include "Quarto/Q2D/Q2DTextBox.h"
#include "T2QME/messageMgr.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace cw::Screen {
namespace {

// Draws messages in text box panes. A walk over the pane tree attaches a callback to text boxes
// that carry a message id; init then blanks the box's own text, and draw renders the message. The
// Lib2D instance must exist before the callbacks are made, because their constructor fetches the
// shared renderer and draw shows no text without it.
int attachTree(T2DScreen::Mgr* screen, Q2DPane* pane) {
  int count = 0;
  if (pane->getTypeId() == Q2DTextBox::kTypeId && isMessageId(pane->getUserInfo())) {
    if (auto* node = new CallBack_Message()) screen->addCallBackPane(pane, node);
    ++count;
  }
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    count += attachTree(screen, child);
  }
  return count;
}

}  // namespace

CallBack_Message::CallBack_Message() {
  if (cw::Lib2D::sInstance != nullptr) mRenderer = cw::Lib2D::sInstance->getRendererHolder();
}

void CallBack_Message::init() {
  if (mPane == nullptr || mPane->getTypeId() != Q2DTextBox::kTypeId) return;
  mMessageId = mPane->getUserInfo();
  auto* text = static_cast<Q2DTextBox*>(mPane);
  if (text->getTextBufferSize() > 0) text->setText("");
}

// A pane counts as hidden when any ancestor is hidden.
bool isVisibleInTree(const Q2DPane* pane) {
  for (const Q2DPane* p = pane; p != nullptr; p = p->getParentPane()) {
    if (!p->isVisible()) return false;
  }
  return true;
}

void CallBack_Message::draw(Graphics&, Q2DGrafContext& context) {
  if (mPane == nullptr || !isVisibleInTree(mPane)) return;
  // The id is converted again only when it changes, so a new id set on the pane shows at the next
  // draw.
  if (mPane->getUserInfo() != mLastMessageId) {
    mLastMessageId = mPane->getUserInfo();
    T2QME::convertPaneTag(mLastMessageId, &mGroup, &mIndex);
  }
  float m[3][4];
  vesper::mtx::concat(context.getViewMtx(), mPane->getGlobalMtx(), m);
  vesper::vx::load_pos_mtx_imm(m, 0);
  // Positions 0 to 8 form a three by three grid, column by remainder and row by quotient. Position
  // 4 on a 200 by 40 pane gives an origin of -100, -20; anything above 8 counts as 0.
  const std::uint8_t base = mPane->getBasePosition() <= 8 ? mPane->getBasePosition() : 0;
  const float share[3] = {0.0f, 0.5f, 1.0f};
  mOriginX = -mPane->getWidth() * share[base % 3];
  mOriginY = -mPane->getHeight() * share[base / 3];
  ++mDraws;
  if (mRenderer == nullptr || mPane->getTypeId() != Q2DTextBox::kTypeId) return;
  T2QME::TRenderingProcessor* renderer = &mRenderer->mRenderer;
  renderer->setupFromTextBox(mPane);
  T2QME::setRendererOrigin(renderer, static_cast<int>(mOriginX), static_cast<int>(mOriginY));
  T2QME::renderMessageById(renderer, mGroup, mIndex);
}

bool isMessageId(std::uint64_t id) { return id != 0 && id != Q2DTag("00000000"); }

int attachMessageCallbacks(T2DScreen::Mgr* screen, Q2DPane* pane) {
  if (screen == nullptr) return 0;
  // Without a pane the walk starts at the screen itself and covers the whole tree.
  return attachTree(screen, pane != nullptr ? pane : screen);
}

}  // namespace cw::Screen
