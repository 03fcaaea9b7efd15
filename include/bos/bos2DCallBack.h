// File: bos/bos2DCallBack.h
//
// Small per-pane objects the title screens animate their layouts with; the
// game's 2D layout updates and draws them with its panes: animation
// players, a layout animator, a moving window cursor, colour and alpha
// blinkers and a scale wobble. A disabled callback is neither updated nor
// drawn. They are value members of their screens. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DAnm.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"

class Q2DAnmBase;
class QKRArchive;

namespace bos {

class E2DCallBack_Base : public T2DScreen::CallBackNode {
 public:
  void update() override {
    if (mEnabled) doUpdate();
  }
  void draw(Graphics& graphics, Q2DGrafContext& graph) override {
    if (mEnabled) doDraw(graphics, graph);
  }
  void init() override { onBind(); }
  virtual void onBind() {}
  virtual void doUpdate() {}
  virtual void doDraw(Graphics&, Q2DGrafContext&) {}

  bool mEnabled = true;
};

// Plays one loaded 2D animation on its pane through a frame control.
class E2DCallBack_AnmBase : public E2DCallBack_Base {
 public:
  // Last frames of 99999 mean the whole animation.
  static constexpr int kWholeLength = 99999;

  // The resource from the archive (missing: "T2Assert"); first, current and
  // loop-start frame `firstFrame`, last the smaller of `lastFrame` and the
  // animation's length.
  void load(const char* name, QKRArchive* archive, int firstFrame, int lastFrame);
  // Mode 0 plays once, 2 loops; rewind goes back to the first frame.
  void play(float rate, int mode, bool rewind);
  // Runs back to the first frame and stops there (mode 3, negative rate);
  // rewind starts from the last frame.
  void playReverse(float rate, bool rewind);
  void stop();
  void rewind();
  void toEnd();
  void randomFrame();
  float getProgress() const;
  bool isFinished() const { return mFinished; }
  void doUpdate() override;

  Q3DFrameCtrl mFrameCtrl;
  Q2DAnmBase* mAnimation = nullptr;
  bool mFinished = false;

 private:
  void bindAndWrite();
};

// Animates the whole layout when bound to a layout root.
class E2DCallBack_CalcAnimation : public E2DCallBack_Base {
 public:
  void doUpdate() override;
};

class E2DCallBack_WindowCursor : public E2DCallBack_Base {
 public:
  struct Box {
    float mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
  };
  // The pane's bounds on the layout: its own box moved by its and every
  // ancestor's translation, known before the layout was first drawn. A
  // null pane gives the empty box.
  static Box boxOf(const Q2DPane* pane);
  // Moves toward the pane's global bounds over the total frames.
  void moveTo(const Box& target);
  void doUpdate() override;

  Box mFromBox;
  Box mToBox;
  std::uint32_t mFramesLeft = 0;
  std::uint32_t mFramesTotal = 0;
  cw::Screen::ScaleMgr mScaleMgr;
  float mScale = 1.0f;
  Q2DPane* mSecondPane = nullptr;
};

// t steps between 0 and 1 and back; shared by the two blinkers.
struct BlinkStep {
  void step();

  float mT = 0.0f;
  float mStep = 0.03333f;
  bool mRising = true;
  bool mHoldAtZero = false;
};

class E2DCallBack_BlinkFontColor : public E2DCallBack_Base {
 public:
  E2DCallBack_BlinkFontColor();
  // Character, gradient, black and white colours blended from A toward B
  // on a text pane; any other pane only steps t.
  void doUpdate() override;

  std::uint32_t mColorsA[4];
  std::uint32_t mColorsB[4];
  BlinkStep mBlink;
};

class E2DCallBack_BlinkAlpha : public E2DCallBack_Base {
 public:
  void doUpdate() override;

  BlinkStep mBlink;
  std::uint8_t mAlphaA = 255;
  std::uint8_t mAlphaB = 0;
};

class E2DCallBack_Purupuru : public E2DCallBack_Base {
 public:
  void doUpdate() override;

  cw::Screen::ScaleMgr mScaleMgr;
  float mScale = 1.0f;
};

// Every pane of the tree without its transform animation.
void clearAnimationTree(Q2DPane* pane);

}  // namespace bos
