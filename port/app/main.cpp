// The program's entry point: SDL's application runner owns the process
// entry and calls the start-up sequence on the main thread.
#include <SDL3/SDL_main.h>

#include "app/program.h"

int main(int argc, char** argv) {
  return SDL_RunApp(argc, argv, qstl::app::program_main, nullptr);
}
