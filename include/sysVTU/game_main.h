// The game's own entry point, called by the program once the emulated
// console is up.
#pragma once

// Prints the boot banner, builds the game's system and runs its section
// loop. The full game never returns; until the section loop exists this
// returns 0 after the banner.
int game_main();
