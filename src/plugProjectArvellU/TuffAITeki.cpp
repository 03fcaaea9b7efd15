// Following a leading enemy: the release checks, the hold kept on the
// tuff, the walk from follower point to follower point with waits between,
// and the startled tuff left when the leader dies.
#include "Game/EnemyBase.h"
#include "Game/GameStat.h"
#include "Game/Interaction.h"
#include "Game/PositionHistory.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiTeki";
constexpr float kReach = 100.0f;
constexpr float kArrival = 50.0f;
constexpr float kNoPoint = 12800.0f;
// A leader lets its tuffs go while it is out of reach (an enemy's flying
// bit); the whistling enemy also while it is stone.
constexpr std::uint32_t kWhistlerLetsGo = Game::EnemyFlagA::kPetrified;

float draw() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

}  // namespace

void ActTeki::init(ActionArg* arg) {
  auto* follow = static_cast<CreatureActionArg*>(checkArg(arg, ArgKind::Creature, "CreatureActionArg", kFile, 60));
  if (follow == nullptr) return;
  mEnemy = follow->mCreature;
  mPoint = nullptr;
  mMode = kWaiting;
  mPointIndex = -1;
  mCounted = mEnemy != nullptr && mEnemy->getEnemyTypeID() == kBornLeaderType ? 1 : 0;
  mReleased = 0;
  mTuff->startMotion(kMotion, kMotion, this, nullptr);
}

bool ActTeki::released() {
  if (mEnemy->isUntouchable()) return true;
  if (!mEnemy->isTeki()) return false;
  auto* leader = static_cast<Game::EnemyBase*>(mEnemy);
  return leader->getEnemyTypeID() == kWhistlerType && (leader->mFlagsA & kWhistlerLetsGo) != 0;
}

int ActTeki::exec() {
  if (mEnemy == nullptr) return kFailed;
  if (mEnemy->isAlive()) {
    if (released()) {
      mReleased = 1;
      return kFinished;
    }
    Game::InteractFuefukiTimerReset hold(mTuff);
    mEnemy->stimulate(hold);
    move();
    return kRunning;
  }
  if (mCounted != 0) {
    mCounted = 0;
    if (Game::Tuff::sEnemyFollowSwitch == 0) Game::GameStat::aliveTuffs.incColor(mTuff->mColourKind);
  }
  if (mTuff->getStateID() != Game::TUFF_Panic) {
    Game::PanicStateArg panic(Game::PanicStateArg::kStartled);
    mTuff->mFsm->transit(mTuff, Game::TUFF_Panic, &panic);
  }
  return kRunning;
}

void ActTeki::move() {
  if (mMode == kGoing && mPoint != nullptr) {
    Vector3f direction = *mPoint - mTuff->getPosition();
    const float d = length(direction);
    if (d < kArrival || d == 0.0f) {
      mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      startWait();
      return;
    }
    normalise(direction);
    if (d > kReach) pickPoint();
    mTuff->setSpeed(mSpeedFactor, direction);
    return;
  }
  // Waiting near the leader (also while no point was ever given).
  mWaitTimer -= frameTime();
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (length(mEnemy->getPosition() - mTuff->getPosition()) > kReach || mWaitTimer <= 0.0f) pickPoint();
}

// The leader's points: the trail it keeps, from its oldest point to its
// newest, or else the follower points it offers; null past the count.
Vector3f* ActTeki::leaderPoint(int i, int& count) {
  if (Game::PositionHistory* trail = mEnemy->getPositionHistory(); trail != nullptr && trail->getCount() > 0) {
    count = trail->getCount();
    Game::PositionHistoryEntry* entry = trail->get(count - 1 - i);
    return entry != nullptr ? &entry->mPosition : nullptr;
  }
  Game::AttackSpots* spots = mEnemy->getAttackSpots();
  if (spots == nullptr || spots->mCount <= 0 || spots->mPoints == nullptr) {
    count = 0;
    return nullptr;
  }
  count = spots->mCount;
  return i >= 0 && i < count ? &spots->mPoints[i] : nullptr;
}

void ActTeki::pickPoint() {
  int count = 0;
  Vector3f* first = leaderPoint(0, count);
  if (first == nullptr) return;
  const Vector3f position = mTuff->getPosition();
  const float current = mPoint != nullptr ? length(*mPoint - position) : kNoPoint;
  int chosen = 0;
  Vector3f* point = first;
  for (int i = count - 1; i >= 0; --i) {
    Vector3f* candidate = leaderPoint(i, count);
    const float d = length(*candidate - position);
    if (d < current && d < kReach) {
      chosen = i;
      point = candidate;
      break;
    }
  }
  mPointIndex = chosen;
  mPoint = point;
  mMode = kGoing;
  const float leader = length(mEnemy->getPosition() - position);
  mSpeedFactor = leader > kReach ? 1.0f : 0.5f + draw() * 0.5f;
}

void ActTeki::startWait() {
  mMode = kWaiting;
  const float leader = length(mEnemy->getPosition() - mTuff->getPosition());
  mWaitTimer = (1.0f + draw() * 0.5f) * (leader < kReach || leader == 0.0f ? 0.3f : 0.1f);
}

void ActTeki::onFinished() {
  if (mReleased == 0) return;
  Game::EmotionStateArg arg(2);
  mTuff->mFsm->transit(mTuff, Game::TUFF_Emotion, &arg);
}

void ActTeki::drawDebug(Graphics& graphics) {
  if (mPoint != nullptr) graphics.drawSphere(*mPoint, 10.0f);
}

}  // namespace TuffAI
