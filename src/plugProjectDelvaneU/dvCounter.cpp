// The Delvane digit counter and the scissor and graphics-state panes.
#include "Delvane/dvCounter.h"

#include <algorithm>

#include "Delvane/dvUtil.h"
#include "cw/ScreenTags.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "dvCounter";
}  // namespace

TCounterRV::TCounterRV(const char* const* textureNames, int maxDigits, int minDigits, QKRArchive* archive)
    : CallBack_CounterRV(textureNames, maxDigits, minDigits, archive) {
  // Sized by the base's mMaxDigits, the same count that the destructor and the loops below use.
  // The three must stay in step.
  mKira = newHeapArray<efx2d::T2DCountKira>(mMaxDigits);
  setScaleUpMode(false);
}

TCounterRV::~TCounterRV() { deleteHeapArray(mKira, mMaxDigits); }

// The base runs first, so mColour replaces whatever white colour it left on the digits. Every slot
// up to mMaxDigits needs a pane, and the first missing one stops the recolouring.
void TCounterRV::update() {
  CallBack_CounterRV::update();
  for (int i = 0; i < mMaxDigits; ++i) {
    if (mDigitRecords[i].mPane == nullptr) {
      Sys::panic(kFile, 80, "T2Assert");
      return;
    }
    mDigitRecords[i].mPane->setWhiteColor(mColour);
  }
}

// A pending request is used up here, so it starts the scaling once. Without one, the base does the
// layout.
void TCounterRV::layout(bool up, bool down) {
  if (mScaleUpRequest == 0) {
    CallBack_CounterRV::layout(up, down);
    return;
  }
  mScaleUpRequest = 0;
  setScaleUpMode(true);
  // The digits as last laid out: this frame's value is not shown yet.
  const int n = std::clamp(mDigits, 1, mMaxDigits);
  for (int slot = 0; slot < n; ++slot) {
    // The last argument shrinks by 0.05 per slot: with three digits, slots 0, 1 and 2 get 0.15,
    // 0.10 and 0.05.
    mDigitRecords[slot].mScale.up(0.4f, 50.0f, 0.8f, static_cast<float>(n - slot) * 0.05f);
  }
}

void TCounterRV::startKira(float scale, int n) {
  if (mKira == nullptr) return;
  for (int slot = 0; slot < std::min(n, mMaxDigits); ++slot) {
    Q2DPicture* pane = mDigitRecords[slot].mPane;
    if (pane == nullptr) continue;
    pane->setBasePosition(4);
    const Q2DPoint3 corner = pane->getGlobalCorner(0);
    // Half the pane's size is added to its corner to reach the middle: a corner at (100, 50) on a
    // 20 by 30 pane gives (110, 65).
    efx2d::Arg arg(corner.x + pane->getWidth() * 0.5f, corner.y + pane->getHeight() * 0.5f);
    mKira[slot].mScale = scale;
    mKira[slot].create(&arg);
  }
}

// Fades every slot, not only those the last startKira touched, so callers need not remember how
// many were started.
void TCounterRV::fadeKira() {
  if (mKira == nullptr) return;
  for (int slot = 0; slot < mMaxDigits; ++slot) mKira[slot].fade();
}

void TCounterRV::reset() {
  mScaleUpRequest = 0;
  mScaledUp = 0;
  setScaleUpMode(false);
  fadeKira();
}

// Gives null for a null screen, so callers must test the result. The counter is registered under
// the first digit's tag.
TCounterRV* newCounterRV(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagLast,
                         const std::uint32_t* value, int maxDigits, int minDigits, QKRArchive* archive) {
  if (screen == nullptr) return nullptr;
  auto* counter = new TCounterRV(cw::Screen::kLargeDigitFont, maxDigits, minDigits, archive);
  counter->setup(screen, tag1, tag2, tagLast, value, true);
  counter->setScaleUpMode(false);
  screen->addCallBack(tag1, counter);
  return counter;
}

void TScissorPane::drawSelf(float, float, const float (*)[4]) {
  float identity[3][4];
  vesper::mtx::identity(identity);
  vesper::vx::load_pos_mtx_imm(identity, 0);
  // A box turned inside out clips everything rather than wrapping.
  const int left = std::max(static_cast<int>(mX0), 0), top = std::max(static_cast<int>(mY0), 0);
  const int width = std::max(static_cast<int>(mX1 - mX0), 0), height = std::max(static_cast<int>(mY1 - mY0), 0);
  // Both the origin and the size were raised to at least zero above, because a negative int cast
  // to unsigned would turn into a huge value.
  qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

// Draws nothing itself. It lets colour writes through and blocks alpha writes for what is drawn
// after it, until something sets them again.
void TVXSetPane::drawSelf(float, float, const float (*)[4]) {
  vesper::vx::set_color_update(true);
  vesper::vx::set_alpha_update(false);
}

}  // namespace Delvane
