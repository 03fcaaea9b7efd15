// A private X server (Xvfb) for one test, with a screen size of the test's
// choosing, and reading its screen back over X11.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

class XvfbServer {
 public:
  // Starts "Xvfb -displayfd ... -screen 0 <width>x<height>x24" with a white
  // root window, so anything a client draws stands out. ok() tells whether
  // it came up.
  XvfbServer(int width, int height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return !display_.empty(); }
  // ":N", the value for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The screen of an X display as RGB pixels, row by row, read through a
// libX11 loaded at run time; empty when the display cannot be reached.
std::vector<Rgb> grab_screen(const std::string& display, int width, int height);
// How many pixels differ between two grabs of one size; 0 when either is
// empty or the sizes differ.
size_t changed_pixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b);
// The pixels that are neither white nor black: what drawn windows show.
size_t drawn_pixels(const std::vector<Rgb>& pixels);

// Presses and releases one key (an X keysym, e.g. 0xff1b for Escape) on an
// X display through the XTEST extension, with the pointer moved to (x, y)
// first so the window under it has the focus; false when libXtst or the
// display cannot be reached.
bool press_key(const std::string& display, unsigned long keysym, int x, int y);

// Asks the top-most window on an X display to close, as a window manager's
// close button does (a WM_DELETE_WINDOW message); false when the display or
// a window cannot be reached.
bool close_window(const std::string& display);

// Presses the left pointer button at (x0, y0), moves the pointer to
// (x1, y1) in small steps and releases it there, through XTEST; false when
// libXtst or the display cannot be reached.
bool drag_pointer(const std::string& display, int x0, int y0, int x1, int y1);

// Moves the pointer, no button held, from (x0, y0) to (x1, y1) in small
// steps through XTEST, as a hand on a mouse does (a jump of one step makes
// a single motion event); false when libXtst or the display cannot be
// reached.
bool move_pointer(const std::string& display, int x0, int y0, int x1, int y1);

}  // namespace test_support
