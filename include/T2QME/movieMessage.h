// File: T2QME/movieMessage.h
//
// The cut-scene message window: a window control with two 2D screens, the
// window (text box, arrow and A-button panes) that swings into view along
// an arc of radius 500, and a pod icon that flies in beside it and away
// again, with blinking A-button arrows while the text waits for the
// player. Its own state machine opens the window when a message starts
// (pausing the game), lets the text type, closes the window once the
// message has been read and then tells the cut-scene player. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "T2QME/windowMessage.h"

class Q2DAnmBase;
class QKRArchive;

namespace T2QME::Movie {

// The window pane on its arc: at 270 degrees the rest position, at 90 a
// point 1,000 to the right, between them over the top; a spring follows
// the arc.
class WindowPane : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  enum Mode : std::int32_t { kHidden = 0, kOpening = 1, kOpen = 2, kClosing = 3, kClosed = 4 };

  // The pane's translation becomes the rest position.
  void init() override;
  void update() override;
  void open(float duration);
  void close(float duration);
  // The arc target of angle `degrees`, one spring step, and the pane's
  // translation, rotation and scale from it.
  void place(float degrees);
  // The target of the angle, at once, without the spring.
  void placeAt(float degrees);

  std::int32_t mMode = kHidden;
  float mTime = 0.0f;
  float mDuration = 0.5f;
  float mRestX = 0.0f, mRestY = 0.0f;
  float mAngle = 90.0f;
  float mX = 0.0f, mY = 0.0f;
  float mVelocityX = 0.0f, mVelocityY = 0.0f;
};

// A blinking A-button pane: once a second while shown, fading in or out
// over 0.5 s by its mode.
class AbtnPane : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  enum Mode : std::int32_t { kFadingOut = 0, kFadingIn = 1 };
  void init() override;
  void update() override;

  std::int32_t mMode = kFadingOut;
  float mPhase = 0.0f;
  float mVisibility = 0.0f;
};

class PodIconScreen : public T2DScreen::Mgr_tuning, public QKRHeapObject {
 public:
  enum State : std::int32_t { kIdle = -1, kFlyingIn = 0, kArrived = 1, kFlyingOut = 2, kGone = 3 };
  static constexpr std::uint32_t kFlySe = 16391;

  PodIconScreen();
  void flyIn();
  void flyOut();
  // The three animations step, the pod moves towards its target, the
  // screen follows it; the fly sound repeats while it flies in or waits.
  void update() override;

  std::int32_t mState = kIdle;
  Q2DAnmBase* mAnimations[3] = {};  // texture pattern, transform, colour
  float mFrames[3] = {};
  float mPosition[3] = {};
  float mTarget[3] = {};
  float mHeading[3] = {1.0f, 0.0f, 0.0f};
  bool mShown = false;
};

class MessageWindowScreen : public T2DScreen::Mgr_tuning, public QKRHeapObject {};

class TControl : public Window::TControl {
 public:
  enum State : std::int32_t { kClosed = 0, kOpening = 1, kTyping = 2, kClosing = 3 };
  static constexpr std::uint32_t kTiedToPlayer = 1u << 0;
  static constexpr std::uint32_t kOpenSe = 6255;
  static constexpr std::uint32_t kCloseSe = 6256;
  static constexpr const char* kWindowArchive = "new_screen/cmn/message_window.szs";
  static constexpr const char* kPodArchive = "new_screen/cmn/pod_for_message_window.szs";
  static constexpr const char* kGoldPodArchive = "new_screen/cmn/gold_pod_for_message_window.szs";

  TControl();
  // The two screens and the window's callback nodes go with the control.
  ~TControl() override;
  bool onInit() override;
  void reset() override;
  // Returns the old state.
  std::int32_t setState(std::int32_t state);
  // Whether a message is on screen.
  bool update(Controller* pad1, Controller* pad2) override;
  void drawDefault(Q2DGrafContext* graph) override;

  MessageWindowScreen* mWindowScreen = nullptr;
  PodIconScreen* mPodScreen = nullptr;
  Q2DPane* mTextBox = nullptr;
  WindowPane* mWindowPane = nullptr;
  AbtnPane* mAbtnPanes[2] = {};
  std::uint8_t mShown = 0;
  std::int32_t mState = kClosed;
  std::uint32_t mMovieFlags = kTiedToPlayer;
  std::int32_t mPausedBefore = 0;
};

// The gold pod: bit 0 of the play data's flags (false without play data).
bool usesGoldPod();

}  // namespace T2QME::Movie
