// The game's own entry point, called by the program once the emulated
// console is up.
#pragma once

// Prints the boot banner, builds the game's System and runs its section
// loop for ever: it never returns. A run ends through the program's exit
// path (a quit request, or the end of a harness run).
[[noreturn]] int game_main();
