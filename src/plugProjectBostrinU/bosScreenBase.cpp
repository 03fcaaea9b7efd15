// The title screens' base: the four-state life cycle.
#include "bos/bosScreenBase.h"

#include "sysVTU/System.h"

namespace bos::Screen {

// Takes a screen through closed, opening, open and closing, calling a hook on each change and on
// each frame. open() works from closed and close() from open; otherwise they return false and
// change nothing, while finish() forces closed from any state. update() moves on when the current
// state's hook returns true. The archive is set once, and later ones are ignored.
void TScreenBase::setArchive(QKRArchive* archive) {
  if (mArchive != nullptr) return;
  mArchive = archive;
  onSetArchive(archive);
}

bool TScreenBase::open(ArgOpen* arg) {
  if (mState != kClosed) return false;
  onOpen(arg);
  mState = kOpening;
  return true;
}

bool TScreenBase::close(ArgClose* arg) {
  if (mState != kOpen) return false;
  onClose(arg);
  mState = kClosing;
  return true;
}

void TScreenBase::finish() {
  onFinish();
  mState = kClosed;
}

void TScreenBase::update() {
  switch (mState) {
    case kOpening:
      if (updateOpening()) {
        onOpened();
        mState = kOpen;
      }
      break;
    case kOpen:
      if (updateOpen()) close(nullptr);
      break;
    case kClosing:
      if (updateClosing()) finish();
      break;
    default:
      break;
  }
}

void TScreenBase::draw() {
  if (mState != kClosed) onDraw();
}

// Rounds down: one second at 0.03 s a frame gives 33. Zero or negative seconds give 0.
std::uint32_t secondsToFrames(float seconds) {
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const float frames = seconds / frame;
  return frames > 0.0f ? static_cast<std::uint32_t>(frames) : 0u;
}

}  // namespace bos::Screen
