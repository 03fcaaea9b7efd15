// The game's 2D layouts with callback nodes, and the tuned variant.
#include "T2DScreen/T2DScreen.h"

#include "qstl/runtime/widescreen.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace T2DScreen {

namespace {
constexpr const char* kFile = "src\\sysVTU\\T2DScreen";
}  // namespace

Q2DPane* Mgr::addCallBack(std::uint64_t tag, CallBackNode* node) {
  T2_ASSERT(kFile, node != nullptr);
  if (node == nullptr) return nullptr;
  Q2DPane* pane = findByTag(tag);
  if (pane == nullptr) return nullptr;
  node->mPane = pane;
  node->init();
  mNodes.add(node);
  return pane;
}

void Mgr::addCallBackPane(Q2DPane* pane, CallBackNode* node) {
  T2_ASSERT(kFile, node != nullptr);
  if (node == nullptr) return;
  node->mPane = pane;
  node->init();
  mNodes.add(node);
}

void Mgr::update() {
  for (CNode* n = mNodes.getChild(); n != nullptr; n = n->getNext()) static_cast<CallBackNode*>(n)->update();
}

void Mgr::draw(Graphics& graphics, Q2DGrafContext& graph) {
  Q2DScreen::draw(0.0f, 0.0f, &graph);
  for (CNode* n = mNodes.getChild(); n != nullptr; n = n->getNext()) {
    static_cast<CallBackNode*>(n)->draw(graphics, graph);
  }
}

void Mgr_tuning::draw(Graphics& graphics, Q2DGrafContext& graph) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  rotateAbout(mode->fb_width * 0.5f, mode->efb_height * 0.5f, 'z', 0.0f);
  setScale(mTuneScaleX, mTuneScaleY);
  // The port's horizontal shift of a side-anchored layout (0 unless the
  // wide-screen HUD anchors to the edges).
  const float shift = qstl::widescreen::anchor_offset(mAnchorMode);
  mTranslateX = mTuneOffsetX + shift;
  mTranslateY = mTuneOffsetY;
  calcMtx();
  // An anchored layout draws inside the port's widening bracket so that it
  // can reach the edges of a wide frame: a side-anchored one (moved by its
  // shift above) and a spread one while the frame is wider than the layout
  // (it stays in place and its own panes stretch or move out to the edges).
  const bool widen = shift != 0.0f || (mAnchorMode == 2 && qstl::widescreen::right_anchor_offset() != 0.0f);
  if (!widen) {
    Mgr::draw(graphics, graph);
    return;
  }
  qstl::widescreen::widen_begin();
  Mgr::draw(graphics, graph);
  qstl::widescreen::widen_end();
}

}  // namespace T2DScreen
