// The program's main: start-up in its fixed order, then the game.
#pragma once

namespace qstl::app {

// Runs the whole program on the calling (main) thread. Returns the exit
// code on the early paths (start menu closed, usage, disc not opened) or
// when the game's main returns; otherwise the process ends through the
// orderly exit path.
int program_main(int argc, char** argv);

}  // namespace qstl::app
