// The Mar: its plain wind, its shadow under the chest, and its states.
#include "Game/Mar.h"

#include "Game/Interaction.h"
#include "Game/Tuff.h"

namespace Game::Mar {

namespace {
constexpr FusenBase::Wind kWind{1.0f, 10.0f, 1.5f, 15.0f, 50.0f, 500.0f};
constexpr FusenBase::Shadow kShadow{10.0f, 40.0f, 1.5f};
}  // namespace

Obj::Obj() : FusenBase::Obj(kWind, kShadow) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

Vector3f Obj::getShadowCentre() { return jointPosition("mune"); }

bool Obj::blowTuff(Tuff* tuff, float damage, const Vector3f& push) {
  InteractWind wind(this, damage, push);
  return tuff->stimulate(wind);
}

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerSharedStates();
}

}  // namespace Game::Mar
