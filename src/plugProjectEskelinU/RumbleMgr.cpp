// The rumble manager of the running game section.
#include "Game/RumbleMgr.h"

Game::RumbleMgr* Game::rumbleMgr = nullptr;
