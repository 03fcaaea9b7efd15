// The game's main: the boot banner, then the system and its section loop.
#include "sysVTU/game_main.h"

#include <cstdio>

int game_main() {
  std::printf("bootup -----------------------\n");
  std::fflush(stdout);
  // The System singleton and GameFlow take over here once they exist.
  return 0;
}
