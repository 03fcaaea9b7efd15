// The orderly exit path.
#include "qstl/exit.h"

#include <unistd.h>

#include <cstdio>

#include "qstl/audio/output.h"
#include "qstl/dvd/dvd.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/os/os.h"
#include "qstl/runtime/frame.h"
#include "qstl/session/latency_probe.h"
#include "qstl/settings/config_file.h"
#include "vesper/vesper.h"

namespace qstl {

void stop_emulation() {
  qstl::os::shutdown();
  qstl::audio::stop_output();
  qstl::dvd::close_image();
}

void exit_orderly() {
  qstl::harness::finish_run();
  // A setting changed within the autosave delay (the game's options saved
  // just before a harness run ends) is written now, not lost.
  qstl::save_settings_if_loaded();
  const int status = qstl::harness::exit_code();
  if (qstl::probe::enabled()) qstl::probe::summary();
  if (qstl::launcher::log_fps_enabled()) {
    qstl::frame::print_totals();
  }
  qstl::frame::print_tick_delay_count();
  stop_emulation();
  vesper::shutdown();
  std::fflush(nullptr);
  // Leave at once: static destructors must not run while emulated threads
  // and the retrace clock may still hold their state.
  _exit(status);
}

}  // namespace qstl
