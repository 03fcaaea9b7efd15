// Pane-tree helpers, the cursor counter and the box and circle tests of
// the title screens.
#include "bos/bos2DGraph.h"

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/MessageCallback.h"
#include "musl_math.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace bos {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bos2DGraph";

template <typename F>
void forTree(Q2DPane* pane, F&& f) {
  // The pane comes before its children and must not be null; the callers check. The next sibling
  // is read after a child's subtree is done, so f must not unlink panes.
  f(pane);
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) forTree(child, f);
}

// The cast keeps the low eight bits: 0x11223344 shifted by 16 gives 0x22.
std::uint8_t channel(std::uint32_t c, int shift) { return static_cast<std::uint8_t>(c >> shift); }

}  // namespace

// A null screen and an unknown tag both panic, and the result is then null.
Q2DPane* findPane(Q2DPane* screen, std::uint64_t tag) {
  Q2DPane* pane = screen != nullptr ? screen->findByTag(tag) : nullptr;
  if (pane == nullptr) Sys::panic(kFile, 20, "T2Assert");
  return pane;
}

void setInheritAlphaTree(Q2DPane* pane, bool on) {
  if (pane != nullptr) forTree(pane, [on](Q2DPane* p) { p->setInheritAlpha(on, false); });
}

void showTree(Q2DPane* pane) {
  if (pane != nullptr) forTree(pane, [](Q2DPane* p) { p->show(); });
}

void hideTree(Q2DPane* pane) {
  if (pane != nullptr) forTree(pane, [](Q2DPane* p) { p->hide(); });
}

int attachMessageCallbacks(T2DScreen::Mgr* screen, Q2DPane* pane) {
  return cw::Screen::attachMessageCallbacks(screen, pane);
}

void getPaneCentre(const Q2DPane* pane, float* x, float* y) {
  if (pane == nullptr) {
    Sys::panic(kFile, 115, "T2Assert");
    *x = *y = 0.0f;
    return;
  }
  // The centre is the midpoint of global corners 0 and 3, so it already includes the parents'
  // placement.
  const Q2DPoint3 a = pane->getGlobalCorner(0);
  const Q2DPoint3 b = pane->getGlobalCorner(3);
  *x = (a.x + b.x) * 0.5f;
  *y = (a.y + b.y) * 0.5f;
}

// Fills four entries in the order char, gradient, black, white, which setTextColors() expects
// back. For a pane that is no text box the array is left untouched, so callers should fill it
// beforehand.
void getTextColors(const Q2DPane* pane, std::uint32_t* colors) {
  if (pane == nullptr || pane->getTypeId() != Q2DTextBox::kTypeId) return;
  const auto* text = static_cast<const Q2DTextBox*>(pane);
  colors[0] = text->getCharColor();
  colors[1] = text->getGradColor();
  colors[2] = text->getBlackColor();
  colors[3] = text->getWhiteColor();
}

void setTextColors(Q2DPane* pane, const std::uint32_t* colors) {
  if (pane == nullptr || pane->getTypeId() != Q2DTextBox::kTypeId) return;
  auto* text = static_cast<Q2DTextBox*>(pane);
  text->setCharColor(colors[0]);
  text->setGradColor(colors[1]);
  text->setBlackColor(colors[2]);
  text->setWhiteColor(colors[3]);
}

// Mixes the four bytes one by one with the given weights, which need not sum to 1. Bytes 0x40 and
// 0xC0 at 0.5 each give 64 * 0.5 + 192 * 0.5 = 128, or 0x80.
void blendColor(std::uint32_t a, std::uint32_t b, float wa, float wb, std::uint32_t* out) {
  std::uint32_t result = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const float v = static_cast<float>(channel(a, shift)) * wa + static_cast<float>(channel(b, shift)) * wb;
    const int byte = static_cast<int>(v);
    // Held to 0..255 so that a large sum cannot spill into the neighbouring channel.
    result |= static_cast<std::uint32_t>(byte < 0 ? 0 : byte > 255 ? 255 : byte) << shift;
  }
  *out = result;
}

void TPadCursor::init(Controller* pad, std::int32_t minIndex, std::int32_t maxIndex, std::int32_t* index, int axis,
                      float firstDelay, float repeatDelay) {
  mPad = pad;
  mMinIndex = minIndex;
  mMaxIndex = maxIndex;
  // The caller's variable is kept by address and written by update(), so it must outlive the
  // cursor.
  mIndex = index;
  mAxis = axis;
  mFirstDelay = firstDelay;
  mRepeatDelay = repeatDelay;
  mFramesLeft = 0;
  mFramesSet = 0;
  mRepeating = false;
  mMoved = false;
  if (mIndex != nullptr) {
    // A start index outside the range is pulled to the nearer limit and written back to the
    // caller.
    if (*mIndex < minIndex) *mIndex = minIndex;
    if (*mIndex > maxIndex) *mIndex = maxIndex;
    mPreviousIndex = *mIndex;
  }
}

void TPadCursor::update() {
  if (mFramesLeft > 0) --mFramesLeft;
  const bool ready = mFramesLeft == 0;
  // True only for the update in which the index changed.
  mMoved = false;
  if (mPad == nullptr || mIndex == nullptr) return;
  const std::uint32_t held = mPad->mButton.mButton;
  const float sx = mPad->mMainStick.mX;
  const float sy = mPad->mMainStick.mY;
  // The button and the stick count alike; the stick must be pushed past half way.
  const bool left = (held & 0x0001) != 0 || sx < -0.5f;
  const bool right = (held & 0x0002) != 0 || sx > 0.5f;
  const bool down = (held & 0x0004) != 0 || sy < -0.5f;
  const bool up = (held & 0x0008) != 0 || sy > 0.5f;
  bool plus = false;
  bool minus = false;
  // The axis picks which direction raises the index: left, right, up, or down by default. With
  // opposite directions held together the raising one wins.
  switch (mAxis) {
    case 0: plus = left; if (!plus) minus = right; break;
    case 1: plus = right; if (!plus) minus = left; break;
    case 2: plus = up; if (!plus) minus = down; break;
    default: plus = down; if (!plus) minus = up; break;
  }
  if (!plus && !minus) {
    // Letting go clears the wait, so the next press moves at once and is followed by the first
    // delay again.
    mFramesLeft = 0;
    mFramesSet = 0;
    mRepeating = false;
    return;
  }
  if (!ready) return;
  const std::int32_t next = *mIndex + (plus ? 1 : -1);
  // The index stops at its limits without wrapping, and no delay is set, so turning back is not
  // held up.
  if (next < mMinIndex || next > mMaxIndex) return;
  mPreviousIndex = *mIndex;
  *mIndex = next;
  mMoved = true;
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const float delay = mRepeating ? mRepeatDelay : mFirstDelay;
  // Seconds become whole frames, rounded down: 0.25 s at 0.02 s a frame is 12.5, so 12. The first
  // move sets mFirstDelay, later ones while held mRepeatDelay.
  mFramesLeft = mFramesSet = static_cast<std::int32_t>(delay / frame);
  mRepeating = true;
}

// Points exactly on an edge count as inside.
bool TBox::isOutside(float x, float y) const { return x < mLeft || x > mRight || y < mTop || y > mBottom; }

bool TBox::containsCircle(float x, float y, float r) const {
  return mLeft <= x - r && x + r <= mRight && mTop <= y - r && y + r <= mBottom;
}

// Tests the square around the circle, so near a corner it may answer false without contact: box
// corner (100, 100), centre (108, 108) and r 10 give 98 on both axes, though the corner is about
// 11.3 away.
bool TBox::missesCircle(float x, float y, float r) const {
  return x + r < mLeft || x - r > mRight || y + r < mTop || y - r > mBottom;
}

// Each axis is held on its own: from 0 to 100 with margin 10, 3 becomes 10 and 95 becomes 90. The
// margin should be at most half the box, since the near edge is tested first.
void TBox::clampInside(float* x, float* y, float margin) const {
  if (*x < mLeft + margin) {
    *x = mLeft + margin;
  } else if (*x > mRight - margin) {
    *x = mRight - margin;
  }
  if (*y < mTop + margin) {
    *y = mTop + margin;
  } else if (*y > mBottom - margin) {
    *y = mBottom - margin;
  }
}

bool TCircle::isOutside(float x, float y) const {
  const float dx = x - mX, dy = y - mY;
  // Comparing squares gives the same answer without a square root.
  return dx * dx + dy * dy > mRadius * mRadius;
}

bool TCircle::clampInside(float* x, float* y) const {
  const float dx = *x - mX, dy = *y - mY;
  const float d = musl_sqrtf(dx * dx + dy * dy);
  // A point already inside is not touched; the second test keeps a zero distance out of the
  // division. Returning true means the point was moved: centre 0, radius 5 and (6, 8) give d 10
  // and the new point (3, 4).
  if (d <= mRadius || d <= 0.0f) return false;
  *x = mX + dx * (mRadius / d);
  *y = mY + dy * (mRadius / d);
  return true;
}

// The reverse of clampInside(): with radius 10, (3, 4) has d 5 and goes out to (6, 8).
bool TCircle::pushOutside(float* x, float* y) const {
  const float dx = *x - mX, dy = *y - mY;
  const float d = musl_sqrtf(dx * dx + dy * dy);
  if (d >= mRadius) return false;
  if (d <= 0.0f) {
    // At the centre no direction is defined: out along +x.
    *x = mX + mRadius;
    return true;
  }
  *x = mX + dx * (mRadius / d);
  *y = mY + dy * (mRadius / d);
  return true;
}

}  // namespace bos

namespace bos {
namespace {

class TitleLayout : public T2DScreen::Mgr_tuning, public QKRHeapObject {};

}  // namespace

// The caller passes its own file and line, so the panic names the place that asked for the layout.
T2DScreen::Mgr_tuning* loadLayout(const char* name, QKRArchive* archive, const char* file, int line) {
  auto* layout = new TitleLayout();
  if (layout == nullptr || !layout->set(name, 0x1100000, archive)) {
    Sys::panic(file, line, "T2Assert");
  }
  return layout;
}

void drawLayout(T2DScreen::Mgr* layout) {
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (layout == nullptr || graphics == nullptr) return;
  // The port is set up before the layout draws through the same graph.
  graphics->mOrthoGraph.setPort();
  layout->draw(*graphics, graphics->mOrthoGraph);
}

void drawScreenFade(int mode, std::uint32_t framesLeft, std::uint32_t framesTotal, const std::uint8_t* color,
                    std::uint8_t maxAlpha) {
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics == nullptr || mode == 0) return;
  float share;
  if (framesTotal == 0) {
    // A fade without length counts as over: full cover in mode 2, none in the other modes.
    share = mode == 2 ? 1.0f : 0.0f;
  } else {
    const float left = static_cast<float>(framesLeft) / static_cast<float>(framesTotal);
    // Mode 2 covers the screen as time runs out, other modes uncover it. With 15 of 60 frames left
    // the shares are 0.75 and 0.25; a maxAlpha of 200 makes them 150 and 50.
    share = mode == 2 ? 1.0f - left : left;
  }
  const auto alpha = static_cast<std::uint32_t>(static_cast<float>(maxAlpha) * share);
  // Packed as red, green, blue, alpha from the top byte down; `color` supplies three bytes and the
  // alpha comes from the fade.
  const std::uint32_t colour = std::uint32_t{color[0]} << 24 | std::uint32_t{color[1]} << 16 |
                               std::uint32_t{color[2]} << 8 | (alpha > 255 ? 255 : alpha);
  const auto* render = System::getRenderModeObj();
  Q2DBox box;
  box.x1 = render != nullptr ? static_cast<float>(render->fb_width) : 640.0f;
  box.y1 = render != nullptr ? static_cast<float>(render->efb_height) : 480.0f;
  graphics->mOrthoGraph.setPort();
  graphics->mOrthoGraph.setColor(colour);
  graphics->mOrthoGraph.fillBox(box);
}

}  // namespace bos
