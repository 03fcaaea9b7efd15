// Titles in animated letters: the message analyser, the letter copies and
// their layout, and the drop, wave and clash animations.
#include "cw/TitleMsg.h"

#include "Quarto/Q2D/Q2DPicture.h"
#include "T2QME/messageMgr.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "TitleMsg";
constexpr std::uint8_t kLetterGroup = 2;

// The fallback for titles built without a reference of their own; null while there is no message
// manager.
const QMessage::TReference* gameReference() {
  return T2QME::Mgr::sInstance != nullptr ? T2QME::Mgr::sInstance->getReference() : nullptr;
}

bool isPicture(const Q2DPane* pane) { return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId; }

void setTranslation(Q2DPane* pane, float x, float y) {
  // moveBy takes a relative step, so the current translation is subtracted to land on an absolute
  // position.
  pane->moveBy(x - pane->getTranslateX(), y - pane->getTranslateY());
}

// "tFont000" / "tBody000" with the last character 0x30 + i.
std::uint64_t letterTag(const char* base, int i) { return Q2DTag(base) + static_cast<std::uint64_t>(i); }
}  // namespace

// ---- TitleMessageAnalyzer ----

std::uint32_t TitleMessageAnalyzer::titleCode(std::uint32_t c) {
  // Codes wider than a byte are taken as ready-made two-byte codes and cut to 16 bits.
  if (c > 0xFF) return c & 0xFFFF;
  // Letters become their full-width Shift-JIS codes: 'A' is 0x41 + 0x821F = 0x8260. Lower case
  // needs one more, so 'a' is 0x61 + 0x8220 = 0x8281.
  if (c >= 0x41 && c <= 0x5A) return c + 0x821F;
  if (c >= 0x61 && c <= 0x7A) return c + 0x8220;
  // This range maps onto codes from 0xFF00 up: 0xC0 gives 0xFF01.
  if (c >= 0xBF) return 0xFF00 + (c - 0xBF);
  switch (c) {
    case 0x20: return 0x8140;
    case 0x3F: return 0x8148;
    case 0x21: return 0x8149;
    case 0x2D:
    case 0x26:
    case 0x27: return 0xFF00 + c;
    // Zero means the character has no title letter, and onCharacter drops it. Digits end up here.
    default: return 0;
  }
}

void TitleMessageAnalyzer::clear() {
  mPosition = 0;
  mBuffer[0] = 0;
}

bool TitleMessageAnalyzer::analyze(const char* messageId) {
  // Clearing comes first, so a missing id or reference leaves an empty title and not the previous
  // text.
  clear();
  if (messageId == nullptr || mReference == nullptr) return false;
  return T2QME::analyzeByText(this, messageId);
}

// Appends one translated character as two bytes, high byte first: 0x8260 is stored as 0x82, 0x60.
void TitleMessageAnalyzer::onCharacter(std::uint32_t code) {
  if (code == 0) return;
  const std::uint32_t kept = titleCode(code);
  if (kept == 0) return;
  // Both bytes or neither: a half code at the cut would name no letter.
  if (mPosition + 2 <= kLastPosition) {
    mBuffer[mPosition++] = static_cast<std::uint8_t>(kept >> 8);
    mBuffer[mPosition++] = static_cast<std::uint8_t>(kept);
  }
  // The terminator is rewritten after each kept character, so the buffer is ended at every point
  // of the analysis.
  mBuffer[mPosition] = 0;
}

// ---- TitleMsg ----

TitleMsg::TitleMsg(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
                   const QMessage::TReference* reference)
    : mAnalyzer(reference != nullptr ? reference : gameReference()), mTitlePane(titlePane) {
  mAnalyzer.analyze(messageId);
  if (fontScreen == nullptr || titlePane == nullptr) return;
  const int codes = mAnalyzer.getCodeCount();
  // c walks the message while mCount counts the letters made. A skipped character leaves no gap,
  // so every mFonts entry below mCount is non-null, and the layout and animation loops rely on
  // that.
  for (int c = 0; c < codes && mCount < kMaxLetters; ++c) {
    const std::uint64_t tag = cw::Screen::makeCharTag(mAnalyzer.getCode(c));
    Q2DPane* found = fontScreen->findByTag(tag);
    // A letter missing from the font, or one that isn't a picture, is shown with the "err"
    // picture.
    if (!isPicture(found)) found = fontScreen->findByTag(Q2DTag("err"));
    if (!isPicture(found)) {
      const std::uint16_t code = mAnalyzer.getCode(c);
      Sys::panic(kFile, __LINE__, "no letter pane [x%02x%02x] and no \"err\" pane in the font\n", code >> 8,
                 code & 0xFF);
      continue;
    }
    auto* source = static_cast<Q2DPicture*>(found);
    const int i = mCount;
    // Letters are strung along x at the running total, before any squeeze to the pane's width.
    Q2DPicture* font = cw::Screen::makeCopyPicture(source, titlePane, mTotalWidth, -10.0f, letterTag("tFont000", i));
    if (font == nullptr) continue;
    font->setBasePosition(7);
    font->setWhiteColor(mFontWhite);
    const float w = source->getWidth(), h = source->getHeight();
    // The body hangs under the font copy, so moving or scaling the font carries the body with it.
    Q2DPicture* body = cw::Screen::makeCopyPicture(source, font, w / 2.0f - 3.0f, h / 2.0f - 3.0f,
                                                   letterTag("tBody000", i));
    // A letter may lack its body, which is why setBodyColors tests each one.
    if (body != nullptr) {
      body->setBasePosition(7);
      body->setBlackWhiteColors(mBodyBlack, mBodyWhite);
    }
    mFonts[i] = font;
    mBodies[i] = body;
    mTotalWidth += font->getWidth();
    ++mCount;
  }
  layout(kLeft);
  for (int i = 0; i < kMaxLetters; ++i) {
    mFired[i] = false;
    mTimers[i] = 0.0f;
  }
  mEffectHeight = 0.0f;
  mLayoutScale = 1.0f;
}

// Fits the letters into the title pane and aligns them. A 400 wide title in a 300 wide pane gets s
// = 0.75 and fills it, so every alignment has offset 0. A 200 wide title keeps s = 1 and is moved
// by 100 for right or 50 for centre. A zero total also takes s = 1, which avoids the division.
void TitleMsg::layout(int align) {
  mAlign = align;
  if (mTitlePane == nullptr) return;
  const float total = mTotalWidth;
  const float pane = mTitlePane->getWidth();
  const float s = total > pane ? pane / total : 1.0f;
  float offset = 0.0f;
  if (align == kRight) offset = -(total * s - pane);
  if (align == kCentre) offset = -(total * s - pane) / 2.0f;
  float before = 0.0f;
  for (int i = 0; i < mCount; ++i) {
    // The widths summed in before are unsqueezed, so the sum is multiplied by s when the letter is
    // placed. Height is left alone.
    setTranslation(mFonts[i], s * before + offset, 0.0f);
    mFonts[i]->setScale(s, 1.0f);
    before += mFonts[i]->getWidth();
  }
  // The wave and clash updates overwrite the fonts' scale and multiply this value in.
  mLayoutScale = s;
}

void TitleMsg::setBodyColors(std::uint32_t white, std::uint32_t black) {
  mBodyWhite = white;
  mBodyBlack = black;
  for (int i = 0; i < mCount; ++i) {
    // The pane call takes black first, the reverse of this method's parameters.
    if (mBodies[i] != nullptr) mBodies[i]->setBlackWhiteColors(black, white);
  }
}

// Gives the midpoint of the letter's global corners 0 and 3, shifted in y by mEffectHeight. The
// index must be below mCount, as the font isn't tested.
void TitleMsg::getEffectPos(int i, float* x, float* y) const {
  const Q2DPoint3 a = mFonts[i]->getGlobalCorner(0);
  const Q2DPoint3 b = mFonts[i]->getGlobalCorner(3);
  *x = (a.x + b.x) / 2.0f;
  *y = (a.y + b.y) / 2.0f + mEffectHeight;
}

// ---- Drop ----

TitleMsgDrop::TitleMsgDrop(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
                           const QMessage::TReference* reference)
    : TitleMsg(fontScreen, titlePane, messageId, reference) {
  for (efx2d::T2DCvnameCave& effect : mEffects) effect.setGroup(kLetterGroup);
}

// Reads the rest positions off the panes, so the layout must be done before this call; update()
// puts the letters back to these positions even if the layout changes later.
void TitleMsgDrop::start() {
  for (int i = 0; i < mCount; ++i) {
    Letter& letter = mLetters[i];
    letter.mHeight = 200.0f;
    // A raw value of 16384 gives a starting speed of 2.5, so the letters don't fall in step.
    letter.mVelocity = static_cast<float>(qstl::rng::rand()) / 32768.0f * 5.0f;
    letter.mRestX = mFonts[i]->getTranslateX();
    letter.mRestY = mFonts[i]->getTranslateY();
    // Spreads the starts over one second: four letters wait 0, 0.25, 0.5 and 0.75. With no letters
    // the loop body, and so the division, is never reached.
    letter.mDelay = static_cast<float>(i) / static_cast<float>(mCount);
  }
}

void TitleMsgDrop::update() {
  const float dt = frameTime();
  for (int i = 0; i < mCount; ++i) {
    Letter& letter = mLetters[i];
    if (letter.mDelay > 0.0f) {
      letter.mDelay -= dt;
    } else {
      if (mTimers[i] > 0.0f) {
        mTimers[i] -= dt;
        if (mTimers[i] < 0.0f) mTimers[i] = 0.0f;
      }
      // Speed and height change by fixed amounts per update, whereas the delay runs on frame time.
      letter.mVelocity -= 1.0f;
      letter.mHeight += letter.mVelocity;
      if (letter.mHeight < 0.0f) {
        // A landing turns the speed round at 30 percent. Landing at -10 gives a speed of 3 and a
        // height of 3, so the letter is never drawn below its rest line.
        letter.mVelocity = -0.3f * letter.mVelocity;
        letter.mHeight = letter.mVelocity;
        // The effect belongs to the first landing; the smaller bounces after it are silent.
        if (!mFired[i]) {
          mFired[i] = true;
          float x, y;
          getEffectPos(i, &x, &y);
          efx2d::Arg arg(x, y);
          mEffects[i].create(&arg);
          mTimers[i] = 1.0f;
        }
      }
    }
    // Runs for waiting letters too, which holds them 200 above their place until their delay is
    // over.
    setTranslation(mFonts[i], letter.mRestX, letter.mRestY - letter.mHeight);
  }
}

void TitleMsgDrop::kill() {
  // Only the effects fade; the letter panes are left as they are.
  for (int i = 0; i < mCount; ++i) mEffects[i].fade();
}

// ---- Wave ----

float TitleMsgWave::sPhase = 0.0f;

TitleMsgWave::TitleMsgWave(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
                           const QMessage::TReference* reference)
    : TitleMsg(fontScreen, titlePane, messageId, reference) {
  for (efx2d::T2DCvnameChal& effect : mEffects) effect.setGroup(kLetterGroup);
}

// Only stores the values; they reach the letters at the next restart().
void TitleMsgWave::setWave(float amplitude, float frequency, float period, float step) {
  mAmplitude = amplitude;
  mFrequency = frequency;
  mPeriod = period;
  mStep = step;
}

void TitleMsgWave::restart() {
  // Each letter's wobble is delayed by mStep more than the one before, and that makes the wave
  // travel along the title.
  for (int i = 0; i < mCount; ++i) mScales[i].up(mAmplitude, mFrequency, mPeriod, static_cast<float>(i) * mStep);
  mRepeatTimer = 3.0f;
}

void TitleMsgWave::update() {
  const float dt = frameTime();
  for (int i = 0; i < mCount; ++i) {
    const float a = mScales[i].calc();
    float b = static_cast<float>(mCount - i) * 0.2f + sPhase;
    if (b >= kTwoPi) b -= kTwoPi;
    // d runs from 0 to 0.25. At its peak the letter is 1.25 times as tall but only 1.0625 times as
    // wide. The wobble a multiplies both axes, the layout squeeze only the width.
    const float d = (sinByTable(b) + 1.0f) * 0.125f;
    mFonts[i]->setScale(mLayoutScale * a * (1.0f + 0.25f * d), a * (1.0f + d));
    mTimers[i] += dt;
    // Each letter's effect is made once, after a tenth of a second of updates.
    if (mTimers[i] > 0.1f && !mFired[i]) {
      mFired[i] = true;
      float x, y;
      getEffectPos(i, &x, &y);
      efx2d::Arg arg(x, y);
      mEffects[i].create(&arg);
      mEffects[i].setAlpha(100);
    }
  }
  mRepeatTimer -= dt;
  // The wave repeats by itself, as restart() sets the timer to 3 seconds again.
  if (mRepeatTimer < 0.0f) restart();
  sPhase += 0.1f;
}

void TitleMsgWave::kill() {
  for (int i = 0; i < mCount; ++i) mEffects[i].fade();
}

// ---- Clash ----

TitleMsgClash::TitleMsgClash(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
                             const QMessage::TReference* reference)
    : TitleMsg(fontScreen, titlePane, messageId, reference) {
  for (efx2d::T2DCvnameVs& effect : mEffects) effect.setGroup(kLetterGroup);
}

// The title starts 48 times as wide and is drawn together by update().
void TitleMsgClash::start() {
  mScaleVelocity = 0.0f;
  mScale = 48.0f;
}

void TitleMsgClash::update() {
  const float dt = frameTime();
  // The shrink speeds up by 0.5 per update: 48, 47.5, 46.5 and so on. The 14th update would reach
  // -4.5, so the scale is held at 1 and the speed of -7 turns into 2.8, which widens the title
  // again for a smaller bounce.
  mScaleVelocity -= 0.5f;
  mScale += mScaleVelocity;
  if (mScale < 1.0f) {
    mScale = 1.0f;
    mScaleVelocity = -0.4f * mScaleVelocity;
  }
  cw::Screen::screenSound.titleClash();
  for (int i = 0; i < mCount; ++i) {
    // Only the width takes part; the height stays at 1.
    mFonts[i]->setScale(mScale * mLayoutScale, 1.0f);
    mTimers[i] += dt;
    if (mTimers[i] > 1.0f && !mFired[i]) {
      mFired[i] = true;
      float x, y;
      getEffectPos(i, &x, &y);
      efx2d::Arg arg(x, y);
      mEffects[i].create(&arg);
      mEffects[i].setGlobalAlpha(130);
    }
  }
}

void TitleMsgClash::kill() {
  for (int i = 0; i < mCount; ++i) mEffects[i].fade();
}

}  // namespace cw::newScreen
