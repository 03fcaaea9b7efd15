// The sound system's interface singleton.
#include "TSSystem/SysIF.h"

TSSystem::SysIF* TSSystem::SysIF::sInstance = nullptr;
