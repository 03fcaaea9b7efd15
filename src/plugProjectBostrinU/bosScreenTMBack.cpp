// The title's half-transparent backdrop and the maker logo.
#include "T2DScreen/T2DScreen.h"
#include "bos/bosScreenTitle.h"
#include "sysVTU/System.h"

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenTMBack";
constexpr const char* kLogoFile = "src/plugProjectBostrinU/bosScreenKorrinoLogo";

// Callers test the total for 0 first, as this divides by it.
float share(std::uint32_t left, std::uint32_t total) {
  return static_cast<float>(left) / static_cast<float>(total);
}

}  // namespace

void TTMBack::onSetArchive(QKRArchive* archive) {
  mLayout = loadLayout("tm_back.blo", archive, kFile, __LINE__);
  setInheritAlphaTree(mLayout, true);
  // The root starts transparent and its children inherit that, so nothing shows until
  // updateOpening() raises it.
  mLayout->setAlpha(0);
}

// The argument must really be an ArgOpenTMBack, because the cast is not checked. It gives the
// length of the fade.
void TTMBack::onOpen(ArgOpen* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, 33, "T2Assert");
    return;
  }
  mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(static_cast<ArgOpenTMBack*>(arg)->mFadeInSeconds);
}

// Alpha rises to 128, not 255, which keeps the backdrop half transparent: with 15 of 30 frames
// left it is 64. A fade of zero frames goes to 128 at once and ends in the first update.
bool TTMBack::updateOpening() {
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  const float alpha = mFadeFramesTotal == 0 ? 128.0f : 128.0f * (1.0f - share(mFadeFramesLeft, mFadeFramesTotal));
  if (mLayout != nullptr) {
    mLayout->setAlpha(static_cast<std::uint8_t>(alpha));
    mLayout->update();
  }
  return mFadeFramesLeft == 0;
}

bool TTMBack::updateOpen() {
  if (mLayout != nullptr) mLayout->update();
  return false;
}

void TTMBack::onClose(ArgClose*) { mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f); }

// Counts the same share down from 128 to 0, over a fixed half second.
bool TTMBack::updateClosing() {
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  const float alpha = mFadeFramesTotal == 0 ? 0.0f : 128.0f * share(mFadeFramesLeft, mFadeFramesTotal);
  if (mLayout != nullptr) mLayout->setAlpha(static_cast<std::uint8_t>(alpha));
  return mFadeFramesLeft == 0;
}

void TTMBack::onDraw() { drawLayout(mLayout); }

void TKorrinoLogo::onSetArchive(QKRArchive* archive) {
  mLayout = loadLayout("tm_2003korrino.blo", archive, kLogoFile, __LINE__);
}

// Never asks to close, so the logo stays until it is closed from outside.
bool TKorrinoLogo::updateOpen() {
  if (mLayout != nullptr) mLayout->update();
  return false;
}

void TKorrinoLogo::onDraw() { drawLayout(mLayout); }

}  // namespace bos::Screen
