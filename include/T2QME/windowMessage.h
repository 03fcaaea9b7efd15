// File: T2QME/windowMessage.h
//
// The window message style of dialogue windows: every character appears
// with a short animation of its own and a drop shadow, typing and page
// waits make sounds, a page break scrolls the text up one box height with
// an eased motion, and text near the box's top or bottom edge rolls over a
// curved edge and fades. Window styles other than 0, 1 and 2 leave the
// character matrix zero: such text is invisible. Game thread only.
#pragma once

#include <cstdint>

#include "T2QME/messageObj.h"
#include "T2QME/messageRendering.h"
#include "T2QME/messageSequence.h"
#include "sysCommonU/CNode.h"
#include "vesper/input/pad_types.h"

struct Matrix34;

namespace T2QME::Window {

// The appear state of one drawn character.
class DrawInfo : public CNode {
 public:
  DrawInfo() : CNode("DrawInfo") {}
  int mIndex = -1;
  float mTime = 0.0f;
  float mDuration = 0.5f;
};

class TRenderingProcessor : public T2QME::TRenderingProcessor {
 public:
  explicit TRenderingProcessor(const QMessage::TReference* reference);
  ~TRenderingProcessor() override;

  // Both lists must be empty; `count` draw infos go on the free list.
  void initDrawInfoPool(int count);
  // The first free draw info for the index, or null when none is free.
  DrawInfo* takeDrawInfo(int index);
  // The active draw info of the index, or null (constant time).
  DrawInfo* findDrawInfo(int index) const;

  void tick() override;
  void resetOffsets() override;
  void drawIcon(const QUTTexture* texture, float x, float y, float width, float height) override;
  float drawRubyCharacter(float x, float y, float width, float height, int code, bool flag) override;
  float drawCharacter(float x, float y, float width, float height, int code, bool flag) override;

  // The character's alpha (0 to 255) at (x, y) of the box, with its main
  // and shadow matrices (pane and view applied); a null main matrix is
  // loaded as position matrix 0 instead.
  virtual int computeCharacterTransform(float x, float y, float (*main)[4], float (*shadow)[4]);
  virtual void applyTextStyle(Matrix34& matrix, const DrawInfo* info, float tilt, float x, float y, float z);
  virtual void initDrawInfo(DrawInfo*) {}

  CNode mActive;
  CNode mFree;
  float mEdgeRadius = 30.0f;

 private:
  void forget(int index);
  void remember(DrawInfo* info);

  DrawInfo* mPool = nullptr;
  int mPoolCount = 0;
  // Open addressing by character index over the active draw infos.
  DrawInfo** mSlots = nullptr;
  std::uint32_t mSlotMask = 0;
};

class TSequenceProcessor : public T2QME::TSequenceProcessor {
 public:
  static constexpr std::uint32_t kSeFirst = 6214;
  static constexpr std::uint32_t kSeNext = 6224;
  static constexpr std::uint32_t kSeWait = 6239;
  static constexpr std::uint32_t kSeSkip = 6254;

  using T2QME::TSequenceProcessor::TSequenceProcessor;
  void onFirstCharacter(std::uint32_t code) override;
  void onNextCharacter(std::uint32_t code) override;
  void onWaitBegin() override;
  void onSkip() override;

 private:
  bool quiet() const;
};

class TControl : public T2QME::TControl {
 public:
  static constexpr std::uint32_t kButtonB = vesper::input::kButtonB;

  bool onInit() override;
  void initDrawInfoPool(int count);
  bool update(Controller* pad1, Controller* pad2) override;
  void drawDefault(Q2DGrafContext* graph) override;
  T2QME::TSequenceProcessor* createSequenceProcessor() override;
  T2QME::TRenderingProcessor* createRenderingProcessor() override;

  Window::TRenderingProcessor* windowRenderer() const {
    return static_cast<Window::TRenderingProcessor*>(mRenderer);
  }

  float mTurnStart = 0.0f;
  float mTurnTarget = 0.0f;

 protected:
  void turnPage(Controller* pad1);
  Controller* mTurnPad = nullptr;
};

}  // namespace T2QME::Window

class Q2DTextBox;
class Q2DPane;

namespace T2QME::IllustratedBook {

// The window renderer for the picture book: one long page, no appear
// animation.
class TRenderingProcessor : public Window::TRenderingProcessor {
 public:
  using Window::TRenderingProcessor::TRenderingProcessor;
  bool markPageEnd() override { return true; }
  void applyTextStyle(Matrix34& matrix, const Window::DrawInfo* info, float tilt, float x, float y,
                      float z) override;
};

class TControl : public Window::TControl {
 public:
  // The pane must be a text box.
  void attachTextBox(Q2DPane* pane);
  // A null pane matrix draws with the attached text box's.
  void draw(const float (*paneMtx)[4], const float (*viewMtx)[4]) override;
  // 0 settles on the snap line; otherwise scrolls by speed x input.
  void scroll(float input);
  float getScrollRatio() const;
  void reset() override;
  bool onInit() override;
  bool update(Controller* pad1, Controller* pad2) override;
  T2QME::TSequenceProcessor* createSequenceProcessor() override;
  T2QME::TRenderingProcessor* createRenderingProcessor() override;

  Q2DTextBox* mTextBox = nullptr;
  float mScroll = 0.0f;
  float mSnap = 0.0f;
  float mLowest = 0.0f;
  float mScrollSpeed = 3.5f;
  float mFollowRate = 0.08f;
};

}  // namespace T2QME::IllustratedBook
