// Fights between tuffs of rival sides: the call to fight, the pairing,
// the bystanders blown aside, the approach and the two swings, the blows
// that knock the opponent out of its own swing and the fall after 6 to 8
// finished swings. Every draw is taken in the written order.
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/Interaction.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiBattle";
constexpr float kArrival = 10.0f;
constexpr float kBystanderReach = 10.0f;
constexpr int kBlowSound = 10248;

float draw() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// Gives null for a null tuff, so callers can compare the result directly. The cast takes for
// granted that a battle enemy is a tuff.
Game::Tuff* battleOpponentOf(Game::Tuff* tuff) {
  return tuff != nullptr ? static_cast<Game::Tuff*>(tuff->getBattleEnemy()) : nullptr;
}

}  // namespace

ActBattle::ActBattle(Game::Tuff* tuff) : Action(tuff, "Battle"), mApproach(new ActApproachPos(tuff)) {}

ActBattle::~ActBattle() { delete mApproach; }

void ActBattle::init(ActionArg* arg) {
  auto* battle = static_cast<ActBattleArg*>(checkArg(arg, ArgKind::Battle, "ActBattleArg", kFile, 70));
  if (battle == nullptr) return;
  mTarget = battle->mOpponent;
  mFlags = 0;
  mHitCount = 0;
  if (mTarget == nullptr) return;
  Game::InteractBattle call(mTuff);
  // The call goes out before the pairing is read, because the opponent's answer shows in its own
  // battle enemy. An opener that already says paired needs no such answer.
  mTarget->stimulate(call);
  if (battle->mPaired == 1 || battleOpponentOf(mTarget) == mTuff) mFlags |= kPaired;
  startApproach();
  pushBystanders();
}

// Also used to break off a swing: the phase leaves kAttack, while the count of finished swings is
// kept, since only init clears it.
void ActBattle::startApproach() {
  mPhase = kApproach;
  if (mTarget == nullptr) return;
  ApproachPosActionArg arg(mTarget->getPosition(), kArrival, -1.0f, true, false);
  mApproach->init(&arg);
}

// Needs a target, which init has checked. Tuffs within 10 units of the point halfway between the
// fighters are pushed outwards.
void ActBattle::pushBystanders() {
  if (Game::cellMgr == nullptr) return;
  const Vector3f midpoint = (mTuff->getPosition() + mTarget->getPosition()) * 0.5f;
  // Taken out first: the pushes must not disturb the running query.
  std::vector<Game::Tuff*> bystanders;
  Game::CellIteratorArg query(Sys::Sphere(midpoint, kBystanderReach));
  Game::CellIterator it(query);
  for (it.first(); !it.isDone(); it.next()) {
    Game::CellObject* object = *it;
    // This type is sorted out before the cast, which is meant for creatures only.
    if (object->getObjType() == 0xFFFF) continue;
    auto* creature = static_cast<Game::Creature*>(object);
    if (!creature->isTuff()) continue;
    auto* tuff = static_cast<Game::Tuff*>(creature);
    // Tuffs that have a battle enemy stay put, so fights close by are not broken up.
    if (tuff->getBattleEnemy() == nullptr) bystanders.push_back(tuff);
  }
  for (Game::Tuff* tuff : bystanders) {
    Vector3f u = tuff->getPosition() - midpoint;
    // Height is dropped before normalising, so the sideways push is 50 whatever the slope: an
    // offset of (3, 7, 4) gives a push of (30, 100, 40).
    u.y = 0.0f;
    normalise(u);
    Game::InteractWind push(mTuff, 0.0f, Vector3f(50.0f * u.x, 100.0f, 50.0f * u.z));
    tuff->stimulate(push);
  }
}

int ActBattle::exec() {
  if (mTarget == nullptr || !mTarget->isAlive()) return kFinished;
  // Both sides must name each other. As soon as one turns elsewhere the fight counts as finished,
  // not failed.
  if (battleOpponentOf(mTuff) != mTarget || battleOpponentOf(mTarget) != mTuff) return kFinished;
  if ((mFlags & kPaired) == 0) return kFailed;
  // The versus music's battle group plays while any pair fights.
  if (TSM::isVersusScene()) {
    // The cast yields null for a missing director or one of another kind, and then there is no
    // vote. The vote is repeated on each tick of the fight.
    if (auto* battle = dynamic_cast<TSM::TrackOnDirector_Voting*>(TSM::getTufBattleDirector())) battle->vote();
  }
  if (mPhase == kApproach) {
    mApproach->mPosition = mTarget->getPosition();
    if (mApproach->exec() == kFinished) {
      mPhase = kAttack;
      const int motion = draw() > 0.5f ? kMotionA : kMotionB;
      mTuff->startMotion(motion, motion, this, nullptr);
    }
  } else {
    // If something else has replaced the swing, its end key cannot be relied on, so the tuff goes
    // back to approaching.
    if (!mTuff->isMotion(kMotionA) && !mTuff->isMotion(kMotionB)) startApproach();
    mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
  return kRunning;
}

void ActBattle::onFinished() {
  Game::EmotionStateArg arg(1);
  mTuff->mFsm->transit(mTuff, Game::TUFF_Emotion, &arg);
}

void ActBattle::onKeyEvent(const SysShape::KeyEvent& event) {
  // Keys that arrive after a swing was broken off are ignored, so such a swing neither lands nor
  // counts.
  if (mPhase != kAttack) return;
  if (event.mType == 2) {
    blowLands();
  } else if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    swingEnded();
  }
}

void ActBattle::blowLands() {
  // The action number is tested before the cast to ActBattle. The tests stop at the first that
  // fails, so the draw is taken only against an opponent in that action.
  if (mTarget != nullptr && mTarget->getCurrActionID() == 13 && draw() > 0.5f) {
    auto* other = static_cast<ActBattle*>(mTarget->getCurrAction());
    // With even draws the flick follows about one blow in twenty, half times a tenth. Either way
    // the opponent's approach restarts, which cancels its swing.
    if (other->mTarget != nullptr && draw() > 0.9f) {
      other->startApproach();
      Game::InteractFlick flick(other->mTarget, 60.0f, 0.0f, -1000.0f);
      mTarget->stimulate(flick);
    } else {
      other->startApproach();
    }
  }
  efx::Arg at(mTuff->mLeafTip);
  if (mTuff->isDoped()) {
    efx::TTfAttackDP().create(&at);
  } else {
    efx::TuffDamage().create(&at);
  }
  if (mTarget != nullptr) mTuff->playSoundWith(mTarget, kBlowSound, false);
}

void ActBattle::swingEnded() {
  startApproach();
  ++mHitCount;
  // The threshold is drawn anew after each finished swing. A draw of 0.3 gives 6, 0.5 gives 7 and
  // 0.95 gives 8, so the sixth swing may decide the fight and the eighth surely reaches the
  // threshold.
  const int threshold = 6 + static_cast<int>(draw() * 2.2f);
  if (mHitCount < threshold) return;
  // The fighter that first reaches its threshold wins, and the opponent is sent to the dying state
  // only if the two are still paired.
  if (mTarget != nullptr && battleOpponentOf(mTarget) == mTuff) {
    // The weights of the two fighters go into a comparison whose answer
    // changes nothing: only the draw itself counts.
    (void)draw();
    Game::DyingStateArg arg(-1, 1);
    mTarget->mFsm->transit(mTarget, Game::TUFF_Dying, &arg);
  } else {
    // With the bit gone, exec fails even if the opponent should name this tuff again.
    mFlags &= static_cast<std::uint8_t>(~kPaired);
  }
}

}  // namespace TuffAI
