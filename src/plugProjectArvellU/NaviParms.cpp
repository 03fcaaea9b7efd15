// The captain's parameter blocks.
#include "Game/NaviParms.h"

namespace Game {

// Gives the captain's tunable values their starting numbers and ties them to the ids of the
// parameter text. A row passes its owner, an id, a label and three numbers, the first of which
// lies within the other two: the pluck reach starts at 25 between 0 and 500. NaviMgr creates one
// NaviParms for its captains and then reads the file over it, so these numbers stand when the file
// is absent. The states fetch a value by calling the member, as the pull state does with
// mPluckLoopCount. Members are built in the order of their declaration, whatever the order of this
// list.
NaviParms::Parms::Parms()
    : Parameters("Navi::Parms"),
      mPluckReach(this, makeFourCharId("p000"), "アクション半径", 25.0f, 0.0f, 500.0f),
      mPluckReachInRow(this, makeFourCharId("p060"), "連続抜き距離", 200.0f, 0.0f, 1000.0f),
      mPluckReachOutside(this, makeFourCharId("p062"), "抜き距離(onyon外)", 15.0f, 0.0f, 500.0f),
      mWhistleMaxRadius(this, makeFourCharId("p001"), "タフ呼び最大半径", 90.0f, 0.0f, 500.0f),
      mWhistleMinRadius(this, makeFourCharId("p053"), "タフ呼び最小半径", 5.0f, 0.0f, 500.0f),
      mWhistleGrowTime(this, makeFourCharId("p002"), "タフ呼び最大時間", 0.45f, 0.0f, 500.0f),
      mCircleFadeTime(this, makeFourCharId("p003"), "サークル消え時間", 1.0f, 0.0f, 500.0f),
      mWalkSpeed(this, makeFourCharId("p004"), "移動速度", 160.0f, 0.0f, 500.0f),
      mRunSpeedFit(this, makeFourCharId("p056"), "走る速さ（好調時）", 160.0f, 0.0f, 500.0f),
      mDisplayScale(this, makeFourCharId("p038"), "表示スケール", 1.2f, 0.1f, 10.0f),
      mStick0(this, makeFourCharId("p005"), "Stick 0", 0.001f, 0.0f, 1.0f),
      mStick01(this, makeFourCharId("p020"), "Stick 01", 0.1f, 0.0f, 1.0f),
      mStick1(this, makeFourCharId("p006"), "Stick 1", 0.8f, 0.0f, 1.0f),
      mStick2(this, makeFourCharId("p007"), "Stick 2", 1.0f, 0.0f, 1.0f),
      mSlideAngle(this, makeFourCharId("p008"), "すべり角度", 120.0f, 90.0f, 180.0f),
      mThrowChargeLimit(this, makeFourCharId("p009"), "投げため限界時間", 2.5f, 0.0f, 10.0f),
      mThrowDistanceMax(this, makeFourCharId("p010"), "投げ距離(Max)", 140.0f, 0.0f, 1000.0f),
      mThrowDistanceMin(this, makeFourCharId("p011"), "投げ距離(Min)", 140.0f, 0.0f, 500.0f),
      mThrowHeightMax(this, makeFourCharId("p024"), "投げ高さ(Max)", 75.0f, 0.0f, 1000.0f),
      mThrowHeightMin(this, makeFourCharId("p025"), "投げ高さ(min)", 75.0f, 0.0f, 1000.0f),
      mThrowHeightYellow(this, makeFourCharId("p054"), "投げ高さ(黄色)", 115.0f, 0.0f, 1000.0f),
      mThrowHeightBlack(this, makeFourCharId("q000"), "黒　投げ高さ", 30.0f, 0.0f, 150.0f),
      mThrowHeightWhite(this, makeFourCharId("q001"), "白　投げ高さ", 75.0f, 0.0f, 150.0f),
      mLandingTime(this, makeFourCharId("p026"), "着地時間", 1.0f, 0.0f, 100.0f),
      mGrabReach(this, makeFourCharId("p037"), "タフをつかむ有効範囲", 15.0f, 0.0f, 200.0f),
      mPluckLoopCount(this, makeFourCharId("p042"), "抜くループ回数", 0, 0, 10),
      mWaitBand(this, makeFourCharId("p039"), "タフが待つ範囲", 15.0f, 0.0f, 200.0f),
      mReformBand(this, makeFourCharId("p040"), "タフがフォーメーションを変える範囲", 40.0f, 0.0f, 200.0f),
      mHitSize(this, makeFourCharId("p021"), "当たりサイズ", 8.0f, 0.0f, 100.0f),
      mGroundHitSize(this, makeFourCharId("p041"), "地面当たりサイズ", 8.5f, 0.0f, 100.0f),
      mInverseMass(this, makeFourCharId("p022"), "重さの逆数", 1.0f, 0.0f, 2000.0f),
      mAimTurnSpeed(this, makeFourCharId("p023"), "エイミング回転スピード", 0.03f, 0.0f, 1.0f),
      mCrushTime(this, makeFourCharId("p031"), "つぶれ総時間", 2.0f, 0.0f, 10.0f),
      mFlatTime(this, makeFourCharId("p032"), "ぺったんこ時間", 1.0f, 0.0f, 10.0f),
      mPushStartTime(this, makeFourCharId("p033"), "押し開始時間", 0.8f, 0.0f, 10.0f),
      mPushStartStick(this, makeFourCharId("p034"), "押し開始スティック量", 0.3f, 0.0f, 1.0f),
      mSnapAngle(this, makeFourCharId("p035"), "手ぶれ防止角度", 10.0f, 0.0f, 180.0f),
      mSnapSize(this, makeFourCharId("p036"), "手ぶれ防止大きさ", 0.1f, 0.0f, 1.0f),
      mCursorLookTime(this, makeFourCharId("p048"), "カーソルみる時間", 0.85f, 0.0f, 60.0f),
      mPatienceTime(this, makeFourCharId("p049"), "タフがしびれを切らす時間", 5.0f, 0.0f, 60.0f),
      mNeutralStick(this, makeFourCharId("p043"), "ニュートラルスティック", 0.1f, 0.0f, 1.0f),
      mCursorMoveStick(this, makeFourCharId("p044"), "カーソル移動スティック", 0.65f, 0.0f, 1.0f),
      mClampStick(this, makeFourCharId("p048"), "クランプスティック", 0.85f, 0.0f, 1.0f),
      mCursorMinRadius(this, makeFourCharId("p045"), "カーソル移動最小半径", 0.0f, 0.0f, 1000.0f),
      mCursorMaxRadius(this, makeFourCharId("p046"), "カーソル移動最大半径", 100.0f, 0.0f, 2000.0f),
      mCursorSpeed(this, makeFourCharId("p047"), "カーソル移動スピード", 300.0f, 0.0f, 1000.0f),
      mLife(this, makeFourCharId("p050"), "ライフ", 100.0f, 0.0f, 1000.0f),
      mAttackPower(this, makeFourCharId("p051"), "攻撃力", 10.0f, 0.0f, 1000.0f),
      mAttackRange(this, makeFourCharId("p052"), "攻撃範囲", 10.0f, 0.0f, 100.0f),
      mCursorCount(this, makeFourCharId("p055"), "カーソルカウント", 1, 0, 10),
      mKinokoFlickCount(this, makeFourCharId("p057"), "kinoko Flick Count", 3, 0, 16),
      mBuryKeyCount(this, makeFourCharId("p058"), "bury Key Count", 2, 0, 16),
      mBuryExitCount(this, makeFourCharId("p059"), "bury Exit Count", 2, 0, 16),
      mZoomOutFrames(this, makeFourCharId("p061"), "寄りカメラズームアウト(frame)", 80, 0, 1000),
      mSquadMax0(this, makeFourCharId("q002"), "隊列 MAX Lv0", 10, 1, 100),
      mSquadMax1(this, makeFourCharId("q003"), "隊列 MAX Lv1", 25, 1, 100),
      mSquadMax2(this, makeFourCharId("q004"), "隊列 MAX Lv2", 50, 1, 100),
      mSquadMax3(this, makeFourCharId("q005"), "隊列 MAX Lv3", 100, 1, 100),
      mDashSpeed(this, makeFourCharId("q006"), "ダッシュブーツ速度", 240.0f, 0.0f, 500.0f),
      mWideWhistleRadius(this, makeFourCharId("q007"), "広範囲の笛半径", 200.0f, 0.0f, 300.0f),
      mShieldDamageFactor(this, makeFourCharId("q008"), "シールドダメージ軽減率", 0.5f, 0.0f, 1.0f),
      mSeesawWeight(this, makeFourCharId("q009"), "シーソーで使う重さ", 2, 0, 10),
      mElecGateDamage(this, makeFourCharId("q010"), "電気ゲートダメージ", 10.0f, 0.0f, 200.0f) {}

// By the time this body runs, the base class and the captain's own block have been built with
// their starting values, so the assignments below replace what was there before. They belong in
// the constructor because NaviMgr creates the object first and reads the parameter file later;
// made after the read, they would overwrite whatever the file had set.
NaviParms::NaviParms() {
  // These three go straight into mValue, so the rest of the parameter stays as it was built. They
  // are the general movement properties, as opposed to the captain's own values in mNaviParms.
  mProperty.mFriction.mValue = 1.0f;
  mProperty.mFaceDirAdjust.mValue = 0.5f;
  mProperty.mAccel.mValue = 0.1f;
}

// Reads two blocks one after the other from the same stream, which is not rewound between them.
// The text must therefore hold the general block first and the captain's block second; swapping
// the calls would give each block the other's text. Nothing is returned, so a caller such as
// NaviMgr::readParms learns just that the read was made, not what it found.
void NaviParms::read(Stream& stream) {
  FakeTuffParms::read(stream);
  // Starts where the general block stopped, so it depends on that read having used up exactly its
  // own part of the text. A new block would have to be added at the same place here and in the
  // file.
  mNaviParms.read(stream);
}

}  // namespace Game
