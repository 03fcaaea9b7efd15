// The Ujia: its states (the shared ones and its own following move), its
// manager and its parameter block.
#include "Game/Ujia.h"

#include "Game/EnemyTargeting.h"
#include "musl_math.h"

namespace Game::Ujia {

namespace {

// Sets up a burrowing worm that goes for bridges, using the shared BurrowWorm states except for
// its own StateMove. That state turns and walks after a creature until a bridge stage is at hand,
// the creature is lost, or nothing is left to follow. It stores its choice in mNextState and asks
// the motion to finish, then leaves the rest to BurrowWorm::walkTail().
constexpr float kDegree = 0.0055555557f * 3.1415927f;

// -1 stands for a state or motion this worm doesn't have: flight, second attack and eating are
// neither named here nor registered in FSM::init().
const BurrowWorm::Kind kKind = {
    .file = "plugProjectEskelinU/Ujia",
    .effectJoint = "ujinnko_m",
    .waterDamage = 2.0f,
    .fly = -1,
    .attack1 = StateID::kAttack1,
    .attack2 = -1,
    .eat = -1,
    .attack1Motion = Motion::kAttack1,
    .attack2Motion = -1,
    .eatMotion = -1,
    .hunts = false,
    .wakesForBridge = true,
};

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("UjiaParms"), mBridgePower(this, makeFourCharId("fp01"), "橋食いパワー", 25.0f, 0.0f, 100.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : BurrowWorm::Obj(kKind) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ウジンコ♀マネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new BurrowWorm::StateDead(StateID::kDead, "dead", Motion::kDead, false));
  registerState(new BurrowWorm::StateDead(StateID::kPress, "press", Motion::kPress, true));
  registerState(new BurrowWorm::StateStay());
  registerState(new BurrowWorm::StateAppear());
  registerState(new BurrowWorm::StateDive());
  registerState(new StateMove());
  registerState(new BurrowWorm::StateApproach(StateID::kMoveSide, "moveside"));
  registerState(new BurrowWorm::StateApproach(StateID::kMoveCentre, "movecentre"));
  registerState(new BurrowWorm::StateApproach(StateID::kMoveTop, "movetop"));
  registerState(new BurrowWorm::StateGoHome());
  registerState(new BurrowWorm::StateAttack1(StateID::kAttack1));
}

void StateMove::init(EnemyBase* enemy, void*) {
  auto* w = static_cast<Obj*>(enemy);
  // -1 means that no next state has been chosen yet; a value left from an earlier state would
  // otherwise be taken for this walk's choice.
  w->mNextState = -1;
  w->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  auto* w = static_cast<Obj*>(enemy);
  const EnemyParmsBase::Parms& g = w->parms()->mGeneral;
  Creature* target = w->mTargetCreature;
  // A bridge comes before a live target: with both present, the worm stops following and picks its
  // approach.
  if (w->hasBridgeStage()) {
    w->mNextState = w->chooseBridgeApproach();
    w->finishMotion();
  } else if (target != nullptr && target->isAlive()) {
    const Vector3f at = target->getPosition();
    // The angle is judged before this tick's turn. The sight distance
    // fp12 bounds it, read as degrees.
    const float angle = musl_fabsf(w->angleTo(at));
    w->turnToward(at);
    w->walkForward(g.mSpeed());
    // With a sight distance of 90 the limit is 1.57 radians, so a target 100 degrees off is
    // dropped even when it is close. The walk isn't ended here: the next tick finds no target and,
    // unless a bridge is at hand, chooses kGoHome.
    if (EnemyTargeting::isLost(w, target) || angle > g.mSightDistance() * kDegree ||
        w->homeDistance() > g.mTerritory()) {
      w->mTargetCreature = nullptr;
    }
  } else {
    w->mNextState = StateID::kGoHome;
    w->finishMotion();
  }
  // The branches above meet here, so the shared tail runs on each tick and sees a choice made in
  // the same tick.
  BurrowWorm::walkTail(w);
}

}  // namespace Game::Ujia
