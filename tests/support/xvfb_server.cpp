// A private X server for one test, and its screen read back.
#include "support/xvfb_server.h"

#include "support/own_folders.h"

#include <algorithm>
#include <charconv>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Last: Xlib's macros (None, Bool, Status) would break other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Runs an Xvfb process for as long as an XvfbServer object lives, and lets a test read that
// server's screen and fake input on it. The constructor starts the process and reads back its
// display number; the functions that take a display each open a connection of their own for the
// one call. Xlib and XTEST are loaded with dlopen and looked up by name, the X headers giving just
// types, constants and macros. The two pixel counters work on grabs already taken and need no
// server.
extern char** environ;

namespace test_support {

// Spawns the server with one end of a pipe and waits on the other for its display number. Any
// failure here leaves display_ empty, so ok() is false; a server that was spawned but stayed
// silent keeps its pid_, and the destructor still stops it.
XvfbServer::XvfbServer(int width, int height) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                   "-wr", "-noreset", "-nolisten", "tcp"};
  std::vector<char*> argp;
  for (auto& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Both pipe ends close on exec, but the copy made here does not carry that flag, so the server
  // finds it open as descriptor 3, the number given after -displayfd.
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy closed, a server that exits early leaves no write end open: read below returns
  // 0 and the loop ends at once instead of waiting out the timeout.
  close(ready[1]);
  if (spawned != 0) {
    // A failed spawn leaves pid_ unspecified, so it is put back to a value the destructor skips.
    pid_ = -1;
    close(ready[0]);
    return;
  }
  // The server writes its display number once it accepts clients. It must
  // not reset when its last client leaves: a client connecting meanwhile
  // would be turned away.
  std::string number;
  pollfd fd{ready[0], POLLIN, 0};
  // The 20 seconds count anew for each byte. "99\n" gives number "99" and display_ ":99".
  while (poll(&fd, 1, 20000) > 0) {
    char c = 0;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(ready[0]);
  if (!number.empty()) {
    display_ = ":" + number;
    // Should this process be killed, whoever removes its folder stops the
    // server.
    int display = 0;
    std::from_chars(number.data(), number.data() + number.size(), display);
    record_own_server(pid_, display);
  }
}

XvfbServer::~XvfbServer() {
  // kill with -1 would signal every process this user may signal, so a server that never started
  // must stop here.
  if (pid_ <= 0) return;
  // SIGTERM lets the server remove its lock file and socket.
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the process and blocks until it has gone. The record is dropped after that:
  // until waitpid returns the pid still belongs to this server, and later the system may give it
  // to another process.
  waitpid(pid_, &status, 0);
  forget_own_server(pid_);
}

// Copies the root window, with the windows shown on it, into an XImage and unpacks that. The size
// asked for must fit the screen: a larger rectangle is a BadMatch error, and Xlib's default error
// handler ends the process.
std::vector<Rgb> grab_screen(const std::string& display, int width, int height) {
  std::vector<Rgb> pixels;
  // Loaded once and kept: libX11 does not expect to be unloaded.
  static void* const library = dlopen("libX11.so.6", RTLD_NOW);
  if (library == nullptr) return pixels;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(library, "XOpenDisplay"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(library, "XCloseDisplay"));
  auto get_image = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned,
                                                unsigned, unsigned long, int)>(
      dlsym(library, "XGetImage"));
  Display* connection = open != nullptr ? open(display.c_str()) : nullptr;
  if (connection != nullptr && get_image != nullptr && close_display != nullptr) {
    XImage* image = get_image(connection, DefaultRootWindow(connection), 0, 0,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image != nullptr) {
      pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // XGetPixel and XDestroyImage are macros that call through pointers inside the image, so
          // neither needs a dlsym lookup. Red is taken from the top of 24 bits, blue from the
          // bottom: 0xFF8000 gives {255, 128, 0}.
          const unsigned long p = XGetPixel(image, x, y);
          pixels.push_back({static_cast<uint8_t>((p >> 16) & 0xFF),
                            static_cast<uint8_t>((p >> 8) & 0xFF), static_cast<uint8_t>(p & 0xFF)});
        }
      }
      XDestroyImage(image);
    }
  }
  if (connection != nullptr && close_display != nullptr) close_display(connection);
  return pixels;
}

// Finds the keycode, hands over the focus, moves the pointer, then sends press and release. A true
// result means the requests went out, not that the program has already acted on the key.
bool press_key(const std::string& display, unsigned long keysym, int x, int y) {
  static void* const x11 = dlopen("libX11.so.6", RTLD_NOW);
  static void* const xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (x11 == nullptr || xtst == nullptr) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  auto keycode_of = reinterpret_cast<unsigned char (*)(Display*, unsigned long)>(dlsym(x11, "XKeysymToKeycode"));
  auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
  auto motion = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
  auto key = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeKeyEvent"));
  if (open == nullptr || close_display == nullptr || keycode_of == nullptr || sync == nullptr ||
      motion == nullptr || key == nullptr) {
    return false;
  }
  Display* connection = open(display.c_str());
  if (connection == nullptr) return false;
  const unsigned code = keycode_of(connection, keysym);
  // Keycode 0 means no key on the server's keyboard makes this keysym; nothing is sent then.
  bool ok = code != 0;
  // Without a window manager nothing gives the program's window the focus:
  // hand it to the top-most window on the screen.
  auto query_tree = reinterpret_cast<int (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>(
      dlsym(x11, "XQueryTree"));
  auto set_focus = reinterpret_cast<int (*)(Display*, Window, int, unsigned long)>(dlsym(x11, "XSetInputFocus"));
  auto free_data = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
  Window root_return = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (ok && query_tree != nullptr && set_focus != nullptr && free_data != nullptr &&
      query_tree(connection, DefaultRootWindow(connection), &root_return, &parent, &children, &count) != 0) {
    // XQueryTree lists children from bottom to top, so the last one is on top.
    if (count > 0) set_focus(connection, children[count - 1], RevertToParent, CurrentTime);
    if (children != nullptr) free_data(children);
  }
  if (ok) {
    motion(connection, -1, x, y, 0);
    ok = key(connection, code, 1, 0) != 0 && key(connection, code, 0, 0) != 0;
    // XSync sends what is queued and waits until the server has handled it, before the connection
    // closes.
    sync(connection, 0);
  }
  close_display(connection);
  return ok;
}

bool close_window(const std::string& display) {
  static void* const x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (x11 == nullptr) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
  auto intern = reinterpret_cast<Atom (*)(Display*, const char*, int)>(dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<int (*)(Display*, Window, int, long, XEvent*)>(dlsym(x11, "XSendEvent"));
  auto query_tree = reinterpret_cast<int (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>(
      dlsym(x11, "XQueryTree"));
  auto free_data = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
  if (open == nullptr || close_display == nullptr || sync == nullptr || intern == nullptr || send == nullptr ||
      query_tree == nullptr || free_data == nullptr) {
    return false;
  }
  Display* connection = open(display.c_str());
  if (connection == nullptr) return false;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window top = 0;
  if (query_tree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) != 0 && count > 0) {
    top = children[count - 1];
  }
  if (children != nullptr) free_data(children);
  bool ok = top != 0;
  if (ok) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = top;
    event.xclient.message_type = intern(connection, "WM_PROTOCOLS", 0);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(intern(connection, "WM_DELETE_WINDOW", 0));
    event.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window, whatever events it
    // has selected.
    ok = send(connection, top, 0, NoEventMask, &event) != 0;
    sync(connection, 0);
  }
  close_display(connection);
  return ok;
}

// Syncs after the press, each move and the release, so the server gets them one by one. The pauses
// leave the program time to react; a full drag takes at least 100 + 10 x 30 + 100 = 500 ms.
bool drag_pointer(const std::string& display, int x0, int y0, int x1, int y1) {
  static void* const x11 = dlopen("libX11.so.6", RTLD_NOW);
  static void* const xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (x11 == nullptr || xtst == nullptr) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
  auto motion = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
  auto button = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeButtonEvent"));
  if (open == nullptr || close_display == nullptr || sync == nullptr || motion == nullptr || button == nullptr) {
    return false;
  }
  Display* connection = open(display.c_str());
  if (connection == nullptr) return false;
  bool ok = motion(connection, -1, x0, y0, 0) != 0;
  sync(connection, 0);
  usleep(100'000);
  ok = ok && button(connection, 1, 1, 0) != 0;
  sync(connection, 0);
  constexpr int kSteps = 10;
  for (int i = 1; ok && i <= kSteps; ++i) {
    usleep(30'000);
    // Multiplying before dividing makes the path end exactly on its target: from 10 to 45 the
    // steps are 13, 17, 20 and so on up to 45. Dividing first would move 3 a step and stop at 40.
    ok = motion(connection, -1, x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps, 0) != 0;
    sync(connection, 0);
  }
  usleep(100'000);
  // The button call stands before && so that the release is sent even after a failed move; the
  // other way round the button would stay held down on the server.
  ok = button(connection, 1, 0, 0) != 0 && ok;
  sync(connection, 0);
  close_display(connection);
  return ok;
}

bool move_pointer(const std::string& display, int x0, int y0, int x1, int y1) {
  static void* const x11 = dlopen("libX11.so.6", RTLD_NOW);
  static void* const xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (x11 == nullptr || xtst == nullptr) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
  auto motion = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
  if (open == nullptr || close_display == nullptr || sync == nullptr || motion == nullptr) return false;
  Display* connection = open(display.c_str());
  if (connection == nullptr) return false;
  bool ok = motion(connection, -1, x0, y0, 0) != 0;
  sync(connection, 0);
  constexpr int kSteps = 10;
  // Counts from 1 because the pointer is already at the start. Going backwards works too: 50 to 20
  // gives 47, 44 and so on down to 20.
  for (int i = 1; ok && i <= kSteps; ++i) {
    usleep(30'000);
    ok = motion(connection, -1, x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps, 0) != 0;
    sync(connection, 0);
  }
  close_display(connection);
  return ok;
}

size_t changed_pixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  // A result of 0 can mean equal or not comparable. Just the pixel counts are checked: a 2 x 3 and
  // a 3 x 2 grab would be compared index by index.
  if (a.size() != b.size() || a.empty()) return 0;
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] == b[i] ? 0 : 1;
  return changed;
}

size_t drawn_pixels(const std::vector<Rgb>& pixels) {
  return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](const Rgb& p) {
    return !(p == Rgb{255, 255, 255}) && !(p == Rgb{0, 0, 0});
  }));
}

}  // namespace test_support
