// The Ujib: its mouth, its states (all shared with the other worms), its
// manager and its parameter block.
#include "Game/Ujib.h"

#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Ujib {

namespace {

// Puts together a burrowing worm that hunts and eats, with its behaviour taken wholly from the
// shared BurrowWorm states. The constructor passes kKind to the shared body and installs the
// animator and state machine. What it adds is a single mouth slot, bound to a model joint in
// initMouthSlots() and updated after the shared update in doUpdate().
constexpr const char* kFile = "plugProjectEskelinU/Ujib";

// Unlike a worm without flight, second attack or eating, this one lacks flight alone, hence the
// single -1. The other IDs must stay registered in FSM::init().
const BurrowWorm::Kind kKind = {
    .file = kFile,
    .effectJoint = "ujinnko_o",
    .waterDamage = 2.0f,
    .fly = -1,
    .attack1 = StateID::kAttack1,
    .attack2 = StateID::kAttack2,
    .eat = StateID::kEat,
    .attack1Motion = Motion::kAttack1,
    .attack2Motion = Motion::kAttack2,
    .eatMotion = Motion::kEat,
    .hunts = true,
    .wakesForBridge = false,
};

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("UjibParms"),
      mWhiteTuff(this, makeFourCharId("fp01"), "白タフレット", 300.0f, 0.0f, 10000.0f),
      mBridgePower(this, makeFourCharId("fp02"), "橋食いパワー", 50.0f, 0.0f, 100.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : BurrowWorm::Obj(kKind) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::doUpdate() {
  // The shared update comes first, so the mouth slot is brought up to date after the body has had
  // its tick.
  BurrowWorm::Obj::doUpdate();
  mMouthSlots.update();
}

void Obj::initMouthSlots() {
  // The slot must be allocated before setup() can bind it to the joint as index 0.
  mMouthSlots.alloc(1);
  // A model that lacks the joint is reported and left without a bound mouth.
  if (mModel != nullptr && mModel->getJoint("kamujnt") == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMouthSlots.setup(0, mModel, "kamujnt");
  if (MouthCollPart* slot = mMouthSlots.getSlot(0)) {
    // Base and current radius are set alike, so the mouth starts at its full size.
    slot->mBaseRadius = kMouthRadius;
    slot->mRadius = kMouthRadius;
  }
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ウジンコ♂マネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new BurrowWorm::StateDead(StateID::kDead, "dead", Motion::kDead, false));
  registerState(new BurrowWorm::StateDead(StateID::kPress, "press", Motion::kPress, true));
  registerState(new BurrowWorm::StateStay());
  registerState(new BurrowWorm::StateAppear());
  registerState(new BurrowWorm::StateDive());
  registerState(new BurrowWorm::StateMove());
  // The three approach stages share a class; the ID tells an instance which stage it stands for.
  registerState(new BurrowWorm::StateApproach(StateID::kMoveSide, "moveside"));
  registerState(new BurrowWorm::StateApproach(StateID::kMoveCentre, "movecentre"));
  registerState(new BurrowWorm::StateApproach(StateID::kMoveTop, "movetop"));
  registerState(new BurrowWorm::StateGoHome());
  registerState(new BurrowWorm::StateAttack1(StateID::kAttack1));
  registerState(new BurrowWorm::StateAttack2(StateID::kAttack2));
  registerState(new BurrowWorm::StateEat(StateID::kEat));
}

}  // namespace Game::Ujib
