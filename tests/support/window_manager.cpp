// The least window manager for state requests, over a libX11 loaded at run
// time.
#include "support/window_manager.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace test_support {
namespace {

// Table of the Xlib functions used here, found by name at run time so that the program needs no
// link to libX11. Members are initialised in order of declaration, so library must stay first:
// each get() call reads it.
struct Xlib {
  void* library = dlopen("libX11.so.6", RTLD_NOW);
  template <typename F>
  F get(const char* name) const {
    // A library that did not load gives a null pointer here, as does a name dlsym cannot find, so
    // one check of the pointers covers both.
    return library == nullptr ? nullptr : reinterpret_cast<F>(dlsym(library, name));
  }
  Display* (*open)(const char*) = get<Display* (*)(const char*)>("XOpenDisplay");
  int (*close)(Display*) = get<int (*)(Display*)>("XCloseDisplay");
  Atom (*atom)(Display*, const char*, int) = get<Atom (*)(Display*, const char*, int)>("XInternAtom");
  int (*select)(Display*, Window, long) = get<int (*)(Display*, Window, long)>("XSelectInput");
  Window (*create)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) =
      get<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long)>(
          "XCreateSimpleWindow");
  int (*destroy)(Display*, Window) = get<int (*)(Display*, Window)>("XDestroyWindow");
  int (*change)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) =
      get<int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>("XChangeProperty");
  int (*pending)(Display*) = get<int (*)(Display*)>("XPending");
  int (*next)(Display*, XEvent*) = get<int (*)(Display*, XEvent*)>("XNextEvent");
  int (*geometry)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*) =
      get<int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*)>(
          "XGetGeometry");
  int (*move_resize)(Display*, Window, int, int, unsigned, unsigned) =
      get<int (*)(Display*, Window, int, int, unsigned, unsigned)>("XMoveResizeWindow");
  int (*sync)(Display*, int) = get<int (*)(Display*, int)>("XSync");

  // Has to hold before any of the pointers is called. A function added above belongs in this test
  // too.
  bool ok() const {
    return open && close && atom && select && create && destroy && change && pending && next && geometry &&
           move_resize && sync;
  }
};

// Loaded on the first call and shared afterwards. The language makes this initialisation happen
// once even when threads race for it, and the library stays open, so the pointers remain valid.
const Xlib& xlib() {
  static const Xlib x;
  return x;
}

// The last argument 0 asks the server to create an atom that does not exist yet, so this works on
// a fresh display where no client has used the names.
struct Atoms {
  Atom supported, check, name, utf8, state, fullscreen, max_vert, max_horz, request_extents, extents;
  explicit Atoms(Display* d) {
    const Xlib& x = xlib();
    supported = x.atom(d, "_NET_SUPPORTED", 0);
    check = x.atom(d, "_NET_SUPPORTING_WM_CHECK", 0);
    name = x.atom(d, "_NET_WM_NAME", 0);
    utf8 = x.atom(d, "UTF8_STRING", 0);
    state = x.atom(d, "_NET_WM_STATE", 0);
    fullscreen = x.atom(d, "_NET_WM_STATE_FULLSCREEN", 0);
    max_vert = x.atom(d, "_NET_WM_STATE_MAXIMIZED_VERT", 0);
    max_horz = x.atom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", 0);
    request_extents = x.atom(d, "_NET_REQUEST_FRAME_EXTENTS", 0);
    extents = x.atom(d, "_NET_FRAME_EXTENTS", 0);
  }
};

struct Geometry {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
};

// One client window's state atoms and the place it had before it filled
// the screen.
struct Managed {
  std::set<Atom> state;
  bool filled = false;
  Geometry normal;
};

}  // namespace

// Without the library or a connection no thread is started. Once opened, the connection belongs to
// the thread, which is the only one to use and close it.
WindowManager::WindowManager(const std::string& display) {
  if (!xlib().ok()) return;
  Display* d = xlib().open(display.c_str());
  if (d == nullptr) return;
  ok_ = true;
  thread_ = std::thread([this, d] { run(d); });
}

// The loop looks at stop_ between waits of up to 20 ms, so the join is short. After a failed start
// there is no thread to join.
WindowManager::~WindowManager() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Announces the manager, then serves state requests until stop_ is set. The pointer must be an
// open Display; it is closed at the end.
void WindowManager::run(void* display) {
  auto* d = static_cast<Display*>(display);
  const Xlib& x = xlib();
  const Atoms a(d);
  const Window root = DefaultRootWindow(d);
  const auto screen_w = static_cast<unsigned>(DisplayWidth(d, DefaultScreen(d)));
  const auto screen_h = static_cast<unsigned>(DisplayHeight(d, DefaultScreen(d)));
  // Announced as the desktop standard asks: a check window naming itself,
  // pointed at from the root and from itself, and the states it supports.
  const Window check = x.create(d, root, -1, -1, 1, 1, 0, 0, 0);
  // For format 32 Xlib reads an array of longs, whatever their size in memory. Window and Atom are
  // unsigned long, so their addresses can be passed directly.
  x.change(d, root, a.check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  x.change(d, check, a.check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  const char name[] = "test window manager";
  // The length leaves out the terminating zero, which is not part of the property's text.
  x.change(d, check, a.name, a.utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(name),
           static_cast<int>(sizeof name - 1));
  const Atom supported[] = {a.state, a.fullscreen, a.max_vert, a.max_horz, a.request_extents, a.extents};
  x.change(d, root, a.supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(supported),
           static_cast<int>(std::size(supported)));
  // Delivers the destruction of top-level windows and the client messages sent to the root with
  // this mask. Redirection is not requested, so clients still map and place their windows
  // themselves.
  x.select(d, root, SubstructureNotifyMask);
  x.sync(d, 0);

  std::map<Window, Managed> windows;
  // Full screen is enough alone, but maximizing counts only in both directions; one direction is
  // recorded and moves nothing.
  const auto filling = [&](const Managed& m) {
    return m.state.count(a.fullscreen) != 0 || (m.state.count(a.max_vert) != 0 && m.state.count(a.max_horz) != 0);
  };
  const auto apply = [&](Window w, Managed& m) {
    // Only a change between filling the screen and not moves the window.
    const bool fills = filling(m);
    if (fills != m.filled) {
      m.filled = fills;
      if (fills) {
        x.move_resize(d, w, 0, 0, screen_w, screen_h);
      } else {
        x.move_resize(d, w, m.normal.x, m.normal.y, m.normal.width, m.normal.height);
      }
    }
    // The new state is announced once the window has its new place.
    std::vector<long> atoms(m.state.begin(), m.state.end());
    // An empty set writes a property of length 0, which clears the states announced before. The
    // longs are what Xlib expects for format 32.
    x.change(d, w, a.state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
             static_cast<int>(atoms.size()));
  };
  const auto handle = [&](const XClientMessageEvent& e) {
    // No frame is drawn round the windows, so all four widths are zero. This answer returns early
    // and is not counted as a state request.
    if (e.message_type == a.request_extents) {
      const long none[4] = {0, 0, 0, 0};
      x.change(d, e.window, a.extents, XA_CARDINAL, 32, PropModeReplace,
               reinterpret_cast<const unsigned char*>(none), 4);
      return;
    }
    if (e.message_type != a.state || e.format != 32) return;
    Managed& m = windows[e.window];
    // The place is saved only while the window does not fill the screen. Saving it later, say on
    // going from maximized to full screen, would store the screen's size and lose the place to
    // return to.
    if (!m.filled) {
      Window unused_root;
      unsigned border = 0, depth = 0;
      Geometry g;
      // Zero means the call failed, and the place saved earlier is kept.
      if (x.geometry(d, e.window, &unused_root, &g.x, &g.y, &g.width, &g.height, &border, &depth) != 0) {
        m.normal = g;
      }
    }
    // 0 removes, 1 adds, 2 toggles the one or two states named.
    for (const long value : {e.data.l[1], e.data.l[2]}) {
      const auto atom = static_cast<Atom>(value);
      // A request that names a single state leaves the second value at 0.
      if (atom == 0) continue;
      const bool has = m.state.count(atom) != 0;
      // Toggling both maximized states on a plain window adds the two and fills the screen; the
      // same request again removes them and restores the saved place.
      const bool want = e.data.l[0] == 2 ? !has : e.data.l[0] == 1;
      if (want) {
        m.state.insert(atom);
      } else {
        m.state.erase(atom);
      }
    }
    apply(e.window, m);
    // Counted after the move and the new property have been issued, so the count covers requests
    // already acted on.
    ++requests_;
  };

  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  while (!stop_) {
    // Events that Xlib has already read from the socket sit in its own queue, where poll cannot
    // see them, so the queue is emptied before waiting.
    while (x.pending(d) > 0) {
      XEvent event;
      x.next(d, &event);
      if (event.type == ClientMessage) handle(event.xclient);
      // Drops the saved state, so that a later window given the same id starts afresh.
      if (event.type == DestroyNotify) windows.erase(event.xdestroywindow.window);
    }
    // Sends the buffered requests and waits until the server has processed them.
    x.sync(d, 0);
    // Wakes at once for new data; the 20 ms limit is there so that stop_ is noticed on an idle
    // display.
    poll(&fd, 1, 20);
  }
  x.destroy(d, check);
  x.close(d);
}

}  // namespace test_support
