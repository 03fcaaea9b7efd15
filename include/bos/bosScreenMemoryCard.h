// File: bos/bosScreenMemoryCard.h
//
// The dialog window of the card-error flow: one of a fixed table of 44
// memory-card messages, shown either as a plain message the player
// dismisses with a button or as a yes/no question with two animated
// cursors, and the answer. It is no title screen (no base class, no
// virtual operations): its owner holds it by value and drives it frame by
// frame. `TResourceObserver` lives on the heap of the loaded layout and
// detaches the screen from it when that heap is destroyed, so update and
// draw stay safe afterwards. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "bos/bos2DCallBack.h"
#include "efx2d/T2DEffects.h"

class Controller;
class QKRArchive;
class Q2DPane;

namespace T2DScreen {
class Mgr_tuning;
}

namespace bos::Screen {

class TScreenMemoryCard;

class TResourceObserver : public QKRDisposer {
 public:
  explicit TResourceObserver(TScreenMemoryCard* screen) : mScreen(screen) {}
  ~TResourceObserver() override;
  TScreenMemoryCard* mScreen;
};

class TScreenMemoryCard {
 public:
  enum State : std::int32_t { kHidden = 0, kQuestion = 1, kMessage = 2, kClosing = 3 };
  static constexpr int kLastMessage = 43;

  // One of the two cursors: a particle effect following a position that
  // blends between the yes and the no anchor.
  struct Cursor {
    void place();
    void step();

    efx2d::T2DCursor mEffect;
    Q2DPane* mYesAnchor = nullptr;
    Q2DPane* mNoAnchor = nullptr;
    float mT = 0.0f;
    std::uint8_t mTowardYes = 0;
    float mSpeed = 0.0f;
  };

  TScreenMemoryCard() = default;
  ~TScreenMemoryCard();
  TScreenMemoryCard(const TScreenMemoryCard&) = delete;
  TScreenMemoryCard& operator=(const TScreenMemoryCard&) = delete;

  // Mounts "memory_card.szs" of the language folder on the heap and builds
  // the screen there; the screen lets go of it when the heap dies. A
  // missing archive stops the game ("T2Assert").
  void loadResource(QKRHeap* heap);
  void setArchive(QKRArchive* archive);
  // Shows message 1-43 (above 43 stops the game).
  void open(int messageIndex);
  // Starts closing unless it already is.
  void close();
  void hide();
  bool isFinished() const { return mState == kClosing && mCloseTimer == 0; }
  void update();
  void draw();
  // Detaches from the layout (its heap is going away).
  void forgetLayout();

  std::int32_t mState = kHidden;
  Controller* mController = nullptr;
  std::uint32_t mInputWaitTimer = 0;
  std::uint32_t mInputWaitTime = 0;
  std::uint32_t mCloseTimer = 0;
  std::uint32_t mCloseTime = 0;
  std::uint8_t mAnswer = 0;
  std::uint8_t mInputEnabled = 1;
  T2DScreen::Mgr_tuning* mLayout = nullptr;
  Q2DPane* mPaneYes = nullptr;
  Q2DPane* mPaneNo = nullptr;
  Q2DPane* mPanePattern1 = nullptr;
  Q2DPane* mPanePattern2 = nullptr;
  Q2DPane* mAnchors[4] = {};  // "il_00", "il_01", "ir_00", "ir_01"
  E2DCallBack_BlinkFontColor mBlinkYes;
  E2DCallBack_BlinkFontColor mBlinkNo;
  E2DCallBack_AnmBase mAnmLayout;
  E2DCallBack_AnmBase mAnmPattern1;
  E2DCallBack_AnmBase mAnmPattern2;
  E2DCallBack_AnmBase mAnmYes;
  E2DCallBack_AnmBase mAnmNo;
  E2DCallBack_CalcAnimation mCalc;
  Cursor mCursorLeft;
  Cursor mCursorRight;
  std::uint8_t mBusySound = 0;
  TResourceObserver* mObserver = nullptr;

 private:
  void setState(int state);
  void setCursor(std::uint8_t answer);
  void commonOpen();
  void enableBlink(E2DCallBack_BlinkFontColor& blink);
  void moveCursorsTo(std::uint8_t answer);
  void setTextAlpha(std::uint8_t alpha);
  void updateQuestion();
};

}  // namespace bos::Screen
