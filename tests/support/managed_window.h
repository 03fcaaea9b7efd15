// A real window under a window manager, for window tests: a private X
// server with a window manager that DISPLAY names while the test runs, and
// the window's place, size and state as the window layer sees them.
#pragma once

#include <SDL3/SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/window_manager.h"
#include "support/xvfb_server.h"

namespace test_support {

// The server of the given screen size and its window manager, DISPLAY
// naming the server for the object's life (then set back as it was).
// Make it before the window layer connects: SDL looks for a window manager
// once.
class ManagedDisplay {
 public:
  ManagedDisplay(int width, int height) : server_(width, height) {
    if (!server_.ok()) return;
    const char* old = std::getenv("DISPLAY");
    if (old != nullptr) old_display_ = old;
    setenv("DISPLAY", server_.display().c_str(), 1);
    manager_.emplace(server_.display());
  }
  ~ManagedDisplay() {
    manager_.reset();
    if (!server_.ok()) return;
    if (old_display_.has_value()) {
      setenv("DISPLAY", old_display_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  ManagedDisplay(const ManagedDisplay&) = delete;
  ManagedDisplay& operator=(const ManagedDisplay&) = delete;

  bool server_ok() const { return server_.ok(); }
  bool manager_ok() const { return manager_.has_value() && manager_->ok(); }
  // The window manager's state requests carried out so far.
  int requests() const { return manager_.has_value() ? manager_->requests() : 0; }

 private:
  XvfbServer server_;
  std::optional<std::string> old_display_;
  std::optional<WindowManager> manager_;
};

struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximised = false, fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

inline WindowPlacement window_placement(SDL_Window* window) {
  SDL_PumpEvents();
  WindowPlacement p;
  SDL_GetWindowPosition(window, &p.x, &p.y);
  SDL_GetWindowSize(window, &p.width, &p.height);
  const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
  p.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  p.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  return p;
}

// The placement once it has stayed the same for a fifth of a second (five
// seconds at most).
inline WindowPlacement settled_placement(SDL_Window* window) {
  SDL_SyncWindow(window);
  WindowPlacement last = window_placement(window);
  int same = 0;
  for (int i = 0; i < 250 && same < 10; ++i) {
    SDL_Delay(20);
    const WindowPlacement now = window_placement(window);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

}  // namespace test_support
