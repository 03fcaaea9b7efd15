// The sound layer's singletons.
#include "TSSystem/TSGame.h"

TSSystem::SysIF* TSSystem::SysIF::sInstance = nullptr;
TSGame::SeMgr* TSGame::SeMgr::sInstance = nullptr;
