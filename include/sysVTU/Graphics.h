// File: sysVTU/Graphics.h
//
// The drawing context handed to every draw: the two kit 2D graphs
// (orthographic over the frame buffer with depth -1024 to 1024, and
// perspective with a field of view of 30, near 10 and far 10,000), the
// viewports the screen is divided into (one, or two in split screen) with
// the current one, the drawing-mode labels reported to the port, and the
// primitive helpers of the debug displays (lines, spheres, cones, axes,
// depth clearing, text at 3D positions). Created by each section; System
// keeps the current one.
// Game thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/Viewport.h"

class QUTFont;

class Graphics : public QKRHeapObject {
 public:
  static constexpr int kMaxLabels = 32;
  static constexpr float kClearDepth = -0.999f;

  // Registers the label callback with the port.
  Graphics();
  virtual ~Graphics();

  // An orthographic 2D view over the render mode's frame buffer, depth
  // -1 to 1 (the system screens).
  void initPerspPrintf() {}
  void setOrtho2D();

  // Viewports: a fresh array of n (count 0); adding past the capacity is
  // ignored. The array and the viewports are the caller's.
  void allocViewports(int n);
  void addViewport(Viewport* viewport);
  Viewport* getViewport(int index);
  int countVisibleViewports();
  // Each visible viewport in order becomes current and is handed to the
  // callback.
  template <typename Callback>
  void forEachVisibleViewport(Callback&& callback) {
    for (int i = 0; i < mViewportCount; ++i) {
      Viewport* viewport = mViewports[i];
      if (viewport == nullptr || !viewport->isVisible()) continue;
      mCurrentViewport = viewport;
      callback(viewport);
    }
  }
  // Frees the viewport array and forgets the viewports (called while the
  // heap that holds them still stands).
  void clearViewports();

  // Reports the label's index to the port; a name already known keeps its
  // index, and names past the 32nd are ignored (-1).
  int setLabel(const char* name);
  // The label of an index (the port's callback), remembered as current.
  static const char* getLabel(int index);

  // Primitive drawing: the graphics layer reset to plain coloured lines
  // with depth test, the matrix (when given) as position matrix 0.
  void initPrimDraw(const Matrix34* matrix);
  void setPrimColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void drawLine(const Vector3f& a, const Vector3f& b);
  void drawSphere(const Vector3f& centre, float radius);
  void drawSphereWith(float radius, const Matrix34& matrix);
  void drawCone(const Vector3f& apex, const Vector3f& target, float angleDegrees, int sides);
  void drawAxis(float length, const Matrix34* matrix);
  // Depth only over the rectangle: kClearDepth, or the given depth.
  void clearDepth(const Rectf& rect);
  void fillDepth(const Rectf& rect, float depth);
  void initTexDraw();
  // Textured quads over a flat port: one stage modulating the channel
  // colour (the register material colour, no lighting) with texture 0,
  // positions of three floats, texture coordinates of two bytes with four
  // fraction bits, no depth, alpha blending.
  void setupTexturedPrimDraw();

  // Debug text at 3D positions seen through a viewport's camera:
  // beginTextIn3D sets up flat drawing over the viewport in screen units
  // and takes System's ROM font; each printIn3D then prints its text
  // centred on the projected point, with the top of the text there. A
  // point behind the camera, a viewport without a camera or no font
  // prints nothing.
  void beginTextIn3D(Viewport* viewport);
  void printIn3D(const Vector3f& position, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  // Where a position lands inside the text viewport (x right, y down from
  // its top-left corner); false behind the camera or without one.
  bool projectIn3D(const Vector3f& position, float* x, float* y) const;

  struct Color {
    std::uint8_t r, g, b, a;
  };
  Color mPrimColor{255, 255, 255, 255};
  Matrix34 mPrimMatrix;
  Q2DOrthoGraph mOrthoGraph;
  Q2DPerspGraph mPerspGraph;
  Viewport* mCurrentViewport = nullptr;
  int mViewportCapacity = 0;
  int mViewportCount = 0;
  Viewport** mViewports = nullptr;
  const char* mLabels[kMaxLabels] = {};
  std::uint16_t mLabelCount = 0;
  // The viewport and font of the 3D debug text.
  Viewport* mTextViewport = nullptr;
  QUTFont* mTextFont = nullptr;

  // The context whose labels the port's callback answers, and the label
  // it answered last.
  static Graphics* sLabelOwner;
  static const char* sCurrentLabel;

 private:
  void resetPrimState();
  void drawCircleLines(const Vector3f& centre, const Vector3f& u, const Vector3f& v, float radius,
                       const Matrix34* matrix);
};
