// File: cw/Lib2D.h
//
// The 2D helper singleton of the HUD screens: it owns the one message
// renderer that message panes draw their text with, bound to the message
// manager's reference and font. Made once, before any message pane is
// built, by the sections that show message panes and by the game 2D
// manager; it goes with the heap it was made on. Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "T2QME/messageRendering.h"

namespace cw {

class Lib2D : public QKRDisposer {
 public:
  struct RendererHolder {
    explicit RendererHolder(const QMessage::TReference* reference) : mRenderer(reference) {}
    T2QME::TRenderingProcessor mRenderer;
  };

  // Makes the singleton on the current heap when there is none.
  static void create();
  ~Lib2D() override;

  RendererHolder* getRendererHolder() { return &mHolder; }

  static Lib2D* sInstance;

 private:
  Lib2D();
  RendererHolder mHolder;
};

}  // namespace cw
