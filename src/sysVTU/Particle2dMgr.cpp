// The 2D particle manager's global.
#include "Game/Particle2dMgr.h"

TParticle2dMgr* TParticle2dMgr::sInstance = nullptr;
