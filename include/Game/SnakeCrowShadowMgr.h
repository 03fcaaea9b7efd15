// File: Game/SnakeCrowShadowMgr.h
//
// The SnakeCrow's joint shadows on the snakes' (Game/SnakeShadowMgrBase.h):
// eight pairs along its body; `init` binds the joints of the body, tail
// to snout (a model without one is the fatal "T2Assert" report, and the
// shadows then stay as they are). Game thread only.
#pragma once

#include "Game/SnakeShadowMgrBase.h"

namespace Game {

class SnakeCrowShadowMgr
    : public SnakeShadowMgrBase<8, SnakeCrowTubeShadowNode, SnakeCrowSphereShadowNode> {
 public:
  // The root and the nodes, attached.
  explicit SnakeCrowShadowMgr(EnemyBase* owner);
  void init();
};

}  // namespace Game
