// File: T2QME/messageRendering.h
//
// Turns the text of one message into drawn glyphs, button icons and ruby.
// Each message is handled twice: a measuring pass when it is selected (line
// widths, lines per page, pages), then every frame a drawing pass from its
// start up to the position the sequence processor has reached. Alignment,
// vertical centring and ruby placement use the measured values. Pages are
// stacked downwards one box height apart. The ruby text buffer is one
// global shared by every renderer: game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QMessage/QMessageControl.h"
#include "vesper/vx/copy.h"

class QUTFont;
class QUTTexture;
class Q2DPane;

namespace T2QME {

// Maps the message tags (group in bits 16 to 23, id in the low 16 bits)
// onto handlers that only answer yes here.
class TRenderingProcessorBase : public QMessage::TRenderingProcessor {
 public:
  explicit TRenderingProcessorBase(const QMessage::TReference* reference)
      : QMessage::TRenderingProcessor(reference) {}
  ~TRenderingProcessorBase() override;

  bool onTag(std::uint32_t tag, const void* data, std::uint32_t size) override;
  bool onSystemTag(std::uint32_t, const void*, std::uint32_t) override { return false; }

  virtual bool onColorIndexTag(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onScaleTag(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onRubyTag(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onSystemTag3(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onIconTag(std::uint32_t, const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onColorPairTag(std::uint32_t, const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onSequenceTag(std::uint32_t, const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool onLayoutTag(std::uint32_t, const std::uint8_t*, std::uint32_t) { return true; }
};

// Walks a message's characters without drawing; derived analysers read
// them.
class Analyzer : public TRenderingProcessorBase {
 public:
  using TRenderingProcessorBase::TRenderingProcessorBase;
};

// Parses the id text, selects the message by id and sub id and processes it
// to its end in one call.
bool analyzeByText(Analyzer* analyzer, const char* text);

class TRenderingProcessor : public TRenderingProcessorBase {
 public:
  static constexpr int kMaxLines = 64;
  static constexpr int kMaxPages = 10;
  static constexpr std::uint32_t kRubyBytes = 32;

  // Layout flag bits.
  static constexpr std::uint32_t kMeasuring = 1u << 0;
  static constexpr std::uint32_t kAlignLeft = 0x10;
  static constexpr std::uint32_t kAlignCentre = 0x20;
  static constexpr std::uint32_t kAlignRight = 0x40;
  static constexpr std::uint32_t kAlignHMask = 0x70;
  static constexpr std::uint32_t kAlignTop = 0x100;
  static constexpr std::uint32_t kAlignMiddle = 0x200;
  static constexpr std::uint32_t kAlignBottom = 0x400;
  static constexpr std::uint32_t kAlignVMask = 0x700;
  static constexpr std::uint32_t kPageEndsAtLineFeed = 1u << 28;

  // Whether ruby is drawn: the ruby switch of the common save data (on
  // without one); a test may set its own.
  using RubySwitch = bool (*)();
  static RubySwitch setRubySwitch(RubySwitch rubySwitch);
  static bool isRubyEnabled();

  explicit TRenderingProcessor(const QMessage::TReference* reference);
  ~TRenderingProcessor() override;

  // Takes box, colours, spacing, scale and binding from a text box pane
  // (type 19; any other pane stops the game and sets nothing). The font
  // must be set first.
  void setupFromTextBox(Q2DPane* pane);
  // The measuring pass of a message.
  void layoutById(std::uint32_t id, std::uint32_t subId);
  void layoutByCode(std::uint32_t code);
  void beginMeasure();
  void endMeasure();

  void onBegin(const void* entry, const char* text) override;
  void onCharacter(std::uint32_t code) override;
  void onSelectBegin(std::uint32_t count) override;
  void onSelectEnd() override;
  void onSelectSeparator() override;

  bool onColorIndexTag(const std::uint8_t* data, std::uint32_t size) override;
  bool onScaleTag(const std::uint8_t* data, std::uint32_t size) override;
  bool onRubyTag(const std::uint8_t* data, std::uint32_t size) override;
  bool onIconTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) override;
  bool onColorPairTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) override;
  bool onSequenceTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) override;
  bool onLayoutTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) override;

  virtual void tick() {}
  virtual void resetOffsets() {
    mOffsetX = 0.0f;
    mOffsetY = 0.0f;
  }
  virtual void onLineFeed();
  virtual void drawIcon(const QUTTexture* texture, float x, float y, float width, float height);
  virtual float drawRubyCharacter(float x, float y, float width, float height, int code, bool flag);
  virtual float drawCharacter(float x, float y, float width, float height, int code, bool flag);
  virtual bool markPageEnd() {
    mLayoutFlags |= kPageEndsAtLineFeed;
    return true;
  }

  // The glyph advance at `width`: the fixed width in fixed-width mode,
  // else the advance (with the left margin unless `advanceOnly`), scaled
  // by width / cell width.
  static float measureAdvance(const QUTFont* font, int code, float width, bool advanceOnly);

  void placePenX();
  void placePenY();
  bool isMeasuring() const { return (mLayoutFlags & kMeasuring) != 0; }

  float mBoxWidth = 100.0f;
  float mBoxHeight = 100.0f;
  int mElementsDrawn = 0;
  const float (*mPaneMtx)[4] = nullptr;
  const float (*mViewMtx)[4] = nullptr;
  QUTFont* mFont = nullptr;
  QUTFont* mRubyFont = nullptr;
  float mOffsetX = 0.0f;
  float mOffsetY = 0.0f;
  VXColor mTintDark = {0, 0, 0, 0};
  VXColor mTintLight = {255, 255, 255, 255};
  VXColor mTopColour = {255, 255, 255, 255};
  VXColor mBottomColour = {255, 255, 255, 255};
  VXColor mRubyColour = {255, 255, 255, 255};
  VXColor mIconTopColour = {255, 255, 255, 255};
  VXColor mIconBottomColour = {255, 255, 255, 255};
  float mAlphaFactor = 1.0f;
  float mColourFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::uint32_t mLayoutFlags = kAlignLeft | kAlignTop;
  float mPenX = 0.0f;
  float mPenY = 0.0f;
  float mLineStartX = 0.0f;
  float mTopY = 0.0f;
  int mChoiceCount = 0;
  std::uint8_t mLineIndex = 0;
  std::uint8_t mLineInPage = 0;
  std::uint8_t mPageIndex = 0;
  float* mLineWidths = nullptr;          // kMaxLines
  std::uint8_t* mLinesOfPage = nullptr;  // kMaxLines
  std::uint8_t (*mPageRanges)[2] = nullptr;  // kMaxPages: first and last line
  float mTextEndY = 0.0f;
  int mElementsProcessed = 0;
  float mDefaultCharSpacing = 0.0f;
  float mDefaultLineSpacing = 42.0f;
  float mCharSpacing = 0.0f;
  float mLineSpacing = 42.0f;
  VXColor mFontTint[2] = {{0, 0, 0, 0}, {255, 255, 255, 255}};
  VXColor mDefaultTopColour = {255, 255, 255, 255};
  VXColor mDefaultBottomColour = {255, 255, 255, 255};
  std::uint8_t mTextStyle = 0;
  float mScaleX = 1.0f;
  float mScaleY = 1.0f;
  float mDefaultScaleX = 1.0f;
  float mDefaultScaleY = 1.0f;
  std::uint8_t mTopColourIndex = 0;
  std::uint8_t mBottomColourIndex = 0;
  std::uint8_t mRubyPending = 0;
  int mRubyStart = 0;
  std::uint8_t mRubyBaseCount = 0;
  int mRubyLength = 0;
  char* mRubyText = nullptr;
  float mRubyX = 0.0f;
  float mRubyY = 0.0f;
  float mRubyScale = 0.5f;

 protected:
  VXColor tableColour(std::uint8_t index, const VXColor& fallback) const;
  // The icon's TEV, blend and depth state with the texture in map 0.
  void setupIconState(const QUTTexture* texture);
  // One quad in vertex format 0 whose bottom edge sits at the font's
  // descent below y, spanning the whole texture.
  void drawIconQuad(float x, float y, float width, float height, const VXColor& top, const VXColor& bottom);
  void closePage(bool advance);
  void flushRuby();
};

}  // namespace T2QME
