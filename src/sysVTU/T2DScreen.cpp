// The game's 2D layouts with callback nodes, and the tuned variant.
#include "T2DScreen/T2DScreen.h"

#include "qstl/runtime/widescreen.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace T2DScreen {

namespace {
constexpr const char* kFile = "T2DScreen";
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
  // Mode 2 anchors right through the port's anchored drawing instead of
  // the translation, so whatever the callback nodes draw on their own
  // moves with the layout. Modes -1 and 1 already carry their shift in the
  // translation: an anchored section as well would move them twice.
  const float rightShift = mAnchorMode == 2 ? qstl::widescreen::right_anchor_offset() : 0.0f;
  if (rightShift == 0.0f) {
    Mgr::draw(graphics, graph);
    return;
  }
  qstl::widescreen::begin_anchored(rightShift);
  Mgr::draw(graphics, graph);
  qstl::widescreen::end_anchored();
}

}  // namespace T2DScreen
