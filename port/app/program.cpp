// Start-up order of the program.
#include "app/program.h"

#include <cstdio>

#include "sysVTU/game_main.h"

namespace qstl::app {

int program_main(int argc, char** argv) {
  return game_main();
}

}  // namespace qstl::app
