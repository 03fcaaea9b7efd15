// File: Game/SnakeWholeShadowMgr.h
//
// The SnakeWhole's joint shadows on the snakes' (Game/SnakeShadowMgrBase.h):
// nine pairs along its body, feet and legs first; `init` binds the
// joints, tail to snout (one the model lacks stays unbound: the manager's
// load has stopped for it, and the shadows then stay as they are). Game
// thread only.
#pragma once

#include "Game/SnakeShadowMgrBase.h"

namespace Game {

class SnakeWholeShadowMgr
    : public SnakeShadowMgrBase<9, SnakeWholeTubeShadowNode, SnakeWholeSphereShadowNode> {
 public:
  // The root and the nodes, attached.
  explicit SnakeWholeShadowMgr(EnemyBase* owner);
  void init();
};

}  // namespace Game
