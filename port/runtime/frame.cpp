// Beginning frames and polling events for the host loops.
#include "qstl/runtime/frame.h"

#include <SDL3/SDL_timer.h>

#include "qstl/exit.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/os/thread.h"
#include "vesper/vesper.h"

namespace qstl::frame {
namespace {

// Main-thread state of the frame loop.
bool g_frame_open = false;
long long g_quit_request_ns = 0;

// 2 s: how long a quit request waits for an online match's frame end.
constexpr long long kQuitGraceNs = 2'000'000'000;

}  // namespace

bool frame_open() { return g_frame_open; }
void set_frame_open(bool open) { g_frame_open = open; }

void begin_next_frame() {
  for (;;) {
    poll_events();
    if (vesper::begin_frame()) {
      g_frame_open = true;
      return;
    }
    qstl::os::leave_for_host_work();
    SDL_Delay(5);
    qstl::os::return_from_host_work();
  }
}

void poll_events() {
  if (g_quit_request_ns != 0 && static_cast<long long>(SDL_GetTicksNS()) - g_quit_request_ns > kQuitGraceNs) {
    qstl::exit_orderly();
  }
  for (const VesperEvent* event = vesper::update(); event->kind != kVesperEventNone; ++event) {
    if (event->kind == kVesperEventExit) {
      if (!qstl::harness::online_lockstep()) {
        qstl::exit_orderly();
      }
      if (g_quit_request_ns == 0) {
        g_quit_request_ns = static_cast<long long>(SDL_GetTicksNS());
      }
    } else if (event->kind == kVesperEventSdlEvent) {
      qstl::launcher::route_sdl_event(event->payload);
    } else {
      qstl::launcher::route_runtime_event(*event);
    }
  }
}

long long quit_request_time() { return g_quit_request_ns; }

void print_totals() {}

}  // namespace qstl::frame
