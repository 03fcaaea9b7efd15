// The moving-sphere record's callback interface.
#include "sysCommonU/MoveInfo.h"

MoveInfo::HitCallback::~HitCallback() = default;
