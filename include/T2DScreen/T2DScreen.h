// File: T2DScreen/T2DScreen.h
//
// The game's 2D layout: a kit layout screen that also carries callback
// nodes, small objects bound to one pane each (blinking, fading, scrolling,
// counters) that are updated and drawn with the layout. The tuning variant
// draws the whole layout slightly shrunk about the screen centre and shifts
// it for wide screens. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DScreen.h"
#include "sysCommonU/CNode.h"

class Graphics;
class Q2DGrafContext;

namespace T2DScreen {

class Node : public CNode {
 public:
  Node() : CNode("T2DScreen::Node") {}
  virtual void update() {}
  virtual void draw(Graphics&, Q2DGrafContext&) {}
  virtual void init() {}
};

class CallBackNode : public CNode {
 public:
  CallBackNode() : CNode("CallBackNode") {}
  virtual void update() {}
  virtual void draw(Graphics&, Q2DGrafContext&) {}
  virtual void init() {}

  Q2DPane* mPane = nullptr;
};

class Mgr : public Q2DScreen {
 public:
  // Binds the node to the pane with that tag, initialises it and appends
  // it; null (nothing added) when no pane carries the tag.
  Q2DPane* addCallBack(std::uint64_t tag, CallBackNode* node);
  void addCallBackPane(Q2DPane* pane, CallBackNode* node);
  // Updates every callback node in list order.
  void update() override;
  // The layout at (0, 0), then every callback node.
  virtual void draw(Graphics& graphics, Q2DGrafContext& graph);

  Node mNodes;
};

class Mgr_tuning : public Mgr {
 public:
  // -1 left, 1 right, 2 right with the anchored drawing, 0 none.
  void setAnchorMode(int mode) { mAnchorMode = mode; }
  // Shrinks about the screen centre and shifts by the anchor, then draws.
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  float mTuneScaleX = 0.95f;
  float mTuneScaleY = 0.95f;
  float mTuneOffsetX = -15.2f;
  float mTuneOffsetY = -15.2f;
  int mAnchorMode = 0;
};

}  // namespace T2DScreen
