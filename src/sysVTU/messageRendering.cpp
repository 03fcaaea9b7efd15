// The message rendering processor: the measuring and drawing passes, tags,
// colours, button icons and ruby.
#include "T2QME/messageRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "T2QME/messageMgr.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/System.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace T2QME {

namespace {
constexpr const char* kFile = "src\\sysVTU\\messageRendering";
constexpr const char* kHeader = "include\\T2QME/messageRendering";

// The ruby text of every renderer (at most 32 bytes and a zero byte).
char gRubyText[TRenderingProcessor::kRubyBytes + 1];

// The ruby switch of the common save data (on without one).
bool rubyOnByDefault() {
  const CommonSaveData* save = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  return save == nullptr || save->mRubySwitch != 0;
}
// Shared by all renderers and never null, as setRubySwitch() turns null into the default.
TRenderingProcessor::RubySwitch gRubySwitch = &rubyOnByDefault;

// High byte first: 0x00, 0x96 gives 150.
std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }

VXColor fromU32(std::uint32_t c) {
  return VXColor{static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                 static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

// Rounds, then clamps, since a factor above 1 can leave the byte's range: 200 at 1.5 is 300 and
// becomes 255.
std::uint8_t scaled(std::uint8_t value, float factor) {
  const float v = std::round(value * factor);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

VXColor applyFactors(VXColor c, const float factor[4]) {
  return VXColor{scaled(c.r, factor[0]), scaled(c.g, factor[1]), scaled(c.b, factor[2]), scaled(c.a, factor[3])};
}

// Tint light (bytes 1-4) and dark or bottom colour (bytes 5-8) of each icon.
constexpr std::uint8_t kIconColours[11][8] = {
    {255, 255, 255, 255, 0, 166, 0, 0},     {255, 255, 255, 255, 255, 0, 0, 0},
    {0, 0, 0, 255, 255, 255, 0, 0},         {0, 0, 0, 255, 200, 200, 200, 0},
    {0, 0, 0, 255, 200, 200, 200, 0},       {0, 0, 255, 255, 255, 255, 255, 0},
    {0, 0, 0, 255, 200, 200, 200, 0},       {0, 0, 0, 255, 200, 200, 200, 0},
    {225, 225, 225, 255, 136, 136, 136, 255}, {225, 225, 225, 255, 136, 136, 136, 255},
    {225, 225, 225, 255, 136, 136, 136, 255},
};
}  // namespace

TRenderingProcessorBase::~TRenderingProcessorBase() = default;

// Bits 16 to 23 are the group and the low 16 bits the id: 0xFF0002 is group 255, id 2, the ruby
// tag. Unknown groups below 192 count as handled; those from 192 to 254, and unknown ids of group
// 255, return false.
bool TRenderingProcessorBase::onTag(std::uint32_t tag, const void* data, std::uint32_t size) {
  const std::uint32_t group = tag >> 16 & 0xFF;
  const std::uint32_t id = tag & 0xFFFF;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  switch (group) {
    case 0: return onIconTag(id, bytes, size);
    case 1: return onColorPairTag(id, bytes, size);
    case 2: return onSequenceTag(id, bytes, size);
    case 3: return onLayoutTag(id, bytes, size);
    case 255:
      switch (id) {
        case 0: return onColorIndexTag(bytes, size);
        case 1: return onScaleTag(bytes, size);
        case 2: return onRubyTag(bytes, size);
        case 3: return onSystemTag3(bytes, size);
        default: return false;
      }
    default: return group < 192;
  }
}

// Runs the whole message through the analyzer without a control. False means that the id was not
// found and nothing was processed.
bool analyzeByText(Analyzer* analyzer, const char* text) {
  std::uint32_t id = 0, subId = 0;
  parseMessageIdText(text, &id, &subId);
  analyzer->reset(nullptr);
  if (!analyzer->jumpToMessageID(id, subId)) return false;
  analyzer->processUntil(nullptr);
  return true;
}

TRenderingProcessor::RubySwitch TRenderingProcessor::setRubySwitch(RubySwitch rubySwitch) {
  RubySwitch previous = gRubySwitch;
  gRubySwitch = rubySwitch != nullptr ? rubySwitch : &rubyOnByDefault;
  return previous;
}

bool TRenderingProcessor::isRubyEnabled() { return gRubySwitch(); }

TRenderingProcessor::TRenderingProcessor(const QMessage::TReference* reference)
    : TRenderingProcessorBase(reference) {
  // The three arrays start at zero and belong to this renderer; the destructor frees them.
  // mRubyText is not freed there, because it points to the shared buffer.
  mLineWidths = new (4) float[kMaxLines]();
  mLinesOfPage = new (4) std::uint8_t[kMaxLines]();
  mPageRanges = new (4) std::uint8_t[kMaxPages][2]();
  mRubyText = gRubyText;
}

TRenderingProcessor::~TRenderingProcessor() {
  QKRHeap::freeFromAnyHeap(mLineWidths);
  QKRHeap::freeFromAnyHeap(mLinesOfPage);
  QKRHeap::freeFromAnyHeap(mPageRanges);
}

// Takes colours, spacing, box size, scale and alignment from a text box pane. mFont has to be set
// before the call, because the scale is the box's font size divided by the font's own: 24 over 48
// gives 0.5. Without a usable font the default scale stays as it was.
void TRenderingProcessor::setupFromTextBox(Q2DPane* pane) {
  T2_ASSERT(kFile, pane != nullptr && pane->getTypeId() == Q2DTextBox::kTypeId);
  if (pane == nullptr || pane->getTypeId() != Q2DTextBox::kTypeId) return;
  auto* box = static_cast<Q2DTextBox*>(pane);
  mTintDark = fromU32(box->getBlackColor());
  mTintLight = fromU32(box->getWhiteColor());
  mFontTint[0] = mTintDark;
  mFontTint[1] = mTintLight;
  mDefaultTopColour = fromU32(box->getCharColor());
  mDefaultBottomColour = fromU32(box->getGradColor());
  mAlphaFactor = pane->getAlpha() / 255.0f;
  mDefaultCharSpacing = mCharSpacing = box->getCharSpacing();
  mDefaultLineSpacing = mLineSpacing = box->getLineSpacing();
  const Q2DBox& bounds = pane->getLocalBounds();
  mBoxWidth = bounds.x1 - bounds.x0;
  mBoxHeight = bounds.y1 - bounds.y0;
  T2_ASSERT(kHeader, mFont != nullptr);
  if (mFont != nullptr && mFont->getWidth() != 0 && mFont->getHeight() != 0) {
    mDefaultScaleX = box->getFontWidth() / mFont->getWidth();
    mDefaultScaleY = box->getFontHeight() / mFont->getHeight();
  }
  const std::uint8_t binding = box->getBinding();
  static constexpr std::uint32_t kHorizontal[3] = {kAlignCentre, kAlignRight, kAlignLeft};
  static constexpr std::uint32_t kVertical[3] = {kAlignMiddle, kAlignBottom, kAlignTop};
  // Bits 2 and 3 are the horizontal and bits 0 and 1 the vertical binding. A value of 3 leaves
  // that alignment unchanged. Binding 9 has horizontal 2 and vertical 1: left and bottom.
  const std::uint32_t h = binding >> 2 & 3, v = binding & 3;
  if (h != 3) mLayoutFlags = (mLayoutFlags & ~kAlignHMask) | kHorizontal[h];
  if (v != 3) mLayoutFlags = (mLayoutFlags & ~kAlignVMask) | kVertical[v];
}

// The measuring pass. It sends the message through the same character and tag handlers as drawing,
// with kMeasuring set, so that they move the pen and record line widths instead of drawing.
void TRenderingProcessor::layoutById(std::uint32_t id, std::uint32_t subId) {
  beginMeasure();
  jumpToMessageID(id, subId);
  endMeasure();
}

void TRenderingProcessor::layoutByCode(std::uint32_t code) {
  beginMeasure();
  jumpToMessage(code >> 16, code & 0xFFFF);
  endMeasure();
}

void TRenderingProcessor::beginMeasure() {
  mLayoutFlags |= kMeasuring;
  mLineIndex = 0;
  std::fill_n(mLineWidths, kMaxLines, 0.0f);
  mLineInPage = 0;
  std::fill_n(mLinesOfPage, kMaxLines, 0);
  for (int p = 0; p < kMaxPages; ++p) mPageRanges[p][0] = mPageRanges[p][1] = 0;
  mTextEndY = 0.0f;
  // Comes last, after the flag and the cleared tables, so that the run starts in the measuring
  // state.
  reset(nullptr);
}

void TRenderingProcessor::endMeasure() {
  processUntil(nullptr);
  mLineWidths[mLineIndex] = mPenX;
  onLineFeed();
  for (int i = 0; i < mLineIndex; ++i) {
    // Zero marks a line that has not yet been given its page's line count.
    if (mLinesOfPage[i] == 0) mLinesOfPage[i] = mLineInPage;
  }
  if ((mLayoutFlags & kPageEndsAtLineFeed) == 0) closePage(false);
  mLayoutFlags &= ~kMeasuring;
  mTextEndY = mPenY;
}

// Resets what tags may have changed in the message before, so that the measuring and the drawing
// pass start alike. The line widths and page ranges are left alone, since the drawing pass needs
// them.
void TRenderingProcessor::onBegin(const void* entry, const char*) {
  mScaleX = mDefaultScaleX;
  mScaleY = mDefaultScaleY;
  mTopColourIndex = mBottomColourIndex = 0;
  mElementsProcessed = 0;
  mElementsDrawn = 0;
  mRubyPending = 0;
  mRubyStart = 0;
  mRubyBaseCount = 0;
  mRubyLength = 0;
  mRubyText[0] = '\0';
  // The entry's first attribute byte, when the entry has one.
  std::int8_t spacing = 0;
  if (entry != nullptr && mResource != nullptr && mResource->getEntrySize() > 4) {
    // The byte is signed, so 0xFE draws the characters together by 2.
    spacing = static_cast<std::int8_t>(static_cast<const std::uint8_t*>(entry)[4]);
  }
  // Replaces the spacing taken from a text box, with 0 if the entry has no such byte. The line
  // spacing keeps the text box's value.
  mDefaultCharSpacing = mCharSpacing = spacing;
  mLineSpacing = mDefaultLineSpacing;
  mLayoutFlags &= ~kPageEndsAtLineFeed;
  // The indexes go to 0 before the pen is placed, because both place functions read them.
  mLineIndex = mLineInPage = mPageIndex = 0;
  placePenX();
  placePenY();
  mTextStyle = 0;
  if (mFont != nullptr) mFont->setupDrawState(mFontTint[0], mFontTint[1]);
}

// While measuring, each line starts at mLineStartX whatever the alignment, and the pen's position
// at the line's end is stored as its width. With start 0, box 640 and width 200, drawing begins at
// 220 when centred and at 440 when right-aligned.
void TRenderingProcessor::placePenX() {
  const std::uint32_t h = mLayoutFlags & kAlignHMask;
  if (isMeasuring() || h == kAlignLeft) {
    mPenX = mLineStartX;
  } else if (h == kAlignCentre) {
    mPenX = (mBoxWidth - mLineWidths[mLineIndex]) * 0.5f;
  } else if (h == kAlignRight) {
    mPenX = mBoxWidth - mLineWidths[mLineIndex];
  } else {
    mPenX = mLineStartX;
  }
}

// Sets mPenY to the baseline of the current line. Pages are stacked, each one box height below the
// one before.
void TRenderingProcessor::placePenY() {
  const float a = mFont != nullptr ? static_cast<float>(mFont->getAscent()) : 0.0f;
  const float h = mFont != nullptr ? static_cast<float>(mFont->getHeight()) : 0.0f;
  const float d = mFont != nullptr ? static_cast<float>(mFont->getDescent()) : 0.0f;
  // The default scale, not the current one, so a scale tag does not move the baseline.
  const float s = mDefaultScaleY;
  const float L = mLineSpacing;
  const float p = mPageIndex;
  const float k = mLineInPage;
  const std::uint32_t v = mLayoutFlags & kAlignVMask;
  if (isMeasuring() || v == kAlignTop || (v != kAlignMiddle && v != kAlignBottom)) {
    mPenY = mTopY + a * s + L * k + mBoxHeight * p;
  } else if (v == kAlignMiddle) {
    // Counts only the page's lines that have a width, so empty lines do not add to the height of
    // the centred block.
    int n = 0;
    const int first = mPageRanges[mPageIndex][0], last = mPageRanges[mPageIndex][1];
    for (int i = first; i <= last && i < kMaxLines; ++i) {
      if (mLineWidths[i] > 0.0f) ++n;
    }
    // Box 200, spacing 40, two lines, font height 30, ascent 24, scale 1, top 0: 60 above the
    // block, 5 to centre the glyphs in their line and 24 of ascent put the first baseline at 89
    // and the second at 129.
    mPenY = mTopY + mBoxHeight * p + (mBoxHeight - L * n) * 0.5f + (L - h * s) * 0.5f + a * s + L * k;
  } else {
    // Counts up from the page's lower edge: with box 200, descent 6, spacing 40 and two lines, the
    // baselines are 154 and 194.
    mPenY = mBoxHeight * (p + 1) - d * s - (mLinesOfPage[mLineIndex] - k - 1) * L;
  }
}

// Index 0 stands for the default colour; a colour that cannot be looked up falls back to it too.
VXColor TRenderingProcessor::tableColour(std::uint8_t index, const VXColor& fallback) const {
  if (index == 0 || mReference == nullptr || mReference->mContainer == nullptr) return fallback;
  const std::uint8_t* c = mReference->mContainer->getColour(index);
  if (c == nullptr) return fallback;
  return VXColor{c[0], c[1], c[2], c[3]};
}

void TRenderingProcessor::onCharacter(std::uint32_t code) {
  if (code == 10) {
    onLineFeed();
    // Ruby is flushed before the element is counted, here and below, because flushRuby() compares
    // the count with the last base character's number.
    if (isRubyEnabled()) flushRuby();
    ++mElementsProcessed;
    return;
  }
  mTopColour = tableColour(mTopColourIndex, mDefaultTopColour);
  // The message's alpha factor is applied to a colour fetched afresh for each character, so it
  // does not build up.
  mTopColour.a = static_cast<std::uint8_t>(mTopColour.a * mAlphaFactor);
  mBottomColour = tableColour(mBottomColourIndex, mDefaultBottomColour);
  mBottomColour.a = static_cast<std::uint8_t>(mBottomColour.a * mAlphaFactor);
  float advance = 0.0f;
  if (mFont != nullptr) {
    const float width = mFont->getWidth() * mScaleX;
    // The measuring branch has to advance the pen just as drawing does, or aligned lines would be
    // misplaced.
    if (isMeasuring()) {
      advance = measureAdvance(mFont, static_cast<int>(code), width, true);
    } else {
      advance = drawCharacter(mPenX + mOffsetX, mPenY + mOffsetY, width, mFont->getHeight() * mScaleY,
                              static_cast<int>(code), true);
    }
  }
  // The spacing follows each character, the last one too, so a measured width ends with one
  // spacing. flushRuby() takes it off again.
  mPenX += advance + mCharSpacing;
  ++mElementsDrawn;
  if (isRubyEnabled()) flushRuby();
  ++mElementsProcessed;
}

// Scales the glyph's width from the font's cell to the drawn width: drawn width 12, cell 24 and
// glyph 20 give 10. With advanceOnly the glyph's margin is left out. A cell width of 0 returns 0
// and avoids the division.
float TRenderingProcessor::measureAdvance(const QUTFont* font, int code, float width, bool advanceOnly) {
  if (font == nullptr) return 0.0f;
  float value;
  if (font->isFixed()) {
    value = static_cast<float>(font->getFixedWidth());
  } else {
    QUTFont::GlyphWidth glyph{0, 0};
    font->getGlyphWidth(code, &glyph);
    value = advanceOnly ? glyph.mWidth : static_cast<float>(glyph.mMargin + glyph.mWidth);
  }
  const int cell = font->getCellWidth();
  if (cell == 0) return 0.0f;
  return width / cell * value;
}

// Expects mLineIndex to be past the page's last line already, so the range ends at mLineIndex - 1
// and the next page begins at mLineIndex. Pages beyond kMaxPages are not recorded.
void TRenderingProcessor::closePage(bool advance) {
  const int p = mPageIndex;
  T2_ASSERT(kFile, p <= kMaxPages - 1);
  if (p > kMaxPages - 1) return;
  mPageRanges[p][1] = static_cast<std::uint8_t>(mLineIndex - 1);
  if (p <= kMaxPages - 2) mPageRanges[p + 1][0] = mLineIndex;
  if (isMeasuring()) {
    for (int i = 0; i < mLineIndex; ++i) {
      // Only lines still at 0 belong to this page. After a page of two lines and one of a single
      // line the table holds 2, 2, 1. This has to come before mLineInPage is cleared.
      if (mLinesOfPage[i] == 0) mLinesOfPage[i] = mLineInPage;
    }
  }
  mLineInPage = 0;
  if (advance) {
    T2_ASSERT(kFile, mPageIndex + 1 < kMaxPages);
    if (mPageIndex + 1 < kMaxPages) ++mPageIndex;
  }
  mLayoutFlags &= ~kPageEndsAtLineFeed;
}

void TRenderingProcessor::onLineFeed() {
  if (isMeasuring()) mLineWidths[mLineIndex] = mPenX;
  T2_ASSERT(kFile, mLineIndex + 1 < kMaxLines);
  // Past the table's end the index stays on the last slot, so further lines share it and nothing
  // is written outside the arrays.
  if (mLineIndex + 1 < kMaxLines) ++mLineIndex;
  ++mLineInPage;
  // The page changes after the line is counted and before the pen is placed, so the pen lands on
  // the first line of the new page.
  if ((mLayoutFlags & kPageEndsAtLineFeed) != 0) closePage(true);
  placePenX();
  placePenY();
}

bool TRenderingProcessor::onColorIndexTag(const std::uint8_t* data, std::uint32_t size) {
  if (size < 1) return true;
  mTopColourIndex = data[0];
  // The bottom colour is the table entry after the top one: 3 gives 3 and 4. Index 0 gives the
  // default for both.
  mBottomColourIndex = data[0] == 0 ? 0 : static_cast<std::uint8_t>(data[0] + 1);
  return true;
}

bool TRenderingProcessor::onScaleTag(const std::uint8_t* data, std::uint32_t size) {
  if (size < 2) return true;
  // A percentage that replaces the scale on both axes: 150 gives 1.5, whatever the default scale
  // is.
  mScaleX = mScaleY = be16(data) / 100.0f;
  return true;
}

// The first byte is the number of base characters and the rest is the ruby text. The tag only
// stores it; flushRuby() draws it once the last base character is placed. Measuring skips it,
// since ruby does not widen the line.
bool TRenderingProcessor::onRubyTag(const std::uint8_t* data, std::uint32_t size) {
  T2_ASSERT(kFile, size <= kRubyBytes);
  if (size > kRubyBytes || size < 1) return true;
  if (!isRubyEnabled() || isMeasuring()) return true;
  std::memcpy(mRubyText, data + 1, size - 1);
  mRubyText[size - 1] = '\0';
  mRubyPending = 1;
  // One less than the next element's number, so that start plus base count is the number of the
  // last base character. After 5 elements with 2 base characters, start is 4 and the ruby is drawn
  // at element 6.
  mRubyStart = mElementsProcessed - 1;
  mRubyBaseCount = data[0];
  mRubyLength = static_cast<int>(size - 1);
  mRubyX = mPenX;
  const float ascent = mFont != nullptr ? static_cast<float>(mFont->getAscent()) : 0.0f;
  // The top of the text at the current scale, and the baseline for the ruby above it.
  mRubyY = mPenY - std::round(ascent * mScaleY);
  return true;
}

void TRenderingProcessor::flushRuby() {
  if (mRubyPending == 0) return;
  if (isMeasuring()) {
    mRubyPending = 0;
    return;
  }
  const float ascent = mFont != nullptr ? static_cast<float>(mFont->getAscent()) : 0.0f;
  // Keeps the highest top so far, so a base character enlarged after the tag pushes the ruby up.
  mRubyY = std::min(mRubyY, mPenY - std::round(ascent * mScaleY));
  if (mElementsProcessed != mRubyStart + mRubyBaseCount) return;
  QUTFont* font = mRubyFont != nullptr ? mRubyFont : mFont;
  mRubyPending = 0;
  if (font == nullptr) return;
  const float w = font->getWidth() * mRubyScale;
  // The width of the base text, without the spacing after its last character.
  const float span = mPenX - mCharSpacing - mRubyX;
  int codes[kRubyBytes];
  int count = 0;
  const int length = std::min<int>(mRubyLength, kRubyBytes - 1);
  for (int i = 0; i < length && mRubyText[i] != '\0'; ++i) {
    const auto b = static_cast<std::uint8_t>(mRubyText[i]);
    // A lead byte and its successor form one code: 0x82, 0xA0 gives 0x82A0. A lone byte outside
    // printable ASCII becomes a question mark.
    if (font->isLeadByte(b) && i + 1 < length && mRubyText[i + 1] != '\0') {
      codes[count++] = b << 8 | static_cast<std::uint8_t>(mRubyText[i + 1]);
      ++i;
    } else {
      codes[count++] = b >= 0x20 && b < 0x7F ? b : '?';
    }
  }
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += measureAdvance(font, codes[i], w, true);
  // Spreads the ruby evenly, with a gap at both ends too: span 60 and three characters 30 wide in
  // all give gaps of 7.5. The scaled character spacing is the least gap.
  const float gap = std::max(mCharSpacing * mRubyScale, (span - sum) / (count + 1));
  // Centres the row over the base text. If the ruby is wider, it sticks out equally on both sides:
  // span 20, width 30 and gap 0 start it 5 to the left.
  mRubyX += (span - (sum + (count + 1) * gap)) * 0.5f + gap;
  const float height = font->getHeight() * mRubyScale;
  for (int i = 0; i < count; ++i) {
    const float advance = drawRubyCharacter(mRubyX + mOffsetX, mRubyY + mOffsetY, w, height, codes[i], true);
    mRubyX += advance + gap;
    // Ruby characters take element numbers as well, so numbers after a ruby differ from the count
    // of base characters.
    ++mElementsDrawn;
  }
}

// The data byte is the icon's column in the manager's row. An icon is 32 units square at scale 1,
// and the pen moves on by its width even when measuring or when the texture is missing.
bool TRenderingProcessor::onIconTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) {
  T2_ASSERT(kFile, size == 1 && id == 0);
  if (size != 1 || id != 0) return true;
  const std::uint8_t icon = data[0];
  const float width = mScaleX * 32.0f, height = mScaleY * 32.0f;
  const QUTTexture* texture = Mgr::sInstance != nullptr ? Mgr::sInstance->getIcon(0, icon) : nullptr;
  if (texture != nullptr && !isMeasuring()) {
    // drawIcon() reads its tint from these members, so they are changed for this icon and put back
    // after it.
    const VXColor savedDark = mTintDark, savedLight = mTintLight;
    const std::uint8_t* c = kIconColours[icon];
    const auto alpha = [&](std::uint8_t a) { return static_cast<std::uint8_t>(a * mAlphaFactor); };
    // Icons 0 to 7 are coloured by the tint, with a light grey shade towards the bottom; the
    // others get their two colours as a gradient. Icon 0 runs from a transparent (0, 166, 0) to
    // white.
    if (icon <= 7) {
      mTintLight = VXColor{c[0], c[1], c[2], 255};
      mTintDark = VXColor{c[4], c[5], c[6], c[7]};
      mIconTopColour = VXColor{255, 255, 255, alpha(255)};
      mIconBottomColour = VXColor{205, 205, 205, alpha(255)};
    } else {
      mIconTopColour = VXColor{c[0], c[1], c[2], alpha(255)};
      mIconBottomColour = VXColor{c[4], c[5], c[6], alpha(c[7])};
    }
    drawIcon(texture, mPenX + mOffsetX, mPenY + mOffsetY, width, height);
    mTintDark = savedDark;
    mTintLight = savedLight;
  }
  mPenX += width;
  ++mElementsDrawn;
  // The icon has changed the texture and colour stages, so the font's setup is restored before the
  // next character.
  if (mFont != nullptr) mFont->setupDrawState(mFontTint[0], mFontTint[1]);
  return true;
}

void TRenderingProcessor::drawIcon(const QUTTexture* texture, float x, float y, float width, float height) {
  setupIconState(texture);
  drawIconQuad(x, y, width, height, mIconTopColour, mIconBottomColour);
}

void TRenderingProcessor::setupIconState(const QUTTexture* texture) {
  namespace vx = vesper::vx;
  const_cast<QUTTexture*>(texture)->load(0);
  // Black with alpha 0 as the dark tint and opaque white as the light one would change nothing, so
  // that pair takes the simpler single stage.
  const bool tinted = !(mTintDark.r == 0 && mTintDark.g == 0 && mTintDark.b == 0 && mTintDark.a == 0) ||
                      !(mTintLight.r == 255 && mTintLight.g == 255 && mTintLight.b == 255 && mTintLight.a == 255);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, 4, 60, false, 125);
  if (tinted) {
    // Stage 0: dark to light by the texture; stage 1: times the vertex colour.
    vx::set_num_tev_stages(2);
    vx::set_tev_color(1, mTintDark);
    vx::set_tev_color(2, mTintLight);
    vx::set_tev_order(0, 0, 0, 0xFF);
    vx::set_tev_color_in(0, 2, 4, 8, 15);
    vx::set_tev_alpha_in(0, 1, 2, 4, 7);
    vx::set_tev_color_op(0, 0, 0, 0, true, 0);
    vx::set_tev_alpha_op(0, 0, 0, 0, true, 0);
    // The second stage uses no texture; it takes only the vertex colour, which carries the
    // gradient and the alpha.
    vx::set_tev_order(1, 0xFF, 0xFF, VX_COLOR0A0);
    vx::set_tev_color_in(1, 15, 0, 10, 15);
    vx::set_tev_alpha_in(1, 7, 0, 5, 7);
    vx::set_tev_color_op(1, 0, 0, 0, true, 0);
    vx::set_tev_alpha_op(1, 0, 0, 0, true, 0);
    vx::set_blend_mode(1, 4, 5, 15);
  } else {
    vx::set_num_tev_stages(1);
    vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
    vx::set_tev_op(0, 0);
    vx::set_blend_mode(1, 4, 5, 15);
    vx::set_cull_mode(2);
    vx::set_z_mode(false, 3, false);
  }
}

void TRenderingProcessor::drawIconQuad(float x, float y, float width, float height, const VXColor& t,
                                       const VXColor& b) {
  namespace vx = vesper::vx;
  const float descent = mFont != nullptr ? static_cast<float>(mFont->getDescent()) : 0.0f;
  // y is the text's baseline, so the icon stands on the font's descent line: y 100, descent 6,
  // scale 1 and height 32 span 74 to 106.
  const float bottom = y + descent * mScaleY;
  const float top = bottom - height;
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  // Four fraction bits, so the 16 used below is 1.0, the texture's full width or height.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U8, 4);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x, bottom, 0.0f);
  vx::color4u8(b.r, b.g, b.b, b.a);
  vx::tex_coord2u8(0, 16);
  vx::position3f32(x, top, 0.0f);
  vx::color4u8(t.r, t.g, t.b, t.a);
  vx::tex_coord2u8(0, 0);
  vx::position3f32(x + width, top, 0.0f);
  vx::color4u8(t.r, t.g, t.b, t.a);
  vx::tex_coord2u8(16, 0);
  vx::position3f32(x + width, bottom, 0.0f);
  vx::color4u8(b.r, b.g, b.b, b.a);
  vx::tex_coord2u8(16, 16);
  VXEnd();
  // The kit's plain 2D formats again.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

// mFont must not be null; onCharacter() checks it before the call. mColourFactor comes on top of
// the alpha factor already in the two colours.
float TRenderingProcessor::drawCharacter(float x, float y, float width, float height, int code, bool flag) {
  mFont->setGradient(applyFactors(mTopColour, mColourFactor), applyFactors(mBottomColour, mColourFactor));
  return mFont->drawGlyph(x, y, width, height, code, flag);
}

float TRenderingProcessor::drawRubyCharacter(float x, float y, float width, float height, int code, bool flag) {
  QUTFont* font = mRubyFont != nullptr ? mRubyFont : mFont;
  VXColor c = mRubyColour;
  // Replaces the ruby colour's own alpha, so ruby fades with the message.
  c.a = static_cast<std::uint8_t>(255 * mAlphaFactor);
  font->setColor(applyFactors(c, mColourFactor));
  return font->drawGlyph(x, y, width, height, code, flag);
}

// Sets the two indexes independently, unlike the colour index tag. Data that is too short is
// ignored but still counts as handled.
bool TRenderingProcessor::onColorPairTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) {
  if (id == 0 && size >= 2) {
    mTopColourIndex = data[0];
    mBottomColourIndex = data[1];
  }
  return true;
}

bool TRenderingProcessor::onSequenceTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) {
  if (id == 0) {
    // Done in the measuring pass too, so both passes split the pages alike.
    markPageEnd();
  } else if (id == 2 && size >= 1) {
    mTextStyle = data[0];
  }
  return true;
}

// Even ids restore a default and odd ids set a value: spacings as a signed byte, scales as a
// percentage in two bytes.
bool TRenderingProcessor::onLayoutTag(std::uint32_t id, const std::uint8_t* data, std::uint32_t size) {
  switch (id) {
    case 0: mCharSpacing = mDefaultCharSpacing; break;
    case 1:
      if (size >= 1) mCharSpacing = static_cast<std::int8_t>(data[0]);
      break;
    case 2:
      mLineSpacing = mDefaultLineSpacing;
      // The line's baseline depends on the line spacing, so the pen is placed again at once.
      // Character spacing needs no such step, as it is added after each character.
      placePenY();
      break;
    case 3:
      if (size >= 1) {
        mLineSpacing = static_cast<std::int8_t>(data[0]);
        placePenY();
      }
      break;
    case 4: mScaleY = mDefaultScaleY; break;
    case 5:
      if (size >= 2) mScaleY = be16(data) / 100.0f;
      break;
    case 6: mScaleX = mDefaultScaleX; break;
    case 7:
      if (size >= 2) mScaleX = be16(data) / 100.0f;
      break;
    default: break;
  }
  return true;
}

// Starts the choices three font widths in and three font heights below the top. With height 20 and
// top 0 the first is at 60, and each separator moves on by one height, to 80 and then 100.
void TRenderingProcessor::onSelectBegin(std::uint32_t) {
  mChoiceCount = 0;
  const float w = mFont != nullptr ? static_cast<float>(mFont->getWidth()) : 0.0f;
  const float h = mFont != nullptr ? static_cast<float>(mFont->getHeight()) : 0.0f;
  mPenX = mLineStartX + 3 * w;
  mPenY = mTopY + 3 * h;
}

void TRenderingProcessor::onSelectSeparator() {
  ++mChoiceCount;
  const float w = mFont != nullptr ? static_cast<float>(mFont->getWidth()) : 0.0f;
  const float h = mFont != nullptr ? static_cast<float>(mFont->getHeight()) : 0.0f;
  mPenX = mLineStartX + 3 * w;
  mPenY = mTopY + (mChoiceCount + 3) * h;
}

// Returns to the left edge, one font height below the top, wherever the last choice ended.
void TRenderingProcessor::onSelectEnd() {
  mPenX = mLineStartX;
  mPenY = mTopY + (mFont != nullptr ? static_cast<float>(mFont->getHeight()) : 0.0f);
}

}  // namespace T2QME
