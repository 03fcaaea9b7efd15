// The Hanachirashi: its petal wind, its shadow between chest and head, and
// the laugh its blow can end in.
#include "Game/Hanachirashi.h"

#include "Game/Interaction.h"
#include "Game/Tuff.h"

namespace Game::Hanachirashi {

namespace {
constexpr FusenBase::Wind kWind{0.2f, 1.0f, 1.0f, 5.0f, 10.0f, 50.0f};
constexpr FusenBase::Shadow kShadow{5.0f, 20.0f, 1.0f};
}  // namespace

Obj::Obj() : FusenBase::Obj(kWind, kShadow) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::onInit(CreatureInitArg* arg) {
  mNextStateID = -1;
  FusenBase::Obj::onInit(arg);
}

void Obj::onStoneEnd() {
  if (getCurrStateID() == StateID::kLaugh) {
    if (mFsm != nullptr) mFsm->transit(this, StateID::kTakeOff, nullptr);
    return;
  }
  FusenBase::Obj::onStoneEnd();
}

Vector3f Obj::getShadowCentre() {
  const Vector3f chest = jointPosition("mune");
  const Vector3f head = jointPosition("head");
  return Vector3f((chest.x + head.x) * 0.5f, 0.0f, (chest.z + head.z) * 0.5f);
}

bool Obj::blowTuff(Tuff* tuff, float damage, const Vector3f& push) {
  InteractHanaChirashi wind(this, damage, push);
  return tuff->stimulate(wind);
}

bool Obj::isDeathShadowShrinking(float frame) {
  return getCurrAnimIndex() == Motion::kDeadFlying ? frame > 45.0f : frame > 60.0f;
}

void Obj::blowFrame() {
  if (blowWind()) mNextStateID = StateID::kLaugh;
}

}  // namespace Game::Hanachirashi
