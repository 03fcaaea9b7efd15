// Digit counters of the HUD and menu screens.
#include "cw/ScreenCounters.h"

#include <algorithm>
#include <cmath>

#include "Quarto/Q2D/Q2DPictureEx.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::Screen {

namespace {
constexpr const char* kFile = "screenCounters";
constexpr std::uint32_t kTimg = 0x54494D47;  // "TIMG"
// Index i holds the weight of digit place i. Ten entries cover the ten digits a 32-bit value can
// have.
constexpr std::uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

// Guards the casts to Q2DPicture below; null counts as not a picture.
bool isPicture(const Q2DPane* pane) { return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId; }

void placeAt(Q2DPane* pane, float x, float y, float width, float height) {
  pane->place(Q2DBox{x, y, x + width, y + height});
}
}  // namespace

// Entry i is the glyph of digit i. Entry 10 is the one glyphAt() picks for a blank counter.
const char* const kLargeDigitFont[11] = {"0_32.bti", "1_32.bti", "2_32.bti", "3_32.bti", "4_32.bti", "5_32.bti",
                                         "6_32.bti", "7_32.bti", "8_32.bti", "9_32.bti", "h_32.bti"};
// Entry 10 repeats the zero, so a blank counter in this font shows zeros.
const char* const kSmallDigitFont[11] = {"0_28.bti", "1_28.bti", "2_28.bti", "3_28.bti", "4_28.bti", "5_28.bti",
                                         "6_28.bti", "7_28.bti", "8_28.bti", "9_28.bti", "0_28.bti"};

// Gives the pane's top left corner measured from its parent's corner. Bounds starting at -20, a
// translation of 100 and a parent starting at -320 give x = 400. The pane must not be null.
PaneRect paneRect(const Q2DPane* pane) {
  const Q2DBox& b = pane->getLocalBounds();
  float x = b.x0 + pane->getTranslateX(), y = b.y0 + pane->getTranslateY();
  if (const Q2DPane* parent = pane->getParentPane()) {
    x -= parent->getLocalBounds().x0;
    y -= parent->getLocalBounds().y0;
  }
  return PaneRect{x, y, b.width(), b.height()};
}

// Builds a detached picture with the source's size, first texture, colours and alpha. It has no
// parent yet: makeCopyPicture() hangs it in a tree, while CallBack_DrawAfter draws it by hand.
Q2DPicture* makeDrawCopy(Q2DPicture* source, std::uint64_t tag) {
  if (source == nullptr) return nullptr;
  QUTTexture* texture = source->getTexture(0);
  const Q2DBox box{0.0f, 0.0f, source->getWidth(), source->getHeight()};
  auto* copy = new (4) Q2DPictureEx(tag, box, texture != nullptr ? texture->getHeader() : nullptr,
                                    Q2DPictureEx::kDefaultFlags);
  if (copy == nullptr) return nullptr;
  copy->setBlackWhiteColors(source->getBlackColor(), source->getWhiteColor());
  copy->setCornerColors(source->getCornerColor(0), source->getCornerColor(1), source->getCornerColor(2),
                        source->getCornerColor(3));
  copy->setAlpha(source->getAlpha());
  return copy;
}

// Here x and y are the centre of the copy: a 32 by 32 picture at (100, 50) gets its corner at (84,
// 34). A null parent leaves the copy detached.
Q2DPicture* makeCopyPicture(Q2DPicture* source, Q2DPane* parent, float x, float y, std::uint64_t tag) {
  Q2DPicture* copy = makeDrawCopy(source, tag);
  if (copy == nullptr) return nullptr;
  const float w = copy->getWidth(), h = copy->getHeight();
  placeAt(copy, x - w * 0.5f, y - h * 0.5f, w, h);
  if (parent != nullptr) parent->appendChild(copy);
  copy->setBasePosition(4);
  return copy;
}

// --- CallBack_CounterRV ---

CallBack_CounterRV::CallBack_CounterRV(const char* const* textureNames, int maxDigits, int paneCount,
                                       QKRArchive* archive)
    : mMaxDigits(std::clamp(maxDigits, 2, kMaxDigits)), mPaneCount(paneCount) {
  // All eleven glyphs are needed. The first one missing ends the loop, and the layouts test an
  // entry for null before swapping a texture in.
  for (int i = 0; i < 11; ++i) {
    const void* image = archive != nullptr ? QKRArchive::findTypedResource(kTimg, textureNames[i], archive)
                                           : Q2DFindResource(textureNames[i]);
    if (image == nullptr) {
      Sys::panic(kFile, __LINE__, "SujiFont is not found !!!\n");
      return;
    }
    mTextures[i] = image;
  }
}

// Measures the screen's own digit panes, hides them and builds the digit records from them. The
// source pointer is kept and read again by update(), so it must outlive the counter.
void CallBack_CounterRV::setup(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagLast,
                               const std::uint32_t* source, bool ownPanes) {
  mPane1 = tagSearch(screen, tag1);
  mPane2 = tagSearch(screen, tag2);
  // Without both panes there is no pitch to measure, so no digits are built.
  if (mPane1 == nullptr || mPane2 == nullptr) return;
  mPane1->setBasePosition(4);
  mPane2->setBasePosition(4);
  // A zero tag means the field is just two digits wide.
  mPaneLast = tagLast != 0 ? tagSearch(screen, tagLast) : mPane2;
  if (mPaneLast == nullptr) return;
  mSource = source;
  mValue = mPrevious = source != nullptr ? *source : 0;

  const PaneRect r1 = paneRect(mPane1), r2 = paneRect(mPane2), rl = paneRect(mPaneLast);
  mPaneScaleX = mPane1->getScaleX();
  mPaneScaleY = mPane1->getScaleY();
  mPaneWidth = r1.width;
  mPaneHeight = r1.height;
  mPaneX = r1.x;
  mPaneY = r1.y;
  mPaneBase = mPane1->getBasePosition();
  mPaneAlpha = mPane1->getAlpha();
  // The pitch is the distance between neighbouring digits, and the width is the room the whole
  // field may take. With the first pane at 100, the second at 80, the last at 40 and a pane width
  // of 24, the pitch is 20 and the width 84.
  mPitch = std::fabs(r1.x - r2.x);
  mWidth = std::fabs(r1.x - rl.x) + mPaneWidth;
  mSqueeze = 1.0f;

  // The hidden first pane stays in use as the template: placeDigits() reads its position, scale,
  // rotation and colours on every layout, so moving it moves the counter.
  mPane1->hide();
  mPane2->hide();
  mPaneLast->hide();
  Q2DPane* parent = mPane1->getParentPane();
  const float pw = parent != nullptr ? parent->getWidth() : 0.0f, ph = parent != nullptr ? parent->getHeight() : 0.0f;
  // The digit copies share one new pane the size of the template's parent, which lets a caller
  // handle them together through getMotherPane().
  mMotherPane = new (4) Q2DPane(0, Q2DBox{0.0f, 0.0f, pw, ph});
  if (parent != nullptr && mMotherPane != nullptr) parent->appendChild(mMotherPane);

  mOwnPanes = ownPanes;
  auto* picture1 = isPicture(mPane1) ? static_cast<Q2DPicture*>(mPane1) : nullptr;
  // Copies all start on top of the first pane; placeDigits() spreads them out later. A template
  // that is not a picture gives null digits, which the layouts skip.
  auto newDigit = [&](int i) -> Q2DPicture* {
    Q2DPicture* copy = picture1 != nullptr
                           ? makeCopyPicture(picture1, mMotherPane, r1.x + r1.width * 0.5f,
                                             r1.y + r1.height * 0.5f, Q2DTag("cwPic_0") + static_cast<unsigned>(i))
                           : nullptr;
    if (copy != nullptr) {
      copy->setBasePosition(mPaneBase);
      copy->setInheritAlpha(mPane1->getInheritAlpha(), false);
    }
    return copy;
  };
  for (int i = 0; i < mMaxDigits; ++i) {
    Q2DPicture* pane = nullptr;
    // Without own panes, the digits from 1 up to the pane count use the screen's panes, whose tags
    // follow tag1. With a pane count of 3, digits 1 and 2 are taken from tag1 + 1 and tag1 + 2,
    // while digit 0 and those from 3 up are copies.
    if (!ownPanes && i >= 1 && i < mPaneCount) {
      Q2DPane* found = tagSearch(screen, tag1 + static_cast<std::uint64_t>(i));
      pane = isPicture(found) ? static_cast<Q2DPicture*>(found) : nullptr;
    } else {
      pane = newDigit(i);
    }
    mDigitRecords[i].mPane = pane;
  }
  // The source may change between setup and the first update, so that update takes the value over
  // as it is, without a pop.
  mFirst = true;
  layout(false, false);
}

void CallBack_CounterRV::update() {
  if (mFirst) {
    mFirst = false;
    mValue = mPrevious = mSource != nullptr ? *mSource : 0;
    layout(false, false);
    return;
  }
  if (mBlank) {
    mValue = mPrevious = 0;
    layout(false, false);
    return;
  }
  // The old value has to be saved before the new one is read, because the comparison below decides
  // between growing and shrinking the digits. The layout runs even when nothing changed, as it
  // also samples the scale animations.
  mPrevious = mValue;
  mValue = mSource != nullptr ? *mSource : 0;
  layout(mValue > mPrevious, mValue < mPrevious);
}

void CallBack_CounterRV::show() {
  if (!mHidden) return;
  mHidden = false;
  // Showing the panes directly would reveal unused places too, so a refresh decides which of them
  // appear.
  refresh();
}

void CallBack_CounterRV::hide() {
  // The layouts return at once while this flag is set, so the digits stay hidden although update()
  // keeps following the value.
  mHidden = true;
  for (int i = 0; i < mMaxDigits; ++i) {
    if (mDigitRecords[i].mPane != nullptr) mDigitRecords[i].mPane->hide();
  }
}

void CallBack_CounterRV::popAll(float speed) {
  // placeDigits() ignores the wobble outside this mode.
  mScaleUpMode = true;
  const int shown = std::max(countDigits(mValue), mPaneCount);
  for (int i = 0; i < mMaxDigits && i < shown; ++i) {
    // The last argument grows with the place, so the digits do not all get the same pop: at speed
    // 1 the units pass 0 and the hundreds 0.05. A larger speed value widens that spread.
    mDigitRecords[i].mScale.up(0.5f, 30.0f, 0.8f, static_cast<float>(i) * 0.025f * speed);
  }
}

int CallBack_CounterRV::glyphAt(int i) {
  // Blank takes priority over random digits.
  if (mBlank) return 10;
  if (mRandom) return static_cast<int>(static_cast<float>(qstl::rng::rand()) * 9.0f / 32768.0f);
  // Place 0 is the units. For 472 and place 1 this is 472 / 10 % 10 = 7.
  return static_cast<int>(mValue / kPow10[i] % 10);
}

// Picks glyph, visibility, alpha and wobble for each digit, then leaves the positions to
// placeDigits(). The flags tell whether the value rose or fell.
void CallBack_CounterRV::layout(bool up, bool down) {
  if (mHidden) return;
  if (mBlank) mValue = mPrevious = 0;
  mDigits = countDigits(mValue);
  // Short values are padded to the pane count: 42 with three panes shows three places, the third
  // being a padding zero.
  const int shown = std::max(mDigits, mPaneCount);
  for (int i = 0; i < mMaxDigits; ++i) {
    Digit& d = mDigitRecords[i];
    d.mGlyph = glyphAt(i);
    if (d.mPane == nullptr) continue;
    if (mTextures[d.mGlyph] != nullptr) d.mPane->replaceTexture(mTextures[d.mGlyph], 0);
    if (i >= shown) {
      d.mPane->hide();
      continue;
    }
    d.mPane->show();
    // Padding zeros have their own alpha, so they can be dimmed or made invisible. A blank counter
    // shows all its places at the normal alpha.
    d.mPane->setAlpha(i < mDigits || mBlank ? mPaneAlpha : mPaddingAlpha);
    // Padding takes part in the pop only when asked to, and not on a blank counter.
    if (i < mDigits || (!mBlank && mAnimatePadding)) {
      if (up) {
        d.mScale.up(0.5f, 30.0f, 0.8f, static_cast<float>(i) * 0.025f);
        if (mSeUp != 0) screenSound.play(mSeUp);
      } else if (down) {
        d.mScale.downStandard();
        if (mSeDown != 0) screenSound.play(mSeDown);
      }
    }
    d.mWobble = d.mScale.calc();
  }
  placeDigits(shown, true, 1.0f);
}

// Spreads the digits leftwards from the first pane and narrows them when they would not fit the
// measured width.
void CallBack_CounterRV::placeDigits(int shown, bool align, float squeezeBase) {
  const int n = std::min(shown, mMaxDigits);
  const float needed = static_cast<float>(n - 1) * mPitch + mPaneWidth;
  if (n > 1 && needed > mWidth) {
    // Five digits at pitch 20 and width 24 need 104. In a field of 84 the squeeze is about 0.81.
    mSqueeze = squeezeBase * mWidth / needed;
    // Scaling about the centre pulls both edges of a digit inwards. Shifting right by half the
    // lost width keeps the right edge of the units where it was.
    mSqueezeShift = (1.0f - mSqueeze) * mPaneWidth * 0.5f;
  } else {
    mSqueeze = squeezeBase;
    mSqueezeShift = 0.0f;
  }
  if (mPane1 == nullptr) return;
  const PaneRect corner = paneRect(mPane1);
  std::uint32_t white = 0xFFFFFFFF, black = 0;
  if (isPicture(mPane1)) {
    white = static_cast<Q2DPicture*>(mPane1)->getWhiteColor();
    black = static_cast<Q2DPicture*>(mPane1)->getBlackColor();
  }
  mAlignShift = 0.0f;
  if (align && mDigits < mPaneCount && (mAlignment == 1 || mAlignment == 2)) {
    // The unused places become a gap on the left. With three panes, one digit and pitch 20 the gap
    // is 40: mode 1 moves the value left by 20 to centre it, mode 2 by 40 to align it left.
    const float gap = static_cast<float>(mPaneCount - mDigits) * mPitch * mSqueeze;
    mAlignShift = mAlignment == 1 ? -0.5f * gap : -gap;
    // Shifted padding would stick out of the field on the left, so it is made transparent.
    mPaddingAlpha = 0;
  }
  for (int i = 0; i < mMaxDigits; ++i) {
    Digit& d = mDigitRecords[i];
    if (d.mPane == nullptr) continue;
    // The layout set the padding's alpha before the alignment above could zero it, so it is
    // written again.
    if (i < shown && i >= mDigits && !mBlank) d.mPane->setAlpha(mPaddingAlpha);
    // Higher places lie further left: from a corner at 100 with pitch 20 and no squeeze or shifts,
    // digit 2 goes to 60.
    const float left = corner.x + mAlignShift - static_cast<float>(i) * mPitch * mSqueeze + mSqueezeShift;
    placeAt(d.mPane, left, corner.y, mPaneWidth, mPaneHeight);
    if (mScaleUpMode) {
      // The wobble has to grow from the digit's middle, or the digits would drift while they pop.
      d.mPane->setBasePosition(4);
      d.mBaseScaleX = mSqueeze;
      d.mBaseScaleY = mPane1->getScaleY();
      d.mPane->setScale(d.mWobble * d.mBaseScaleX, d.mWobble * d.mBaseScaleY);
    } else {
      d.mPane->setBasePosition(mPane1->getBasePosition());
      d.mPane->setScale(mSqueeze, mPane1->getScaleY());
    }
    d.mPane->rotateAbout(mPane1->getRotOffsetX(), mPane1->getRotOffsetY(), mPane1->getRotationAxis(),
                         mPane1->getRotationZ());
    // Colours are copied on every layout, so a change made to the template reaches the digits.
    d.mPane->setBlackWhiteColors(black, white);
  }
}

// --- CallBack_CounterDay ---

void CallBack_CounterDay::setupDay(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                   std::uint64_t tagSingle, const std::uint32_t* source) {
  mSinglePane = tagSearch(screen, tagSingle);
  if (mSinglePane == nullptr) return;
  mSinglePane->hide();
  mSinglePane->setBasePosition(4);
  // The zero tag makes the second pane the last one, which gives a field of two digits.
  CallBack_CounterRV::setup(screen, tag1, tag2, 0, source, true);
  mAlignment = 1;
  // setup() laid the digits out before the centring was chosen, so they are placed again.
  refresh();
  if (mPaneLast != nullptr) mPaneLast->hide();
  // setup() returns before hiding when one of the two panes is missing; the one that was found is
  // hidden here.
  if (mPane1 != nullptr) mPane1->hide();
  if (mPane2 != nullptr) mPane2->hide();
}

void CallBack_CounterDay::update() {
  mPrevious = mValue;
  mValue = mSource != nullptr ? *mSource : 0;
  refresh();
}

void CallBack_CounterDay::refresh() {
  // The base layout gets a rise or fall only in scale-up mode, so otherwise a new day neither pops
  // nor plays a sound.
  const bool pop = mScaleUpMode;
  CallBack_CounterRV::layout(pop && mValue > mPrevious, pop && mValue < mPrevious);
  Digit& units = mDigitRecords[0];
  if (mSinglePane == nullptr || units.mPane == nullptr) return;
  // The single pane has to carry the units glyph, since it stands in for that digit below 10.
  if (isPicture(mSinglePane) && mTextures[units.mGlyph] != nullptr) {
    static_cast<Q2DPicture*>(mSinglePane)->replaceTexture(mTextures[units.mGlyph], 0);
  }
  if (mHidden) {
    mSinglePane->hide();
    units.mPane->hide();
  } else if (mValue >= 10) {
    mSinglePane->hide();
    units.mPane->show();
  } else {
    mSinglePane->show();
    mSinglePane->setBasePosition(4);
    mSinglePane->setScale(units.mPane->getScaleX(), units.mPane->getScaleY());
    units.mPane->hide();
  }
}

void CallBack_CounterDay::show() {
  CallBack_CounterRV::show();
  // The base method does nothing when the counter was already visible; this refresh runs either
  // way.
  refresh();
}

void CallBack_CounterDay::hide() {
  CallBack_CounterRV::hide();
  // The single pane is not among the digit records, so the base method does not reach it.
  if (mSinglePane != nullptr) mSinglePane->hide();
}

// --- CallBack_CounterSlot ---

void CallBack_CounterSlot::start(float interval) {
  // A skipping slot never rolls; its update() then acts like a plain counter's.
  if (mSkip) return;
  mRolling = true;
  mShown = true;
  mValueDigitsShown = false;
  mRevealed = 0;
  mTimer = 0.0f;
  mInterval = interval;
  mScaleUpMode = true;
  // The units appear at once, and update() brings in the remaining digits one interval at a time.
  reveal(0);
}

void CallBack_CounterSlot::reveal(int k) {
  if (k > mMaxDigits) {
    Sys::panic(kFile, __LINE__, "slot_up overflow ! (k=%d)\n", k);
    return;
  }
  // There is no record at the maximum itself, so that index is passed over quietly, while anything
  // beyond it is reported above.
  if (k == mMaxDigits || k < 0) return;
  mDigitRecords[k].mScale.up(mAmplitude, mFrequency, mPeriod, 0.0f);
  if (mSeReveal != 0) screenSound.play(mSeReveal);
}

void CallBack_CounterSlot::update() {
  // This is the digit count of the previous layout.
  const int n = std::min(mDigits, mMaxDigits);
  if (!mRolling || mSkip) {
    CallBack_CounterRV::update();
    // The base update has just shown the digits, so they are hidden again until start() sets
    // mShown.
    if (!mShown) {
      for (int i = 0; i < n; ++i) {
        if (mDigitRecords[i].mPane != nullptr) mDigitRecords[i].mPane->hide();
      }
    }
    return;
  }
  // While rolling, the source is not read, so the value stays as it was when the roll began. Digit
  // i is visible once mRevealed has reached i, units first.
  for (int i = 0; i < n; ++i) {
    if (mDigitRecords[i].mPane != nullptr) mDigitRecords[i].mPane->setVisible(mShown && mRevealed >= i);
  }
  mTimer += frameTime();
  if (mTimer >= mInterval) {
    mTimer = 0.0f;
    ++mRevealed;
    if (mRevealed < mDigits) {
      reveal(mRevealed);
    } else {
      // The value is complete here, but the roll runs on through the unused places. Three digits
      // of at most five, at an interval of 0.1, are all counted as shown after 0.3 and finished
      // after 0.5.
      mValueDigitsShown = true;
      if (mRevealed >= mMaxDigits) {
        mRolling = false;
        mFinished = true;
      }
    }
  }
  layout(false, false);
}

// Unlike the base layout, this one leaves digits hidden unless the slot skips, because update()
// controls the reveal. It also draws the value's digits fully opaque and plays no sounds.
void CallBack_CounterSlot::layout(bool up, bool down) {
  if (mHidden) return;
  if (mBlank) mValue = mPrevious = 0;
  mDigits = countDigits(mValue);
  const int shown = std::max(mDigits, mPaneCount);
  for (int i = 0; i < mMaxDigits; ++i) {
    Digit& d = mDigitRecords[i];
    d.mGlyph = glyphAt(i);
    if (d.mPane == nullptr) continue;
    if (mTextures[d.mGlyph] != nullptr) d.mPane->replaceTexture(mTextures[d.mGlyph], 0);
    if (i >= shown) {
      d.mPane->hide();
      continue;
    }
    if (mSkip) d.mPane->show();
    if (i < mDigits) {
      d.mPane->setAlpha(255);
      if (up) d.mScale.up(0.5f, 30.0f, 0.8f, static_cast<float>(i) * 0.025f);
      else if (down) d.mScale.downStandard();
    } else {
      d.mPane->setAlpha(mBlank ? 255 : mPaddingAlpha);
    }
    d.mWobble = d.mScale.calc();
  }
  // The squeeze starts from the first pane's x scale and moves that pane.
  if (mPane1 == nullptr) return;
  const int n = std::min(shown, mMaxDigits);
  const float needed = static_cast<float>(n - 1) * mPitch + mPaneWidth;
  float squeeze = mPane1->getScaleX(), shift = 0.0f;
  if (n > 1 && needed > mWidth) {
    squeeze = mWidth / needed;
    shift = (1.0f - squeeze) * mPaneWidth * 0.5f;
  }
  mPane1->setScale(squeeze, mPane1->getScaleY());
  // The template pane itself is shifted, and only by the change since the last layout, so repeated
  // layouts do not push it further each time.
  if (shift != mSqueezeShift) mPane1->moveBy(shift - mSqueezeShift, 0.0f);
  const float keptShift = shift;
  mSqueezeShift = 0.0f;
  placeDigits(shown, false, squeeze);
  // placeDigits() overwrites both fields. The shift already applied to the template must be put
  // back, as the next layout moves it by the difference.
  mSqueezeShift = keptShift;
  mSqueeze = squeeze;
}

// --- Factories ---

namespace {
template <typename Counter>
Counter* attach(T2DScreen::Mgr* screen, std::uint64_t tag, Counter* counter) {
  if (counter == nullptr) return nullptr;
  // Registered after setup(), so the counter is already filled when the screen starts calling it.
  screen->addCallBack(tag, counter);
  return counter;
}

// The numbered digit panes after the first: the last one found and the
// pane count the layouts give.
void countNumberedPanes(T2DScreen::Mgr* screen, std::uint64_t tag, std::uint64_t* tagLast, int* paneCount) {
  *tagLast = setTagDigit(tag, 1, 2);
  // Panes 3 to 10 are looked up until the first gap. If 3 and 4 exist and 5 does not, the last tag
  // is that of pane 4 and the pane count is 4. A full row of ten gives a pane count of 1, so no
  // zeros are padded.
  int found = 2;
  for (int i = 3; i <= 10; ++i) {
    const std::uint64_t t = setTagDigit(tag, 1, i);
    Q2DPane* pane = screen->findByTag(t);
    if (pane == nullptr) break;
    pane->hide();
    *tagLast = t;
    found = i;
  }
  *paneCount = found == 10 ? 1 : found;
}
}  // namespace

CallBack_CounterRV* setCallBackCounter(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                       std::uint64_t tagLast, const std::uint32_t* source, int maxDigits,
                                       int paneCount, bool scaleUpMode, QKRArchive* archive) {
  auto* counter = new CallBack_CounterRV(kLargeDigitFont, maxDigits, paneCount, archive);
  if (counter == nullptr) return nullptr;
  counter->setup(screen, tag1, tag2, tagLast, source, true);
  // Set after the setup, so the first layout is done in the mode the counter was constructed with.
  counter->setScaleUpMode(scaleUpMode);
  return attach(screen, tag1, counter);
}

CallBack_CounterRV* setCallBackCounterByTag(T2DScreen::Mgr* screen, std::uint64_t tag, const std::uint32_t* source,
                                            int maxDigits, bool scaleUpMode, bool ownPanes, QKRArchive* archive) {
  std::uint64_t tagLast = 0;
  int paneCount = 2;
  countNumberedPanes(screen, tag, &tagLast, &paneCount);
  auto* counter = new CallBack_CounterRV(kLargeDigitFont, maxDigits, paneCount, archive);
  if (counter == nullptr) return nullptr;
  counter->setup(screen, tag, setTagDigit(tag, 1, 2), tagLast, source, ownPanes);
  counter->setScaleUpMode(scaleUpMode);
  return attach(screen, tag, counter);
}

namespace {
// Gives a constant an address, because counters read their value through a pointer.
struct ConstCell : public QKRHeapObject {
  std::uint32_t mValue = 0;
};
}  // namespace

CallBack_CounterRV* setCallBackCounterConst(T2DScreen::Mgr* screen, std::uint64_t tag, std::uint32_t constant,
                                            int maxDigits, bool scaleUpMode, bool ownPanes, QKRArchive* archive) {
  // Placed on the heap since the counter keeps the pointer after this function returns; a local
  // would be gone by then.
  auto* cell = new ConstCell();
  if (cell == nullptr) return nullptr;
  cell->mValue = constant;
  return setCallBackCounterByTag(screen, tag, &cell->mValue, maxDigits, scaleUpMode, ownPanes, archive);
}

Q2DPane* setCallBackCounterSmall(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                 std::uint64_t tagLast, const std::uint32_t* source, int maxDigits, int paneCount,
                                 bool ownPanes, QKRArchive* archive) {
  auto* counter = new CallBack_CounterRV(kSmallDigitFont, maxDigits, paneCount, archive);
  if (counter == nullptr) return nullptr;
  counter->setup(screen, tag1, tag2, tagLast, source, ownPanes);
  counter->setScaleUpMode(false);
  attach(screen, tag1, counter);
  // Returns the pane holding the digit copies, not the counter, so the caller can move or hide
  // them together.
  return counter->getMotherPane();
}

CallBack_CounterDay* setCallBackCounterDay(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                           std::uint64_t tagSingle, const std::uint32_t* source, int maxDigits,
                                           QKRArchive* archive) {
  auto* counter = new CallBack_CounterDay(kLargeDigitFont, maxDigits, archive);
  if (counter == nullptr) return nullptr;
  counter->setupDay(screen, tag1, tag2, tagSingle, source);
  return attach(screen, tag1, counter);
}

CallBack_CounterSlot* setCallBackCounterSlot(T2DScreen::Mgr* screen, std::uint64_t tag, const std::uint32_t* source,
                                             int maxDigits, bool scaleUpMode, bool ownPanes, QKRArchive* archive) {
  std::uint64_t tagLast = 0;
  int paneCount = 2;
  countNumberedPanes(screen, tag, &tagLast, &paneCount);
  // Set up like the counter by tag, but its digits are revealed through start().
  auto* counter = new CallBack_CounterSlot(kLargeDigitFont, maxDigits, paneCount, archive);
  if (counter == nullptr) return nullptr;
  counter->setup(screen, tag, setTagDigit(tag, 1, 2), tagLast, source, ownPanes);
  counter->setScaleUpMode(scaleUpMode);
  return attach(screen, tag, counter);
}

}  // namespace cw::Screen
