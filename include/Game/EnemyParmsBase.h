// File: Game/EnemyParmsBase.h
//
// The parameter block every enemy family's "enemyParm.txt" begins with:
// the creature block "Creature::Property" (s000-s004), a debug word that
// is not part of the file, and the enemy block "EnemyParmsBase" (fp00 to
// fp38 and ip01 to ip07, in the file's entry order). A family's block
// derives from it and reads its own blocks after these two. Reading never
// clamps to the declared limits. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Parameters.h"

class QKRArchive;
class Stream;

namespace Game {

// The parameter base of every creature kind: the "Creature::Property" block.
struct CreatureParms : public QKRHeapObject {
  struct Property : public Parameters {
    Property();
    Parm<float> mFriction;        // s000
    Parm<float> mWallReflection;  // s001
    Parm<float> mFaceDirAdjust;   // s002
    Parm<float> mAccel;           // s003
    Parm<float> mBounceFactor;    // s004
  };

  CreatureParms() = default;
  virtual ~CreatureParms() = default;
  virtual void read(Stream& stream) { mProperty.read(stream); }

  Property mProperty;
};

struct EnemyParmsBase : public CreatureParms {
  struct Parms : public Parameters {
    Parms();
    Parm<float> mLife;               // fp00
    Parm<float> mLifeHeight;         // fp27
    Parm<float> mLifeRecoverRate;    // fp31
    Parm<float> mAlertLife;          // fp30
    Parm<float> mMapCollRadius;      // fp01
    Parm<float> mCellRadius;         // fp33
    Parm<float> mBodyRadius;         // fp34
    Parm<float> mLodRadius;          // fp32
    Parm<float> mDamageScaleXZ;      // fp02
    Parm<float> mDamageScaleY;       // fp03
    Parm<float> mDamageFrame;        // fp04
    Parm<float> mMass;               // fp05
    Parm<float> mSpeed;              // fp06
    Parm<float> mTurnRate;           // fp08
    Parm<float> mMaxTurnAngle;       // fp28
    Parm<float> mTerritory;          // fp09
    Parm<float> mHomeRange;          // fp10
    Parm<float> mPrivateDistance;    // fp11
    Parm<float> mSightDistance;      // fp12
    Parm<float> mSightHeight;        // fp25
    Parm<float> mSightAngle;         // fp13
    Parm<float> mSearchDistance;     // fp14
    Parm<float> mSearchHeight;       // fp26
    Parm<float> mSearchAngle;        // fp15
    Parm<float> mShakeOffForce;      // fp17
    Parm<float> mShakeOffDamage;     // fp18
    Parm<float> mShakeOffRange;      // fp19
    Parm<float> mShakeOffRate;       // fp16
    Parm<float> mAttackRange;        // fp20
    Parm<float> mAttackAngle;        // fp21
    Parm<float> mAttackHitRange;     // fp22
    Parm<float> mAttackHitAngle;     // fp23
    Parm<float> mAttackDamage;       // fp24
    Parm<float> mAlertTime;          // fp29
    Parm<float> mStoneTime;          // fp35
    Parm<float> mHipDropDamage;      // fp36
    Parm<float> mQuakeStunChance;    // fp37
    Parm<float> mQuakeStunTime;      // fp38
    Parm<int> mShakeHitA;            // ip01
    Parm<int> mShakeStuck1;          // ip02
    Parm<int> mShakeHitB;            // ip03
    Parm<int> mShakeStuck2;          // ip04
    Parm<int> mShakeHitC;            // ip05
    Parm<int> mShakeStuck3;          // ip06
    Parm<int> mShakeHitD;            // ip07
  };

  EnemyParmsBase() = default;
  // The creature block, then the enemy block; families read theirs after.
  void read(Stream& stream) override;
  // Reads the file from the archive as a text stream; false (nothing
  // changed) when the archive does not hold it.
  bool loadFromArchive(QKRArchive* archive, const char* path);
  // Reads a text stream over a block of memory.
  void readText(const void* data, int size);

  std::uint32_t mDebugWord = 0;
  Parms mGeneral;
};

}  // namespace Game
