// Wipes and faders.
#include "sysVTU/Wipe.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "ScreenFill.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace {

// The render mode's whole frame buffer in System's orthographic graph (the
// system screens' own graph when no section made one).
void graphFill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics == nullptr) {
    SysScreen::fill(r, g, b, a);
    return;
  }
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DOrthoGraph& graph = graphics->mOrthoGraph;
  graph.setPort();
  // Red goes in the top byte and alpha in the lowest: 255, 0, 0, 128 packs to 0xFF000080.
  graph.setColor(std::uint32_t{r} << 24 | std::uint32_t{g} << 16 | std::uint32_t{b} << 8 | a);
  graph.fillBox(Q2DBox{0.0f, 0.0f, static_cast<float>(mode->fb_width), static_cast<float>(mode->efb_height)});
}

WipeBase::FillFunction gFill = &graphFill;

}  // namespace

WipeBase::FillFunction WipeBase::setFillFunction(FillFunction fill) {
  FillFunction previous = gFill;
  // Null brings back graphFill, so gFill is never null and fill() can call it unchecked.
  gFill = fill != nullptr ? fill : &graphFill;
  return previous;
}

void WipeBase::fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { gFill(r, g, b, a); }

void WipeBase::start(float duration) {
  mProgress = 0.0f;
  mDuration = duration;
  mActive = true;
  onStart();
}

// Draws first and advances afterwards, so the first frame shows progress 0. With duration 1 and
// steps of 0.25 the draws are at 0, 0.25, 0.5, 0.75 and 1.
void WipeBase::update() {
  draw();
  if (!mActive) return;
  mProgress += sys->mDeltaTime / mDuration;
  // The clamp makes the exact comparison with 1.0f in draw() work; that draw is the last and ends
  // the wipe.
  if (mProgress > 1.0f) mProgress = 1.0f;
}

void WipeBase::draw() {
  if (!mActive) return;
  drawStep(mProgress);
  if (mProgress == 1.0f) mActive = false;
}

// Opaque for the first fifth, then linear down to 0: progress 0.6 gives 255 - 127 = 128.
int WipeInFader::alphaAt(float p) {
  if (p < 0.2f) return 255;
  return 255 - static_cast<int>((p - 0.2f) / 0.8f * 255.0f);
}

void WipeInFader::drawStep(float progress) {
  fill(mColour[0], mColour[1], mColour[2], static_cast<std::uint8_t>(alphaAt(progress)));
}

// Reaches 255 at progress 0.8 and holds it: 0.4 gives 127.
int WipeOutFader::alphaAt(float p) {
  if (p <= 0.8f) return static_cast<int>(1.25f * p * 255.0f);
  return 255;
}

void WipeOutFader::drawStep(float progress) {
  fill(mColour[0], mColour[1], mColour[2], static_cast<std::uint8_t>(alphaAt(progress)));
}

void BlackFader::drawStep(float) { fill(mColour[0], mColour[1], mColour[2], mCovered ? 255 : 0); }

bool WipeOutInFader::isShown() const { return mCovering ? mProgress < 0.5f : mProgress > 0.5f; }

void WipeOutInFader::onStart() {
  mCovering = true;
  mOut.start(kCoverTime);
}

void WipeOutInFader::drawStep(float) {
  if (mCovering) {
    if (!mOut.isActive()) {
      mCovering = false;
      // mIn gets what the cover phase left of the duration, so mDuration has to be greater than
      // kCoverTime.
      mIn.start(mDuration - kCoverTime);
    }
    mOut.update();
  } else {
    mIn.update();
  }
}
