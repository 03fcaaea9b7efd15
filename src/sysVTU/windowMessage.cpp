// The window message family and the picture-book messages.
#include "T2QME/windowMessage.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Game/MoviePlayer.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QUtility/QUTFont.h"
#include "T2QME/messageMgr.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSGame.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"

namespace T2QME::Window {

namespace {
constexpr const char* kFile = "src\\sysVTU\\windowMessage";
constexpr const char* kSoundFile = "include\\TSSystem/TSGame";
constexpr float kPi = 3.14159265358979323846f;

// out = a x b for 3 x 4 matrices (the bottom row taken as 0 0 0 1).
void multiply(const float (*a)[4], const float (*b)[4], float (*out)[4]) {
  // The product goes through a local matrix, so out may be the same matrix as a or b, as it is in
  // computeCharacterTransform.
  float r[3][4];
  vesper::mtx::concat(a, b, r);
  std::memcpy(out, r, sizeof r);
}
}  // namespace

TRenderingProcessor::TRenderingProcessor(const QMessage::TReference* reference)
    : T2QME::TRenderingProcessor(reference) {
  mActive.setName("active");
  mFree.setName("free");
}

// The records sit in one block built with placement new, so they are unlinked and destroyed one by
// one before the block is freed.
TRenderingProcessor::~TRenderingProcessor() {
  while (mActive.getChild() != nullptr) mActive.getChild()->remove();
  while (mFree.getChild() != nullptr) mFree.getChild()->remove();
  for (int i = 0; i < mPoolCount; ++i) mPool[i].~DrawInfo();
  QKRHeap::freeFromAnyHeap(mPool);
  QKRHeap::freeFromAnyHeap(mSlots);
}

// Sets up the pool once: a call while either list holds a record, or with a count of zero or less,
// changes nothing.
void TRenderingProcessor::initDrawInfoPool(int count) {
  T2_ASSERT(kFile, mActive.getChild() == nullptr && mFree.getChild() == nullptr);
  if (mActive.getChild() != nullptr || mFree.getChild() != nullptr || count <= 0) return;
  void* block = new (4) std::uint8_t[sizeof(DrawInfo) * static_cast<std::uint32_t>(count)];
  if (block == nullptr) return;
  mPool = static_cast<DrawInfo*>(block);
  for (int i = 0; i < count; ++i) new (&mPool[i]) DrawInfo();
  mPoolCount = count;
  std::uint32_t slots = 1;
  while (slots < static_cast<std::uint32_t>(count) * 2) slots <<= 1;
  mSlots = new (4) DrawInfo*[slots]();
  mSlotMask = slots - 1;
  // The free list in pool order, linked directly: add would walk the list.
  CNode* last = nullptr;
  for (int i = 0; i < count; ++i) {
    DrawInfo* info = &mPool[i];
    info->mParent = &mFree;
    info->mPrev = last;
    if (last != nullptr) {
      last->mNext = info;
    } else {
      mFree.mChild = info;
    }
    last = info;
  }
}

// Open addressing with linear probing. With mask 1023, indices 5 and 1029 both map to slot 5, and
// the one that comes second goes to slot 6.
void TRenderingProcessor::remember(DrawInfo* info) {
  if (mSlots == nullptr) return;
  std::uint32_t slot = static_cast<std::uint32_t>(info->mIndex) & mSlotMask;
  while (mSlots[slot] != nullptr) slot = (slot + 1) & mSlotMask;
  mSlots[slot] = info;
}

// Returns null when the pool is used up. The index must be set before remember, which picks the
// slot from it.
DrawInfo* TRenderingProcessor::takeDrawInfo(int index) {
  auto* info = static_cast<DrawInfo*>(mFree.getChild());
  if (info == nullptr) return nullptr;
  info->remove();
  info->mIndex = index;
  info->mTime = 0.0f;
  mActive.addHead(info);
  remember(info);
  return info;
}

// An empty slot ends the search. That holds because entries aren't taken out singly: resetOffsets
// clears the whole table.
DrawInfo* TRenderingProcessor::findDrawInfo(int index) const {
  if (mSlots == nullptr) return nullptr;
  for (std::uint32_t slot = static_cast<std::uint32_t>(index) & mSlotMask; mSlots[slot] != nullptr;
       slot = (slot + 1) & mSlotMask) {
    if (mSlots[slot]->mIndex == index) return mSlots[slot];
  }
  return nullptr;
}

void TRenderingProcessor::tick() {
  const float dt = frameTime();
  for (CNode* n = mActive.getChild(); n != nullptr; n = n->getNext()) {
    auto* info = static_cast<DrawInfo*>(n);
    info->mTime += dt;
    // Held at the duration, so the progress in applyTextStyle doesn't pass 1.
    if (info->mTime > info->mDuration) info->mTime = info->mDuration;
  }
}

// Gives the records back and clears the table together; a slot left behind would still point to a
// record that is free or has a new index.
void TRenderingProcessor::resetOffsets() {
  T2QME::TRenderingProcessor::resetOffsets();
  while (CNode* n = mActive.getChild()) {
    n->remove();
    static_cast<DrawInfo*>(n)->mIndex = -1;
    mFree.addHead(n);
  }
  if (mSlots != nullptr) std::memset(mSlots, 0, sizeof(DrawInfo*) * (mSlotMask + 1));
}

// Places one element and returns its alpha, 0 when it can't be seen. Inside the box it lies flat.
// Within mEdgeRadius above or below, it rolls over the edge as on a cylinder: it tilts, changes
// depth and fades out.
int TRenderingProcessor::computeCharacterTransform(float x, float y, float (*main)[4], float (*shadow)[4]) {
  const float r = mEdgeRadius;
  const float H = mBoxHeight;
  // With a radius of 0 this lets through just the rows inside the box, so the division by r below
  // isn't reached.
  if (y < -r || y >= H + r) return 0;
  float tilt = 0.0f, depth = 0.0f;
  int alpha = 255;
  if (y < 0.0f || y >= H) {
    // The distance past the edge, negative above the box. With r 10, H 100 and y 106, e is 6 and q
    // is 8: the tilt is about 0.64 radians, alpha 255 - 153 = 102 and depth 2.
    const float e = y < 0.0f ? y : y - H;
    const float square = r * r - e * e;
    const float q = square > 0.0f ? std::sqrt(square) : 0.0f;
    tilt = atan2ByTable(-q, e) + kPi / 2;
    alpha = 255 - static_cast<int>(std::round(std::fabs(e) / r * 255.0f));
    depth = r - q;
  }
  DrawInfo* info = findDrawInfo(mElementsDrawn);
  // The record is found by the element's number in later frames, so its animation time carries on.
  // With no record left, the element is placed without tilt or animation.
  if (info == nullptr) {
    info = takeDrawInfo(mElementsDrawn);
    if (info != nullptr) initDrawInfo(info);
  }
  Matrix34 m;
  if (info != nullptr) {
    std::memset(&m, 0, sizeof m);
    applyTextStyle(m, info, tilt, x, y, depth);
  } else {
    vesper::mtx::trans(m.mMatrix, x, y, depth);
  }
  float shadowM[3][4];
  std::memcpy(shadowM, m.mMatrix, sizeof shadowM);
  // The shadow offset is added before the pane and view matrices, so it turns and scales with the
  // pane.
  shadowM[0][3] += 10.0f;
  shadowM[1][3] += 5.0f;
  const auto place = [&](float (*matrix)[4]) {
    if (mPaneMtx != nullptr) multiply(mPaneMtx, matrix, matrix);
    if (mViewMtx != nullptr) multiply(mViewMtx, matrix, matrix);
  };
  place(m.mMatrix);
  if (shadow != nullptr) {
    place(shadowM);
    std::memcpy(shadow, shadowM, sizeof shadowM);
  }
  if (main != nullptr) {
    std::memcpy(main, m.mMatrix, sizeof m.mMatrix);
  } else {
    // With no matrix to fill, the result is loaded straight away for the caller's single draw.
    vesper::vx::load_pos_mtx_imm(m.mMatrix, 0);
  }
  return static_cast<int>(alpha * mAlphaFactor);
}

void TRenderingProcessor::applyTextStyle(Matrix34& matrix, const DrawInfo* info, float tilt, float x, float y,
                                         float z) {
  // b runs from 0 to 1 over the duration, and a duration of 0 means finished. The cosine makes two
  // full swings in that time, and the factors of (1 - b) bring each style to rest at b = 1.
  const float b = info->mDuration > 0.0f ? info->mTime / info->mDuration : 1.0f;
  const float wave = cosByTable(4.0f * kPi * b);
  switch (mTextStyle) {
    case 0: {
      // Starts at a height of 0.2 and a quarter turn; at b = 0.25 the height is 1.6 and the turn
      // has swung the other way.
      const float sy = 1.0f - 0.8f * (1.0f - b) * wave;
      matrix.makeSRT(Vector3f(1.0f, sy, 1.0f), Vector3f(tilt, 0.0f, -kPi / 2 * (1.0f - b) * wave),
                     Vector3f(x, y, z));
      break;
    }
    case 1: {
      // Starts at three times the size; at b = 0.25 it is 1 + 2 * 0.5625 = 2.125.
      const float s = 1.0f + std::fabs(2.0f * wave * (1.0f - b) * (1.0f - b));
      matrix.makeSRT(Vector3f(s, s, s), Vector3f(tilt, 0.0f, 0.0f), Vector3f(x, y, z));
      break;
    }
    case 2: {
      // Starts 60 units above the line; at b = 0.25 the hop is 33.75.
      const float hop = 15.0f * std::fabs(4.0f * wave * (1.0f - b) * (1.0f - b));
      matrix.makeSRT(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(tilt, 0.0f, 0.0f), Vector3f(x, y - hop, z));
      break;
    }
    default: break;  // the matrix stays zero
  }
}

float TRenderingProcessor::drawCharacter(float x, float y, float width, float height, int code, bool flag) {
  float main[3][4], shadow[3][4];
  const int alpha = computeCharacterTransform(x, y, main, shadow);
  // A hidden character still returns its advance, so the characters after it keep their places.
  if (alpha == 0) return measureAdvance(mFont, code, width, true);
  const auto half = static_cast<std::uint8_t>(alpha / 2);
  // The shadow is drawn first, black at half alpha, and the character over it. The glyph is drawn
  // at 0, 0 because the matrix holds its position.
  vesper::vx::load_pos_mtx_imm(shadow, 0);
  mFont->setGradient(VXColor{0, 0, 0, half}, VXColor{0, 0, 0, half});
  mFont->drawGlyph(0.0f, 0.0f, width, height, code, flag);
  vesper::vx::load_pos_mtx_imm(main, 0);
  mTopColour.a = static_cast<std::uint8_t>(alpha);
  mBottomColour.a = static_cast<std::uint8_t>(alpha);
  mFont->setGradient(mTopColour, mBottomColour);
  return mFont->drawGlyph(0.0f, 0.0f, width, height, code, flag);
}

float TRenderingProcessor::drawRubyCharacter(float x, float y, float width, float height, int code, bool flag) {
  QUTFont* font = mRubyFont != nullptr ? mRubyFont : mFont;
  // Null matrices make the call load the position itself; ruby text has no shadow pass.
  const int alpha = computeCharacterTransform(x, y, nullptr, nullptr);
  if (alpha == 0) return measureAdvance(font, code, width, true);
  VXColor c = mRubyColour;
  c.a = static_cast<std::uint8_t>(alpha);
  font->setColor(c);
  vesper::vx::set_tev_color(1, VXColor{static_cast<std::uint8_t>(mTintDark.r / 2),
                                       static_cast<std::uint8_t>(mTintDark.g / 2),
                                       static_cast<std::uint8_t>(mTintDark.b / 2),
                                       static_cast<std::uint8_t>(mTintDark.a / 2)});
  const float advance = font->drawGlyph(0.0f, 0.0f, width, height, code, flag);
  // Put back after the halved tint, so that what is drawn next gets the full one.
  vesper::vx::set_tev_color(1, mTintDark);
  return advance;
}

void TRenderingProcessor::drawIcon(const QUTTexture* texture, float x, float y, float width, float height) {
  float main[3][4], shadow[3][4];
  const int a = computeCharacterTransform(x, y, main, shadow);
  if (a == 0) return;
  VXColor top = mIconTopColour, bottom = mIconBottomColour;
  // Scales the icon's own alpha by the edge fade: 200 with a fade of 102 gives 80, and its shadow
  // gets 40.
  top.a = static_cast<std::uint8_t>(top.a * a / 255);
  bottom.a = static_cast<std::uint8_t>(bottom.a * a / 255);
  setupIconState(texture);
  vesper::vx::load_pos_mtx_imm(shadow, 0);
  drawIconQuad(0.0f, 0.0f, width, height, VXColor{0, 0, 0, static_cast<std::uint8_t>(top.a / 2)},
               VXColor{0, 0, 0, static_cast<std::uint8_t>(bottom.a / 2)});
  vesper::vx::load_pos_mtx_imm(main, 0);
  drawIconQuad(0.0f, 0.0f, width, height, top, bottom);
}

// True while a movie is being skipped or the text is fast-forwarded; the character and wait sounds
// are then left out.
bool TSequenceProcessor::quiet() const {
  return (Game::moviePlayer != nullptr && Game::moviePlayer->isSkipping()) || (mFlags & kFastForward) != 0;
}

namespace {
TSGame::SeMgr* seMgr() {
  T2_ASSERT(kSoundFile, TSGame::SeMgr::sInstance != nullptr);
  return TSGame::SeMgr::sInstance;
}
}  // namespace

void TSequenceProcessor::onFirstCharacter(std::uint32_t) {
  if (quiet()) return;
  if (TSGame::SeMgr* se = seMgr()) se->playMessageSe(kSeFirst, false);
}

void TSequenceProcessor::onNextCharacter(std::uint32_t) {
  if (quiet()) return;
  if (TSGame::SeMgr* se = seMgr()) se->playMessageSe(kSeNext, mTextStyle == 1 || mTextStyle == 2);
}

void TSequenceProcessor::onWaitBegin() {
  if (quiet()) return;
  if (TSGame::SeMgr* se = seMgr()) se->playMessageSe(kSeWait, false);
}

// Doesn't ask quiet, so the skip sound plays in fast-forward too.
void TSequenceProcessor::onSkip() {
  if (TSGame::SeMgr* se = seMgr()) se->stopMessageSe();
  TSSystem::playSystemSe(kSeSkip);
}

bool TControl::onInit() {
  QUTFont* font = Mgr::sInstance != nullptr ? Mgr::sInstance->getFont() : nullptr;
  setFont(font);
  setRubyFont(font);
  return true;
}

void TControl::initDrawInfoPool(int count) {
  if (mRenderer != nullptr) windowRenderer()->initDrawInfoPool(count);
}

bool TControl::update(Controller* pad1, Controller* pad2) {
  setPads(pad1, pad2);
  const bool running = process();
  // Comes after process, so a page turn flagged there is taken up in the same frame.
  turnPage(pad1);
  return running;
}

// Slides the text up by one box height. The first call after kPageTurned sets kStopped and notes
// start and target; later calls move the offset until both flags are cleared.
void TControl::turnPage(Controller* pad1) {
  T2QME::TSequenceProcessor* seq = mSequenceProcessor;
  if (seq == nullptr || mRenderer == nullptr || (seq->mFlags & T2QME::TSequenceProcessor::kPageTurned) == 0) return;
  if ((seq->mFlags & T2QME::TSequenceProcessor::kStopped) == 0) {
    seq->mFlags |= T2QME::TSequenceProcessor::kStopped;
    mTurnStart = mRenderer->mOffsetY;
    mTurnTarget = mTurnStart - mRenderer->mBoxHeight;
    mWord = 0.0f;
    return;
  }
  float weight;
  // Past 0.5 the weight is set to exactly 1, so the offset lands on the target whatever the frame
  // time was.
  if (mWord * 2.0f > 1.0f) {
    seq->mFlags &= ~(T2QME::TSequenceProcessor::kStopped | T2QME::TSequenceProcessor::kPageTurned);
    weight = 1.0f;
  } else {
    // Eases in and out: the weight is 0 at 0, 0.5 at 0.25 and 1 at 0.5. With a box height of 120
    // and a start of 0, the offset at 0.25 is -60.
    weight = (1.0f - cosByTable(2.0f * kPi * mWord)) / 2.0f;
  }
  mRenderer->mOffsetY = mTurnStart + (mTurnTarget - mTurnStart) * weight;
  const bool fast = pad1 != nullptr && (pad1->mButton.mButton & kButtonB) != 0;
  // Button B doubles the speed of the turn.
  mWord += fast ? 2.0f * frameTime() : frameTime();
}

void TControl::drawDefault(Q2DGrafContext* graph) {
  float m[3][4];
  vesper::mtx::trans(m, 50.0f, 232.0f, 0.0f);
  graph->setPort();
  draw(m, graph->getViewMtx());
}

T2QME::TSequenceProcessor* TControl::createSequenceProcessor() {
  T2_ASSERT("include\\T2QME/messageObj", mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) Window::TSequenceProcessor(mReference, this);
}

T2QME::TRenderingProcessor* TControl::createRenderingProcessor() {
  T2_ASSERT("include\\T2QME/messageObj", mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) Window::TRenderingProcessor(mReference);
}

}  // namespace T2QME::Window

namespace T2QME::IllustratedBook {

namespace {
constexpr const char* kFile = "src\\sysVTU\\illustratedBookMessage";
}  // namespace

// Keeps the tilt at the box edges but ignores the record, so the text appears without animation.
void TRenderingProcessor::applyTextStyle(Matrix34& matrix, const Window::DrawInfo*, float tilt, float x, float y,
                                         float z) {
  matrix.makeSRT(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(tilt, 0.0f, 0.0f), Vector3f(x, y, z));
}

void TControl::attachTextBox(Q2DPane* pane) {
  T2_ASSERT(kFile, pane != nullptr && pane->getTypeId() == Q2DTextBox::kTypeId);
  // The type id must match before the static_cast, which does no check of its own.
  if (pane == nullptr || pane->getTypeId() != Q2DTextBox::kTypeId) return;
  mTextBox = static_cast<Q2DTextBox*>(pane);
  if (mRenderer != nullptr) mRenderer->setupFromTextBox(pane);
}

void TControl::draw(const float (*paneMtx)[4], const float (*viewMtx)[4]) {
  if (paneMtx == nullptr) {
    T2_ASSERT(kFile, mTextBox != nullptr);
    if (mTextBox == nullptr) return;
    paneMtx = mTextBox->getGlobalMtx();
  }
  Window::TControl::draw(paneMtx, viewMtx);
}

// Scroll positions run downwards from 0 at the top to mLowest. Without input, the target becomes
// the line boundary chosen during the last movement.
void TControl::scroll(float input) {
  if (mRenderer == nullptr) return;
  const float line = mRenderer->mDefaultLineSpacing;
  if (input == 0.0f) {
    mScroll = mSnap;
    return;
  }
  const auto clamp = [&](float v) { return v < mLowest ? mLowest : (v > 0.0f ? 0.0f : v); };
  mScroll = clamp(mScroll + mScrollSpeed * input * 60.0f * frameTime());
  // The cast drops the fraction towards zero, and moving down adds one line, so the text settles
  // onward in its direction. With a line of 20 and a scroll of -47, moving down snaps to -60 and
  // moving up to -40.
  const int lines = line != 0.0f ? static_cast<int>(mScroll / line) : 0;
  mSnap = clamp(static_cast<float>(lines - (input < 0.0f ? 1 : 0)) * line);
}

// 0 at the top and 1 at the end: -40 of -100 gives 0.4. A mLowest of 0 or more gives 1, which also
// avoids dividing by zero.
float TControl::getScrollRatio() const { return mLowest >= 0.0f ? 1.0f : mScroll / mLowest; }

void TControl::reset() {
  Window::TControl::reset();
  mLowest = 0.0f;
  mScroll = 0.0f;
}

bool TControl::onInit() {
  Window::TControl::onInit();
  initDrawInfoPool(512);
  return true;
}

// Ignores the pads and doesn't call turnPage: this text moves by scroll alone.
bool TControl::update(Controller*, Controller*) {
  const bool running = process();
  if (mRenderer != nullptr) {
    const float line = mRenderer->mDefaultLineSpacing;
    if (line != 0.0f) {
      // The lowest position is a whole number of lines. A box of 100, a line of 20 and mLineIndex
      // 7 give (100 - 160) / 20 = -3 lines, so -60.
      mLowest = static_cast<float>(
                    static_cast<int>((mRenderer->mBoxHeight - (mRenderer->mLineIndex + 1) * line) / line)) *
                line;
    }
    // Closes part of the gap to mScroll each frame, so the text glides after it. The factor 60 *
    // frameTime() is 1 at 60 frames a second and keeps the pace similar at other rates.
    mRenderer->mOffsetY += (mScroll - mRenderer->mOffsetY) * mFollowRate * 60.0f * frameTime();
  }
  return running;
}

T2QME::TSequenceProcessor* TControl::createSequenceProcessor() {
  T2_ASSERT("include\\T2QME/messageObj", mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) TSeqProcNoSeq(mReference, this);
}

T2QME::TRenderingProcessor* TControl::createRenderingProcessor() {
  T2_ASSERT("include\\T2QME/messageObj", mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) IllustratedBook::TRenderingProcessor(mReference);
}

}  // namespace T2QME::IllustratedBook
