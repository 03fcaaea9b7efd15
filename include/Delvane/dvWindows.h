// File: Delvane/dvWindows.h
//
// The two windows several Delvane screens share: the explanation window
// that slides in from an offset over nine frames and out again, with a
// scale wobble its owner may start, and the yes/no window that confirms
// leaving a screen, always opening on the second answer. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dvUtil.h"
#include "cw/InfoWindows.h"
#include "cw/ScreenAnimators.h"

namespace Delvane {

class TSelectExplanationWindow : public TScreenBase {
 public:
  enum WindowState : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

  TSelectExplanationWindow(QKRArchive* archive, int maxAnims) : TScreenBase(archive, maxAnims) {}

  void open() {
    mSlideStep = 0.12f;
    mWindowState = kOpening;
  }
  void close() {
    mSlideStep = -0.12f;
    mWindowState = kClosing;
  }
  void update() override;
  // Nothing while closed.
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;
  virtual void onOpened() = 0;

  int mWindowState = kClosed;
  float mSlideOffsetX = 0.0f, mSlideOffsetY = 0.0f;
  float mSlideStep = 0.0f;
  float mSlideProgress = 0.0f;
  cw::Screen::ScaleMgr mScaleMgr;
};

// The versus stage select's rule window: slides in from 800 units above.
class TVsSelectExplanationWindow : public TSelectExplanationWindow {
 public:
  using TSelectExplanationWindow::TSelectExplanationWindow;
  void create(const char* fileName, std::uint32_t flags) override;
  void onOpened() override {}
};

// The challenge select's rule window: slides in from 800 units to the
// right.
class TChallengeSelectExplanationWindow : public TSelectExplanationWindow {
 public:
  using TSelectExplanationWindow::TSelectExplanationWindow;
  void create(const char* fileName, std::uint32_t flags) override;
  void onOpened() override {}
};

class TConfirmEndWindow : public cw::newScreen::ObjWorldMapInfoWindow0 {
 public:
  explicit TConfirmEndWindow(const char* name) : ObjWorldMapInfoWindow0(name) {}

  // The second text's message id.
  void setMessage(std::uint64_t id) {
    if (mTexts[1] != nullptr) mTexts[1]->setMessageId(id);
  }

  bool mIsShown = false;
  bool mIsOpen = false;

 protected:
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  void finishFadeIn() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;
  // The first draw after a start draws nothing.
  void onDraw(Graphics& graphics) override;
};

}  // namespace Delvane
