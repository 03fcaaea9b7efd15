// The update manager of the running game section.
#include "Game/UpdateMgr.h"

Game::UpdateMgr* Game::updateMgr = nullptr;
