// File: bos/bosScreenBase.h
//
// The base of the title, file-select, save, option and extras screens: a
// life cycle of four states (closed, opening, open, closing) driven by four
// public calls (open, close, update, draw) that the base turns into a fixed
// sequence of hooks each screen overrides. A manager owns its screens as
// members, gives each its archive once, opens a screen with an open
// argument, updates and draws every screen every frame whatever its state
// and polls `isClosed` to learn that one has finished. Screens never delete
// themselves and never call their manager. Game thread.
#pragma once

#include <cstdint>

class QKRArchive;

namespace bos::Screen {

// Open and close arguments. A screen that needs data takes a derived kind
// built on the caller's stack for the call only; it copies what it needs.
class ArgOpen {
 public:
  virtual ~ArgOpen() = default;
  virtual const char* getName() const { return "ArgOpen"; }
};

class ArgClose {
 public:
  virtual ~ArgClose() = default;
  virtual const char* getName() const { return "ArgClose"; }
};

class TScreenBaseInterface {
 public:
  virtual ~TScreenBaseInterface() = default;
  virtual void setArchive(QKRArchive* archive) = 0;
  virtual bool open(ArgOpen* arg) = 0;
  virtual bool close(ArgClose* arg) = 0;
  virtual void finish() = 0;
  virtual void update() = 0;
  virtual void draw() = 0;
  virtual bool isClosed() = 0;
};

class TScreenBase : public TScreenBaseInterface {
 public:
  enum State : std::int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

  // Keeps the first archive and builds the screen from it; later calls do
  // nothing.
  void setArchive(QKRArchive* archive) override;
  // Only while closed: onOpen, then opening. False (nothing done) otherwise.
  bool open(ArgOpen* arg) override;
  // Only while open: onClose, then closing. False (nothing done) otherwise.
  bool close(ArgClose* arg) override;
  // Closed at once from any state, without a closing animation.
  void finish() override;
  // At most one state change a call.
  void update() override;
  // Nothing while closed.
  void draw() override;
  bool isClosed() override { return mState == kClosed; }

  virtual void onSetArchive(QKRArchive*) {}
  virtual void onOpen(ArgOpen*) {}
  virtual void onClose(ArgClose*) {}
  virtual void onFinish() {}
  // Runs when the screen becomes open; a manager that opens a screen at
  // once runs it right after `open` as well, so it must be safe twice.
  virtual void onOpened() {}
  virtual bool updateOpening() { return true; }
  // True when the screen wants to close itself.
  virtual bool updateOpen() { return true; }
  virtual bool updateClosing() { return true; }
  virtual void onDraw() {}
  virtual const char* getName() { return "NoNameScreen"; }

  bool isOpening() const { return mState == kOpening; }
  bool isOpen() const { return mState == kOpen; }
  bool isClosing() const { return mState == kClosing; }

  QKRArchive* mArchive = nullptr;
  std::int32_t mState = kClosed;
};

// Seconds as whole frames of the system's frame time, truncated.
std::uint32_t secondsToFrames(float seconds);

}  // namespace bos::Screen
