// File: hd/ScreenUtil.h
//
// Pane utilities of the result screens, the ready-go screen and the world
// map: a pane fader that fades a group of panes in and out by a fixed
// alpha step a frame, a colour cycler that interpolates a colour through a
// table of colours, and functions on pane trees (alpha inheritance,
// texture change, animation binding, pane centre, two-digit tags). Both
// callbacks run in the callback pass of the layout they are attached to.
// Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"

class Q2DAnmBase;
class Q2DPane;
class Q2DScreen;

namespace hd::Screen {

class hdUtilFadePane : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  enum FadeState : int { kFadingIn = 0, kShown = 1, kFadingOut = 2, kHidden = 3 };

  struct hdPaneNode : public QKRHeapObject {
    Q2DPane* mPane = nullptr;
    hdPaneNode* mNext = nullptr;
  };

  explicit hdUtilFadePane(std::uint8_t speed);
  ~hdUtilFadePane() override;

  // Appends a pane whose whole tree then inherits alpha; false for null.
  bool addPane(Q2DPane* pane);
  // From fading out or hidden back to fading in; nothing otherwise.
  void fadeIn();
  // From fading in or shown to fading out; nothing otherwise.
  void fadeOut();
  // The alpha set and given to every pane at once.
  void setAlpha(std::uint8_t alpha);
  // One step of the fade; every pane of the list gets the alpha.
  void update() override;
  virtual void onShown() {}
  virtual void onHidden() {}

  int getPaneCount() const;

  hdPaneNode mPanes;  // head; its mNext is the first pane's node
  int mFadeState = kFadingIn;
  std::uint8_t mAlpha = 0;
  std::uint8_t mSpeed = 0;
};

// A fader attached to the screen's pane with the tag, that pane in its
// list; null for a null screen. A missing tag gives a fader outside the
// screen's callback list with no panes (the caller owns it).
hdUtilFadePane* makeFadePane(T2DScreen::Mgr* screen, std::uint64_t tag, std::uint8_t speed);

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class hdUtilColorAnm : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  // Attached to the pane with the tag when a screen is given. The owner
  // fills the colours, the default colour and the enabled flag; at least
  // one colour and frames above 0.
  hdUtilColorAnm(T2DScreen::Mgr* screen, std::uint64_t tag, int colourCount, int frames);
  ~hdUtilColorAnm() override;

  // Enabled: the colour of this frame along the table, then the next
  // frame (back to 0 after `frames`); else the default colour.
  void update() override;
  virtual void applyColour() {}

  Rgba* mColours = nullptr;
  int mColourCount = 0;
  int mFrames = 0;
  int mFrame = 0;
  Rgba mColour;
  Rgba mDefaultColour;
  std::uint8_t mEnabled = 0;
};

// Alpha inheritance on for the pane and all panes below it.
void setInheritAlphaTree(Q2DPane* pane);
// The picture with the tag shows the texture image (first texture).
void setPictureTexture(Q2DScreen* screen, std::uint64_t tag, const void* image);
// The same with the resource of that name.
void setPictureTextureByName(Q2DScreen* screen, std::uint64_t tag, const char* name);
// The animation bound to the pane and every pane below it.
void setAnimationTree(Q2DPane* pane, Q2DAnmBase* animation);
// The mean of the x (y) of the pane's four global corners.
float paneCentreX(const Q2DPane* pane);
float paneCentreY(const Q2DPane* pane);
// A tag ending in "00" with the two digits of n (0 ... 99) put in.
std::uint64_t tagWithNumber(std::uint64_t tag, int n);

}  // namespace hd::Screen
