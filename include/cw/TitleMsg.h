// File: cw/TitleMsg.h
//
// Titles drawn letter by letter: the analyser turns a message's text into
// two-byte character codes (plain letters become their full-width codes,
// digits and other single-byte codes are dropped), each code names a
// letter pane of a font layout ("x" and the code's two bytes in hex, the
// pane "err" for a letter the font lacks), and every letter is copied
// under the title pane as an outlined picture with a coloured body. The
// letters are laid out left, right or centred and squeezed to the title
// pane's width, never stretched. Three animated kinds: drop (letters fall
// and bounce), wave (letters swell in a travelling wave, again every
// 3 s) and clash (letters shrink from huge with a bounce); each letter
// fires a 2D effect once. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2QME/messageRendering.h"
#include "cw/ScreenAnimators.h"
#include "efx2d/T2DEffects.h"

class Q2DPane;
class Q2DPicture;

namespace cw::newScreen {

class TitleMessageAnalyzer : public T2QME::Analyzer {
 public:
  // Bytes of text before the terminator: 127 two-byte codes.
  static constexpr int kLastPosition = 254;

  explicit TitleMessageAnalyzer(const QMessage::TReference* reference) : T2QME::Analyzer(reference) {}

  // The two-byte code a text character is kept as, 0 when it is dropped.
  static std::uint32_t titleCode(std::uint32_t code);
  // Collects the message with that id text ("8382_00"); false (nothing
  // collected) when the message does not exist.
  bool analyze(const char* messageId);
  void clear();
  void onCharacter(std::uint32_t code) override;

  // The kept codes, high byte first; a code whose two bytes no longer fit
  // is dropped whole.
  int getCodeCount() const { return mPosition / 2; }
  std::uint16_t getCode(int i) const {
    return static_cast<std::uint16_t>(mBuffer[2 * i] << 8 | mBuffer[2 * i + 1]);
  }

  int mPosition = 0;
  std::uint8_t mBuffer[kLastPosition + 2] = {};
};

class TitleMsg : public QKRHeapObject {
 public:
  static constexpr int kMaxLetters = 128;
  enum Align : int { kLeft = 0, kRight = 1, kCentre = 2 };

  // The letters of the message under `titlePane`, taken from the font
  // screen's letter panes; `reference` null: the game's message data. A
  // letter the font lacks takes "err"; a font without "err" stops the
  // game naming the letter (that letter is left out).
  TitleMsg(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
           const QMessage::TReference* reference = nullptr);
  virtual ~TitleMsg() = default;
  TitleMsg(const TitleMsg&) = delete;
  TitleMsg& operator=(const TitleMsg&) = delete;

  virtual void start() {}
  virtual void update() {}
  virtual void restart() {}
  virtual void kill() {}

  void layout(int align);
  void setBodyColors(std::uint32_t white, std::uint32_t black);
  void setEffectHeight(float height) { mEffectHeight = height; }
  // The midpoint of the letter's global corners 0 and 3, the effect
  // height added in y.
  void getEffectPos(int i, float* x, float* y) const;

  int getLetterCount() const { return mCount; }
  Q2DPicture* getLetter(int i) const { return mFonts[i]; }
  Q2DPicture* getBody(int i) const { return mBodies[i]; }

  TitleMessageAnalyzer mAnalyzer;
  int mCount = 0;
  Q2DPicture* mFonts[kMaxLetters] = {};
  Q2DPicture* mBodies[kMaxLetters] = {};
  float mTotalWidth = 0.0f;
  int mAlign = kLeft;
  Q2DPane* mTitlePane = nullptr;
  std::uint32_t mFontWhite = 0x000000FF;
  std::uint32_t mBodyWhite = 0xFFFF00FF;
  std::uint32_t mBodyBlack = 0xFF000000;
  bool mFired[kMaxLetters] = {};
  float mTimers[kMaxLetters] = {};
  float mEffectHeight = 0.0f;
  float mLayoutScale = 1.0f;
};

// The letters' effects are in 2D particle group 2 (the title screens draw
// and kill that group).
class TitleMsgDrop : public TitleMsg {
 public:
  TitleMsgDrop(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
               const QMessage::TReference* reference = nullptr);
  void start() override;
  void update() override;
  void kill() override;

  struct Letter {
    float mHeight = 0.0f;
    float mVelocity = 0.0f;
    float mRestX = 0.0f;
    float mRestY = 0.0f;
    float mDelay = 0.0f;
  };
  Letter mLetters[kMaxLetters];
  efx2d::T2DCvnameCave mEffects[kMaxLetters];
};

class TitleMsgWave : public TitleMsg {
 public:
  TitleMsgWave(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
               const QMessage::TReference* reference = nullptr);
  void update() override;
  void restart() override;
  void kill() override;
  void setWave(float amplitude, float frequency, float period, float step);

  // The wave's phase, one for every wave title; it only grows.
  static float sPhase;

  cw::Screen::ScaleMgr mScales[kMaxLetters];
  float mAmplitude = 0.12f;
  float mFrequency = 7.0f;
  float mPeriod = 1.5f;
  float mStep = 0.07f;
  float mRepeatTimer = 1.0f;
  efx2d::T2DCvnameChal mEffects[kMaxLetters];
};

class TitleMsgClash : public TitleMsg {
 public:
  TitleMsgClash(Q2DPane* fontScreen, Q2DPane* titlePane, const char* messageId,
                const QMessage::TReference* reference = nullptr);
  void start() override;
  void update() override;
  void kill() override;

  float mScaleVelocity = 0.0f;
  float mScale = 50.0f;
  efx2d::T2DCvnameVs mEffects[kMaxLetters];
};

}  // namespace cw::newScreen
