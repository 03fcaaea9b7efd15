// The program's entry point: SDL's application runner owns the process
// entry and calls the start-up sequence on the main thread.
#include <SDL3/SDL_main.h>

#include "app/program.h"
#include "qstl/game/navi_rules.h"

namespace {

// QSTL_NPLAYER_SELFTEST checks the multi-captain rules before anything
// else runs and ends the process; it reads only the environment.
const bool kNplayerSelftestChecked = (qstl::navi::nplayer_selftest_from_environment(), true);

}  // namespace

int main(int argc, char** argv) {
  return SDL_RunApp(argc, argv, qstl::app::program_main, nullptr);
}
