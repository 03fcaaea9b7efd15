// File: Caption/captionMgr.h
//
// Movie captions: the caption list read from a movie's caption file (a
// count, then per caption the message id text and its start and end
// frames), followed frame by frame as the movie plays; each caption that
// becomes current is handed to one of three caption controls, so up to
// three are on screen at once (a new one while older ones fade out). The
// movie object owns the manager. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Graphics;
class Stream;

namespace T2QME::Caption {
class TControl;
}

namespace Caption {

struct Node : public CNode, public QKRHeapObject {
  Node();
  ~Node() override;
  // The id text (at most seven characters), the start and the end frame
  // (kept as unsigned 16-bit values).
  void read(Stream& stream);

  std::int32_t mStart = 0;
  std::int32_t mEnd = 1;
  char mText[8] = "----_--";
};

struct Mgr : public CNode, public QKRHeapObject {
  static constexpr int kControlCount = 3;

  // Creates and initialises the three controls on the current heap.
  Mgr();
  ~Mgr() override;

  // The count (negative stops with "T2Assert"), then the captions appended
  // in order.
  void read(Stream& stream);
  // The same into any list; the captions are made on the current heap.
  static void readList(Stream& stream, CNode& list);
  // Unlinks the captions (they die with their heap) and this manager from
  // its parent, forgets the current caption and resets the controls.
  void reset();
  // Frame f of the movie (nothing for f < 0): finds the current caption,
  // hands a new one to a free control (all three busy stops with
  // "T2Assert") and moves the three controls to the frame.
  void update(std::int32_t frame);
  // The orthographic graph made current; with a current caption the three
  // controls draw in the perspective graph.
  void draw(Graphics& graphics);

  Node* mCurrent = nullptr;
  T2QME::Caption::TControl* mControls[kControlCount] = {};
};

}  // namespace Caption
