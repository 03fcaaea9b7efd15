// Pane utilities of the result screens.
#include "hd/ScreenUtil.h"

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DScreen.h"

namespace hd::Screen {

// Holds the helpers the result screens share: a fader that drives the alpha of a list of panes, a
// colour animation, and functions that work on pane trees, pictures and tags. The fader and the
// colour animation hang on a screen as callbacks, and their update moves them one step per call. A
// fade is requested through fadeIn or fadeOut and carried out by update, which writes one shared
// alpha to the listed panes. Both classes detach themselves with remove() before they free what
// they own.
hdUtilFadePane::hdUtilFadePane(std::uint8_t speed) : mSpeed(speed) {}

hdUtilFadePane::~hdUtilFadePane() {
  remove();
  // The nodes belong to the fader, the panes do not. mPanes is an embedded head without a pane of
  // its own, so the walk starts at its successor.
  hdPaneNode* node = mPanes.mNext;
  while (node != nullptr) {
    hdPaneNode* next = node->mNext;
    QKRDelete(node);
    node = next;
  }
}

// Appends at the tail without looking for duplicates. The whole subtree is set to inherit alpha,
// since the fader writes alpha to the listed pane alone.
bool hdUtilFadePane::addPane(Q2DPane* pane) {
  if (pane == nullptr) return false;
  auto* node = new hdPaneNode();
  if (node == nullptr) return false;
  node->mPane = pane;
  hdPaneNode* last = &mPanes;
  while (last->mNext != nullptr) last = last->mNext;
  last->mNext = node;
  setInheritAlphaTree(pane);
  return true;
}

void hdUtilFadePane::fadeIn() {
  // Only the state changes here, so reversing a running fade continues from the current alpha
  // instead of jumping.
  if (mFadeState == kFadingOut || mFadeState == kHidden) mFadeState = kFadingIn;
}

void hdUtilFadePane::fadeOut() {
  if (mFadeState == kFadingIn || mFadeState == kShown) mFadeState = kFadingOut;
}

void hdUtilFadePane::setAlpha(std::uint8_t alpha) {
  mAlpha = alpha;
  for (hdPaneNode* node = mPanes.mNext; node != nullptr; node = node->mNext) node->mPane->setAlpha(mAlpha);
}

void hdUtilFadePane::update() {
  switch (mFadeState) {
    case kFadingOut:
      // The comparison is strict: at speed 16 an alpha of 16 drops to 0 in one update, and the
      // next one enters kHidden and calls onHidden. The hook runs before the panes receive the
      // final alpha.
      if (mAlpha < mSpeed) {
        mAlpha = 0;
        mFadeState = kHidden;
        onHidden();
      } else {
        mAlpha = static_cast<std::uint8_t>(mAlpha - mSpeed);
      }
      break;
    case kFadingIn:
      // The sum is computed as int, so it cannot wrap: 240 + 16 gives 256 and ends the fade at
      // 255.
      if (mAlpha + mSpeed > 255) {
        mAlpha = 255;
        mFadeState = kShown;
        onShown();
      } else {
        mAlpha = static_cast<std::uint8_t>(mAlpha + mSpeed);
      }
      break;
    default: break;
  }
  for (hdPaneNode* node = mPanes.mNext; node != nullptr; node = node->mNext) node->mPane->setAlpha(mAlpha);
}

int hdUtilFadePane::getPaneCount() const {
  int count = 0;
  for (const hdPaneNode* node = mPanes.mNext; node != nullptr; node = node->mNext) ++count;
  return count;
}

hdUtilFadePane* makeFadePane(T2DScreen::Mgr* screen, std::uint64_t tag, std::uint8_t speed) {
  if (screen == nullptr) return nullptr;
  auto* fader = new hdUtilFadePane(speed);
  if (fader == nullptr) return nullptr;
  // The fader is returned even when addCallBack yields no pane; its list is then empty.
  if (Q2DPane* pane = screen->addCallBack(tag, fader)) fader->addPane(pane);
  return fader;
}

hdUtilColorAnm::hdUtilColorAnm(T2DScreen::Mgr* screen, std::uint64_t tag, int colourCount, int frames)
    : mColourCount(colourCount), mFrames(frames) {
  // At least one entry is allocated, while mColourCount keeps the given value and update tests
  // that.
  const int count = colourCount > 0 ? colourCount : 1;
  mColours = static_cast<Rgba*>(QKRHeap::alloc(static_cast<std::uint32_t>(count * sizeof(Rgba)), 4, nullptr));
  if (mColours != nullptr) {
    for (int i = 0; i < count; ++i) mColours[i] = Rgba{};
  }
  if (screen != nullptr) screen->addCallBack(tag, this);
}

hdUtilColorAnm::~hdUtilColorAnm() {
  remove();
  if (mColours != nullptr) QKRHeap::freeFromAnyHeap(mColours);
}

namespace {
std::uint8_t mix(std::uint8_t a, std::uint8_t b, float t) {
  float v = (1.0f - t) * static_cast<float>(a) + t * static_cast<float>(b);
  // Clamping comes before the cast because converting an out-of-range float to an integer is
  // undefined. The cast truncates, so halfway between 0 and 255 gives 127.
  if (v < 0.0f) v = 0.0f;
  if (v > 255.0f) v = 255.0f;
  return static_cast<std::uint8_t>(v);
}
}  // namespace

void hdUtilColorAnm::update() {
  if (mEnabled == 1 && mFrames > 0 && mColourCount > 0 && mColours != nullptr) {
    // The frame is mapped onto the gaps between colours: with 3 colours over 20 frames, frame 15
    // gives 1.5, halfway from colour 1 to colour 2.
    const float f = static_cast<float>(mFrame) * static_cast<float>(mColourCount - 1) / static_cast<float>(mFrames);
    int i = static_cast<int>(f);
    const float t = f - static_cast<float>(i);
    if (i > mColourCount - 1) i = mColourCount - 1;
    const Rgba& from = mColours[i];
    const Rgba& to = mColours[i + 1 < mColourCount ? i + 1 : i];
    mColour = {mix(from.r, to.r, t), mix(from.g, to.g, t), mix(from.b, to.b, t), mix(from.a, to.a, t)};
    ++mFrame;
    if (mFrame >= mFrames) mFrame = 0;
  } else {
    mColour = mDefaultColour;
    // Restarting at 0 makes a re-enabled animation begin with its first colour.
    mFrame = 0;
  }
  applyColour();
}

void setInheritAlphaTree(Q2DPane* pane) {
  if (pane == nullptr) return;
  pane->setInheritAlpha(true, false);
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    setInheritAlphaTree(child);
  }
}

namespace {
Q2DPicture* findPicture(Q2DScreen* screen, std::uint64_t tag) {
  Q2DPane* pane = screen != nullptr ? screen->findByTag(tag) : nullptr;
  // The type id is checked first because the static cast itself verifies nothing; a pane of
  // another type counts as not found.
  return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId ? static_cast<Q2DPicture*>(pane) : nullptr;
}
}  // namespace

void setPictureTexture(Q2DScreen* screen, std::uint64_t tag, const void* image) {
  if (Q2DPicture* picture = findPicture(screen, tag)) picture->replaceTexture(image, 0);
}

void setPictureTextureByName(Q2DScreen* screen, std::uint64_t tag, const char* name) {
  if (Q2DPicture* picture = findPicture(screen, tag)) picture->replaceTexture(name, 0);
}

void setAnimationTree(Q2DPane* pane, Q2DAnmBase* animation) {
  if (pane == nullptr) return;
  pane->setAnimation(animation);
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    setAnimationTree(child, animation);
  }
}

// Averages the four global corners, which also holds for a rotated pane. The pane must not be
// null.
float paneCentreX(const Q2DPane* pane) {
  float sum = 0.0f;
  for (std::uint8_t i = 0; i < 4; ++i) sum += pane->getGlobalCorner(i).x;
  return sum / 4.0f;
}

float paneCentreY(const Q2DPane* pane) {
  float sum = 0.0f;
  for (std::uint8_t i = 0; i < 4; ++i) sum += pane->getGlobalCorner(i).y;
  return sum / 4.0f;
}

// Adds the tens to the second-lowest byte and the units to the lowest, so a tag ending in "00"
// ends in "12" for n = 12. Beyond 99 the tens no longer fit one digit.
std::uint64_t tagWithNumber(std::uint64_t tag, int n) {
  return tag + static_cast<std::uint64_t>(n / 10) * 256 + static_cast<std::uint64_t>(n % 10);
}

}  // namespace hd::Screen
