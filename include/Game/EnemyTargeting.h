// File: Game/EnemyTargeting.h
//
// The target tests the mouthed families (Vodizo, Kovodizo and the kinds
// built on them) share: the search that stores the nearest captain or
// tuff as the enemy's target, the signed angle from the face direction
// to the target, bite reach and the lost-target rule. Game thread only.
#pragma once

#include "Game/EnemyBase.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyParmsBase.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"

namespace Game::EnemyTargeting {

inline constexpr float kDegree = 0.0055555557f * 3.1415927f;

// The nearest captain or tuff within the half angle (degrees) and range;
// stored as the enemy's target (null when none).
inline Creature* search(EnemyBase* enemy, float halfAngle, float range) {
  enemy->mTargetCreature = EnemyFunc::getNearestTuffOrNavi(enemy, halfAngle, range);
  return enemy->mTargetCreature;
}

// The signed difference in (-pi, pi] from the face direction to the
// direction of the point.
inline float angleTo(EnemyBase* enemy, const Vector3f& point) {
  const Vector3f at = enemy->getPosition();
  return angleDifference(atan2Radian(point.x - at.x, point.z - at.z), enemy->mFaceDir);
}

inline float targetAngle(EnemyBase* enemy, Creature* target) { return angleTo(enemy, target->getPosition()); }

// 3D distance below fp20 and |target angle| <= fp21 degrees.
inline bool inBiteReach(EnemyBase* enemy, Creature* target) {
  const EnemyParmsBase::Parms& g = enemy->parms()->mGeneral;
  const Vector3f d = target->getPosition() - enemy->getPosition();
  const float range = g.mAttackRange();
  if (d.x * d.x + d.y * d.y + d.z * d.z >= range * range) return false;
  return musl_fabsf(targetAngle(enemy, target)) <= g.mAttackAngle() * kDegree;
}

// Beyond both fp11 and fp12 horizontally while within fp25 in height.
inline bool isLost(EnemyBase* enemy, Creature* target) {
  const EnemyParmsBase::Parms& g = enemy->parms()->mGeneral;
  const Vector3f d = target->getPosition() - enemy->getPosition();
  const float flat = d.x * d.x + d.z * d.z;
  const float priv = g.mPrivateDistance();
  const float sight = g.mSightDistance();
  return flat > priv * priv && flat > sight * sight && musl_fabsf(d.y) < g.mSightHeight();
}

// The 3D distance from the enemy to its home point, squared.
inline float homeDistance2(EnemyBase* enemy) {
  const Vector3f d = enemy->mHomePosition - enemy->getPosition();
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The current key event of the frame, or -1.
inline int keyEvent(EnemyBase* enemy) {
  return enemy->mKeyEvent != nullptr && enemy->mKeyEvent->mPending ? enemy->mKeyEvent->mType : -1;
}

inline void zeroTargetVelocity(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

}  // namespace Game::EnemyTargeting
