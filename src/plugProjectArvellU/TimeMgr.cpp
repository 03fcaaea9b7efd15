// The time manager of the running game section.
#include "Game/TimeMgr.h"

Game::TimeMgr* Game::timeMgr = nullptr;
