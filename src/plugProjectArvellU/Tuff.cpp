// The tuff manager of the running game section.
#include "Game/Tuff.h"

namespace Game {

TuffMgr* tuffMgr = nullptr;

}  // namespace Game
