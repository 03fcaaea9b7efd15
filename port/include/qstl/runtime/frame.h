// Frames of the host loops: beginning the next graphics frame and polling
// the runtime's events. Main thread only.
#pragma once

namespace qstl::frame {

// Whether a graphics frame has been begun and not yet ended.
bool frame_open();
void set_frame_open(bool open);

// Repeats { poll events; try to begin a frame } with 5 ms between tries
// until a frame is begun; sets frame open.
void begin_next_frame();

// Handles the runtime's event list: a quit request ends the program
// through the orderly exit (online: after the next frame end or 2 s).
void poll_events();

// Host time (ns) of the first quit request during an online match, 0 if none.
long long quit_request_time();

// Prints the frame-rate totals when "tools.logFps" is on.
void print_totals();

}  // namespace qstl::frame
