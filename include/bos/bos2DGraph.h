// File: bos/bos2DGraph.h
//
// Pane-tree helpers of the title screens (finding panes that must exist,
// alpha inheritance and visibility of a whole tree, message callbacks on
// every text pane with a message, pane centres, colour blends), the
// directional cursor counter every menu turns held directions into index
// steps with, and the box and circle tests of the title scene. Game thread.
#pragma once

#include <cstdint>

class Controller;
class QKRArchive;
class Q2DPane;

namespace T2DScreen {
class Mgr;
}

namespace bos {

// The pane with the tag below `screen`; a missing one stops the game
// ("T2Assert"; null after a hooked stop).
Q2DPane* findPane(Q2DPane* screen, std::uint64_t tag);
void setInheritAlphaTree(Q2DPane* pane, bool on);
void showTree(Q2DPane* pane);
void hideTree(Q2DPane* pane);
// A message callback on every text pane of the tree whose message id is
// neither 0 nor "00000000", attached to the screen by the pane's tag.
// Returns how many were attached.
int attachMessageCallbacks(T2DScreen::Mgr* screen, Q2DPane* pane);
// The mean of the pane's global corners 0 and 3; a null pane stops the
// game ("T2Assert").
void getPaneCentre(const Q2DPane* pane, float* x, float* y);
// A text pane's character, gradient, black and white colours; any other
// pane reads and writes nothing.
void getTextColors(const Q2DPane* pane, std::uint32_t* colors);
void setTextColors(Q2DPane* pane, const std::uint32_t* colors);
// Each byte of `out`: a · wa + b · wb, truncated. Colours are 0xRRGGBBAA.
void blendColor(std::uint32_t a, std::uint32_t b, float wa, float wb, std::uint32_t* out);

// Turns a held direction into index steps: one at once, another after the
// first delay, then one every repeat delay while held. Axis 0: left +1,
// 1: right +1, 2: up +1, 3: down +1 (the opposite direction −1; +1 wins
// when both are held). Delays become whole frames of the system's frame
// time, divided in single precision and truncated (1.0 s at 1/60 s is 59
// frames).
struct TPadCursor {
  void init(Controller* pad, std::int32_t minIndex, std::int32_t maxIndex, std::int32_t* index, int axis,
            float firstDelay, float repeatDelay);
  void update();
  bool isMoved() const { return mMoved; }

  Controller* mPad = nullptr;
  std::int32_t mFramesLeft = 0;
  std::int32_t mFramesSet = 0;
  bool mRepeating = false;
  bool mMoved = false;
  std::int32_t mMinIndex = 0;
  std::int32_t mMaxIndex = 0;
  std::int32_t* mIndex = nullptr;
  std::int32_t mPreviousIndex = 0;
  float mFirstDelay = 0.66f;
  float mRepeatDelay = 0.15f;
  int mAxis = 0;
};

// A box is left, top, right, bottom.
struct TBox {
  bool isOutside(float x, float y) const;
  // The circle of radius r around the point lies wholly inside.
  bool containsCircle(float x, float y, float r) const;
  // The circle lies wholly outside on some side.
  bool missesCircle(float x, float y, float r) const;
  // Each coordinate into [edge + margin, opposite edge − margin], x first.
  void clampInside(float* x, float* y, float margin) const;

  float mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
};

struct TCircle {
  bool isOutside(float x, float y) const;
  // Onto the circle toward the centre when farther than the radius.
  bool clampInside(float* x, float* y) const;
  // Onto the circle away from the centre when nearer than the radius.
  bool pushOutside(float* x, float* y) const;

  float mX = 0, mY = 0, mRadius = 0;
};

}  // namespace bos

namespace T2DScreen {
class Mgr_tuning;
}

namespace bos {

// A layout of the archive on the current heap; a missing or unreadable
// layout stops the game ("T2Assert" with the caller's file and line).
T2DScreen::Mgr_tuning* loadLayout(const char* name, QKRArchive* archive, const char* file, int line);
// The layout through the current graphics' orthographic graph.
void drawLayout(T2DScreen::Mgr* layout);
// The full-frame fade quad of a screen in `color` (r, g, b): mode 1 fades
// in (alpha max x left / total), mode 2 out (max x (1 - left / total)),
// 0 draws nothing.
void drawScreenFade(int mode, std::uint32_t framesLeft, std::uint32_t framesTotal, const std::uint8_t* color,
                    std::uint8_t maxAlpha);

}  // namespace bos
