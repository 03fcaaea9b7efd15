// The game's main: the boot banner, the presentation between ticks, then the
// system and its section loop.
#include "sysVTU/game_main.h"

#include <cstdio>

#include "sysVTU/SmoothPresent.h"
#include "sysVTU/System.h"

int game_main() {
  std::printf("bootup -----------------------\n");
  std::fflush(stdout);
  System::preInit();
  // The frame pacer may draw frames between ticks from here on.
  SmoothPresent::install();
  System* system = new System();
  system->run();
}
