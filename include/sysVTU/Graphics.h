// File: sysVTU/Graphics.h
//
// The drawing context handed to every section's draw: a 2D orthographic
// set-up over the frame buffer. Viewports, cameras and the split-screen
// modes live here too once the world draws. Created by each section; game
// thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

class Graphics : public QKRHeapObject {
 public:
  Graphics();
  virtual ~Graphics();

  // An orthographic 2D view over the render mode's frame buffer, depth
  // -1 to 1.
  void initPerspPrintf() {}
  void setOrtho2D();
};
