// The program's main: start-up in its fixed order, then the game.
#include "app/program.h"

#include <SDL3/SDL_hints.h>

#include <cstdio>
#include <cstring>

#include "app/disc_refusal.h"
#include "app/startup.h"
#include "TSSystem/SceneMgr.h"
#include "qstl/audio/output.h"
#include "qstl/dvd/dvd.h"
#include "qstl/exit.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/mods/loader.h"
#include "qstl/mods/options.h"
#include "qstl/os/os.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/runtime/widescreen.h"
#include "qstl/session/latency_probe.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/ui.h"
#include "sysVTU/game_main.h"
#include "qstl/verify/disc_check.h"
#include "vesper/dvd/dvd.h"
#include "vesper/input.h"
#include "vesper/vesper.h"

namespace qstl::app {
namespace {

void close_early() {
  qstl::launcher::shutdown_ui();
  vesper::shutdown();
}

// A headless run's sound output moves only when something steps it, so a
// frame of a deleted sound scene's fade steps it by one retrace, as a tick
// does; a wait for the retrace clock would never see the fade end.
void headless_fade_frame() { qstl::audio::step_headless_output(1); }

}  // namespace

int program_main(int argc, char** argv) {
  SDL_SetHint("SDL_NO_SIGNAL_HANDLERS", "1");
  qstl::startup::route_support_log();
  qstl::harness::read_options(argc, argv);
  qstl::mods::parse_options(argc, argv);
  qstl::probe::init(qstl::frame::late_sample_us());

  VesperConfig config;
  std::memset(&config, 0, sizeof config);
  config.appName = "qstl";
  config.mem1Size = qstl::startup::kMainMemorySize;
  config.mem2Size = qstl::startup::kAuxRamSize;
  qstl::startup::init(config, argc, argv);
  // A headless run shows nothing: its FIFO needs no thread of its own.
  config.decodeFifoInline = qstl::harness::headless();

  qstl::ui::install_render_backend();
  vesper::initialize(&config);
  qstl::launcher::init_ui();
  std::string disc = qstl::launcher::disc_path();

  int mode = qstl::launcher::start_mode();
  if (mode == qstl::launcher::kStartMenu) {
    const auto result = qstl::launcher::run_start_menu(qstl::launcher::start_menu_frame);
    if (result.disc_path.empty()) {
      close_early();
      return 0;
    }
    disc = result.disc_path;
    qstl::startup::set_disc_path(disc);
    mode = result.boot_in_place ? qstl::launcher::kBootPrelaunch : qstl::launcher::kBootDirect;
  }

  if (disc.empty()) {
    std::fprintf(stderr, "usage: %s <Tufflet 2 (USA) disc image: .iso/.gcm/.rvz>\n",
                argc > 0 && argv[0] != nullptr ? argv[0] : "quistal");
    close_early();
    return 1;
  }
  // Every disc about to boot is probed, wherever its path came from: another
  // game's image would only fail later, far from the cause.
  if (const std::string refusal = boot_refusal(disc, qstl::disc::probe_image(disc));
      !refusal.empty()) {
    std::fputs(refusal.c_str(), stderr);
    close_early();
    return 1;
  }
  if (!qstl::dvd::open_image(disc.c_str())) {
    std::fputs(open_failure(disc, vesper::dvd::open_error()).c_str(), stderr);
    close_early();
    return 1;
  }

  qstl::mods::load();
  if (mode == qstl::launcher::kBootPrelaunch && qstl::launcher::ui_up()) {
    qstl::launcher::show_prelaunch_boot();
  }
  PADInit();
  vesper::input::ensure_keyboard_port(0, false);
  qstl::os::init_memory();
  qstl::os::init();

  // The window's first picture, unless the start menu showed one already
  // (a headless harness run presents only what it asks for).
  if (!qstl::harness::headless()) qstl::launcher::present_first_frame();
  if (qstl::frame::frame_open()) {
    vesper::end_frame(true);
    qstl::frame::set_frame_open(false);
  }
  qstl::frame::begin_next_frame();
  qstl::widescreen::update();
  if (qstl::harness::headless()) TSSystem::SceneMgr::setFadeFrameWait(&headless_fade_frame);

  // The game's main runs the section loop for ever once it exists. Should it
  // return, the program still leaves through the orderly exit, which stops
  // the emulated OS's threads before anything is torn down.
  game_main();
  qstl::exit_orderly();
}

}  // namespace qstl::app
