// The debug list menu.
#include "utilityU/Menu.h"

#include "TSSystem/SysIF.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/System.h"

namespace {

// Runs a list menu through opening, open and closing states. Items are added first, and key events
// attach to the newest item, or to a root item while the list is empty. Each update() in the open
// state moves the selection, then offers the buttons to the current item and, unless that item
// consumed a press, to the root.
constexpr const char* kFile = "src\\utilityU\\menu";
constexpr std::uint32_t kDown = 0x04000004;
constexpr std::uint32_t kUp = 0x08000008;
constexpr std::uint32_t kStickUpDown = 0x0C000000;
constexpr std::uint32_t kSoundMove = 0x1802;

}  // namespace

Menu::Menu(Controller* controller, QUTFont* font, bool flag) : mController(controller), mFont(font), mFlag(flag) {
  mRoot.mName = "root";
  if (mController != nullptr) mController->mButton.setRepeat(kStickUpDown, 15, 3);
}

Menu::~Menu() = default;

void Menu::addItem(int id, const char* name, IDelegate* delegate, bool enabled) {
  // Items past the limit are dropped silently, so a later addKeyEvent lands on the last item that
  // fitted.
  if (mItemCount >= kMaxItems) return;
  Item& item = mItems[mItemCount++];
  item.mId = id;
  item.mName = name;
  item.mEnabled = enabled;
  // The count has already grown, so the event goes to this new item and not the one before it.
  if (delegate != nullptr) addKeyEvent(16, mDecideButtons, delegate);
  if (mCurrent < 0 && enabled) mCurrent = mItemCount - 1;
}

void Menu::addKeyEvent(std::uint32_t type, std::uint32_t buttons, IDelegate* delegate) {
  Item& item = mItemCount > 0 ? mItems[mItemCount - 1] : mRoot;
  if (item.mEventCount >= kMaxEvents) return;
  item.mEvents[item.mEventCount++] = KeyEvent{type, buttons, delegate};
}

void Menu::move(int step) {
  if (mItemCount == 0) return;
  int index = mCurrent;
  for (int tries = 0; tries < mItemCount; ++tries) {
    // Adding the count keeps the dividend from going negative when stepping up: from 0 of 3 items,
    // (0 - 1 + 3) % 3 gives 2.
    index = (index + step + mItemCount) % mItemCount;
    if (mItems[index].mEnabled) break;
  }
  mCurrent = index;
  TSSystem::playSystemSe(kSoundMove);
}

// Returns true once a newly pressed button matches a type 8, 16 or 32 event, which skips the
// item's remaining events. Types 1, 2 and 4 never consume input, so several can run in one call.
bool Menu::fire(Item& item) {
  const std::uint32_t held = mController != nullptr ? mController->mButton.mButton : 0;
  const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
  for (int i = 0; i < item.mEventCount; ++i) {
    const KeyEvent& e = item.mEvents[i];
    const bool newly = (pressed & e.mButtons) != 0;
    switch (e.mType) {
      case 1:
      case 2:
        if (e.mDelegate != nullptr) e.mDelegate->invoke();
        break;
      case 4:
        if ((held & e.mButtons) != 0 && e.mDelegate != nullptr) e.mDelegate->invoke();
        break;
      case 8:
      case 32:
        if (newly) {
          if (e.mDelegate != nullptr) e.mDelegate->invoke();
          return true;
        }
        break;
      case 16:
        if (newly) {
          // An item of kind 2 starts closing the menu and its delegate is not invoked.
          if (item.mKind == 2) {
            mState = kClosing;
          } else if (e.mDelegate != nullptr) {
            e.mDelegate->invoke();
          }
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

Menu* Menu::update() {
  const float dt = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  mTimer += 7.0f * dt;
  switch (mState) {
    case kOpening:
      // With the 1/60 fallback step this adds about 0.133 per call, so opening takes 8 calls.
      mProgress += 8.0f * dt;
      if (mProgress >= 1.0f) {
        mProgress = 1.0f;
        mState = kOpen;
      }
      return this;
    case kClosing:
      mProgress -= 8.0f * dt;
      if (mProgress < 0.0f) {
        mProgress = 0.0f;
        mState = kClosed;
        // Null tells the caller that the closing run has finished.
        return nullptr;
      }
      return this;
    case kOpen: {
      if (mItemCount == 0) {
        Sys::panic(kFile, __LINE__, "MenuList is wrong.\n");
        return this;
      }
      const std::uint32_t repeat = mController != nullptr ? mController->mButton.mRepeat : 0;
      if ((repeat & kDown) != 0) {
        move(1);
      } else if ((repeat & kUp) != 0) {
        move(-1);
      }
      // Fetched after the move, so a press in the same call acts on the newly selected item.
      Item* item = getCurrentItem();
      if (item == nullptr || !fire(*item)) fire(mRoot);
      return this;
    }
    default:
      return this;
  }
}
