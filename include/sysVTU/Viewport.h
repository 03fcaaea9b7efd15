// File: sysVTU/Viewport.h
//
// A screen rectangle with an optional camera. The actual rectangle is the
// base rectangle moved by the offset and sized by the scale; an attached
// camera gets its aspects from it (the culling aspect widened by the
// port's widescreen scale, the projection aspect by the port's projection
// factor and split-view adjustment). `HorizonalSplitter` divides the screen
// into an upper and a lower viewport and moves the line between them.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"

class Camera;
class Graphics;

struct Rectf {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float getWidth() const { return x1 - x0; }
  float getHeight() const { return y1 - y0; }
};

class Viewport : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kDisabled = 1;

  // Over the render mode's frame buffer, no camera.
  Viewport();
  ~Viewport() override;

  void setBounds(float x0, float y0, float x1, float y1);
  // The actual rectangle, then the camera's aspects.
  void update();
  void updateCameraAspect();
  // The aspects and the camera's projection.
  void updateCamera();
  void setCamera(Camera* camera) { mCamera = camera; }
  // The camera's view matrix (variant 1: the copy saved at its update), or
  // the own matrix without a camera; the copy also goes to the kit's
  // current view matrix.
  Matrix34* getMatrix(bool variant);
  Matrix34* getMatrixCopy(bool variant);
  // Enabled, and at least one pixel each way.
  bool isVisible() const;
  // The graphics layer's viewport (depth 0 to 1) and scissor on the
  // actual rectangle.
  void setViewport();

  float getWidth() const { return mActual.getWidth(); }
  float getHeight() const { return mActual.getHeight(); }

  int mIndex = 0;
  Rectf mBase;
  Rectf mActual;
  std::uint32_t mFlags = 0;
  Matrix34* mOwnMatrix = nullptr;
  Camera* mCamera = nullptr;
  float mOffsetX = 0.0f;
  float mOffsetY = 0.0f;
  float mScaleX = 1.0f;
  float mScaleY = 1.0f;
};

class Splitter {
 public:
  explicit Splitter(Graphics* graphics) : mGraphics(graphics) {}
  virtual ~Splitter() = default;
  virtual void split(float ratio) {}
  virtual void resetSplit() {}

  Graphics* mGraphics;
  Rectf mFull;
};

// Two viewports, upper (0) and lower (1), made and added to the context.
class HorizonalSplitter : public Splitter {
 public:
  explicit HorizonalSplitter(Graphics* graphics);
  // Viewport 0 takes 2r of the height, viewport 1 the rest below it.
  void split(float ratio) override;
};
