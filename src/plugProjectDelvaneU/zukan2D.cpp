// The picture books' shared parts: the record check, the scrolling message
// pane and the detail window.
#include "Delvane/zukan2D.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QUtility/QUTFont.h"
#include "T2DScreen/T2DScreen.h"
#include "T2QME/messageMgr.h"
#include "T2QME/windowMessage.h"
#include "musl_math.h"
#include "sysCommonU/SysPanic.h"
#include "zukanPanes.h"

namespace Delvane {

namespace {

using zukan::kFile;
using zukan::kTwoPi;
using zukan::required;
using zukan::optional;

// Does nothing for a null pane, a pane that is not a picture, or a picture without a material or
// colour block. The type test has to come before the cast, which is only valid for a real
// Q2DPicture.
void setTevColour(Q2DPane* pane, std::uint32_t slot, const std::int16_t colour[4]) {
  if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
  Q2DMaterial* material = static_cast<Q2DPicture*>(pane)->getMaterial();
  if (material == nullptr || material->mTevBlock == nullptr) return;
  material->mTevBlock->setRegisterColor(slot, Q2DRegisterColor{colour[0], colour[1], colour[2], colour[3]});
}

}  // namespace

// The line number is the caller's, so a panic points at the book that asked. If the panic returns,
// the caller gets null and has to test for it.
DispMemberZukanBase* zukanMemberOf(cw::Screen::DispMemberBase* record, std::uint32_t member, int line) {
  if (record == nullptr || !record->isId(kOwnerDL, member)) {
    Sys::panic(kFile, line, "set DebugHeapParent. mail to delvun.\n");
    return nullptr;
  }
  return static_cast<DispMemberZukanBase*>(record);
}

// --- TCallbackScrollMsg ---

float TCallbackScrollMsg::sLineHeight = 48.0f;
float TCallbackScrollMsg::sLineSpacing = 15.0f;
float TCallbackScrollMsg::sScrollSpeed = 3.5f;
float TCallbackScrollMsg::sFollowRate = 0.08f;

// Line height and spacing are shared by all instances, so making a new pane puts both back to
// their defaults before reset() reads them.
TCallbackScrollMsg::TCallbackScrollMsg() {
  sLineHeight = 48.0f;
  sLineSpacing = 15.0f;
  mControl = new T2QME::IllustratedBook::TControl();
  if (mControl != nullptr) {
    mControl->initialize();
    if (T2QME::Mgr::sInstance != nullptr) mControl->setFont(T2QME::Mgr::sInstance->getFont());
  }
  reset();
}

TCallbackScrollMsg::~TCallbackScrollMsg() {
  delete mControl;
  mControl = nullptr;
}

// Can be called before a pane is attached; then only the two speeds at the end are set. That is
// why TZukanWindow::create() calls it again after addCallBack().
void TCallbackScrollMsg::reset() {
  if (mControl == nullptr) return;
  mControl->reset();
  if (mPane != nullptr) {
    std::uint32_t group = 0;
    std::uint32_t index = 0;
    // The message is chosen by the pane's user info, read only here. Whoever writes a new id there
    // must call reset() afterwards, as TZukanWindow::open() does.
    T2QME::convertPaneTag(mPane->getUserInfo(), &group, &index);
    mControl->selectById(group, index);
    mControl->attachTextBox(mPane);
    if (T2QME::TRenderingProcessor* renderer = mControl->getRenderer()) {
      // Both character sizes take the line height: the font is scaled to
      // it; the spacing field takes the line spacing.
      const QUTFont* font = T2QME::Mgr::sInstance != nullptr ? T2QME::Mgr::sInstance->getFont() : nullptr;
      // A zero width or height would divide by zero below. With a line height of 48, a font 24
      // units wide gets a horizontal scale of 2.
      if (font != nullptr && font->getWidth() != 0 && font->getHeight() != 0) {
        renderer->mDefaultScaleX = renderer->mScaleX = sLineHeight / static_cast<float>(font->getWidth());
        renderer->mDefaultScaleY = renderer->mScaleY = sLineHeight / static_cast<float>(font->getHeight());
      }
      renderer->mDefaultLineSpacing = renderer->mLineSpacing = sLineSpacing;
    }
  }
  mControl->mScrollSpeed = sScrollSpeed;
  mControl->mFollowRate = sFollowRate;
}

void TCallbackScrollMsg::scroll(float amount) {
  if (mControl != nullptr) mControl->scroll(amount);
}

// Without a control the text counts as fully scrolled: 1 here becomes a remainder of 0 in
// TZukanWindow::scrollRemainder().
float TCallbackScrollMsg::scrollFraction() const {
  return mControl != nullptr ? mControl->getScrollRatio() : 1.0f;
}

void TCallbackScrollMsg::init() {
  if (mPane == nullptr || mPane->getTypeId() != Q2DTextBox::kTypeId) {
    Sys::panic(kFile, 131, "T2Assert");
    return;
  }
  if (mControl != nullptr) mControl->attachTextBox(mPane);
}

void TCallbackScrollMsg::update() {
  if (mControl != nullptr) mControl->update(nullptr, nullptr);
}

// Drawn at the pane's global matrix, so the text follows the window's animation, and skipped when
// the pane or a parent is hidden.
void TCallbackScrollMsg::draw(Graphics&, Q2DGrafContext&) {
  if (mControl == nullptr || mPane == nullptr || !cw::Screen::isVisibleInTree(mPane)) return;
  mControl->draw(mPane->getGlobalMtx(), nullptr);
}

// --- TZukanWindow ---

TZukanWindow::TZukanWindow(QKRArchive* archive) : TScreenBase(archive, 4) {}

TZukanWindow::~TZukanWindow() {
  QKRDelete(mNameScrollAnim);
  QKRDelete(mIconAnim);
}

// Three callbacks go on the same text pane, in this order: a clip, the text, and a second clip.
// update() later narrows only the first; the second stays at 640 by 480 to open the area again for
// whatever is drawn next.
void TZukanWindow::create(const char* fileName, std::uint32_t flags) {
  TScreenBase::create(fileName, flags);
  if (mScreen == nullptr) return;
  mTextClip = new TCallbackScissor();
  if (mTextClip != nullptr) {
    // Full screen for now, until the first update() measures the frame pane.
    mTextClip->mX1 = 640.0f;
    mTextClip->mY1 = 480.0f;
    mScreen->addCallBack(Q2DTag("mg_demo"), mTextClip);
  }
  mTextCallback = new TCallbackScrollMsg();
  if (mTextCallback != nullptr) {
    if (mScreen->addCallBack(Q2DTag("mg_demo"), mTextCallback) == nullptr) Sys::panic(kFile, 420, "T2Assert");
    mTextCallback->reset();
  }
  if (auto* undo = new TCallbackScissor()) {
    undo->mX1 = 640.0f;
    undo->mY1 = 480.0f;
    mScreen->addCallBack(Q2DTag("mg_demo"), undo);
  }
  addAnim("zukan_mess_window.bck");
  mIconPane = required(mScreen, "Nicon", 431);
  mMapPane = required(mScreen, "Pwinmap", 432);
  mIconFramePane = required(mScreen, "P_icon_l", 433);
  // These two may be absent, so showIcon() and setIconTexture() test each one before use.
  mIconPanes[0] = optional(mScreen, "P_icon_a");
  mIconPanes[1] = optional(mScreen, "P_icon_b");
  mFramePane = required(mScreen, "Wwincap", 436);
  // TZukanBase::updateMain() writes this pane's alpha itself, from an animation, so the parents'
  // alpha must not be mixed in.
  if (mIconFramePane != nullptr) mIconFramePane->setInheritAlpha(false, false);
  if (mIconFramePane != nullptr) {
    mIconAnim = new cw::Screen::AnimPane();
    if (mIconAnim != nullptr) {
      mIconAnim->load(mArchive, mScreen, Q2DTag("P_icon_l"), "zukan_mess_window.bck");
      mIconAnim->mSpeed = 0.5f;
    }
  }
  if (optional(mScreen, "mg_yaji") != nullptr) {
    mNameScrollAnim = new cw::Screen::AnimPane();
    if (mNameScrollAnim != nullptr) mNameScrollAnim->load(mArchive, mScreen, Q2DTag("mg_yaji"), "zukan_mess_window.bck");
  }
}

float TZukanWindow::currentFrame() const {
  return mAnims != nullptr && mAnims[0] != nullptr ? mAnims[0]->mFrame : 0.0f;
}

// Starts from frame 0 even if a close was under way. The text is reset here so that it picks up
// the message id just written to the pane.
void TZukanWindow::open() {
  if (mAnims != nullptr && mAnims[0] != nullptr) {
    mAnims[0]->mFrame = 0.0f;
    mAnims[0]->mSpeed = 0.5f;
  }
  mState = kOpening;
  if (mTextCallback != nullptr) mTextCallback->reset();
}

// Plays the same animation backwards from the frame it has reached, so a window closed halfway
// through opening shrinks from there. Calls while closing or closed are ignored.
void TZukanWindow::close() {
  if (mState != kOpening && mState != kOpen) return;
  if (mAnims != nullptr && mAnims[0] != nullptr) mAnims[0]->mSpeed = -0.5f;
  mState = kClosing;
}

// The state is decided from the frame as the last update left it; then the frames move, the
// animations are applied, and last the icon and clip are set from the result.
void TZukanWindow::update() {
  if (mState == kClosed || mScreen == nullptr) return;
  TTestAnimScreen* first = mAnims != nullptr ? mAnims[0] : nullptr;
  const float frame = first != nullptr ? first->mFrame : 0.0f;
  switch (mState) {
    case kOpening:
      // With an animation present the frame is exactly 0 only on the first update after open(),
      // since the step below moves it by 0.5. The wobble therefore starts once per opening.
      if (frame == 0.0f) mIconWobble.up(0.5f, 30.0f, 0.6f, 0.0f);
      if (frame > kOpenFrame) mState = kOpen;
      break;
    case kOpen:
      if (first != nullptr) first->mFrame = kOpenFrame;
      break;
    case kClosing:
      // At half a frame per update the window counts as closed from frame 1 down, and the frame is
      // put to 0 for the next opening.
      if (frame <= 1.0f) {
        if (first != nullptr) first->mFrame = 0.0f;
        mState = kClosed;
      }
      break;
    default:
      break;
  }
  mScreen->update();
  // Only an opening or closing window moves its main animation. The state was updated above, so a
  // window that has just closed keeps its frame at 0.
  if (first != nullptr && mState != kOpen && mState != kClosed) {
    first->mFrame += first->mSpeed;
    if (first->mFrame < 0.0f) first->mFrame = 0.0f;
  }
  for (int i = 1; i < mAnimCount; ++i) {
    if (mAnims[i] == nullptr) continue;
    mAnims[i]->advance();
    if (mAnims[i]->mFrame > 100.0f) mAnims[i]->mFrame = 0.0f;
  }
  if (mIconAnim != nullptr) {
    // Takes over the second animation's frame before advancing, which keeps the icon in step with
    // it.
    if (mAnimCount > 1 && mAnims[1] != nullptr) mIconAnim->mFrame = mAnims[1]->mFrame;
    mIconAnim->advance();
  }
  if (mNameScrollAnim != nullptr) {
    mNameScrollAnim->advance();
    // Frames before 13 play once as a lead-in; after that the animation loops from 13 to 86.
    if (mNameScrollAnim->mFrame > 86.0f) mNameScrollAnim->mFrame = 13.0f;
  }
  if (first != nullptr) first->apply();
  if (mIconAnim != nullptr) mIconAnim->apply();
  if (mNameScrollAnim != nullptr) mNameScrollAnim->apply();
  mScreen->animateAll();
  const float shown = first != nullptr ? first->mFrame : 0.0f;
  if (mIconPane != nullptr) {
    // The icon reaches full size when the window is half open: at a quarter of kOpenFrame it is at
    // 0.5, from half on at 1, each multiplied by the wobble.
    const float grow = std::min(1.0f, 2.0f * shown / kOpenFrame) * mIconWobble.calc();
    mIconPane->setScale(grow, grow);
    mIconPhase += 0.3f;
    if (mIconPhase >= kTwoPi) mIconPhase -= kTwoPi;
    // At rest the icon swings one unit either way. A velocity of 0.5 shifts the middle by 0.5 and
    // narrows the swing to 14.5/15, about 0.97.
    const float bob = mScrollVelocity + (15.0f - musl_fabsf(mScrollVelocity)) / 15.0f * musl_sinf(mIconPhase);
    mIconPane->moveBy(mIconOffsetX, bob);
  }
  // Measured after animateAll(), so the text clip follows the frame as it grows. The insets keep
  // the text off the border.
  if (mTextClip != nullptr && mFramePane != nullptr) {
    const Q2DPoint3 topLeft = mFramePane->getGlobalCorner(0);
    const Q2DPoint3 bottomRight = mFramePane->getGlobalCorner(3);
    mTextClip->mX0 = topLeft.x + 10.0f;
    mTextClip->mY0 = topLeft.y + 5.0f;
    mTextClip->mX1 = bottomRight.x - 10.0f;
    mTextClip->mY1 = bottomRight.y - 10.0f;
  }
}

void TZukanWindow::draw(Graphics& graphics, Q2DGrafContext& graph) {
  if (mState != kClosed) TScreenBase::draw(graphics, graph);
}

void TZukanWindow::scrollText(float amount) {
  if (mTextCallback != nullptr) mTextCallback->scroll(amount);
}

float TZukanWindow::scrollRemainder() const {
  return mTextCallback != nullptr ? 1.0f - mTextCallback->scrollFraction() : 0.0f;
}

void TZukanWindow::setScrollArrow(float amount) {
  // Input smaller than 0.1 either way counts as none.
  const float d = musl_fabsf(amount) < 0.1f ? 0.0f : amount;
  if (musl_fabsf(mScrollVelocity) < 0.99999997f) mScrollVelocity = 0.0f;
  if (d != 0.0f && mScrollVelocity == 0.0f) mIconWobble.up(0.05f, 1.0f, 0.2f, 0.0f);
  mScrollVelocity += (5.0f * d - mScrollVelocity) * (d != 0.0f ? 0.1f : 0.15f);
}

void TZukanWindow::setFrameColour(const std::int16_t colour[4]) { setTevColour(mMapPane, 1, colour); }

void TZukanWindow::setIconColours(const std::int16_t c0[4], const std::int16_t c1[4]) {
  setTevColour(mIconFramePane, 0, c0);
  setTevColour(mIconFramePane, 1, c1);
}

// If the requested icon is missing, the other one is left showing rather than leaving both hidden.
void TZukanWindow::showIcon(int index) {
  if (index < 0 || index > 1) {
    Sys::panic(kFile, 560, "T2Assert");
    return;
  }
  if (mIconPanes[index] == nullptr) return;
  mIconPanes[index]->show();
  if (mIconPanes[1 - index] != nullptr) mIconPanes[1 - index]->hide();
}

// Unlike showIcon(), a bad index or null texture is ignored without a panic.
void TZukanWindow::setIconTexture(int index, const ResTIMG* texture) {
  if (index < 0 || index > 1 || texture == nullptr) return;
  Q2DPane* pane = mIconPanes[index];
  if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
  static_cast<Q2DPicture*>(pane)->replaceTexture(texture, 0);
}

}  // namespace Delvane
