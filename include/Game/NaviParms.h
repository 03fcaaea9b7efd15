// File: Game/NaviParms.h
//
// The captain's parameters: the walking body's blocks with three values
// of the creature block replaced (friction 1.0, face-direction adjust 0.5,
// acceleration 0.1) and the block "Navi::Parms". The file
// "user/Tresh/tuff/naviParms.txt" is read block after block (creature,
// walking body, captain); in each block the first parameter with an id
// takes a value and unknown ids are skipped. Two entries share the id
// p048: a file value for it always goes to the cursor-look time, so the
// clamp stick keeps its 0.85. Game thread only.
#pragma once

#include "Game/FakeTuff.h"

namespace Game {

struct NaviParms : public FakeTuffParms {
  NaviParms();
  void read(Stream& stream) override;

  struct Parms : public Parameters {
    Parms();
    Parm<float> mPluckReach;  // p000
    Parm<float> mPluckReachInRow;  // p060
    Parm<float> mPluckReachOutside;  // p062
    Parm<float> mWhistleMaxRadius;  // p001
    Parm<float> mWhistleMinRadius;  // p053
    Parm<float> mWhistleGrowTime;  // p002
    Parm<float> mCircleFadeTime;  // p003
    Parm<float> mWalkSpeed;  // p004
    Parm<float> mRunSpeedFit;  // p056
    Parm<float> mDisplayScale;  // p038
    Parm<float> mStick0;  // p005
    Parm<float> mStick01;  // p020
    Parm<float> mStick1;  // p006
    Parm<float> mStick2;  // p007
    Parm<float> mSlideAngle;  // p008
    Parm<float> mThrowChargeLimit;  // p009
    Parm<float> mThrowDistanceMax;  // p010
    Parm<float> mThrowDistanceMin;  // p011
    Parm<float> mThrowHeightMax;  // p024
    Parm<float> mThrowHeightMin;  // p025
    Parm<float> mThrowHeightYellow;  // p054
    Parm<float> mThrowHeightBlack;  // q000
    Parm<float> mThrowHeightWhite;  // q001
    Parm<float> mLandingTime;  // p026
    Parm<float> mGrabReach;  // p037
    Parm<int> mPluckLoopCount;  // p042
    Parm<float> mWaitBand;  // p039
    Parm<float> mReformBand;  // p040
    Parm<float> mHitSize;  // p021
    Parm<float> mGroundHitSize;  // p041
    Parm<float> mInverseMass;  // p022
    Parm<float> mAimTurnSpeed;  // p023
    Parm<float> mCrushTime;  // p031
    Parm<float> mFlatTime;  // p032
    Parm<float> mPushStartTime;  // p033
    Parm<float> mPushStartStick;  // p034
    Parm<float> mSnapAngle;  // p035
    Parm<float> mSnapSize;  // p036
    Parm<float> mCursorLookTime;  // p048
    Parm<float> mPatienceTime;  // p049
    Parm<float> mNeutralStick;  // p043
    Parm<float> mCursorMoveStick;  // p044
    Parm<float> mClampStick;  // p048
    Parm<float> mCursorMinRadius;  // p045
    Parm<float> mCursorMaxRadius;  // p046
    Parm<float> mCursorSpeed;  // p047
    Parm<float> mLife;  // p050
    Parm<float> mAttackPower;  // p051
    Parm<float> mAttackRange;  // p052
    Parm<int> mCursorCount;  // p055
    Parm<int> mKinokoFlickCount;  // p057
    Parm<int> mBuryKeyCount;  // p058
    Parm<int> mBuryExitCount;  // p059
    Parm<int> mZoomOutFrames;  // p061
    Parm<int> mSquadMax0;  // q002
    Parm<int> mSquadMax1;  // q003
    Parm<int> mSquadMax2;  // q004
    Parm<int> mSquadMax3;  // q005
    Parm<float> mDashSpeed;  // q006
    Parm<float> mWideWhistleRadius;  // q007
    Parm<float> mShieldDamageFactor;  // q008
    Parm<int> mSeesawWeight;  // q009
    Parm<float> mElecGateDamage;  // q010
  };
  Parms mNaviParms;
};

}  // namespace Game
