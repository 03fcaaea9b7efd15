// File: cw/ScreenCounters.h
//
// Digit counters: pane callbacks that watch an unsigned 32-bit value
// through a pointer and show it with one picture per digit, each showing a
// texture of a digit font. The digits are laid out from the first, second
// and last digit panes of the layout (kept hidden as templates), squeezed
// when more digits are needed than the layout's box allows, and popped
// with a scale wobble when the value changes. The general counter, a day
// counter that centres a single digit, and a slot counter that reveals its
// digits one after another. Copies of pictures for digits and drawing.
// Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"

class QKRArchive;
class Q2DPicture;

namespace cw::Screen {

// The eleven texture names of a digit font (index 10 the blank glyph).
extern const char* const kLargeDigitFont[11];
extern const char* const kSmallDigitFont[11];

// The box of a pane in its parent's box coordinates (what `place` takes).
struct PaneRect {
  float x, y, width, height;
};
PaneRect paneRect(const Q2DPane* pane);

class CallBack_CounterRV : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  static constexpr int kMaxDigits = 10;

  struct Digit {
    Q2DPicture* mPane = nullptr;
    int mGlyph = 0;
    ScaleMgr mScale;
    float mBaseScaleX = 1.0f;
    float mBaseScaleY = 1.0f;
    float mWobble = 1.0f;
  };

  // `maxDigits` is held to 2 ... 10. A missing texture stops the game with
  // "SujiFont is not found !!!\n". Without an archive the textures are
  // found by name in every mounted archive.
  CallBack_CounterRV(const char* const* textureNames, int maxDigits, int paneCount, QKRArchive* archive);
  ~CallBack_CounterRV() override = default;

  void update() override;
  void draw(Graphics&, Q2DGrafContext&) override {}

  virtual void setup(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagLast,
                     const std::uint32_t* source, bool ownPanes);
  virtual void show();
  virtual void hide();
  virtual void refresh() { layout(false, false); }
  virtual void layout(bool up, bool down);

  void setScaleUpMode(bool on) { mScaleUpMode = on; }
  void setAnimatePadding(bool on) { mAnimatePadding = on; }
  void setBlank(bool on) { mBlank = on; }
  void setRandom(bool on) { mRandom = on; }
  void setPaddingAlpha(std::uint8_t alpha) { mPaddingAlpha = alpha; }
  void setAlignment(int alignment) { mAlignment = alignment; }
  // The pane the digit pictures hang under when every digit is its own
  // picture, else null.
  Q2DPane* getMotherPane() const { return mOwnPanes ? mMotherPane : nullptr; }
  // Every shown digit pops, digit i after i · 0.025 · speed seconds.
  void popAll(float speed);

  const std::uint32_t* mSource = nullptr;
  std::uint32_t mValue = 0;
  std::uint32_t mPrevious = 0;
  int mDigits = 1;
  int mMaxDigits = 2;
  int mPaneCount = 0;
  float mPitch = 0.0f;
  float mWidth = 0.0f;
  float mSqueeze = 1.0f;
  float mPaneScaleX = 1.0f, mPaneScaleY = 1.0f;
  float mPaneWidth = 0.0f, mPaneHeight = 0.0f;
  float mPaneX = 0.0f, mPaneY = 0.0f;
  std::uint8_t mPaneBase = 0;
  std::uint8_t mPaneAlpha = 255;
  Q2DPane* mPane1 = nullptr;
  Q2DPane* mPane2 = nullptr;
  Q2DPane* mPaneLast = nullptr;
  Q2DPane* mMotherPane = nullptr;
  Digit mDigitRecords[kMaxDigits];
  const void* mTextures[11] = {};
  bool mScaleUpMode = false;
  bool mAnimatePadding = false;
  bool mBlank = false;
  bool mHidden = false;
  bool mOwnPanes = false;
  bool mRandom = false;
  bool mFirst = true;
  int mAlignment = 0;
  std::uint8_t mPaddingAlpha = 0;
  std::uint32_t mSeUp = 0;
  std::uint32_t mSeDown = 0;
  float mAlignShift = 0.0f;
  float mSqueezeShift = 0.0f;

 protected:
  // The glyph of digit i this frame.
  int glyphAt(int i);
  // Steps 3 to 6 of the layout: squeeze, alignment and placement.
  void placeDigits(int shown, bool align, float squeezeBase);
};

class CallBack_CounterDay : public CallBack_CounterRV {
 public:
  CallBack_CounterDay(const char* const* textureNames, int maxDigits, QKRArchive* archive)
      : CallBack_CounterRV(textureNames, maxDigits, 2, archive) {}

  void update() override;
  void setupDay(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagSingle,
                const std::uint32_t* source);
  void show() override;
  void hide() override;
  void refresh() override;

  Q2DPane* mSinglePane = nullptr;
};

class CallBack_CounterSlot : public CallBack_CounterRV {
 public:
  CallBack_CounterSlot(const char* const* textureNames, int maxDigits, int paneCount, QKRArchive* archive)
      : CallBack_CounterRV(textureNames, maxDigits, paneCount, archive) {}

  void update() override;
  void refresh() override { layout(false, false); }
  void layout(bool up, bool down) override;

  void setRevealWobble(float amplitude, float frequency, float period) {
    mAmplitude = amplitude;
    mFrequency = frequency;
    mPeriod = period;
  }
  // Starts revealing (ignored while `mSkip`): the units at once, the next
  // digit every `interval` seconds.
  void start(float interval);
  // Pops digit k; k above the digit count stops the game with
  // "slot_up overflow ! (k=%d)\n", k equal to it does nothing.
  void reveal(int k);

  bool mRolling = false;
  bool mShown = false;
  bool mValueDigitsShown = false;
  bool mFinished = false;
  bool mSkip = false;
  int mRevealed = 0;
  float mTimer = 0.0f;
  float mInterval = 0.1f;
  float mAmplitude = 2.0f;
  float mFrequency = 35.0f;
  float mPeriod = 0.3f;
  std::uint32_t mSeReveal = 0;
};

// Factories; each attaches the counter to the screen under its first tag.
CallBack_CounterRV* setCallBackCounter(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                       std::uint64_t tagLast, const std::uint32_t* source, int maxDigits,
                                       int paneCount, bool scaleUpMode, QKRArchive* archive);
// `tag` ends in '1'; the numbered panes 3 ... 10 that exist are counted
// (the count is 1 when all ten exist, as the layouts expect).
CallBack_CounterRV* setCallBackCounterByTag(T2DScreen::Mgr* screen, std::uint64_t tag, const std::uint32_t* source,
                                            int maxDigits, bool scaleUpMode, bool ownPanes, QKRArchive* archive);
CallBack_CounterRV* setCallBackCounterConst(T2DScreen::Mgr* screen, std::uint64_t tag, std::uint32_t constant,
                                            int maxDigits, bool scaleUpMode, bool ownPanes, QKRArchive* archive);
Q2DPane* setCallBackCounterSmall(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                 std::uint64_t tagLast, const std::uint32_t* source, int maxDigits, int paneCount,
                                 bool ownPanes, QKRArchive* archive);
CallBack_CounterDay* setCallBackCounterDay(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                           std::uint64_t tagSingle, const std::uint32_t* source, int maxDigits,
                                           QKRArchive* archive);
CallBack_CounterSlot* setCallBackCounterSlot(T2DScreen::Mgr* screen, std::uint64_t tag, const std::uint32_t* source,
                                             int maxDigits, bool scaleUpMode, bool ownPanes, QKRArchive* archive);

// A new picture showing the source's first texture, its size, colours and
// alpha, centred at (x, y) (base position 4) and appended to `parent`.
Q2DPicture* makeCopyPicture(Q2DPicture* source, Q2DPane* parent, float x, float y, std::uint64_t tag);
// The same copy at (0, 0), base position 0, in no tree.
Q2DPicture* makeDrawCopy(Q2DPicture* source, std::uint64_t tag);

}  // namespace cw::Screen
