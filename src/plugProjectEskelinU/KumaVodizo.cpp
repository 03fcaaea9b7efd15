// The KumaVodizo's object and manager as its cubs follow it: the object
// owns its relation node.
#include "Game/KumaVodizo.h"

namespace Game::KumaVodizo {

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  mRelation = new VodizoRelation(this);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("クマチャッピーマネージャ");
}

}  // namespace Game::KumaVodizo
