// The cut-scene player's global.
#include "Game/MoviePlayer.h"

Game::MoviePlayer* Game::moviePlayer = nullptr;
