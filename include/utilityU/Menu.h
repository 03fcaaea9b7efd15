// File: utilityU/Menu.h
//
// The small debug list menu the title builds for choosing any section by
// its id: items with key events, moved through with the stick or D-pad
// (repeat 15 frames, then every 3), opened and closed over 1/8 s. It stays
// closed unless a debug build opens it. Owned by the title. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Controller;
class IDelegate;
class QUTFont;

class Menu : public QKRHeapObject {
 public:
  enum State : std::int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr std::uint32_t kDecideButtons = 256;
  static constexpr int kMaxItems = 40;
  static constexpr int kMaxEvents = 4;

  struct KeyEvent {
    std::uint32_t mType = 0;
    std::uint32_t mButtons = 0;
    IDelegate* mDelegate = nullptr;
  };
  struct Item {
    std::int32_t mKind = 1;
    bool mEnabled = true;
    const char* mName = "";
    std::int32_t mId = -1;
    KeyEvent mEvents[kMaxEvents];
    int mEventCount = 0;
  };

  Menu(Controller* controller, QUTFont* font, bool flag);
  virtual ~Menu();

  void addItem(int id, const char* name, IDelegate* delegate, bool enabled);
  void addKeyEvent(std::uint32_t type, std::uint32_t buttons, IDelegate* delegate);
  // One frame; answers the menu active next (this one, or null once it
  // closed).
  Menu* update();
  Item* getCurrentItem() { return mCurrent >= 0 ? &mItems[mCurrent] : nullptr; }

  Controller* mController;
  QUTFont* mFont;
  bool mFlag;
  Item mRoot;
  Item mItems[kMaxItems];
  int mItemCount = 0;
  int mCurrent = -1;
  std::int32_t mState = kClosed;
  float mProgress = 0.0f;
  float mTimer = 0.0f;
  float mX = 260.0f;
  float mY = 0.0f;
  std::uint8_t mBytes[2] = {1, 1};
  std::uint32_t mDecideButtons = kDecideButtons;

 private:
  void move(int step);
  bool fire(Item& item);
};
