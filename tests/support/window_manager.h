// The least window manager an X client needs to maximise and to go full
// screen on a private X server: it announces itself on the root window,
// answers frame-extent requests with no frame, and carries out the state
// requests a client sends (maximised and full screen fill the screen, and
// dropping both gives back the size and place the window had before), as
// desktop window managers do. It never reparents or redirects: a client's
// own moves and resizes go straight to the server. Runs on a thread of its
// own with its own connection, until destroyed.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace test_support {

class WindowManager {
 public:
  // Connects to `display` (":N"); ok() tells whether it did. Start it
  // before the client connects: clients look for a window manager once.
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ok() const { return ok_; }
  // The state requests carried out so far.
  int requests() const { return requests_.load(); }

 private:
  void run(void* display);

  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace test_support
