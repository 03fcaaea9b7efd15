// The sound-effect manager's singleton.
#include "TSSystem/TSGame.h"

TSGame::SeMgr* TSGame::SeMgr::sInstance = nullptr;
