// The press-start prompt: one of four layouts at random, each with its
// body and colour animation; A or Start closes it once keys are taken.
#include <cstdio>

#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "bos/bosScreenTitle.h"
#include "qstl/os/rng.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenPressStart";
constexpr std::uint32_t kSoundDecide = 0x1800;
using vesper::input::kButtonA;
using vesper::input::kButtonStart;

// Animation frames per update: 1.0 at 60 updates a second, 2.0 at 30. Without a system object a
// 1/60 s frame is assumed.
float rate() { return 60.0f * (sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f); }

}  // namespace

// The file names come from the index, 0 giving "push_start_a" and 3 "push_start_d". All variants
// are loaded here, so changing between them later needs no loading.
void TPressStart::onSetArchive(QKRArchive* archive) {
  char name[32];
  for (int v = 0; v < kVariants; ++v) {
    const char letter = static_cast<char>('a' + v);
    std::snprintf(name, sizeof name, "push_start_%c.blo", letter);
    mLayouts[v] = loadLayout(name, archive, kFile, __LINE__);
    mLayouts[v]->addCallBackPane(mLayouts[v], &mCalc[v]);
    mLayouts[v]->addCallBackPane(mLayouts[v], &mBody[v]);
    mLayouts[v]->addCallBackPane(mLayouts[v], &mColour[v]);
    setInheritAlphaTree(mLayouts[v], true);
    std::snprintf(name, sizeof name, "push_start_%c.bck", letter);
    mBody[v].load(name, archive, 0, E2DCallBack_AnmBase::kWholeLength);
    std::snprintf(name, sizeof name, "push_start_%c.bpk", letter);
    mColour[v].load(name, archive, 0, E2DCallBack_AnmBase::kWholeLength);
  }
  mLayouts[kVariants - 1]->setAlpha(255);
}

void TPressStart::setRootAlpha(int variant, std::uint8_t alpha) {
  if (mLayouts[variant] != nullptr) mLayouts[variant]->setAlpha(alpha);
}

// Splits a random number from 0 to 1 into quarters: a draw of 20000 gives 0.61 and so variant 2.
// It runs on opening and whenever the body animation ends, and may pick the same variant twice.
void TPressStart::pickVariant() {
  const float r = static_cast<float>(qstl::rng::rand()) / 32767.0f;
  mVariantIndex = r < 0.25f ? 0 : r < 0.5f ? 1 : r < 0.75f ? 2 : 3;
  for (int v = 0; v < kVariants; ++v) {
    // updateClosing() leaves its variant faded, so every alpha is restored before one is played.
    setRootAlpha(v, 255);
    mBody[v].stop();
    mColour[v].stop();
  }
  if (mLayouts[mVariantIndex] == nullptr) return;
  mBody[mVariantIndex].play(rate(), 0, true);
  mColour[mVariantIndex].play(rate(), 0, true);
  mLayouts[mVariantIndex]->animateAll();
}

void TPressStart::onOpen(ArgOpen*) {
  mAcceptInput = true;
  pickVariant();
}

// Tests the held state, so a key that is already down when the prompt opens closes it in the first
// update. The key is checked before a new pick, so the variant on screen is the one that fades
// out.
bool TPressStart::updateOpen() {
  if (T2DScreen::Mgr_tuning* layout = mLayouts[mVariantIndex]) layout->update();
  const std::uint32_t held = mController != nullptr ? mController->mButton.mButton : 0;
  if (mAcceptInput && (held & (kButtonA | kButtonStart)) != 0) {
    TSSystem::playSystemSe(kSoundDecide);
    return true;
  }
  if (mBody[mVariantIndex].isFinished()) pickVariant();
  return false;
}

void TPressStart::onClose(ArgClose*) { mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.2f); }

// Fades the root from 255 to 0: with 6 of 12 frames left the alpha is 127. Closing also ends early
// if the body animation runs out first.
bool TPressStart::updateClosing() {
  if (T2DScreen::Mgr_tuning* layout = mLayouts[mVariantIndex]) layout->update();
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  const float alpha = mFadeFramesTotal == 0
                          ? 0.0f
                          : 255.0f * static_cast<float>(mFadeFramesLeft) / static_cast<float>(mFadeFramesTotal);
  setRootAlpha(mVariantIndex, static_cast<std::uint8_t>(alpha));
  return mFadeFramesLeft == 0 || mBody[mVariantIndex].isFinished();
}

void TPressStart::onDraw() { drawLayout(mLayouts[mVariantIndex]); }

}  // namespace bos::Screen
