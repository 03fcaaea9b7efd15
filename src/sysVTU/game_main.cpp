// The game's main: the boot banner, then the system and its section loop.
#include "sysVTU/game_main.h"

#include <cstdio>

#include "sysVTU/System.h"

int game_main() {
  std::printf("bootup -----------------------\n");
  std::fflush(stdout);
  System::preInit();
  System* system = new System();
  system->run();
}
